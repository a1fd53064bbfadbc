// The PIM store file: the device's appointment and to-do databases in one file.
// Plain C++ without system calls, so that the device library and host tools
// read and write the same bytes.
//
// Layout (all integers little-endian), format version 2:
//   Header, 24 bytes
//     0  "VPIM"
//     4  uint32 format version (2)
//     8  uint32 size of the whole file
//    12  uint32 CRC-32 (IEEE) of the header's other 20 bytes and the directory
//    16  uint32 the id the next new record gets
//    20  uint32 number of databases (2)
//   Directory, 12 bytes per database: uint32 database number, uint32 record
//     count, uint32 offset of its index
//   Index, 8 bytes per record: uint32 offset of the record's frame, uint32 the
//     frame's size
//   Record frame: "VREC", uint32 database number, uint32 position in its
//     database, uint32 the frame's size, uint32 CRC-32 of the frame's bytes 4
//     to 15 and 20 to its end; then the record: uint32 record id, uint32
//     property count, then per property uint32 property id, uint32 value
//     length and the value's bytes, padded with zeros to a multiple of 4.
// Each record carries its own check, so opening a store checks the header
// alone, and a damaged record costs that record only. Frames name their
// database and position, so that when the header, the directory or an index
// entry is damaged the sound records are still found by a search of the file.
//
// Version 1 (read, never written) had the same header with a CRC of the
// bytes from 24 to the end, and index entries pointing at bare records.
// Property values: 16-bit and 32-bit integers, FILETIME (8 bytes), texts as
// UTF-16 code units without a terminator, byte blocks as they are. The
// recurrence pattern is a byte block in the pattern layout below.
//
// Pattern block:
//    0  uint16 version (1)      2  uint16 exception count
//    4  int32 type              8  int32 interval
//   12  date reference         18  date rangeFirst     24  date rangeLast
//   30  uint16 0               32  uint32 weekday mask or day of month
//   36  uint32 occurrence
//   40  exceptions, each: date replaced, date new, uint16 hour, uint16 minute,
//       int16 duration, uint16 flags (1 own subject, 2 own location),
//       uint16 subject length, uint16 location length (code units), then the
//       subject's and the location's code units.
// A date is three uint16: year, month, day.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pimstore {

constexpr uint32_t kAppointmentDatabase = 1;
constexpr uint32_t kTaskDatabase = 2;
constexpr size_t kHeaderSize = 24;
constexpr size_t kDirectoryEntrySize = 12;
constexpr size_t kIndexEntrySize = 8;
constexpr size_t kFrameHeaderSize = 20;
// The header and the directory: all that opening a sound store reads.
constexpr size_t kCheckedHeaderSize = kHeaderSize + 2 * kDirectoryEntrySize;
// The most records a database holds: the library reports a database's count
// to its readers in a 16-bit word, and they walk that many records. A store
// with more in either database is never written.
constexpr uint32_t kMaxRecords = 0xFFFF;

struct Property {
    uint32_t id = 0;
    std::vector<uint8_t> value;
};

struct Record {
    uint32_t id = 0;
    std::vector<Property> properties;
};

// The whole content of a store: the two databases, records in database order.
struct Content {
    std::vector<Record> appointments;
    std::vector<Record> tasks;
    uint32_t nextId = 1;
};

// True when each database holds at most kMaxRecords records.
bool Fits(const Content& content);

// The store's bytes; empty for a content that does not fit (Fits).
std::vector<uint8_t> Encode(const Content& content);

enum class RecordState { Sound, Damaged, None };

// A store image. Loading checks the header (constant work, whatever the
// store's size); each record is checked when it is read. When the header is
// damaged the records are found by searching the file for their frames.
class StoreImage {
public:
    // False (and an empty image) when nothing of a store can be made out.
    bool Load(std::vector<uint8_t> bytes);
    bool Loaded() const { return loaded_; }
    // The header and directory were sound (false: records found by a search).
    bool HeaderSound() const { return headerSound_; }
    // The file is shorter or longer than its header says.
    bool SizeDiffers() const { return sizeDiffers_; }
    // Record positions of the database, damaged ones included.
    uint32_t RecordCount(uint32_t database) const;
    uint32_t NextId() const { return nextId_; }

    struct RecordView {
        uint32_t id = 0;
        const uint8_t* properties = nullptr;  // first property entry
        uint32_t propertyCount = 0;
        const uint8_t* end = nullptr;
        // The value of a property, or false when the record has none.
        bool Find(uint32_t propertyId, const uint8_t** value, uint32_t* length) const;
    };
    // The index-th record of the database (0 first): Sound with its view,
    // Damaged, or None past the end.
    RecordState Read(uint32_t database, uint32_t index, RecordView* view) const;
    // True only for a sound record.
    bool RecordAt(uint32_t database, uint32_t index, RecordView* view) const
    {
        return Read(database, index, view) == RecordState::Sound;
    }
    // What can still be made out of a damaged record (its frame unchecked):
    // false when not even its property list holds together.
    bool Salvage(uint32_t database, uint32_t index, RecordView* view) const;
    uint32_t DamagedCount() const;
    // Every sound record copied out, for writing a changed store; the next id
    // lies past every kept record's id.
    Content ToContent() const;

private:
    enum class Mode { Indexed, Searched, Version1 };
    std::vector<uint8_t> bytes_;
    struct Table {
        uint32_t count = 0;
        uint32_t indexOffset = 0;
        std::vector<uint32_t> found;  // frame offsets found by the search, 0 none
    };
    Table tables_[2];
    uint32_t nextId_ = 1;
    bool loaded_ = false;
    bool headerSound_ = false;
    bool sizeDiffers_ = false;
    Mode mode_ = Mode::Indexed;
    // Frames found by a search of the file, made on the first damaged index
    // entry (or at load for a damaged header).
    mutable bool searched_ = false;
    mutable std::vector<uint32_t> searchFound_[2];
    const Table* TableOf(uint32_t database) const;
    bool FrameSound(uint32_t offset, uint32_t database, uint32_t position) const;
    void Search() const;
    static RecordView ViewOf(const uint8_t* record, const uint8_t* end);
    friend class StoreReader;
};

// Where a StoreReader takes a store's bytes from (a file, for the library).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The store's size in bytes.
    virtual uint32_t Size() = 0;
    // Reads length bytes at offset into out; false when they cannot all be read.
    virtual bool ReadAt(uint32_t offset, uint8_t* out, size_t length) = 0;
};

// A store read as its records are asked for. Opening a sound store of format
// 2 reads its header and directory alone; each record is read, through a
// window that reads ahead, and checked when it is asked for, so that walking
// the records in order reads the file once, in order. A store whose header
// is damaged, one of format 1 (whose one check covers every byte) and one
// with a damaged record (whose frame may lie elsewhere) are read whole into a
// StoreImage, from the first moment they are known to be so, and answered
// from it: the same records, sound or damaged, as StoreImage finds.
class StoreReader {
public:
    // source must outlive the reader's use of it; every call reads from it.
    // False when nothing of a store can be made out.
    bool Open(ByteSource& source);
    bool HeaderSound() const;
    uint32_t RecordCount(uint32_t database) const;
    uint32_t NextId() const;
    // As StoreImage::Read; the view is valid until the next call.
    RecordState Read(uint32_t database, uint32_t index, StoreImage::RecordView* view);
    // The store has been read whole (a damaged or old store).
    bool ReadWhole() const { return whole_.Loaded(); }

private:
    // Bytes of the source kept from one read of it.
    struct Window {
        std::vector<uint8_t> bytes;
        uint32_t start = 0;
        size_t length = 0;
        size_t ahead = 0;  // bytes read at once
        // The length bytes at offset, or null when they cannot be read.
        const uint8_t* Get(ByteSource& source, uint32_t size, uint32_t offset, size_t length);
    };
    ByteSource* source_ = nullptr;
    uint32_t size_ = 0;
    bool open_ = false;
    uint32_t count_[2] = {0, 0};
    uint32_t indexOffset_[2] = {0, 0};
    uint32_t nextId_ = 1;
    Window index_;
    Window frames_;
    StoreImage whole_;
    bool wholeTried_ = false;
    bool LoadWhole();
};

// Property values.
Property TextProperty(uint32_t id, const std::u16string& text);
Property Int16Property(uint32_t id, int16_t value);
Property Int32Property(uint32_t id, int32_t value);
Property FileTimeProperty(uint32_t id, uint64_t value);
Property BlobProperty(uint32_t id, std::vector<uint8_t> bytes);

// Recurrence patterns.
struct Date {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
};
bool operator==(const Date& a, const Date& b);

struct PatternException {
    Date replacedDate;
    Date newDate;
    uint16_t newHour = 0;
    uint16_t newMinute = 0;
    int16_t duration = 0;
    bool hasSubject = false;
    bool hasLocation = false;
    std::u16string subject;
    std::u16string location;
};

// The words of a pattern as the reader sees them (the library's layout).
struct Pattern {
    int32_t type = 0;
    int32_t interval = 1;
    Date reference;  // for types 2 and 3 the month field holds the month origin
    Date rangeFirst;
    Date rangeLast;
    uint32_t maskOrDay = 0;
    uint32_t occurrence = 0;
    std::vector<PatternException> exceptions;
};

std::vector<uint8_t> EncodePattern(const Pattern& pattern);
bool DecodePattern(const uint8_t* bytes, size_t length, Pattern* pattern);

// The last date stored for a pattern that does not end: valid for every date
// conversion and far enough that the month arithmetic stays in 16 bits.
constexpr Date kNoEnd = {3999, 12, 31};

// A pattern from a rule as a calendar states it: every interval minutes (type
// 0), weeks (1) or months (2, 3), from the date first on, until last (a year
// of 0: no end). maskOrDay and occurrence as in Pattern. The reference the
// reader counts from is fixed here: the first date for type 0, the Sunday on
// or before it for type 1, and for types 2 and 3 a month origin in
// reference.month such that year * 12 + month - origin - 19224 is a multiple
// of interval exactly in the months first + k * interval.
Pattern PatternFromRule(int32_t type, int32_t interval, Date first, Date last, uint32_t maskOrDay,
                        uint32_t occurrence);

// Calendar helpers (proleptic Gregorian).
int DaysFromCivil(int year, int month, int day);  // days since 1970-01-01
Date CivilFromDays(int days);
int Weekday(const Date& date);  // 0 Sunday ... 6 Saturday

// previous: the CRC of the bytes before these, to continue it.
uint32_t Crc32(const uint8_t* bytes, size_t length, uint32_t previous = 0);

}  // namespace pimstore
