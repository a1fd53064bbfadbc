// assign.exe: started by the home screen with the path of the page file it shows.
#include "assign_dialog.h"

namespace {
AssignApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
