// The image-list handle that platform/scoped_win.h's owner names, for the
// native fuzzing build (host/windows.h); never called here.
#pragma once
#include "windows.h"

typedef HANDLE HIMAGELIST;
BOOL ImageList_Destroy(HIMAGELIST list);
