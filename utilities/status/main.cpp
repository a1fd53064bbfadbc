// status.exe: the status viewer.
#include "status_dialog.h"

namespace {

// Runs the dialog modally and returns FALSE once it closes; mainDialog points at the stack object
// only while that object is alive.
class StatusApp : public UtilityApp {
public:
    BOOL InitInstance() override
    {
        StatusDialog dialog;
        mainDialog = &dialog;
        dialog.DoModal();
        mainDialog = nullptr;
        return FALSE;
    }
};

StatusApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
