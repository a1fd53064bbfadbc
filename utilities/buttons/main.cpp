// buttons.exe: the button mapper.
#include "buttons_dialog.h"

namespace {

class ButtonsApp : public UtilityApp {
public:
    BOOL InitInstance() override
    {
        ButtonsDialog dialog;
        // mainDialog points at a local object that lives only for this call, so it is reset to
        // null once DoModal returns.
        mainDialog = &dialog;
        dialog.DoModal();
        mainDialog = nullptr;
        return FALSE;
    }
};

ButtonsApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
