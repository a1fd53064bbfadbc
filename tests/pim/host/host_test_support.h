// Helpers of the calendar tools' host tests: the fixtures, the device's zone
// for a test, and the records of a store read back through the store format
// alone (property by property, with the device library's property ids).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ics_import.h"
#include "records.h"
#include "store_format.h"

namespace pimtest {

// Binary mode keeps the line ends as they are in the file. A file that cannot be read fails the
// test but still returns, with an empty text; ASSERT would not compile here, as it needs a
// function returning void.
inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string Fixture(const std::string& name) { return ReadText(std::string(VELK_ICS_FIXTURES) + "/" + name); }

// The device's zone for the test's duration.
class DeviceZone {
public:
    // The old value is copied before setenv, because the pointer from getenv may no longer be
    // valid after it. tzset makes the C library take up the new zone.
    explicit DeviceZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        if (old)
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts the old zone back, or removes TZ if there was none, so that the next test sees the zone
    // it would have had without this object.
    ~DeviceZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty if TZ was not set at all, which is not the same as being set to an empty text.
    std::optional<std::string> previous_;
};

// The FILETIME of a UTC time.
inline uint64_t Utc(int year, int month, int day, int hour, int minute)
{
    std::tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    // FILETIME counts steps of 100 ns from 1601, and 11644473600 is the number of seconds from
    // there to 1970. For 1 January 1970 at 0:00, timegm gives 0 and the result is
    // 116444736000000000. Dates before 1601 cannot be expressed.
    return static_cast<uint64_t>(timegm(&fields) + 11644473600LL) * 10000000ULL;
}

// An appointment as the store holds it.
struct StoredAppointment {
    uint32_t id = 0;
    // The optional texts keep a property that is missing apart from one that is there but empty.
    std::optional<std::u16string> subject;
    std::optional<std::u16string> location;
    uint64_t start = 0;
    int32_t duration = 0;
    int32_t allDay = 0;
    int16_t recurring = 0;
    std::optional<pimstore::Pattern> pattern;
};

struct StoredTask {
    uint32_t id = 0;
    std::optional<std::u16string> subject;
    int32_t priority = -1;
    int16_t done = -1;
};

struct StoredContent {
    std::vector<StoredAppointment> appointments;
    std::vector<StoredTask> tasks;
};

// The device library's property ids.
constexpr uint32_t kSubject = 0x0037001F, kStart = 0x420D0040, kRecurring = 0x42230002, kPattern = 0x40150041,
                   kDuration = 0x42130013, kAllDay = 0x42150003, kLocation = 0x4208001F, kPriority = 0x00260003,
                   kDone = 0x410F0002;

// The lowest byte comes first: the bytes 2C 01 give 0x012C, which is 300. length must not exceed
// 8, as a shift by 64 bits or more is undefined.
inline uint64_t Integer(const uint8_t* value, uint32_t length)
{
    uint64_t n = 0;
    for (uint32_t i = 0; i < length; ++i)
        n |= static_cast<uint64_t>(value[i]) << (8 * i);
    return n;
}

inline std::optional<std::u16string> TextOf(const pimstore::StoreImage::RecordView& view, uint32_t id)
{
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!view.Find(id, &value, &length))
        return std::nullopt;
    std::u16string text;
    // Two bytes make one UTF-16 unit, the low one first. The loop's condition drops a single byte
    // left at the end.
    for (uint32_t i = 0; i + 1 < length; i += 2)
        text.push_back(static_cast<char16_t>(value[i] | (value[i + 1] << 8)));
    return text;
}

// Reads a property of the expected size; a missing or odd-sized one fails the test.
inline uint64_t NumberOf(const pimstore::StoreImage::RecordView& view, uint32_t id, uint32_t size)
{
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!view.Find(id, &value, &length)) {
        ADD_FAILURE() << "property " << std::hex << id << " missing";
        return 0;
    }
    EXPECT_EQ(length, size) << "property " << std::hex << id;
    // Reads no more than the expected size, so a value that is too long fails the check above but
    // cannot push the shift in Integer past its range.
    return Integer(value, length < size ? length : size);
}

// Walks both databases by index and keeps the records in the store's order. A property that is
// missing fails the test through NumberOf and counts as 0, and the reading goes on, so one run
// shows all such gaps.
inline StoredContent ReadStore(const std::vector<uint8_t>& bytes)
{
    StoredContent content;
    pimstore::StoreImage image;
    if (!image.Load(bytes)) {
        ADD_FAILURE() << "the store does not load";
        return content;
    }
    for (uint32_t i = 0; i < image.RecordCount(pimstore::kAppointmentDatabase); ++i) {
        pimstore::StoreImage::RecordView view;
        EXPECT_TRUE(image.RecordAt(pimstore::kAppointmentDatabase, i, &view));
        StoredAppointment a;
        a.id = view.id;
        a.subject = TextOf(view, kSubject);
        a.location = TextOf(view, kLocation);
        a.start = NumberOf(view, kStart, 8);
        // The cast from the unsigned number brings the sign back: four bytes of FF become -1.
        a.duration = static_cast<int32_t>(NumberOf(view, kDuration, 4));
        a.allDay = static_cast<int32_t>(NumberOf(view, kAllDay, 4));
        a.recurring = static_cast<int16_t>(NumberOf(view, kRecurring, 2));
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        // A record without a pattern leaves the optional empty and is no failure; a pattern that
        // is there must decode.
        if (view.Find(kPattern, &value, &length)) {
            pimstore::Pattern pattern;
            EXPECT_TRUE(pimstore::DecodePattern(value, length, &pattern)) << "pattern of record " << a.id;
            a.pattern = pattern;
        }
        content.appointments.push_back(a);
    }
    for (uint32_t i = 0; i < image.RecordCount(pimstore::kTaskDatabase); ++i) {
        pimstore::StoreImage::RecordView view;
        EXPECT_TRUE(image.RecordAt(pimstore::kTaskDatabase, i, &view));
        StoredTask t;
        t.id = view.id;
        t.subject = TextOf(view, kSubject);
        t.priority = static_cast<int32_t>(NumberOf(view, kPriority, 4));
        t.done = static_cast<int16_t>(NumberOf(view, kDone, 2));
        content.tasks.push_back(t);
    }
    return content;
}

// What an import would put into an empty store, read back from its bytes.
inline StoredContent Stored(const pimtool::ImportResult& result)
{
    // The result goes through encoding and loading again, so tests see what the store's bytes say
    // and not what the importer held in memory.
    pimstore::Content content;
    EXPECT_TRUE(pimtool::AddRecords(content, result.appointments, result.tasks));
    return ReadStore(pimstore::Encode(content));
}

// Returns the first match or null. The pointer leads into content, so content must outlive it and
// must not be a temporary. A record without a subject matches no text.
inline const StoredAppointment* BySubject(const StoredContent& content, const std::u16string& subject)
{
    for (const StoredAppointment& a : content.appointments) {
        if (a.subject == subject)
            return &a;
    }
    return nullptr;
}

// Widens byte by byte, which is right for ASCII only; a UTF-8 sequence would fall apart into
// several characters.
inline std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace pimtest

namespace pimstore {
// Stands in Date's own namespace so that GoogleTest finds it and prints dates readably in
// failures. Numbers are not padded: 2025-1-6.
inline std::ostream& operator<<(std::ostream& out, const Date& d)
{
    return out << d.year << "-" << d.month << "-" << d.day;
}
}  // namespace pimstore
