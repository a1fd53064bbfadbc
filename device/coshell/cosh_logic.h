// The device shell's decisions that need no system call: how a target names a
// file, what a shortcut file says, and how a file type's open command becomes a
// program and its command line. Plain C++ so that it is tested on its own.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace coshell {

// The longest target the device shell takes, in characters (a path buffer of
// the device holds 120).
constexpr size_t kMaxTargetChars = 120;

// How many shortcuts lead to one another before the shell gives up.
constexpr int kMaxShortcutDepth = 4;

// Largest shortcut file read; anything longer is not a shortcut.
constexpr size_t kMaxShortcutBytes = 1024;

// ASCII-only case folding: file names on the device compare without regard to
// case, and every name the shell itself tests (".exe", ".lnk") is ASCII.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix);

// The file name of a path: the text after its last "\" (or "/"), the whole
// text when there is none.
std::wstring FileNameOf(const std::wstring& path);

// The extension of a path's file name with its dot (".txt"), or empty.
std::wstring ExtensionOf(const std::wstring& path);

// Turns a target as callers and the registry hold it into a full device path:
//   "\Nand Disk\x.exe"  stays as it is;
//   "C:\Nand Disk\x.exe" loses the device's drive (C: is the device's root);
//   "Windows\menu.exe"   is taken from the root: "\Windows\menu.exe";
//   "menu.exe"           is a program of the device's "\Windows" folder.
// Surrounding double quotes and blanks are dropped. Other drives ("D:\x") are
// kept as they are. Returns an empty string for an empty target.
std::wstring ResolveTarget(const std::wstring& target);

// A device path's host form and the reverse, for the kernel calls whatever
// the caller's current drive: host_path.h.

// A device shortcut file: single-byte text NN#"target" optionally followed by
// a blank and the parameters, or NN#target without quotes (then the target
// runs to the first ".exe" that ends a word, as in open commands below, and
// the rest are the parameters; without such an ".exe" the whole rest is the
// target). NN is one to four decimal
// digits. The device writes a character count there, but the home screen's
// own shortcuts always say 29 whatever the target's length, so the number
// only has to be a number; its value is not compared with the text. Trailing
// blanks and line ends are ignored.
struct Shortcut {
    std::string target;      // single-byte text, as in the file
    std::string parameters;  // empty when the shortcut has none
};

enum class ShortcutError {
    None,
    TooLong,      // the file, or the target, exceeds the limits
    NoHash,       // no "#" after the count
    BadCount,     // no count, or not a decimal number
    EmptyTarget,  // nothing (or only quotes) after "#"
    BadQuotes,    // an opening quote without its closing one
    Binary,       // a NUL byte inside the text
};

ShortcutError ParseShortcut(const char* bytes, size_t size, Shortcut* shortcut);

// An open command of a file type ("Folder\shell\open\command" and the like)
// split into the program and the command line it receives. The program part
// is the first token: quoted ("\"\Program Disk\Editor.exe\" %1"), or unquoted,
// then it runs to the first ".exe" that ends a word (paths with blanks work
// without quotes) or else to the first blank. In the rest, every "%1" becomes
// the document's path; a command without "%1" gets the path appended after a
// blank. "%%" stands for one percent sign.
struct OpenCommand {
    std::wstring program;
    std::wstring parameters;
};

// False when the command has no program.
bool BuildOpenCommand(const std::wstring& command, const std::wstring& document, OpenCommand* result);

// What a target is, by its path and whether it names an existing folder: a
// folder wins over any name; then ".lnk" and ".exe" (without regard to case);
// anything else is a document.
enum class TargetKind { Folder, Shortcut, Program, Document };
TargetKind KindOf(const std::wstring& devicePath, bool isFolder);

// Reads the default value of a key under HKEY_CLASSES_ROOT; empty when the key
// or the value is missing.
using ClassesReader = std::function<std::wstring(const std::wstring& keyPath)>;

// The open command of a file class: the default value of
// class\shell\open\command. Empty when there is none or the class is empty.
std::wstring ClassOpenCommand(const std::wstring& fileClass, const ClassesReader& read);

// The open command bound to a document's file type in the two-key form: the
// key ".ext" names the file class, the class carries the command. Empty when
// the document has no extension or the type is not bound.
std::wstring DocumentOpenCommand(const std::wstring& documentPath, const ClassesReader& read);

// Whether an entry of the category list names the program at path: compared
// by file name, without regard to case, whether the entry holds a file name or
// a full path.
bool CategoryEntryMatches(const std::wstring& entry, const std::wstring& programPath);

// A command line handed over to a running program is copied whole or not at
// all: a cut one would name another file. Whether text of length characters
// and its terminator fit a receiving buffer of bufferBytes bytes.
bool HandOverFits(size_t length, size_t bufferBytes);

// What the caller of a hand-over learns from what the running program did
// with the text: it took it whole (also after first trying too small a
// buffer), it only found it too long for its buffer, or it never asked for it
// (a program that takes no command lines: its window got the message, so the
// hand-over stands).
enum class HandOver { Taken, Refused, Unasked };
HandOver HandOverOutcome(bool taken, bool refused);

// The parts of a command line "TARGET PARAMS..." as cosh.exe receives it after
// its own name: TARGET is the first argument, PARAMS the further arguments
// joined by single blanks, each without the double quotes that grouped it (the
// host's shell hands "\Nand Disk\x y.vpg" to cosh.exe in quotes; the program
// started gets the bare text). False when there is no target.
bool SplitToolCommandLine(const std::wstring& line, std::wstring* target, std::wstring* parameters);

// The process command line without its program name, as a program's WinMain
// receives it: the first token (quoted or not) and the blanks after it removed.
std::wstring SkipProgramName(const std::wstring& commandLine);

}  // namespace coshell
