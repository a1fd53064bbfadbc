// The file-type binder's dialog: the extension is taken from any picked file,
// the program is picked, and "Принять" binds them in HKEY_CLASSES_ROOT at once.
// Accept offers to make the registry permanent; cancel does not ask.
#pragma once
#include <windows.h>

#include <string>

#include "utility_frame.h"

class FileTypeDialog : public UtilityDialog {
public:
    FileTypeDialog();

    // The bare extension (without its dot) as the picked file's name spells it,
    // and the full path of the picked program; both empty at start.
    std::wstring chosenExtension;
    std::wstring chosenProgram;

protected:
    const MessageMapEntry* MessageMap() const override;

private:
    void ChooseExtension();
    void ChooseOpenProgram();
    void ApplyBinding();
    void ConfirmFlush();
};
