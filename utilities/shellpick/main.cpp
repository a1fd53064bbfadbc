// shellpick.exe: started by the home screen with its own full path.
#include "shellpick_dialog.h"

namespace {
ShellPickApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
