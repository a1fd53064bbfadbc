// The button mapper's dialog: one row per hard icon with its picture, the file
// name of the program it starts and a "..." button to pick another. Accept
// writes all eight rows back and offers to make the registry permanent; cancel
// writes nothing.
#pragma once
#include <windows.h>

#include "button_mappings.h"
#include "utility_frame.h"

class ButtonsDialog : public UtilityDialog {
public:
    ButtonsDialog();

    // ButtonPaths: each row's program as read from the registry or picked.
    wchar_t buttonPaths[buttons::kRows][buttons::kPathCount] = {};

protected:
    void OnInit() override;
    const MessageMapEntry* MessageMap() const override;

private:
    template <int row>
    void OnChooseRow()
    {
        ChooseProgram(row);
    }
    void ChooseProgram(int row);
    bool PickFile(wchar_t* path);
    void SaveMappings();
    void ShowLabel(int row);

    // A row whose stored value did not fit its buffer is not written back
    // (which would put a cut or empty path in its place) unless the user picks
    // a new program for it.
    bool keepStored_[buttons::kRows] = {};
};
