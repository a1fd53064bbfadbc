// The device shell's text rules (device/coshell/cosh_logic.cpp): shortcut
// files, targets, open commands and command lines, from any bytes. The
// shortcut parser takes the bytes as they are; the wide-text rules take them
// as UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cosh_logic.h"
#include "fuzz_check.h"
#include "host_path.h"

namespace {

std::wstring Wide(const uint8_t* data, size_t size)
{
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace coshell;
    Shortcut shortcut;
    const ShortcutError error = ParseShortcut(reinterpret_cast<const char*>(data), size, &shortcut);
    if (error == ShortcutError::None) {
        FUZZ_CHECK(size <= kMaxShortcutBytes);
        FUZZ_CHECK(!shortcut.target.empty() && shortcut.target.size() <= kMaxTargetChars);
        FUZZ_CHECK(shortcut.target.find('\0') == std::string::npos);
        FUZZ_CHECK(shortcut.parameters.size() <= size);
    }

    const std::wstring text = Wide(data, size);
    const size_t half = text.size() / 2;
    const std::wstring first = text.substr(0, half), second = text.substr(half);

    const std::wstring resolved = ResolveTarget(text);
    // A device path ("\x", not "\\server") comes back from its host name.
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (!resolved.empty() && separator(resolved[0]) && !(resolved.size() > 1 && separator(resolved[1])))
        FUZZ_CHECK(DevicePathOfHost(HostPathOfDevice(resolved)) == resolved);
    FileNameOf(text);
    ExtensionOf(text);
    EqualsNoCase(first, second);
    EndsWithNoCase(first, second);
    KindOf(resolved, size % 2 != 0);
    CategoryEntryMatches(first, second);

    OpenCommand command;
    if (BuildOpenCommand(first, second, &command))
        FUZZ_CHECK(!command.program.empty());
    const ClassesReader read = [&](const std::wstring& key) { return key.size() % 3 == 0 ? second : first; };
    ClassOpenCommand(first, read);
    DocumentOpenCommand(text, read);

    std::wstring target, parameters;
    if (SplitToolCommandLine(text, &target, &parameters))
        FUZZ_CHECK(!target.empty());
    FUZZ_CHECK(SkipProgramName(text).size() <= text.size());
    FUZZ_CHECK(!HandOverFits(text.size(), text.size() * sizeof(wchar_t)));
    return 0;
}
