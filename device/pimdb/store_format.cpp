/*
 * Turns appointments and tasks into the bytes of a store file and back, with checksums that let a
 * record be judged by itself. Encode writes a checked header and directory, then for each database
 * an index followed by its framed records. StoreImage works on a store held in memory: Load picks
 * a mode, and Read follows the index or falls back on Search, which scans for frames. StoreReader,
 * once opened, reads pieces through two windows and hands over to a StoreImage when a check fails.
 * The rest encodes recurrence patterns and does their calendar arithmetic.
 */
#include "store_format.h"

#include <algorithm>
#include <new>
#include <utility>

namespace pimstore {

namespace {

constexpr uint8_t kMagic[4] = {'V', 'P', 'I', 'M'};
constexpr uint8_t kFrameMagic[4] = {'V', 'R', 'E', 'C'};
// Encode writes this version alone. Version 1, whose index points at bare records without frames,
// is still accepted by StoreImage::Load.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kOldVersion = 1;
constexpr size_t kCheckedHeaderEnd = kCheckedHeaderSize;
// The smallest frame: its header, a record id and a property count.
constexpr size_t kSmallestFrame = kFrameHeaderSize + 8;
// The version of the pattern blob, counted separately from that of the store around it.
constexpr uint16_t kPatternVersion = 1;
// Two 16-bit fields, type and interval (4 + 8 = 12), three dates of 6 bytes (30), a 16-bit filler
// (32), then the day or mask and the occurrence: 40. EncodePattern and DecodePattern must both
// change with it.
constexpr size_t kPatternFixedSize = 40;
// Two dates of 6 bytes and six 16-bit fields: 12 + 12 = 24. The two texts follow and are not
// counted here.
constexpr size_t kExceptionFixedSize = 24;

// Numbers are stored low byte first and built by shifts, so the file does not depend on the
// processor's byte order, and the Get functions can read from an address of any alignment.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that already exist; used for fields whose value is known only after what
// follows them has been written.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void PutDate(std::vector<uint8_t>& out, const Date& d)
{
    Put16(out, d.year);
    Put16(out, d.month);
    Put16(out, d.day);
}

Date GetDate(const uint8_t* p) { return Date{Get16(p), Get16(p + 2), Get16(p + 4)}; }

void PutText(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t c : text)
        Put16(out, static_cast<uint16_t>(c));
}

std::u16string GetText(const uint8_t* p, size_t units)
{
    std::u16string text;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i)
        text.push_back(static_cast<char16_t>(Get16(p + 2 * i)));
    return text;
}

// The padding is reckoned from the size of the whole output, so a record has to start at a
// multiple of four; otherwise the readers, which pad by the value's length, would step
// differently. The stored length is the unpadded one: a 5-byte value is stored as length 5 and
// takes 8 bytes.
void PutRecord(std::vector<uint8_t>& out, const Record& record)
{
    Put32(out, record.id);
    Put32(out, static_cast<uint32_t>(record.properties.size()));
    for (const Property& p : record.properties) {
        Put32(out, p.id);
        Put32(out, static_cast<uint32_t>(p.value.size()));
        out.insert(out.end(), p.value.begin(), p.value.end());
        while (out.size() % 4)
            out.push_back(0);
    }
}

// Walks a record's property list within [begin, end); false when it overruns.
bool RecordSound(const uint8_t* begin, const uint8_t* end)
{
    // Room for the id and the property count. Comparing the distance between the pointers, rather
    // than advancing first, keeps them inside the buffer.
    if (end - begin < 8)
        return false;
    uint32_t count = Get32(begin + 4);
    const uint8_t* p = begin + 8;
    // A huge count costs little: each round needs 8 more bytes, so the loop ends at the latest
    // when the record does. Bytes left over after the last property are accepted.
    for (uint32_t i = 0; i < count; ++i) {
        if (end - p < 8)
            return false;
        uint32_t length = Get32(p + 4);
        // The length is weighed before its padding, which wraps to nothing
        // for the last few values in 32 bits.
        const size_t room = static_cast<size_t>(end - p - 8);
        if (length > room)
            return false;
        size_t padded = (static_cast<size_t>(length) + 3) & ~static_cast<size_t>(3);
        if (room < padded)
            return false;
        p += 8 + padded;
    }
    return true;
}

}  // namespace

bool operator==(const Date& a, const Date& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

namespace {

// Tables for the CRC sixteen (or four) bytes at a time: table[0] is the byte-wise one,
// table[k] the CRC of a byte followed by k zero bytes.
struct CrcTables {
    uint32_t table[16][256];
    CrcTables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // The byte-wise table of the reflected CRC-32: eight shifts to the right, with the
            // polynomial mixed in whenever the bit shifted out is 1.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[0][i] = c;
        }
        // Appending one zero byte to table[k - 1] gives table[k], so the rows must be filled in
        // rising order of k, after the whole of table[0].
        for (uint32_t i = 0; i < 256; ++i) {
            for (int k = 1; k < 16; ++k)
                table[k][i] = (table[k - 1][i] >> 8) ^ table[0][table[k - 1][i] & 0xFF];
        }
    }
};

}  // namespace

// Passing the result of an earlier call as previous continues it, as if both byte ranges were one;
// HeaderCrc and FrameCrc use this to step over the checksum field. The first exclusive-or undoes
// the final one of the earlier call.
uint32_t Crc32(const uint8_t* bytes, size_t length, uint32_t previous)
{
    static const CrcTables tables;
    const auto& t = tables.table;
    uint32_t crc = previous ^ 0xFFFFFFFFu;
    while (length >= 16) {
        const uint32_t a = Get32(bytes) ^ crc, b = Get32(bytes + 4), c = Get32(bytes + 8), d = Get32(bytes + 12);
        // The first of the sixteen bytes is followed by fifteen others and so takes t[15]; the
        // last takes t[0]. Only the first word is mixed with the running CRC, which is 32 bits
        // wide.
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        bytes += 16;
        length -= 16;
    }
    while (length >= 4) {
        const uint32_t a = Get32(bytes) ^ crc;
        crc = t[3][a & 0xFF] ^ t[2][(a >> 8) & 0xFF] ^ t[1][(a >> 16) & 0xFF] ^ t[0][a >> 24];
        bytes += 4;
        length -= 4;
    }
    for (size_t i = 0; i < length; ++i)
        crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

// The header's check: its bytes around the checksum field and the directory.
uint32_t HeaderCrc(const uint8_t* b)
{
    // Bytes 0 to 11 and 16 onward; the checksum itself lies at 12. The record indexes lie beyond
    // this range, so a sound header says nothing about their entries.
    return Crc32(b + 16, kCheckedHeaderEnd - 16, Crc32(b, 12));
}

// A frame's check: database, position and size, then the record.
uint32_t FrameCrc(const uint8_t* frame, size_t size)
{
    // The 12 bytes from offset 4 are database, position and size; the magic and the checksum at 16
    // stay out. With the position included, a frame cannot pass for another record's.
    return Crc32(frame + kFrameHeaderSize, size - kFrameHeaderSize, Crc32(frame + 4, 12));
}

bool IsMagic(const uint8_t* p, const uint8_t (&magic)[4])
{
    return p[0] == magic[0] && p[1] == magic[1] && p[2] == magic[2] && p[3] == magic[3];
}

// The frame at frame, with available bytes of the file from there on, is the
// sound frame of the record at position of database.
bool FrameSoundAt(const uint8_t* frame, size_t available, uint32_t database, uint32_t position)
{
    if (available < kSmallestFrame)
        return false;
    // The order of the tests matters: the size must be known to fit the available bytes before
    // FrameCrc runs over them, and to be at least the smallest frame before the header size is
    // subtracted from it.
    const uint32_t frameSize = Get32(frame + 12);
    return IsMagic(frame, kFrameMagic) && Get32(frame + 4) == database && Get32(frame + 8) == position &&
           frameSize >= kSmallestFrame && frameSize <= available && Get32(frame + 16) == FrameCrc(frame, frameSize) &&
           RecordSound(frame + kFrameHeaderSize, frame + frameSize);
}

// The header and directory of a sound store of format 2.
bool HeaderSoundAt(const uint8_t* b, size_t size)
{
    // The size is tested first because the bytes may be fewer than a header, or none.
    // StoreReader::Open passes the header alone, so nothing here may look past kCheckedHeaderEnd.
    return size >= kCheckedHeaderEnd && IsMagic(b, kMagic) && Get32(b + 20) == 2 &&
           Get32(b + kHeaderSize) == kAppointmentDatabase &&
           Get32(b + kHeaderSize + kDirectoryEntrySize) == kTaskDatabase && Get32(b + 4) == kVersion &&
           Get32(b + 12) == HeaderCrc(b);
}

}  // namespace

bool Fits(const Content& content)
{
    return content.appointments.size() <= kMaxRecords && content.tasks.size() <= kMaxRecords;
}

std::vector<uint8_t> Encode(const Content& content)
{
    // An empty result means the content was refused; even a store without records encodes to a
    // header and directory.
    if (!Fits(content))
        return {};
    const std::vector<Record>* tables[2] = {&content.appointments, &content.tasks};
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put32(out, kVersion);
    Put32(out, 0);  // size, set below
    Put32(out, 0);  // checksum, set below
    Put32(out, content.nextId);
    Put32(out, 2);
    size_t directory = out.size();
    out.resize(out.size() + 2 * kDirectoryEntrySize);
    for (int t = 0; t < 2; ++t) {
        const std::vector<Record>& records = *tables[t];
        const uint32_t database = t == 0 ? kAppointmentDatabase : kTaskDatabase;
        size_t entry = directory + t * kDirectoryEntrySize;
        Set32(out, entry, database);
        Set32(out, entry + 4, static_cast<uint32_t>(records.size()));
        // The index comes before its records, so its room is reserved now and filled in as each
        // frame's place becomes known. Positions are kept as offsets because growing the vector
        // can move its bytes.
        size_t index = out.size();
        Set32(out, entry + 8, static_cast<uint32_t>(index));
        out.resize(out.size() + records.size() * kIndexEntrySize);
        for (size_t i = 0; i < records.size(); ++i) {
            size_t start = out.size();
            out.insert(out.end(), kFrameMagic, kFrameMagic + 4);
            Put32(out, database);
            Put32(out, static_cast<uint32_t>(i));
            Put32(out, 0);  // size, set below
            Put32(out, 0);  // checksum, set below
            PutRecord(out, records[i]);
            const size_t size = out.size() - start;
            // The size goes in before the checksum, which covers it.
            Set32(out, start + 12, static_cast<uint32_t>(size));
            Set32(out, start + 16, FrameCrc(out.data() + start, size));
            Set32(out, index + i * kIndexEntrySize, static_cast<uint32_t>(start));
            Set32(out, index + i * kIndexEntrySize + 4, static_cast<uint32_t>(size));
        }
    }
    // As in the frames, the total size has to be in place before HeaderCrc reads it, and the
    // directory entries were completed in the loop above.
    Set32(out, 8, static_cast<uint32_t>(out.size()));
    Set32(out, 12, HeaderCrc(out.data()));
    return out;
}

bool StoreImage::Load(std::vector<uint8_t> bytes)
{
    *this = StoreImage();
    // Taken before the move, which empties the argument.
    const size_t size = bytes.size();
    bytes_ = std::move(bytes);
    const uint8_t* b = bytes_.data();
    const bool storeHeader = size >= kCheckedHeaderEnd && IsMagic(b, kMagic) && Get32(b + 20) == 2 &&
                             Get32(b + kHeaderSize) == kAppointmentDatabase &&
                             Get32(b + kHeaderSize + kDirectoryEntrySize) == kTaskDatabase;
    if (HeaderSoundAt(b, size)) {
        mode_ = Mode::Indexed;
        headerSound_ = true;
        // A file that is shorter or longer than its header says is still loaded; the difference is
        // only noted, since each frame is checked on its own when read.
        sizeDiffers_ = Get32(b + 8) != size;
        // No database can hold more records than frames fit into the file:
        // a larger count, however sound the header, would have every reader
        // walk positions that cannot be there.
        const uint32_t most = static_cast<uint32_t>(size / kSmallestFrame);
        for (int t = 0; t < 2; ++t) {
            const uint8_t* entry = b + kHeaderSize + t * kDirectoryEntrySize;
            tables_[t].count = std::min(Get32(entry + 4), most);
            tables_[t].indexOffset = Get32(entry + 8);
        }
        nextId_ = Get32(b + 16);
        loaded_ = true;
        return true;
    }
    if (storeHeader && Get32(b + 4) == kOldVersion && Get32(b + 8) == size &&
        Get32(b + 12) == Crc32(b + kHeaderSize, size - kHeaderSize)) {
        // The old format's one check covers everything; its records are
        // checked whole here.
        for (int t = 0; t < 2; ++t) {
            const uint8_t* entry = b + kHeaderSize + t * kDirectoryEntrySize;
            const uint32_t count = Get32(entry + 4);
            const uint32_t index = Get32(entry + 8);
            // The offset is tested first so that the subtraction cannot wrap, and the division
            // avoids a product of count and entry size that could overflow.
            if (index > size || count > (size - index) / kIndexEntrySize)
                break;
            bool sound = true;
            for (uint32_t i = 0; i < count && sound; ++i) {
                const uint32_t at = Get32(b + index + i * kIndexEntrySize);
                const uint32_t length = Get32(b + index + i * kIndexEntrySize + 4);
                // Here the index leads straight to a record. Read does not repeat this check in
                // Version1 mode, so every record must pass before that mode is set.
                sound = at <= size && length <= size - at && RecordSound(b + at, b + at + length);
            }
            if (!sound)
                break;
            tables_[t].count = count;
            tables_[t].indexOffset = index;
            // The mode is set only once both tables have passed. If the second fails, the first
            // has already been filled and is reset below.
            if (t == 1) {
                mode_ = Mode::Version1;
                headerSound_ = true;
                nextId_ = Get32(b + 16);
                loaded_ = true;
                return true;
            }
        }
        tables_[0] = Table();
        tables_[1] = Table();
    }
    // The header cannot be trusted: the records are where their frames are.
    mode_ = Mode::Searched;
    // From here the count of a database is its highest position found plus one. With frames found
    // at positions 0 and 3, the count is 4, and Read reports 1 and 2 as damaged; records lost
    // after the last one found are not counted.
    Search();
    for (int t = 0; t < 2; ++t) {
        tables_[t].count = static_cast<uint32_t>(searchFound_[t].size());
        tables_[t].found = searchFound_[t];
    }
    // With no frame found, the file still loads, as a store without records, if it begins with the
    // store's magic. Otherwise it is not taken for a store at all.
    if (tables_[0].count == 0 && tables_[1].count == 0 && !(size >= 4 && IsMagic(b, kMagic))) {
        *this = StoreImage();
        return false;
    }
    // Ids handed out later must not meet a kept record's id (ToContent).
    nextId_ = 1;
    loaded_ = true;
    return true;
}

bool StoreImage::FrameSound(uint32_t offset, uint32_t database, uint32_t position) const
{
    const size_t size = bytes_.size();
    // Encode starts frames at multiples of four, so any other offset comes from a damaged index
    // entry.
    if (offset > size || offset % 4)
        return false;
    return FrameSoundAt(bytes_.data() + offset, size - offset, database, position);
}

// Notes the offset of each sound frame under its database and position. It runs once per loaded
// image, and although const it fills searched_ and searchFound_, so a const Read can change the
// image's state.
void StoreImage::Search() const
{
    if (searched_)
        return;
    searched_ = true;
    const size_t size = bytes_.size();
    const uint8_t* b = bytes_.data();
    // No database can hold more records than frames fit into the file.
    const uint32_t most = static_cast<uint32_t>(size / kSmallestFrame);
    // Steps of four bytes meet every frame, given their alignment. A sound frame is stepped over
    // whole, so bytes inside its values that look like a frame are not taken for a record.
    for (size_t at = 0; at + kSmallestFrame <= size;) {
        const uint8_t* frame = b + at;
        const uint32_t database = Get32(frame + 4);
        const uint32_t position = Get32(frame + 8);
        // The position is limited before it is used, as it decides how far the list of offsets
        // grows.
        if (IsMagic(frame, kFrameMagic) && (database == kAppointmentDatabase || database == kTaskDatabase) &&
            position < most && FrameSound(static_cast<uint32_t>(at), database, position)) {
            std::vector<uint32_t>& found = searchFound_[database - 1];
            if (found.size() <= position)
                found.resize(position + 1, 0);
            // An offset of 0 stands for nothing found, which works because the header lies at the
            // start of a store. Of two sound frames for the same position, the first is kept.
            if (found[position] == 0)
                found[position] = static_cast<uint32_t>(at);
            at += Get32(frame + 12);
            at = (at + 3) & ~static_cast<size_t>(3);
        } else {
            at += 4;
        }
    }
}

const StoreImage::Table* StoreImage::TableOf(uint32_t database) const
{
    // The database numbers are 1 and 2 and serve, less one, as array indexes; an unknown number
    // must stop here.
    if (!loaded_ || (database != kAppointmentDatabase && database != kTaskDatabase))
        return nullptr;
    return &tables_[database - 1];
}

uint32_t StoreImage::RecordCount(uint32_t database) const
{
    const Table* table = TableOf(database);
    return table ? table->count : 0;
}

// Copies no values: the view points into the caller's bytes and lasts only as long as they stay in
// place. The record must already have passed RecordSound, as nothing is checked here.
StoreImage::RecordView StoreImage::ViewOf(const uint8_t* record, const uint8_t* end)
{
    RecordView view;
    view.id = Get32(record);
    view.propertyCount = Get32(record + 4);
    view.properties = record + 8;
    view.end = end;
    return view;
}

// Fills the view only when the result is Sound. None means there is no such position; Damaged
// means the position counts but no sound frame was found for it.
RecordState StoreImage::Read(uint32_t database, uint32_t index, RecordView* view) const
{
    const Table* table = TableOf(database);
    if (!table || index >= table->count)
        return RecordState::None;
    const uint8_t* b = bytes_.data();
    const size_t size = bytes_.size();
    uint32_t offset = 0;
    switch (mode_) {
        case Mode::Version1: {
            const uint8_t* entry = b + table->indexOffset + static_cast<size_t>(index) * kIndexEntrySize;
            *view = ViewOf(b + Get32(entry), b + Get32(entry) + Get32(entry + 4));
            return RecordState::Sound;
        }
        case Mode::Searched:
            offset = table->found[index];
            // Search has already checked every frame it lists, so a nonzero offset needs no second
            // test.
            if (!offset)
                return RecordState::Damaged;
            break;
        case Mode::Indexed: {
            const size_t entry = table->indexOffset + static_cast<size_t>(index) * kIndexEntrySize;
            if (table->indexOffset <= size && index < (size - table->indexOffset) / kIndexEntrySize) {
                offset = Get32(b + entry);
                // The frame has to name this very database and position and agree with the index
                // entry on its size, so an entry that leads to another record's sound frame is
                // refused as well.
                if (!FrameSound(offset, database, index) || Get32(b + offset + 12) != Get32(b + entry + 4))
                    offset = 0;
            }
            if (!offset) {
                // The index entry is damaged, or its frame: the frame may
                // still lie where it was written.
                Search();
                const std::vector<uint32_t>& found = searchFound_[database - 1];
                if (index >= found.size() || !found[index])
                    return RecordState::Damaged;
                offset = found[index];
            }
            break;
        }
    }
    *view = ViewOf(b + offset + kFrameHeaderSize, b + offset + Get32(b + offset + 12));
    return RecordState::Sound;
}

// Gives back what can still be walked of a record that fails its checks. The index entry must lie
// in the file and the property lengths must stay within the record, but magic and checksum are not
// looked at, so the values may be altered. Works in Indexed mode only.
bool StoreImage::Salvage(uint32_t database, uint32_t index, RecordView* view) const
{
    const Table* table = TableOf(database);
    if (!table || index >= table->count || mode_ != Mode::Indexed)
        return false;
    const uint8_t* b = bytes_.data();
    const size_t size = bytes_.size();
    const size_t entry = table->indexOffset + static_cast<size_t>(index) * kIndexEntrySize;
    if (table->indexOffset > size || index >= (size - table->indexOffset) / kIndexEntrySize)
        return false;
    const uint32_t offset = Get32(b + entry);
    const uint32_t length = Get32(b + entry + 4);
    if (offset > size || length > size - offset || length < kSmallestFrame)
        return false;
    const uint8_t* record = b + offset + kFrameHeaderSize;
    if (!RecordSound(record, b + offset + length))
        return false;
    *view = ViewOf(record, b + offset + length);
    return true;
}

uint32_t StoreImage::DamagedCount() const
{
    uint32_t damaged = 0;
    for (uint32_t database = 1; database <= 2; ++database) {
        for (uint32_t i = 0; i < RecordCount(database); ++i) {
            RecordView view;
            // The first bad index entry or frame sets off a search of the whole image; later ones
            // reuse its result. In Version1 mode the count is 0, as Load accepts only records that
            // are whole.
            if (Read(database, i, &view) == RecordState::Damaged)
                ++damaged;
        }
    }
    return damaged;
}

// Hands back a pointer into the record and the unpadded length. With duplicate ids the first
// property wins; when nothing matches, value and length are left as they were.
bool StoreImage::RecordView::Find(uint32_t propertyId, const uint8_t** value, uint32_t* length) const
{
    const uint8_t* p = properties;
    for (uint32_t i = 0; i < propertyCount && end - p >= 8; ++i) {
        uint32_t id = Get32(p);
        uint32_t size = Get32(p + 4);
        if (id == propertyId) {
            *value = p + 8;
            *length = size;
            return true;
        }
        p += 8 + ((static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3));
    }
    return false;
}

Content StoreImage::ToContent() const
{
    Content content;
    content.nextId = nextId_;
    std::vector<Record>* tables[2] = {&content.appointments, &content.tasks};
    for (uint32_t database = 1; database <= 2; ++database) {
        for (uint32_t i = 0; i < RecordCount(database); ++i) {
            RecordView view;
            // A record that cannot be read is left out, so those after it move to lower positions
            // when the content is encoded again; their ids stay.
            if (!RecordAt(database, i, &view))
                continue;
            Record record;
            record.id = view.id;
            const uint8_t* p = view.properties;
            // The walk has no bounds test of its own and depends on the property list having been
            // checked before.
            for (uint32_t k = 0; k < view.propertyCount; ++k) {
                Property property;
                property.id = Get32(p);
                uint32_t size = Get32(p + 4);
                property.value.assign(p + 8, p + 8 + size);
                record.properties.push_back(std::move(property));
                p += 8 + ((static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3));
            }
            // Keeps new ids apart from kept ones: starting from 1, records with ids 7 and 9 raise
            // it to 10. The highest 32-bit id is passed over because adding one would wrap to 0,
            // which callers take as a failure to add.
            if (record.id != 0xFFFFFFFFu && record.id >= content.nextId)
                content.nextId = record.id + 1;
            tables[database - 1]->push_back(std::move(record));
        }
    }
    return content;
}

// Returns a pointer to the wanted bytes, or null when they reach past the end, memory runs out or
// the read fails. The pointer holds only until the next call, which may refill or move the buffer.
const uint8_t* StoreReader::Window::Get(ByteSource& source, uint32_t size, uint32_t offset, size_t wanted)
{
    if (offset > size || wanted > size - offset)
        return nullptr;
    // Written with subtractions that cannot wrap. For a window from 1000 with 8192 bytes, 8 bytes
    // at 9188 give 8188 against 8184: they do not fit, and the window is read anew from 9188.
    if (offset >= start && wanted <= length && offset - start <= length - wanted)
        return bytes.data() + (offset - start);
    // Read from offset on as far as the window reaches: the next records in
    // order are then in it already.
    size_t read = wanted > ahead ? wanted : ahead;
    if (read > size - offset)
        read = size - offset;
    // Marked empty before the buffer is touched, so that after a failed read the old range is not
    // taken to be still there.
    length = 0;
    try {
        if (bytes.size() < read)
            bytes.resize(read);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!source.ReadAt(offset, bytes.data(), read))
        return nullptr;
    start = offset;
    length = read;
    return bytes.data();
}

// Reads only the header and directory when they are sound. The source is kept by pointer and has
// to outlive the reader's use.
bool StoreReader::Open(ByteSource& source)
{
    *this = StoreReader();
    source_ = &source;
    size_ = source.Size();
    // Reading in order alternates between index entries and frames, so each has its own window; a
    // shared one would be refilled at nearly every step.
    index_.ahead = 8 * 1024;
    frames_.ahead = 64 * 1024;
    uint8_t header[kCheckedHeaderSize];
    if (size_ >= kCheckedHeaderSize && source.ReadAt(0, header, kCheckedHeaderSize) &&
        HeaderSoundAt(header, kCheckedHeaderSize)) {
        // No more records than frames fit into the file, as StoreImage::Load.
        const uint32_t most = static_cast<uint32_t>(size_ / kSmallestFrame);
        for (int t = 0; t < 2; ++t) {
            const uint8_t* entry = header + kHeaderSize + t * kDirectoryEntrySize;
            count_[t] = std::min(Get32(entry + 4), most);
            indexOffset_[t] = Get32(entry + 8);
        }
        nextId_ = Get32(header + 16);
        open_ = true;
        return true;
    }
    // A damaged header or the first format: nothing is known without every byte.
    return LoadWhole();
}

// Changes over to an image of the whole store, after which counts, ids and records all come from
// whole_. The attempt is made once: the flag is set first, so a failure is not followed by another
// full read.
bool StoreReader::LoadWhole()
{
    if (wholeTried_)
        return whole_.Loaded();
    wholeTried_ = true;
    // Gives the windows' memory back before the whole file is allocated. Views handed out earlier
    // pointed into them and end here.
    index_ = Window();
    frames_ = Window();
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!source_ || (size_ && !source_->ReadAt(0, bytes.data(), size_)))
        return false;
    return whole_.Load(std::move(bytes));
}

bool StoreReader::HeaderSound() const { return wholeTried_ ? whole_.HeaderSound() : open_; }

uint32_t StoreReader::RecordCount(uint32_t database) const
{
    if (wholeTried_)
        return whole_.RecordCount(database);
    if (!open_ || (database != kAppointmentDatabase && database != kTaskDatabase))
        return 0;
    return count_[database - 1];
}

uint32_t StoreReader::NextId() const { return wholeTried_ ? whole_.NextId() : nextId_; }

// The view points into the frame window or the whole image, so use it before the next Read. A
// single damaged record is enough to have the store read whole.
RecordState StoreReader::Read(uint32_t database, uint32_t index, StoreImage::RecordView* view)
{
    if (wholeTried_)
        return whole_.Read(database, index, view);
    if (index >= RecordCount(database))
        return RecordState::None;
    const uint32_t indexOffset = indexOffset_[database - 1];
    // Besides keeping the entry inside the file, this bounds the 32-bit product and sum below, so
    // they cannot overflow.
    if (indexOffset <= size_ && index < (size_ - indexOffset) / kIndexEntrySize) {
        const uint8_t* entry =
            index_.Get(*source_, size_, indexOffset + index * static_cast<uint32_t>(kIndexEntrySize), kIndexEntrySize);
        if (entry) {
            const uint32_t offset = Get32(entry);
            const uint32_t length = Get32(entry + 4);
            // The length comes from an index entry not yet confirmed; Get refuses a range beyond
            // the file, and the comparison with the frame's own size follows.
            const uint8_t* frame = offset % 4 == 0 && length >= kSmallestFrame
                                       ? frames_.Get(*source_, size_, offset, length)
                                       : nullptr;
            if (frame && Get32(frame + 12) == length && FrameSoundAt(frame, length, database, index)) {
                *view = StoreImage::ViewOf(frame + kFrameHeaderSize, frame + length);
                return RecordState::Sound;
            }
        }
    }
    // The index entry or the frame is damaged (or could not be read): the
    // store is read whole, and its image searches for the frame.
    if (!LoadWhole())
        return RecordState::Damaged;
    return whole_.Read(database, index, view);
}

// No terminator is stored; the property's length gives the end. Two characters make a value of 4
// bytes.
Property TextProperty(uint32_t id, const std::u16string& text)
{
    Property p;
    p.id = id;
    PutText(p.value, text);
    return p;
}

// The value is 2 bytes long; PutRecord pads it to 4 in the file, but its stored length remains 2.
Property Int16Property(uint32_t id, int16_t value)
{
    Property p;
    p.id = id;
    Put16(p.value, static_cast<uint16_t>(value));
    return p;
}

Property Int32Property(uint32_t id, int32_t value)
{
    Property p;
    p.id = id;
    Put32(p.value, static_cast<uint32_t>(value));
    return p;
}

Property FileTimeProperty(uint32_t id, uint64_t value)
{
    Property p;
    p.id = id;
    // The low half comes first, the order of the two members of a FILETIME.
    Put32(p.value, static_cast<uint32_t>(value));
    Put32(p.value, static_cast<uint32_t>(value >> 32));
    return p;
}

Property BlobProperty(uint32_t id, std::vector<uint8_t> bytes)
{
    Property p;
    p.id = id;
    p.value = std::move(bytes);
    return p;
}

std::vector<uint8_t> EncodePattern(const Pattern& pattern)
{
    std::vector<uint8_t> out;
    Put16(out, kPatternVersion);
    // The count field has 16 bits. The loop below stops after the same 65535 exceptions, so the
    // count and what follows agree.
    Put16(out, static_cast<uint16_t>(pattern.exceptions.size() > 0xFFFF ? 0xFFFF : pattern.exceptions.size()));
    Put32(out, static_cast<uint32_t>(pattern.type));
    Put32(out, static_cast<uint32_t>(pattern.interval));
    PutDate(out, pattern.reference);
    PutDate(out, pattern.rangeFirst);
    PutDate(out, pattern.rangeLast);
    // Filler that brings the next field from offset 30 to 32, where DecodePattern expects it.
    Put16(out, 0);
    Put32(out, pattern.maskOrDay);
    Put32(out, pattern.occurrence);
    size_t written = 0;
    for (const PatternException& e : pattern.exceptions) {
        if (written++ == 0xFFFF)
            break;
        PutDate(out, e.replacedDate);
        PutDate(out, e.newDate);
        Put16(out, e.newHour);
        Put16(out, e.newMinute);
        Put16(out, static_cast<uint16_t>(e.duration));
        // Bit 0 marks an own subject and bit 1 an own location, so an empty text of the
        // exception's own can be told from none.
        Put16(out, static_cast<uint16_t>((e.hasSubject ? 1 : 0) | (e.hasLocation ? 2 : 0)));
        // The lengths are stored in 16 bits, so texts are cut to what these can express before the
        // sizes are written.
        std::u16string subject = e.hasSubject ? e.subject.substr(0, 0xFFFF) : std::u16string();
        std::u16string location = e.hasLocation ? e.location.substr(0, 0xFFFF) : std::u16string();
        Put16(out, static_cast<uint16_t>(subject.size()));
        Put16(out, static_cast<uint16_t>(location.size()));
        PutText(out, subject);
        PutText(out, location);
    }
    return out;
}

// The pattern is reset at once and filled only at the end, so after a failure it holds default
// values rather than a part of the blob. Only the layout is checked; type, interval and dates are
// taken as they stand.
bool DecodePattern(const uint8_t* bytes, size_t length, Pattern* pattern)
{
    *pattern = Pattern();
    if (!bytes || length < kPatternFixedSize || Get16(bytes) != kPatternVersion)
        return false;
    Pattern p;
    uint16_t count = Get16(bytes + 2);
    p.type = static_cast<int32_t>(Get32(bytes + 4));
    p.interval = static_cast<int32_t>(Get32(bytes + 8));
    p.reference = GetDate(bytes + 12);
    p.rangeFirst = GetDate(bytes + 18);
    p.rangeLast = GetDate(bytes + 24);
    p.maskOrDay = Get32(bytes + 32);
    p.occurrence = Get32(bytes + 36);
    size_t at = kPatternFixedSize;
    for (uint16_t i = 0; i < count; ++i) {
        // The offset never passes the length, so the subtraction cannot wrap.
        if (length - at < kExceptionFixedSize)
            return false;
        const uint8_t* e = bytes + at;
        PatternException x;
        x.replacedDate = GetDate(e);
        x.newDate = GetDate(e + 6);
        x.newHour = Get16(e + 12);
        x.newMinute = Get16(e + 14);
        x.duration = static_cast<int16_t>(Get16(e + 16));
        uint16_t flags = Get16(e + 18);
        size_t subjectUnits = Get16(e + 20);
        size_t locationUnits = Get16(e + 22);
        at += kExceptionFixedSize;
        // Compared in 16-bit units: with 11 bytes left there is room for 5 units in both texts
        // together, and the odd byte does not count.
        if ((length - at) / 2 < subjectUnits + locationUnits)
            return false;
        x.hasSubject = (flags & 1) != 0;
        x.hasLocation = (flags & 2) != 0;
        x.subject = GetText(bytes + at, subjectUnits);
        x.location = GetText(bytes + at + 2 * subjectUnits, locationUnits);
        at += 2 * (subjectUnits + locationUnits);
        p.exceptions.push_back(std::move(x));
    }
    // Bytes left over mean that the count or a text length does not match the blob, which is then
    // refused.
    if (at != length)
        return false;
    *pattern = std::move(p);
    return true;
}

// Days since 1970-01-01 in the Gregorian calendar. Years are taken to begin in March, which puts
// the leap day last, and are grouped in eras of 400 years or 146097 days. For 1970-01-01 the year
// becomes 1969: era 4, year 369 of the era, day 306 of the year, so 584388 + 135080 - 719468 = 0.
int DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. The year must fit the 16 bits of Date.
Date CivilFromDays(int days)
{
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999, which still gives year 399 and not 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const int year = yoe + era * 400 + (month <= 2);
    return Date{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
}

// 0 is Sunday and 6 Saturday. Adding 7 makes up for the negative remainder of days before 1970:
// for day -1 it is (-1 + 7 + 4) % 7 = 3, a Wednesday.
int Weekday(const Date& date)
{
    const int days = DaysFromCivil(date.year, date.month, date.day);
    // 1970-01-01 was a Thursday.
    return ((days % 7) + 7 + 4) % 7;
}

Pattern PatternFromRule(int32_t type, int32_t interval, Date first, Date last, uint32_t maskOrDay,
                        uint32_t occurrence)
{
    Pattern p;
    p.type = type;
    p.interval = interval;
    p.rangeFirst = first;
    p.rangeLast = last.year == 0 ? kNoEnd : last;
    p.maskOrDay = maskOrDay;
    p.occurrence = occurrence;
    p.reference = first;
    if (type == 1) {
        // Goes back to the Sunday on or before the first date: from a Wednesday, weekday 3, three
        // days. Working in day numbers carries it across month and year ends.
        p.reference = CivilFromDays(DaysFromCivil(first.year, first.month, first.day) - Weekday(first));
    } else if (type == 2 || type == 3) {
        // The reader's month number: year * 12 + month - 19224, i.e. months
        // since January 1602 plus one. The origin is that number for the first
        // month, reduced modulo the interval so that it stays small.
        const int monthNumber = (first.year - 1602) * 12 + first.month;
        int origin = monthNumber;
        // For May 2024 and an interval of 3, the month number is 422 * 12 + 5 = 5069 and the
        // origin 2. The second remainder keeps the origin from being negative before 1602, and the
        // test avoids dividing by zero.
        if (interval > 0)
            origin = ((monthNumber % interval) + interval) % interval;
        // For these types the month field holds the origin, which can be 0 or above 12, so the
        // reference must not be handled as a calendar date.
        p.reference.month = static_cast<uint16_t>(origin);
    }
    return p;
}

}  // namespace pimstore
