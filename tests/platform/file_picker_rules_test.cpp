// The file picker's rules for masks, filter lists, paths and order, on their own.
#include <gtest/gtest.h>

#include "file_picker.h"

namespace {

using picker::Entry;

struct MaskCase {
    const wchar_t* name;
    const wchar_t* mask;
    bool matches;
};

// A star may stand for nothing, so "00.bmp" matches "*00.bmp", while a question mark takes exactly
// one character, so "ac.txt" fails "a?c.txt". The mask must cover the whole name: "tool.exe.bak"
// does not match "*.exe".
const MaskCase kMaskCases[] = {
    {L"notes.txt", L"*.*", true},
    {L"README", L"*.*", true},  // no dot: "*.*" still matches, as on the device
    {L"README", L"*", true},
    {L"tool.EXE", L"*.exe", true},
    {L"tool.exe.bak", L"*.exe", false},
    {L"page.html", L"*.htm", false},
    {L"page.htm", L"*.htm", true},
    {L"skin00.bmp", L"*00.bmp", true},
    {L"skin01.bmp", L"*00.bmp", false},
    {L"00.bmp", L"*00.bmp", true},
    {L"abc.txt", L"a?c.txt", true},
    {L"ac.txt", L"a?c.txt", false},
    {L"aXbXc", L"a*b*c", true},
    {L"aXbX", L"a*b*c", false},
    {L"Документ.TXT", L"документ.txt", true},  // case folds beyond ASCII
    {L"a", L"", false},
    {L"", L"*", true},
};

TEST(FilePickerRules, MatchesMasks)
{
    for (const MaskCase& c : kMaskCases)
        EXPECT_EQ(picker::MatchesMask(c.name, c.mask), c.matches) << "name \"" << c.name << "\" mask \"" << c.mask << "\"";
}

TEST(FilePickerRules, SplitsPatternsIntoMasks)
{
    EXPECT_EQ(picker::SplitMasks(L"*.html;*.htm"), (std::vector<std::wstring>{L"*.html", L"*.htm"}));
    // Spaces around a mask are trimmed and empty pieces dropped, so the five pieces between these
    // semicolons and ends come down to two masks. An empty piece must not survive as a mask.
    EXPECT_EQ(picker::SplitMasks(L" *.a ; ;*.b;"), (std::vector<std::wstring>{L"*.a", L"*.b"}));
    EXPECT_TRUE(picker::SplitMasks(L"").empty());
    EXPECT_TRUE(picker::MatchesAnyMask(L"x.htm", picker::SplitMasks(L"*.html;*.htm")));
    EXPECT_FALSE(picker::MatchesAnyMask(L"x.txt", picker::SplitMasks(L"*.html;*.htm")));
}

TEST(FilePickerRules, ReadsFilterLists)
{
    // Descriptions and patterns alternate, each ended by a zero. The list ends at an empty string,
    // made here by the written last zero and the literal's own terminator.
    const wchar_t list[] = L"Any (*.*)\0*.*\0Web (*.html)\0*.html;*.htm\0";
    const std::vector<picker::Filter> filters = picker::ParseFilters(list);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, L"Any (*.*)");
    EXPECT_EQ(filters[0].masks, std::vector<std::wstring>{L"*.*"});
    EXPECT_EQ(filters[1].description, L"Web (*.html)");
    EXPECT_EQ(filters[1].masks, (std::vector<std::wstring>{L"*.html", L"*.htm"}));

    // A description without its pattern ends the list.
    const wchar_t cut[] = L"Any\0*.*\0Lonely\0\0";
    EXPECT_EQ(picker::ParseFilters(cut).size(), 1u);
    EXPECT_TRUE(picker::ParseFilters(nullptr).empty());
    EXPECT_TRUE(picker::ParseFilters(L"").empty());
}

// The folder shown, the text typed, and the full path the two must give. The expected path carries
// no drive letter and starts at the root.
struct PathCase {
    const wchar_t* folder;
    const wchar_t* typed;
    const wchar_t* combined;
};

// A typed path that starts with a backslash or a drive letter ignores the folder, so "c:x.exe"
// typed in "\Nand Disk" gives "\x.exe". Going up stops at the root however many ".." follow,
// slashes become backslashes, and doubled or trailing ones disappear.
const PathCase kPathCases[] = {
    {L"\\Nand Disk", L"x.txt", L"\\Nand Disk\\x.txt"},
    {L"\\", L"x.txt", L"\\x.txt"},
    {L"\\Nand Disk", L"\\Program Disk\\a.exe", L"\\Program Disk\\a.exe"},
    {L"\\Nand Disk", L"C:\\Program Disk\\a.exe", L"\\Program Disk\\a.exe"},
    {L"\\Nand Disk", L"c:x.exe", L"\\x.exe"},
    {L"\\Nand Disk\\My Documents", L"..\\Program Files", L"\\Nand Disk\\Program Files"},
    {L"\\Nand Disk", L"..\\..\\..", L"\\"},
    {L"\\Nand Disk", L".\\a\\\\b\\", L"\\Nand Disk\\a\\b"},
    {L"\\Nand Disk", L"a/b.txt", L"\\Nand Disk\\a\\b.txt"},
    {L"\\Nand Disk", L"", L"\\Nand Disk"},
    {L"\\", L"\\", L"\\"},
};

TEST(FilePickerRules, CombinesTypedNamesWithTheFolder)
{
    for (const PathCase& c : kPathCases)
        EXPECT_EQ(picker::CombinePath(c.folder, c.typed), c.combined) << "folder \"" << c.folder << "\" typed \"" << c.typed << "\"";
}

TEST(FilePickerRules, SplitsPathsIntoFolderAndName)
{
    // The root is its own parent and has an empty name, so code that walks upwards must stop at
    // "\" and not wait for an empty path.
    EXPECT_EQ(picker::ParentOf(L"\\Nand Disk\\x.txt"), L"\\Nand Disk");
    EXPECT_EQ(picker::ParentOf(L"\\x.txt"), L"\\");
    EXPECT_EQ(picker::ParentOf(L"\\"), L"\\");
    EXPECT_EQ(picker::NameOf(L"\\Nand Disk\\x.txt"), L"x.txt");
    EXPECT_EQ(picker::NameOf(L"\\"), L"");
    EXPECT_EQ(picker::FolderChain(L"\\"), std::vector<std::wstring>{L"\\"});
    EXPECT_EQ(picker::FolderChain(L"\\Nand Disk\\My Documents"),
              (std::vector<std::wstring>{L"\\", L"\\Nand Disk", L"\\Nand Disk\\My Documents"}));
}

struct OffsetCase {
    const wchar_t* path;
    // Both offsets count characters from the start of the path, not from the start of the name.
    WORD file;
    WORD extension;
};

// Only the last dot of the name counts: in "\archive.tar.gz" the extension is "gz" at 13. A dot in
// a folder is ignored, so "\a.b\readme" reports its length, 11. A name that ends in its dot
// reports 0.
const OffsetCase kOffsetCases[] = {
    {L"\\Nand Disk\\x.txt", 11, 13},
    {L"\\a.b\\readme", 5, 11},  // no dot in the name: the terminator
    {L"\\a\\name.", 3, 0},       // a name ending in a dot
    {L"\\archive.tar.gz", 1, 13},
    {L"\\", 1, 1},
};

TEST(FilePickerRules, ReportsNameAndExtensionOffsets)
{
    for (const OffsetCase& c : kOffsetCases) {
        // Preset to a value that no case expects, so an offset the function forgets to write fails
        // the check.
        WORD file = 0xFFFF, extension = 0xFFFF;
        picker::FileOffsets(c.path, &file, &extension);
        EXPECT_EQ(file, c.file) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

TEST(FilePickerRules, SortsFoldersFirstIgnoringCase)
{
    // Mixed on purpose: a plain comparison of character codes would put "Zeta" before "alpha" and
    // "C.txt" before "b.txt".
    std::vector<Entry> entries = {
        {L"b.txt", false}, {L"Zeta", true}, {L"A.txt", false}, {L"alpha", true}, {L"C.txt", false}, {L"Beta", true},
    };
    picker::SortEntries(entries);
    std::vector<std::wstring> names;
    for (const Entry& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"Beta", L"Zeta", L"A.txt", L"b.txt", L"C.txt"}));
}

TEST(FilePickerRules, KnowsWildcardsAndForbiddenCharacters)
{
    EXPECT_TRUE(picker::HasWildcard(L"*.txt"));
    EXPECT_TRUE(picker::HasWildcard(L"a?"));
    EXPECT_FALSE(picker::HasWildcard(L"a.txt"));
    // The colon is refused here although a typed drive letter is accepted in the path cases above,
    // so this check suits a path whose drive has already been taken off.
    for (const wchar_t* bad : {L"a<b", L"a>b", L"a|b", L"a\"b", L"a:b"})
        EXPECT_TRUE(picker::HasForbiddenCharacter(bad)) << bad;
    EXPECT_FALSE(picker::HasForbiddenCharacter(L"\\Nand Disk\\a b (1).txt"));
}

}  // namespace
