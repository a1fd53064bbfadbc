// Page files and the shared item file, byte for byte, and how skin names resolve.
#include <cstring>
#include <functional>

#include "pages.h"
#include "shell_fixture.h"
#include "skin.h"
#include "text.h"

namespace {

// The tests drive the page code through its real files: they write page, shared item and skin
// files, load them, edit the item table, the text pool or the path buffers in memory, save, and
// compare the bytes on disk. Those tables, the current page path and the dirty flags are globals,
// so a test loads a page before it touches an item's target or label. Of these five items only the
// two plain links, items 0 and 3, take page records, as records 0 and 1. The command button, the
// shared link and the date widget take none, which the expected sizes and offsets below rely on.
const std::vector<std::string> kSkinItems = {
    "00,1,4,010,040,050,080,250,040",   // link, page slot 0
    "03,1,0,200,000,240,020,250,000,\"\\windows\\calc.exe\"",  // command button, slot 1
    "07,1,2,010,260,030,280,250,260",   // shared link, slot 30
    "00,1,4,060,040,100,080,300,040",   // link, slot 2
    "31,0,0,010,000,150,020,001,001*",  // date widget
};

// Copies the two bytes out instead of casting the pointer, so the offset needs no alignment.
// Nothing checks the range: at + 2 must lie within the bytes.
int16_t Kind(const std::vector<char>& bytes, size_t at)
{
    int16_t kind;
    memcpy(&kind, &bytes[at], 2);
    return kind;
}

// Copies a whole fixed-width field, then returns through c_str(), which cuts the text at its first
// null and drops the padding. A character counts as two bytes, so at + chars * 2 must not pass the
// end of the bytes.
std::wstring TextAt(const std::vector<char>& bytes, size_t at, size_t chars)
{
    std::wstring text(chars, 0);
    memcpy(&text[0], &bytes[at], chars * 2);
    return text.c_str();
}

// Lays out a page file by hand: 4 header bytes, the skin in 240 bytes, the name in 64, then 302
// bytes per record from offset 308. The vector starts zeroed, so shorter texts end in nulls; a
// text longer than its field would run into the next one. The extra bytes follow the last record.
std::vector<char> PageBytes(const std::wstring& skin, const std::wstring& name,
                            const std::vector<std::pair<int16_t, std::wstring>>& records, size_t extra = 0)
{
    std::vector<char> bytes(kPageRecordsOffset + records.size() * kPageRecordBytes + extra, 0);
    memcpy(&bytes[4], skin.c_str(), skin.size() * 2);
    memcpy(&bytes[244], name.c_str(), name.size() * 2);
    for (size_t i = 0; i < records.size(); ++i) {
        size_t at = kPageRecordsOffset + i * kPageRecordBytes;
        memcpy(&bytes[at], &records[i].first, 2);
        memcpy(&bytes[at + 2], records[i].second.c_str(), records[i].second.size() * 2);
        std::wstring label = L"L" + std::to_wstring(i);
        // The label sits behind the 2-byte kind and the 240-byte target, hence 242. Records are
        // labelled L0, L1 and so on by position.
        memcpy(&bytes[at + 242], label.c_str(), label.size() * 2);
    }
    return bytes;
}

class PageFiles : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Every test here needs default00.bmp and default00.txt in place before its first
        // LoadPage, since pages naming a missing skin fall back to them.
        InstallDefaultSkin(kSkinItems);
    }
};

TEST_F(PageFiles, SavePageWritesHeaderSkinNameAndOneRecordPerLink)
{
    LoadPage();
    ASSERT_EQ(itemCount, 5);
    CopyText(paths->pageName, kPageNameChars, L"Home");
    itemTable[0].kind = KindFile;
    CopyText(itemTable[0].target, kTargetChars, L"\\windows\\calc.exe");
    CopyText(itemTable[0].label, kLabelChars, L"Calc");
    // Item 3 is the second plain link, so it goes into record 1 although its text slot is 2:
    // records follow the order of the links, not the slot numbers.
    itemTable[3].kind = KindFolder;
    CopyText(itemTable[3].target, kTargetChars, L"\\Nand Disk\\My Documents");
    pageDirty = true;
    SavePage();
    EXPECT_FALSE(pageDirty);

    std::vector<char> bytes = ReadBytes(paths->pagePath);
    // Two records for five items: 308 + 2 * 302 = 912 bytes.
    ASSERT_EQ(bytes.size(), kPageRecordsOffset + 2 * kPageRecordBytes);
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.begin() + 4), std::vector<char>(4, 0));
    // Compares all 240 bytes of the buffer, so what follows the terminating null must match too;
    // the TextAt check after it covers only the visible text.
    EXPECT_EQ(memcmp(&bytes[4], paths->skinBitmapPath, 240), 0);
    EXPECT_EQ(TextAt(bytes, 4, 120), Path(L"default00.bmp"));
    EXPECT_EQ(memcmp(&bytes[244], paths->pageName, 64), 0);
    EXPECT_EQ(Kind(bytes, 308), KindFile);
    EXPECT_EQ(memcmp(&bytes[310], itemTable[0].target, 240), 0);
    EXPECT_EQ(memcmp(&bytes[550], itemTable[0].label, 60), 0);
    // Record 1 starts at 308 + 302 = 610, and its target two bytes later.
    EXPECT_EQ(Kind(bytes, 610), KindFolder);
    EXPECT_EQ(TextAt(bytes, 612, 120), L"\\Nand Disk\\My Documents");
}

TEST_F(PageFiles, LoadPageReadsNameAndRecordsIntoTheLinks)
{
    // The page names a skin that does not exist, so the load has to fall back to the default skin
    // and still take the name and links from this file.
    WriteBytes(paths->pagePath, PageBytes(L"none.bmp", L"Games", {{1, L"\\a\\one.exe"}, {2, L"\\b"}}));
    LoadPage();
    EXPECT_STREQ(paths->pageName, L"Games");
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"default00.bmp"));
    EXPECT_EQ(itemTable[0].kind, KindFile);
    EXPECT_STREQ(itemTable[0].target, L"\\a\\one.exe");
    EXPECT_STREQ(itemTable[0].label, L"L0");
    EXPECT_EQ(itemTable[3].kind, KindFolder);
    EXPECT_STREQ(itemTable[3].target, L"\\b");
    // The command button's slot holds its command, not a record.
    EXPECT_STREQ(itemTable[1].target, L"\\windows\\calc.exe");
}

TEST_F(PageFiles, CommandTextIsReadInTheDevicesCodePage)
{
    // "\Программы\Заметки.exe" as the device writes it: code page 1251.
    InstallDefaultSkin({"03,1,0,200,000,240,020,250,000,\"\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\"
                        "\xC7\xE0\xEC\xE5\xF2\xEA\xE8.exe\"*"});
    LoadPage();
    ASSERT_EQ(itemTable[0].type, CommandButton);
    EXPECT_EQ(std::wstring(itemTable[0].target), L"\\Программы\\Заметки.exe");
}

TEST_F(PageFiles, ShortPageFiles)
{
    // The full file is 912 bytes, longer than each size in the table, so every case is a plain
    // prefix of it.
    const std::vector<char> whole = PageBytes(L"none.bmp", L"Games", {{1, L"\\a\\one.exe"}, {1, L"\\b.exe"}});
    struct Case {
        size_t size;
        const wchar_t* name;
        int16_t firstKind, secondKind;
    } cases[] = {
        {0, L"", 0, 0},                                   // empty: default skin, no name, no links
        {100, L"", 0, 0},                                 // cut inside the skin path
        {300, L"", 0, 0},                                 // name field incomplete
        {kPageRecordsOffset, L"Games", 0, 0},             // no records
        {kPageRecordsOffset + 150, L"Games", 1, 0},       // first record cut in its target
        {kPageRecordsOffset + kPageRecordBytes, L"Games", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // At 300 bytes the text Games has arrived whole, but its 64-byte field is 8 bytes short
        // and the name must read as empty. At 308 + 150 the record is incomplete as well, yet its
        // kind and the part of its target that arrived are used.
        WriteBytes(paths->pagePath, std::vector<char>(whole.begin(), whole.begin() + c.size));
        LoadPage();
        EXPECT_EQ(std::wstring(paths->pageName), c.name);
        EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"default00.bmp"));
        EXPECT_EQ(itemTable[0].kind, c.firstKind);
        EXPECT_EQ(itemTable[3].kind, c.secondKind);
        EXPECT_LT(TextLength(itemTable[0].target, kTargetChars), static_cast<size_t>(kTargetChars));
    }
    // A record cut inside its target keeps the part that arrived.
    WriteBytes(paths->pagePath, std::vector<char>(whole.begin(), whole.begin() + kPageRecordsOffset + 12));
    LoadPage();
    // Twelve bytes of the record are the kind and five characters. The load before left the full
    // target in this buffer, so a reader that did not end the shorter text would show the old
    // tail.
    EXPECT_STREQ(itemTable[0].target, L"\\a\\on");
}

TEST_F(PageFiles, UnterminatedFieldsStayInsideTheirBuffers)
{
    std::vector<char> bytes(kPageRecordsOffset + 2 * kPageRecordBytes, 'A');  // L'\x4141' everywhere
    WriteBytes(paths->pagePath, bytes);
    LoadPage();
    ASSERT_EQ(itemCount, 5);  // the skin field is no file name: the default skin
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"default00.bmp"));
    // Each limit is the field size less one for the terminator: 32, 120 and 30 characters give 31,
    // 119 and 29.
    EXPECT_EQ(TextLength(paths->pageName, kPageNameChars), 31u);
    EXPECT_EQ(TextLength(itemTable[0].target, kTargetChars), 119u);
    EXPECT_EQ(TextLength(itemTable[0].label, kLabelChars), 29u);
}

TEST_F(PageFiles, SurplusRecordsAndTrailingBytesSurviveASave)
{
    // Four records for a page with two links, then seven loose bytes. A save may replace records 0
    // and 1 only.
    std::vector<char> old = PageBytes(L"none.bmp", L"Old", {{1, L"\\1"}, {1, L"\\2"}, {1, L"\\3"}, {1, L"\\4"}}, 7);
    // The other loose bytes are zero, so this last one tells a preserved tail from one that was
    // padded with zeros.
    old.back() = 'Z';
    WriteBytes(paths->pagePath, old);
    LoadPage();
    CopyText(itemTable[0].target, kTargetChars, L"\\new");
    SavePage();
    std::vector<char> saved = ReadBytes(paths->pagePath);
    ASSERT_EQ(saved.size(), old.size());
    EXPECT_EQ(TextAt(saved, 310, 120), L"\\new");
    const size_t third = kPageRecordsOffset + 2 * kPageRecordBytes;
    // The tail from record 2 on is 2 * 302 + 7 = 611 bytes and must come back unchanged.
    EXPECT_EQ(std::vector<char>(saved.begin() + third, saved.end()),
              std::vector<char>(old.begin() + third, old.end()));
}

TEST_F(PageFiles, AFailedSaveLeavesTheOldFile)
{
    const std::vector<char> old = PageBytes(L"none.bmp", L"Keep", {{1, L"\\keep.exe"}});
    WriteBytes(paths->pagePath, old);
    LoadPage();
    CopyText(itemTable[0].target, kTargetChars, L"\\lost.exe");
    // The new content cannot be written beside the file.
    ASSERT_TRUE(CreateDirectoryW((std::wstring(paths->pagePath) + L".new").c_str(), nullptr));
    pageDirty = true;
    SavePage();
    EXPECT_EQ(ReadBytes(paths->pagePath), old);
    // The change is still to be saved, and is once the file can be written.
    EXPECT_TRUE(pageDirty);
    RemoveDirectoryW((std::wstring(paths->pagePath) + L".new").c_str());
    // The flag was not set again, so this save happens only because the failed one left it set.
    SaveIfChanged();
    EXPECT_FALSE(pageDirty);
    EXPECT_EQ(TextAt(ReadBytes(paths->pagePath), 310, 120), L"\\lost.exe");
}

TEST_F(PageFiles, AFailedSharedSaveStaysToBeMade)
{
    LoadSharedItems();
    const std::vector<char> old = ReadBytes(Path(L"page00.vpg"));
    // Slot 30 is the first shared slot and maps to record 0 of the shared file, whose target
    // starts right after the 40-byte header.
    CopyText(textPool->targets[30], kTargetChars, L"\\kept.exe");
    sharedDirty = true;
    ASSERT_TRUE(CreateDirectoryW(Path(L"page00.vpg.new").c_str(), nullptr));
    SaveSharedItems();
    EXPECT_EQ(ReadBytes(Path(L"page00.vpg")), old);
    EXPECT_TRUE(sharedDirty);
    RemoveDirectoryW(Path(L"page00.vpg.new").c_str());
    SaveIfChanged();
    EXPECT_FALSE(sharedDirty);
    EXPECT_EQ(TextAt(ReadBytes(Path(L"page00.vpg")), 40, 120), L"\\kept.exe");
}

TEST_F(PageFiles, SharedItemFileHoldsExactlyTenRecords)
{
    LoadSharedItems();
    EXPECT_TRUE(Exists(Path(L"page00.vpg")));  // created when first read
    CopyText(textPool->targets[30], kTargetChars, L"\\windows\\pword.exe");
    CopyText(textPool->labels[30], kLabelChars, L"Word");
    // Slots 30 to 39 map to records 0 to 9, so this one checks the far end of the file.
    CopyText(textPool->targets[39], kTargetChars, L"\\last.exe");
    sharedDirty = true;
    SaveSharedItems();
    EXPECT_FALSE(sharedDirty);
    std::vector<char> bytes = ReadBytes(Path(L"page00.vpg"));
    // 40 + 10 * 300 = 3040 bytes; empty slots are written as well.
    ASSERT_EQ(bytes.size(), kSharedHeaderBytes + 10 * kSharedRecordBytes);
    EXPECT_EQ(std::vector<char>(bytes.begin(), bytes.begin() + 40), std::vector<char>(40, 0));
    EXPECT_EQ(TextAt(bytes, 40, 120), L"\\windows\\pword.exe");
    EXPECT_EQ(TextAt(bytes, 280, 30), L"Word");
    // Shared records have no kind field: 240 bytes of target and 60 of label make 300, so record 9
    // starts at 40 + 2700.
    EXPECT_EQ(TextAt(bytes, 40 + 9 * 300, 120), L"\\last.exe");

    // Read back, the shared link of the skin is a file link again.
    ZeroMemory(textPool->targets[30], sizeof(textPool->targets[30]));
    LoadSharedItems();
    EXPECT_STREQ(textPool->targets[30], L"\\windows\\pword.exe");
    LoadPage();
    // The file stores no kind, so the kind of the shared link has to be worked out on loading from
    // its target being filled.
    EXPECT_EQ(itemTable[2].kind, KindFile);
}

TEST_F(PageFiles, ResolveSkinFileTriesThePageThenZeroZeroThenTheDefault)
{
    // Only pages 5 and 12 have a beach bitmap of their own, so pages 3 and 20 must end at beach00.
    // The name asked for, beach01, does not exist and serves only as the pattern whose two digits
    // are replaced.
    WriteBitmap(Path(L"beach05.bmp"), 4, 4, 0);
    WriteBitmap(Path(L"beach12.bmp"), 4, 4, 0);
    WriteBitmap(Path(L"beach00.bmp"), 4, 4, 0);
    WriteBitmap(Path(L"plain.bmp"), 4, 4, 0);
    struct Case {
        int page;
        std::wstring name, expected;
    } cases[] = {
        {5, L"beach01.bmp", L"beach05.bmp"},
        {12, L"beach01.bmp", L"beach12.bmp"},
        {3, L"beach01.bmp", L"beach00.bmp"},
        {20, L"beach01.bmp", L"beach00.bmp"},
        {5, L"plain.bmp", L"plain.bmp"},
        {5, L"none.bmp", L"default00.bmp"},
        {5, L"gone07.txt", L"default00.txt"},
    };
    for (const Case& c : cases) {
        // The resolver reads the page from this global, and rewrites the path in the caller's
        // buffer. The extension is kept in the fallback: a missing .txt gives default00.txt, not
        // the bitmap.
        pageNumber = static_cast<int16_t>(c.page);
        wchar_t path[kTargetChars];
        CopyText(path, kTargetChars, Path(c.name).c_str());
        ResolveSkinFile(path);
        EXPECT_EQ(std::wstring(path), Path(c.expected)) << c.name << " on page " << c.page;
    }
}

TEST_F(PageFiles, ChoosingANumberedSkinWritesItsZeroZeroNameIntoEveryPage)
{
    WriteBytes(paths->pagePath, PageBytes(L"old.bmp", L"Mine", {{1, L"\\keep.exe"}}));
    wchar_t chosen[kTargetChars];
    CopyText(chosen, kTargetChars, L"\\Nand Disk\\My Documents\\skins\\city05.bmp");
    WriteSkinToPages(chosen);
    // The caller's buffer is changed too: city05 becomes city00, the name from which each page can
    // find its own numbered variant.
    EXPECT_STREQ(chosen, L"\\Nand Disk\\My Documents\\skins\\city00.bmp");
    for (int n = 1; n <= 19; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"page%02d.vpg", n);
        std::vector<char> bytes = ReadBytes(Path(name));
        ASSERT_GE(bytes.size(), 244u) << n;
        EXPECT_EQ(TextAt(bytes, 4, 120), L"\\Nand Disk\\My Documents\\skins\\city00.bmp") << n;
    }
    // The links and name of an existing page stay.
    std::vector<char> first = ReadBytes(paths->pagePath);
    EXPECT_EQ(TextAt(first, 244, 32), L"Mine");
    EXPECT_EQ(TextAt(first, 310, 120), L"\\keep.exe");
    // A page that had no file gets just the header and the skin field, 4 + 240 bytes, with neither
    // name nor records. The short-file cases above show that such a file loads as an empty page.
    EXPECT_EQ(ReadBytes(Path(L"page02.vpg")).size(), 244u);

    // A name without two digits changes only the current page.
    CopyText(chosen, kTargetChars, L"\\plain.bmp");
    WriteSkinToPages(chosen);
    EXPECT_EQ(TextAt(ReadBytes(paths->pagePath), 4, 120), L"\\plain.bmp");
    // Page 2 keeps the skin of the first choice, which shows that the second call wrote to the
    // shown page alone.
    EXPECT_EQ(TextAt(ReadBytes(Path(L"page02.vpg")), 4, 120), L"\\Nand Disk\\My Documents\\skins\\city00.bmp");
}

TEST_F(PageFiles, SwitchPageTakesTheNumberFromThePath)
{
    WriteBitmap(Path(L"sea00.bmp"), 240, 294, RGB(0, 0, 200));
    WriteBitmap(Path(L"sea07.bmp"), 240, 294, RGB(0, 200, 0));
    WriteText(Path(L"sea00.txt"), Description(kSkinItems));
    // The page asks for sea01, which does not exist. Bitmap and description resolve separately:
    // page 7 has its own sea07.bmp, but without a sea07.txt the description comes from sea00.txt.
    WriteBytes(Path(L"page07.vpg"), PageBytes(Path(L"sea01.bmp"), L"Seven", {}));
    // Only the path is set; SwitchPage has to derive the page number from the two digits in the
    // file name.
    CopyText(paths->pagePath, kTargetChars, Path(L"page07.vpg").c_str());
    SwitchPage();
    EXPECT_EQ(pageNumber, 7);
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"sea07.bmp"));
    EXPECT_EQ(std::wstring(paths->skinTextPath), Path(L"sea00.txt"));
    EXPECT_STREQ(paths->pageName, L"Seven");
}

TEST_F(PageFiles, SaveIfChangedDropsChangesWhenSavingIsOff)
{
    LoadPage();
    CopyText(itemTable[0].target, kTargetChars, L"\\x.exe");
    itemTable[0].kind = KindFile;
    pageDirty = true;
    saveChanges = false;
    SaveIfChanged();
    // Loading created the file empty, and with saving off it stays at zero bytes.
    EXPECT_EQ(ReadBytes(paths->pagePath).size(), 0u);
    saveChanges = true;
    // Neither the link nor the flag is set again, so the change skipped while saving was off was
    // still pending and is written now.
    SaveIfChanged();
    EXPECT_EQ(TextAt(ReadBytes(paths->pagePath), 310, 120), L"\\x.exe");
}

// A bitmap file that the device layer refuses: a 240 x 294 skin cut short.
void WriteBrokenBitmap(const std::wstring& path)
{
    WriteBitmap(path, 240, 294, RGB(200, 0, 0));
    std::vector<char> bytes = ReadBytes(path);
    // The first third still holds the bitmap header, so the file announces its full dimensions but
    // lacks most of the pixels.
    bytes.resize(bytes.size() / 3);
    WriteBytes(path, bytes);
}

TEST_F(PageFiles, AMissingDescriptionLeavesLinksOnlyWherePageSlotsAre)
{
    LoadSharedItems();
    CopyText(textPool->targets[30], kTargetChars, L"\\shared.exe");
    // This load reads the default description while it still exists; its item places are what the
    // second load falls back on.
    LoadPage();
    ASSERT_EQ(itemCount, 5);
    ASSERT_EQ(itemTable[4].target, nullptr);  // the date widget has no slots

    // A page whose skin has a bitmap but no description, and the default
    // description is gone too; it holds more records than the page has slots.
    WriteBitmap(Path(L"bare.bmp"), 240, 294, RGB(1, 2, 3));
    ASSERT_TRUE(DeleteFileW(Path(L"default00.txt").c_str()));
    // Five records against three page slots: r3 and r4 have no item to go to and must survive the
    // save as surplus.
    const std::vector<char> page = PageBytes(Path(L"bare.bmp"), L"Bare",
                                             {{1, L"\\r0.exe"}, {1, L"\\r1.exe"}, {1, L"\\r2.exe"},
                                              {1, L"\\r3.exe"}, {1, L"\\r4.exe"}});
    WriteBytes(paths->pagePath, page);
    LoadPage();
    EXPECT_EQ(std::wstring(paths->skinBitmapPath), Path(L"bare.bmp"));
    ASSERT_EQ(itemCount, 5);  // the places of the description read before
    struct Expected {
        int item;
        int16_t type;
        const wchar_t* target;  // null: no slots
    } expected[] = {
        {0, Link, L"\\r0.exe"},
        {1, Link, L"\\r1.exe"},               // was the command button, slot 1
        {2, InertHotSpot, L"\\shared.exe"},  // a shared slot takes no page record
        {3, Link, L"\\r2.exe"},
        {4, InertHotSpot, nullptr},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.item);
        const PageItem& item = itemTable[e.item];
        EXPECT_EQ(item.type, e.type);
        if (!e.target) {
            EXPECT_EQ(item.target, nullptr);
            EXPECT_EQ(item.label, nullptr);
        } else {
            ASSERT_NE(item.target, nullptr);
            EXPECT_STREQ(item.target, e.target);
        }
    }

    // Saved, the page changes only in the record that changed.
    itemTable[0].kind = KindEmpty;
    itemTable[0].target[0] = 0;
    itemTable[0].label[0] = 0;
    SavePage();
    const std::vector<char> saved = ReadBytes(paths->pagePath);
    ASSERT_EQ(saved.size(), page.size());
    EXPECT_EQ(Kind(saved, kPageRecordsOffset), KindEmpty);
    const size_t second = kPageRecordsOffset + kPageRecordBytes;
    // Records 1 to 4 must match byte for byte, including the one now shown by the former command
    // button.
    EXPECT_EQ(std::vector<char>(saved.begin() + second, saved.end()),
              std::vector<char>(page.begin() + second, page.end()));
}

TEST_F(PageFiles, APageWhoseBitmapCannotBeLoadedIsNeverWrittenBack)
{
    struct Case {
        const char* name;
        std::wstring skin;  // the page's skin field
        std::function<void()> damage;
    } cases[] = {
        {"its bitmap cut short", Path(L"broken.bmp"), [this] { WriteBrokenBitmap(Path(L"broken.bmp")); }},
        {"its bitmap with 13 bits per pixel", Path(L"odd.bmp"),
         [this] {
             WriteBitmap(Path(L"odd.bmp"), 240, 294, RGB(0, 0, 0));
             std::vector<char> bytes = ReadBytes(Path(L"odd.bmp"));
             // Byte 28 is the low byte of the bits-per-pixel field in a BMP header: 14 bytes of
             // file header plus 14 into the info header.
             bytes[28] = 13;
             WriteBytes(Path(L"odd.bmp"), bytes);
         }},
        {"the default bitmap cut short", L"none.bmp",
         [this] { WriteBrokenBitmap(Path(L"default00.bmp")); }},
        {"the default bitmap missing", L"none.bmp",
         [this] { ASSERT_TRUE(DeleteFileW(Path(L"default00.bmp").c_str())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reinstalled for each case, because the last two damage or delete the default bitmap.
        InstallDefaultSkin(kSkinItems);
        c.damage();
        const std::vector<char> page =
            PageBytes(c.skin, L"Mine", {{1, L"\\one.exe"}, {2, L"\\two"}, {1, L"\\three.exe"}}, 5);
        WriteBytes(paths->pagePath, page);
        // A page of another skin was shown before.
        CopyText(paths->skinBitmapPath, kTargetChars, L"zzz.bmp");
        // The skin path set just before differs from the page's, so this load has to try the
        // bitmap and fail, instead of taking it as already loaded.
        LoadPage();
        // The page shows without its links ...
        EXPECT_EQ(itemTable[0].kind, KindEmpty);
        EXPECT_EQ(itemTable[3].kind, KindEmpty);
        EXPECT_STREQ(paths->pageName, L"Mine");

        // ... and clearing a link and renaming the page, then leaving it,
        // leaves its file as it was.
        itemTable[0].target[0] = 0;
        pageDirty = true;
        CopyText(paths->pageName, kPageNameChars, L"Renamed");
        SaveIfChanged();
        // Unlike after a failed write, the flag is dropped here: the records were not read, so
        // saving the empty links would wipe the ones in the file.
        EXPECT_FALSE(pageDirty);
        EXPECT_EQ(ReadBytes(paths->pagePath), page);

        // Loaded again, the name of the bitmap is the one already tried: the
        // records are read, and a save keeps them.
        LoadPage();
        EXPECT_EQ(itemTable[0].kind, KindFile);
        EXPECT_STREQ(itemTable[3].target, L"\\two");
        SavePage();
        const std::vector<char> saved = ReadBytes(paths->pagePath);
        ASSERT_EQ(saved.size(), page.size());
        // Compared from the records on, since a save also writes the skin field from the path in
        // use; the third record and the five loose bytes are part of the comparison.
        EXPECT_EQ(std::vector<char>(saved.begin() + kPageRecordsOffset, saved.end()),
                  std::vector<char>(page.begin() + kPageRecordsOffset, page.end()));
    }
}

TEST_F(PageFiles, ANewPageWhoseBitmapCannotBeLoadedIsStillSaved)
{
    // Nothing is there to lose: the page made on the first visit takes its links.
    WriteBrokenBitmap(Path(L"default00.bmp"));
    CopyText(paths->pagePath, kTargetChars, Path(L"page09.vpg").c_str());
    ASSERT_FALSE(Exists(paths->pagePath));
    LoadPage();
    ASSERT_TRUE(Exists(paths->pagePath));
    // The bitmap is broken but the default description is intact, so item 0 is still a link with
    // its own slot.
    itemTable[0].kind = KindFile;
    CopyText(itemTable[0].target, kTargetChars, L"\\new.exe");
    pageDirty = true;
    SaveIfChanged();
    const std::vector<char> saved = ReadBytes(paths->pagePath);
    // Both plain links get a record, the empty one included: 308 + 2 * 302 bytes.
    ASSERT_EQ(saved.size(), kPageRecordsOffset + 2 * kPageRecordBytes);
    EXPECT_EQ(TextAt(saved, kPageRecordsOffset + 2, 120), L"\\new.exe");
}

}  // namespace
