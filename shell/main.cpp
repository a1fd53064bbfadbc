// velkmenu: the home screen.
#include <windows.h>

#include "startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    return VelkMenuMain(instance, commandLine);
}
