// The device's file picker driven in-process: a second thread works its window
// while the test's thread waits in the picker, as a program would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device.h"
#include "file_picker.h"
#include "picker_driver.h"

namespace {

using pickertest::ListEntry;

// Short names for the images that mark a row as the way up, a folder or a file, so that an
// expected list compares the kind of each row as well as its name.
constexpr int kUp = picker::kImageUp;
constexpr int kFolder = picker::kImageFolder;
constexpr int kFile = picker::kImageFile;

// The home screen's file chooser's filters: "Any", "Program", "Web", "Velk Menu".
const wchar_t kFilters[] =
    L"Any (*.*)\0*.*\0Program (*.exe)\0*.exe\0Web (*.html)\0*.html;*.htm\0Velk Menu (*.vpg)\0*.vpg\0";
// Serves both as the title put into a request and as the text by which the driver finds the
// window. A test that asks for another title must give Run the matching caption.
const wchar_t kCaption[] = L"Choose file";

// Empties the folder from the inside out, because RemoveDirectoryW removes only an empty one. A
// folder that does not exist is no error here: the search finds nothing and the failed removal is
// ignored.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    // There is no test for "." and ".." in the loop. The walk counts on the device's search
    // leaving them out, since entering "." would start on the same folder again.
    HANDLE search = DeviceFindFirstFile((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring path = folder + L"\\" + found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // A read-only file cannot be deleted, so the attributes are reset first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (DeviceFindNextFile(search, &found));
        // Closed before the folder is removed, because an open search can hold on to the folder
        // and make the removal fail.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// Each test lists a folder of its own under "\Nand Disk\picker-tests":
//   Alpha\inner.txt, beta\, gamma.htm\ (a folder), A.txt, b.txt, c.exe,
//   d.HTM, e.html, f.htmlx, Z.vpg, tool.lnk, and hidden.htm (hidden).
class FilePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceInitProcess();
        CreateDirectoryW(L"\\Nand Disk", nullptr);
        CreateDirectoryW(L"\\Nand Disk\\picker-tests", nullptr);
        // The running test's name becomes the folder's name, so tests do not see each other's
        // files. A slash in it turns into '-', as it would otherwise split the path.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = L"\\Nand Disk\\picker-tests\\";
        for (const char* c = test->name(); *c; ++c)
            folder_ += static_cast<wchar_t>(*c == '/' ? '-' : *c);
        // Clears what an interrupted run may have left. Without this the creation below would fail
        // on the existing folder, and old files would upset the expected lists.
        RemoveTree(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr)) << "cannot create the test folder";
        for (const wchar_t* name : {L"Alpha", L"beta", L"gamma.htm"})
            ASSERT_TRUE(CreateDirectoryW(Path(name).c_str(), nullptr));
        for (const wchar_t* name : {L"Alpha\\inner.txt", L"A.txt", L"b.txt", L"c.exe", L"d.HTM", L"e.html",
                                    L"f.htmlx", L"Z.vpg", L"hidden.htm"})
            MakeFile(name, "x");
        // The text names a tool.exe that is not created here, so the shortcut's target is missing
        // from this set-up and only the shortcut itself can be returned.
        MakeFile(L"tool.lnk", "22#\"\\Nand Disk\\tool.exe\"");
        // The name matches the "Web" and "Any" filters, so only its hidden attribute can keep it
        // out of the lists the tests expect.
        SetFileAttributesW(Path(L"hidden.htm").c_str(), FILE_ATTRIBUTE_HIDDEN);
    }

    void TearDown() override
    {
        // Runs after a failed test too, so a failure does not leave its folder behind for the next
        // run.
        RemoveTree(folder_);
        // Goes only once no other test's folder is left in it.
        RemoveDirectoryW(L"\\Nand Disk\\picker-tests");
    }

    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // An assertion that fails here leaves only this method, and SetUp goes on with the next file.
    // The failure is still recorded, and the test body is then skipped.
    void MakeFile(const std::wstring& name, const std::string& text)
    {
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a test file";
        DWORD put = 0;
        // The bytes go out as they are, without a terminator, so the file holds just the given
        // text.
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
        CloseHandle(file);
    }

    // A request as the home screen's file chooser makes it, into buffer_.
    OPENFILENAMEW Request(const wchar_t* initialFolder, DWORD filterIndex = 1)
    {
        OPENFILENAMEW r = {};
        r.lStructSize = sizeof(r);
        r.lpstrFilter = kFilters;
        r.nFilterIndex = filterIndex;
        r.lpstrFile = buffer_;
        // Smaller than buffer_, which has 300 characters, so the picker must go by this number and
        // not by the real size of the array.
        r.nMaxFile = 120;
        // Only the pointer is stored. The caller's string must live until the picker has returned,
        // so a test must not pass the c_str of a temporary.
        r.lpstrInitialDir = initialFolder;
        r.lpstrTitle = kCaption;
        // The usual flags ask for an existing file in an existing folder. Tests of other
        // combinations overwrite the whole field after this call.
        r.Flags = OFN_NODEREFERENCELINKS | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        return r;
    }

    // Blocks the test's thread in the picker while drive works the window from the second thread.
    // Its result and the request can be checked only after it returns, and drive must bring the
    // picker to an end by choosing or cancelling.
    BOOL Run(OPENFILENAMEW* request, const std::function<void(HWND)>& drive, const std::wstring& caption = kCaption)
    {
        return pickertest::RunPicker(picker::Pick, request, caption, drive);
    }

    std::wstring folder_;
    // Starts as an empty string in each test, since the framework builds a new fixture for every
    // one. Within a loop of cases it keeps the text of the previous run until the test writes it
    // again.
    wchar_t buffer_[300] = {};
};

// What the list shows for the test folder under each filter.
struct FilterCase {
    int index;  // 1-based, as in nFilterIndex
    // Only the files. The test puts the rows for ".." and the folders in front of them, as they
    // are the same under every filter.
    std::vector<ListEntry> files;
};

TEST_F(FilePickerTest, ListsFoldersFirstThenTheFilesOfTheFilter)
{
    // "gamma.htm" stands here for all four filters: a folder stays listed whatever the mask, even
    // where its name looks like a file of another type.
    const std::vector<ListEntry> folders = {{L"..", kUp}, {L"Alpha", kFolder}, {L"beta", kFolder}, {L"gamma.htm", kFolder}};
    const FilterCase cases[] = {
        {3, {{L"d.HTM", kFile}, {L"e.html", kFile}}},
        {2, {{L"c.exe", kFile}}},
        {4, {{L"Z.vpg", kFile}}},
        {1,
         {{L"A.txt", kFile}, {L"b.txt", kFile}, {L"c.exe", kFile}, {L"d.HTM", kFile}, {L"e.html", kFile},
          {L"f.htmlx", kFile}, {L"tool.lnk", kFile}, {L"Z.vpg", kFile}}},
    };
    OPENFILENAMEW request = Request(folder_.c_str(), 3);
    const OPENFILENAMEW before = request;
    BOOL result = Run(&request, [&](HWND picker) {
        EXPECT_EQ(pickertest::FolderShown(picker), folder_);
        for (const FilterCase& c : cases) {
            // The drop-down counts from 0 and nFilterIndex from 1, so filter 3 is entry 2.
            pickertest::ChooseInCombo(picker, picker::kTypeCombo, c.index - 1);
            EXPECT_EQ(pickertest::ControlText(picker, picker::kTypeCombo),
                      std::vector<std::wstring>({L"Any (*.*)", L"Program (*.exe)", L"Web (*.html)", L"Velk Menu (*.vpg)"})[c.index - 1]);
            std::vector<ListEntry> expected = folders;
            expected.insert(expected.end(), c.files.begin(), c.files.end());
            EXPECT_EQ(pickertest::ListEntries(picker), expected) << "filter " << c.index;
        }
        // The loop ends with filter 1 chosen while the request came in with 3, so an index written
        // back on cancel would show in the check below.
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(request.nFilterIndex, before.nFilterIndex) << "a cancelled picker keeps the caller's filter index";
}

TEST_F(FilePickerTest, TypedMaskFiltersTheList)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    BOOL result = Run(&request, [&](HWND picker) {
        pickertest::SetName(picker, L"*.txt");
        pickertest::ClickButton(picker, IDOK);
        // The list goes from 12 rows under "Any" to 6: the way up, three folders and two text
        // files. The old count differs from the new one, so the wait cannot end before the mask
        // has taken effect.
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::ListEntries(picker).size() == 6; }));
        EXPECT_EQ(pickertest::ListEntries(picker),
                  (std::vector<ListEntry>{{L"..", kUp}, {L"Alpha", kFolder}, {L"beta", kFolder}, {L"gamma.htm", kFolder},
                                          {L"A.txt", kFile}, {L"b.txt", kFile}}));
        EXPECT_TRUE(IsWindowVisible(picker)) << "a mask is not a choice";
        // Choosing a type again lists by the type.
        pickertest::ChooseInCombo(picker, picker::kTypeCombo, 1);
        EXPECT_EQ(pickertest::ListEntries(picker).back(), (ListEntry{L"c.exe", kFile}));
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
}

TEST_F(FilePickerTest, OpensFoldersAndGoesBackUp)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    BOOL result = Run(&request, [&](HWND picker) {
        // Double-tap a folder: it opens.
        pickertest::DoubleClickEntry(picker, pickertest::IndexOf(picker, L"Alpha"));
        // Polled, because the window belongs to the other thread and may not have changed folders
        // by the time the double tap has been delivered.
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::FolderShown(picker) == Path(L"Alpha"); }));
        EXPECT_EQ(pickertest::ListEntries(picker), (std::vector<ListEntry>{{L"..", kUp}, {L"inner.txt", kFile}}));
        // The drop-down lists the folders above, from the root down.
        std::vector<std::wstring> chain = {L"\\", L"\\Nand Disk", L"\\Nand Disk\\picker-tests", folder_, Path(L"Alpha")};
        EXPECT_EQ(pickertest::FolderChoices(picker), chain);

        // Enter on ".." goes up, back to the folder that was open.
        pickertest::EnterOnEntry(picker, 0);
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::FolderShown(picker) == folder_; }));
        // Going up selects the folder just left, so a user who goes up by mistake can return with
        // one key.
        EXPECT_EQ(pickertest::SelectedName(picker), L"Alpha");

        // Backspace in the list goes up as well.
        pickertest::PressKeyInList(picker, VK_BACK);
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::FolderShown(picker) == L"\\Nand Disk\\picker-tests"; }));

        // The drop-down's first entry is the root: no "..", and the device's folders.
        pickertest::ChooseInCombo(picker, picker::kFolderCombo, 0);
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::FolderShown(picker) == L"\\"; }));
        // Kept as a copy, because the row number found by IndexOf below is used to look up the
        // image in this same list.
        const std::vector<ListEntry> root = pickertest::ListEntries(picker);
        EXPECT_EQ(pickertest::IndexOf(picker, L".."), -1);
        EXPECT_EQ(pickertest::IndexOf(picker, L"."), -1);
        const int nand = pickertest::IndexOf(picker, L"Nand Disk");
        // Stops the driver here when the folder is missing, since -1 must not be used as an index
        // on the next line.
        ASSERT_GE(nand, 0);
        EXPECT_EQ(root[nand].image, kFolder);
        EXPECT_EQ(pickertest::SelectedName(picker), L"Nand Disk") << "the way back down is selected";
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
}

TEST_F(FilePickerTest, DoubleTapOnAFileChoosesIt)
{
    // Starts with "Program", which hides A.txt. The driver has to change to "Any" before it can
    // tap the file, and the returned index of 1 then proves that the change reached the caller.
    OPENFILENAMEW request = Request(folder_.c_str(), 2);
    BOOL result = Run(&request, [&](HWND picker) {
        pickertest::ChooseInCombo(picker, picker::kTypeCombo, 0);
        pickertest::DoubleClickEntry(picker, pickertest::IndexOf(picker, L"A.txt"));
    });
    EXPECT_TRUE(result);
    const std::wstring expected = Path(L"A.txt");
    EXPECT_EQ(std::wstring(buffer_), expected);
    // One past the folder's length, to step over the backslash. The extension offset below is the
    // length less 3, the start of "txt".
    EXPECT_EQ(request.nFileOffset, folder_.size() + 1);
    EXPECT_EQ(request.nFileExtension, expected.size() - 3);
    EXPECT_EQ(request.nFilterIndex, 1u) << "the type chosen in the picker";
}

TEST_F(FilePickerTest, TapOnAFileNamesItAndOkChoosesIt)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    BOOL result = Run(&request, [&](HWND picker) {
        pickertest::SelectEntry(picker, pickertest::IndexOf(picker, L"b.txt"));
        // A single tap only fills in the name and leaves the picker open. OK then works from the
        // name field, the same way as for a typed name.
        EXPECT_EQ(pickertest::ControlText(picker, picker::kNameEdit), L"b.txt");
        pickertest::ClickButton(picker, IDOK);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(std::wstring(buffer_), Path(L"b.txt"));
}

TEST_F(FilePickerTest, ReturnsAShortcutItself)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    // Enter on the shortcut chooses it like any other file. The path returned is that of the .lnk,
    // not of the program it names.
    BOOL result = Run(&request, [&](HWND picker) { pickertest::EnterOnEntry(picker, pickertest::IndexOf(picker, L"tool.lnk")); });
    EXPECT_TRUE(result);
    EXPECT_EQ(std::wstring(buffer_), Path(L"tool.lnk"));
}

// Touching edges count as inside, so a window that fills the whole work area passes. Both
// rectangles must be in the same coordinates.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// A name typed into the name field, then OK.
struct TypedCase {
    const wchar_t* typed;       // "%" stands for the test folder
    // Replaces all the usual flags of the request, so 0 really means that nothing has to exist.
    DWORD flags;
    const wchar_t* defaultExtension;
    const wchar_t* chosen;      // the path returned ("%" the test folder), or null when refused
    // Exactly one of chosen and refusal is set in each row. The driver goes by this field, the
    // checks after the picker by the other.
    const wchar_t* refusal;     // a part of the message shown instead
};

const TypedCase kTypedCases[] = {
    {L"b.txt", OFN_FILEMUSTEXIST, nullptr, L"%\\b.txt", nullptr},
    {L"  \"b.txt\" ", OFN_FILEMUSTEXIST, nullptr, L"%\\b.txt", nullptr},
    {L"Alpha\\inner.txt", OFN_FILEMUSTEXIST, nullptr, L"%\\Alpha\\inner.txt", nullptr},
    {L"%\\c.exe", OFN_FILEMUSTEXIST, nullptr, L"%\\c.exe", nullptr},
    {L"C:%\\c.exe", OFN_FILEMUSTEXIST, nullptr, L"%\\c.exe", nullptr},
    {L"Alpha\\..\\d.htm", OFN_FILEMUSTEXIST, nullptr, L"%\\d.htm", nullptr},
    {L"c", OFN_FILEMUSTEXIST, L"exe", L"%\\c.exe", nullptr},
    {L"new", 0, L"txt", L"%\\new.txt", nullptr},
    {L"missing.txt", 0, nullptr, L"%\\missing.txt", nullptr},
    {L"nofolder\\x.txt", 0, nullptr, L"%\\nofolder\\x.txt", nullptr},
    {L"missing.txt", OFN_FILEMUSTEXIST, nullptr, nullptr, L"The file does not exist"},
    {L"c", OFN_FILEMUSTEXIST, nullptr, nullptr, L"The file does not exist"},
    {L"nofolder\\x.txt", OFN_PATHMUSTEXIST, nullptr, nullptr, L"The folder does not exist"},
    {L"nofolder\\x.txt", OFN_FILEMUSTEXIST, nullptr, nullptr, L"The folder does not exist"},
    {L"a-very-long-name-that-goes-on-and-on-without-a-single-space-in-it.txt", OFN_FILEMUSTEXIST, nullptr, nullptr,
     L"The file does not exist"},
    {L"a<b.txt", 0, nullptr, nullptr, L"cannot hold"},
    {L"no*folder\\x.txt", 0, nullptr, nullptr, L"cannot hold"},
    // Wine's own folders at the root are none of the device's.
    {L"\\users", OFN_FILEMUSTEXIST, nullptr, nullptr, L"The file does not exist"},
    {L"\\ProgramData\\x.txt", OFN_PATHMUSTEXIST, nullptr, nullptr, L"The folder does not exist"},
};

// Replaces each "%" wherever it stands, so "C:%\c.exe" becomes a full path with a drive letter.
// There is no way to write a plain percent sign in these tables.
std::wstring Expand(const wchar_t* pattern, const std::wstring& folder)
{
    std::wstring text;
    for (const wchar_t* c = pattern; *c; ++c)
        if (*c == L'%')
            text += folder;
        else
            text += *c;
    return text;
}

TEST_F(FilePickerTest, TypedNamesAreChosenOrRefused)
{
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << Expand(c.typed, folder_) << "\" flags " << c.flags);
        // Nine letters and the terminator. The text is put back for every case, since an accepted
        // name overwrites it, and a refused one must leave it whole.
        wmemcpy(buffer_, L"untouched", 10);
        OPENFILENAMEW request = Request(folder_.c_str());
        request.Flags = c.flags;
        request.lpstrDefExt = c.defaultExtension;
        BOOL result = Run(&request, [&](HWND picker) {
            pickertest::SetName(picker, Expand(c.typed, folder_));
            pickertest::ClickButton(picker, IDOK);
            // An accepted name closes the picker, so nothing is left for the driver to do. Only a
            // refusal goes on to the message and then needs a cancel.
            if (!c.refusal)
                return;
            HWND box = pickertest::WaitForMessageBox(picker);
            ASSERT_NE(box, nullptr) << "no message";
            EXPECT_NE(pickertest::MessageBoxText(box).find(c.refusal), std::wstring::npos) << pickertest::MessageBoxText(box);
            RECT shown;
            GetWindowRect(box, &shown);
            // The message must fit the device's work area as well. The row with the very long name
            // without a space tests this, as such a text cannot be wrapped between words.
            EXPECT_TRUE(Inside(shown, {0, 0, kScreenWidth, kWorkAreaHeight}))
                << "the message at " << shown.left << "," << shown.top << " - " << shown.right << "," << shown.bottom;
            pickertest::DismissMessageBox(box);
            // The picker is touched again only once the message is gone, because a modal message
            // blocks its owner while it shows.
            EXPECT_TRUE(modal::WaitFor([&] { return !IsWindow(box); }));
            EXPECT_TRUE(IsWindowVisible(picker)) << "the picker stays open after a refusal";
            pickertest::ClickButton(picker, IDCANCEL);
        });
        if (c.chosen) {
            EXPECT_TRUE(result);
            EXPECT_EQ(std::wstring(buffer_), Expand(c.chosen, folder_));
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(std::wstring(buffer_), L"untouched");
        }
    }
}

// Ignores case, so a folder is found however the disk spells it. This matters for the unwanted
// names too: a different spelling must not hide one.
bool Holds(const std::vector<std::wstring>& names, const wchar_t* name)
{
    for (const std::wstring& listed : names)
        if (_wcsicmp(listed.c_str(), name) == 0)
            return true;
    return false;
}

TEST_F(FilePickerTest, TheRootListsTheDevicesFoldersNotWinesOwn)
{
    // Asked to start in one of Wine's folders, the picker starts at the root.
    OPENFILENAMEW request = Request(L"\\users\\root");
    BOOL result = Run(&request, [&](HWND picker) {
        EXPECT_EQ(pickertest::FolderShown(picker), L"\\");
        std::vector<std::wstring> folders;
        // Only rows with the folder image are collected, so a file of the same name could not pass
        // for one of the folders.
        for (const ListEntry& entry : pickertest::ListEntries(picker))
            if (entry.image == kFolder)
                folders.push_back(entry.name);
        for (const wchar_t* name : {L"Nand Disk", L"Program Disk", L"Windows"})
            EXPECT_TRUE(Holds(folders, name)) << "the device's folder " << testing::PrintToString(std::wstring(name));
        for (const wchar_t* name : {L"users", L"ProgramData", L"Program Files"})
            EXPECT_FALSE(Holds(folders, name)) << "Wine's folder " << testing::PrintToString(std::wstring(name));
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
}

TEST_F(FilePickerTest, TypedFolderOpensIt)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    BOOL result = Run(&request, [&](HWND picker) {
        pickertest::SetName(picker, L"beta");
        pickertest::ClickButton(picker, IDOK);
        EXPECT_TRUE(modal::WaitFor([&] { return pickertest::FolderShown(picker) == Path(L"beta"); }));
        // The typed name has been used up by opening the folder. If it stayed, a second OK would
        // look for "beta" inside beta.
        EXPECT_EQ(pickertest::ControlText(picker, picker::kNameEdit), L"");
        // An empty folder still lists the way up, so the list has one row and not none.
        EXPECT_EQ(pickertest::ListEntries(picker), (std::vector<ListEntry>{{L"..", kUp}}));
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
}

// The file buffer's size, against the path chosen.
struct BufferCase {
    int spare;  // characters beyond the path and its terminator; -1: one too few
    bool chosen;
};

TEST_F(FilePickerTest, NeverWritesPastTheFileBuffer)
{
    const std::wstring path = Path(L"A.txt");
    for (const BufferCase& c : {BufferCase{-1, false}, BufferCase{0, true}, BufferCase{5, true}}) {
        SCOPED_TRACE(testing::Message() << "spare " << c.spare);
        // The spare count of -1 is added to an unsigned size and wraps round to one less, which is
        // the intended result: room for the path but not for its terminator.
        const DWORD size = static_cast<DWORD>(path.size() + 1 + c.spare);
        // Sixteen '#' characters follow the size given to the picker, so a write past the end
        // lands in memory the test owns and can check.
        std::vector<wchar_t> memory(size + 16, L'#');
        // Makes the buffer an empty string. Otherwise the picker would take the row of '#' for a
        // starting name, and one without a terminator.
        memory[0] = 0;
        OPENFILENAMEW request = Request(folder_.c_str());
        request.lpstrFile = memory.data();
        request.nMaxFile = size;
        BOOL result = Run(&request, [&](HWND picker) {
            pickertest::SetName(picker, L"A.txt");
            pickertest::ClickButton(picker, IDOK);
            if (c.chosen)
                return;
            HWND box = pickertest::WaitForMessageBox(picker);
            ASSERT_NE(box, nullptr) << "no message";
            EXPECT_NE(pickertest::MessageBoxText(box).find(L"too long"), std::wstring::npos) << pickertest::MessageBoxText(box);
            // The message gives the longest path that fits, which is one less than the buffer
            // because of the terminator.
            EXPECT_NE(pickertest::MessageBoxText(box).find(std::to_wstring(size - 1)), std::wstring::npos);
            pickertest::DismissMessageBox(box);
            EXPECT_TRUE(modal::WaitFor([&] { return !IsWindow(box); }));
            pickertest::ClickButton(picker, IDCANCEL);
        });
        EXPECT_EQ(result != FALSE, c.chosen);
        if (c.chosen)
            EXPECT_EQ(std::wstring(memory.data()), path);
        else
            EXPECT_EQ(memory[0], 0);
        // Checked after a choice and after a refusal alike. It starts at the size the picker was
        // told, not at the end of the path.
        for (size_t i = size; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], L'#') << "written past the buffer at " << i;
    }
}

// Ways of cancelling.
enum class CancelBy { Button, CloseBox, Escape };

TEST_F(FilePickerTest, CancelLeavesTheRequestAsItWas)
{
    for (CancelBy way : {CancelBy::Button, CancelBy::CloseBox, CancelBy::Escape}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Fills the whole array first, so that a write anywhere behind the short name would show
        // in the comparison at the end.
        wmemset(buffer_, L'?', ARRAYSIZE(buffer_));
        wcscpy(buffer_, L"A.txt");
        OPENFILENAMEW request = Request(folder_.c_str(), 2);
        // Values the picker would not give for these files, so offsets written before the cancel
        // would be noticed.
        request.nFileOffset = 7;
        request.nFileExtension = 9;
        const OPENFILENAMEW before = request;
        // The copied request holds only a pointer to the buffer, so the text itself needs a copy
        // of its own.
        std::vector<wchar_t> bufferBefore(buffer_, buffer_ + ARRAYSIZE(buffer_));
        BOOL result = Run(&request, [&](HWND picker) {
            // Work the picker a little first: change type and folder, pick a file.
            pickertest::ChooseInCombo(picker, picker::kTypeCombo, 0);
            pickertest::SelectEntry(picker, pickertest::IndexOf(picker, L"b.txt"));
            switch (way) {
            case CancelBy::Button:
                pickertest::ClickButton(picker, IDCANCEL);
                break;
            case CancelBy::CloseBox:
                // Posted rather than sent, so the driver does not wait inside the call while the
                // picker is closing.
                PostMessageW(picker, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case CancelBy::Escape:
                pickertest::PressKeyInList(picker, VK_ESCAPE);
                break;
            }
        });
        EXPECT_FALSE(result);
        EXPECT_EQ(memcmp(&request, &before, sizeof(request)), 0) << "the request changed";
        EXPECT_EQ(std::vector<wchar_t>(buffer_, buffer_ + ARRAYSIZE(buffer_)), bufferBefore) << "the file buffer changed";
    }
}

// Where the picker starts, from the file buffer and the initial folder.
struct StartCase {
    const wchar_t* file;     // "%" the test folder
    const wchar_t* initial;  // null: none
    const wchar_t* folder;   // the folder shown
    const wchar_t* name;     // the name field
    // Selected goes by the list, name by the field. They differ when the file is not there:
    // "x.exe" is kept as a name while no row is selected.
    const wchar_t* selected;  // the entry selected ("" none)
};

// The file buffer is looked at first. A path in it decides the folder, and only a bare name or a
// path to a missing folder leaves that to the initial folder. If that is missing too, the root is
// shown. An initial folder without its leading backslash is taken from the root.
const StartCase kStartCases[] = {
    {L"", L"%", L"%", L"", L""},
    {L"A.txt", L"%", L"%", L"A.txt", L"A.txt"},
    {L"a.TXT", L"%", L"%", L"A.txt", L"A.txt"},  // the entry found gives the name its spelling
    {L"%\\b.txt", nullptr, L"%", L"b.txt", L"b.txt"},
    {L"%\\b.txt", L"\\Nand Disk", L"%", L"b.txt", L"b.txt"},  // a path in the buffer comes first
    {L"%\\Alpha", nullptr, L"%\\Alpha", L"", L""},
    {L"c.exe", L"C:%\\", L"%", L"c.exe", L"c.exe"},
    {L"\\", L"\\", L"\\", L"", L""},  // an empty row of the button mapper
    {L"", L"\\Nand Disk\\picker-tests\\gone", L"\\", L"", L""},
    {L"\\gone\\x.exe", L"%", L"%", L"x.exe", L""},
    {L"", nullptr, L"\\", L"", L""},
    {L"", L"Nand Disk", L"\\Nand Disk", L"", L""},
};

TEST_F(FilePickerTest, StartsInTheFolderAsked)
{
    for (const StartCase& c : kStartCases) {
        // A variable of its own, not a temporary, because the request keeps a pointer to it for as
        // long as the picker runs.
        const std::wstring initial = c.initial ? Expand(c.initial, folder_) : std::wstring();
        SCOPED_TRACE(testing::Message() << "file \"" << Expand(c.file, folder_) << "\" folder \"" << initial << "\"");
        wcscpy(buffer_, Expand(c.file, folder_).c_str());
        // No initial folder is passed as null and not as an empty string, so the table really
        // tests a request without one.
        OPENFILENAMEW request = Request(c.initial ? initial.c_str() : nullptr);
        BOOL result = Run(&request, [&](HWND picker) {
            const std::wstring folder = Expand(c.folder, folder_);
            EXPECT_EQ(pickertest::FolderShown(picker), folder);
            EXPECT_EQ(pickertest::ControlText(picker, picker::kNameEdit), c.name);
            EXPECT_EQ(pickertest::SelectedName(picker), c.selected);
            // The way up is the first row in each folder but the root, where it must be missing.
            EXPECT_EQ(pickertest::IndexOf(picker, L".."), folder == L"\\" ? -1 : 0);
            EXPECT_EQ(pickertest::IndexOf(picker, L"."), -1);
            pickertest::ClickButton(picker, IDCANCEL);
        });
        EXPECT_FALSE(result);
    }
}

TEST_F(FilePickerTest, NameWithAMaskInTheBufferFiltersTheList)
{
    wcscpy(buffer_, L"*.vpg");
    OPENFILENAMEW request = Request(folder_.c_str());
    BOOL result = Run(&request, [&](HWND picker) {
        EXPECT_EQ(pickertest::ListEntries(picker).back(), (ListEntry{L"Z.vpg", kFile}));
        // The way up, three folders and Z.vpg. The request asks for "Any", which would give 12
        // rows, so the mask in the buffer must have won over the type.
        EXPECT_EQ(pickertest::ListEntries(picker).size(), 5u);
        pickertest::ClickButton(picker, IDCANCEL);
    });
    EXPECT_FALSE(result);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateOwner()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PickerTestOwner";
    // The result is not checked: a second call in the same process fails because the class exists
    // already, and the window can still be created from it.
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 294, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

TEST_F(FilePickerTest, FitsTheWorkAreaModalOverItsOwner)
{
    HWND owner = CreateOwner();
    ASSERT_NE(owner, nullptr);
    OPENFILENAMEW request = Request(folder_.c_str());
    request.hwndOwner = owner;
    // Without a title the picker shows its default one, so Run below is given that text to find
    // the window by.
    request.lpstrTitle = nullptr;
    BOOL result = Run(
        &request,
        [&](HWND picker) {
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner is disabled while the picker shows";
            EXPECT_EQ(GetWindow(picker, GW_OWNER), owner);
            RECT window;
            GetWindowRect(picker, &window);
            const RECT workArea = {0, 0, kScreenWidth, kWorkAreaHeight};
            EXPECT_TRUE(Inside(window, workArea))
                << window.left << "," << window.top << " - " << window.right << "," << window.bottom;
            RECT client;
            GetClientRect(picker, &client);
            // Turns the client area into screen coordinates, the ones GetWindowRect uses for the
            // controls. The rectangle is passed as its two corner points, hence the 2.
            MapWindowPoints(picker, nullptr, reinterpret_cast<POINT*>(&client), 2);
            for (int id : {picker::kFolderCombo, picker::kList, picker::kNameLabel, picker::kNameEdit, picker::kTypeLabel,
                           picker::kTypeCombo, IDOK, IDCANCEL}) {
                HWND control = GetDlgItem(picker, id);
                ASSERT_NE(control, nullptr) << id;
                EXPECT_TRUE(IsWindowVisible(control)) << id;
                RECT r;
                GetWindowRect(control, &r);
                EXPECT_TRUE(Inside(r, client)) << "control " << id << " at " << r.left << "," << r.top << " - " << r.right
                                               << "," << r.bottom;
                // A control squeezed to almost nothing would still lie inside the window, so the
                // size is checked separately.
                EXPECT_GT(r.right - r.left, 10) << id;
                EXPECT_GT(r.bottom - r.top, 10) << id;
            }
            // The list keeps most of the height for the entries.
            RECT list;
            GetWindowRect(GetDlgItem(picker, picker::kList), &list);
            EXPECT_GE(list.bottom - list.top, 120);
            pickertest::ClickButton(picker, IDCANCEL);
        },
        picker::kDefaultTitle);
    EXPECT_FALSE(result);
    // The picker must undo its disabling before it returns, or the program would be left with a
    // window that takes no input.
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
    DestroyWindow(owner);
}

TEST_F(FilePickerTest, WithoutAFilterListsEveryFile)
{
    OPENFILENAMEW request = Request(folder_.c_str(), 3);
    request.lpstrFilter = nullptr;
    BOOL result = Run(&request, [&](HWND picker) {
        // The way up, three folders and eight files. The hidden file is not counted, so having no
        // filter does not mean showing everything.
        EXPECT_EQ(pickertest::ListEntries(picker).size(), 12u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(picker, picker::kTypeCombo)));
        pickertest::DoubleClickEntry(picker, pickertest::IndexOf(picker, L"f.htmlx"));
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(std::wstring(buffer_), Path(L"f.htmlx"));
    EXPECT_EQ(request.nFilterIndex, 3u) << "no filter, so the index is left alone";
}

TEST_F(FilePickerTest, OutOfRangeFilterIndexMeansTheFirst)
{
    // There are four filters, so 9 names none of them. After the choice the request holds 1, the
    // filter really used, and not the 9 it came with.
    OPENFILENAMEW request = Request(folder_.c_str(), 9);
    BOOL result = Run(&request, [&](HWND picker) {
        EXPECT_EQ(pickertest::ControlText(picker, picker::kTypeCombo), L"Any (*.*)");
        pickertest::DoubleClickEntry(picker, pickertest::IndexOf(picker, L"Z.vpg"));
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(request.nFilterIndex, 1u);
}

TEST_F(FilePickerTest, FillsTheFileTitleWhenAsked)
{
    // The array has one character more than the picker is told. A size of 3 leaves room for "c."
    // and a terminator, so the title is cut short and the last '#' must survive.
    wchar_t title[4] = {L'#', L'#', L'#', L'#'};
    OPENFILENAMEW request = Request(folder_.c_str());
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = 3;
    BOOL result = Run(&request, [&](HWND picker) { pickertest::DoubleClickEntry(picker, pickertest::IndexOf(picker, L"c.exe")); });
    EXPECT_TRUE(result);
    EXPECT_EQ(std::wstring(title), L"c.");
    EXPECT_EQ(title[3], L'#');
}

// Requests the picker cannot serve return FALSE at once, without a window.
TEST_F(FilePickerTest, RefusesIncompleteRequests)
{
    // Taken before the watcher starts, since a picker would belong to the thread that calls it.
    // Asked inside the watcher, it would give the watcher's own number.
    const DWORD thread = GetCurrentThreadId();
    // Each round spoils one thing in an otherwise good request: 0 passes no request, 1 a structure
    // size of 0, 2 no file buffer, 3 a buffer of no characters.
    for (int fault = 0; fault < 4; ++fault) {
        SCOPED_TRACE(fault);
        OPENFILENAMEW request = Request(folder_.c_str());
        OPENFILENAMEW* asked = &request;
        if (fault == 0)
            asked = nullptr;
        if (fault == 1)
            request.lStructSize = 0;
        if (fault == 2)
            request.lpstrFile = nullptr;
        if (fault == 3)
            request.nMaxFile = 0;
        // Atomic because the test's thread sets it while the watcher reads it.
        std::atomic<bool> done(false);
        std::thread watcher([&] {
            // Should a picker show after all, end it so that the test goes on.
            while (!done) {
                if (HWND picker = modal::FindDialog(thread, kCaption)) {
                    ADD_FAILURE() << "a picker showed";
                    // Posts the same command as the Cancel button, so the call under test returns
                    // and the test fails instead of hanging.
                    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                }
                Sleep(20);
            }
        });
        EXPECT_FALSE(picker::Pick(asked));
        // Must be set before the join, because the watcher loops until it sees it and the join
        // would otherwise never return.
        done = true;
        watcher.join();
    }
}

// The device layer's call is the compact picker, not the desktop's dialog.
TEST_F(FilePickerTest, DeviceLayerCallShowsTheCompactPicker)
{
    OPENFILENAMEW request = Request(folder_.c_str());
    // Goes through the device layer's function in place of picker::Pick, with the same request and
    // driver, so both entries are held to the same behaviour.
    BOOL result = pickertest::RunPicker(DeviceGetOpenFileName, &request, kCaption, [&](HWND picker) {
        EXPECT_NE(GetDlgItem(picker, picker::kList), nullptr) << "not the device's picker";
        RECT window;
        GetWindowRect(picker, &window);
        EXPECT_LE(window.right - window.left, kScreenWidth);
        EXPECT_LE(window.bottom - window.top, kWorkAreaHeight);
        pickertest::SetName(picker, L"e.html");
        PostMessageW(picker, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(std::wstring(buffer_), Path(L"e.html"));
}

}  // namespace
