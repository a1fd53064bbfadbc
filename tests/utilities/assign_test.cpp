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
#include "shell_protocol.h"
#include "template_places.h"
#include "resource.h"

using namespace dialogscript;
using modal::Popup;
using modal::RunScripted;
using modal::Session;

namespace {

using Bytes = std::vector<unsigned char>;

// ctest runs the cases as processes side by side: each has folders, files and
// a hint key of its own.
const std::wstring kId = std::to_wstring(GetCurrentProcessId());
// The trailing backslash is part of the value: PagePath and RemoveTree append names straight to
// it.
const std::wstring kPages = L"\\Nand Disk\\VelkAssignTest" + kId + L"\\";
// The spelling here matters as well as the place. Expected targets are built as this string plus
// the relative path and compared byte for byte with what the dialog saves, so its case has to
// match what the program scan produces.
const std::wstring kPrograms = L"\\nand disk\\program files\\VelkAssignTest" + kId + L"\\";
const std::wstring kSystemFolder = L"\\program disk\\";
// This file goes directly into a folder that other test processes use at the same time, so the
// process id in its name keeps them apart. The extension is lower case because the program list
// leaves out upper-case ones.
const std::wstring kSysProgram = L"velkassigntest" + kId + L".exe";
const std::wstring kSysFolder = L"VelkAssignTestDir" + kId;
const std::wstring kTestHintKey = L"VelkAssignTestHint" + kId;

// A file that cannot be opened gives an empty vector, the same as an empty file; a test that cares
// about the difference also calls Exists.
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
    // Keeps only the bytes that were really read, so a short read shows up as a size difference
    // and not as trailing zeros.
    bytes.resize(got);
    return bytes;
}

// CREATE_ALWAYS truncates, so a test can replace a longer page file with a shorter one. ASSERT_NE
// needs a void function and leaves only this one: after a failed open the calling test goes on,
// already marked as failed.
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
    // The values run from 1 to 251 and then start again: byte 0 is 1, byte 250 is 251, byte 251 is
    // 1 and byte 307 is 57. No byte is zero, so a header that was cleared or shifted cannot pass
    // for the right one.
    Bytes header(size);
    for (size_t i = 0; i < size; ++i)
        header[i] = static_cast<unsigned char>(i % 251 + 1);
    return header;
}

// Appends a field of fixed width, two bytes per character, padded with zeros. Text as long as the
// field fills it without a terminator, and longer text is cut. For example, "a" in a 30-character
// field gives 61 00 followed by 58 zero bytes.
void AppendText(Bytes& bytes, const std::wstring& text, size_t chars)
{
    std::vector<wchar_t> field(chars, 0);
    for (size_t i = 0; i < text.size() && i < chars; ++i)
        field[i] = text[i];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(field.data());
    bytes.insert(bytes.end(), p, p + chars * 2);
}

// One link as a test describes it. The kind reaches the file only on pages other than 0; a page 0
// record has no room for it, so there an empty record has to be given with an empty target.
struct Record {
    int16_t kind;
    std::wstring target, label;
};

// Page file bytes: the header of the page, then the records.
Bytes PageBytes(int page, const std::vector<Record>& records)
{
    // Page 0 has a 40-byte header and 300-byte records (240 for the target, 60 for the label). The
    // other pages have a 308-byte header and 302-byte records, the two extra bytes being the kind
    // in front.
    Bytes bytes = Header(page == 0 ? 40 : 308);
    for (const Record& r : records) {
        if (page != 0) {
            // Low byte first: kind 2 becomes 02 00.
            bytes.push_back(static_cast<unsigned char>(r.kind & 0xff));
            bytes.push_back(static_cast<unsigned char>((r.kind >> 8) & 0xff));
        }
        AppendText(bytes, r.target, 120);
        AppendText(bytes, r.label, 30);
    }
    return bytes;
}

// Equal page-file bytes; otherwise where they first differ, by record.
testing::AssertionResult SameBytes(int page, const Bytes& expected, const Bytes& actual)
{
    if (expected == actual)
        return testing::AssertionSuccess();
    // The comparison stops at the shorter length, because std::mismatch with three iterators would
    // read past the end of a shorter second range. If one vector is the beginning of the other,
    // the result is that shorter length.
    size_t at = std::mismatch(expected.begin(), expected.begin() + std::min(expected.size(), actual.size()),
                              actual.begin())
                    .first -
                expected.begin();
    // These sizes repeat the layout in PageBytes and must change with it. On page 3, a difference
    // at byte 612 is 304 bytes past the header, which is reported as record 1, byte 2: the start
    // of that record's target.
    const size_t start = page == 0 ? 40 : 308, record = page == 0 ? 300 : 302;
    auto failure = testing::AssertionFailure();
    failure << expected.size() << " bytes expected, " << actual.size() << " written; ";
    if (at < std::min(expected.size(), actual.size()))
        failure << "first difference at byte " << at;
    else
        failure << "equal up to the shorter one's end, byte " << at;
    if (at >= start)
        failure << " (record " << (at - start) / record << ", byte " << (at - start) % record << " of it)";
    return failure;
}

// The number is padded to two digits, so page 3 gives page03.vpg. That is 10 characters, which
// leaves room for the terminator that _snwprintf writes only when the text is shorter than the
// buffer.
std::wstring PagePath(int page)
{
    wchar_t name[16];
    _snwprintf(name, ARRAYSIZE(name), L"page%2.2d.vpg", page);
    return kPages + name;
}

// Makes one level only, so parents have to be made before their children. The result is ignored,
// which lets a folder that already exists pass.
void MakeFolder(const std::wstring& path)
{
    CreateDirectoryW(path.c_str(), nullptr);
}

// Takes the folder with its trailing backslash and empties it before removing it, since
// RemoveDirectoryW takes only empty folders. If the folder is missing, the search fails and
// nothing is left to do, so it can be called before a test as well as after it.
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
        // The search has to be closed first: an open search handle on the folder would keep
        // RemoveDirectoryW from removing it.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// The test's own hint key: present unless a test removes it, gone afterwards.
class HintKeyGuard {
public:
    // With the key present the hint stays away, so tests that count popups see only the messages
    // they provoke. Tests of the hint call Set(false) before they run the dialog.
    HintKeyGuard() { Set(true); }
    ~HintKeyGuard() { Set(false); }
    // Inside the class this name hides the free function Exists, which looks for a file. Only the
    // presence of the key counts here; no value is read from it.
    static bool Exists()
    {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kTestHintKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Static, so that a test can remove the key in the middle of its run without reaching the
    // fixture's guard. Deleting a key that is already gone just fails, and that result is ignored.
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

// Gives each test an empty page folder, a zeroed link table and a present hint key. The key guard
// is a member, so it sets the key before SetUp and removes it after TearDown. No page file is made
// here: a test that runs the dialog without writing page 1 first gets the load error message.
class AssignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceInitProcess();
        // An earlier process with the same id may have ended before its TearDown, so the folder is
        // emptied before it is made again.
        RemoveTree(kPages);
        MakeFolder(kPages);
        // A slot of kind 0 is empty, so zeroing makes an empty table. The test that saves without
        // loading first depends on this.
        memset(table, 0, sizeof(table));
        wcscpy(pagePath, PagePath(1).c_str());
    }
    void TearDown() override { RemoveTree(kPages); }

    // Runs the dialog on page 1 of the test's page set.
    void RunAssign(const std::function<void(HWND)>& script)
    {
        AssignDialog dialog(pagePath, table);
        // Set before the dialog runs, so that the tests use a key of their own and not the default
        // one. The pointer stays valid because kTestHintKey lives as long as the process.
        dialog.hintKey = kTestHintKey.c_str();
        // The session belongs to the fixture and keeps its popups after the dialog has ended,
        // which is why tests that run the dialog in a loop assign a fresh one each time.
        RunScripted(dialog, session, script);
    }

    HintKeyGuard hintKey;
    wchar_t pagePath[kPathChars] = {};
    LinkSlot table[kLinkSlots];
    Session session;
};

// ---------------------------------------------------------------- file bytes

// A shared file of 10 records as the home screen leaves it: holes between the
// links, bytes after the terminators, fields without a terminator.
Bytes SharedFileWithHoles()
{
    Bytes bytes = Header(40);
    // Appends the field, then overwrites what lies behind the terminator with a pattern from fill;
    // a fill of 0 leaves zeros. For "a" in 30 characters, bytes 0 to 3 hold the letter and its
    // terminator, and bytes 4 to 59 get the pattern. The index counts back from the end of the
    // vector, where the field was just added.
    auto field = [&](const std::wstring& text, size_t chars, unsigned char fill) {
        AppendText(bytes, text, chars);
        if (!fill)
            return;
        // What follows the terminator has no meaning, but it is there.
        for (size_t i = (text.size() + 1) * 2; i < chars * 2; ++i)
            bytes[bytes.size() - chars * 2 + i] = static_cast<unsigned char>(fill + i % 7);
    };
    field(L"\\Nand Disk\\a.exe", 120, 0x41);
    field(L"a", 30, 0x42);
    field(L"", 120, 0x43);  // an empty record keeps an old label
    field(L"old", 30, 0x44);
    field(L"", 120, 0);
    field(L"", 30, 0);
    field(std::wstring(120, L'T'), 120, 0);  // no terminator in either field
    field(std::wstring(30, L'L'), 30, 0);
    for (int i = 4; i < 9; ++i) {
        // Slots 4, 6 and 8 get a target while 5 and 7 stay empty but keep a label. With slots 0, 3
        // and 9 that makes six links among the ten records.
        field(i % 2 ? L"" : L"\\x" + std::to_wstring(i) + L".exe", 120, 0x45);
        field(L"x" + std::to_wstring(i), 30, 0x46);
    }
    field(L"\\Nand Disk\\last.exe", 120, 0);
    field(L"last", 30, 0x47);
    return bytes;
}

TEST_F(AssignTest, PagesOneToEightLoadTheirLinksInFileOrderAndDropEmptyRecords)
{
    // The middle record has a target and a label but kind 0. On these pages the kind alone decides
    // whether a record is empty, so it is dropped and "Folder" moves from file position 2 to table
    // slot 1.
    std::vector<Record> records = {
        {1, L"\\Nand Disk\\a.exe", L"a"}, {0, L"\\gone.exe", L"gone"}, {2, L"\\Nand Disk\\Folder", L"Folder"}};
    WriteAll(PagePath(3), PageBytes(3, records));
    ASSERT_TRUE(ReadPageLinks(PagePath(3).c_str(), 3, table));
    ASSERT_EQ(2, LinkCount(table));
    EXPECT_STREQ(L"\\Nand Disk\\a.exe", table[0].target);
    EXPECT_STREQ(L"a", table[0].label);
    EXPECT_EQ(1, table[0].kind);
    EXPECT_STREQ(L"Folder", table[1].label);
    EXPECT_EQ(2, table[1].kind);
    // The slot after the last link must be empty, since nothing else in the table marks where the
    // links end.
    EXPECT_EQ(0, table[2].kind);
}

TEST_F(AssignTest, SharedPageKeepsEveryRecordInItsPlaceAndSavesItBackByteForByte)
{
    Bytes file = SharedFileWithHoles();
    ASSERT_EQ(40u + 10 * 300, file.size());
    // Copied before the extra 600 bytes are added, so it is the expected file after the save.
    Bytes before = file;
    // Records an older save left behind the ten: the home screen never reads them.
    file.insert(file.end(), 600, 0x55);
    WriteAll(PagePath(0), file);
    ASSERT_TRUE(ReadPageLinks(PagePath(0).c_str(), 0, table));
    // A page 0 record stores no kind, so loading derives it: 1 where the target is not empty, 0
    // where it is. The label has no say, as slot 1 with its label "old" shows.
    const int16_t kinds[] = {1, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(kinds[i], table[i].kind) << "slot " << i;
    EXPECT_STREQ(L"a", table[0].label);
    EXPECT_STREQ(L"x4", table[4].label);
    EXPECT_STREQ(L"last", table[9].label);
    EXPECT_EQ(6, LinkCount(table));
    ASSERT_TRUE(WritePageLinks(PagePath(0).c_str(), 0, table));
    // The bytes behind the terminators are compared too, so loading has to keep the fields whole
    // and not just the strings in them.
    EXPECT_TRUE(SameBytes(0, before, ReadAll(PagePath(0)))) << "header and ten records unchanged, nothing after them";
}

TEST_F(AssignTest, SharedPageIsAlwaysSavedAsTenRecords)
{
    // The files are 0, 40 and 640 bytes long, and each must load without an error. After the save
    // all three are 3040 bytes long.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"header only", Header(40)},
        {"two records", PageBytes(0, {{1, L"\\a.exe", L"a"}, {0, L"", L""}})},
    };
    for (const Case& c : cases) {
        WriteAll(PagePath(0), c.file);
        ASSERT_TRUE(ReadPageLinks(PagePath(0).c_str(), 0, table)) << c.name;
        ASSERT_TRUE(WritePageLinks(PagePath(0).c_str(), 0, table)) << c.name;
        Bytes expected = c.file;
        // What the file already held stays and zeros fill the rest. For the empty file even the 40
        // header bytes come out as zeros.
        expected.resize(40 + 10 * 300, 0);
        EXPECT_TRUE(SameBytes(0, expected, ReadAll(PagePath(0)))) << c.name;
    }
}

TEST_F(AssignTest, PagesOneToEightSaveTheirLinksUnchangedAndEndAfterTheLastRecord)
{
    // Kinds 1 and 2 are both used, so the save has to write each link's own kind.
    std::vector<Record> records = {{1, L"\\Nand Disk\\a.exe", L"a"}, {2, L"\\Nand Disk\\b", L"b"}};
    Bytes before = PageBytes(3, records);
    // An older, longer tail of empty records that the save must cut off.
    Bytes file = before;
    // 700 bytes are two whole empty records (604 bytes) and 96 bytes of a third, so loading also
    // has to cope with a record that is cut short.
    file.insert(file.end(), 700, 0);
    WriteAll(PagePath(3), file);
    ASSERT_TRUE(ReadPageLinks(PagePath(3).c_str(), 3, table));
    ASSERT_TRUE(WritePageLinks(PagePath(3).c_str(), 3, table));
    EXPECT_TRUE(SameBytes(3, before, ReadAll(PagePath(3))));
    EXPECT_FALSE(Exists(PagePath(3) + L".new")) << "nothing left beside the page file";
}

TEST_F(AssignTest, SaveOfAnEmptyTableLeavesTheHeaderAndOnPageZeroTenEmptyRecords)
{
    // Each file starts with one link. Page 0 therefore grows from 340 to 3040 bytes, while page 3
    // shrinks from 610 to 308.
    struct Case {
        int page;
        size_t size;
    } cases[] = {{0, 40 + 10 * 300}, {3, 308}};
    for (const Case& c : cases) {
        WriteAll(PagePath(c.page), PageBytes(c.page, {{1, L"\\x.exe", L"x"}}));
        // Nothing was loaded into the table, so the header that is expected afterwards can come
        // only from the file on disk.
        ASSERT_TRUE(WritePageLinks(PagePath(c.page).c_str(), c.page, table));
        Bytes expected = Header(c.page == 0 ? 40 : 308);
        expected.resize(c.size, 0);
        EXPECT_TRUE(SameBytes(c.page, expected, ReadAll(PagePath(c.page)))) << c.page;
    }
}

TEST_F(AssignTest, SaveNeverCreatesAPageFile)
{
    // SetUp has just made the folder anew, so page 5 has no file and the save has to report
    // failure.
    EXPECT_FALSE(WritePageLinks(PagePath(5).c_str(), 5, table));
    EXPECT_FALSE(Exists(PagePath(5)));
    EXPECT_FALSE(Exists(PagePath(5) + L".new"));
}

TEST_F(AssignTest, EveryLinkThatWasSavedIsReadBack)
{
    // Earlier saves wrote up to 40 records; empty records between them are dropped.
    struct Case {
        int records;
        int emptyEvery;  // 0: none empty
    } cases[] = {{35, 0}, {40, 0}, {40, 8}};
    for (const Case& c : cases) {
        std::vector<Record> records, links;
        for (int i = 0; i < c.records; ++i) {
            // With 8, the records 3, 11, 19, 27 and 35 are empty, which leaves 35 of the 40. They
            // keep their target and label, so only kind 0 marks them.
            bool empty = c.emptyEvery && i % c.emptyEvery == 3;
            Record r{int16_t(empty ? 0 : 1), L"\\t" + std::to_wstring(i) + L".exe", L"t" + std::to_wstring(i)};
            records.push_back(r);
            if (!empty)
                links.push_back(r);
        }
        WriteAll(PagePath(2), PageBytes(2, records));
        ASSERT_TRUE(ReadPageLinks(PagePath(2).c_str(), 2, table));
        ASSERT_EQ(static_cast<int>(links.size()), LinkCount(table)) << c.records << " records";
        // The last link is checked by name because a table that is too small would lose links at
        // the end first.
        EXPECT_STREQ(links.back().label.c_str(), table[links.size() - 1].label);
        // 40 links are more than the 30 a page accepts through the dialog. That limit applies to
        // adding; a save must write every link that was loaded.
        ASSERT_TRUE(WritePageLinks(PagePath(2).c_str(), 2, table));
        EXPECT_TRUE(SameBytes(2, PageBytes(2, links), ReadAll(PagePath(2)))) << c.records << " records";
    }
}

TEST(AssignLabels, FirstTwentyNineCharactersCutAtTheirLastDot)
{
    // The order of the two steps decides the result. The name ending in .exe1 has 30 characters;
    // taking 29 leaves "...w.y.exe", whose last dot is the one before "exe". The last name has no
    // dot among its first 29 characters, so nothing is cut after them.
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

TEST(AssignLimits, APageTakesNoMoreLinksThanTheHomeScreenShowsAndNoLongTargets)
{
    struct Case {
        int page, links, capacity;
    } cases[] = {{0, 10, 10}, {1, 30, 30}, {8, 30, 30}};
    for (const Case& c : cases) {
        // A static table keeps its contents from one case to the next, so it is cleared at the
        // start of each.
        static LinkSlot table[kLinkSlots];
        memset(table, 0, sizeof(table));
        // The target field holds 120 characters. 119 leave room for the terminator, so 120 is the
        // shortest length to be refused.
        std::wstring fits(119, L'a'), tooLong(120, L'a');
        EXPECT_EQ(c.capacity, PageLinkCapacity(c.page));
        EXPECT_EQ(AddRefusal::None, CheckNewLink(table, c.page, fits.c_str())) << c.page;
        EXPECT_EQ(AddRefusal::TargetTooLong, CheckNewLink(table, c.page, tooLong.c_str())) << c.page;
        // Fills the page to one below its limit: 9 links on page 0, 29 on the others. One more
        // must still be accepted, and the insertion that follows reaches the limit.
        for (int i = 0; i < c.links - 1; ++i)
            InsertLink(table, i, L"x", L"\\x.exe");
        EXPECT_EQ(AddRefusal::None, CheckNewLink(table, c.page, L"\\y.exe")) << c.page;
        InsertLink(table, 0, L"x", L"\\x.exe");
        EXPECT_EQ(AddRefusal::PageFull, CheckNewLink(table, c.page, L"\\y.exe")) << c.page;
    }
}

TEST(AssignLimits, ASharedLinkTakesTheFirstFreeHotSpotFromTheSelectedOne)
{
    static LinkSlot table[kLinkSlots] = {};
    for (int slot : {0, 1, 4, 9})
        PlaceLink(table, slot, L"x", L"\\x.exe");
    // With slots 0, 1, 4 and 9 taken, the search starts at the given slot and wraps round after 9.
    // From 3 it finds 3 itself, from 4 it finds 5, and from 9 it passes 9, 0 and 1 to reach 2.
    // Without a selection (-1) it starts at 0.
    struct Case {
        int from, slot;
    } cases[] = {{0, 2}, {-1, 2}, {3, 3}, {4, 5}, {9, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, FreeSharedSlot(table, c.from)) << "from " << c.from;
    for (int slot = 0; slot < 10; ++slot)
        PlaceLink(table, slot, L"x", L"\\x.exe");
    EXPECT_EQ(-1, FreeSharedSlot(table, 3));
    ClearLinkAt(table, 6);
    // From 7 the search has to go past 9 and through 0 to 5 before it reaches the only free slot,
    // so this covers the full round.
    EXPECT_EQ(6, FreeSharedSlot(table, 7));
    EXPECT_EQ(0, table[6].kind);
    EXPECT_EQ(1, table[7].kind) << "the links after it stay";
}

// ---------------------------------------------------------------- the dialog

// Two program names alike in their first 40 characters, longer than the
// program list is wide.
const wchar_t* const kLongNameOne = L"program_with_a_rather_long_descriptive_name_one.exe";
const wchar_t* const kLongNameTwo = L"program_with_a_rather_long_descriptive_name_two.exe";

// The program files are made once for the whole suite, because the tests only list and link them.
// The page files still come and go with every test through the base fixture.
class AssignProgramsTest : public AssignTest {
protected:
    static void SetUpTestSuite()
    {
        // This runs before the first test's SetUp, so the call there would come too late for the
        // files made here.
        DeviceInitProcess();
        RemoveTree(kPrograms);
        MakeFolder(kPrograms);
        // The list has "other" ahead of "other\\patch" because MakeFolder makes a single level.
        for (const wchar_t* folder : {L"sub", L"Patch", L"other", L"other\\patch", L"deep"})
            MakeFolder(kPrograms + folder);
        // Makes a path that no target field can hold. Up to the end of this folder name it has at
        // least 125 characters, already more than the 119 that fit, and the file name comes on
        // top.
        MakeFolder(kPrograms + L"deep\\" + std::wstring(80, L'd'));
        // Each name tests one rule of the scan: the case of the extension, another extension,
        // several dots, a sub-folder, and the folder name in both spellings. Two bytes of content
        // are enough, as the programs are listed and linked but not started.
        for (const wchar_t* file : {L"alpha.exe", kLongNameOne, kLongNameTwo, L"UPPER.EXE", L"notes.txt", L"many.dots.name.exe",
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
        // The system folder is shared with other processes, so only this test's own file and
        // folder are removed from it, never the folder itself.
        DeleteFileW((kSystemFolder + kSysProgram).c_str());
        RemoveTree(kSystemFolder + kSysFolder + L"\\");
    }
};

TEST_F(AssignProgramsTest, NandListsExeProgramsOfSubFoldersButNotPatchOrUpperCaseExe)
{
    // Without this file the dialog would report a load error, and the check for no popups at the
    // end would fail.
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    // Nothing is clicked before the rows are read, so this also shows that the dialog opens with
    // the Nand programs listed.
    RunAssign([&](HWND window) { rows = ListRows(window, IDC_PROGRAMS); });
    auto has = [&](const std::wstring& name) { return std::find(rows.begin(), rows.end(), name) != rows.end(); };
    EXPECT_TRUE(has(L"alpha.exe"));
    EXPECT_TRUE(has(L"many.dots.name.exe"));
    EXPECT_TRUE(has(L"beta.exe")) << "sub-folders are searched";
    EXPECT_TRUE(has(L"gamma.exe")) << "a lower-case patch folder is searched";
    EXPECT_FALSE(has(L"hidden.exe")) << "a folder named Patch is not";
    EXPECT_FALSE(has(L"UPPER.EXE"));
    EXPECT_FALSE(has(L"notes.txt"));
    // Asks whether a later row sorts before an earlier one under the user's locale, ignoring case.
    // Equal neighbours pass, because only CSTR_LESS_THAN counts as out of order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
    }));
    EXPECT_TRUE(session.popups.empty());
}

// Names longer than the list is wide can be read to their end: the list
// scrolls sideways as far as the longest name reaches.
TEST_F(AssignProgramsTest, LongProgramNamesCanBeScrolledToTheirEnd)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    RunAssign([&](HWND window) {
        HWND programs = GetDlgItem(window, IDC_PROGRAMS);
        EXPECT_TRUE(GetWindowLongW(programs, GWL_STYLE) & WS_HSCROLL);
        RECT inside = {};
        GetClientRect(programs, &inside);
        HDC dc = GetDC(programs);
        // A fresh DC has the system font. The widths can be compared with the list's scroll extent
        // only if they are measured in the font that the list draws with.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(programs, WM_GETFONT, 0, 0)));
        const LRESULT extent = SendMessageW(programs, LB_GETHORIZONTALEXTENT, 0, 0);
        for (const wchar_t* name : {kLongNameOne, kLongNameTwo}) {
            ASSERT_GE(FindRow(window, IDC_PROGRAMS, name), 0) << name;
            SIZE size = {};
            GetTextExtentPoint32W(dc, name, lstrlenW(name), &size);
            // Confirms that the test means something: if the name fitted into the list, the extent
            // check after it would prove nothing.
            EXPECT_GT(size.cx, inside.right) << "the name is wider than the list";
            EXPECT_GE(extent, size.cx) << "the list scrolls to the end of the name";
        }
        SelectObject(dc, old);
        ReleaseDC(programs, dc);
        // A place without long names scrolls no further than it needs.
        CheckRadioButton(window, IDC_NAND, IDC_SYS, IDC_SYS);
        Click(window, IDC_SYS);
        // The extent has to be worked out anew when the place changes; one that only ever grew
        // would stay at the width of the long names.
        EXPECT_LT(SendMessageW(programs, LB_GETHORIZONTALEXTENT, 0, 0), extent);
    });
}

TEST_F(AssignProgramsTest, NandDoesNotFollowALinkOutOfTheDevice)
{
    wchar_t link[MAX_PATH] = {};
    // A return of 0 means that the variable is not set. The test then fails and does not pass by
    // default, since without the link there would be nothing to follow.
    ASSERT_NE(GetEnvironmentVariableW(L"VELK_LINK_PROGRAMS", link, ARRAYSIZE(link)), 0u)
        << "run through tests/with-host-links (ctest does), which makes the link";
    // Looks for the program through its host path. If it were missing there, its absence from the
    // list would say nothing about links.
    ASSERT_NE(GetFileAttributesW((std::wstring(link) + L"\\velkhostlink.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the link leads to a host folder with a program";
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) { rows = ListRows(window, IDC_PROGRAMS); });
    auto has = [&](const std::wstring& name) { return std::find(rows.begin(), rows.end(), name) != rows.end(); };
    EXPECT_TRUE(has(L"alpha.exe")) << "the device's programs are listed";
    EXPECT_FALSE(has(L"velkhostlink.exe")) << "the host's program behind the link is not";
}

// The Sys place is searched one level deep, unlike Nand. The program in the sub-folder must be
// missing for that reason, and alpha.exe because the list is replaced and not added to.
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
    // The first link is a directory link on page 4 and a file link on page 8. Its kind must
    // survive the insertions behind it.
    struct Case {
        int page;
        int16_t firstKind;
    } cases[] = {{4, 2}, {8, 1}};
    WriteAll(PagePath(1), PageBytes(1, {}));  // the page the dialog starts on
    for (const Case& c : cases) {
        WriteAll(PagePath(c.page),
                 PageBytes(c.page, {{c.firstKind, L"\\Nand Disk\\one", L"one"}, {1, L"\\Nand Disk\\two.exe", L"two"}}));
        std::vector<std::wstring> afterAdd, afterRemove;
        Session fresh;
        session = fresh;
        RunAssign([&](HWND window) {
            // The dialog starts on the page named by pagePath, which is page 1, so the page under
            // test has to be chosen here.
            SelectCombo(window, IDC_PAGE, c.page);
            // Link "one" selected: the new link goes right after it.
            SelectRow(window, IDC_PAGE_LINKS, 0);
            SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"beta.exe"));
            Click(window, IDC_ADD);
            afterAdd = ListRows(window, IDC_PAGE_LINKS);
            // No link selected: a double-click on a program appends it.
            SendMessageW(GetDlgItem(window, IDC_PAGE_LINKS), LB_SETCURSEL, -1, 0);
            DoubleClickRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"many.dots.name.exe"));
            // The save comes before the removal on purpose: "two" must still be in the file,
            // although the list no longer shows it when the dialog ends.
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
        // A double-click on a link acts like selecting it and pressing Remove. The row is a file
        // link, so no question comes up that would need an answer.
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
        // The scripted reply to the question box. With IDNO both rows stay; with IDYES only the
        // directory link goes.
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
    // Page 1 gets a link so that the empty list seen later proves something: choosing page 7 has
    // to clear the rows of the page before it.
    WriteAll(PagePath(1), PageBytes(1, {{1, L"\\x.exe", L"x"}}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        // The first message comes from this choice, since page 7 has no file, and the second from
        // the save. The order of the checks relies on that.
        SelectCombo(window, IDC_PAGE, 7);
        rows = ListRows(window, IDC_PAGE_LINKS);
        Click(window, IDC_SAVE);
    });
    ASSERT_EQ(2u, session.popups.size());
    EXPECT_EQ(L"Can't load the page data", session.popups[0].text);
    EXPECT_EQ(L"Can't write to the page file", session.popups[1].text);
    for (const Popup& p : session.popups) {
        EXPECT_EQ(UtilityAppName(), p.caption);
        // The owner is disabled while the message is up, so the dialog cannot be operated behind
        // it.
        EXPECT_FALSE(p.ownerEnabled);
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(Exists(PagePath(7)));
}

TEST_F(AssignProgramsTest, SharedLinksStayOnTheirHotSpotsWhileLinksAreAddedAndRemoved)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    const Record one{1, L"\\Nand Disk\\one.exe", L"one"}, empty{0, L"", L""};
    const Record two{1, L"\\Nand Disk\\two.exe", L"two"}, three{1, L"\\Nand Disk\\three.exe", L"three"};
    // Only four of the ten records are in the file. The remaining six must still appear as empty
    // rows, since every hot spot of page 0 has its row.
    WriteAll(PagePath(0), PageBytes(0, {one, empty, two, three}));
    std::vector<std::wstring> loaded, afterAdd, afterRemove;
    RunAssign([&](HWND window) {
        SelectCombo(window, IDC_PAGE, 0);
        loaded = ListRows(window, IDC_PAGE_LINKS);
        // "one" selected: each new link takes the next free hot spot after it.
        SelectRow(window, IDC_PAGE_LINKS, 0);
        SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"beta.exe"));
        // Slot 0 is selected and taken, so beta.exe goes to slot 1. The next program finds 2 and 3
        // taken and lands in slot 4.
        Click(window, IDC_ADD);
        SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"many.dots.name.exe"));
        Click(window, IDC_ADD);
        // An empty hot spot selected takes the new link itself.
        SelectRow(window, IDC_PAGE_LINKS, 8);
        DoubleClickRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"alpha.exe"));
        afterAdd = ListRows(window, IDC_PAGE_LINKS);
        // Removing "two" leaves its hot spot empty; nothing moves up.
        SelectRow(window, IDC_PAGE_LINKS, 2);
        Click(window, IDC_REMOVE);
        // Removing an empty hot spot does nothing.
        DoubleClickRow(window, IDC_PAGE_LINKS, 5);
        afterRemove = ListRows(window, IDC_PAGE_LINKS);
        Click(window, IDC_SAVE);
    });
    // The text of a row whose hot spot has no link. Empty spots need a row so that row numbers and
    // slot numbers agree.
    const std::wstring e = L"(пусто)";
    EXPECT_EQ((std::vector<std::wstring>{L"one", e, L"two", L"three", e, e, e, e, e, e}), loaded);
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"beta", L"two", L"three", L"many.dots.name", e, e, e, L"alpha", e}),
              afterAdd);
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"beta", e, L"three", L"many.dots.name", e, e, e, L"alpha", e}),
              afterRemove);
    for (const Popup& p : session.popups)
        ADD_FAILURE() << "unexpected message: " << testing::PrintToString(p.text);
    const Record beta{1, kPrograms + L"sub\\beta.exe", L"beta"};
    const Record dots{1, kPrograms + L"many.dots.name.exe", L"many.dots.name"};
    const Record alpha{1, kPrograms + L"alpha.exe", L"alpha"};
    // Slot 2 must come out as zeros in both fields: removing a link clears its label along with
    // its target.
    EXPECT_TRUE(
        SameBytes(0, PageBytes(0, {one, beta, empty, three, dots, empty, empty, empty, alpha, empty}), ReadAll(PagePath(0))));
}

TEST_F(AssignProgramsTest, AddingBeyondWhatTheHomeScreenShowsIsRefusedAndKeepsEveryLink)
{
    // Page 0 has 8 links and 2 holes, so two of three additions fit and one message appears. Page
    // 5 has 29 links, so one fits and two are refused. Page 6 is over the limit from the start and
    // refuses all three.
    struct Case {
        int page;
        int records;
        std::vector<int> holes;  // empty records among them
        int accepted;            // of three additions
        int rows;
        const wchar_t* message;
    } cases[] = {
        {0, 10, {3, 7}, 2, 10, L"Page 0 is full: 10 links at most.\nRemove a link to add another."},
        {5, 29, {}, 1, 30, L"Page 5 is full: 30 links at most.\nRemove a link to add another."},
        // Saved with 40 links before pages were limited: all stay, none is added.
        {6, 40, {}, 0, 40, L"Page 6 is full: 30 links at most.\nRemove a link to add another."},
    };
    WriteAll(PagePath(1), PageBytes(1, {}));
    for (const Case& c : cases) {
        std::vector<Record> records;
        for (int i = 0; i < c.records; ++i) {
            bool hole = std::find(c.holes.begin(), c.holes.end(), i) != c.holes.end();
            records.push_back(hole ? Record{0, L"", L""}
                                   : Record{1, L"\\t" + std::to_wstring(i) + L".exe", L"t" + std::to_wstring(i)});
        }
        WriteAll(PagePath(c.page), PageBytes(c.page, records));
        Session fresh;
        session = fresh;
        std::vector<std::wstring> rows;
        RunAssign([&](HWND window) {
            SelectCombo(window, IDC_PAGE, c.page);
            SelectRow(window, IDC_PROGRAMS, FindRow(window, IDC_PROGRAMS, L"alpha.exe"));
            // The program is selected once and added three times, so the selection has to survive
            // each addition. The same target may be linked more than once on a page.
            for (int i = 0; i < 3; ++i)
                Click(window, IDC_ADD);
            rows = ListRows(window, IDC_PAGE_LINKS);
            Click(window, IDC_SAVE);
        });
        ASSERT_EQ(static_cast<size_t>(c.rows), rows.size()) << c.page;
        EXPECT_EQ(c.accepted, std::count(rows.begin(), rows.end(), L"alpha")) << c.page;
        // Each refused addition brings up its own message, so the popups count the refusals.
        ASSERT_EQ(static_cast<size_t>(3 - c.accepted), session.popups.size()) << c.page;
        for (const Popup& p : session.popups) {
            EXPECT_EQ(c.message, p.text);
            EXPECT_EQ(UtilityAppName(), p.caption);
        }
        // The saved page: its links where they were, the accepted ones in the
        // holes (page 0) or at the end.
        const Record alpha{1, kPrograms + L"alpha.exe", L"alpha"};
        std::vector<Record> expected;
        // Replacing every hole is right only because page 0 has exactly as many holes as accepted
        // additions, and the other cases have none.
        for (const Record& r : records)
            expected.push_back(r.kind != 0 ? r : alpha);
        if (c.page != 0)
            expected.insert(expected.end(), c.accepted, alpha);
        EXPECT_TRUE(SameBytes(c.page, PageBytes(c.page, expected), ReadAll(PagePath(c.page)))) << c.page;
    }
}

TEST_F(AssignProgramsTest, ATargetLongerThanTheFileFieldIsRefused)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    std::vector<std::wstring> rows;
    RunAssign([&](HWND window) {
        // The program has to be in the list in spite of its long path; the refusal belongs to
        // adding it, not to the scan.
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
    // Saving after the refusal shows that no shortened target got into the table.
    EXPECT_EQ(Header(308), ReadAll(PagePath(1)));
}

// ---------------------------------------------------------------- hint and notice

TEST_F(AssignTest, HintShowsWhenTheKeyIsMissingAndItsBoxCreatesTheKey)
{
    // The key is created only when the box is ticked and the hint is accepted. Cancelling discards
    // the tick, and accepting without it leaves the key absent, so the hint will come again.
    struct Case {
        bool check;
        int end;
        bool keyAfter;
    } cases[] = {{true, IDOK, true}, {true, IDCANCEL, false}, {false, IDOK, false}};
    WriteAll(PagePath(1), PageBytes(1, {}));
    for (const Case& c : cases) {
        // The first case creates the key, so each case has to begin by removing it; otherwise the
        // hint would not appear.
        HintKeyGuard::Set(false);
        Session fresh;
        session = fresh;
        session.handler = [&](const Popup& popup) {
            if (c.check)
                SendMessageW(GetDlgItem(popup.window, IDC_HINT_NO_REPEAT), BM_CLICK, 0, 0);
            // Posted, not sent, so that the handler has returned by the time the hint deals with
            // the command that closes it.
            PostMessageW(popup.window, WM_COMMAND, MAKEWPARAM(c.end, BN_CLICKED), 0);
        };
        RunAssign([&](HWND) {
            // The hint comes by the dialog's own 100 ms timer.
            MSG msg;
            DWORD start = GetTickCount();
            // The script has to pump messages itself, or the timer that opens the hint would not
            // be delivered. The subtraction is unsigned, so the 30-second limit holds even if the
            // tick count wraps round.
            while (session.popups.empty() && GetTickCount() - start < 30000 && GetMessageW(&msg, nullptr, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Waits until the hint's window is gone, so that whatever closing it does to the key
            // is finished before the check. If no popup came, IsWindow(nullptr) is false and the
            // loop ends at once.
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

// The hint has a close box and no OK button: the OK box in its caption, as
// on the device, accepts it, so that "Не повторять" takes effect by the
// stylus.
TEST_F(AssignTest, TheHintsCaptionOkBoxAcceptsItWithNotRepeatingTakingEffect)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    HintKeyGuard::Set(false);
    // Both results are kept outside the handler and checked after the dialog has ended, so a
    // failed check does not leave a window open.
    bool wanted = false, endedByTheTap = false;
    session.handler = [&](const Popup& popup) {
        HWND hint = popup.window;
        // The box shows in the caption: a button face where the caption's
        // colour would be.
        RedrawWindow(hint, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        const RECT shown = CaptionOkBox::Place(hint);
        HDC dc = GetWindowDC(hint);
        // GetWindowDC counts from the corner of the whole window, the same origin that the box's
        // rectangle uses. The pixel is taken 3 in from the corner to get past the border of the
        // box.
        wanted = CaptionOkBox::Wanted(hint) && GetPixel(dc, shown.left + 3, shown.top + 3) == GetSysColor(COLOR_BTNFACE);
        ReleaseDC(hint, dc);
        if (!wanted) {
            // Without the box the press on the caption would start moving the
            // hint, which waits for a real stylus.
            EndDialog(hint, IDCANCEL);
            return;
        }
        SendMessageW(GetDlgItem(hint, IDC_HINT_NO_REPEAT), BM_CLICK, 0, 0);
        const RECT box = CaptionOkBox::Place(hint);
        RECT frame = {};
        GetWindowRect(hint, &frame);
        // Moves the middle of the box from window to screen coordinates. With the frame at 10 and
        // the box from 200 to 220, x is 10 + 210 = 220.
        const POINT centre = {frame.left + (box.left + box.right) / 2, frame.top + (box.top + box.bottom) / 2};
        SendMessageW(hint, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(centre.x, centre.y));
        POINT lift = centre;
        // WM_NCLBUTTONDOWN carries screen coordinates but WM_LBUTTONUP carries client ones, so the
        // point is converted. The caption lies above the client area, which makes lift.y negative.
        ScreenToClient(hint, &lift);
        SendMessageW(hint, WM_LBUTTONUP, 0, MAKELPARAM(lift.x, lift.y));
        // What the tap sends is handled here; a hint that it leaves open is
        // cancelled, so that the test ends.
        const DWORD start = GetTickCount();
        MSG msg;
        // A dialog that has been ended is hidden first and destroyed only when its own message
        // loop finishes. The visibility therefore has to be tested too, as the window can still
        // exist here.
        while (IsWindow(hint) && IsWindowVisible(hint) && GetTickCount() - start < 30000) {
            // Peeking keeps the time limit working: GetMessageW would block for good if the tap
            // sent nothing. When the queue is empty, the wait below gives up after 100 ms and the
            // conditions are tested again.
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            }
        }
        endedByTheTap = !IsWindow(hint) || !IsWindowVisible(hint);
        if (!endedByTheTap)
            EndDialog(hint, IDCANCEL);
    };
    RunAssign([&](HWND) {
        // The hint comes by the dialog's own timer.
        MSG msg;
        const DWORD start = GetTickCount();
        while (session.popups.empty() && GetTickCount() - start < 30000 && GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    ASSERT_EQ(1u, session.popups.size());
    EXPECT_TRUE(wanted) << "the hint gets the caption's OK box";
    EXPECT_TRUE(endedByTheTap) << "the tap on the box ends the hint";
    EXPECT_TRUE(HintKeyGuard::Exists()) << "and \"Не повторять\" takes effect";
}

TEST_F(AssignTest, TheHintFlagIsTheKeyVadevorazaUnderClassesRoot)
{
    AssignDialog dialog(pagePath, table);
    // The other tests that run the dialog replace this name with their own key, so the default is
    // checked here on a dialog that is never run.
    EXPECT_STREQ(L"VADEVORAZA", dialog.hintKey);
}

// Does nothing with the reload notice. The test takes the notice from the message queue itself and
// does not wait for it to arrive here.
LRESULT CALLBACK HomeScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The dialog and its hint come out at the device's dialog units; the main
// dialog's template fills the 244 x 300 frame.
TEST_F(AssignTest, TheDialogsAreLaidOutInTheDevicesDialogUnits)
{
    WriteAll(PagePath(1), PageBytes(1, {}));
    // The hint comes only while the key is missing, and this test needs both dialogs on the screen
    // to measure them.
    HintKeyGuard::Set(false);
    // The hint is measured while it is still open, and only then is it told to cancel.
    session.handler = [&](const Popup& popup) {
        templateplaces::ExpectDevicePlaces(popup.window, IDD_HINT);
        PostMessageW(popup.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    RunAssign([&](HWND window) {
        templateplaces::ExpectDevicePlaces(window, IDD_ASSIGN);
        templateplaces::ExpectTemplateFillsTheFrame(window, IDD_ASSIGN);
        MSG msg;
        const DWORD start = GetTickCount();
        while (session.popups.empty() && GetTickCount() - start < 30000 && GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    EXPECT_EQ(1u, session.popups.size()) << "the hint was seen";
}

TEST_F(AssignTest, EndingTheDialogPostsTheReloadNoticeToTheHomeScreen)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HomeScreenProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The class and the title are the shell's own constants, so the dialog finds this window where
    // it looks for the home screen. The window has to exist before the dialog ends.
    wc.lpszClassName = kMainWindowClass;
    RegisterClassW(&wc);
    HWND home = CreateWindowW(kMainWindowClass, kMainWindowTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(nullptr, home);
    // Missing page file and nothing saved: the notice still goes.
    RunAssign([&](HWND window) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    MSG msg;
    bool got = false;
    // The notice is posted, so it is still waiting in this thread's queue after the dialog has
    // ended. Only messages for this window are taken, and others that turn up among them are
    // dropped.
    while (PeekMessageW(&msg, home, 0, 0, PM_REMOVE)) {
        if (msg.message == kReloadRequest) {
            EXPECT_EQ(WPARAM{kReloadRequestWParam}, msg.wParam);
            EXPECT_EQ(0, msg.lParam);
            got = true;
        }
    }
    EXPECT_TRUE(got);
    DestroyWindow(home);
}

}  // namespace
