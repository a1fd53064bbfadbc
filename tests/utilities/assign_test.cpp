// assign: the page-file bytes it reads and writes, its program scan, and its
// dialog driven with the real template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assign_dialog.h"
#include "device.h"
#include "dialog_script.h"
#include "resource.h"

using namespace dialogscript;

namespace {

using Bytes = std::vector<unsigned char>;

// ctest runs the cases as processes side by side: each has folders, files and
// a hint key of its own.
const std::wstring kId = std::to_wstring(GetCurrentProcessId());
const std::wstring kPages = L"\\Nand Disk\\VelkAssignTest" + kId + L"\\";
const std::wstring kPrograms = L"\\nand disk\\program files\\VelkAssignTest" + kId + L"\\";
const std::wstring kSystemFolder = L"\\program disk\\";
const std::wstring kSysProgram = L"velkassigntest" + kId + L".exe";
const std::wstring kSysFolder = L"VelkAssignTestDir" + kId;
const std::wstring kTestHintKey = L"VelkAssignTestHint" + kId;

Bytes ReadAll(const std::wstring& path)
{
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size)
        ReadFile(file, bytes.data(), size, &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

void WriteAll(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "cannot write the test file";
    DWORD put = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A header that is not all zeros, so that a changed header shows.
Bytes Header(size_t size)
{
    Bytes header(size);
    for (size_t i = 0; i < size; ++i)
        header[i] = static_cast<unsigned char>(i % 251 + 1);
    return header;
}

void AppendText(Bytes& bytes, const std::wstring& text, size_t chars)
{
    std::vector<wchar_t> field(chars, 0);
    for (size_t i = 0; i < text.size() && i < chars; ++i)
        field[i] = text[i];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(field.data());
    bytes.insert(bytes.end(), p, p + chars * 2);
}

struct Record {
    int16_t kind;
    std::wstring target, label;
};

// Page file bytes: the header of the page, then the records.
Bytes PageBytes(int page, const std::vector<Record>& records)
{
    Bytes bytes = Header(page == 0 ? 40 : 308);
    for (const Record& r : records) {
        if (page != 0) {
            bytes.push_back(static_cast<unsigned char>(r.kind & 0xff));
            bytes.push_back(static_cast<unsigned char>((r.kind >> 8) & 0xff));
        }
        AppendText(bytes, r.target, 120);
        AppendText(bytes, r.label, 30);
    }
    return bytes;
}

std::wstring PagePath(int page)
{
    wchar_t name[16];
    _snwprintf(name, ARRAYSIZE(name), L"page%2.2d.vpg", page);
    return kPages + name;
}

void MakeFolder(const std::wstring& path)
{
    CreateDirectoryW(path.c_str(), nullptr);
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE search = DeviceFindFirstFile((folder + L"*.*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring path = folder + entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path + L"\\");
            else
                DeleteFileW(path.c_str());
        } while (DeviceFindNextFile(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// The test's own hint key: present unless a test removes it, gone afterwards.
class HintKeyGuard {
public:
    HintKeyGuard() { Set(true); }
    ~HintKeyGuard() { Set(false); }
    static bool Exists()
    {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kTestHintKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    static void Set(bool present)
    {
        if (present) {
            HKEY key;
            if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kTestHintKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
                ERROR_SUCCESS)
                RegCloseKey(key);
        } else {
            RegDeleteKeyW(HKEY_CLASSES_ROOT, kTestHintKey.c_str());
        }
    }
};

class AssignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceInitProcess();
        RemoveTree(kPages);
        MakeFolder(kPages);
        memset(table, 0, sizeof(table));
        wcscpy(pagePath, PagePath(1).c_str());
    }
    void TearDown() override { RemoveTree(kPages); }

    // Runs the dialog on page 1 of the test's page set.
    void RunAssign(const std::function<void(HWND)>& script)
    {
        AssignDialog dialog(pagePath, table);
        dialog.hintKey = kTestHintKey.c_str();
        RunScripted(dialog, session, script);
    }

    HintKeyGuard hintKey;
    wchar_t pagePath[kPathChars] = {};
    LinkSlot table[kLinkSlots];
    Session session;
};

// ---------------------------------------------------------------- file bytes

struct PageCase {
    int page;
    const char* name;
};
const PageCase kPageCases[] = {{0, "shared page 0"}, {3, "page 3"}};

TEST_F(AssignTest, LoadKeepsLinksInFileOrderAndDropsEmptyRecords)
{
    for (const PageCase& c : kPageCases) {
        // Page 0 has no kind word: its empty record is one without a target.
        std::vector<Record> records = {
            {1, L"\\Nand Disk\\a.exe", L"a"},
            {0, L"", L"gone"},
            {c.page == 0 ? int16_t(1) : int16_t(2), L"\\Nand Disk\\Folder", L"Folder"},
        };
        WriteAll(PagePath(c.page), PageBytes(c.page, records));
        ASSERT_TRUE(ReadPageLinks(PagePath(c.page).c_str(), c.page, table)) << c.name;
        ASSERT_EQ(2, LinkCount(table)) << c.name;
        EXPECT_STREQ(L"\\Nand Disk\\a.exe", table[0].target) << c.name;
        EXPECT_STREQ(L"a", table[0].label) << c.name;
        EXPECT_EQ(1, table[0].kind) << c.name;
        EXPECT_STREQ(L"Folder", table[1].label) << c.name;
        EXPECT_EQ(c.page == 0 ? 1 : 2, table[1].kind) << c.name;
    }
}

TEST_F(AssignTest, SavingAnUnchangedPageKeepsItsLinksAndHeaderAndEndsAfterTheLastRecord)
{
    for (const PageCase& c : kPageCases) {
        std::vector<Record> records = {{1, L"\\Nand Disk\\a.exe", L"a"}, {1, L"\\Nand Disk\\b.exe", L"b"}};
        Bytes before = PageBytes(c.page, records);
        // An older, longer tail of empty records that the save must cut off.
        Bytes file = before;
        file.insert(file.end(), 700, 0);
        WriteAll(PagePath(c.page), file);
        ASSERT_TRUE(ReadPageLinks(PagePath(c.page).c_str(), c.page, table)) << c.name;
        ASSERT_TRUE(WritePageLinks(PagePath(c.page).c_str(), c.page, table)) << c.name;
        EXPECT_EQ(before, ReadAll(PagePath(c.page))) << c.name;
        EXPECT_FALSE(Exists(PagePath(c.page) + L".new")) << "nothing left beside the page file";
    }
}

TEST_F(AssignTest, SaveOfAnEmptyTableLeavesOnlyTheHeader)
{
    for (const PageCase& c : kPageCases) {
        WriteAll(PagePath(c.page), PageBytes(c.page, {{1, L"\\x.exe", L"x"}}));
        ASSERT_TRUE(WritePageLinks(PagePath(c.page).c_str(), c.page, table));
        EXPECT_EQ(Header(c.page == 0 ? 40 : 308), ReadAll(PagePath(c.page))) << c.name;
    }
}

TEST_F(AssignTest, SaveNeverCreatesAPageFile)
{
    EXPECT_FALSE(WritePageLinks(PagePath(5).c_str(), 5, table));
    EXPECT_FALSE(Exists(PagePath(5)));
    EXPECT_FALSE(Exists(PagePath(5) + L".new"));
}

TEST_F(AssignTest, ReadsAtMostThirtyRecords)
{
    std::vector<Record> records;
    for (int i = 0; i < 35; ++i)
        records.push_back({1, L"\\t" + std::to_wstring(i) + L".exe", L"t" + std::to_wstring(i)});
    WriteAll(PagePath(2), PageBytes(2, records));
    ASSERT_TRUE(ReadPageLinks(PagePath(2).c_str(), 2, table));
    EXPECT_EQ(30, LinkCount(table));
    EXPECT_STREQ(L"t29", table[29].label);
}

TEST(AssignPaths, AddressPageOverwritesTheNumberAndRefusesShortPaths)
{
    wchar_t path[kPathChars] = L"\\Nand Disk\\x\\page01.vpg";
    ASSERT_TRUE(AddressPage(path, ARRAYSIZE(path), 0));
    EXPECT_STREQ(L"\\Nand Disk\\x\\page00.vpg", path);
    ASSERT_TRUE(AddressPage(path, ARRAYSIZE(path), 8));
    EXPECT_STREQ(L"\\Nand Disk\\x\\page08.vpg", path);
    wchar_t shortPath[kPathChars] = L"a.vpg";
    EXPECT_FALSE(AddressPage(shortPath, ARRAYSIZE(shortPath), 3));
    EXPECT_STREQ(L"a.vpg", shortPath);
}

TEST(AssignLabels, FirstTwentyNineCharactersCutAtTheirLastDot)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* label;
    } cases[] = {
        {L"alpha.exe", L"alpha"},
        {L"many.dots.name.exe", L"many.dots.name"},
        {L"noext", L"noext"},
        // 29 characters are taken first: here the extension is partly kept ...
        {L"abcdefghijklmnopqrstuvw.y.exe1", L"abcdefghijklmnopqrstuvw.y"},
        {L"abcdefghijklmnopqrstuvwxyz.exe", L"abcdefghijklmnopqrstuvwxyz"},
        // ... or, with no dot among them, the stem is cut.
        {L"abcdefghijklmnopqrstuvwxyz0123.exe", L"abcdefghijklmnopqrstuvwxyz012"},
    };
    for (const Case& c : cases) {
        wchar_t label[kLabelFieldChars];
        MakeLabel(c.file, label, ARRAYSIZE(label));
        EXPECT_STREQ(c.label, label) << static_cast<const void*>(c.file);
    }
}

TEST(AssignLimits, FullTableAndLongTargetsAreRefused)
{
    static LinkSlot table[kLinkSlots] = {};
    std::wstring fits(119, L'a'), tooLong(120, L'a');
    EXPECT_EQ(AddRefusal::None, CheckNewLink(table, fits.c_str()));
    EXPECT_EQ(AddRefusal::TargetTooLong, CheckNewLink(table, tooLong.c_str()));
    for (int i = 0; i < kLinkSlots; ++i)
        InsertLink(table, i, L"x", L"\\x.exe");
    EXPECT_EQ(AddRefusal::TableFull, CheckNewLink(table, L"\\y.exe"));
}

// ---------------------------------------------------------------- the dialog

class AssignProgramsTest : public AssignTest {
protected:
    static void SetUpTestSuite()
    {
        DeviceInitProcess();
        RemoveTree(kPrograms);
        MakeFolder(kPrograms);
        for (const wchar_t* folder : {L"sub", L"Patch", L"other", L"other\\patch", L"deep"})
            MakeFolder(kPrograms + folder);
        MakeFolder(kPrograms + L"deep\\" + std::wstring(80, L'd'));
        for (const wchar_t* file : {L"alpha.exe", L"UPPER.EXE", L"notes.txt", L"many.dots.name.exe",
                                    L"sub\\beta.exe", L"Patch\\hidden.exe", L"other\\patch\\gamma.exe"})
            WriteAll(kPrograms + file, {'M', 'Z'});
        WriteAll(kPrograms + L"deep\\" + std::wstring(80, L'd') + L"\\longname_program_file.exe", {'M', 'Z'});
        WriteAll(kSystemFolder + kSysProgram, {'M', 'Z'});
        MakeFolder(kSystemFolder + kSysFolder);
        WriteAll(kSystemFolder + kSysFolder + L"\\velkassigntest_deep.exe", {'M', 'Z'});
    }
    static void TearDownTestSuite()
    {
        RemoveTree(kPrograms);
        DeleteFileW((kSystemFolder + kSysProgram).c_str());
        RemoveTree(kSystemFolder + kSysFolder + L"\\");
    }
};

TEST_F(AssignProgramsTest, NandListsExeProgramsOfSubFoldersButNotPatchOrUpperCaseExe)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) { rows = ListRows(window, IDC_PROGRAMS); });
    auto has = [&](const std::wstring& name) { return std::find(rows.begin(), rows.end(), name) != rows.end(); };
    EXPECT_TRUE(has(L"alpha.exe"));
    EXPECT_TRUE(has(L"many.dots.name.exe"));
    EXPECT_TRUE(has(L"beta.exe")) << "sub-folders are searched";
    EXPECT_TRUE(has(L"gamma.exe")) << "a lower-case patch folder is searched";
    EXPECT_FALSE(has(L"hidden.exe")) << "a folder named Patch is not";
    EXPECT_FALSE(has(L"UPPER.EXE"));
    EXPECT_FALSE(has(L"notes.txt"));
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
    }));
    EXPECT_TRUE(session.popups.empty());
}

TEST_F(AssignProgramsTest, NandDoesNotFollowALinkOutOfTheDevice)
{
    wchar_t link[MAX_PATH] = {};
    ASSERT_NE(GetEnvironmentVariableW(L"VELK_LINK_PROGRAMS", link, ARRAYSIZE(link)), 0u)
        << "run through tests/with-host-links (ctest does), which makes the link";
    ASSERT_NE(GetFileAttributesW((std::wstring(link) + L"\\velkhostlink.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the link leads to a host folder with a program";
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) { rows = ListRows(window, IDC_PROGRAMS); });
    auto has = [&](const std::wstring& name) { return std::find(rows.begin(), rows.end(), name) != rows.end(); };
    EXPECT_TRUE(has(L"alpha.exe")) << "the device's programs are listed";
    EXPECT_FALSE(has(L"velkhostlink.exe")) << "the host's program behind the link is not";
}

TEST_F(AssignProgramsTest, SysListsOnlyProgramsDirectlyInProgramDisk)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        Click(window, IDC_SYS);
        rows = ListRows(window, IDC_PROGRAMS);
    });
    auto has = [&](const std::wstring& name) { return std::find(rows.begin(), rows.end(), name) != rows.end(); };
    EXPECT_TRUE(has(kSysProgram));
    EXPECT_FALSE(has(L"velkassigntest_deep.exe"));
    EXPECT_FALSE(has(L"alpha.exe"));
}

TEST_F(AssignProgramsTest, AddAfterSelectedLinkRemoveAndSaveWriteThePageRecords)
{
    struct Case {
        int page;
        int16_t firstKind;
    } cases[] = {{0, 1}, {4, 2}};
    WriteAll(PagePath(1), PageBytes(1, {}));  // the page the dialog starts on
    for (const Case& c : cases) {
        Bytes header = Header(c.page == 0 ? 40 : 308);
        WriteAll(PagePath(c.page),
                 PageBytes(c.page, {{c.firstKind, L"\\Nand Disk\\one", L"one"}, {1, L"\\Nand Disk\\two.exe", L"two"}}));
        std::vector<std::wstring> afterAdd, afterRemove;
        Session fresh;
        session = fresh;
        RunAssign([&](HWND window) {
            SelectCombo(window, IDC_PAGE, c.page);
            // Link "one" selected: the new link goes right after it.
            SelectRow(window, IDC_PAGE_LINKS, 0);
            SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"beta.exe"));
            Click(window, IDC_ADD);
            afterAdd = ListRows(window, IDC_PAGE_LINKS);
            // No link selected: a double-click on a program appends it.
            SendMessageW(GetDlgItem(window, IDC_PAGE_LINKS), LB_SETCURSEL, -1, 0);
            DoubleClickRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"many.dots.name.exe"));
            Click(window, IDC_SAVE);
            // Removing "two" (a file link) asks nothing.
            SelectRow(window, IDC_PAGE_LINKS, 2);
            Click(window, IDC_REMOVE);
            afterRemove = ListRows(window, IDC_PAGE_LINKS);
        });
        EXPECT_EQ((std::vector<std::wstring>{L"one", L"beta", L"two"}), afterAdd) << c.page;
        EXPECT_EQ((std::vector<std::wstring>{L"one", L"beta", L"many.dots.name"}), afterRemove) << c.page;
        for (const Popup& p : session.popups)
            ADD_FAILURE() << "unexpected message on page " << c.page << ": " << testing::PrintToString(p.text);
        // Saved before the removal: the removal is dropped with the dialog.
        Bytes expected = PageBytes(c.page, {{c.firstKind, L"\\Nand Disk\\one", L"one"},
                                            {1, kPrograms + L"sub\\beta.exe", L"beta"},
                                            {1, L"\\Nand Disk\\two.exe", L"two"},
                                            {1, kPrograms + L"many.dots.name.exe", L"many.dots.name"}});
        EXPECT_EQ(expected, ReadAll(PagePath(c.page))) << c.page;
    }
}

TEST_F(AssignProgramsTest, RemovingTheLastLinkAndSavingLeavesTheHeader)
{
    WriteAll(PagePath(1), PageBytes(1, {{1, L"\\Nand Disk\\two.exe", L"two"}}));
    RunAssign([&](HWND window) {
        DoubleClickRow(window, IDC_PAGE_LINKS, 0);
        EXPECT_TRUE(ListRows(window, IDC_PAGE_LINKS).empty());
        Click(window, IDC_SAVE);
    });
    EXPECT_EQ(Header(308), ReadAll(PagePath(1)));
}

TEST_F(AssignProgramsTest, RemovingADirectoryLinkAsksFirst)
{
    struct Case {
        int answer;
        std::vector<std::wstring> rows;
    } cases[] = {{IDNO, {L"Folder", L"two"}}, {IDYES, {L"two"}}};
    for (const Case& c : cases) {
        WriteAll(PagePath(1), PageBytes(1, {{2, L"\\Nand Disk\\Folder", L"Folder"}, {1, L"\\two.exe", L"two"}}));
        Session fresh;
        session = fresh;
        session.answers = {c.answer};
        std::vector<std::wstring> rows;
        RunAssign([&](HWND window) {
            SelectRow(window, IDC_PAGE_LINKS, 0);
            Click(window, IDC_REMOVE);
            rows = ListRows(window, IDC_PAGE_LINKS);
        });
        ASSERT_EQ(1u, session.popups.size());
        EXPECT_EQ(L"This item is a Directory link assigned on the desktop.\nDo you want to remove the link?",
                  session.popups[0].text);
        EXPECT_EQ(L"Velk Menu II", session.popups[0].caption);
        EXPECT_EQ(c.rows, rows);
    }
}

TEST_F(AssignProgramsTest, MissingPageFileIsReportedOnLoadAndOnSaveAndNotCreated)
{
    WriteAll(PagePath(1), PageBytes(1, {{1, L"\\x.exe", L"x"}}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        SelectCombo(window, IDC_PAGE, 7);
        rows = ListRows(window, IDC_PAGE_LINKS);
        Click(window, IDC_SAVE);
    });
    ASSERT_EQ(2u, session.popups.size());
    EXPECT_EQ(L"Can't load the page data", session.popups[0].text);
    EXPECT_EQ(L"Can't write to the page file", session.popups[1].text);
    for (const Popup& p : session.popups) {
        EXPECT_EQ(UtilityAppName(), p.caption);
        EXPECT_FALSE(p.ownerEnabled);
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(Exists(PagePath(7)));
}

TEST_F(AssignProgramsTest, AddingToAFullPageIsRefusedAndKeepsEveryLink)
{
    std::vector<Record> records;
    for (int i = 0; i < 30; ++i)
        records.push_back({1, L"\\t" + std::to_wstring(i) + L".exe", L"t" + std::to_wstring(i)});
    WriteAll(PagePath(1), PageBytes(1, records));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"alpha.exe"));
        for (int i = 0; i < 11; ++i)
            Click(window, IDC_ADD);
        rows = ListRows(window, IDC_PAGE_LINKS);
    });
    ASSERT_EQ(40u, rows.size());
    EXPECT_EQ(L"t29", rows[29]);
    EXPECT_EQ(L"alpha", rows[39]);
    EXPECT_EQ(40, LinkCount(table));
    EXPECT_STREQ(L"t29", table[29].label);
    ASSERT_EQ(1u, session.popups.size());
    EXPECT_NE(std::wstring::npos, session.popups[0].text.find(L"40 links"));
}

TEST_F(AssignProgramsTest, ATargetLongerThanTheFileFieldIsRefused)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        int row = FindRow(window, IDC_PROGRAMS, L"longname_program_file.exe");
        ASSERT_GE(row, 0);
        SelectRow(window, IDC_PROGRAMS, row);
        Click(window, IDC_ADD);
        rows = ListRows(window, IDC_PAGE_LINKS);
        Click(window, IDC_SAVE);
    });
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(1u, session.popups.size());
    EXPECT_NE(std::wstring::npos, session.popups[0].text.find(L"too long"));
    EXPECT_EQ(Header(308), ReadAll(PagePath(1)));
}

// ---------------------------------------------------------------- hint and notice

TEST_F(AssignTest, HintShowsWhenTheKeyIsMissingAndItsBoxCreatesTheKey)
{
    struct Case {
        bool check;
        int end;
        bool keyAfter;
    } cases[] = {{true, IDOK, true}, {true, IDCANCEL, false}, {false, IDOK, false}};
    WriteAll(PagePath(1), PageBytes(1, {}));
    for (const Case& c : cases) {
        HintKeyGuard::Set(false);
        Session fresh;
        session = fresh;
        session.handler = [&](const Popup& popup) {
            if (c.check)
                SendMessageW(GetDlgItem(popup.window, IDC_HINT_NO_REPEAT), BM_CLICK, 0, 0);
            PostMessageW(popup.window, WM_COMMAND, MAKEWPARAM(c.end, BN_CLICKED), 0);
        };
        RunAssign([&](HWND) {
            // The hint comes by the dialog's own 100 ms timer.
            MSG msg;
            DWORD start = GetTickCount();
            while (session.popups.empty() && GetTickCount() - start < 30000 && GetMessageW(&msg, nullptr, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            while (IsWindow(session.popups.empty() ? nullptr : session.popups[0].window) &&
                   GetTickCount() - start < 30000 && GetMessageW(&msg, nullptr, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        });
        ASSERT_EQ(1u, session.popups.size()) << "shown once";
        EXPECT_EQ(L"Velk Menu II", session.popups[0].caption);
        EXPECT_NE(std::wstring::npos, session.popups[0].text.find(L"Вы также можете связывать файлы"));
        EXPECT_FALSE(session.popups[0].ownerEnabled) << "the main dialog is disabled under the hint";
        EXPECT_EQ(c.keyAfter, HintKeyGuard::Exists()) << c.check << " " << c.end;
    }
}

TEST_F(AssignTest, TheHintFlagIsTheKeyVadevorazaUnderClassesRoot)
{
    AssignDialog dialog(pagePath, table);
    EXPECT_STREQ(L"VADEVORAZA", dialog.hintKey);
}

LRESULT CALLBACK HomeScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(AssignTest, EndingTheDialogPostsTheReloadNoticeToTheHomeScreen)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HomeScreenProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelkShellb";
    RegisterClassW(&wc);
    HWND home = CreateWindowW(L"VelkShellb", L"VelkMenu II", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(nullptr, home);
    // Missing page file and nothing saved: the notice still goes.
    RunAssign([&](HWND window) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    MSG msg;
    bool got = false;
    while (PeekMessageW(&msg, home, 0, 0, PM_REMOVE)) {
        if (msg.message == kReloadPagesMessage) {
            EXPECT_EQ(1u, msg.wParam);
            EXPECT_EQ(0, msg.lParam);
            got = true;
        }
    }
    EXPECT_TRUE(got);
    DestroyWindow(home);
}

}  // namespace
