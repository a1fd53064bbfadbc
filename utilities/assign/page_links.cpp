#include "page_links.h"

#include "device.h"
// The home screen's page-file format.
#include "pages.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The home screen gives a page's links its text slots 0 to 29 (kPageSlotCount
// of shell/state.h, the header of the home screen's own state); the shared
// links are pages.h's kSharedRecordCount records.
constexpr int kPageLinkSlots = 30;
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

// A text field as it was read, bytes after its terminator included, so that an
// unchanged record is written back byte for byte. Only a text longer than the
// field is cut and given a terminator.
void AppendField(std::vector<char>& content, const wchar_t* text, int fieldChars)
{
    wchar_t field[kSlotChars];
    memcpy(field, text, fieldChars * sizeof(wchar_t));
    if (text[fieldChars] != 0)
        field[fieldChars - 1] = 0;
    Append(content, field, fieldChars * sizeof(wchar_t));
}

void AppendRecord(std::vector<char>& content, int page, const LinkSlot& slot)
{
    if (page != 0)
        Append(content, &slot.kind, sizeof(slot.kind));
    AppendField(content, slot.target, kTargetFieldChars);
    AppendField(content, slot.label, kLabelFieldChars);
}

static_assert(kTargetFieldChars * sizeof(wchar_t) + kLabelFieldChars * sizeof(wchar_t) == kSharedRecordBytes,
              "a shared record is a target and a label");
static_assert(sizeof(int16_t) + kSharedRecordBytes == kPageRecordBytes, "a page record adds its kind");
static_assert(kSharedRecordCount <= kLinkSlots && kPageLinkSlots <= kLinkSlots, "the table holds every page");

}  // namespace

DWORD FirstRecordOffset(int page)
{
    return static_cast<DWORD>(page == 0 ? kSharedHeaderBytes : kPageRecordsOffset);
}

int PageLinkCapacity(int page)
{
    return page == 0 ? kSharedRecordCount : kPageLinkSlots;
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
    for (int i = 0; i < kLinkSlots; ++i)
        if (table[i].kind != kEmptyLink)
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
    if (page == 0) {
        // Record i is shared hot spot i's: each stays in its slot, empty or not.
        DWORD got = 1;
        for (int slot = 0; slot < kSharedRecordCount && got > 0; ++slot) {
            LinkSlot& s = table[slot];
            DWORD targetGot = ReadPiece(file.get(), s.target, kTargetBytes, ok);
            got = ReadPiece(file.get(), s.label, kLabelBytes, ok);
            s.kind = (targetGot > 0 && s.target[0] != 0) ? kFileLink : kEmptyLink;
        }
        return true;
    }
    int slot = 0;
    for (int record = 0; record < kLinkSlots && slot < kLinkSlots; ++record) {
        LinkSlot& s = table[slot];
        int16_t kind = kEmptyLink;
        ReadPiece(file.get(), &kind, sizeof(kind), ok);
        ReadPiece(file.get(), s.target, kTargetBytes, ok);
        DWORD labelGot = ReadPiece(file.get(), s.label, kLabelBytes, ok);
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
    if (page == 0) {
        for (int i = 0; i < kSharedRecordCount; ++i)
            AppendRecord(content, page, table[i]);
    } else {
        for (int i = 0; i < kLinkSlots && table[i].kind != kEmptyLink; ++i)
            AppendRecord(content, page, table[i]);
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

AddRefusal CheckNewLink(const LinkSlot* table, int page, const wchar_t* target)
{
    if (LinkCount(table) >= PageLinkCapacity(page) || (page == 0 && FreeSharedSlot(table, 0) < 0))
        return AddRefusal::PageFull;
    if (wcsnlen(target, kTargetFieldChars) >= static_cast<size_t>(kTargetFieldChars))
        return AddRefusal::TargetTooLong;
    return AddRefusal::None;
}

void InsertLink(LinkSlot* table, int index, const wchar_t* label, const wchar_t* target)
{
    if (index < 0 || index >= kLinkSlots)
        return;
    memmove(&table[index + 1], &table[index], (kLinkSlots - 1 - index) * sizeof(LinkSlot));
    PlaceLink(table, index, label, target);
}

int FreeSharedSlot(const LinkSlot* table, int from)
{
    if (from < 0 || from >= kSharedRecordCount)
        from = 0;
    for (int n = 0; n < kSharedRecordCount; ++n) {
        int slot = (from + n) % kSharedRecordCount;
        if (table[slot].kind == kEmptyLink)
            return slot;
    }
    return -1;
}

void PlaceLink(LinkSlot* table, int index, const wchar_t* label, const wchar_t* target)
{
    if (index < 0 || index >= kLinkSlots)
        return;
    LinkSlot& s = table[index];
    ClearSlot(s);
    wcsncpy(s.label, label, kSlotChars - 1);
    wcsncpy(s.target, target, kSlotChars - 1);
    s.kind = kFileLink;
}

void ClearLinkAt(LinkSlot* table, int index)
{
    if (index >= 0 && index < kLinkSlots)
        ClearSlot(table[index]);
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
