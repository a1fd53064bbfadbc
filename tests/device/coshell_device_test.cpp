// The device shell on the test device: programs start with their command line,
// documents and shortcuts open, a running program gets its command line handed
// over (whole or not at all), and CoshGetCommandLine keeps to its buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <ostream>
#include <string>
#include <vector>

#include "coshell.h"
#include "device_support.h"

namespace {

using namespace devicetest;

// Keeps the low byte of each character, so it is right for ASCII alone: U+041F would come out as
// 0x1F. The tests with Cyrillic or accented names therefore spell those bytes by hand in the
// shortcut's body.
std::string Narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) {
        result += static_cast<char>(c);  // the tests' paths are ASCII
    }
    return result;
}

// Puts quotes around the text and escapes nothing inside it, so it suits paths, which cannot
// contain a quote.
std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// Gives a test its own folder, set up before the body and removed after it. The folder has two
// spellings: the device one starts at the root without a drive and is what the shell and the probe
// are given, and the host one is for the test's own file calls. Putting C: before a device path
// gives a path the host calls accept, which many tests below rely on.
class DeviceShell : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a half-made
    // folder.
    void SetUp() override {
        ASSERT_TRUE(PrepareTestFolder()) << "cannot set up " << Narrow(FolderHost());
    }
    void TearDown() override { RemoveTestFolder(); }

    // The leading backslash matters: without it the shell has to work out the root itself, which
    // RootRelativeTargetIsTakenFromTheRoot tests by cutting it off.
    std::wstring Probe() const { return FolderDevice() + L"\\coshprobe.exe"; }
    // An output file of the probe: the device spelling goes on its command line
    // (the probe runs in the device's root), the host spelling is for reading.
    std::wstring OutDevice(const wchar_t* name) const { return FolderDevice() + L"\\" + name; }
    std::wstring OutHost(const wchar_t* name) const { return FolderHost() + L"\\" + name; }

    // Looks by folder and file name. Copies of the probe that a test starts under another name, or
    // from a subfolder, are not what it asks for; those tests call ProcessesOf themselves.
    size_t RunningProbes() const { return ProcessesOf(FolderHost(), L"coshprobe.exe").size(); }
};

// --- programs ---------------------------------------------------------------

struct CommandTail {
    // Shown in test output through PrintTo; it plays no part in the command line.
    const char* name;
    // Appended straight after the closing quote of the output file, so a text that is not empty
    // has to bring its own leading blank.
    const wchar_t* text;  // follows the probe's output file on its command line
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct as raw bytes.
void PrintTo(const CommandTail& tail, std::ostream* os) {
    *os << tail.name;
}

// Texts that a shell which splits and rejoins its command line would damage: doubled blanks, inner
// quotes and blanks at the end. The row "one word" makes the probe's parameters the quoted path of
// start.txt followed by a blank and plain.
const CommandTail kCommandTails[] = {
    {"nothing more", L""},
    {"one word", L" plain"},
    {"blanks and quotes", L" two  blanks \"quoted text\" end"},
    {"a quoted page path", L" \"\\Nand Disk\\My Documents\\page01.vpg\""},
    {"Cyrillic", L" Кириллица и ё"},
    {"trailing blanks", L" trailing blanks   "},
    {"the no-front flag", L" -U"},
};

class ProgramStart : public DeviceShell, public testing::WithParamInterface<CommandTail> {};

// The probe writes the parameters it received into the file named first on its command line, and
// the test compares that text with the one passed, character for character.
TEST_P(ProgramStart, CommandLineArrivesExactly) {
    // A file left by an earlier row would satisfy the wait below before the new probe has written
    // anything.
    DeleteProbeOutput(OutHost(L"start.txt"));
    const std::wstring parameters = Quoted(OutDevice(L"start.txt")) + GetParam().text;
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), parameters.c_str()));
    // Waits for the file first, so that a probe which did not start is reported as such and not as
    // a wrong text.
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"start.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"start.txt")), parameters);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramStart, testing::ValuesIn(kCommandTails));

TEST_F(DeviceShell, RootRelativeTargetIsTakenFromTheRoot) {
    const std::wstring target = Probe().substr(1);  // "Nand Disk\CoshTest...\coshprobe.exe"
    const std::wstring parameters = Quoted(OutDevice(L"relative.txt")) + L" relative";
    ASSERT_TRUE(CoshExecute(nullptr, target.c_str(), parameters.c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"relative.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"relative.txt")), parameters);
}

TEST_F(DeviceShell, BareNameIsAProgramInWindows) {
    // The process id keeps the name apart from real programs in Windows and from another run of
    // the tests.
    const std::wstring name = L"coshbare" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring inWindows = L"C:\\Windows\\" + name;
    ASSERT_TRUE(CopyFileW((FolderHost() + L"\\coshprobe.exe").c_str(), inWindows.c_str(), FALSE));
    const std::wstring parameters = Quoted(OutDevice(L"bare.txt")) + L" bare";
    // From here on the checks are EXPECT, not ASSERT: a fatal failure would leave the test early
    // and the copy would stay in the Windows folder, which lies outside the folder that TearDown
    // removes.
    EXPECT_TRUE(CoshExecute(nullptr, name.c_str(), parameters.c_str()));
    EXPECT_TRUE(WaitFor([&] { return FileExists(OutHost(L"bare.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"bare.txt")), parameters);
    // The probe ends by itself once it has written its file.
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(L"C:\\windows", name.c_str()).empty(); }));
    // Windows refuses to delete a program file while its image is in use, and that can last a
    // moment beyond the end of the process, so the deletion is retried.
    EXPECT_TRUE(WaitFor([&] { return DeleteFileW(inWindows.c_str()) != FALSE; }));
}

// Covers null, empty and blank targets, one character over the limit, missing files, and files
// that exist but have no program. Those last two are really written, so that their failure comes
// from the type and not from a missing file.
TEST_F(DeviceShell, BadTargetsOpenNothing) {
    // One backslash, 116 letters and the four characters of .exe make 121, one more than the
    // longest target taken. The test with exactly 120 characters below holds the other side of
    // this limit.
    const std::wstring longTarget = L"\\" + std::wstring(116, L'a') + L".exe";  // 121 characters
    ASSERT_EQ(longTarget.size(), 121u);
    const std::wstring missingProgram = FolderDevice() + L"\\missing.exe";
    const std::wstring unbound = FolderDevice() + L"\\note.unbound-cosh-type";
    const std::wstring noExtension = FolderDevice() + L"\\README";
    ASSERT_TRUE(WriteBytes(L"C:" + unbound, "text"));
    ASSERT_TRUE(WriteBytes(L"C:" + noExtension, "text"));
    const std::wstring parameters = Quoted(OutDevice(L"bad.txt"));

    EXPECT_FALSE(CoshExecute(nullptr, nullptr, parameters.c_str()));
    EXPECT_FALSE(CoshExecute(nullptr, L"", parameters.c_str()));
    EXPECT_FALSE(CoshExecute(nullptr, L"   ", parameters.c_str()));
    EXPECT_FALSE(CoshExecute(nullptr, longTarget.c_str(), parameters.c_str()));
    EXPECT_FALSE(CoshExecute(nullptr, missingProgram.c_str(), parameters.c_str()));
    EXPECT_FALSE(CoshExecute(nullptr, (FolderDevice() + L"\\missing.txt").c_str(), nullptr));
    EXPECT_FALSE(CoshExecute(nullptr, unbound.c_str(), nullptr));
    EXPECT_FALSE(CoshExecute(nullptr, noExtension.c_str(), nullptr));
    // The FALSE results alone would not show that nothing was started, so the processes are
    // counted as well.
    EXPECT_EQ(RunningProbes(), 0u);
}

TEST_F(DeviceShell, TargetOfExactly120CharactersIsTaken) {
    // Pad the folder part so that the whole path is 120 characters long.
    std::wstring folder = FolderHost() + L"\\";
    // The length of everything but the padding: the folder, one backslash, and the 14 characters
    // of the last part. With a folder of 40 characters this is 55, the padding is 65, and 40 + 1 +
    // 65 + 14 gives 120.
    const size_t fixed = FolderDevice().size() + 1 + std::wstring(L"\\coshprobe.exe").size();
    // The subtraction below is unsigned and would wrap to a huge length if the folder were too
    // long; this also keeps the padding from being empty.
    ASSERT_LT(fixed, 120u);
    const std::wstring padding(120 - fixed, L'p');
    ASSERT_TRUE(CreateDirectoryW((folder + padding).c_str(), nullptr));
    const std::wstring target = FolderDevice() + L"\\" + padding + L"\\coshprobe.exe";
    ASSERT_EQ(target.size(), 120u);
    ASSERT_TRUE(CopyFileW((FolderHost() + L"\\coshprobe.exe").c_str(), (L"C:" + target).c_str(), FALSE));
    const std::wstring parameters = Quoted(OutDevice(L"long.txt"));
    ASSERT_TRUE(CoshExecute(nullptr, target.c_str(), parameters.c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"long.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"long.txt")), parameters);
    // This probe runs from the padded subfolder, so it is looked for there. Waiting for its end
    // matters because TearDown cannot delete the file of a running program.
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(folder + padding, L"coshprobe.exe").empty(); }));
}

// --- documents ----------------------------------------------------------------

class DocumentBinding : public DeviceShell {
protected:
    // The base part comes first, since the document is written into the folder it prepares. The
    // process id in the extension and the class name keeps them clear of real bindings in the
    // registry, so a test starts with its type unbound.
    void SetUp() override {
        DeviceShell::SetUp();
        extension_ = L".coshdoc" + std::to_wstring(GetCurrentProcessId());
        fileClass_ = L"coshdoc" + std::to_wstring(GetCurrentProcessId()) + L"file";
        // The name has a blank in it on purpose: the tests see whether the path reaches the
        // program whole, with and without quotes around %1.
        document_ = FolderDevice() + L"\\my notes" + extension_;
        ASSERT_TRUE(WriteBytes(L"C:" + document_, "a document"));
    }
    // The registry keys outlive the process, so they are removed here whatever the test did. The
    // results are ignored because a test may have made no binding or already deleted one.
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, fileClass_.c_str());
        DeviceShell::TearDown();
    }
    // Builds the usual two-step binding: the extension's default value names a file class, and the
    // default value of that class's shell\open\command is the command line, in which %1 stands for
    // the document. Binding again overwrites the command.
    bool Bind(const std::wstring& command) {
        return SetDefault(extension_, fileClass_) && SetDefault(fileClass_ + L"\\shell\\open\\command", command);
    }
    // Creates the key with its parents if needed, or opens an existing one, and sets its unnamed
    // value.
    static bool SetDefault(const std::wstring& path, const std::wstring& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        // The null name selects the default value. The size is in bytes and counts the terminator:
        // a text of 2 characters is stored as 6 bytes.
        LONG status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        // The status is kept first so that the key is closed on failure too.
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    std::wstring extension_;
    std::wstring fileClass_;
    std::wstring document_;
};

TEST_F(DocumentBinding, OpensWithTheBoundProgram) {
    // Shows that the success further down comes from the binding made here and not from one
    // already on the device.
    ASSERT_FALSE(CoshExecute(nullptr, document_.c_str(), nullptr)) << "opened before any binding";
    // %1 has no quotes here, and the expected text has none either: the shell puts the path in as
    // it is, blank included, and adds no quotes of its own.
    ASSERT_TRUE(Bind(Quoted(Probe()) + L" " + Quoted(OutDevice(L"doc.txt")) + L" %1"));
    ASSERT_TRUE(CoshExecute(nullptr, document_.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"doc.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"doc.txt")), Quoted(OutDevice(L"doc.txt")) + L" " + document_);
}

// Uses one document with two commands in turn and then none, so a shell that kept the first
// command it read would write to first.txt again or still open the document at the end.
TEST_F(DocumentBinding, ChangedBindingTakesEffectAtOnce) {
    ASSERT_TRUE(Bind(Quoted(Probe()) + L" " + Quoted(OutDevice(L"first.txt")) + L" \"%1\""));
    ASSERT_TRUE(CoshExecute(nullptr, document_.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"first.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"first.txt")), Quoted(OutDevice(L"first.txt")) + L" " + Quoted(document_));

    // Unquoted program path with blanks, as a hand-written binding might be.
    ASSERT_TRUE(Bind(Probe() + L" " + Quoted(OutDevice(L"second.txt")) + L" -open %1"));
    ASSERT_TRUE(CoshExecute(nullptr, document_.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"second.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"second.txt")), Quoted(OutDevice(L"second.txt")) + L" -open " + document_);

    // The extension still names the class, but the class is gone, so the lookup breaks off at its
    // second step.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, fileClass_.c_str());
    EXPECT_FALSE(CoshExecute(nullptr, document_.c_str(), nullptr)) << "opened after the binding was removed";
}

TEST_F(DocumentBinding, BindingToAMissingProgramOpensNothing) {
    ASSERT_TRUE(Bind(Quoted(FolderDevice() + L"\\nothing here.exe") + L" %1"));
    EXPECT_FALSE(CoshExecute(nullptr, document_.c_str(), nullptr));
}

// --- shortcuts ----------------------------------------------------------------

TEST_F(DeviceShell, ShortcutIsFollowedWithItsParameters) {
    // A shortcut is a number, a hash and a command line. Here the number is the true length of the
    // command line; most other tests write 29 whatever the length, so the shell must not cut or
    // refuse the text by it.
    const std::string body = "\"" + Narrow(Probe()) + "\" \"" + Narrow(OutDevice(L"lnk.txt")) + "\" from shortcut";
    const std::wstring shortcut = FolderDevice() + L"\\Probe.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, std::to_string(body.size()) + "#" + body));
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"lnk.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"lnk.txt")), Quoted(OutDevice(L"lnk.txt")) + L" from shortcut");
}

TEST_F(DeviceShell, CallersParametersReplaceTheShortcuts) {
    const std::string body = "\"" + Narrow(Probe()) + "\" \"" + Narrow(OutDevice(L"unused.txt")) + "\"";
    const std::wstring shortcut = FolderDevice() + L"\\Probe.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#" + body));
    const std::wstring parameters = Quoted(OutDevice(L"caller.txt")) + L" from caller";
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), parameters.c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"caller.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"caller.txt")), parameters);
    EXPECT_FALSE(FileExists(OutHost(L"unused.txt")));
}

TEST_F(DeviceShell, ShortcutChainsAreFollowedButLoopsEnd) {
    // The home screen's own form: count 29, quoted target, no parameters.
    const std::wstring second = FolderDevice() + L"\\second.lnk";
    const std::wstring first = FolderDevice() + L"\\first.lnk";
    const std::string body = "\"" + Narrow(Probe()) + "\" \"" + Narrow(OutDevice(L"chain.txt")) + "\" chained";
    ASSERT_TRUE(WriteBytes(L"C:" + second, "29#" + body));
    // The first shortcut carries no parameters, so those of the second, at the end of the chain,
    // are the ones expected.
    ASSERT_TRUE(WriteBytes(L"C:" + first, "29#\"" + Narrow(second) + "\""));
    ASSERT_TRUE(CoshExecute(nullptr, first.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"chain.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"chain.txt")), Quoted(OutDevice(L"chain.txt")) + L" chained");

    // A shortcut to itself, then a pair pointing at each other: the pair would get past a check
    // that compares a target only with the shortcut just read. Both calls must return FALSE;
    // without an end to the following, the test would hang here.
    const std::wstring self = FolderDevice() + L"\\self.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + self, "29#\"" + Narrow(self) + "\""));
    EXPECT_FALSE(CoshExecute(nullptr, self.c_str(), nullptr));
    const std::wstring ping = FolderDevice() + L"\\ping.lnk";
    const std::wstring pong = FolderDevice() + L"\\pong.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + ping, "29#" + Narrow(pong)));
    ASSERT_TRUE(WriteBytes(L"C:" + pong, "29#" + Narrow(ping)));
    EXPECT_FALSE(CoshExecute(nullptr, ping.c_str(), nullptr));
}

TEST_F(DeviceShell, ShortcutInTheDevicesCodePageNamesACyrillicProgram) {
    // "\...\Проба.exe" with the parameter "Кир", in code page 1251.
    ASSERT_TRUE(
        CopyFileW((FolderHost() + L"\\coshprobe.exe").c_str(), (FolderHost() + L"\\Проба.exe").c_str(), FALSE));
    // The letters are written as bytes because Narrow would cut them wrongly. The dot after the
    // last escape ends it; a letter from a to f or a digit there would be read as part of the
    // number.
    const std::string body = "\"" + Narrow(FolderDevice()) + "\\\xCF\xF0\xEE\xE1\xE0.exe\" \"" +
                             Narrow(OutDevice(L"cyrillic.txt")) + "\" \xCA\xE8\xF0";
    const std::wstring shortcut = FolderDevice() + L"\\Проба.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#" + body));
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"cyrillic.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"cyrillic.txt")), Quoted(OutDevice(L"cyrillic.txt")) + L" Кир");
    // The copy runs under its own name, so RunningProbes would miss it. It has to end before
    // TearDown can delete its file.
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(FolderHost(), L"Проба.exe").empty(); }));
}

TEST_F(DeviceShell, ShortcutFromTheEarlierCodePageStillOpens) {
    // Written when the device's code page was 1252: "Café.exe" (é is 0xE9,
    // in 1251 the letter й). Only the earlier reading names a file.
    ASSERT_TRUE(
        CopyFileW((FolderHost() + L"\\coshprobe.exe").c_str(), (FolderHost() + L"\\Café.exe").c_str(), FALSE));
    // Read in 1251 this path ends in Cafй.exe, which does not exist, so the shell has to try the
    // earlier code page before it gives up.
    const std::string body = "\"" + Narrow(FolderDevice()) + "\\Caf\xE9.exe\" \"" +
                             Narrow(OutDevice(L"earlier.txt")) + "\"";
    const std::wstring shortcut = FolderDevice() + L"\\Cafe.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#" + body));
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"earlier.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"earlier.txt")), Quoted(OutDevice(L"earlier.txt")));
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(FolderHost(), L"Café.exe").empty(); }));
}

// The bytes come from a function because the probe's path is known only while a test runs. The
// lambdas below capture nothing, which lets them convert to this plain function pointer.
struct BadShortcut {
    const char* name;
    std::string (*bytes)(const std::string& probeCall);
};

// Most rows hold a complete call of the probe and spoil one thing about it, so a shell that read
// them leniently would really start a program. The row "missing closing quote" keeps the text up
// to the target's second quote. In "overlong target" the path is 1 + 130 + 4 = 135 characters,
// over the limit of 120.
const BadShortcut kBadShortcuts[] = {
    {"no hash", [](const std::string& call) { return "29" + call; }},
    {"bare command", [](const std::string& call) { return call; }},
    {"no count", [](const std::string& call) { return "#" + call; }},
    {"count not a number", [](const std::string& call) { return "2x#" + call; }},
    {"count too long", [](const std::string& call) { return "123456#" + call; }},
    {"empty file", [](const std::string&) { return std::string(); }},
    {"empty target", [](const std::string&) { return std::string("29#\"\""); }},
    {"nothing after hash", [](const std::string&) { return std::string("29#"); }},
    {"missing closing quote", [](const std::string& call) { return "29#" + call.substr(0, call.find('"', 1)); }},
    {"NUL inside", [](const std::string& call) { return "29#" + call.substr(0, 5) + std::string(1, '\0') + call.substr(5); }},
    {"overlong target", [](const std::string&) { return "29#\"\\" + std::string(130, 'x') + ".exe\""; }},
    {"overlong file", [](const std::string& call) { return "29#" + call + " " + std::string(3000, 'p'); }},
};

void PrintTo(const BadShortcut& shortcut, std::ostream* os) {
    *os << shortcut.name;
}

class MalformedShortcut : public DeviceShell, public testing::WithParamInterface<BadShortcut> {};

TEST_P(MalformedShortcut, OpensNothing) {
    const std::string call = "\"" + Narrow(Probe()) + "\" \"" + Narrow(OutDevice(L"bad.txt")) + "\"";
    const std::wstring shortcut = FolderDevice() + L"\\bad.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, GetParam().bytes(call)));
    EXPECT_FALSE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    // The caller's parameters would replace the shortcut's own, but they must not rescue a file
    // whose form is wrong.
    EXPECT_FALSE(CoshExecute(nullptr, shortcut.c_str(), L"with parameters"));
    // CreateProcess returns once the process exists, so a started probe shows.
    EXPECT_EQ(RunningProbes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedShortcut, testing::ValuesIn(kBadShortcuts));

TEST_F(DeviceShell, UnreadableShortcutOpensNothing) {
    const std::wstring shortcut = FolderDevice() + L"\\locked.lnk";
    const std::string body = "\"" + Narrow(Probe()) + "\" \"" + Narrow(OutDevice(L"locked.txt")) + "\"";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#" + body));
    // Share mode 0 makes any other attempt to open the file fail while this handle is held, so the
    // shell meets a shortcut that exists and cannot be read.
    HANDLE lock = CreateFileW((L"C:" + shortcut).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    // Closed before the last checks, since TearDown could not delete the file while it is held
    // open.
    CloseHandle(lock);
    EXPECT_EQ(RunningProbes(), 0u);
    EXPECT_FALSE(CoshExecute(nullptr, (FolderDevice() + L"\\absent.lnk").c_str(), nullptr));
}

TEST_F(DeviceShell, ShortcutToAMissingTargetOpensNothing) {
    const std::wstring shortcut = FolderDevice() + L"\\gone.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#\"" + Narrow(FolderDevice()) + "\\gone.exe\""));
    EXPECT_FALSE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
}

// --- a program that already runs ------------------------------------------------

class RunningProgram : public DeviceShell {
protected:
    // Leaves one probe running with a window, which the tests then address by starting the same
    // program again. The order counts: were the test to go on before the window exists, there
    // would be nothing to take the parameters.
    void SetUp() override {
        DeviceShell::SetUp();
        DeleteProbeOutput(OutHost(L"running.txt"));
        const std::wstring parameters = Quoted(OutDevice(L"running.txt")) + L" /window";
        ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), parameters.c_str()));
        // The probe writes its file once its window exists.
        ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt")); }));
        // The starting point for the tests, which expect the count still to be 1 after the
        // hand-over.
        ASSERT_EQ(RunningProbes(), 1u);
    }

    // Gives back an empty text when the file cannot be read in time, which looks the same as an
    // empty hand-over. For that reason the tests first assert that the file exists.
    std::wstring HandedOver() {
        std::wstring text;
        WaitFor([&] { return ReadText(OutHost(L"running.txt.b000"), &text); });
        return text;
    }
};

TEST_F(RunningProgram, GetsTheParametersInsteadOfASecondCopy) {
    const std::wstring parameters = L"second \"text\" here";
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), parameters.c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt.b000")); }));
    EXPECT_EQ(HandedOver(), parameters);
    EXPECT_FALSE(FileExists(OutHost(L"running.txt.b000-failed")));
    EXPECT_EQ(RunningProbes(), 1u);
}

// The program was started by its path from the root; here it is named with a drive and in
// capitals. The shell must see both as one program, or a second probe would run.
TEST_F(RunningProgram, TargetSpellingDoesNotMatter) {
    std::wstring upper = Probe();
    for (wchar_t& c : upper) {
        c = static_cast<wchar_t>(towupper(c));
    }
    ASSERT_TRUE(CoshExecute(nullptr, (L"C:" + upper).c_str(), L"upper case"));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt.b000")); }));
    EXPECT_EQ(HandedOver(), L"upper case");
    EXPECT_EQ(RunningProbes(), 1u);
}

// A null parameter text must still be delivered: the probe's file has to appear, with nothing in
// it.
TEST_F(RunningProgram, NoParametersHandOverAnEmptyText) {
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt.b000")); }));
    EXPECT_EQ(HandedOver(), L"");
    EXPECT_EQ(RunningProbes(), 1u);
}

TEST_F(RunningProgram, LongTextArrivesWhole) {
    std::wstring parameters;
    for (int i = 0; i < 60; ++i) {
        // Ten words of 6 characters and fifty of 7, blanks included, make 410 characters, and the
        // text ends in a blank that must arrive too.
        parameters += L"word" + std::to_wstring(i) + L" ";
    }
    ASSERT_GT(parameters.size(), 300u);
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), parameters.c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt.b000")); }));
    EXPECT_EQ(HandedOver(), parameters);
}

TEST_F(RunningProgram, ShortcutToItHandsOverTheShortcutsParameters) {
    const std::wstring shortcut = FolderDevice() + L"\\running.lnk";
    ASSERT_TRUE(WriteBytes(L"C:" + shortcut, "29#\"" + Narrow(Probe()) + "\" -page 3"));
    ASSERT_TRUE(CoshExecute(nullptr, shortcut.c_str(), nullptr));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"running.txt.b000")); }));
    // The blank between the closing quote and the parameters is a separator and is not handed
    // over.
    EXPECT_EQ(HandedOver(), L"-page 3");
    EXPECT_EQ(RunningProbes(), 1u);
}

TEST_F(DeviceShell, HiddenMainWindowGetsTheHandOver) {
    DeleteProbeOutput(OutHost(L"hidden.txt"));
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), (Quoted(OutDevice(L"hidden.txt")) + L" /hidden").c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"hidden.txt")); }));
    ASSERT_TRUE(CoshExecute(nullptr, Probe().c_str(), L"to the hidden window"));
    std::wstring text;
    EXPECT_TRUE(WaitFor([&] { return ReadText(OutHost(L"hidden.txt.b000"), &text); }));
    EXPECT_EQ(text, L"to the hidden window");
    EXPECT_EQ(RunningProbes(), 1u);
}

TEST_F(DeviceShell, ProgramRunningWithoutWindowIsStartedAgain) {
    // A copy without any window cannot take a command line: the shell starts
    // the program anew.
    const std::wstring spare = FolderDevice() + L"\\coshspare.exe";
    PROCESS_INFORMATION windowless = {};
    // Started directly and not through the shell, to have a running copy that the shell has to
    // find for itself.
    ASSERT_TRUE(Start(L"C:" + spare, Quoted(OutDevice(L"windowless.txt")) + L" /windowless", &windowless));
    // Closing the handles does not end the process; it goes on running without a window.
    CloseHandle(windowless.hThread);
    CloseHandle(windowless.hProcess);
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"windowless.txt")); }));
    ASSERT_TRUE(CoshExecute(nullptr, spare.c_str(), (Quoted(OutDevice(L"again.txt")) + L" again").c_str()));
    ASSERT_TRUE(WaitFor([&] { return FileExists(OutHost(L"again.txt")); }));
    EXPECT_EQ(WaitForText(OutHost(L"again.txt")), Quoted(OutDevice(L"again.txt")) + L" again");
}

// --- the hand-over inside one process ----------------------------------------------

// The test program itself is the running program: it has a main window and
// asks the device shell to start itself. Should the shell wrongly start a
// second copy, the text it passes makes that copy only list its tests.
const wchar_t kHarmless[] = L"--gtest_list_tests ";

// The window belongs to the thread that calls CoshExecute, and no test runs a message loop. The
// message therefore has to be handled inside the CoshExecute call, where WindowProc fills the
// table in copies, and the test reads the table once the call has returned.
class OwnWindow : public testing::Test {
protected:
    // Room for the largest buffer a test hands over (the home screen's 240
    // bytes), with guard characters behind the smaller ones.
    static constexpr size_t kGuardedChars = 128;

    // One request for the command line: the test sets bufferBytes, and WindowProc fills in the
    // rest. bufferBytes must not exceed the 256 bytes of buffer, or the call could write past it.
    struct Copy {
        DWORD bufferBytes;
        BOOL result;
        wchar_t buffer[kGuardedChars];
    };

    // Static because WindowProc gets no test object. It points at a local table of the running
    // test, so it must be null once that test is over.
    static std::vector<Copy>* copies;
    static LPARAM lastCookie;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // With no table set, the message goes to the default procedure like any other.
        if (message == WM_COSH_COMMANDLINE && copies) {
            lastCookie = lParam;
            // The buffers are served one after another from the same cookie, so a failed or
            // successful read must not use the text up.
            for (Copy& copy : *copies) {
                for (wchar_t& c : copy.buffer) {
                    // A value the test texts do not contain, so a character that was written can
                    // be told from one left alone.
                    c = 0xCCCC;
                }
                copy.result = CoshGetCommandLine(window, lParam, copy.buffer, copy.bufferBytes);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void SetUp() override {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        // The result is not looked at: the class stays registered after the first test, so later
        // calls fail and the window is made from the existing class.
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CoshOwnWindowTest";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"CoshOwnWindowTest", L"own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 60, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
        self_ = path;
        // A longer path would be refused as a target, and the tests would then fail for a reason
        // that has nothing to do with the hand-over.
        ASSERT_LE(self_.size(), 120u) << "the test program's path is too long to be a target";
    }
    void TearDown() override {
        // The table was a local of the test body and no longer exists, so the pointer is dropped
        // before the window gets its last messages.
        copies = nullptr;
        DestroyWindow(window_);
    }

    HWND window_ = nullptr;
    std::wstring self_;
};

std::vector<OwnWindow::Copy>* OwnWindow::copies = nullptr;
LPARAM OwnWindow::lastCookie = 0;

TEST_F(OwnWindow, TextIsCopiedWholeOrNotAtAll) {
    const std::wstring text = kHarmless + std::wstring(L"abcdefghijklmnopqrstuvwxyz");  // 45 characters
    // Chosen around the limits: nothing, half a character, one character, odd sizes, and the step
    // from 90 to 92 bytes. The largest must stay within kGuardedChars.
    const DWORD sizes[] = {0, 1, 2, 3, 10, 11, 54, 90, 91, 92, 120};  // 92 bytes hold 45 and the end
    std::vector<Copy> table(ARRAYSIZE(sizes));
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].bufferBytes = sizes[i];
    }
    copies = &table;
    // One buffer took the text, so the hand-over happened.
    ASSERT_TRUE(CoshExecute(window_, self_.c_str(), text.c_str()));
    ASSERT_NE(lastCookie, 0);

    for (const Copy& copy : table) {
        SCOPED_TRACE(testing::Message() << "buffer of " << copy.bufferBytes << " bytes");
        // The division drops an odd byte: 91 bytes hold 45 characters, which leaves no room for
        // the end of a 45-character text, while 92 bytes hold 46 and succeed.
        const size_t capacity = copy.bufferBytes / sizeof(wchar_t);
        // How many characters the call was entitled to change: 46 on success, 1 for the empty
        // text, 0 when not even the end fits. The guard check starts from here.
        size_t written = 0;
        if (capacity > text.size()) {
            EXPECT_TRUE(copy.result);
            EXPECT_EQ(std::wstring(copy.buffer, text.size()), text);
            EXPECT_EQ(copy.buffer[text.size()], L'\0');
            written = text.size() + 1;
        } else {
            // Never a cut text: an empty one, where there is room for that.
            EXPECT_FALSE(copy.result);
            if (capacity > 0) {
                EXPECT_EQ(copy.buffer[0], L'\0');
                written = 1;
            }
        }
        // Nothing beyond what was written was touched.
        for (size_t i = written; i < kGuardedChars; ++i) {
            ASSERT_EQ(copy.buffer[i], 0xCCCC) << "written at character " << i;
        }
    }
}

TEST_F(OwnWindow, TextTooLongForTheProgramsBufferFailsTheHandOver) {
    // The home screen's path buffer: 240 bytes, 119 characters and the end.
    std::vector<Copy> table(1);
    table[0].bufferBytes = 240;
    ASSERT_LE(table[0].bufferBytes, sizeof(table[0].buffer));
    copies = &table;
    // kHarmless has 19 characters, so 100 letters bring the text to 119, which with its end fills
    // the 120 characters of the buffer exactly.
    const std::wstring fits = kHarmless + std::wstring(119 - 19, L'f');
    ASSERT_EQ(fits.size(), 119u);
    EXPECT_TRUE(CoshExecute(window_, self_.c_str(), fits.c_str()));
    EXPECT_TRUE(table[0].result);

    const std::wstring tooLong = fits + L"g";
    // The window did get the message, but its read failed, and the caller must learn of that
    // through FALSE. The buffer still holds the earlier text's length of room, yet is left with an
    // empty text and not the first 119 characters.
    EXPECT_FALSE(CoshExecute(window_, self_.c_str(), tooLong.c_str()));
    EXPECT_FALSE(table[0].result);
    EXPECT_EQ(table[0].buffer[0], L'\0');
}

// A cookie is good only while its message is being handled. The first read, inside CoshExecute,
// succeeds; the same value asked for after the return must give nothing.
TEST_F(OwnWindow, CookieIsGoneOnceTheMessageIsHandled) {
    std::vector<Copy> table(1);
    table[0].bufferBytes = sizeof(table[0].buffer);
    copies = &table;
    const std::wstring text = kHarmless + std::wstring(L"-U");
    ASSERT_TRUE(CoshExecute(window_, self_.c_str(), text.c_str()));
    ASSERT_TRUE(table[0].result);
    EXPECT_EQ(std::wstring(table[0].buffer), text);

    wchar_t buffer[16];
    // Makes the check below mean something: the end of text must have been written by the failing
    // call.
    buffer[0] = L'x';
    EXPECT_FALSE(CoshGetCommandLine(window_, lastCookie, buffer, sizeof(buffer)));
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(CommandLine, UnknownCookieGivesNothing) {
    wchar_t buffer[8];
    for (wchar_t& c : buffer) {
        c = L'x';
    }
    // Only 3 of the 8 characters are offered, so the first becomes the end of an empty text and
    // the fourth must keep its x.
    EXPECT_FALSE(CoshGetCommandLine(nullptr, 0x12345678, buffer, 3 * sizeof(wchar_t)));
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(buffer[3], L'x');
    EXPECT_FALSE(CoshGetCommandLine(nullptr, 0, buffer, sizeof(buffer)));
    // A null buffer with a size that claims room must be refused without being written to.
    EXPECT_FALSE(CoshGetCommandLine(nullptr, 0x12345678, nullptr, 100));
}

}  // namespace
