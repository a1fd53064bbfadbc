#include "pages.h"

#include <windows.h>

#include "paint.h"
#include "skin.h"
#include "state.h"
#include "text.h"

// The home screen's slots hold the file's fields as they are.
static_assert(kTargetChars == kRecordTargetChars && kLabelChars == kRecordLabelChars, "record fields");
static_assert(sizeof(ShellPaths::skinBitmapPath) == kPageSkinBytes, "the skin field");
static_assert(sizeof(ShellPaths::pageName) == kPageNameBytes, "the page name field");
static_assert(kSharedSlotCount == kSharedRecordCount, "one shared slot per shared record");
static_assert(kItemTableSize * kPageRecordBytes + kPageRecordsOffset <= kPageReadLimit, "a page is read whole");

namespace {

PageShownHandler pageShown = nullptr;

bool EndsInTwoDigitNumber(const wchar_t* path)
{
    size_t length = TextLength(path, kTargetChars);
    return length >= 6 && (path[length - 6] == L'0' || path[length - 6] == L'1');
}

bool FileExists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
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
    wchar_t ending[kPageEndingChars + 1];
    PageFileEnding(0, ending, Count(ending));
    CopyText(out, kTargetChars, pagePath);
    ReplacePathEnd(out, ending);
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
static void ReadLinkRecords(PageBytesReader& reader)
{
    for (int i = 0; i < itemCount; ++i) {
        PageItem& item = itemTable[i];
        if (item.type != Link || !HasTextSlots(item))
            continue;
        ZeroMemory(item.target, kTargetChars * sizeof(wchar_t));
        ZeroMemory(item.label, kLabelChars * sizeof(wchar_t));
        int16_t kind = 0;
        const RecordBytes got = TakePageRecord(reader, &kind, item.target, item.label);
        if (got.kind == sizeof(kind))
            item.kind = kind;
        item.target[kTargetChars - 1] = 0;
        item.label[kLabelChars - 1] = 0;
        if (got.label == 0)
            break;
    }
}

bool LoadLinkRecords(const wchar_t* pagePath)
{
    const PageFileRead file = ReadPageFile(pagePath, PageFileOpen::Existing);
    if (!file.read)
        return false;
    PageBytesReader reader(file.bytes, kPageRecordsOffset);
    ReadLinkRecords(reader);
    return true;
}

void LoadSharedItems()
{
    wchar_t path[kTargetChars];
    SharedItemPath(paths->pagePath, path);
    for (int slot = kFirstSharedSlot; slot < kFirstSharedSlot + kSharedSlotCount; ++slot) {
        ZeroMemory(textPool->targets[slot], sizeof(textPool->targets[slot]));
        ZeroMemory(textPool->labels[slot], sizeof(textPool->labels[slot]));
    }
    // Read for the first time, the file is made.
    const PageFileRead file = ReadPageFile(path, PageFileOpen::Always);
    PageBytesReader reader(file.bytes);
    char header[kSharedHeaderBytes];
    size_t got = reader.Take(header, sizeof(header));
    for (int record = 0; record < kSharedRecordCount && got > 0; ++record) {
        const int slot = kFirstSharedSlot + record;
        got = TakeSharedRecord(reader, textPool->targets[slot], textPool->labels[slot]).label;
        // A record cut short still ends within its slot.
        textPool->targets[slot][kTargetChars - 1] = 0;
        textPool->labels[slot][kLabelChars - 1] = 0;
    }
}

void SaveSharedItems()
{
    wchar_t path[kTargetChars];
    SharedItemPath(paths->pagePath, path);
    PageBytes content;
    AppendSharedHeader(content);
    for (int slot = kFirstSharedSlot; slot < kFirstSharedSlot + kSharedSlotCount; ++slot)
        AppendSharedRecord(content, textPool->targets[slot], textPool->labels[slot]);
    // A save that fails stays to be made: the next SaveIfChanged tries again.
    sharedDirty = !OverlayFile(path, 0, content.data(), content.size());
}

void LoadPage()
{
    paths->pageName[0] = 0;
    pageRecordsRead = false;
    wchar_t skinName[kTargetChars] = L"xyz.bmp";
    // A page visited for the first time gets its file, empty.
    const PageFileRead file = ReadPageFile(paths->pagePath, PageFileOpen::Always);
    if (!file.opened)
        return;
    const bool created = file.created;

    PageBytesReader reader(file.bytes);
    char header[kPageHeaderBytes];
    size_t got = reader.Take(header, sizeof(header));
    size_t nameBytes = 0;
    if (got > 0) {
        got = reader.Take(skinName, sizeof(skinName));
        skinName[kTargetChars - 1] = 0;
        if (got > 0)
            nameBytes = reader.Take(paths->pageName, sizeof(paths->pageName));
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

    // A file that could not be read has records that a save would wipe.
    if (file.read)
        ReadLinkRecords(reader);
    pageRecordsRead = file.read;
}

void SavePage()
{
    // Records that were never read are empty, not the file's: written, they
    // would wipe every link of the page. The file then stays as it is, name
    // and skin included.
    if (!pageRecordsRead) {
        pageDirty = false;
        return;
    }
    PageBytes content;
    AppendPageHeader(content, paths->skinBitmapPath, paths->pageName);
    for (int i = 0; i < itemCount; ++i) {
        const PageItem& item = itemTable[i];
        if (item.type != Link || !HasTextSlots(item))
            continue;
        AppendPageRecord(content, item.kind, item.target, item.label);
    }
    // A save that fails stays to be made: the next SaveIfChanged tries again.
    pageDirty = !OverlayFile(paths->pagePath, 0, content.data(), content.size());
}

void WriteSkinToPages(wchar_t* skinPath)
{
    if (EndsInTwoDigitNumber(skinPath)) {
        ReplacePathEnd(skinPath, L"00.bmp");
        for (int n = 1; n <= kLastPage; ++n) {
            wchar_t pageFile[kTargetChars];
            wchar_t end[kPageEndingChars + 1];
            PageFileEnding(n, end, Count(end));
            CopyText(pageFile, kTargetChars, paths->pagePath);
            ReplacePathEnd(pageFile, end);
            if (!OverlayFile(pageFile, kPageHeaderBytes, skinPath, kPageSkinBytes))
                break;
        }
    } else {
        OverlayFile(paths->pagePath, kPageHeaderBytes, skinPath, kPageSkinBytes);
    }
}

void SetPageShownHandler(PageShownHandler handler)
{
    pageShown = handler;
}

void SwitchPage()
{
    pageNumber = PageNumberOfPath(paths->pagePath);
    LoadPage();
    RefreshItemIcons(-1);
    if (pageShown)
        pageShown();
}

void SaveIfChanged()
{
    if (pageDirty && saveChanges)
        SavePage();
    if (sharedDirty && saveChanges)
        SaveSharedItems();
}
