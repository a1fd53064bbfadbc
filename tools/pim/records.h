// The device's appointment and to-do records as the device library stores
// them: which properties, in which order, with which value types.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store_format.h"

namespace pimtool {

// Property ids of the device's PIM library (its pimdb.h spells the same
// values; the device-side day lister checks that they agree).
constexpr uint32_t kPropSubject = 0x0037001F;
constexpr uint32_t kPropStart = 0x420D0040;      // FILETIME, UTC
constexpr uint32_t kPropRecurring = 0x42230002;  // 16-bit, non-zero when the record recurs
constexpr uint32_t kPropPattern = 0x40150041;    // pattern block (store_format.h)
constexpr uint32_t kPropDuration = 0x42130013;   // minutes
constexpr uint32_t kPropAllDay = 0x42150003;     // 1 for an all-day event
constexpr uint32_t kPropLocation = 0x4208001F;
constexpr uint32_t kPropPriority = 0x00260003;
constexpr uint32_t kPropDone = 0x410F0002;  // 16-bit, non-zero when completed

// The priorities that the home screen lists, in its order.
constexpr int32_t kPriorityHigh = 0;
constexpr int32_t kPriorityNormal = 1;
constexpr int32_t kPriorityLow = 2;

// The reader keeps the low 16 bits of a duration as a signed number.
constexpr int32_t kLongestTimedMinutes = 32767;

struct Appointment {
    std::optional<std::u16string> subject;
    std::optional<std::u16string> location;
    uint64_t start = 0;     // UTC; an all-day event starts at the device's local midnight
    int32_t duration = 0;   // minutes
    bool allDay = false;
    std::optional<pimstore::Pattern> pattern;
};

struct Task {
    std::optional<std::u16string> subject;
    int32_t priority = kPriorityNormal;
    bool done = false;
};

pimstore::Record AppointmentRecord(const Appointment& appointment, uint32_t id);
pimstore::Record TaskRecord(const Task& task, uint32_t id);

// A record read back. False when a property the listing needs is missing or
// malformed (a pattern that does not decode, say); what was read stays.
bool ReadAppointment(const pimstore::StoreImage::RecordView& view, Appointment* appointment);
bool ReadTask(const pimstore::StoreImage::RecordView& view, Task* task);

// Appends records at the end of their databases, with the store's next ids.
// False (and nothing added) when the ids would run out.
bool AddRecords(pimstore::Content& content, const std::vector<Appointment>& appointments,
                const std::vector<Task>& tasks);

}  // namespace pimtool
