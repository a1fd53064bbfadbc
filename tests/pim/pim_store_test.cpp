// The PIM store: its file format on its own, and the library's records read
// back through the six operations the home screen uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "pim_test_store.h"
#include "pimdb.h"
#include "pimstore.h"
#include "store_damage.h"
#include "store_format.h"

namespace {

FILETIME Filetime(uint64_t value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

uint64_t Value(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

uint16_t RecordCount(HANDLE db)
{
    BYTE info[12];
    memset(info, 0xCC, sizeof(info));
    EXPECT_TRUE(pim_GetDatabaseInfo(db, info));
    return static_cast<uint16_t>(info[8] | (info[9] << 8));
}

// Reads the current record's properties; the values are copied out and the
// library's buffer freed.
struct ReadRecord {
    DWORD id = 0;
    std::vector<PimPropVal> values;
    std::vector<std::wstring> texts;  // per value, the text when it is one
    std::vector<std::vector<uint8_t>> blobs;
};

ReadRecord Read(HANDLE db, const std::vector<DWORD>& ids)
{
    ReadRecord record;
    WORD count = static_cast<WORD>(ids.size());
    BYTE* buffer = reinterpret_cast<BYTE*>(1);
    DWORD size = 1024;
    record.id = pim_ReadRecordProps(db, &count, ids.data(), &buffer, &size);
    if (!record.id) {
        EXPECT_EQ(buffer, nullptr);
        return record;
    }
    const PimPropVal* values = reinterpret_cast<const PimPropVal*>(buffer);
    for (size_t i = 0; i < ids.size(); ++i) {
        record.values.push_back(values[i]);
        const bool present = !(values[i].flags & PIM_PROP_NOT_FOUND);
        record.texts.push_back(present && (ids[i] & 0xFFFF) == PIM_TYPE_TEXT ? values[i].val.text : L"");
        std::vector<uint8_t> blob;
        if (present && (ids[i] & 0xFFFF) == PIM_TYPE_BLOB)
            blob.assign(values[i].val.blob.data, values[i].val.blob.data + values[i].val.blob.size);
        record.blobs.push_back(blob);
    }
    EXPECT_EQ(LocalFree(buffer), nullptr);
    return record;
}

const std::vector<DWORD> kAppointmentIds = {PIM_PROP_SUBJECT,  PIM_PROP_START,   PIM_PROP_RECURRING,
                                            PIM_PROP_PATTERN,  PIM_PROP_DURATION, PIM_PROP_ALL_DAY,
                                            PIM_PROP_LOCATION};
const std::vector<DWORD> kTaskIds = {PIM_PROP_SUBJECT, PIM_PROP_PRIORITY, PIM_PROP_DONE};

DWORD AddTask(const wchar_t* subject, int32_t priority, int16_t done)
{
    PimStoreTask task = {subject, priority, done};
    return pimstore_AddTask(&task);
}

// The subjects of every to-do record, in database order.
std::vector<std::wstring> TaskSubjects()
{
    std::vector<std::wstring> subjects;
    HANDLE db = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    EXPECT_NE(db, nullptr);
    if (!db)
        return subjects;
    uint16_t count = RecordCount(db);
    BYTE r1[8], r2[8];
    if (count) {
        EXPECT_TRUE(pim_SeekDatabase(db, 0, 0, r1, r2));
    }
    for (uint16_t i = 0; i < count; ++i) {
        ReadRecord r = Read(db, kTaskIds);
        if (!r.id)
            break;
        subjects.push_back(r.texts[0]);
    }
    pim_CloseDatabase(db);
    return subjects;
}

// A store of count to-do records, record i with the id 1 + i and the
// priority i.
pimstore::Content TaskContent(uint32_t count)
{
    pimstore::Content content;
    for (uint32_t i = 0; i < count; ++i) {
        pimstore::Record r;
        r.id = 1 + i;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, u"task"));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_PRIORITY, static_cast<int32_t>(i)));
        content.tasks.push_back(std::move(r));
    }
    content.nextId = count + 1;
    return content;
}

// The bytes of a store read where a StoreReader asks, counted.
struct CountedSource : pimstore::ByteSource {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t read = 0;
    size_t reads = 0;
    uint32_t Size() override { return static_cast<uint32_t>(bytes->size()); }
    bool ReadAt(uint32_t offset, uint8_t* out, size_t length) override
    {
        if (offset > bytes->size() || length > bytes->size() - offset)
            return false;
        memcpy(out, bytes->data() + offset, length);
        read += length;
        ++reads;
        return true;
    }
};

// The frame of the index-th record of the database, as its index entry names it.
std::pair<size_t, size_t> FrameOf(const std::vector<uint8_t>& bytes, uint32_t database, uint32_t index)
{
    const size_t entry = pimstore::kHeaderSize + (database - 1) * pimstore::kDirectoryEntrySize;
    const uint32_t table = storedamage::Get32(bytes, entry + 8);
    const size_t at = table + index * pimstore::kIndexEntrySize;
    return {storedamage::Get32(bytes, at), storedamage::Get32(bytes, at + 4)};
}

}  // namespace

// --- The file format on its own -------------------------------------------------

TEST(PimStoreFormat, EncodedContentLoadsBackRecordForRecord)
{
    pimstore::Content content;
    pimstore::Record a;
    a.id = 7;
    a.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, u"Dentist"));
    a.properties.push_back(pimstore::FileTimeProperty(PIM_PROP_START, 0x01DC123456789ABCULL));
    a.properties.push_back(pimstore::BlobProperty(PIM_PROP_PATTERN, {1, 2, 3}));  // odd length: padded
    a.properties.push_back(pimstore::Int16Property(PIM_PROP_RECURRING, -2));
    content.appointments.push_back(a);
    pimstore::Record t;
    t.id = 9;
    t.properties.push_back(pimstore::Int32Property(PIM_PROP_PRIORITY, 2));
    content.tasks.push_back(t);
    content.nextId = 10;

    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(pimstore::Encode(content)));
    EXPECT_EQ(image.RecordCount(pimstore::kAppointmentDatabase), 1u);
    EXPECT_EQ(image.RecordCount(pimstore::kTaskDatabase), 1u);
    EXPECT_EQ(image.NextId(), 10u);
    pimstore::Content back = image.ToContent();
    ASSERT_EQ(back.appointments.size(), 1u);
    ASSERT_EQ(back.appointments[0].properties.size(), 4u);
    EXPECT_EQ(back.appointments[0].id, 7u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.appointments[0].properties[i].id, a.properties[i].id);
        EXPECT_EQ(back.appointments[0].properties[i].value, a.properties[i].value);
    }
    ASSERT_EQ(back.tasks.size(), 1u);
    EXPECT_EQ(back.tasks[0].id, 9u);
    EXPECT_EQ(pimstore::Encode(back), pimstore::Encode(content));
}

// A record is found through the index, and its frame names its database and
// position: index entries swapped by damage are not followed to the wrong
// record; the frames are found where they lie and read in their own order.
TEST(PimStoreFormat, RecordsAreFoundThroughTheIndexAndTheirFrames)
{
    pimstore::Content content;
    for (uint32_t i = 0; i < 3; ++i) {
        pimstore::Record r;
        r.id = 100 + i;
        content.tasks.push_back(r);
    }
    std::vector<uint8_t> bytes = pimstore::Encode(content);
    // The task index follows the directory and the (empty) appointment index.
    uint32_t index;
    memcpy(&index, bytes.data() + pimstore::kHeaderSize + pimstore::kDirectoryEntrySize + 8, 4);
    uint8_t first[8], last[8];
    memcpy(first, bytes.data() + index, 8);
    memcpy(last, bytes.data() + index + 16, 8);
    memcpy(bytes.data() + index, last, 8);
    memcpy(bytes.data() + index + 16, first, 8);

    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(bytes));
    EXPECT_TRUE(image.HeaderSound());
    for (uint32_t i = 0; i < 3; ++i) {
        pimstore::StoreImage::RecordView view;
        ASSERT_TRUE(image.RecordAt(pimstore::kTaskDatabase, i, &view));
        EXPECT_EQ(view.id, 100 + i);
    }
    pimstore::StoreImage::RecordView view;
    EXPECT_EQ(image.Read(pimstore::kTaskDatabase, 3, &view), pimstore::RecordState::None);
    EXPECT_EQ(image.Read(3, 0, &view), pimstore::RecordState::None);
}

// A database holds no more records than the 16-bit count its readers walk:
// a content with more is not encoded at all.
TEST(PimStoreFormat, NoDatabaseHoldsMoreRecordsThanItsCountCanSay)
{
    pimstore::Content full = TaskContent(pimstore::kMaxRecords);
    EXPECT_TRUE(pimstore::Fits(full));
    const std::vector<uint8_t> bytes = pimstore::Encode(full);
    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(bytes));
    EXPECT_EQ(image.RecordCount(pimstore::kTaskDatabase), 65535u);
    pimstore::StoreImage::RecordView view;
    ASSERT_TRUE(image.RecordAt(pimstore::kTaskDatabase, 65534, &view));
    EXPECT_EQ(view.id, 65535u);

    pimstore::Content over = full;
    pimstore::Record one;
    one.id = 65536;
    over.tasks.push_back(one);
    EXPECT_FALSE(pimstore::Fits(over));
    EXPECT_TRUE(pimstore::Encode(over).empty());
    over.appointments = over.tasks;
    over.tasks.clear();
    EXPECT_FALSE(pimstore::Fits(over));
    EXPECT_TRUE(pimstore::Encode(over).empty());
}

// Opening reads the header and directory alone, whatever the store's size;
// a record is read and checked when it is asked for, so that a store whose
// later records are damaged opens, its first records read sound without
// reading the rest, and each damaged record is damaged alone.
TEST(PimStoreFormat, OpeningReadsTheHeaderAloneAndEachRecordWhenAsked)
{
    for (uint32_t count : {1u, 10u, 20000u}) {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(count));
        CountedSource source;
        source.bytes = &bytes;
        pimstore::StoreReader reader;
        ASSERT_TRUE(reader.Open(source));
        EXPECT_EQ(source.read, pimstore::kCheckedHeaderSize);
        EXPECT_EQ(source.reads, 1u);
        EXPECT_TRUE(reader.HeaderSound());
        EXPECT_EQ(reader.RecordCount(pimstore::kTaskDatabase), count);
        EXPECT_EQ(reader.RecordCount(pimstore::kAppointmentDatabase), 0u);
        EXPECT_EQ(reader.NextId(), count + 1);
        // A record far in: what is read for it stays within the read-ahead,
        // far from the file's size.
        pimstore::StoreImage::RecordView view;
        ASSERT_EQ(reader.Read(pimstore::kTaskDatabase, count - 1, &view), pimstore::RecordState::Sound);
        EXPECT_EQ(view.id, count);
        EXPECT_LE(source.read, pimstore::kCheckedHeaderSize + 8 * 1024 + 64 * 1024);
        EXPECT_FALSE(reader.ReadWhole());
    }

    // Every record of the second half damaged, one byte in each frame.
    const uint32_t count = 20000;
    std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(count));
    const size_t firstDamaged = FrameOf(bytes, pimstore::kTaskDatabase, count / 2).first;
    for (uint32_t i = count / 2; i < count; ++i) {
        const std::pair<size_t, size_t> frame = FrameOf(bytes, pimstore::kTaskDatabase, i);
        bytes[frame.first + frame.second - 1] ^= 0x40;
    }
    CountedSource source;
    source.bytes = &bytes;
    pimstore::StoreReader reader;
    ASSERT_TRUE(reader.Open(source));
    EXPECT_EQ(source.read, pimstore::kCheckedHeaderSize);
    EXPECT_EQ(reader.RecordCount(pimstore::kTaskDatabase), count);
    for (uint32_t i = 0; i < count / 2; ++i) {
        pimstore::StoreImage::RecordView view;
        ASSERT_EQ(reader.Read(pimstore::kTaskDatabase, i, &view), pimstore::RecordState::Sound) << i;
        EXPECT_EQ(view.id, i + 1);
    }
    // The sound half was read without the damaged one: no more than the
    // read-ahead past where the damage begins.
    EXPECT_LE(source.read, firstDamaged + 2 * 64 * 1024);
    EXPECT_FALSE(reader.ReadWhole());
    for (uint32_t i = count / 2; i < count; ++i) {
        pimstore::StoreImage::RecordView view;
        ASSERT_EQ(reader.Read(pimstore::kTaskDatabase, i, &view), pimstore::RecordState::Damaged) << i;
    }
    // Searching for a frame put elsewhere takes the store whole, once.
    EXPECT_TRUE(reader.ReadWhole());
    pimstore::StoreImage::RecordView view;
    EXPECT_EQ(reader.Read(pimstore::kTaskDatabase, 0, &view), pimstore::RecordState::Sound);
    EXPECT_EQ(reader.Read(pimstore::kTaskDatabase, count, &view), pimstore::RecordState::None);
}

// A sound header whose count claims more records than frames fit into the
// file: the reader that opens from the header alone walks no further than
// the file can hold.
TEST(PimStoreFormat, ReaderBoundsACountBeyondTheFileBySize)
{
    std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(20));
    const size_t taskCount = pimstore::kHeaderSize + pimstore::kDirectoryEntrySize + 4;
    storedamage::Set32(bytes, taskCount, 0x08000001u);
    // The header's check made right again over the changed count.
    const size_t checkedEnd = pimstore::kHeaderSize + 2 * pimstore::kDirectoryEntrySize;
    storedamage::Set32(bytes, 12, pimstore::Crc32(bytes.data() + 16, checkedEnd - 16, pimstore::Crc32(bytes.data(), 12)));
    CountedSource source;
    source.bytes = &bytes;
    pimstore::StoreReader reader;
    ASSERT_TRUE(reader.Open(source));
    ASSERT_TRUE(reader.HeaderSound());
    EXPECT_LE(reader.RecordCount(pimstore::kTaskDatabase), bytes.size() / (pimstore::kFrameHeaderSize + 8));
}

// A store the reader cannot take from its header alone (a damaged header,
// the first format) is read whole and answers as its StoreImage does.
TEST(PimStoreFormat, ReaderOfADamagedHeaderFindsTheFrames)
{
    std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(50));
    bytes[pimstore::kHeaderSize + 4] ^= 0x01;  // the appointment count
    CountedSource source;
    source.bytes = &bytes;
    pimstore::StoreReader reader;
    ASSERT_TRUE(reader.Open(source));
    EXPECT_TRUE(reader.ReadWhole());
    EXPECT_FALSE(reader.HeaderSound());
    EXPECT_EQ(reader.RecordCount(pimstore::kTaskDatabase), 50u);
    for (uint32_t i = 0; i < 50; ++i) {
        pimstore::StoreImage::RecordView view;
        ASSERT_EQ(reader.Read(pimstore::kTaskDatabase, i, &view), pimstore::RecordState::Sound) << i;
        EXPECT_EQ(view.id, i + 1);
    }
    const std::vector<uint8_t> garbage(300, 0x5A);
    source.bytes = &garbage;
    EXPECT_FALSE(reader.Open(source));
    EXPECT_EQ(reader.RecordCount(pimstore::kTaskDatabase), 0u);
}

// A property whose length says nearly 4 GB, in a frame whose check holds, is
// damage: the length is weighed as it stands, not after its padding to a
// multiple of 4 (which wraps to nothing in 32 bits).
TEST(PimStoreFormat, PropertyLengthBeyondTheRecordIsDamage)
{
    pimstore::Content content;
    pimstore::Record r;
    r.id = 1;
    r.properties.push_back(pimstore::BlobProperty(PIM_PROP_PATTERN, {1, 2, 3, 4}));
    content.tasks.push_back(r);
    content.nextId = 2;
    std::vector<uint8_t> bytes = pimstore::Encode(content);
    const storedamage::Layout layout = storedamage::LayoutOf(bytes);
    ASSERT_EQ(layout.frames.size(), 1u);
    const size_t frame = layout.frames[0].begin, frameSize = layout.frames[0].end - frame;
    const size_t length = frame + pimstore::kFrameHeaderSize + 12;  // after id, count and property id
    for (uint32_t huge : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu}) {
        SCOPED_TRACE(huge);
        storedamage::Set32(bytes, length, huge);
        storedamage::Set32(bytes, frame + 16,
                           pimstore::Crc32(bytes.data() + frame + pimstore::kFrameHeaderSize,
                                           frameSize - pimstore::kFrameHeaderSize, pimstore::Crc32(bytes.data() + frame + 4, 12)));
        pimstore::StoreImage image;
        ASSERT_TRUE(image.Load(bytes));
        pimstore::StoreImage::RecordView view;
        ASSERT_EQ(image.Read(pimstore::kTaskDatabase, 0, &view), pimstore::RecordState::Damaged);
        EXPECT_EQ(image.DamagedCount(), 1u);
        EXPECT_TRUE(image.ToContent().tasks.empty());
    }
}

// Damage costs what it touches: a file with nothing of a store in it does not
// load; otherwise the one record whose bytes were touched is damaged.
TEST(PimStoreFormat, DamagedImagesKeepTheirSoundRecords)
{
    pimstore::Content content;
    for (uint32_t id : {1u, 2u}) {
        pimstore::Record r;
        r.id = id;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, u"Something to do"));
        content.tasks.push_back(r);
    }
    const std::vector<uint8_t> good = pimstore::Encode(content);
    ASSERT_TRUE(pimstore::StoreImage().Load(good));

    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
        bool headerSound;
        pimstore::RecordState first, second;
    };
    using S = pimstore::RecordState;
    std::vector<Damage> damages;
    damages.push_back({"empty", {}, false, false, S::None, S::None});
    damages.push_back({"text file", std::vector<uint8_t>(300, 'a'), false, false, S::None, S::None});
    damages.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 24), true, false, S::None,
                       S::None});
    damages.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4), true, true, S::Sound,
                       S::Damaged});
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() - 3] ^= 0x40;
    damages.push_back({"a byte of the last record changed", flipped, true, true, S::Sound, S::Damaged});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    damages.push_back({"wrong magic", magic, true, false, S::Sound, S::Sound});
    std::vector<uint8_t> count = good;
    count[pimstore::kHeaderSize + pimstore::kDirectoryEntrySize + 4] = 7;
    damages.push_back({"record count changed", count, true, false, S::Sound, S::Sound});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    damages.push_back({"a byte too many", longer, true, true, S::Sound, S::Sound});
    for (const Damage& d : damages) {
        pimstore::StoreImage image;
        EXPECT_EQ(image.Load(d.bytes), d.loads) << d.what;
        EXPECT_EQ(image.HeaderSound(), d.headerSound) << d.what;
        pimstore::StoreImage::RecordView view;
        EXPECT_EQ(image.Read(pimstore::kTaskDatabase, 0, &view), d.first) << d.what;
        EXPECT_EQ(image.Read(pimstore::kTaskDatabase, 1, &view), d.second) << d.what;
    }
}

TEST(PimStoreFormat, PatternBlocksDecodeOnlyWhenWhole)
{
    pimstore::Pattern p = pimstore::PatternFromRule(1, 2, {2026, 3, 4}, {2026, 9, 30}, 0x12, 0);
    pimstore::PatternException e;
    e.replacedDate = {2026, 3, 9};
    e.newDate = {2026, 3, 10};
    e.newHour = 14;
    e.newMinute = 30;
    e.duration = -5;
    e.hasSubject = true;
    e.subject = u"Moved";
    p.exceptions.push_back(e);
    const std::vector<uint8_t> bytes = pimstore::EncodePattern(p);

    pimstore::Pattern back;
    ASSERT_TRUE(pimstore::DecodePattern(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(back.type, 1);
    EXPECT_EQ(back.interval, 2);
    EXPECT_TRUE(back.rangeLast == (pimstore::Date{2026, 9, 30}));
    ASSERT_EQ(back.exceptions.size(), 1u);
    EXPECT_EQ(back.exceptions[0].duration, -5);
    EXPECT_TRUE(back.exceptions[0].hasSubject);
    EXPECT_FALSE(back.exceptions[0].hasLocation);
    EXPECT_EQ(back.exceptions[0].subject, u"Moved");

    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(pimstore::DecodePattern(bytes.data(), cut, &back)) << "cut at " << cut;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(pimstore::DecodePattern(longer.data(), longer.size(), &back));
    EXPECT_FALSE(pimstore::DecodePattern(nullptr, 0, &back));
}

// The reader's month test: year * 12 + month - origin - 19224 must be a
// multiple of the interval exactly in the pattern's months.
TEST(PimStoreFormat, MonthOriginHitsThePatternsMonths)
{
    for (int type : {2, 3}) {
        for (int interval : {1, 2, 3, 5, 12, 13}) {
            for (int startMonth = 1; startMonth <= 12; ++startMonth) {
                pimstore::Pattern p = pimstore::PatternFromRule(
                    type, interval, {2025, static_cast<uint16_t>(startMonth), 1}, {0, 0, 0}, 1, 1);
                for (int k = 0; k < 60; ++k) {
                    const int monthNumber = 2025 * 12 + (startMonth - 1) + k;
                    const int year = monthNumber / 12;
                    const int month = monthNumber % 12 + 1;
                    const int16_t m = static_cast<int16_t>(year * 12 + month - p.reference.month - 19224);
                    EXPECT_EQ(m % interval == 0, k % interval == 0)
                        << "type " << type << " interval " << interval << " start " << startMonth << " +" << k;
                }
            }
        }
    }
}

TEST(PimStoreFormat, WeeklyReferenceIsTheSundayOfTheFirstWeek)
{
    struct Case {
        pimstore::Date first;
        pimstore::Date sunday;
    } cases[] = {
        {{2026, 12, 22}, {2026, 12, 20}},  // a Tuesday
        {{2026, 12, 20}, {2026, 12, 20}},  // a Sunday
        {{2027, 1, 2}, {2026, 12, 27}},    // a Saturday, across the year
        {{2024, 3, 1}, {2024, 2, 25}},     // across a leap February
    };
    for (const Case& c : cases) {
        pimstore::Pattern p = pimstore::PatternFromRule(1, 1, c.first, {0, 0, 0}, 0x7F, 0);
        EXPECT_TRUE(p.reference == c.sunday) << c.first.year << "-" << c.first.month << "-" << c.first.day;
        EXPECT_TRUE(p.rangeFirst == c.first);
        EXPECT_TRUE(p.rangeLast == pimstore::kNoEnd);
    }
    pimstore::Pattern daily = pimstore::PatternFromRule(0, 1440, {2026, 5, 6}, {2026, 5, 9}, 0, 0);
    EXPECT_TRUE(daily.reference == (pimstore::Date{2026, 5, 6}));
    EXPECT_TRUE(daily.rangeLast == (pimstore::Date{2026, 5, 9}));
}

// --- The library over a store file ------------------------------------------

using PimLibrary = PimStoreTest;

TEST_F(PimLibrary, MissingStoreReadsAsEmptyDatabases)
{
    EXPECT_EQ(pimstore_Check(), 0u);
    for (DWORD database : {PIM_DB_APPOINTMENTS, PIM_DB_TASKS}) {
        HANDLE db = pim_OpenDatabase(0, database, 0);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(RecordCount(db), 0);
        BYTE r1[8], r2[8];
        EXPECT_FALSE(pim_SeekDatabase(db, 0, 0, r1, r2));
        EXPECT_EQ(Read(db, kTaskIds).id, 0u);
        EXPECT_TRUE(pim_CloseDatabase(db));
    }
    EXPECT_EQ(pim_OpenDatabase(0, 3, 0), nullptr);
}

TEST_F(PimLibrary, AppointmentRoundTrip)
{
    PimStoreException exceptions[2] = {
        {{2026, 12, 28}, {2026, 12, 29}, 16, 45, 30, L"Moved review", nullptr},
        {{2027, 1, 4}, {2027, 1, 4}, 9, 0, 60, nullptr, L"Hall B"},
    };
    PimStorePattern pattern;
    pimstore_PatternFromRule(PIM_RECUR_WEEKLY, 1, {2026, 12, 21}, {0, 0, 0}, 0x02, 0, &pattern);
    pattern.exceptionCount = 2;
    pattern.exceptions = exceptions;
    PimStoreAppointment weekly = {L"Review", L"Room 4", Filetime(0x01DD71A2B3C4D5E6ULL), 90, 0, &pattern};
    PimStoreAppointment single = {nullptr, nullptr, Filetime(0x01DD000000000001ULL), 0x12345, 1, nullptr};
    const DWORD first = pimstore_AddAppointment(&weekly);
    const DWORD second = pimstore_AddAppointment(&single);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(pimstore_Check(), 1u);

    HANDLE db = pim_OpenDatabase(0, PIM_DB_APPOINTMENTS, 0);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(RecordCount(db), 2);
    BYTE r1[8], r2[8];
    ASSERT_TRUE(pim_SeekDatabase(db, 0, 0, r1, r2));

    WORD count = 7;
    BYTE* buffer = nullptr;
    DWORD size = 1024;
    ASSERT_EQ(pim_ReadRecordProps(db, &count, kAppointmentIds.data(), &buffer, &size), first);
    const PimPropVal* v = reinterpret_cast<const PimPropVal*>(buffer);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(v[i].propid, kAppointmentIds[i]);
        EXPECT_EQ(v[i].flags, 0) << i;
    }
    EXPECT_STREQ(v[0].val.text, L"Review");
    EXPECT_EQ(Value(v[1].val.filetime), 0x01DD71A2B3C4D5E6ULL);
    EXPECT_EQ(v[2].val.iVal, 1);
    EXPECT_EQ(v[4].val.ulVal, 90u);
    EXPECT_EQ(v[5].val.lVal, 0);
    EXPECT_STREQ(v[6].val.text, L"Room 4");

    // The pattern, decoded from the property's size and pointer.
    PimRecurrence decoded;
    memset(&decoded, 0xCC, sizeof(decoded));
    void* extra = nullptr;
    ASSERT_TRUE(pim_BlobToRecurrence(&v[3].val.blob, &decoded, &extra));
    EXPECT_EQ(decoded.type, PIM_RECUR_WEEKLY);
    EXPECT_EQ(decoded.interval, 1);
    EXPECT_EQ(decoded.referenceYear, 2026);
    EXPECT_EQ(decoded.referenceMonth, 12);
    EXPECT_EQ(decoded.referenceDay, 20);  // the Sunday of the first week
    EXPECT_EQ(decoded.rangeFirst.day, 21);
    EXPECT_EQ(decoded.rangeLast.year, 3999);
    EXPECT_EQ(decoded.weekdayMask, 0x02u);
    ASSERT_EQ(decoded.exceptionCount, 2);
    ASSERT_NE(decoded.exceptions, nullptr);
    // The entries lie 52 bytes apart in the memory handed out.
    const BYTE* raw = reinterpret_cast<const BYTE*>(decoded.exceptions);
    const PimException& second_entry = *reinterpret_cast<const PimException*>(raw + 52);
    EXPECT_EQ(decoded.exceptions[0].replacedDate.day, 28);
    EXPECT_EQ(decoded.exceptions[0].newDate.day, 29);
    EXPECT_EQ(decoded.exceptions[0].newHour, 16);
    EXPECT_EQ(decoded.exceptions[0].newMinute, 45);
    EXPECT_EQ(decoded.exceptions[0].duration, 30);
    EXPECT_STREQ(decoded.exceptions[0].subject, L"Moved review");
    EXPECT_EQ(decoded.exceptions[0].location, nullptr);
    EXPECT_EQ(second_entry.replacedDate.year, 2027);
    EXPECT_EQ(second_entry.subject, nullptr);
    EXPECT_STREQ(second_entry.location, L"Hall B");
    EXPECT_EQ(LocalFree(extra), nullptr);
    EXPECT_EQ(LocalFree(buffer), nullptr);

    // The second record: no texts, not recurring, the duration's full 32 bits.
    ReadRecord r = Read(db, kAppointmentIds);
    ASSERT_EQ(r.id, second);
    EXPECT_EQ(r.values[0].flags, PIM_PROP_NOT_FOUND);
    EXPECT_EQ(r.values[6].flags, PIM_PROP_NOT_FOUND);
    EXPECT_EQ(r.values[2].val.iVal, 0);
    EXPECT_EQ(r.values[3].flags, PIM_PROP_NOT_FOUND);
    EXPECT_EQ(r.values[4].val.ulVal, 0x12345u);
    EXPECT_EQ(r.values[5].val.lVal, 1);
    // Past the last record.
    EXPECT_EQ(Read(db, kAppointmentIds).id, 0u);
    EXPECT_TRUE(pim_CloseDatabase(db));
}

// Whatever a caller puts into the reference and the last date, the library
// stores what the reader needs.
TEST_F(PimLibrary, StoredPatternsGetTheirReferenceAndEndFixed)
{
    struct Case {
        int32_t type;
        int32_t interval;
        PimDate first;
        PimDate givenReference;
        uint16_t year, month, day;  // the reference handed back
    } cases[] = {
        {PIM_RECUR_WEEKLY, 1, {2026, 12, 24}, {1999, 1, 1}, 2026, 12, 20},
        {PIM_RECUR_MONTH_DAY, 1, {2026, 12, 24}, {2026, 12, 24}, 2026, 0, 24},
        // Month number (2026 - 1602) * 12 + 12 = 5100; 5100 mod 7 = 4.
        {PIM_RECUR_MONTH_NTH, 7, {2026, 12, 24}, {0, 0, 0}, 2026, 4, 24},
        {PIM_RECUR_MINUTES, 1440, {2026, 12, 24}, {2026, 12, 20}, 2026, 12, 20},
        {PIM_RECUR_MINUTES, 1440, {2026, 12, 24}, {0, 0, 0}, 2026, 12, 24},
    };
    for (const Case& c : cases) {
        PimStorePattern p = {};
        p.type = c.type;
        p.interval = c.interval;
        p.reference = c.givenReference;
        p.rangeFirst = c.first;
        p.maskOrDay = 1;
        p.occurrence = 1;
        PimStoreAppointment a = {L"x", nullptr, Filetime(0x01DD000000000000ULL), 10, 0, &p};
        ASSERT_TRUE(pimstore_Clear(0));
        ASSERT_NE(pimstore_AddAppointment(&a), 0u);
        HANDLE db = pim_OpenDatabase(0, PIM_DB_APPOINTMENTS, 0);
        ASSERT_NE(db, nullptr);
        BYTE r1[8], r2[8];
        ASSERT_TRUE(pim_SeekDatabase(db, 0, 0, r1, r2));
        ReadRecord r = Read(db, kAppointmentIds);
        pim_CloseDatabase(db);
        ASSERT_FALSE(r.blobs[3].empty());
        PimBlob block = {static_cast<uint32_t>(r.blobs[3].size()), r.blobs[3].data()};
        PimRecurrence decoded;
        void* extra = nullptr;
        ASSERT_TRUE(pim_BlobToRecurrence(&block, &decoded, &extra)) << c.type;
        EXPECT_EQ(decoded.referenceYear, c.year) << c.type;
        EXPECT_EQ(decoded.referenceMonth, c.month) << c.type;
        EXPECT_EQ(decoded.referenceDay, c.day) << c.type;
        EXPECT_EQ(decoded.rangeLast.year, 3999) << c.type;
        EXPECT_EQ(decoded.rangeLast.month, 12) << c.type;
        EXPECT_EQ(decoded.rangeLast.day, 31) << c.type;
        LocalFree(extra);
    }
}

TEST_F(PimLibrary, TasksRoundTripAndClear)
{
    const DWORD a = AddTask(L"Call home", 1, 0);
    const DWORD b = AddTask(L"Буфет", 0, 1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    HANDLE db = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(RecordCount(db), 2);
    BYTE r1[8], r2[8];
    ASSERT_TRUE(pim_SeekDatabase(db, 0, 0, r1, r2));
    ReadRecord first = Read(db, kTaskIds);
    ReadRecord second = Read(db, kTaskIds);
    pim_CloseDatabase(db);
    EXPECT_EQ(first.id, a);
    EXPECT_EQ(first.texts[0], L"Call home");
    EXPECT_EQ(first.values[1].val.lVal, 1);
    EXPECT_EQ(first.values[2].val.iVal, 0);
    EXPECT_EQ(second.id, b);
    EXPECT_EQ(second.texts[0], L"Буфет");
    EXPECT_EQ(second.values[2].val.iVal, 1);

    // Clearing the appointments keeps the to-do items.
    ASSERT_TRUE(pimstore_Clear(PIM_DB_APPOINTMENTS));
    EXPECT_EQ(TaskSubjects().size(), 2u);
    ASSERT_TRUE(pimstore_Clear(PIM_DB_TASKS));
    EXPECT_TRUE(TaskSubjects().empty());
    EXPECT_FALSE(pimstore_Clear(3));
    // Ids are not given twice.
    EXPECT_GT(AddTask(L"Later", 0, 0), b);
}

TEST_F(PimLibrary, SeekGoesStraightToAnyRecord)
{
    pimstore::Content content;
    for (uint32_t i = 0; i < 5000; ++i) {
        pimstore::Record r;
        r.id = 1 + i;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, u"task " + std::u16string(1, u'a' + i % 26)));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_PRIORITY, static_cast<int32_t>(i)));
        content.tasks.push_back(r);
    }
    content.nextId = 5001;
    ASSERT_TRUE(WriteFileBytes(path_, pimstore::Encode(content)));

    HANDLE db = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(RecordCount(db), 5000);
    for (DWORD index : {4999u, 0u, 2500u, 1u}) {
        BYTE r1[8], r2[8];
        ASSERT_TRUE(pim_SeekDatabase(db, 0, index, r1, r2)) << index;
        DWORD id, position, total;
        memcpy(&id, r1, 4);
        memcpy(&position, r1 + 4, 4);
        memcpy(&total, r2, 4);
        EXPECT_EQ(id, index + 1);
        EXPECT_EQ(position, index);
        EXPECT_EQ(total, 5000u);
        ReadRecord r = Read(db, kTaskIds);
        EXPECT_EQ(r.id, index + 1);
        ASSERT_EQ(r.values.size(), 3u);
        EXPECT_EQ(r.values[1].val.lVal, static_cast<int32_t>(index));
    }
    BYTE r1[8], r2[8];
    EXPECT_FALSE(pim_SeekDatabase(db, 0, 5000, r1, r2));
    EXPECT_FALSE(pim_SeekDatabase(db, 1, 0, r1, r2));
    pim_CloseDatabase(db);
}

TEST_F(PimLibrary, DamagedStoreReadsEmptyAndIsNotWrittenOver)
{
    ASSERT_NE(AddTask(L"Keep me", 0, 0), 0u);
    const std::vector<uint8_t> good = ReadFileBytes(path_);
    ASSERT_FALSE(good.empty());
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    const Damage damages[] = {
        {"empty file", {}},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"one bit changed", flipped},
        {"garbage", std::vector<uint8_t>(4096, 0xFF)},
    };
    for (const Damage& d : damages) {
        ASSERT_TRUE(WriteFileBytes(path_, d.bytes)) << d.what;
        EXPECT_EQ(pimstore_Check(), 2u) << d.what;
        EXPECT_TRUE(TaskSubjects().empty()) << d.what;
        HANDLE db = pim_OpenDatabase(0, PIM_DB_APPOINTMENTS, 0);
        ASSERT_NE(db, nullptr) << d.what;
        EXPECT_EQ(RecordCount(db), 0) << d.what;
        pim_CloseDatabase(db);
        // Adding to it would lose what may still be recovered: refused.
        EXPECT_EQ(AddTask(L"New", 0, 0), 0u) << d.what;
        EXPECT_EQ(ReadFileBytes(path_), d.bytes) << d.what;
    }
    // Clearing replaces the damaged store with a sound empty one.
    ASSERT_TRUE(pimstore_Clear(0));
    EXPECT_EQ(pimstore_Check(), 1u);
    EXPECT_TRUE(TaskSubjects().empty());
    EXPECT_NE(AddTask(L"New", 0, 0), 0u);
}

// The library passes over a damaged record: the walk goes on with the next
// sound one, and only the damaged one is missing.
TEST_F(PimLibrary, DamagedRecordIsPassedOver)
{
    for (const wchar_t* subject : {L"First", L"Second", L"Third"})
        ASSERT_NE(AddTask(subject, 0, 0), 0u);
    std::vector<uint8_t> bytes = ReadFileBytes(path_);
    for (int damaged : {0, 1, 2}) {
        SCOPED_TRACE(damaged);
        std::vector<uint8_t> copy = bytes;
        const std::u16string name = damaged == 0 ? u"First" : damaged == 1 ? u"Second" : u"Third";
        const std::string pattern(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        const auto at = std::search(copy.begin(), copy.end(), pattern.begin(), pattern.end());
        ASSERT_NE(at, copy.end());
        at[0] ^= 0x01;
        ASSERT_TRUE(WriteFileBytes(path_, copy));
        std::vector<std::wstring> expected = {L"First", L"Second", L"Third"};
        expected.erase(expected.begin() + damaged);
        EXPECT_EQ(TaskSubjects(), expected);
        EXPECT_EQ(pimstore_Check(), 2u);
        EXPECT_EQ(AddTask(L"New", 0, 0), 0u) << "nothing is added over a damaged record";
        EXPECT_EQ(ReadFileBytes(path_), copy);
    }
}

// No record is ever given the id 0, and a read that says 0 has found none (and
// hands over no buffer): a record that carries 0 is passed over as a damaged
// one is, and the walk goes on with the next.
TEST_F(PimLibrary, RecordWithoutAnIdIsPassedOver)
{
    pimstore::Content content;
    const std::pair<uint32_t, std::u16string> tasks[] = {{1, u"First"}, {0, u"Zero"}, {3, u"Third"}};
    for (const auto& task : tasks) {
        pimstore::Record r;
        r.id = task.first;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, task.second));
        content.tasks.push_back(r);
    }
    content.nextId = 4;
    ASSERT_TRUE(WriteFileBytes(path_, pimstore::Encode(content)));
    EXPECT_EQ(TaskSubjects(), (std::vector<std::wstring>{L"First", L"Third"}));
}

// Seeded damage of a store of a few dozen records: the library's walk
// returns, in their order, every record whose bytes were not touched, and no
// record that was not written.
TEST_F(PimLibrary, DamagedStoresHideOnlyTheirDamagedRecords)
{
    const pimstore::Content sample = storedamage::SampleContent();
    const std::vector<uint8_t> sound = pimstore::Encode(sample);
    const storedamage::Layout layout = storedamage::LayoutOf(sound);
    int failures = 0;
    for (uint32_t seed = 1; seed <= 200 && failures < 5; ++seed) {
        const storedamage::Damaged d = storedamage::Damage(sound, layout, seed);
        ASSERT_TRUE(WriteFileBytes(path_, d.bytes));
        std::string problems;
        for (DWORD database : {PIM_DB_APPOINTMENTS, PIM_DB_TASKS}) {
            HANDLE db = pim_OpenDatabase(0, database, 0);
            if (!db) {
                problems += "the database does not open; ";
                continue;
            }
            std::vector<uint32_t> read;
            const uint16_t count = RecordCount(db);
            BYTE r1[8], r2[8];
            pim_SeekDatabase(db, 0, 0, r1, r2);
            for (uint16_t i = 0; i < count; ++i) {
                ReadRecord r = Read(db, kTaskIds);
                if (!r.id)
                    break;
                read.push_back(r.id);
            }
            pim_CloseDatabase(db);
            // Ids are written in order, 1 first: what is read keeps that order.
            size_t next = 0;
            for (const storedamage::Layout::Frame& f : layout.frames) {
                if (f.database != database)
                    continue;
                const pimstore::Record& written =
                    database == PIM_DB_APPOINTMENTS ? sample.appointments[f.position] : sample.tasks[f.position];
                const bool untouched = !d.Touches(f.begin, f.end);
                if (next < read.size() && read[next] == written.id)
                    ++next;
                else if (untouched)
                    problems += "record " + std::to_string(written.id) + " is untouched but not read; ";
            }
            if (next != read.size())
                problems += "records read that were not written in that order; ";
        }
        if (!problems.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ": " << d.what << "\n  " << problems;
        }
    }
}

// Opening a database reads the store's header and directory alone, however
// many records it holds; a walk reads the file once.
TEST_F(PimLibrary, OpeningReadsTheHeaderAlone)
{
    for (uint32_t count : {3u, 20000u}) {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(count));
        ASSERT_TRUE(WriteFileBytes(path_, bytes));
        for (DWORD database : {PIM_DB_APPOINTMENTS, PIM_DB_TASKS}) {
            const DWORD before = pimstore_BytesRead();
            HANDLE db = pim_OpenDatabase(0, database, 0);
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(pimstore_BytesRead() - before, pimstore::kCheckedHeaderSize);
            EXPECT_EQ(RecordCount(db), database == PIM_DB_TASKS ? count : 0u);
            pim_CloseDatabase(db);
        }
        // A walk reads the file about once: the header again, the index and
        // the frames in order, and at most one read-ahead of the index past
        // its end.
        const DWORD before = pimstore_BytesRead();
        EXPECT_EQ(TaskSubjects().size(), count);
        EXPECT_LE(pimstore_BytesRead() - before, bytes.size() + 8 * 1024);
    }
}

// The later records damaged: the database opens, its sound records read
// back, and each damaged one is passed over alone.
TEST_F(PimLibrary, LaterDamagedRecordsCostThemselvesAlone)
{
    const uint32_t count = 3000;
    std::vector<uint8_t> bytes = pimstore::Encode(TaskContent(count));
    for (uint32_t i = 2000; i < count; i += 2) {
        const std::pair<size_t, size_t> frame = FrameOf(bytes, pimstore::kTaskDatabase, i);
        bytes[frame.first + frame.second - 1] ^= 0x40;
    }
    ASSERT_TRUE(WriteFileBytes(path_, bytes));
    const DWORD before = pimstore_BytesRead();
    HANDLE db = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(pimstore_BytesRead() - before, pimstore::kCheckedHeaderSize);
    EXPECT_EQ(RecordCount(db), count);
    BYTE r1[8], r2[8];
    ASSERT_TRUE(pim_SeekDatabase(db, 0, 0, r1, r2));
    std::vector<int32_t> priorities;
    for (uint32_t i = 0; i < count; ++i) {
        ReadRecord r = Read(db, kTaskIds);
        if (!r.id)
            break;
        ASSERT_EQ(r.values.size(), 3u);
        priorities.push_back(r.values[1].val.lVal);
    }
    std::vector<int32_t> expected;
    for (uint32_t i = 0; i < count; ++i) {
        if (i < 2000 || i % 2)
            expected.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(priorities, expected);
    // A seek onto a damaged record finds it there, without an id.
    DWORD id = 1;
    ASSERT_TRUE(pim_SeekDatabase(db, 0, 2000, r1, r2));
    memcpy(&id, r1, 4);
    EXPECT_EQ(id, 0u);
    ASSERT_TRUE(pim_SeekDatabase(db, 0, 2001, r1, r2));
    memcpy(&id, r1, 4);
    EXPECT_EQ(id, 2002u);
    pim_CloseDatabase(db);
}

// A full database takes no more records: the 65,536th is refused and nothing
// is written; the other database still takes records.
TEST_F(PimLibrary, FullDatabaseRefusesTheNextRecord)
{
    const std::vector<uint8_t> full = pimstore::Encode(TaskContent(pimstore::kMaxRecords));
    ASSERT_FALSE(full.empty());
    ASSERT_TRUE(WriteFileBytes(path_, full));
    EXPECT_EQ(pimstore_Check(), 1u);
    EXPECT_EQ(AddTask(L"One too many", 0, 0), 0u);
    EXPECT_EQ(ReadFileBytes(path_), full);
    HANDLE db = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(RecordCount(db), 65535);
    pim_CloseDatabase(db);
    PimStoreAppointment appointment = {};
    appointment.subject = L"Still room here";
    appointment.duration = 30;
    EXPECT_NE(pimstore_AddAppointment(&appointment), 0u);
}

// A database in the middle of a walk holds the store open; a write of the
// same program has it let go, replaces the store, and the walk goes on in the
// new store from where it was.
TEST_F(PimLibrary, WriteDuringAWalkReplacesTheStore)
{
    for (const wchar_t* subject : {L"First", L"Second"})
        ASSERT_NE(AddTask(subject, 0, 0), 0u);
    HANDLE walking = pim_OpenDatabase(0, PIM_DB_TASKS, 0);
    HANDLE idle = pim_OpenDatabase(0, PIM_DB_APPOINTMENTS, 0);
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(idle, nullptr);
    // The next record's subject, or "(none)".
    auto next = [&] {
        const ReadRecord r = Read(walking, kTaskIds);
        return r.id ? r.texts[0] : std::wstring(L"(none)");
    };
    BYTE r1[8], r2[8];
    ASSERT_TRUE(pim_SeekDatabase(walking, 0, 0, r1, r2));
    EXPECT_EQ(next(), L"First");

    const DWORD started = GetTickCount();
    EXPECT_NE(AddTask(L"Third", 0, 0), 0u);
    // Not held up: no waiting for its own databases.
    EXPECT_LT(GetTickCount() - started, 2500u);
    EXPECT_EQ(next(), L"Second");
    EXPECT_EQ(next(), L"Third");
    EXPECT_EQ(next(), L"(none)");
    // A new walk reads the new store whole.
    ASSERT_TRUE(pim_SeekDatabase(walking, 0, 0, r1, r2));
    DWORD total = 0;
    memcpy(&total, r2, 4);
    EXPECT_EQ(total, 3u);
    pim_CloseDatabase(idle);
    pim_CloseDatabase(walking);
    EXPECT_EQ(TaskSubjects(), (std::vector<std::wstring>{L"First", L"Second", L"Third"}));
}

TEST_F(PimLibrary, FailedWriteLeavesThePreviousContent)
{
    ASSERT_NE(AddTask(L"First", 0, 0), 0u);
    const std::vector<uint8_t> before = ReadFileBytes(path_);
    // The new store cannot be written: its place beside the old one is taken
    // by a folder.
    ASSERT_TRUE(CreateDirectoryW(NewPath().c_str(), nullptr));
    EXPECT_EQ(AddTask(L"Second", 0, 0), 0u);
    EXPECT_FALSE(pimstore_Clear(0));
    EXPECT_EQ(ReadFileBytes(path_), before);
    EXPECT_EQ(TaskSubjects(), std::vector<std::wstring>{L"First"});
    ASSERT_TRUE(RemoveDirectoryW(NewPath().c_str()));
    EXPECT_NE(AddTask(L"Second", 0, 0), 0u);
    EXPECT_EQ(TaskSubjects(), (std::vector<std::wstring>{L"First", L"Second"}));
}

// A write that stopped half-way (the device lost power) left part of the new
// store beside the old one: the old one reads as before, and the next write
// replaces the leftover.
TEST_F(PimLibrary, InterruptedWriteLeavesThePreviousContent)
{
    ASSERT_NE(AddTask(L"First", 0, 0), 0u);
    ASSERT_NE(AddTask(L"Second", 1, 0), 0u);
    const std::vector<uint8_t> whole = ReadFileBytes(path_);
    ASSERT_TRUE(WriteFileBytes(NewPath(), std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)));
    EXPECT_EQ(pimstore_Check(), 1u);
    EXPECT_EQ(TaskSubjects(), (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_NE(AddTask(L"Third", 2, 0), 0u);
    EXPECT_EQ(TaskSubjects(), (std::vector<std::wstring>{L"First", L"Second", L"Third"}));
    EXPECT_EQ(GetFileAttributesW(NewPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PimLibrary, BadArgumentsAreRefused)
{
    EXPECT_FALSE(pim_GetDatabaseInfo(nullptr, nullptr));
    EXPECT_FALSE(pim_CloseDatabase(nullptr));
    WORD count = 3;
    BYTE* buffer = nullptr;
    EXPECT_EQ(pim_ReadRecordProps(nullptr, &count, kTaskIds.data(), &buffer, nullptr), 0u);
    EXPECT_EQ(pimstore_AddTask(nullptr), 0u);
    EXPECT_EQ(pimstore_AddAppointment(nullptr), 0u);
    PimRecurrence pattern;
    void* extra = reinterpret_cast<void*>(1);
    PimBlob empty = {0, nullptr};
    EXPECT_FALSE(pim_BlobToRecurrence(&empty, &pattern, &extra));
    EXPECT_EQ(extra, nullptr);
    uint8_t junk[10] = {1, 0};
    PimBlob shortBlock = {sizeof(junk), junk};
    EXPECT_FALSE(pim_BlobToRecurrence(&shortBlock, &pattern, &extra));
    std::wstring tooLong(MAX_PATH, L'x');
    EXPECT_FALSE(pimstore_SetPath(tooLong.c_str()));
}
