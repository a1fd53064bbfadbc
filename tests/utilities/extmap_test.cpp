// The file-type binder: its keys, refusals and picker results on their own, the
// binding written with and without the override question, and its dialog run
// in-process with its real template. The tests bind extensions of their own
// and remove every key they made.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "modal_driver.h"
#include "file_binding.h"
#include "file_picker.h"
#include "file_type_dialog.h"
#include "resource.h"
#include "template_places.h"

using modal::ItemText;

namespace {

// The match is on the whole string and its exact case. "exe2" and "xe" show that neither a longer
// nor a shorter string is refused. The empty extension is not refused here either; ApplyBinding
// turns it away later as NothingToBind.
TEST(FileBinding, ExeAndDllAreRefusedExactly)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"exe", true}, {L"dll", true}, {L"EXE", false}, {L"Dll", false},
        {L"txt", false}, {L"exe2", false}, {L"", false}, {L"xe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extmap::IsRefusedExtension(c.first), c.second) << c.first;
}

TEST(FileBinding, KeysAndCommandOfABinding)
{
    // The names come from plain concatenation: "." in front for the extension key, "data" behind
    // for the class, and the fixed shell\open\command path below the class.
    EXPECT_EQ(extmap::ExtensionKeyOf(L"txt"), L".txt");
    EXPECT_EQ(extmap::FileClassOf(L"txt"), L"txtdata");
    EXPECT_EQ(extmap::CommandKeyOf(L"txt"), L"txtdata\\shell\\open\\command");
    // The quotes keep a path with a space, such as the one through "Program Disk", together as one
    // program name. The %1 stands outside them.
    EXPECT_EQ(extmap::CommandOf(L"\\Program Disk\\Editor.exe"), L"\"\\Program Disk\\Editor.exe\" %1");
    // The case of the file name carries over.
    EXPECT_EQ(extmap::ExtensionKeyOf(L"TXT"), L".TXT");
    EXPECT_EQ(extmap::CommandKeyOf(L"TXT"), L"TXTdata\\shell\\open\\command");
}

// The request only borrows the buffer, so the array must outlive it. The count and both offsets
// are in characters, the offsets counted from the start of the buffer. Fields not set here stay
// zero.
OPENFILENAMEW Request(wchar_t* buffer, DWORD count, WORD fileOffset, WORD extensionOffset)
{
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.lpstrFile = buffer;
    request.nMaxFile = count;
    request.nFileOffset = fileOffset;
    request.nFileExtension = extensionOffset;
    return request;
}

TEST(FileBinding, WhatThePickerReportsIsReadWithinItsBuffer)
{
    wchar_t path[MAX_PATH] = L"\\Nand Disk\\notes.TXT";
    // "\Nand Disk\" is 11 characters long, so the file name starts at index 11. "notes." takes six
    // more, which puts the extension at 17.
    extmap::PickedFile picked = extmap::PickedFileOf(Request(path, MAX_PATH, 11, 17), TRUE);
    EXPECT_EQ(picked.path, L"\\Nand Disk\\notes.TXT");
    EXPECT_EQ(picked.fileName, L"notes.TXT");
    EXPECT_EQ(picked.extension, L"TXT");

    // Cancelled: all empty, whatever the buffer holds.
    picked = extmap::PickedFileOf(Request(path, MAX_PATH, 11, 17), FALSE);
    EXPECT_EQ(picked.path, L"");
    EXPECT_EQ(picked.fileName, L"");
    EXPECT_EQ(picked.extension, L"");

    // No extension: the offset of the terminator, or 0.
    wchar_t bare[MAX_PATH] = L"\\README";
    // "\README" has 7 characters, so offset 7 is its terminator and the text from there is empty.
    // Offset 0 has to be handled as "no extension": read as a position it would give the whole
    // "\README".
    EXPECT_EQ(extmap::PickedFileOf(Request(bare, MAX_PATH, 1, 7), TRUE).extension, L"");
    EXPECT_EQ(extmap::PickedFileOf(Request(bare, MAX_PATH, 1, 0), TRUE).extension, L"");
    EXPECT_EQ(extmap::PickedFileOf(Request(bare, MAX_PATH, 1, 0), TRUE).fileName, L"README");

    // Offsets beyond the text or the buffer, and a buffer without a
    // terminator, read no further than the buffer.
    EXPECT_EQ(extmap::PickedFileOf(Request(path, MAX_PATH, 400, 500), TRUE).fileName, L"");
    // The buffer holds MAX_PATH, that is 260, characters, so 400 and 500 lie outside it and must
    // be checked before they are used as positions.
    EXPECT_EQ(extmap::PickedFileOf(Request(path, MAX_PATH, 400, 500), TRUE).extension, L"");
    // Eight characters fill the array with no room for a terminator. Only the count of 8 in the
    // request tells the reader where to stop, and the extension at offset 4 is then the last four
    // characters, "cdef".
    wchar_t full[8] = {L'\\', L'a', L'b', L'.', L'c', L'd', L'e', L'f'};
    picked = extmap::PickedFileOf(Request(full, 8, 1, 4), TRUE);
    EXPECT_EQ(picked.path, L"\\ab.cdef");
    EXPECT_EQ(picked.extension, L"cdef");
}

// Removes a test's own keys under HKEY_CLASSES_ROOT before and after it.
class ClassesGuard {
public:
    // The keys are moved into the member before the body runs, so Remove already sees them.
    // Removing at the start clears what an interrupted run with the same names may have left.
    explicit ClassesGuard(std::vector<std::wstring> keys) : keys_(std::move(keys)) { Remove(); }
    ~ClassesGuard() { Remove(); }
    // A copy would delete the same keys when it went out of scope, possibly while the test still
    // needed them.
    ClassesGuard(const ClassesGuard&) = delete;
    ClassesGuard& operator=(const ClassesGuard&) = delete;

private:
    void Remove()
    {
        // The whole tree has to go, because the class key has shell\open\command beneath it. The
        // result is ignored, since before a test the key is normally missing.
        for (const std::wstring& key : keys_)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    std::vector<std::wstring> keys_;
};

// A key that cannot be opened for reading counts as missing, whatever the reason.
bool KeyExists(const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A key's default value with its stored size; "<none>" when there is none.
std::wstring DefaultValue(const std::wstring& name, DWORD* bytesOut = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return L"<none>";
    wchar_t text[512] = {};
    DWORD bytes = sizeof(text) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return L"<none>";
    // The size is handed out only after a successful read of a REG_SZ. In the other cases the
    // caller's variable keeps its old content.
    if (bytesOut)
        *bytesOut = bytes;
    return text;
}

void SetDefault(const std::wstring& name, const std::wstring& value)
{
    HKEY key = nullptr;
    // Missing keys along the path are created too, so one call can set up the whole command key. A
    // failed assertion leaves only this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The registry wants the size in bytes with the terminator included, hence the added one.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// An extension no other test or program binds: "Vk" and this process's id.
std::wstring OwnExtension(const wchar_t* prefix = L"Vk")
{
    // With process id 1234 this gives "Vk1234". The id keeps two test processes running at the
    // same time apart.
    return prefix + std::to_wstring(GetCurrentProcessId());
}

// Members are initialised in the order they are declared, so extension must stay above guard,
// which builds its key names from it. The guard lives as long as the fixture and removes the keys
// after the test body.
class FileBindingRegistryTest : public ::testing::Test {
protected:
    const std::wstring extension = OwnExtension();
    ClassesGuard guard{{L"." + extension, extension + L"data"}};
};

TEST_F(FileBindingRegistryTest, ANewBindingWritesBothKeysWithoutAsking)
{
    int asked = 0;
    // ApplyBinding takes the override question as a callback, so a lambda can answer it with no
    // window at all and count how often it was asked.
    const extmap::BindResult result = extmap::ApplyBinding(extension, L"\\Program Disk\\Editor.exe", [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(result, extmap::BindResult::Written);
    EXPECT_EQ(asked, 0);
    DWORD bytes = 0;
    EXPECT_EQ(DefaultValue(L"." + extension, &bytes), extension + L"data");
    // The 4 is for "data" and the 1 for the terminator: "Vk1234" gives 6 + 4 + 1 = 11 characters,
    // 22 bytes.
    EXPECT_EQ(bytes, (extension.size() + 4 + 1) * sizeof(wchar_t));
    const std::wstring command = L"\"\\Program Disk\\Editor.exe\" %1";
    EXPECT_EQ(DefaultValue(extension + L"data\\shell\\open\\command", &bytes), command);
    EXPECT_EQ(bytes, (command.size() + 1) * sizeof(wchar_t));
}

TEST_F(FileBindingRegistryTest, AnExistingExtensionKeyIsOverriddenOnlyWhenTheUserAgrees)
{
    // The extension key points to a foreign class while the extension's usual class has a command
    // of its own. That way a change to either key shows.
    SetDefault(L"." + extension, L"otherclass");
    SetDefault(extension + L"data\\shell\\open\\command", L"\"\\old.exe\" %1");
    int asked = 0;
    EXPECT_EQ(extmap::ApplyBinding(extension, L"\\new.exe",
                                   [&] {
                                       ++asked;
                                       return false;
                                   }),
              extmap::BindResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(DefaultValue(L"." + extension), L"otherclass");
    EXPECT_EQ(DefaultValue(extension + L"data\\shell\\open\\command"), L"\"\\old.exe\" %1");

    // The refusal left both keys as they were, so the second call starts from the same state and
    // must ask again. The counter runs on from the first call.
    EXPECT_EQ(extmap::ApplyBinding(extension, L"\\new.exe",
                                   [&] {
                                       ++asked;
                                       return true;
                                   }),
              extmap::BindResult::Written);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(DefaultValue(L"." + extension), extension + L"data");
    EXPECT_EQ(DefaultValue(extension + L"data\\shell\\open\\command"), L"\"\\new.exe\" %1");
}

TEST_F(FileBindingRegistryTest, AnExistingCommandOfANewExtensionIsReplacedWithoutAsking)
{
    // Only the class key exists here, not the extension key, and it is the extension key that
    // decides whether to ask. The callback answers no, so a question asked by mistake would also
    // turn the result into Declined.
    SetDefault(extension + L"data\\shell\\open\\command", L"\"\\old.exe\" %1");
    int asked = 0;
    EXPECT_EQ(extmap::ApplyBinding(extension, L"\\new.exe",
                                   [&] {
                                       ++asked;
                                       return false;
                                   }),
              extmap::BindResult::Written);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(DefaultValue(extension + L"data\\shell\\open\\command"), L"\"\\new.exe\" %1");
}

TEST_F(FileBindingRegistryTest, NothingIsWrittenWithoutAnExtensionOrAProgram)
{
    // Being called is itself the failure. The callback still returns true, so that a binding going
    // ahead by mistake would also show in the key checks below.
    auto never = [] {
        ADD_FAILURE() << "asked";
        return true;
    };
    EXPECT_EQ(extmap::ApplyBinding(L"", L"\\new.exe", never), extmap::BindResult::NothingToBind);
    EXPECT_EQ(extmap::ApplyBinding(extension, L"", never), extmap::BindResult::NothingToBind);
    EXPECT_FALSE(KeyExists(L"." + extension));
    EXPECT_FALSE(KeyExists(extension + L"data"));
}

// The dialog, with files to pick in a folder of the test's own.

class FileTypeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored because the folder may already be there. The next line checks what
        // matters, the test's own folder, and accepts one left by an earlier run.
        CreateDirectoryW(L"\\Nand Disk", nullptr);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        // A loop over a braced list needs elements of a single type. The sums with lower and upper
        // are std::wstring, so the plain literals are converted as well.
        for (const std::wstring& name : {L"second." + lower, L"sample." + upper, std::wstring(L"tool.exe"),
                                         std::wstring(L"lib.dll"), std::wstring(L"caps.EXE"), std::wstring(L"other.exe")})
            Touch(name);
    }
    void TearDown() override
    {
        // The files go first, since RemoveDirectoryW removes only an empty directory.
        for (const std::wstring& name : created_)
            DeleteFileW(name.c_str());
        RemoveDirectoryW(folder.c_str());
    }

    void Touch(const std::wstring& name)
    {
        const std::wstring path = folder + L"\\" + name;
        // CREATE_ALWAYS also accepts a file left behind by an earlier run and empties it.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << std::string(path.begin(), path.end());
        CloseHandle(file);
        // The path is noted only once the file exists, so TearDown deletes just what was really
        // made.
        created_.push_back(path);
    }

    // Picks folder\name in the picker that button id opens.
    void Pick(HWND window, int id, const std::wstring& name)
    {
        // The click is posted, because its handler stays inside the picker until that is answered.
        // A click that waited for the handler would never reach the lines below.
        modal::PostClick(window, id);
        HWND picker = modal::WaitForOwned(window);
        ASSERT_NE(picker, nullptr);
        // The full path is entered, so the folder the picker happens to show makes no difference.
        SetWindowTextW(GetDlgItem(picker, picker::kNameEdit), (folder + L"\\" + name).c_str());
        modal::Answer(picker, IDOK);
        // The picker being closed does not mean that the dialog has dealt with the result. Callers
        // that read the labels first send WM_NULL; those that expect a refusal wait for its
        // message box instead.
        ASSERT_TRUE(modal::WaitClosed(picker));
    }

    // Cancels the picker that button id opens once it shows the file types
    // given.
    void CancelPicker(HWND window, int id, const std::vector<std::wstring>& types)
    {
        modal::PostClick(window, id);
        HWND picker = modal::WaitForOwned(window);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(modal::TextOf(picker), L"Open");
        // The types are read while the picker is still open, as the combo box goes away with it.
        const std::vector<std::wstring> shown = modal::ComboTexts(GetDlgItem(picker, picker::kTypeCombo));
        EXPECT_EQ(shown, types);
        modal::Answer(picker, IDCANCEL);
        ASSERT_TRUE(modal::WaitClosed(picker));
        SendMessageW(window, WM_NULL, 0, 0);
    }

    // Waits for the message box over the dialog and checks it.
    HWND Message(HWND window, const std::wstring& text)
    {
        // A missing box is recorded as a failure and returned as null. Callers must check for null
        // before answering; AnswerAndWait does so itself.
        HWND box = modal::WaitForOwned(window);
        EXPECT_NE(box, nullptr) << std::string(text.begin(), text.end());
        if (!box)
            return nullptr;
        EXPECT_EQ(modal::MessageText(box), text);
        EXPECT_EQ(modal::TextOf(box), L"Velk Menu");
        return box;
    }

    // The box's answer, then a round trip so that the handler has finished.
    void AnswerAndWait(HWND window, HWND box, int answer)
    {
        ASSERT_NE(box, nullptr);
        modal::Answer(box, answer);
        ASSERT_TRUE(modal::WaitClosed(box));
        SendMessageW(window, WM_NULL, 0, 0);
    }

    // No message box shows over the dialog once its handler has finished.
    void NoMessage(HWND window)
    {
        // The round trip must come before the look. Otherwise a handler still at work could open
        // its box just after the check had found none. Once it is done, a wait of 0 is enough.
        SendMessageW(window, WM_NULL, 0, 0);
        EXPECT_EQ(modal::WaitForOwned(window, 0), nullptr);
    }

    // The order of these members matters: SetUp uses folder, lower and upper, and the guard is
    // built from upper.
    const std::wstring folder = L"\\Nand Disk\\ExtmapTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring lower = OwnExtension(L"vk");  // an extension spelt in lower case
    const std::wstring upper = OwnExtension(L"VK");  // the same in capitals
    // The text is compared exactly, including the two spaces between its sentences.
    const std::wstring override_ = L"An association may already exist for this file type.  Do you wish to override it?";
    // Registry keys ignore case: these also cover the lower-case spelling.
    ClassesGuard guard{{L"." + upper, upper + L"data"}};
    // Tests read chosenExtension and chosenProgram from this object to check the dialog's state as
    // well as its labels.
    FileTypeDialog dialog;

private:
    // Full paths of the files Touch made, for TearDown to delete.
    std::vector<std::wstring> created_;
};

// The template's places hold (nothing is moved at initialisation) in the
// device's dialog units.
TEST_F(FileTypeDialogTest, TheControlsStandAtTheirTemplatePlacesInTheDevicesDialogUnits)
{
    modal::RunDialog(dialog, [&](HWND window) {
        templateplaces::ExpectDevicePlaces(window, UtilityDialog::kTemplateId);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(FileTypeDialogTest, BindsThePickedExtensionInItsOwnCaseToThePickedProgram)
{
    const INT_PTR result = modal::RunDialog(dialog, [&](HWND window) {
        EXPECT_EQ(modal::TextOf(window), L"Связи файлов");
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), L"");
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_PROGRAM), L"");
        // Nothing chosen: "Принять" does nothing.
        modal::Click(window, IDC_EXTMAP_APPLY);
        NoMessage(window);

        // The extension is in capitals on disk and must reach the label and the registry in that
        // form.
        Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, L"sample." + upper);
        SendMessageW(window, WM_NULL, 0, 0);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), upper);
        // With an extension but no program there is nothing to bind, so the key must still be
        // missing after the click.
        modal::Click(window, IDC_EXTMAP_APPLY);
        EXPECT_FALSE(KeyExists(L"." + upper)) << "bound without a program";

        Pick(window, IDC_EXTMAP_CHOOSE_PROGRAM, L"tool.exe");
        SendMessageW(window, WM_NULL, 0, 0);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_PROGRAM), L"tool.exe");
        modal::Click(window, IDC_EXTMAP_APPLY);
        NoMessage(window);
        EXPECT_EQ(DefaultValue(L"." + upper), upper + L"data");
        // The label shows just "tool.exe", but the command needs the full path. The dialog
        // therefore has to keep the path apart from what it displays.
        EXPECT_EQ(DefaultValue(upper + L"data\\shell\\open\\command"), L"\"" + folder + L"\\tool.exe\" %1");
        // The labels keep their texts.
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), upper);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_PROGRAM), L"tool.exe");

        // Accept asks whether to make it permanent; No still keeps the binding.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        HWND box = Message(window, L"Make changes permanent?");
        // An assertion inside the script leaves only the script, not the test around it.
        ASSERT_NE(box, nullptr);
        modal::Answer(box, IDNO);
    });
    // The answer No concerns permanence alone: the dialog still ends with IDOK and the binding
    // written by the apply button remains.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(DefaultValue(L"." + upper), upper + L"data");
}

TEST_F(FileTypeDialogTest, ApplyingAgainAsksBeforeOverridingAndNoKeepsTheBinding)
{
    const std::wstring command = upper + L"data\\shell\\open\\command";
    modal::RunDialog(dialog, [&](HWND window) {
        // The second pick needs no round trip before it. Its posted click waits in the queue until
        // the handler of the first has returned.
        Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, L"sample." + upper);
        Pick(window, IDC_EXTMAP_CHOOSE_PROGRAM, L"tool.exe");
        SendMessageW(window, WM_NULL, 0, 0);
        // The extension key does not exist yet, so this first apply writes without a question.
        modal::Click(window, IDC_EXTMAP_APPLY);
        NoMessage(window);
        ASSERT_EQ(DefaultValue(command), L"\"" + folder + L"\\tool.exe\" %1");

        Pick(window, IDC_EXTMAP_CHOOSE_PROGRAM, L"other.exe");
        // This apply opens the override question, so it is posted like the clicks that open a
        // picker.
        modal::PostClick(window, IDC_EXTMAP_APPLY);
        AnswerAndWait(window, Message(window, override_), IDNO);
        EXPECT_EQ(DefaultValue(L"." + upper), upper + L"data");
        EXPECT_EQ(DefaultValue(command), L"\"" + folder + L"\\tool.exe\" %1");

        // The refused choice is still held by the dialog, so pressing apply again asks the same
        // question with nothing picked anew.
        modal::PostClick(window, IDC_EXTMAP_APPLY);
        AnswerAndWait(window, Message(window, override_), IDYES);
        EXPECT_EQ(DefaultValue(command), L"\"" + folder + L"\\other.exe\" %1");
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    // Cancel asks nothing and leaves the binding in the running registry.
    EXPECT_EQ(DefaultValue(command), L"\"" + folder + L"\\other.exe\" %1");
}

TEST_F(FileTypeDialogTest, ExeAndDllAreRefusedButCapitalsPass)
{
    modal::RunDialog(dialog, [&](HWND window) {
        for (const wchar_t* name : {L"tool.exe", L"lib.dll"}) {
            // A good extension is picked before each refused one. An empty label afterwards then
            // proves that the refusal cleared it, rather than that it had been empty from the
            // start.
            Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, L"sample." + upper);
            SendMessageW(window, WM_NULL, 0, 0);
            ASSERT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), upper);
            Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, name);
            HWND box = Message(window, L"Can't associate that file type");
            AnswerAndWait(window, box, IDOK);
            EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), L"") << name;
            EXPECT_EQ(dialog.chosenExtension, L"") << name;
        }
        // This choice is never applied. Key names ignore case, so applying it would write to the
        // system's own .exe key, which the guard does not cover.
        Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, L"caps.EXE");
        NoMessage(window);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), L"EXE");
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    // Nothing was applied.
    EXPECT_FALSE(KeyExists(L".EXE") && DefaultValue(L".EXE") == L"EXEdata");
}

TEST_F(FileTypeDialogTest, ACancelledPickerEmptiesItsChoice)
{
    modal::RunDialog(dialog, [&](HWND window) {
        Pick(window, IDC_EXTMAP_CHOOSE_EXTENSION, L"second." + lower);
        Pick(window, IDC_EXTMAP_CHOOSE_PROGRAM, L"tool.exe");
        SendMessageW(window, WM_NULL, 0, 0);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), lower);
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_PROGRAM), L"tool.exe");

        // Cancelling is not "keep the old choice": the empty result replaces both the label and
        // the stored value. The two buttons also offer different file types.
        CancelPicker(window, IDC_EXTMAP_CHOOSE_EXTENSION, {L"Any (*.*)"});
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_EXTENSION), L"");
        EXPECT_EQ(dialog.chosenExtension, L"");
        CancelPicker(window, IDC_EXTMAP_CHOOSE_PROGRAM, {L"Program (*.exe)"});
        EXPECT_EQ(ItemText(window, IDC_EXTMAP_PROGRAM), L"");
        EXPECT_EQ(dialog.chosenProgram, L"");
        // With both choices emptied, apply must neither write nor show a message.
        modal::Click(window, IDC_EXTMAP_APPLY);
        NoMessage(window);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(KeyExists(L"." + lower));
}

}  // namespace
