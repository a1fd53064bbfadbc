#include "pages.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "device.h"
#include "paint.h"
#include "pim_window.h"
#include "skin.h"
#include "state.h"
#include "text.h"

namespace {

// An open file for one read or write, closed when it goes.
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

// Opens a page-set file for reading, creating it empty when missing.
HANDLE OpenForReading(const wchar_t* path)
{
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads up to size bytes; returns the number delivered, 0 at the end or on failure
// (failure also clears ok, which ends the caller's sequence).
DWORD ReadPiece(HANDLE file, void* buffer, DWORD size, bool& ok)
{
    DWORD got = 0;
    if (!ok || !ReadFile(file, buffer, size, &got, nullptr)) {
        ok = false;
        return 0;
    }
    return got;
}

bool EndsInTwoDigitNumber(const wchar_t* path)
{
    size_t length = TextLength(path, kTargetChars);
    return length >= 6 && (path[length - 6] == L'0' || path[length - 6] == L'1');
}

bool FileExists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

void AppendBytes(std::vector<char>& out, const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    out.insert(out.end(), p, p + size);
}

}  // namespace

int16_t PageNumberOfPath(const wchar_t* path)
{
    size_t length = TextLength(path, kTargetChars);
    if (length < 6)
        return 0;
    char digits[2] = {static_cast<char>(path[length - 6] < 128 ? path[length - 6] : '?'),
                      static_cast<char>(path[length - 5] < 128 ? path[length - 5] : '?')};
    return static_cast<int16_t>(ReadDecimal(digits, 2));
}

void ReplacePathEnd(wchar_t* path, const wchar_t* end6)
{
    size_t length = TextLength(path, kTargetChars);
    size_t at = length >= 6 ? length - 6 : length;
    CopyText(path + at, kTargetChars - at, end6);
}

void SharedItemPath(const wchar_t* pagePath, wchar_t* out)
{
    CopyText(out, kTargetChars, pagePath);
    ReplacePathEnd(out, L"00.vpg");
}

bool OverlayFile(const wchar_t* path, size_t offset, const void* bytes, size_t size)
{
    // Everything the old file holds stays, also bytes behind the new content.
    std::vector<char> content;
    {
        FileHandle old(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (old.valid()) {
            DWORD high = 0;
            const DWORD oldSize = GetFileSize(old.get(), &high);
            if ((oldSize == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || oldSize > (1 << 24))
                return false;
            content.resize(oldSize);
            DWORD got = 0;
            if (!content.empty() &&
                (!ReadFile(old.get(), content.data(), static_cast<DWORD>(content.size()), &got, nullptr) ||
                 got != content.size()))
                return false;
        } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return false;
        }
    }
    if (content.size() < offset + size)
        content.resize(offset + size, 0);
    memcpy(content.data() + offset, bytes, size);

    wchar_t temporary[MAX_PATH];
    if (_snwprintf(temporary, ARRAYSIZE(temporary), L"%ls.new", path) < 0)
        return false;
    temporary[ARRAYSIZE(temporary) - 1] = 0;
    bool written = false;
    {
        FileHandle out(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
        if (!out.valid())
            return false;
        DWORD put = 0;
        written = WriteFile(out.get(), content.data(), static_cast<DWORD>(content.size()), &put, nullptr) &&
                  put == content.size() && FlushFileBuffers(out.get());
    }
    if (!written || !DeviceReplaceFile(temporary, path)) {
        DeleteFileW(temporary);
        return false;
    }
    return true;
}

void ResolveSkinFile(wchar_t* path)
{
    wchar_t extension[5] = {};
    size_t length = TextLength(path, kTargetChars);
    if (length >= 4)
        CopyText(extension, Count(extension), path + length - 4);
    if (EndsInTwoDigitNumber(path)) {
        wchar_t* digits = path + length - 6;
        if (pageNumber < 10) {
            digits[0] = L'0';
            digits[1] = static_cast<wchar_t>(L'0' + pageNumber);
        } else {
            digits[0] = L'1';
            digits[1] = static_cast<wchar_t>(L'0' + (pageNumber - 10));
        }
        if (FileExists(path))
            return;
        digits[0] = L'0';
        digits[1] = L'0';
    }
    if (FileExists(path))
        return;
    CopyText(path, kTargetChars, paths->programFolder);
    AppendText(path, kTargetChars, L"default00");
    AppendText(path, kTargetChars, extension);
}

// The records of the page's links, in table order, up to the end of the file.
static void ReadLinkRecords(HANDLE file, bool& ok)
{
    for (int i = 0; i < itemCount && ok; ++i) {
        PageItem& item = itemTable[i];
        if (item.type != Link || !HasTextSlots(item))
            continue;
        int16_t kind = 0;
        ZeroMemory(item.target, kTargetChars * sizeof(wchar_t));
        ZeroMemory(item.label, kLabelChars * sizeof(wchar_t));
        DWORD got = ReadPiece(file, &kind, sizeof(kind), ok);
        if (got == sizeof(kind))
            item.kind = kind;
        if (got > 0)
            got = ReadPiece(file, item.target, kTargetChars * sizeof(wchar_t), ok);
        if (got > 0)
            got = ReadPiece(file, item.label, kLabelChars * sizeof(wchar_t), ok);
        item.target[kTargetChars - 1] = 0;
        item.label[kLabelChars - 1] = 0;
        if (got == 0)
            break;
    }
}

bool LoadLinkRecords(const wchar_t* pagePath)
{
    FileHandle file(CreateFileW(pagePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() ||
        SetFilePointer(file.get(), kPageRecordsOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    bool ok = true;
    ReadLinkRecords(file.get(), ok);
    return ok;
}

void LoadSharedItems()
{
    wchar_t path[kTargetChars];
    SharedItemPath(paths->pagePath, path);
    for (int slot = kFirstSharedSlot; slot < kFirstSharedSlot + kSharedSlotCount; ++slot) {
        ZeroMemory(textPool->targets[slot], sizeof(textPool->targets[slot]));
        ZeroMemory(textPool->labels[slot], sizeof(textPool->labels[slot]));
    }
    FileHandle file(OpenForReading(path));
    if (!file.valid())
        return;
    bool ok = true;
    char header[kSharedHeaderBytes];
    DWORD got = ReadPiece(file.get(), header, sizeof(header), ok);
    for (int record = 0; record < kSharedRecordCount && got > 0; ++record) {
        const int slot = kFirstSharedSlot + record;
        got = ReadPiece(file.get(), textPool->targets[slot], sizeof(textPool->targets[slot]), ok);
        if (got > 0)
            got = ReadPiece(file.get(), textPool->labels[slot], sizeof(textPool->labels[slot]), ok);
        // A record cut short still ends within its slot.
        textPool->targets[slot][kTargetChars - 1] = 0;
        textPool->labels[slot][kLabelChars - 1] = 0;
    }
}

void SaveSharedItems()
{
    sharedDirty = false;
    wchar_t path[kTargetChars];
    SharedItemPath(paths->pagePath, path);
    std::vector<char> content(kSharedHeaderBytes, 0);
    for (int slot = kFirstSharedSlot; slot < kFirstSharedSlot + kSharedSlotCount; ++slot) {
        AppendBytes(content, textPool->targets[slot], sizeof(textPool->targets[slot]));
        AppendBytes(content, textPool->labels[slot], sizeof(textPool->labels[slot]));
    }
    OverlayFile(path, 0, content.data(), content.size());
}

void LoadPage()
{
    paths->pageName[0] = 0;
    pageRecordsRead = false;
    wchar_t skinName[kTargetChars] = L"xyz.bmp";
    FileHandle file(OpenForReading(paths->pagePath));
    if (!file.valid())
        return;
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;

    bool ok = true;
    char header[kPageHeaderBytes];
    DWORD got = ReadPiece(file.get(), header, sizeof(header), ok);
    DWORD nameBytes = 0;
    if (got > 0) {
        got = ReadPiece(file.get(), skinName, sizeof(skinName), ok);
        skinName[kTargetChars - 1] = 0;
        if (got > 0)
            nameBytes = ReadPiece(file.get(), paths->pageName, sizeof(paths->pageName), ok);
    }
    paths->pageName[kPageNameChars - 1] = 0;
    if (nameBytes < 63)
        paths->pageName[0] = 0;

    // The description: the skin's name with "txt", resolved for this page.
    // A skin field that holds no file name with an extension counts as empty.
    size_t length = TextLength(skinName, kTargetChars);
    if (length < 5 || skinName[length - 4] != L'.') {
        CopyText(skinName, kTargetChars, L"xyz.bmp");
        length = TextLength(skinName, kTargetChars);
    }
    CopyText(paths->skinTextPath, kTargetChars, skinName);
    CopyText(paths->skinTextPath + length - 3, kTargetChars - (length - 3), L"txt");
    ResolveSkinFile(paths->skinTextPath);
    char bitmapCode[2] = {};
    bool hasCode = false;
    bool loaded = ParseSkinDescription(bitmapCode, hasCode);

    // The bitmap: the skin's name with "bmp", resolved or given its code.
    wchar_t bitmapPath[kTargetChars];
    CopyText(bitmapPath, kTargetChars, skinName);
    CopyText(bitmapPath + length - 3, kTargetChars - (length - 3), L"bmp");
    if (!hasCode) {
        ResolveSkinFile(bitmapPath);
    } else if (length >= 6) {
        bitmapPath[length - 6] = static_cast<unsigned char>(bitmapCode[0]);
        bitmapPath[length - 5] = static_cast<unsigned char>(bitmapCode[1]);
    }
    if (wcscmp(bitmapPath, paths->skinBitmapPath) != 0) {
        CopyText(paths->skinBitmapPath, kTargetChars, bitmapPath);
        loaded = LoadSkinBitmap();
    }
    if (!loaded) {
        // The records stay unread and the page shows without links; a file
        // made just now holds none that a save could wipe.
        pageRecordsRead = created;
        return;
    }

    ReadLinkRecords(file.get(), ok);
    pageRecordsRead = ok;
}

void SavePage()
{
    pageDirty = false;
    // Records that were never read are empty, not the file's: written, they
    // would wipe every link of the page. The file then stays as it is, name
    // and skin included.
    if (!pageRecordsRead)
        return;
    std::vector<char> content(kPageHeaderBytes, 0);
    AppendBytes(content, paths->skinBitmapPath, sizeof(paths->skinBitmapPath));
    AppendBytes(content, paths->pageName, sizeof(paths->pageName));
    for (int i = 0; i < itemCount; ++i) {
        const PageItem& item = itemTable[i];
        if (item.type != Link || !HasTextSlots(item))
            continue;
        AppendBytes(content, &item.kind, sizeof(item.kind));
        AppendBytes(content, item.target, kTargetChars * sizeof(wchar_t));
        AppendBytes(content, item.label, kLabelChars * sizeof(wchar_t));
    }
    OverlayFile(paths->pagePath, 0, content.data(), content.size());
}

void WriteSkinToPages(wchar_t* skinPath)
{
    if (EndsInTwoDigitNumber(skinPath)) {
        ReplacePathEnd(skinPath, L"00.bmp");
        for (int n = 1; n <= 19; ++n) {
            wchar_t pageFile[kTargetChars];
            wchar_t end[8];
            _snwprintf(end, ARRAYSIZE(end), L"%2.2d.vpg", n);
            CopyText(pageFile, kTargetChars, paths->pagePath);
            ReplacePathEnd(pageFile, end);
            if (!OverlayFile(pageFile, kPageHeaderBytes, skinPath, kPageSkinBytes))
                break;
        }
    } else {
        OverlayFile(paths->pagePath, kPageHeaderBytes, skinPath, kPageSkinBytes);
    }
}

void SwitchPage()
{
    pageNumber = PageNumberOfPath(paths->pagePath);
    LoadPage();
    RefreshItemIcons(-1);
    if (mainWindow) {
        InvalidateRect(mainWindow, nullptr, FALSE);
        UpdateWindow(mainWindow);
    }
    LayoutPimWindow();
}

void SaveIfChanged()
{
    if (pageDirty && saveChanges)
        SavePage();
    if (sharedDirty && saveChanges)
        SaveSharedItems();
}
