// shellpick's dialog: makes the home screen or the device maker's menu the
// device's main menu, and maps two hard icons on request.
#pragma once
#include "menu_choice.h"
#include "utility_frame.h"

class ShellPickDialog : public UtilityDialog {
public:
    // shellPath: the home screen's full path (the command line).
    explicit ShellPickDialog(const wchar_t* shellPath);

    const wchar_t* shellPath;

    // Handlers (the message map's targets).
    void OnMenuChoice();
    void OnApply();

    void UpdateToolsCaption();
    void ApplyMenuChoice();

protected:
    void OnInit() override;
    const MessageMapEntry* MessageMap() const override;
};

class ShellPickApp : public UtilityApp {
public:
    BOOL InitInstance() override;
    wchar_t shellPath[260] = {};
};
