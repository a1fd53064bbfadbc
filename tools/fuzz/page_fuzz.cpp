// Page files and the shared item file, damaged or cut anywhere: read through
// the page-set format (shell/page_format.cpp) and through assign's table of
// links (utilities/assign/page_links.cpp), then written back. What is read
// is the file's bytes; what is written reads back the same; a write that
// fails (the countdown of host_files.h) leaves the old file as it was, with
// nothing beside it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_files.h"
#include "page_format.h"
#include "page_links.h"

namespace {

const std::u16string kPageFile = u"\\Nand Disk\\pages\\page03.vpg";
const wchar_t* const kPagePath = L"\\Nand Disk\\pages\\page03.vpg";

PageBytes FileNow()
{
    PageBytes bytes;
    FUZZ_CHECK(hostfiles::Get(kPageFile, &bytes));
    return bytes;
}

// Every write, good or failed, closes its handles and leaves no file beside
// the page file; a failed one leaves the page file as it was.
void CheckWriteOutcome(bool written, const PageBytes& before)
{
    FUZZ_CHECK(hostfiles::OpenHandles() == 0);
    FUZZ_CHECK(hostfiles::Count() == 1);
    if (!written)
        FUZZ_CHECK(FileNow() == before);
}

// The page-set format's own reading and writing.
void ReadAndOverlay(const PageBytes& bytes, int page, unsigned failFrom)
{
    hostfiles::Reset();
    hostfiles::Put(kPageFile, bytes);
    for (PageFileOpen how : {PageFileOpen::Existing, PageFileOpen::ExistingWritable, PageFileOpen::Always}) {
        const PageFileRead read = ReadPageFile(kPagePath, how);
        FUZZ_CHECK(read.opened && read.read && !read.missing && !read.created);
        const size_t wanted = bytes.size() < kPageReadLimit ? bytes.size() : kPageReadLimit;
        FUZZ_CHECK(read.bytes.size() == wanted && std::equal(read.bytes.begin(), read.bytes.end(), bytes.begin()));
    }

    // Records taken one after another give back the file's bytes in order.
    PageBytesReader reader(bytes, FirstRecordOffset(page));
    PageBytes taken(bytes.begin(), bytes.begin() + std::min(bytes.size(), FirstRecordOffset(page)));
    // The same records appended again after the header as it was read.
    PageBytes rewritten = taken;
    for (int record = 0; record < 64; ++record) {
        int16_t kind = 0;
        wchar_t target[kRecordTargetChars] = {};
        wchar_t label[kRecordLabelChars] = {};
        const RecordBytes got = page == 0 ? TakeSharedRecord(reader, target, label)
                                          : TakePageRecord(reader, &kind, target, label);
        FUZZ_CHECK(got.kind <= kRecordKindBytes && got.target <= kRecordTargetBytes && got.label <= kRecordLabelBytes);
        const size_t total = got.kind + got.target + got.label;
        if (total == 0)
            break;
        const uint8_t* k = reinterpret_cast<const uint8_t*>(&kind);
        taken.insert(taken.end(), k, k + got.kind);
        taken.insert(taken.end(), reinterpret_cast<const uint8_t*>(target),
                     reinterpret_cast<const uint8_t*>(target) + got.target);
        taken.insert(taken.end(), reinterpret_cast<const uint8_t*>(label),
                     reinterpret_cast<const uint8_t*>(label) + got.label);
        if (page == 0)
            AppendSharedRecord(rewritten, target, label);
        else
            AppendPageRecord(rewritten, kind, target, label);
    }
    const size_t reach = std::min(bytes.size(), FirstRecordOffset(page) + 64 * (page == 0 ? kSharedRecordBytes
                                                                                          : kPageRecordBytes));
    FUZZ_CHECK(taken.size() == reach && std::equal(taken.begin(), taken.end(), bytes.begin()));

    // Written over the file from its start: the file is the new bytes, then
    // whatever of the old one lay beyond them.
    PageBytes expected = bytes;
    OverlayBytes(expected, 0, rewritten.data(), rewritten.size());
    hostfiles::FailFrom(failFrom);
    const bool written = OverlayFile(kPagePath, 0, rewritten.data(), rewritten.size());
    hostfiles::FailFrom(0);
    CheckWriteOutcome(written, bytes);
    if (written)
        FUZZ_CHECK(FileNow() == expected);
}

// assign's table of a page: read, written back, read again the same.
void LinksRoundTrip(const PageBytes& bytes, int page, unsigned failFrom)
{
    hostfiles::Reset();
    hostfiles::Put(kPageFile, bytes);
    static LinkSlot table[kLinkSlots], again[kLinkSlots];
    FUZZ_CHECK(ReadPageLinks(kPagePath, page, table));
    FUZZ_CHECK(hostfiles::OpenHandles() == 0);
    FUZZ_CHECK(LinkCount(table) <= kLinkSlots);

    hostfiles::FailFrom(failFrom);
    const bool written = WritePageLinks(kPagePath, page, table);
    hostfiles::FailFrom(0);
    CheckWriteOutcome(written, bytes);
    if (!written)
        return;
    const PageBytes now = FileNow();
    const size_t start = FirstRecordOffset(page);
    FUZZ_CHECK(now.size() >= start);
    const size_t kept = std::min(bytes.size(), start);
    FUZZ_CHECK(std::equal(now.begin(), now.begin() + kept, bytes.begin()));
    FUZZ_CHECK((now.size() - start) % (page == 0 ? kSharedRecordBytes : kPageRecordBytes) == 0);
    FUZZ_CHECK(ReadPageLinks(kPagePath, page, again));
    FUZZ_CHECK(std::memcmp(table, again, sizeof(table)) == 0);

    // assign's edits of the table over what was read.
    wchar_t label[kSlotChars];
    MakeLabel(table[0].target, label, kSlotChars);
    FUZZ_CHECK(wcsnlen(label, kSlotChars) < static_cast<size_t>(kLabelFieldChars));
    if (CheckNewLink(table, page, table[1].target) == AddRefusal::None) {
        const int count = LinkCount(table);
        if (page == 0) {
            const int slot = FreeSharedSlot(table, static_cast<int>(bytes.size() % 10));
            FUZZ_CHECK(slot >= 0 && slot < kSharedRecordCount && table[slot].kind == KindEmpty);
            PlaceLink(table, slot, label, table[1].target);
        } else {
            InsertLink(table, static_cast<int>(bytes.size() % (count + 1)), label, table[1].target);
        }
        FUZZ_CHECK(LinkCount(table) == count + 1);
        RemoveLinkAt(table, 0, count + 1);
        ClearLinkAt(table, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PageBytes bytes(data, data + size);
    // The case's own length picks the page and whether, and where, a write fails.
    const int page = 1 + static_cast<int>(size % 8);
    const unsigned failFrom = static_cast<unsigned>((size / 8) % 5);
    for (int p : {0, page}) {
        ReadAndOverlay(bytes, p, failFrom);
        LinksRoundTrip(bytes, p, failFrom);
    }
    hostfiles::Reset();
    return 0;
}
