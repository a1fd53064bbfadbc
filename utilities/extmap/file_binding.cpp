/*
 * Turns a picker's result into an extension and a program path, and stores such a pair as a file
 * association in two registry keys. The extension's key names a file class, and the command key
 * below that class holds the command line. Both names are built from the extension without its
 * dot, so the two writes agree on the class.
 */
#include "file_binding.h"

#include "scoped_win.h"

namespace extmap {

namespace {

// A key under HKEY_CLASSES_ROOT, made when it is missing.
class CreatedKey {
public:
    // When creation fails, key_ stays empty, so callers check get() before they use existed() or
    // SetDefault().
    explicit CreatedKey(const std::wstring& name)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition_) == ERROR_SUCCESS)
            key_.reset(key);
    }

    HKEY get() const { return key_.get(); }
    bool existed() const { return disposition_ == REG_OPENED_EXISTING_KEY; }

    // The key's default value, stored with its terminating NUL.
    bool SetDefault(const std::wstring& text) const
    {
        // The size is in bytes and counts the NUL: "txtdata" has 7 characters, so (7 + 1) * 2 =
        // 16.
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
               ERROR_SUCCESS;
    }

private:
    ScopedRegKey key_;
    DWORD disposition_ = 0;
};

// The text of the picker's buffer from offset on, never read past the buffer's
// end nor past its first terminator.
std::wstring TextFrom(const OPENFILENAMEW& request, size_t offset)
{
    if (!request.lpstrFile || offset >= request.nMaxFile)
        return std::wstring();
    size_t end = 0;
    while (end < request.nMaxFile && request.lpstrFile[end] != L'\0')
        ++end;
    // An offset on the terminator or behind it has no text left, which also keeps end - offset
    // from wrapping around.
    if (offset >= end)
        return std::wstring();
    return std::wstring(request.lpstrFile + offset, end - offset);
}

}  // namespace

bool IsRefusedExtension(const std::wstring& extension)
{
    return extension == L"exe" || extension == L"dll";
}

std::wstring ExtensionKeyOf(const std::wstring& extension)
{
    return L"." + extension;
}

std::wstring FileClassOf(const std::wstring& extension)
{
    return extension + L"data";
}

std::wstring CommandKeyOf(const std::wstring& extension)
{
    return FileClassOf(extension) + L"\\shell\\open\\command";
}

std::wstring CommandOf(const std::wstring& program)
{
    // The quotes keep a program path that contains spaces together as one argument.
    return L"\"" + program + L"\" %1";
}

PickedFile PickedFileOf(const OPENFILENAMEW& request, BOOL chosen)
{
    PickedFile picked;
    if (!chosen)
        return picked;
    picked.path = TextFrom(request, 0);
    if (picked.path.empty())
        return picked;
    // For "\a\b.txt" the name offset is 3 and the extension offset 5, giving "b.txt" and "txt".
    picked.fileName = TextFrom(request, request.nFileOffset);
    // An offset of 0 means the name has no extension (or ends in a dot).
    if (request.nFileExtension > request.nFileOffset)
        picked.extension = TextFrom(request, request.nFileExtension);
    return picked;
}

BindResult ApplyBinding(const std::wstring& extension, const std::wstring& program,
                        const std::function<bool()>& override)
{
    if (extension.empty() || program.empty())
        return BindResult::NothingToBind;
    {
        CreatedKey key(ExtensionKeyOf(extension));
        if (!key.get())
            return BindResult::Failed;
        // Up to here an existing key has only been opened, so declining leaves its default value
        // intact. A key made just now skips the question.
        if (key.existed() && !override())
            return BindResult::Declined;
        if (!key.SetDefault(FileClassOf(extension)))
            return BindResult::Failed;
    }
    // Creating this key also creates the missing keys above it, so the class and its shell and
    // open levels need no calls of their own.
    CreatedKey command(CommandKeyOf(extension));
    if (!command.get() || !command.SetDefault(CommandOf(program)))
        return BindResult::Failed;
    return BindResult::Written;
}

}  // namespace extmap
