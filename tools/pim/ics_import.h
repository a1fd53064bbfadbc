// Reading an iCalendar file (RFC 5545) into the device's appointments and
// to-do items. Whatever the device cannot show as the file means it is
// refused, entry by entry, with the reason; nothing is stored half right.
#pragma once
#include <string>
#include <vector>

#include "records.h"

namespace pimtool {

struct Refusal {
    std::string uid;
    std::string summary;
    std::string reason;
};

struct ImportResult {
    bool readable = true;  // false: the text is no calendar at all (error says why)
    std::string error;
    std::vector<Appointment> appointments;
    std::vector<Task> tasks;
    std::vector<Refusal> refused;
    // Things worth knowing that lose nothing the device can show: an instance
    // left out that the series does not have, times that drift between zones.
    std::vector<std::string> notes;
};

// Times without a zone, all-day dates and the stored instants are those of
// the device's zone (device_time.h).
ImportResult ImportCalendar(const std::string& text);

}  // namespace pimtool
