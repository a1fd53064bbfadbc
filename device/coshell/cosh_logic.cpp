/*
 * Splits and classifies the text the device shell works on: targets, shortcut files, open commands
 * and command lines. The helpers at the top are templates because shortcut text is single-byte
 * while paths and commands are wide. For a document, DocumentOpenCommand looks up the command of
 * its type through the caller's reader, and BuildOpenCommand turns such a command into a program
 * and its parameters. A tool's own command line goes through SkipProgramName first and
 * SplitToolCommandLine second. Nothing here keeps state between calls, and failures come back as
 * false, an error value or an empty string.
 */
#include "cosh_logic.h"

#include <vector>

#include "host_path.h"

namespace coshell {
namespace {

// Independent of the locale: characters outside A to Z, accented letters included, come back
// unchanged and so compare exactly.
template <typename Char>
Char FoldAscii(Char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool IsBlank(Char c)
{
    return c == ' ' || c == '\t';
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Where a program name ending in ".exe" ends when nothing quotes it: right
// after the first ".exe" that is followed by a blank or the end; npos if none.
template <typename String>
size_t ExeWordEnd(const String& text)
{
    using Char = typename String::value_type;
    static const char kExe[] = ".exe";
    // Adding 4 to i, rather than subtracting it from the size, keeps texts shorter than four
    // characters from wrapping the unsigned bound.
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < 4 && match; ++k) {
            match = FoldAscii(text[i + k]) == static_cast<Char>(kExe[k]);
        }
        // The word-end test passes over ".exe" inside a longer word: in "a.exec b.exe" the first
        // match is followed by "c", so the end found is 12, after "b.exe".
        if (match && (i + 4 == text.size() || IsBlank(text[i + 4]))) {
            return i + 4;
        }
    }
    return String::npos;
}

// An unquoted program token: to its ".exe", else to the first blank.
template <typename String>
size_t UnquotedProgramEnd(const String& text)
{
    size_t end = ExeWordEnd(text);
    if (end != String::npos) {
        return end;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsBlank(text[i])) {
            return i;
        }
    }
    return text.size();
}

// Returns at most text.size() when at is within the text, so callers can hand the result straight
// to substr, which then yields an empty string at the end.
template <typename String>
size_t SkipBlanks(const String& text, size_t at)
{
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    return at;
}

template <typename String>
String TrimBlanks(const String& text)
{
    size_t begin = SkipBlanks(text, 0);
    size_t end = text.size();
    // The bound is begin, not 0, so a text of blanks alone ends with an empty range instead of a
    // negative length.
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix)
{
    // The size test must come first: the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::wstring FileNameOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ExtensionOf(const std::wstring& path)
{
    // Only the file name is searched, so a dot in a folder name does not count: "\a.b\note" has no
    // extension.
    std::wstring name = FileNameOf(path);
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring ResolveTarget(const std::wstring& target)
{
    std::wstring path = TrimBlanks(target);
    // The minimum of two characters keeps a lone quote from counting as both the opening and the
    // closing one.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
        path = TrimBlanks(path.substr(1, path.size() - 2));
    }
    if (path.empty()) {
        return path;
    }
    // Drive paths are settled before the separator tests below, which would otherwise put "\" in
    // front of "C:\x.exe".
    if (path.size() >= 2 && path[1] == L':') {
        return DevicePathOfHost(path);
    }
    if (IsSeparator(path[0])) {
        return path;
    }
    if (path.find_first_of(L"\\/") != std::wstring::npos) {
        return L"\\" + path;
    }
    return L"\\Windows\\" + path;
}

ShortcutError ParseShortcut(const char* bytes, size_t size, Shortcut* shortcut)
{
    *shortcut = Shortcut();
    if (size > kMaxShortcutBytes) {
        return ShortcutError::TooLong;
    }
    std::string text(bytes, size);
    // Trailing NUL bytes go together with blanks and line ends, so only a NUL with text after it
    // makes the file Binary.
    while (!text.empty() &&
           (text.back() == '\0' || text.back() == '\r' || text.back() == '\n' || IsBlank(text.back()))) {
        text.pop_back();
    }
    if (text.find('\0') != std::string::npos) {
        return ShortcutError::Binary;
    }
    size_t hash = text.find('#');
    if (hash == std::string::npos) {
        return ShortcutError::NoHash;
    }
    // The position of the first "#" is also the number of characters before it, so this enforces
    // one to four digits; a later "#" belongs to the target.
    if (hash == 0 || hash > 4) {
        return ShortcutError::BadCount;
    }
    for (size_t i = 0; i < hash; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return ShortcutError::BadCount;
        }
    }
    std::string rest = text.substr(hash + 1);
    std::string target;
    std::string parameters;
    if (!rest.empty() && rest[0] == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string::npos) {
            return ShortcutError::BadQuotes;
        }
        target = rest.substr(1, close - 1);
        // For 29#"\a.exe" -x, rest starts at the quote, close is 7, the target is \a.exe and the
        // parameters start after the blank, at "-x".
        parameters = rest.substr(SkipBlanks(rest, close + 1));
    } else {
        rest = rest.substr(SkipBlanks(rest, 0));
        // Without a program name to end at, blanks belong to the path.
        size_t end = ExeWordEnd(rest);
        if (end == std::string::npos) {
            end = rest.size();
        }
        target = rest.substr(0, end);
        parameters = rest.substr(SkipBlanks(rest, end));
    }
    target = TrimBlanks(target);
    if (target.empty()) {
        return ShortcutError::EmptyTarget;
    }
    if (target.size() > kMaxTargetChars) {
        return ShortcutError::TooLong;
    }
    // Filled in only once every check has passed; on an error the caller finds the empty shortcut
    // set at the start.
    shortcut->target = target;
    shortcut->parameters = parameters;
    return ShortcutError::None;
}

bool BuildOpenCommand(const std::wstring& command, const std::wstring& document, OpenCommand* result)
{
    *result = OpenCommand();
    std::wstring text = TrimBlanks(command);
    std::wstring program;
    size_t restAt = 0;
    if (!text.empty() && text[0] == L'"') {
        size_t close = text.find(L'"', 1);
        if (close == std::wstring::npos) {
            // A missing closing quote is tolerated here, unlike in ParseShortcut: everything after
            // the opening quote becomes the program and no parameters remain.
            program = text.substr(1);
            restAt = text.size();
        } else {
            program = text.substr(1, close - 1);
            restAt = close + 1;
        }
    } else {
        size_t end = UnquotedProgramEnd(text);
        program = text.substr(0, end);
        restAt = end;
    }
    program = TrimBlanks(program);
    if (program.empty()) {
        return false;
    }
    std::wstring rest = text.substr(SkipBlanks(text, restAt));
    std::wstring parameters;
    bool placed = false;
    // One pass from left to right, in which inserted text is not scanned again: a "%1" within the
    // document's path stays as it is, and "%%1" yields a literal "%1".
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == L'%' && i + 1 < rest.size()) {
            wchar_t next = rest[i + 1];
            if (next == L'1' || next == L'L' || next == L'l') {
                parameters += document;
                placed = true;
                ++i;
                continue;
            }
            if (next == L'%') {
                parameters += L'%';
                ++i;
                continue;
            }
            // "%*" is dropped without counting as a place for the document; other sequences, such
            // as "%2", are copied unchanged.
            if (next == L'*') {
                ++i;
                continue;
            }
        }
        parameters += rest[i];
    }
    if (!placed) {
        // Trimmed so that exactly one blank separates the parts: "-r " and "\a.txt" give "-r
        // \a.txt".
        parameters = TrimBlanks(parameters);
        parameters += parameters.empty() ? document : L" " + document;
    }
    result->program = program;
    result->parameters = parameters;
    return true;
}

TargetKind KindOf(const std::wstring& devicePath, bool isFolder)
{
    if (isFolder) {
        return TargetKind::Folder;
    }
    if (EndsWithNoCase(devicePath, L".lnk")) {
        return TargetKind::Shortcut;
    }
    if (EndsWithNoCase(devicePath, L".exe")) {
        return TargetKind::Program;
    }
    return TargetKind::Document;
}

std::wstring ClassOpenCommand(const std::wstring& fileClass, const ClassesReader& read)
{
    std::wstring name = TrimBlanks(fileClass);
    // Without this an unbound type would make the reader look up "\shell\open\command", a key that
    // names no class.
    if (name.empty()) {
        return std::wstring();
    }
    return read(name + L"\\shell\\open\\command");
}

std::wstring DocumentOpenCommand(const std::wstring& documentPath, const ClassesReader& read)
{
    std::wstring extension = ExtensionOf(documentPath);
    if (extension.size() < 2) {  // no extension, or a name ending in "."
        return std::wstring();
    }
    return ClassOpenCommand(read(extension), read);
}

bool CategoryEntryMatches(const std::wstring& entry, const std::wstring& programPath)
{
    std::wstring name = FileNameOf(TrimBlanks(entry));
    // For a quoted full path FileNameOf has already cut off the opening quote with the folder,
    // leaving only the closing one.
    if (name.size() >= 2 && name.back() == L'"') {
        name.pop_back();
    }
    // An entry ending in a separator has an empty file name and must match nothing.
    return !name.empty() && EqualsNoCase(name, FileNameOf(programPath));
}

bool HandOverFits(size_t length, size_t bufferBytes)
{
    const size_t capacity = bufferBytes / sizeof(wchar_t);
    // The capacity test guards the subtraction against wrapping at zero. With two-byte characters,
    // 240 bytes hold 120, so a length of 119 fits and 120 does not.
    return capacity > 0 && length <= capacity - 1;
}

HandOver HandOverOutcome(bool taken, bool refused)
{
    // Taken is tested first because both flags can be set, when a refusal was followed by a
    // successful try.
    if (taken) {
        return HandOver::Taken;
    }
    return refused ? HandOver::Refused : HandOver::Unasked;
}

bool SplitToolCommandLine(const std::wstring& line, std::wstring* target, std::wstring* parameters)
{
    // Tokens are separated by blanks; double quotes group blanks into a token
    // and are dropped. Backslashes are plain characters: they are the device's
    // path separators.
    std::vector<std::wstring> tokens;
    std::wstring token;
    // inToken tells an empty quoted argument from no argument at all: "" still makes a token,
    // though an empty first one is rejected below.
    bool quoted = false, inToken = false;
    for (wchar_t c : line) {
        if (c == L'"') {
            quoted = !quoted;
            inToken = true;
        } else if (IsBlank(c) && !quoted) {
            if (inToken) {
                tokens.push_back(token);
            }
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    // Ends the last token, which no blank follows; an unclosed quote likewise runs to the end of
    // the line.
    if (inToken) {
        tokens.push_back(token);
    }
    if (tokens.empty() || tokens[0].empty()) {
        return false;
    }
    *target = tokens[0];
    parameters->clear();
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (i > 1) {
            *parameters += L' ';
        }
        *parameters += tokens[i];
    }
    return true;
}

std::wstring SkipProgramName(const std::wstring& commandLine)
{
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        size_t close = commandLine.find(L'"', 1);
        at = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        // An unquoted name ends at the first blank, with no search for ".exe" as in open commands.
        while (at < commandLine.size() && !IsBlank(commandLine[at])) {
            ++at;
        }
    }
    return commandLine.substr(SkipBlanks(commandLine, at));
}

}  // namespace coshell
