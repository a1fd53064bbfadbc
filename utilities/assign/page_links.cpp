#include "page_links.h"

#include "device.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kTargetBytes = kTargetFieldChars * sizeof(wchar_t);
constexpr DWORD kLabelBytes = kLabelFieldChars * sizeof(wchar_t);

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (valid())
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// One read of a pass: once a read has failed, the later ones are skipped.
DWORD ReadPiece(HANDLE file, void* buffer, DWORD size, bool& ok)
{
    DWORD got = 0;
    if (ok && !ReadFile(file, buffer, size, &got, nullptr)) {
        ok = false;
        got = 0;
    }
    return got;
}

void ClearSlot(LinkSlot& slot)
{
    memset(&slot, 0, sizeof(slot));
}

void Append(std::vector<char>& content, const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    content.insert(content.end(), p, p + size);
}

}  // namespace

DWORD FirstRecordOffset(int page)
{
    return page == 0 ? 40 : 308;
}

bool AddressPage(wchar_t* path, size_t count, int page)
{
    size_t length = wcsnlen(path, count);
    if (length < 6 || length >= count || page < 0 || page > 99)
        return false;
    wchar_t ending[8];
    _snwprintf(ending, ARRAYSIZE(ending), L"%2.2d.vpg", page);
    ending[ARRAYSIZE(ending) - 1] = 0;
    memcpy(path + length - 6, ending, 6 * sizeof(wchar_t));
    return true;
}

int LinkCount(const LinkSlot* table)
{
    int n = 0;
    while (n < kLinkSlots && table[n].kind != kEmptyLink)
        ++n;
    return n;
}

bool ReadPageLinks(const wchar_t* path, int page, LinkSlot* table)
{
    for (int i = 0; i < kLinkSlots; ++i)
        ClearSlot(table[i]);
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid())
        return false;
    if (SetFilePointer(file.get(), static_cast<LONG>(FirstRecordOffset(page)), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
        return true;

    bool ok = true;
    int slot = 0;
    for (int record = 0; record < kMaxRecordsRead && slot < kLinkSlots; ++record) {
        LinkSlot& s = table[slot];
        int16_t kind = kEmptyLink;
        DWORD got = 0;
        if (page != 0)
            got = ReadPiece(file.get(), &kind, sizeof(kind), ok);
        got = ReadPiece(file.get(), s.target, kTargetBytes, ok);
        s.target[kTargetFieldChars - 1] = 0;
        DWORD labelGot = ReadPiece(file.get(), s.label, kLabelBytes, ok);
        s.label[kLabelFieldChars - 1] = 0;
        // The shared records carry no kind: one with a target is a file link.
        if (page == 0)
            kind = (got > 0 && s.target[0] != 0) ? kFileLink : kEmptyLink;
        s.kind = kind;
        if (s.kind != kEmptyLink)
            ++slot;
        else
            ClearSlot(s);
        if (labelGot == 0)
            break;
    }
    return true;
}

bool WritePageLinks(const wchar_t* path, int page, const LinkSlot* table)
{
    const DWORD start = FirstRecordOffset(page);
    std::vector<char> content(start, 0);
    {
        // The page file must exist and be writable; assign never creates one.
        FileHandle old(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!old.valid())
            return false;
        // The header stays as it is; a file shorter than the header is padded
        // with zeros, as moving past its end and writing would.
        DWORD got = 0;
        if (!ReadFile(old.get(), content.data(), start, &got, nullptr))
            return false;
    }
    for (int i = 0; i < kLinkSlots && table[i].kind != kEmptyLink; ++i) {
        if (page != 0)
            Append(content, &table[i].kind, sizeof(table[i].kind));
        wchar_t target[kTargetFieldChars] = {};
        wchar_t label[kLabelFieldChars] = {};
        wcsncpy(target, table[i].target, kTargetFieldChars - 1);
        wcsncpy(label, table[i].label, kLabelFieldChars - 1);
        Append(content, target, sizeof(target));
        Append(content, label, sizeof(label));
    }

    wchar_t temporary[kPathChars + 8];
    if (_snwprintf(temporary, ARRAYSIZE(temporary), L"%ls.new", path) < 0)
        return false;
    temporary[ARRAYSIZE(temporary) - 1] = 0;
    bool written;
    {
        FileHandle out(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
        if (!out.valid())
            return false;
        DWORD put = 0;
        // The new file ends right after the last record, as SetEndOfFile would
        // end the old one there.
        written = WriteFile(out.get(), content.data(), static_cast<DWORD>(content.size()), &put, nullptr) &&
                  put == content.size() && SetEndOfFile(out.get()) && FlushFileBuffers(out.get());
    }
    if (!written || !DeviceReplaceFile(temporary, path)) {
        DeleteFileW(temporary);
        return false;
    }
    return true;
}

void MakeLabel(const wchar_t* fileName, wchar_t* label, size_t count)
{
    if (count == 0)
        return;
    size_t keep = wcsnlen(fileName, kLabelFieldChars - 1);
    if (keep > count - 1)
        keep = count - 1;
    memcpy(label, fileName, keep * sizeof(wchar_t));
    label[keep] = 0;
    if (wchar_t* dot = wcsrchr(label, L'.'))
        *dot = 0;
}

AddRefusal CheckNewLink(const LinkSlot* table, const wchar_t* target)
{
    if (LinkCount(table) >= kLinkSlots)
        return AddRefusal::TableFull;
    if (wcsnlen(target, kTargetFieldChars) >= static_cast<size_t>(kTargetFieldChars))
        return AddRefusal::TargetTooLong;
    return AddRefusal::None;
}

void InsertLink(LinkSlot* table, int index, const wchar_t* label, const wchar_t* target)
{
    if (index < 0 || index >= kLinkSlots)
        return;
    memmove(&table[index + 1], &table[index], (kLinkSlots - 1 - index) * sizeof(LinkSlot));
    LinkSlot& s = table[index];
    ClearSlot(s);
    wcsncpy(s.label, label, kSlotChars - 1);
    wcsncpy(s.target, target, kSlotChars - 1);
    s.kind = kFileLink;
}

void RemoveLinkAt(LinkSlot* table, int index, int count)
{
    if (index < 0 || index >= kLinkSlots)
        return;
    memmove(&table[index], &table[index + 1], (kLinkSlots - 1 - index) * sizeof(LinkSlot));
    if (count >= 1 && count <= kLinkSlots)
        ClearSlot(table[count - 1]);
    ClearSlot(table[kLinkSlots - 1]);
}
