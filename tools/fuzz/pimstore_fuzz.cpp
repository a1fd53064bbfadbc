// A damaged PIM store read through the device's PIM library
// (device/pimdb/pimdb.cpp) the way the home screen's reader walks it: every
// record of both databases with the reader's properties, each pattern block
// turned into its recurrence, then the store's check and an addition, and on a
// store that took it a second addition in the middle of a walk. Values handed
// back lie inside their buffers and texts end there; a walk that reached its
// end holds the store no longer; a damaged store refuses the addition and
// stays as it was, a sound one takes it unless its write fails; a walk that
// an addition interrupts goes on over the same records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_files.h"
#include "pimstore.h"
#include "store_format.h"

namespace {

const std::u16string kStore = u"\\Windows\\pimstore.dat";

const DWORD kAppointmentIds[] = {PIM_PROP_SUBJECT,  PIM_PROP_START,   PIM_PROP_RECURRING, PIM_PROP_PATTERN,
                                 PIM_PROP_DURATION, PIM_PROP_ALL_DAY, PIM_PROP_LOCATION};
const DWORD kTaskIds[] = {PIM_PROP_SUBJECT, PIM_PROP_PRIORITY, PIM_PROP_DONE};

bool Inside(const void* at, size_t length, const BYTE* buffer, size_t size)
{
    const BYTE* p = static_cast<const BYTE*>(at);
    return p >= buffer && length <= size && p - buffer <= static_cast<ptrdiff_t>(size - length);
}

// A pattern block as the reader hands it over: the recurrence and its
// exceptions' texts, all inside the memory the library gave.
void CheckRecurrence(const PimBlob* blob)
{
    PimRecurrence pattern;
    void* extra = reinterpret_cast<void*>(1);
    if (!pim_BlobToRecurrence(blob, &pattern, &extra)) {
        FUZZ_CHECK(extra == nullptr);
        return;
    }
    FUZZ_CHECK((pattern.exceptionCount == 0) == (pattern.exceptions == nullptr));
    for (uint16_t i = 0; i < pattern.exceptionCount; ++i) {
        const PimException& e = pattern.exceptions[i];
        if (e.subject)
            wcslen(e.subject);
        if (e.location)
            wcslen(e.location);
    }
    LocalFree(extra);
}

// Walks one database as the reader does (shell/pim_reader.cpp); the number of
// records read. The ids of the first pass go to firstPass when given; after
// its first record, during() is called once: true when it changed the store.
template <typename During>
uint32_t ReadDatabase(DWORD number, const DWORD* ids, WORD idCount, std::vector<DWORD>* firstPass, During during)
{
    HANDLE database = pim_OpenDatabase(0, number, 0);
    FUZZ_CHECK(database != nullptr);
    BYTE info[12] = {};
    FUZZ_CHECK(pim_GetDatabaseInfo(database, info));
    const uint16_t count = static_cast<uint16_t>(info[8] | (info[9] << 8));
    BYTE result1[8], result2[8];
    uint32_t read = 0;
    bool changed = false;
    for (int pass = 0; pass < 2; ++pass) {
        pim_SeekDatabase(database, 0, 0, result1, result2);
        for (uint32_t i = 0; i < count; ++i) {
            WORD readCount = idCount;
            BYTE* buffer = nullptr;
            DWORD size = 1024;
            const DWORD recordId = pim_ReadRecordProps(database, &readCount, ids, &buffer, &size);
            if (!recordId) {
                FUZZ_CHECK(buffer == nullptr);
                break;
            }
            ++read;
            if (pass == 0 && firstPass)
                firstPass->push_back(recordId);
            FUZZ_CHECK(buffer != nullptr && size >= idCount * sizeof(PimPropVal));
            const PimPropVal* values = reinterpret_cast<const PimPropVal*>(buffer);
            for (WORD n = 0; n < idCount; ++n) {
                const PimPropVal& v = values[n];
                FUZZ_CHECK(v.propid == ids[n]);
                if (v.flags & PIM_PROP_NOT_FOUND)
                    continue;
                if ((v.propid & 0xFFFF) == PIM_TYPE_TEXT) {
                    // (length says 0xFFFF for any longer text)
                    if (v.length < 0xFFFF) {
                        FUZZ_CHECK(Inside(v.val.text, v.length + 2u, buffer, size));
                        FUZZ_CHECK(v.val.text[v.length / 2] == 0);
                    }
                    wcslen(v.val.text);
                } else if ((v.propid & 0xFFFF) == PIM_TYPE_BLOB) {
                    FUZZ_CHECK(v.val.blob.size == 0 || Inside(v.val.blob.data, v.val.blob.size, buffer, size));
                    if (v.propid == PIM_PROP_PATTERN)
                        CheckRecurrence(&v.val.blob);
                }
            }
            LocalFree(buffer);
            if (pass == 0 && i == 0)
                changed = during();
        }
    }
    // The last record read, or the end found, the store is let go before the
    // database is closed (a count cut to 16 bits may end the walk before; in
    // a store changed during the walk the walk stops short of the last).
    const uint32_t fullCount =
        static_cast<uint32_t>(info[4] | info[5] << 8 | info[6] << 16) | static_cast<uint32_t>(info[7]) << 24;
    if (count > 0 && fullCount == count && !changed)
        FUZZ_CHECK(hostfiles::OpenHandles() == 0);
    FUZZ_CHECK(pim_CloseDatabase(database));
    return read;
}

uint32_t ReadDatabase(DWORD number, const DWORD* ids, WORD idCount)
{
    return ReadDatabase(number, ids, idCount, nullptr, [] { return false; });
}

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void Put32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Mutations almost never keep a check sum right, so half the cases have
// theirs made right again (store_format.h's layout): the records' contents
// reach the library as sound ones. Frames from the last to the first, so
// that a frame lying over a later one is checked over its final bytes.
void Reseal(std::vector<uint8_t>& b)
{
    const size_t size = b.size();
    for (size_t at = size >= pimstore::kFrameHeaderSize ? (size - pimstore::kFrameHeaderSize) & ~size_t{3} : 0;
         size >= pimstore::kFrameHeaderSize; at -= 4) {
        uint8_t* frame = b.data() + at;
        const uint32_t frameSize = Get32(frame + 12);
        if (std::memcmp(frame, "VREC", 4) == 0 && frameSize >= pimstore::kFrameHeaderSize && frameSize <= size - at)
            Put32(frame + 16, pimstore::Crc32(frame + pimstore::kFrameHeaderSize, frameSize - pimstore::kFrameHeaderSize,
                                              pimstore::Crc32(frame + 4, 12)));
        if (at == 0)
            break;
    }
    const size_t checkedEnd = pimstore::kHeaderSize + 2 * pimstore::kDirectoryEntrySize;
    if (size >= checkedEnd && std::memcmp(b.data(), "VPIM", 4) == 0) {
        const uint32_t crc = Get32(b.data() + 4) == 1
                                 ? pimstore::Crc32(b.data() + pimstore::kHeaderSize, size - pimstore::kHeaderSize)
                                 : pimstore::Crc32(b.data() + 16, checkedEnd - 16, pimstore::Crc32(b.data(), 12));
        Put32(b.data() + 12, crc);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostfiles::Reset();
    std::vector<uint8_t> sealed(data, data + size);
    if (size > 12 && (data[12] & 1))
        Reseal(sealed);
    const std::vector<uint8_t>& bytes = sealed;
    hostfiles::Put(kStore, bytes);
    FUZZ_CHECK(pimstore_SetPath(nullptr));

    ReadDatabase(PIM_DB_APPOINTMENTS, kAppointmentIds, 7);
    ReadDatabase(PIM_DB_TASKS, kTaskIds, 3);
    FUZZ_CHECK(hostfiles::OpenHandles() == 0);

    // The case's bytes as a pattern block of their own.
    std::vector<uint8_t> block(bytes);
    const PimBlob blob = {static_cast<uint32_t>(block.size()), block.data()};
    CheckRecurrence(&blob);

    // A damaged store refuses an addition and stays; a sound one takes it
    // (unless the write fails, the case's length choosing where) and is
    // sound after.
    const DWORD state = pimstore_Check();
    FUZZ_CHECK(state == 1 || state == 2);
    const PimStoreTask task = {L"fuzz", 2, 0};
    const unsigned failFrom = static_cast<unsigned>((size / 4) % 4);
    hostfiles::FailFrom(failFrom);
    const DWORD id = pimstore_AddTask(&task);
    hostfiles::FailFrom(0);
    FUZZ_CHECK(hostfiles::OpenHandles() == 0 && hostfiles::Count() == 1);
    std::vector<uint8_t> now;
    FUZZ_CHECK(hostfiles::Get(kStore, &now));
    if (state == 2)
        FUZZ_CHECK(id == 0);
    if (state == 1 && failFrom == 0) {
        // Refused only when there is no id left to give or no room.
        pimstore::StoreImage image;
        FUZZ_CHECK(image.Load(bytes));
        const pimstore::Content content = image.ToContent();
        if (content.nextId != 0 && content.tasks.size() < pimstore::kMaxRecords && pimstore::Fits(content))
            FUZZ_CHECK(id != 0);
    }
    if (id == 0) {
        FUZZ_CHECK(now == bytes);
    } else {
        FUZZ_CHECK(pimstore_Check() == 1);
        std::vector<DWORD> before;
        const uint32_t tasks = ReadDatabase(PIM_DB_TASKS, kTaskIds, 3, &before, [] { return false; });
        FUZZ_CHECK(tasks >= 2);  // both passes see the new one
        FUZZ_CHECK(!before.empty() && before.back() == id);
        // An addition while the database is walked: the walk lets go of the
        // store for it and goes on over the same records in the new one (and
        // may reach the new one, when a record with the id 0 that it passed
        // over took a place in its count).
        std::vector<DWORD> during;
        DWORD second = 0;
        ReadDatabase(PIM_DB_TASKS, kTaskIds, 3, &during, [&] {
            second = pimstore_AddTask(&task);
            return true;
        });
        FUZZ_CHECK(second != 0);
        if (during.size() == before.size() + 1 && during.back() == second)
            during.pop_back();
        FUZZ_CHECK(during == before);
        FUZZ_CHECK(hostfiles::OpenHandles() == 0 && hostfiles::Count() == 1);
        std::vector<DWORD> after;
        ReadDatabase(PIM_DB_TASKS, kTaskIds, 3, &after, [] { return false; });
        before.push_back(second);
        FUZZ_CHECK(after == before);
    }
    hostfiles::Reset();
    return 0;
}
