// The device layer's open-file call: the device's compact picker.
#include "device.h"
#include "file_picker.h"

BOOL DeviceGetOpenFileName(OPENFILENAMEW* request)
{
    return picker::Pick(request);
}
