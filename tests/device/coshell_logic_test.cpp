// The device shell's decisions on their own: shortcut files, target names,
// open commands of file types, the category list, cosh.exe's command line and
// whether a handed-over command line fits.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cosh_logic.h"

namespace {

using coshell::ShortcutError;

// One row of the ParseShortcut table. bytes is a std::string, not a char pointer, because some
// rows hold NUL bytes that must count towards the size. A null target means the row checks the
// length of the target instead of its text. A row with an error expects target and parameters to
// come back empty.
struct ShortcutCase {
    const char* name;
    std::string bytes;
    ShortcutError error;
    const char* target;
    const char* parameters;
};

// How a case shows in the test's name: its text in angle brackets, with
// anything but printable ASCII as "?" (the names go through ctest's lists).
template <typename Char>
void PrintCase(const Char* text, std::ostream* os) {
    *os << '<';
    // Besides non-printable characters, the brackets, the semicolon and the hash are replaced too,
    // since CMake gives them a meaning in lists and scripts. The loop stops at the terminator, so
    // text must not be null. An empty text still shows as "<>", and three blanks as "<   >", which
    // keeps such rows apart in a test list.
    for (const Char* p = text; *p; ++p) {
        // The lower bound also catches bytes above 0x7F where char is signed: they are negative
        // there and so fall below 0x20.
        const bool plain = *p >= 0x20 && *p < 0x7F && *p != '[' && *p != ']' && *p != ';' && *p != '#';
        *os << (plain ? static_cast<char>(*p) : '?');
    }
    *os << '>';
}

std::string Repeat(char c, size_t count) {
    return std::string(count, c);
}

// The number before the hash must be one or more digits, but its value is not held against the
// length: the quoted \Windows\pword.exe has 20 characters and passes with 20 as well as 29. Five
// digits are refused. Without any hash the error is NoHash, even for an empty file; with a hash
// but a bad number it is BadCount. An unquoted target ends after the program's .exe, yet a
// document path keeps its blanks. Rows with NUL bytes give the length, 13, because a plain literal
// would be cut at the first NUL. NULs at the end are padding, one inside is Binary.
const ShortcutCase kShortcutCases[] = {
    {"home screen's own, count 29 for any length", "29#\"\\Windows\\pword.exe\"", ShortcutError::None,
     "\\Windows\\pword.exe", ""},
    {"exact count", "20#\"\\Windows\\pword.exe\"", ShortcutError::None, "\\Windows\\pword.exe", ""},
    {"with parameters", "44#\"\\Nand Disk\\Program Files\\a b.exe\" -x \"y z\"", ShortcutError::None,
     "\\Nand Disk\\Program Files\\a b.exe", "-x \"y z\""},
    {"blanks before parameters", "9#\"\\a.exe\"   -p", ShortcutError::None, "\\a.exe", "-p"},
    {"no quotes", "18#\\Windows\\pword.exe", ShortcutError::None, "\\Windows\\pword.exe", ""},
    {"no quotes, parameters after the program", "30#\\Windows\\pword.exe -page 2", ShortcutError::None,
     "\\Windows\\pword.exe", "-page 2"},
    {"no quotes, a document path with blanks", "33#\\Nand Disk\\My Documents\\note.txt",
     ShortcutError::None, "\\Nand Disk\\My Documents\\note.txt", ""},
    {"line end and trailing blanks", "29#\"\\Windows\\pword.exe\" \r\n", ShortcutError::None,
     "\\Windows\\pword.exe", ""},
    {"trailing NUL padding", std::string("29#\"\\a.exe\"\0\0", 13), ShortcutError::None, "\\a.exe", ""},
    {"one-digit count", "8#\"\\a.exe\"", ShortcutError::None, "\\a.exe", ""},
    {"no count", "#\"\\Windows\\pword.exe\"", ShortcutError::BadCount, "", ""},
    {"count not a number", "2x#\"\\Windows\\pword.exe\"", ShortcutError::BadCount, "", ""},
    {"count too long", "12345#\"\\Windows\\pword.exe\"", ShortcutError::BadCount, "", ""},
    {"blank before the count", " 29#\"\\Windows\\pword.exe\"", ShortcutError::BadCount, "", ""},
    {"no hash", "29\"\\Windows\\pword.exe\"", ShortcutError::NoHash, "", ""},
    {"a bare path", "\\Windows\\pword.exe", ShortcutError::NoHash, "", ""},
    {"empty file", "", ShortcutError::NoHash, "", ""},
    {"nothing after the hash", "29#", ShortcutError::EmptyTarget, "", ""},
    {"empty quotes", "29#\"\"", ShortcutError::EmptyTarget, "", ""},
    {"blank quotes with parameters", "29#\"  \" -x", ShortcutError::EmptyTarget, "", ""},
    {"missing closing quote", "29#\"\\Windows\\pword.exe", ShortcutError::BadQuotes, "", ""},
    {"NUL inside", std::string("29#\"\\a\0b.exe\"", 13), ShortcutError::Binary, "", ""},
    {"target of 120 characters", "99#\"\\" + Repeat('a', 115) + ".exe\"", ShortcutError::None, nullptr, ""},
    {"target over 120 characters", "99#\"\\" + Repeat('a', 116) + ".exe\"", ShortcutError::TooLong, "", ""},
    {"file over the size limit", "29#\"\\a.exe\" " + Repeat('p', 1024), ShortcutError::TooLong, "", ""},
};

// googletest finds this overload by the argument's type and uses it to show the parameter. Without
// it the struct would be dumped as raw bytes, pointers included, which says nothing about the row
// and can differ between runs.
void PrintTo(const ShortcutCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortcutParse : public testing::TestWithParam<ShortcutCase> {};

// Both fields are filled with old text before the call, so a row that expects "" proves that the
// parser clears them, also when it returns an error.
TEST_P(ShortcutParse, ReadsTargetAndParameters) {
    const ShortcutCase& c = GetParam();
    coshell::Shortcut shortcut;
    shortcut.target = "stale";
    shortcut.parameters = "stale";
    EXPECT_EQ(coshell::ParseShortcut(c.bytes.data(), c.bytes.size(), &shortcut), c.error);
    if (c.target) {
        EXPECT_EQ(shortcut.target, c.target);
    } else {
        // The longest target allowed: a backslash, 115 letters and ".exe" make 120 characters,
        // which must equal kMaxTargetChars. With 116 letters it is 121, and the next row expects
        // TooLong.
        EXPECT_EQ(shortcut.target.size(), coshell::kMaxTargetChars);
    }
    EXPECT_EQ(shortcut.parameters, c.parameters);
}

// A TEST_P body runs only for the rows handed over here. The prefix becomes part of the name, as
// in Table/ShortcutParse.ReadsTargetAndParameters/0, and the number is the row's place in the
// table, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ShortcutParse, testing::ValuesIn(kShortcutCases));

// A plain TEST next to the table: its suite is ShortcutParse without the Table prefix, and it has
// no GetParam().
TEST(ShortcutParse, NeverReadsPastTheGivenSize) {
    // The text goes on beyond the size; only the first bytes count.
    const char bytes[] = "9#\"\\a.exe\" tail that is not part of the file";
    coshell::Shortcut shortcut;
    // Ten bytes are the digit, the hash, two quotes and the six characters of \a.exe, so the size
    // ends right at the closing quote. If the parser went by the terminator instead, the tail
    // would turn up as parameters.
    ASSERT_EQ(coshell::ParseShortcut(bytes, 10, &shortcut), ShortcutError::None);
    EXPECT_EQ(shortcut.target, "\\a.exe");
    EXPECT_EQ(shortcut.parameters, "");
}

// target is the name as a shortcut or a command gives it, path the full device path expected from
// ResolveTarget.
struct ResolveCase {
    const wchar_t* target;
    const wchar_t* path;
};

// Outer blanks and quotes go first. A bare file name is taken to be in \Windows, while a relative
// name with a folder in it is taken from the root: menu.exe becomes \Windows\menu.exe, but Program
// Disk\ControlPanel.exe only gets a backslash in front. The drive C: is dropped in either case of
// the letter, and C: alone is the root; another drive such as Z: stays. If nothing is left, the
// result is empty and not \Windows.
const ResolveCase kResolveCases[] = {
    {L"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe", L"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe"},
    {L"menu.exe", L"\\Windows\\menu.exe"},
    {L"Windows\\menu.exe", L"\\Windows\\menu.exe"},
    {L"windows\\menu.exe", L"\\windows\\menu.exe"},
    {L"Program Disk\\ControlPanel.exe", L"\\Program Disk\\ControlPanel.exe"},
    {L"C:\\Nand Disk\\x.exe", L"\\Nand Disk\\x.exe"},
    {L"c:\\x.exe", L"\\x.exe"},
    {L"C:", L"\\"},
    {L"Z:\\work\\x.exe", L"Z:\\work\\x.exe"},
    {L"\"\\Windows\\menu.exe\"", L"\\Windows\\menu.exe"},
    {L"  menu.exe ", L"\\Windows\\menu.exe"},
    {L"", L""},
    {L"   ", L""},
    {L"\"\"", L""},
};

void PrintTo(const ResolveCase& c, std::ostream* os) {
    PrintCase(c.target, os);
}

class TargetResolve : public testing::TestWithParam<ResolveCase> {};

// Neither the letter case nor the existence of the file enters into the comparison:
// windows\menu.exe keeps its small w.
TEST_P(TargetResolve, GivesTheFullDevicePath) {
    EXPECT_EQ(coshell::ResolveTarget(GetParam().target), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Table, TargetResolve, testing::ValuesIn(kResolveCases));

// The extension runs from the last dot of the last path part, dot included and case kept. A dot in
// a folder name does not count, so \dotted.folder\README has none. A path that ends in a backslash
// has an empty file name.
TEST(DevicePaths, NamesAndExtensions) {
    EXPECT_EQ(coshell::FileNameOf(L"\\Nand Disk\\My Documents\\a.b.txt"), L"a.b.txt");
    EXPECT_EQ(coshell::FileNameOf(L"velkmenu.exe"), L"velkmenu.exe");
    EXPECT_EQ(coshell::FileNameOf(L"\\Windows\\"), L"");
    EXPECT_EQ(coshell::ExtensionOf(L"\\x\\doc.TXT"), L".TXT");
    EXPECT_EQ(coshell::ExtensionOf(L"\\x\\a.b.vpg"), L".vpg");
    EXPECT_EQ(coshell::ExtensionOf(L"\\dotted.folder\\README"), L"");
    EXPECT_TRUE(coshell::EndsWithNoCase(L"\\A\\B.LNK", L".lnk"));
    // The text is shorter than the ending it is tested for, so the comparison must look at the
    // lengths before it counts back from the end.
    EXPECT_FALSE(coshell::EndsWithNoCase(L"lnk", L".lnk"));
    EXPECT_TRUE(coshell::EqualsNoCase(L"VelkMenu.EXE", L"velkmenu.exe"));
    EXPECT_FALSE(coshell::EqualsNoCase(L"velkmenu.exe", L"velkmenu.ex"));
}

// command is the open command as registered for a file type; program and parameters are the two
// parts BuildOpenCommand must make of it for kDocument.
struct CommandCase {
    const wchar_t* command;
    const wchar_t* program;
    const wchar_t* parameters;
};

// The blank in the file name is there on purpose: it shows that the path goes in as it is, and
// that quotes around it come only from the command itself.
const wchar_t kDocument[] = L"\\Nand Disk\\My Documents\\a b.txt";

// An unquoted program reaches to its .exe even over blanks, as in \Program Disk\Editor.exe;
// without .exe it ends at the first blank, as in viewer. %1 and %L stand for the document, each
// time they occur, %% for one percent sign and %* for nothing, which leaves the blank before it in
// the result. A command with no placeholder for the document gets it appended after a blank. A
// lone % at the end is kept and is no placeholder, so 50% becomes "50% " plus the path. The C: of
// a program is left for ResolveTarget.
const CommandCase kCommandCases[] = {
    {L"\"\\Program Disk\\Editor.exe\" %1", L"\\Program Disk\\Editor.exe", L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\Program Disk\\Editor.exe\" \"%1\"", L"\\Program Disk\\Editor.exe",
     L"\"\\Nand Disk\\My Documents\\a b.txt\""},
    {L"\\Program Disk\\Editor.exe %1", L"\\Program Disk\\Editor.exe", L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"C:\\windows\\system32\\NOTEPAD.EXE %1", L"C:\\windows\\system32\\NOTEPAD.EXE",
     L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"pword.exe /open %1 /ro", L"pword.exe", L"/open \\Nand Disk\\My Documents\\a b.txt /ro"},
    {L"\"\\x.exe\"", L"\\x.exe", L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\x.exe\" -new", L"\\x.exe", L"-new \\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\x.exe\" 100%% %1", L"\\x.exe", L"100% \\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\x.exe\" %L %*", L"\\x.exe", L"\\Nand Disk\\My Documents\\a b.txt "},
    {L"  \"\\x.exe\"   %1  ", L"\\x.exe", L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"viewer %1", L"viewer", L"\\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\x.exe\" %1 %1", L"\\x.exe", L"\\Nand Disk\\My Documents\\a b.txt \\Nand Disk\\My Documents\\a b.txt"},
    {L"\"\\x.exe\" 50%", L"\\x.exe", L"50% \\Nand Disk\\My Documents\\a b.txt"},
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    PrintCase(c.command, os);
}

class OpenCommandBuild : public testing::TestWithParam<CommandCase> {};

// ASSERT rather than EXPECT on the return value: after a refusal the two parts have nothing to
// compare.
TEST_P(OpenCommandBuild, SplitsProgramAndPlacesTheDocument) {
    coshell::OpenCommand result;
    ASSERT_TRUE(coshell::BuildOpenCommand(GetParam().command, kDocument, &result));
    EXPECT_EQ(result.program, GetParam().program);
    EXPECT_EQ(result.parameters, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenCommandBuild, testing::ValuesIn(kCommandCases));

// Blanks or empty quotes in the program's place make no program, even if parameters follow. The
// old program name must be gone after the refusal, so that a caller who overlooks the result
// cannot start the previous one.
TEST(OpenCommandBuild, CommandWithoutProgramIsRefused) {
    coshell::OpenCommand result;
    for (const wchar_t* command : {L"", L"   ", L"\"\"", L"\" \" %1"}) {
        result.program = L"stale";
        // The wide text goes through PrintToString because a narrow stream does not print wide
        // characters as text.
        EXPECT_FALSE(coshell::BuildOpenCommand(command, kDocument, &result)) << "command: [" << testing::PrintToString(std::wstring(command)) << "]";
        EXPECT_TRUE(result.program.empty());
    }
}

// Folders take the same path as documents: the folder replaces %1, and the quotes and the -folder
// switch around it come through unchanged.
TEST(OpenCommandBuild, FolderCommandGetsTheFolderPath) {
    coshell::OpenCommand result;
    ASSERT_TRUE(coshell::BuildOpenCommand(L"\"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe\" -folder \"%1\"",
                                          L"\\Storage Card", &result));
    EXPECT_EQ(result.program, L"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe");
    EXPECT_EQ(result.parameters, L"-folder \"\\Storage Card\"");
}

// Whether the path is a folder is handed in as a flag and wins over the name, so a folder called
// \odd.exe is still a folder. After that the last extension decides without regard to case:
// a.exe.txt is a document, and so is a file named just exe, as it has no dot.
TEST(TargetKind, FolderFirstThenShortcutProgramDocument) {
    using coshell::TargetKind;
    EXPECT_EQ(coshell::KindOf(L"\\Storage Card", true), TargetKind::Folder);
    EXPECT_EQ(coshell::KindOf(L"\\odd.exe", true), TargetKind::Folder);
    EXPECT_EQ(coshell::KindOf(L"\\Nand Disk\\Notes.LNK", false), TargetKind::Shortcut);
    EXPECT_EQ(coshell::KindOf(L"\\Windows\\menu.EXE", false), TargetKind::Program);
    EXPECT_EQ(coshell::KindOf(L"\\Nand Disk\\page01.vpg", false), TargetKind::Document);
    EXPECT_EQ(coshell::KindOf(L"\\Nand Disk\\exe", false), TargetKind::Document);
    EXPECT_EQ(coshell::KindOf(L"\\Nand Disk\\a.exe.txt", false), TargetKind::Document);
}

// The file-type keys of a small device, as HKEY_CLASSES_ROOT would answer.
class ClassesLookup : public testing::Test {
protected:
    // Stands in for the registry, with a type leading to a class and the class to its open
    // command. The odd rows break that chain in different places: .nocmd names a class without a
    // command, .empty names no class, and .padded has blanks around a good class name. Unlike
    // registry keys, the map distinguishes upper and lower case. googletest makes a new fixture
    // for each test, so a test may change the map freely.
    std::map<std::wstring, std::wstring> keys = {
        {L".txt", L"txtfile"},
        {L"txtfile\\shell\\open\\command", L"\"\\Program Disk\\notes.exe\" \"%1\""},
        {L".vpg", L"vpgdata"},
        {L"vpgdata\\shell\\open\\command", L"\"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe\" %1"},
        {L".nocmd", L"nocmdfile"},
        {L".empty", L""},
        {L".padded", L"  txtfile "},
        {L"Folder\\shell\\open\\command", L"\"\\Program Disk\\files.exe\" \"%1\""},
    };
    std::vector<std::wstring> asked;
    // Notes each path before looking it up, so asked also shows the questions that found nothing.
    // A missing key and an empty value both answer with an empty string; the lookup code cannot
    // tell them apart.
    coshell::ClassesReader reader = [this](const std::wstring& path) {
        asked.push_back(path);
        auto found = keys.find(path);
        return found == keys.end() ? std::wstring() : found->second;
    };
};

TEST_F(ClassesLookup, DocumentCommandGoesThroughItsClass) {
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\Nand Disk\\My Documents\\a.txt", reader),
              L"\"\\Program Disk\\notes.exe\" \"%1\"");
    // Exactly two questions, the extension first and then the command of its class. This has to be
    // checked before the next lookup, which adds its own questions to the list.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L".txt", L"txtfile\\shell\\open\\command"}));
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\page01.vpg", reader),
              L"\"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe\" %1");
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\b.padded", reader), L"\"\\Program Disk\\notes.exe\" \"%1\"");
}

// Three ways to end without a command: the extension is not registered, its class has no open
// command, or its class name is empty.
TEST_F(ClassesLookup, UnboundTypesHaveNoCommand) {
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\a.unknown", reader), L"");
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\a.nocmd", reader), L"");
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\a.empty", reader), L"");
    // The lookups above have filled the list; it must be empty again for the check at the end to
    // speak for the next two paths alone.
    asked.clear();
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x.txt\\README", reader), L"");
    EXPECT_EQ(coshell::DocumentOpenCommand(L"\\x\\ends.", reader), L"");
    EXPECT_TRUE(asked.empty()) << "looked up a type for a file without extension";
}

// The folder command is found directly under the class name, with no extension step before it.
// Once the key is erased the same call gives an empty string, as does an empty class name.
TEST_F(ClassesLookup, FolderCommandIsTheFolderClasss) {
    EXPECT_EQ(coshell::ClassOpenCommand(L"Folder", reader), L"\"\\Program Disk\\files.exe\" \"%1\"");
    keys.erase(L"Folder\\shell\\open\\command");
    EXPECT_EQ(coshell::ClassOpenCommand(L"Folder", reader), L"");
    EXPECT_EQ(coshell::ClassOpenCommand(L"", reader), L"");
}

// Runs the whole chain for a document: .txt leads to txtfile, that to the notes.exe command, and
// BuildOpenCommand puts the path inside the command's own quotes, so the blank in "shopping list"
// does not split it. A type without a command passes an empty string along, which BuildOpenCommand
// refuses.
TEST_F(ClassesLookup, LookupAndCommandTogetherOpenTheDocument) {
    const std::wstring document = L"\\Nand Disk\\My Documents\\shopping list.txt";
    coshell::OpenCommand command;
    ASSERT_TRUE(coshell::BuildOpenCommand(coshell::DocumentOpenCommand(document, reader), document, &command));
    EXPECT_EQ(coshell::ResolveTarget(command.program), L"\\Program Disk\\notes.exe");
    EXPECT_EQ(command.parameters, L"\"\\Nand Disk\\My Documents\\shopping list.txt\"");
    EXPECT_FALSE(coshell::BuildOpenCommand(coshell::DocumentOpenCommand(L"\\a.nocmd", reader), L"\\a.nocmd", &command));
}

// entry is a value from the category list, program the path of a running program.
struct CategoryCase {
    const wchar_t* entry;
    const wchar_t* program;
    bool matches;
};

// Only the file names are compared, so an entry with another folder still matches. The whole name
// has to agree: menu.exe is the end of velkmenu.exe and does not match, nor does velkmenu without
// its extension. In the last row both file names are empty and thus equal, yet the answer must be
// no; otherwise an empty entry could match.
const CategoryCase kCategoryCases[] = {
    {L"velkmenu.exe", L"C:\\Nand Disk\\Program Files\\VelkMenu\\VelkMenu.exe", true},
    {L"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe", L"C:\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe", true},
    {L"\\Somewhere Else\\velkmenu.exe", L"C:\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe", true},
    {L"\"\\Nand Disk\\velkmenu.exe\"", L"C:\\Nand Disk\\velkmenu.exe", true},
    {L"VELKMENU.EXE", L"\\Nand Disk\\velkmenu.exe", true},
    {L"velk.exe", L"C:\\Nand Disk\\velkmenu.exe", false},
    {L"menu.exe", L"C:\\Nand Disk\\velkmenu.exe", false},
    {L"velkmenu", L"C:\\Nand Disk\\velkmenu.exe", false},
    {L"", L"C:\\Nand Disk\\velkmenu.exe", false},
    {L"\\Windows\\", L"C:\\Windows\\", false},
};

// Shows both sides, as several rows share the same program and differ only in the entry.
void PrintTo(const CategoryCase& c, std::ostream* os) {
    PrintCase(c.entry, os);
    *os << " for ";
    PrintCase(c.program, os);
}

class CategoryMatch : public testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryMatch, ComparesFileNamesWithoutCase) {
    EXPECT_EQ(coshell::CategoryEntryMatches(GetParam().entry, GetParam().program), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Table, CategoryMatch, testing::ValuesIn(kCategoryCases));

// line is what follows the tool's own name. valid tells whether a target can be read from it.
struct ToolLineCase {
    const wchar_t* line;
    bool valid;
    const wchar_t* target;
    const wchar_t* parameters;
};

// The parameters are taken apart and put together again with single blanks and without their
// quotes: x  "y" becomes x y, and a quoted path with blanks arrives unquoted. A missing closing
// quote is tolerated here, unlike in a shortcut file, and the target then runs to the end of the
// line. Empty quotes as target refuse the line, and the x after them is not passed on.
const ToolLineCase kToolLineCases[] = {
    {L"\"\\Nand Disk\\a b.exe\" x  \"y\" ", true, L"\\Nand Disk\\a b.exe", L"x y"},
    {L"velkmenu.exe \"\\Nand Disk\\Program Files\\page03.vpg\"", true, L"velkmenu.exe",
     L"\\Nand Disk\\Program Files\\page03.vpg"},
    {L"menu.exe", true, L"menu.exe", L""},
    {L"  \\Windows\\menu.exe   -U", true, L"\\Windows\\menu.exe", L"-U"},
    {L"\"\\Nand Disk\\unterminated", true, L"\\Nand Disk\\unterminated", L""},
    {L"", false, L"", L""},
    {L"   ", false, L"", L""},
    {L"\"\" x", false, L"", L""},
};

void PrintTo(const ToolLineCase& c, std::ostream* os) {
    PrintCase(c.line, os);
}

class ToolCommandLine : public testing::TestWithParam<ToolLineCase> {};

TEST_P(ToolCommandLine, SplitsTargetFromParameters) {
    std::wstring target;
    std::wstring parameters;
    // The refused rows go on to the checks below as well, since there the result matches valid;
    // they expect both strings to be empty.
    ASSERT_EQ(coshell::SplitToolCommandLine(GetParam().line, &target, &parameters), GetParam().valid);
    EXPECT_EQ(target, GetParam().target);
    EXPECT_EQ(parameters, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolCommandLine, testing::ValuesIn(kToolLineCases));

// The name ends at the closing quote if it is quoted, else at the first blank, and the blanks
// after it go too. The rest stays as typed, quotes included, because SplitToolCommandLine still
// needs them to find the target. An unterminated quote swallows the whole line.
TEST(ToolCommandLine, ProgramNameIsSkippedAsWinMainDoes) {
    EXPECT_EQ(coshell::SkipProgramName(L"\"C:\\a b\\cosh.exe\" x \"y\""), L"x \"y\"");
    EXPECT_EQ(coshell::SkipProgramName(L"cosh.exe   y z"), L"y z");
    EXPECT_EQ(coshell::SkipProgramName(L"cosh.exe"), L"");
    EXPECT_EQ(coshell::SkipProgramName(L"\"unterminated x"), L"");
}

// --- handing a command line to a running program ------------------------------

TEST(HandOver, TextFitsOnlyWholeWithItsTerminator) {
    // length counts characters without the terminator, bufferBytes counts bytes. With two bytes to
    // a character the need is (length + 1) * 2: 119 characters take exactly 240 bytes, 120 would
    // take 242. Mixing up the two units would let a text through that is cut on arrival.
    struct Case {
        size_t length;
        size_t bufferBytes;
        bool fits;
    } cases[] = {
        {119, 240, true},   // the home screen's path buffer, full
        {120, 240, false},  // one character more would be cut
        {130, 240, false},
        {0, 2, true},       // an empty text needs room for the terminator only
        {0, 1, false},      // half a character holds nothing
        {0, 0, false},
        {1, 3, false},      // an odd byte does not make a character
        {1, 4, true},
        {2047, 4096, true},
        {2048, 4096, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coshell::HandOverFits(c.length, c.bufferBytes), c.fits)
            << c.length << " characters into " << c.bufferBytes << " bytes";
    }
}

// The first argument says that the text was taken, the second that some program refused it. Taken
// wins when both are set, and with neither there was no one to ask, which is a result of its own
// and not a refusal.
TEST(HandOver, ARefusalFailsItUnlessTheTextWasTakenAfterAll) {
    using coshell::HandOver;
    EXPECT_EQ(coshell::HandOverOutcome(false, false), HandOver::Unasked);
    EXPECT_EQ(coshell::HandOverOutcome(true, false), HandOver::Taken);
    EXPECT_EQ(coshell::HandOverOutcome(false, true), HandOver::Refused);
    EXPECT_EQ(coshell::HandOverOutcome(true, true), HandOver::Taken) << "a larger buffer took it next";
}

}  // namespace
