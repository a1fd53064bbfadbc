// The page-set file format on its own: the layout byte for byte, reading a
// buffer back, files cut short, the file calls, and the demo page set that the
// build writes with skins/tools/pagegen.py, read and written again here.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "page_format.h"
#include "shell_fixture.h"

namespace {

// ---------------------------------------------------------------- helpers

std::wstring TextAt(const PageBytes& bytes, size_t at, size_t chars)
{
    // Takes the full field width, then returns through c_str(), so the result ends at the first
    // zero character. Bytes after that zero go unseen here, which is why the layout tests check
    // them with AllZero. The copy has no bounds check: the callers assert the size of the content
    // first.
    std::wstring text(chars, 0);
    memcpy(&text[0], &bytes[at], chars * 2);
    return text.c_str();
}

// The range is half open: the byte at `to` is not looked at, and an empty range counts as zero.
// `to` must not lie past the end of bytes.
bool AllZero(const PageBytes& bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// A field buffer holding text, zero after it.
template <size_t N>
struct Field {
    explicit Field(const std::wstring& text = L"")
    {
        // Copies at most N - 1 characters, so longer text is cut and the last character stays
        // zero. wcsncpy also fills the rest of those N - 1 characters with zeros.
        wcsncpy(chars, text.c_str(), N - 1);
    }
    // This initializer runs before the constructor's body, so the terminator is in place whatever
    // the length of the text.
    wchar_t chars[N] = {};
};
using TargetField = Field<kRecordTargetChars>;
using LabelField = Field<kRecordLabelChars>;

// Builds the expected file through the unit's own append calls. Labels are not passed in: record i
// gets "L" and its index, so the tests look for L0 and L1.
PageBytes PageWith(const std::wstring& skin, const std::wstring& name,
                   const std::vector<std::pair<int16_t, std::wstring>>& records)
{
    PageBytes bytes;
    AppendPageHeader(bytes, Field<kPageSkinChars>(skin).chars, Field<kPageNameFieldChars>(name).chars);
    for (size_t i = 0; i < records.size(); ++i)
        AppendPageRecord(bytes, records[i].first, TargetField(records[i].second).chars,
                         LabelField(L"L" + std::to_wstring(i)).chars);
    return bytes;
}

// Files through the shell fixture's own reader and writer, not the unit's.
PageBytes ReadAll(const std::wstring& path)
{
    // Goes from char to the element type of PageBytes. The bit patterns stay the same, so the
    // result can be compared byte for byte.
    const std::vector<char> bytes = ReadBytes(path);
    return PageBytes(bytes.begin(), bytes.end());
}

void WriteAll(const std::wstring& path, const PageBytes& bytes)
{
    WriteBytes(path, std::vector<char>(bytes.begin(), bytes.end()));
}

// ---------------------------------------------------------------- layout

TEST(PageFormat, APageFileIsHeaderSkinNameThenKindTargetLabelRecords)
{
    // The second kind has two different bytes, so a swapped byte order would show; with KindFile,
    // a 1 followed by a 0, only one record would tell.
    const PageBytes bytes = PageWith(L"\\skins\\sea01.bmp", L"Home", {{KindFile, L"\\a.exe"}, {0x0102, L"\\b"}});
    // The header is 4 + 240 + 64 = 308 bytes and a record 2 + 240 + 60 = 302, so the second record
    // starts at 610. The offsets below are written as plain numbers so that a changed constant in
    // the unit cannot change the expectation with it.
    ASSERT_EQ(bytes.size(), 308u + 2 * 302u);
    EXPECT_TRUE(AllZero(bytes, 0, 4));
    EXPECT_EQ(TextAt(bytes, 4, 120), L"\\skins\\sea01.bmp");
    EXPECT_EQ(TextAt(bytes, 244, 32), L"Home");
    EXPECT_EQ(bytes[308], 1);
    EXPECT_EQ(bytes[309], 0);
    EXPECT_EQ(TextAt(bytes, 310, 120), L"\\a.exe");
    EXPECT_EQ(TextAt(bytes, 550, 30), L"L0");
    // The kind is a little-endian word.
    EXPECT_EQ(bytes[610], 0x02);
    EXPECT_EQ(bytes[611], 0x01);
    EXPECT_EQ(TextAt(bytes, 612, 120), L"\\b");
    EXPECT_EQ(TextAt(bytes, 852, 30), L"L1");
    // Every field is zero after its text.
    EXPECT_TRUE(AllZero(bytes, 4 + 2 * 16, 244));
    // The target has six characters, so its text ends at 310 + 12 = 322 and the field's remaining
    // bytes up to 550 must be zero.
    EXPECT_TRUE(AllZero(bytes, 310 + 2 * 6, 550));
    EXPECT_EQ(FirstRecordOffset(1), 308u);
    EXPECT_EQ(FirstRecordOffset(kLastPage), 308u);
}

TEST(PageFormat, TheSharedFileIsFortyZeroBytesThenTenTargetLabelRecords)
{
    PageBytes bytes;
    AppendSharedHeader(bytes);
    for (int i = 0; i < kSharedRecordCount; ++i)
        AppendSharedRecord(bytes, TargetField(L"\\s" + std::to_wstring(i) + L".exe").chars,
                           LabelField(L"s" + std::to_wstring(i)).chars);
    // A shared record has no kind word, so it takes 240 + 60 = 300 bytes and the file 3040.
    ASSERT_EQ(bytes.size(), 40u + 10 * 300u);
    EXPECT_EQ(bytes.size(), kSharedFileBytes);
    EXPECT_TRUE(AllZero(bytes, 0, 40));
    EXPECT_EQ(TextAt(bytes, 40, 120), L"\\s0.exe");
    EXPECT_EQ(TextAt(bytes, 280, 30), L"s0");
    // The last record starts at 40 + 2700 = 2740 and its label 240 bytes later, at 2980. A wrong
    // record size would add up over nine records and show here.
    EXPECT_EQ(TextAt(bytes, 40 + 9 * 300, 120), L"\\s9.exe");
    EXPECT_EQ(TextAt(bytes, 40 + 9 * 300 + 240, 30), L"s9");
    EXPECT_EQ(FirstRecordOffset(0), 40u);
}

TEST(PageFormat, RecordsReadBackAsTheyWereWritten)
{
    const PageBytes bytes = PageWith(L"x.bmp", L"N", {{KindFile, L"\\one.exe"}, {KindFolder, L"\\Two"}});
    PageBytesReader reader(bytes, kPageRecordsOffset);
    struct Expected {
        int16_t kind;
        const wchar_t *target, *label;
    } expected[] = {{KindFile, L"\\one.exe", L"L0"}, {KindFolder, L"\\Two", L"L1"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.target);
        // The starting values differ from what is expected, so a field left alone fails. They also
        // show whether the zeros after the text are copied: without them the second target would
        // read back as "\Twotext" and the first label as "L0d".
        int16_t kind = -1;
        TargetField target(L"old text");
        LabelField label(L"old");
        // The counts are bytes taken from the file for each field, not characters: 120 characters
        // of target give 240.
        const RecordBytes got = TakePageRecord(reader, &kind, target.chars, label.chars);
        EXPECT_EQ(got.kind, 2u);
        EXPECT_EQ(got.target, 240u);
        EXPECT_EQ(got.label, 60u);
        EXPECT_EQ(kind, e.kind);
        EXPECT_STREQ(target.chars, e.target);
        EXPECT_STREQ(label.chars, e.label);
    }
    // After the last record there is nothing more.
    int16_t kind = 7;
    TargetField target;
    LabelField label;
    const RecordBytes after = TakePageRecord(reader, &kind, target.chars, label.chars);
    EXPECT_EQ(after.kind + after.target + after.label, 0u);
    EXPECT_EQ(kind, 7);

    // The records written again from what was read are the same bytes.
    PageBytes again(bytes.begin(), bytes.begin() + kPageRecordsOffset);
    // A second reader starts again at the first record, because the first one is used up. The
    // field buffers are shared by both records, so the byte comparison also needs each take to
    // replace a whole field.
    PageBytesReader second(bytes, kPageRecordsOffset);
    for (int i = 0; i < 2; ++i) {
        TakePageRecord(second, &kind, target.chars, label.chars);
        AppendPageRecord(again, kind, target.chars, label.chars);
    }
    EXPECT_EQ(again, bytes);
}

TEST(PageFormat, ARecordCutShortKeepsTheBytesBeforeTheEnd)
{
    // The target is seven characters long, 14 bytes from offset 310, so the cut at 316 falls
    // inside the text.
    const PageBytes whole = PageWith(L"x.bmp", L"N", {{KindFolder, L"\\abcdef"}});
    struct Case {
        size_t size;
        size_t kind, target, label;
    } cases[] = {
        {308, 0, 0, 0}, {309, 1, 0, 0}, {310, 2, 0, 0}, {316, 2, 6, 0}, {550, 2, 240, 0}, {551, 2, 240, 1},
        {610, 2, 240, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // For size 316, eight bytes follow the header: two for the kind and six for the target.
        // Three characters arrive, "\ab", and the zeroed buffer supplies the terminator. Size 309
        // splits the kind and size 551 leaves a single byte of the label.
        const PageBytes cut(whole.begin(), whole.begin() + c.size);
        PageBytesReader reader(cut, kPageRecordsOffset);
        int16_t kind = 0;
        TargetField target;
        LabelField label;
        const RecordBytes got = TakePageRecord(reader, &kind, target.chars, label.chars);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.target, c.target);
        // Halving turns bytes into characters. At 240 bytes this asks for 120 characters, and
        // substr gives the seven there are.
        EXPECT_EQ(got.label, c.label);
        // What arrived is there, the rest untouched.
        EXPECT_EQ(std::wstring(target.chars), std::wstring(L"\\abcdef").substr(0, c.target / 2));
    }
    // A reader placed past the end takes nothing: a shared file without records.
    PageBytes header(12, 0);
    // The content has 12 bytes and the reader starts at 40, so the remaining length must not be
    // computed as an unsigned 12 - 40, which would wrap to a huge count.
    PageBytesReader reader(header, kSharedHeaderBytes);
    TargetField target;
    LabelField label;
    const RecordBytes got = TakeSharedRecord(reader, target.chars, label.chars);
    EXPECT_EQ(got.target + got.label, 0u);
}

TEST(PageFormat, OverlaidBytesGrowTheContentWithZeros)
{
    PageBytes content = {1, 2, 3};
    const uint8_t two[] = {9, 9};
    // Bytes 1 and 2 are replaced and the write ends exactly at the old end, so the size stays
    // three.
    OverlayBytes(content, 1, two, 2);
    EXPECT_EQ(content, (PageBytes{1, 9, 9}));
    // Starts two bytes past the end: offsets 3 and 4 are filled with zeros and the size becomes 5
    // + 2 = 7.
    OverlayBytes(content, 5, two, 2);
    EXPECT_EQ(content, (PageBytes{1, 9, 9, 0, 0, 9, 9}));
}

TEST(PageFormat, PageFileNamesEndInTheTwoDigitPageNumber)
{
    wchar_t ending[kPageEndingChars + 1];
    ASSERT_TRUE(PageFileEnding(0, ending, ARRAYSIZE(ending)));
    EXPECT_STREQ(ending, L"00.vpg");
    ASSERT_TRUE(PageFileEnding(kLastPage, ending, ARRAYSIZE(ending)));
    EXPECT_STREQ(ending, L"19.vpg");
    // Neither 100 nor -1 can be written as two digits.
    EXPECT_FALSE(PageFileEnding(100, ending, ARRAYSIZE(ending)));
    EXPECT_FALSE(PageFileEnding(-1, ending, ARRAYSIZE(ending)));
    // The ending has six characters and so needs room for seven.
    EXPECT_FALSE(PageFileEnding(3, ending, 6)) << "no room for the terminator";
}

TEST(PageFormat, AddressPageOverwritesTheNumberAndRefusesShortPaths)
{
    wchar_t path[260] = L"\\Nand Disk\\x\\page01.vpg";
    ASSERT_TRUE(AddressPage(path, ARRAYSIZE(path), 0));
    EXPECT_STREQ(L"\\Nand Disk\\x\\page00.vpg", path);
    // Works on the result of the call before, so the same path can be pointed at one page after
    // another.
    ASSERT_TRUE(AddressPage(path, ARRAYSIZE(path), 8));
    EXPECT_STREQ(L"\\Nand Disk\\x\\page08.vpg", path);
    // Five characters are fewer than the six of the ending; writing it anyway would start before
    // the buffer. The path must come back unchanged.
    wchar_t shortPath[260] = L"a.vpg";
    EXPECT_FALSE(AddressPage(shortPath, ARRAYSIZE(shortPath), 3));
    EXPECT_STREQ(L"a.vpg", shortPath);
}

// ---------------------------------------------------------------- files

// A folder of the test's own inside the device (the shell fixture's), gone afterwards.
using PageFormatFiles = ShellTest;

TEST_F(PageFormatFiles, ReadingAMissingFileMakesItOnlyWhenAskedTo)
{
    // The three reads depend on their order: the first must leave the file missing for the second
    // to create it, and the third needs the file the second made.
    PageFileRead read = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::Existing);
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.missing);
    EXPECT_FALSE(Exists(Path(L"page01.vpg")));

    read = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::Always);
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(read.created);
    // An empty file is a successful read of no bytes, which callers can tell from a failed one by
    // this flag.
    EXPECT_TRUE(read.read);
    EXPECT_TRUE(read.bytes.empty());
    ASSERT_TRUE(Exists(Path(L"page01.vpg")));

    read = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::Always);
    EXPECT_TRUE(read.opened);
    EXPECT_FALSE(read.created) << "it is there now";
}

TEST_F(PageFormatFiles, AFileIsReadFromItsStartUpToTheLimit)
{
    const PageBytes page = PageWith(L"x.bmp", L"Mine", {{KindFile, L"\\a.exe"}});
    WriteAll(Path(L"page01.vpg"), page);
    PageFileRead read = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::Existing);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.bytes, page);

    // A file over the limit is not an error: the read succeeds and the 100 bytes beyond it are
    // left out.
    PageBytes big(kPageReadLimit + 100, 0x5A);
    WriteAll(Path(L"big.vpg"), big);
    read = ReadPageFile(Path(L"big.vpg").c_str(), PageFileOpen::Existing);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.bytes.size(), kPageReadLimit);
}

TEST_F(PageFormatFiles, AWriterNeverMakesAFile)
{
    // Write access alone must not create the file, unlike PageFileOpen::Always; the second half
    // shows that an existing file is still read in full in this mode.
    const PageFileRead read = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::ExistingWritable);
    EXPECT_FALSE(read.opened);
    EXPECT_TRUE(read.missing);
    EXPECT_FALSE(Exists(Path(L"page01.vpg")));
    WriteAll(Path(L"page01.vpg"), PageBytes(308, 7));
    const PageFileRead existing = ReadPageFile(Path(L"page01.vpg").c_str(), PageFileOpen::ExistingWritable);
    EXPECT_TRUE(existing.read);
    EXPECT_EQ(existing.bytes, PageBytes(308, 7));
}

TEST_F(PageFormatFiles, ReplacingPutsTheWholeContentInPlaceAndLeavesNothingBeside)
{
    // The old file is longer than the new content, 5000 bytes against 610, so writing over it
    // without shortening it would leave a tail of 0x11 bytes.
    WriteAll(Path(L"page01.vpg"), PageBytes(5000, 0x11));
    const PageBytes content = PageWith(L"x.bmp", L"New", {{KindFile, L"\\n.exe"}});
    ASSERT_TRUE(ReplaceFileContent(Path(L"page01.vpg").c_str(), content));
    EXPECT_EQ(ReadAll(Path(L"page01.vpg")), content) << "the new file ends after its content";
    EXPECT_FALSE(Exists(Path(L"page01.vpg.new")));
    // A missing file is made.
    ASSERT_TRUE(ReplaceFileContent(Path(L"page02.vpg").c_str(), content));
    EXPECT_EQ(ReadAll(Path(L"page02.vpg")), content);
}

TEST_F(PageFormatFiles, AReplaceThatCannotWriteBesideLeavesTheOldFile)
{
    const PageBytes old = PageWith(L"x.bmp", L"Old", {{KindFile, L"\\keep.exe"}});
    WriteAll(Path(L"page01.vpg"), old);
    // The new content cannot be written beside the file.
    ASSERT_TRUE(CreateDirectoryW(Path(L"page01.vpg.new").c_str(), nullptr));
    // The directory occupies the name the new content is written under, so the replace has to fail
    // before it touches the page file.
    EXPECT_FALSE(ReplaceFileContent(Path(L"page01.vpg").c_str(), PageBytes(10, 1)));
    EXPECT_EQ(ReadAll(Path(L"page01.vpg")), old);
    const uint8_t skin[4] = {1, 2, 3, 4};
    // An overlay must fail in the same way: changing the four bytes directly in the old file would
    // succeed here and break the test.
    EXPECT_FALSE(OverlayFile(Path(L"page01.vpg").c_str(), 4, skin, sizeof(skin)));
    EXPECT_EQ(ReadAll(Path(L"page01.vpg")), old);
    RemoveDirectoryW(Path(L"page01.vpg.new").c_str());
}

TEST_F(PageFormatFiles, AnOverlayKeepsEveryOtherByteAndMakesAMissingFile)
{
    PageBytes old = PageWith(L"old.bmp", L"Keep", {{KindFile, L"\\a.exe"}, {KindFile, L"\\b.exe"}});
    // One stray byte after the last whole record. An overlay that rebuilt the file from its
    // records would lose it.
    old.push_back('Z');
    WriteAll(Path(L"page01.vpg"), old);
    const Field<kPageSkinChars> skin(L"\\new.bmp");
    // Writes all 240 bytes of the field, zeros included, so nothing of the previous skin name can
    // remain behind the new one.
    ASSERT_TRUE(OverlayFile(Path(L"page01.vpg").c_str(), kPageHeaderBytes, skin.chars, kPageSkinBytes));
    PageBytes expected = old;
    memcpy(&expected[4], skin.chars, 240);
    EXPECT_EQ(ReadAll(Path(L"page01.vpg")), expected);

    ASSERT_TRUE(OverlayFile(Path(L"page02.vpg").c_str(), kPageHeaderBytes, skin.chars, kPageSkinBytes));
    const PageBytes made = ReadAll(Path(L"page02.vpg"));
    // The new file ends with the skin field, 4 + 240 bytes, without a name field or records. The
    // four bytes before it are the zeros an overlay puts into a gap.
    ASSERT_EQ(made.size(), 244u);
    EXPECT_TRUE(AllZero(made, 0, 4));
    EXPECT_EQ(TextAt(made, 4, 120), L"\\new.bmp");
}

// ---------------------------------------------------------------- the demo set

// The demo page set as its source (skins/demo/pages.txt) lists it, read here
// on its own: what pagegen.py must have written.
struct SourceRecord {
    int16_t kind;
    std::wstring target, label;
};
struct SourcePage {
    std::wstring name, skin;
    // The order counts: a record's index here is its position in the page file.
    std::vector<SourceRecord> records;
};

std::wstring Trimmed(const std::wstring& text)
{
    const size_t from = text.find_first_not_of(L" \t");
    // Only spaces and tabs are trimmed. Once a character is found here, the search from the end
    // below must find one too.
    if (from == std::wstring::npos)
        return L"";
    return text.substr(from, text.find_last_not_of(L" \t") - from + 1);
}

std::wstring FromUtf8(const PageBytes& bytes)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty input is answered before
    // the call.
    if (bytes.empty())
        return L"";
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // The first call only measures and the second converts. The length is passed explicitly, so no
    // terminator is expected in the bytes or counted in the result.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0), 0);
    MultiByteToWideChar(CP_UTF8, 0, text, length, &wide[0], static_cast<int>(wide.size()));
    return wide;
}

// Page 0 holds the shared links.
std::map<int, SourcePage> ReadSource(const std::wstring& path)
{
    std::map<int, SourcePage> pages;
    const std::wstring text = FromUtf8(ReadAll(path));
    // Points into the map. Adding further pages leaves it valid, since std::map does not move its
    // elements.
    SourcePage* current = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(at, end - at);
        // On a last line without a newline this goes one past the size, which ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        const std::wstring trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == L'#')
            continue;
        const size_t space = trimmed.find_first_of(L" \t");
        const std::wstring keyword = trimmed.substr(0, space);
        const std::wstring rest = space == std::wstring::npos ? L"" : Trimmed(trimmed.substr(space));
        // Indentation decides, not the word: a line starting in the first column opens a section,
        // numbered by what follows its keyword, unless the keyword is "shared". std::stoi throws
        // if no number follows. A number seen before continues that page.
        if (line[0] != L' ' && line[0] != L'\t') {
            current = &pages[keyword == L"shared" ? 0 : std::stoi(rest)];
        } else if (!current) {
            // Records the failure and goes on with the next line, so the null pointer is not used
            // below.
            ADD_FAILURE() << "an entry before the first section";
        } else if (keyword == L"name") {
            current->name = rest;
        } else if (keyword == L"skin") {
            current->skin = rest;
        } else if (keyword == L"empty") {
            // Keeps the place of an unused hot spot, so that the records after it keep their
            // index.
            current->records.push_back({KindEmpty, L"", L""});
        } else {
            // Splits at the first bar: "\a.exe | Notes" gives the target "\a.exe" and the label
            // "Notes", and a further bar would belong to the label. A missing bar fails the test
            // without stopping it; npos + 1 is then 0, so both fields get the whole text.
            const size_t bar = rest.find(L'|');
            EXPECT_NE(bar, std::wstring::npos);
            current->records.push_back({keyword == L"folder" ? KindFolder : KindFile, Trimmed(rest.substr(0, bar)),
                                        Trimmed(rest.substr(bar + 1))});
        }
    }
    return pages;
}

// Host paths relative to the test program's folder (set by the build).
std::wstring BesideTheProgram(const char* relative)
{
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, ARRAYSIZE(program));
    std::wstring path(program, length);
    // Removes the program's file name but keeps the backslash, so the relative path can be added
    // directly. The result does not depend on the current directory.
    path.erase(path.find_last_of(L'\\') + 1);
    for (const char* c = relative; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

TEST(PageFormatDemoSet, EveryFileIsWhatItsSourceListsWrittenAgainByteForByte)
{
    const std::map<int, SourcePage> source = ReadSource(BesideTheProgram(VELK_DEMO_SOURCE));
    ASSERT_GT(source.size(), 1u) << "the shared links and at least one page";
    ASSERT_EQ(source.count(0), 1u);
    const std::wstring folder = BesideTheProgram(VELK_DEMO_PAGES) + L"\\page";
    // A failed ASSERT ends the whole test at that page, while a failed EXPECT lets the remaining
    // records and pages be compared.
    for (const auto& entry : source) {
        const int number = entry.first;
        const SourcePage& page = entry.second;
        wchar_t ending[kPageEndingChars + 1];
        ASSERT_TRUE(PageFileEnding(number, ending, ARRAYSIZE(ending)));
        SCOPED_TRACE(ending);
        const PageBytes file = ReadAll(folder + ending);
        ASSERT_FALSE(file.empty()) << "no page file";

        // Read with the unit, the records are the source's, in its order; a
        // page may have more (the free hot spots of its skin), all empty.
        PageBytes again;
        // Starts at 40 for the shared links and at 308 for a page; the header is compared
        // separately.
        PageBytesReader reader(file, FirstRecordOffset(number));
        size_t records = 0;
        if (number == 0) {
            ASSERT_EQ(file.size(), kSharedFileBytes);
            ASSERT_LE(page.records.size(), static_cast<size_t>(kSharedRecordCount));
            AppendSharedHeader(again);
            records = kSharedRecordCount;
        } else {
            // Must come before the subtractions below: the sizes are unsigned, and a shorter file
            // would wrap to a huge record count.
            ASSERT_GE(file.size(), kPageRecordsOffset);
            ASSERT_EQ((file.size() - kPageRecordsOffset) % kPageRecordBytes, 0u) << "whole records only";
            records = (file.size() - kPageRecordsOffset) / kPageRecordBytes;
            ASSERT_GE(records, page.records.size());
            EXPECT_EQ(TextAt(file, kPageHeaderBytes, kPageSkinChars), page.skin);
            EXPECT_EQ(TextAt(file, kPageHeaderBytes + kPageSkinBytes, kPageNameFieldChars), page.name);
            // Built from the source's texts, not from the file's, so the final comparison does not
            // merely compare the file with itself.
            AppendPageHeader(again, Field<kPageSkinChars>(page.skin).chars,
                             Field<kPageNameFieldChars>(page.name).chars);
        }
        for (size_t i = 0; i < records; ++i) {
            SCOPED_TRACE(i);
            const SourceRecord expected = i < page.records.size() ? page.records[i] : SourceRecord{KindEmpty, L"", L""};
            // Shared records have no kind, so this value stays as it is for them and is not
            // compared.
            int16_t kind = KindEmpty;
            TargetField target;
            LabelField label;
            const RecordBytes got = number == 0 ? TakeSharedRecord(reader, target.chars, label.chars)
                                                : TakePageRecord(reader, &kind, target.chars, label.chars);
            // Full widths are required even for empty fields, so a file cut inside its last record
            // cannot pass.
            EXPECT_EQ(got.target, kRecordTargetBytes);
            EXPECT_EQ(got.label, kRecordLabelBytes);
            if (number != 0) {
                EXPECT_EQ(kind, expected.kind);
            }
            EXPECT_EQ(std::wstring(target.chars), expected.target);
            EXPECT_EQ(std::wstring(label.chars), expected.label);
            // The unit writes the source's record as the generator did.
            if (number == 0)
                AppendSharedRecord(again, TargetField(expected.target).chars, LabelField(expected.label).chars);
            else
                AppendPageRecord(again, expected.kind, TargetField(expected.target).chars,
                                 LabelField(expected.label).chars);
        }
        // Covers what the text comparisons cannot see: the bytes before the skin name, the shared
        // file's header, and anything after a field's terminator.
        EXPECT_EQ(again, file) << "the unit's bytes for the source's page";
    }
}

}  // namespace
