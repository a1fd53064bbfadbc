#include "page_links.h"

#include <cstring>
#include <cwchar>

namespace {

// The home screen gives a page's links its text slots 0 to 29 (kPageSlotCount
// of shell/state.h, the header of the home screen's own state); the shared
// links are the shared file's kSharedRecordCount records.
constexpr int kPageLinkSlots = 30;

void ClearSlot(LinkSlot& slot)
{
    memset(&slot, 0, sizeof(slot));
}

// A text field as it was read, bytes after its terminator included, so that an
// unchanged record is written back byte for byte. Only a text longer than the
// field is cut and given a terminator.
void CopyField(wchar_t* field, const wchar_t* text, int fieldChars)
{
    memcpy(field, text, fieldChars * sizeof(wchar_t));
    if (text[fieldChars] != 0)
        field[fieldChars - 1] = 0;
}

void AppendRecord(PageBytes& content, int page, const LinkSlot& slot)
{
    wchar_t target[kTargetFieldChars];
    wchar_t label[kLabelFieldChars];
    CopyField(target, slot.target, kTargetFieldChars);
    CopyField(label, slot.label, kLabelFieldChars);
    if (page == 0)
        AppendSharedRecord(content, target, label);
    else
        AppendPageRecord(content, slot.kind, target, label);
}

static_assert(kSlotChars > kTargetFieldChars && kSlotChars > kLabelFieldChars, "a slot holds a field and more");
static_assert(kSharedRecordCount <= kLinkSlots && kPageLinkSlots <= kLinkSlots, "the table holds every page");
static_assert(kPageRecordsOffset + kLinkSlots * kPageRecordBytes <= kPageReadLimit, "a page is read whole");

}  // namespace

int PageLinkCapacity(int page)
{
    return page == 0 ? kSharedRecordCount : kPageLinkSlots;
}

int LinkCount(const LinkSlot* table)
{
    int n = 0;
    for (int i = 0; i < kLinkSlots; ++i)
        if (table[i].kind != KindEmpty)
            ++n;
    return n;
}

bool ReadPageLinks(const wchar_t* path, int page, LinkSlot* table)
{
    for (int i = 0; i < kLinkSlots; ++i)
        ClearSlot(table[i]);
    const PageFileRead file = ReadPageFile(path, PageFileOpen::Existing);
    if (!file.opened)
        return false;
    PageBytesReader reader(file.bytes, FirstRecordOffset(page));

    if (page == 0) {
        // Record i is shared hot spot i's: each stays in its slot, empty or not.
        for (int slot = 0; slot < kSharedRecordCount; ++slot) {
            LinkSlot& s = table[slot];
            const RecordBytes got = TakeSharedRecord(reader, s.target, s.label);
            s.kind = (got.target > 0 && s.target[0] != 0) ? KindFile : KindEmpty;
            if (got.label == 0)
                break;
        }
        return true;
    }
    int slot = 0;
    for (int record = 0; record < kLinkSlots && slot < kLinkSlots; ++record) {
        LinkSlot& s = table[slot];
        int16_t kind = KindEmpty;
        const RecordBytes got = TakePageRecord(reader, &kind, s.target, s.label);
        s.kind = kind;
        if (s.kind != KindEmpty)
            ++slot;
        else
            ClearSlot(s);
        if (got.label == 0)
            break;
    }
    return true;
}

bool WritePageLinks(const wchar_t* path, int page, const LinkSlot* table)
{
    // The page file must exist and be writable; assign never creates one.
    const PageFileRead old = ReadPageFile(path, PageFileOpen::ExistingWritable);
    if (!old.read)
        return false;
    // The header stays as it is; a file shorter than the header is padded
    // with zeros, as moving past its end and writing would.
    const size_t start = FirstRecordOffset(page);
    PageBytes content(old.bytes.begin(), old.bytes.begin() + (old.bytes.size() < start ? old.bytes.size() : start));
    content.resize(start, 0);
    if (page == 0) {
        for (int i = 0; i < kSharedRecordCount; ++i)
            AppendRecord(content, page, table[i]);
    } else {
        for (int i = 0; i < kLinkSlots && table[i].kind != KindEmpty; ++i)
            AppendRecord(content, page, table[i]);
    }
    // The new file ends right after the last record.
    return ReplaceFileContent(path, content);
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
        if (table[slot].kind == KindEmpty)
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
    s.kind = KindFile;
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
