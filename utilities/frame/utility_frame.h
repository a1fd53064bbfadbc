// The frame the five utilities share: a program whose only window is one modal
// dialog, as the device's application framework would run it.
//
// Program run (UtilityApp):
//   wWinMain calls UtilityApp::Run on the one global application object. Run
//   sets up the device process, keeps the instance and command line, and calls
//   the utility's InitInstance, which constructs its dialog, makes it the main
//   window, runs it modally, cleans up and returns FALSE: the program ends then,
//   there is no message loop after the dialog. The application name (caption of
//   every message box that names none) is the program's file name without its
//   extension, "assign" for assign.exe.
//
// Dialogs (Dialog, UtilityDialog):
//   Dialog is any modal dialog built from a template of the program's
//   resources. One static dialog procedure keeps the object (passed in lParam)
//   from WM_INITDIALOG on and routes every message through the class's message
//   map, a table from notifications to member handlers:
//     OnCommandCode(id, code, &D::Handler)  WM_COMMAND from control id with the
//                                           notification code (BN_CLICKED ...)
//     OnClicked(id, &D::Handler)            the same for BN_CLICKED
//     OnNotifyCode(id, code, &D::Handler)   WM_NOTIFY, handler(NMHDR*, LRESULT*)
//     OnTimerEvent(&D::Handler)             WM_TIMER, handler(UINT_PTR timerId)
//     OnMessageEvent(message, &D::Handler)  any other message, e.g. WM_DESTROY;
//                                           the default handling follows.
//   A WM_COMMAND IDOK or IDCANCEL that the map does not name goes to OnOK or
//   OnCancel, which end the modal run with IDOK or IDCANCEL. A dialog with a
//   close box and no OK button of its own also gets the device's OK box in
//   its caption (caption_ok_box.h): a tap on it is the accept command, IDOK.
//   The template is laid out in the device's dialog units (dialog_template.h).
//   UtilityDialog is the main dialog of a utility (template 102, no parent): it
//   loads icon 128 in its constructor, and at initialisation sets it as the big
//   and small icon (unless told not to, as assign is) and places the dialog at
//   the top of the Z order at (-2, 0), 244 x 300 pixels, before the utility's
//   own OnInit.
//
// Modal state: every window a dialog opens over itself (ShowMessage, RunChild,
// PickFile below) is owned by the dialog, so the system disables the
// dialog while that window runs and enables it again when it ends.
//
// A utility's program file:
//   class MyApp : public UtilityApp { BOOL InitInstance() override; };
//   MyApp theApp;
//   int WINAPI wWinMain(HINSTANCE i, HINSTANCE, LPWSTR cmd, int)
//   { return theApp.Run(i, cmd); }
//   BOOL MyApp::InitInstance()
//   { MyDialog dialog; mainDialog = &dialog; dialog.DoModal();
//     mainDialog = nullptr; return FALSE; }
//
// No exception leaves a handler into Windows code: the dialog procedure
// catches them and carries on with the default handling.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <cstddef>

#include "caption_ok_box.h"

class UtilityApp {
public:
    UtilityApp();
    virtual ~UtilityApp();
    UtilityApp(const UtilityApp&) = delete;
    UtilityApp& operator=(const UtilityApp&) = delete;

    // The utility's run: construct, run and destroy its dialog; FALSE ends the
    // program.
    virtual BOOL InitInstance() = 0;

    // Entry from wWinMain: device set-up, then InitInstance. Returns the
    // process's exit code.
    int Run(HINSTANCE instance, const wchar_t* commandLine);

    HINSTANCE instance() const { return instance_; }
    const wchar_t* commandLine() const { return commandLine_ ? commandLine_ : L""; }
    // The dialog that stands as the program's main window while it runs.
    class Dialog* mainDialog = nullptr;

    // The global application object, or null before one is constructed.
    static UtilityApp* Current();

private:
    HINSTANCE instance_ = nullptr;
    const wchar_t* commandLine_ = nullptr;
};

// The program's file name without its extension ("assign"); works with or
// without an application object.
const wchar_t* UtilityAppName();

// Copies the command line into a buffer of count characters, cut to fit and
// always terminated.
void CopyCommandLine(const wchar_t* commandLine, wchar_t* buffer, size_t count);

class Dialog;

struct MessageMapEntry {
    using CommandHandler = void (Dialog::*)();
    using NotifyHandler = void (Dialog::*)(NMHDR*, LRESULT*);
    using TimerHandler = void (Dialog::*)(UINT_PTR);

    UINT message;  // WM_COMMAND, WM_NOTIFY, WM_TIMER or another message
    UINT id;       // control id (WM_COMMAND, WM_NOTIFY)
    UINT code;     // notification code (WM_COMMAND, WM_NOTIFY)
    CommandHandler command;
    NotifyHandler notify;
    TimerHandler timer;
};

// The end of every message map.
constexpr MessageMapEntry kEndOfMessageMap = {0, 0, 0, nullptr, nullptr, nullptr};

template <class D>
constexpr MessageMapEntry OnCommandCode(UINT id, UINT code, void (D::*handler)())
{
    return {WM_COMMAND, id, code, static_cast<MessageMapEntry::CommandHandler>(handler), nullptr, nullptr};
}

template <class D>
constexpr MessageMapEntry OnClicked(UINT id, void (D::*handler)())
{
    return OnCommandCode(id, BN_CLICKED, handler);
}

template <class D>
constexpr MessageMapEntry OnNotifyCode(UINT id, UINT code, void (D::*handler)(NMHDR*, LRESULT*))
{
    return {WM_NOTIFY, id, code, nullptr, static_cast<MessageMapEntry::NotifyHandler>(handler), nullptr};
}

template <class D>
constexpr MessageMapEntry OnTimerEvent(void (D::*handler)(UINT_PTR))
{
    return {WM_TIMER, 0, 0, nullptr, nullptr, static_cast<MessageMapEntry::TimerHandler>(handler)};
}

template <class D>
constexpr MessageMapEntry OnMessageEvent(UINT message, void (D::*handler)())
{
    return {message, 0, 0, static_cast<MessageMapEntry::CommandHandler>(handler), nullptr, nullptr};
}

class Dialog {
public:
    Dialog(UINT templateId, HWND parent);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally; the value EndDialog was given, or -1 when the
    // dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    HWND hwnd() const { return hwnd_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }

    // A message box owned by the dialog (disabled while it shows). Caption null:
    // the application name.
    int ShowMessage(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK);
    // Another dialog modal over this one.
    INT_PTR RunChild(Dialog& child);
    // The device's file picker, owned by the dialog.
    BOOL PickFile(OPENFILENAMEW* request);

protected:
    // Called at WM_INITDIALOG; the return value is the message's.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The class's message map, ended by kEndOfMessageMap; null for none.
    virtual const MessageMapEntry* MessageMap() const { return nullptr; }
    // Sees every message after WM_INITDIALOG that the caption's OK box leaves,
    // before the message map; true means handled, with *result as the
    // message's value.
    virtual bool OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Route(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    UINT templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
    bool hasCaptionOk_ = false;
    CaptionOkBox captionOk_;
};

class UtilityDialog : public Dialog {
public:
    static constexpr UINT kTemplateId = 102;
    static constexpr UINT kIconId = 128;
    static constexpr int kLeft = -2, kTop = 0, kWidth = 244, kHeight = 300;

    explicit UtilityDialog(bool setsIcon = true);
    ~UtilityDialog() override;

protected:
    // Icon, placement, then OnInit; returns TRUE (focus on the first control).
    BOOL OnInitDialog() override;
    // The utility's own initialisation.
    virtual void OnInit() {}

    HICON icon_ = nullptr;

private:
    bool setsIcon_;
};
