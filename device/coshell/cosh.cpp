// cosh.exe TARGET [PARAMS...]: runs CoshExecute(NULL, TARGET, PARAMS) so that
// scripts outside the device can start programs and open files as the device
// shell does. PARAMS are passed on exactly as typed after TARGET.
// Exit status: 0 opened, 1 the device shell opened nothing, 2 no target given.
#include <cstdio>
#include <string>

#include "cosh_logic.h"
#include "coshell.h"

int wmain()
{
    std::wstring target;
    std::wstring parameters;
    if (!coshell::SplitToolCommandLine(coshell::SkipProgramName(GetCommandLineW()), &target, &parameters)) {
        fwprintf(stderr, L"usage: cosh.exe TARGET [PARAMS...]\n"
                         L"  TARGET is a device path such as \"\\Nand Disk\\My Documents\\note.txt\"\n");
        return 2;
    }
    if (!CoshExecute(nullptr, target.c_str(), parameters.empty() ? nullptr : parameters.c_str())) {
        fwprintf(stderr, L"cosh: the device shell could not open %ls\n", target.c_str());
        return 1;
    }
    return 0;
}
