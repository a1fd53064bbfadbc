/*
 * Converts page-set records to bytes and back, and moves those bytes between memory and disk. For
 * reading, ReadPageFile fetches the start of a file at once and a PageBytesReader then hands out
 * fields, its position advancing with each take, so fields must be taken in file order. For
 * writing, the Append functions build a buffer in that same order. OverlayFile merges such a
 * buffer into the old content and passes the result to ReplaceFileContent, which swaps the file.
 */
#include "page_format.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "device.h"
#include "scoped_win.h"
#include "write_faults.h"

static_assert(sizeof(wchar_t) == 2, "text fields hold UTF-16 characters");
// The sums are 4 + 240 + 64 = 308, 2 + 240 + 60 = 302 and 40 + 10 * 300 = 3040; a changed field
// size stops the build here instead of shifting every later field.
static_assert(kPageRecordsOffset == 308 && kPageRecordBytes == 302 && kSharedFileBytes == 3040,
              "the page-set file layout");

namespace {

// Files larger than this are no page-set files: they are never read whole.
constexpr uint64_t kWholeFileLimit = 1 << 24;

void AppendBytes(PageBytes& out, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
}

// Reads an open file from its start: up to limit bytes. whole tells whether
// that was all of it (and the file did not shrink meanwhile). False when the
// file cannot be read.
bool ReadStart(HANDLE file, uint64_t limit, PageBytes& bytes, bool& whole)
{
    uint64_t size = 0;
    if (!DeviceFileSize(file, &size))
        return false;
    const uint64_t wanted = size <= limit ? size : limit;
    bytes.resize(static_cast<size_t>(wanted));
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        return false;
    // ReadFile may deliver less than asked; trimming keeps the zeros from the first resize from
    // passing as file content. An empty file succeeds with no bytes.
    bytes.resize(got);
    whole = size <= limit && got == size;
    return true;
}

}  // namespace

size_t FirstRecordOffset(int page)
{
    return page == 0 ? kSharedHeaderBytes : kPageRecordsOffset;
}

bool PageFileEnding(int page, wchar_t* ending, size_t count)
{
    if (page < 0 || page > 99 || count < kPageEndingChars + 1)
        return false;
    // The range check keeps both characters decimal digits: page 7 gives "07.vpg", page 12 gives
    // "12.vpg".
    ending[0] = static_cast<wchar_t>(L'0' + page / 10);
    ending[1] = static_cast<wchar_t>(L'0' + page % 10);
    wcscpy(ending + 2, L".vpg");
    return true;
}

bool AddressPage(wchar_t* path, size_t count, int page)
{
    const size_t length = wcsnlen(path, count);
    wchar_t ending[kPageEndingChars + 1];
    if (length < kPageEndingChars || length >= count || !PageFileEnding(page, ending, ARRAYSIZE(ending)))
        return false;
    // Copies six characters without the ending's zero, so the path keeps its length and its own
    // terminator.
    memcpy(path + length - kPageEndingChars, ending, kPageEndingChars * sizeof(wchar_t));
    return true;
}

size_t PageBytesReader::Take(void* out, size_t size)
{
    // The start offset may already lie past the end, as 308 does for an empty file; without this
    // test the subtraction below would wrap around.
    if (at_ >= bytes_.size())
        return 0;
    const size_t got = size < bytes_.size() - at_ ? size : bytes_.size() - at_;
    memcpy(out, bytes_.data() + at_, got);
    at_ += got;
    return got;
}

RecordBytes TakePageRecord(PageBytesReader& reader, int16_t* kind, wchar_t* target, wchar_t* label)
{
    RecordBytes got;
    got.kind = reader.Take(kind, kRecordKindBytes);
    got.target = reader.Take(target, kRecordTargetBytes);
    // Once the bytes run out, later takes give 0, so a label count of 0 tells the caller that the
    // records have ended.
    got.label = reader.Take(label, kRecordLabelBytes);
    return got;
}

RecordBytes TakeSharedRecord(PageBytesReader& reader, wchar_t* target, wchar_t* label)
{
    RecordBytes got;
    got.kind = 0;
    got.target = reader.Take(target, kRecordTargetBytes);
    got.label = reader.Take(label, kRecordLabelBytes);
    return got;
}

void AppendTextField(PageBytes& out, const wchar_t* text, size_t chars)
{
    // Copies the full field width, including what follows the terminator, so text must point to at
    // least chars characters.
    AppendBytes(out, text, chars * sizeof(wchar_t));
}

void AppendPageHeader(PageBytes& out, const wchar_t* skin, const wchar_t* name)
{
    out.insert(out.end(), kPageHeaderBytes, 0);
    AppendTextField(out, skin, kPageSkinChars);
    AppendTextField(out, name, kPageNameFieldChars);
}

void AppendSharedHeader(PageBytes& out)
{
    out.insert(out.end(), kSharedHeaderBytes, 0);
}

void AppendPageRecord(PageBytes& out, int16_t kind, const wchar_t* target, const wchar_t* label)
{
    // Low byte first, whatever the machine's byte order: kind 2 becomes 02 00.
    const uint8_t word[kRecordKindBytes] = {static_cast<uint8_t>(kind & 0xff),
                                            static_cast<uint8_t>((kind >> 8) & 0xff)};
    AppendBytes(out, word, sizeof(word));
    AppendSharedRecord(out, target, label);
}

void AppendSharedRecord(PageBytes& out, const wchar_t* target, const wchar_t* label)
{
    AppendTextField(out, target, kRecordTargetChars);
    AppendTextField(out, label, kRecordLabelChars);
}

void OverlayBytes(PageBytes& content, size_t offset, const void* bytes, size_t size)
{
    if (content.size() < offset + size)
        content.resize(offset + size, 0);
    // Nothing to put may come without bytes at all (an empty record list).
    if (size != 0)
        memcpy(content.data() + offset, bytes, size);
}

PageFileRead ReadPageFile(const wchar_t* path, PageFileOpen how)
{
    PageFileRead result;
    const DWORD access = how == PageFileOpen::ExistingWritable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD disposition = how == PageFileOpen::Always ? OPEN_ALWAYS : OPEN_EXISTING;
    ScopedFile file(CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Taken right after CreateFileW, before another call can change it. It matters on success too:
    // OPEN_ALWAYS reports ERROR_ALREADY_EXISTS when the file was there.
    const DWORD error = GetLastError();
    if (!file) {
        result.missing = error == ERROR_FILE_NOT_FOUND;
        return result;
    }
    result.opened = true;
    result.created = how == PageFileOpen::Always && error != ERROR_ALREADY_EXISTS;
    bool whole = false;
    result.read = ReadStart(file.get(), kPageReadLimit, result.bytes, whole);
    if (!result.read)
        result.bytes.clear();
    return result;
}

bool ReplaceFileContent(const wchar_t* path, const PageBytes& content)
{
    const std::wstring temporary = std::wstring(path) + L".new";
    bool written = false;
    {
        ScopedFile out(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out)
            return false;
        DWORD put = 0;
        // A short write counts as failure, and the flush comes before the swap. The enclosing
        // block closes the handle before the file is moved.
        written =
            WriteFile(out.get(), content.data(), static_cast<DWORD>(FaultedWriteSize(content.size())), &put, nullptr) &&
            put == content.size() && FlushFileBuffers(out.get());
    }
    if (!written || ReplaceRefused() || !DeviceReplaceFile(temporary.c_str(), path)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool OverlayFile(const wchar_t* path, size_t offset, const void* bytes, size_t size)
{
    // Everything the old file holds stays, also bytes behind the new content.
    PageBytes content;
    {
        ScopedFile old(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (old) {
            bool whole = false;
            // A partly read file is refused, because replacing it would drop the unread rest.
            if (!ReadStart(old.get(), kWholeFileLimit, content, whole) || !whole)
                return false;
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return false;
        }
    }
    // For a missing file content is empty here: 240 bytes at offset 4 give 244 bytes, the first
    // four zero.
    OverlayBytes(content, offset, bytes, size);
    return ReplaceFileContent(path, content);
}
