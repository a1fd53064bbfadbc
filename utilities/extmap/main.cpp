// extmap.exe: the file-type binder.
#include "file_type_dialog.h"

namespace {

class ExtmapApp : public UtilityApp {
public:
    BOOL InitInstance() override
    {
        FileTypeDialog dialog;
        mainDialog = &dialog;
        dialog.DoModal();
        // Cleared while the dialog still exists: it is a local of this function, and the pointer
        // would otherwise outlive it.
        mainDialog = nullptr;
        return FALSE;
    }
};

ExtmapApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int)
{
    return theApp.Run(instance, commandLine);
}
