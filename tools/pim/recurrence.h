// Repeating appointments: a calendar's rule in the terms the device can keep
// (the pattern types of store_format.h), and which days the device's reader
// then shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store_format.h"

namespace pimtool {

enum class Frequency { Daily, Weekly, Monthly, Yearly, Other };

struct WeekdayRule {
    int weekday = 0;   // 0 Sunday ... 6 Saturday
    int position = 0;  // 0 every such weekday, 1..n the n-th, -1 the last, -n ...
};

// A repetition rule as a calendar states it (RFC 5545 RRULE), reduced to the
// parts that matter here.
struct Rule {
    Frequency frequency = Frequency::Other;
    std::string frequencyName;  // for messages: "HOURLY"
    int interval = 1;
    std::vector<WeekdayRule> days;   // BYDAY
    std::vector<int> monthDays;      // BYMONTHDAY
    std::vector<int> months;         // BYMONTH
    // Parts that the device has no way to keep ("BYSETPOS", "BYHOUR" ...).
    std::vector<std::string> unsupported;
};

// A rule in the device's terms: the arguments of pimstore::PatternFromRule
// without the dates.
struct DeviceRule {
    int32_t type = 0;
    int32_t interval = 1;
    uint32_t maskOrDay = 0;
    uint32_t occurrence = 0;
};

// Maps a rule whose first instance falls on start (the date in the event's own
// zone). dayShift is how many days the device's local date of that instance
// lies after start (a zone far east of the event's: +1). False with the
// reason, in words for the user, when the device cannot keep the rule.
bool MapRule(const Rule& rule, const pimstore::Date& start, int dayShift, DeviceRule* mapped, std::string* reason);

// Whether the device's reader shows a regular instance of the pattern on the
// date (exceptions aside), for a record whose local start is minuteOfDay
// minutes after midnight. It follows the reader's own arithmetic for a reader
// whose clock has passed the first second of its minute.
bool DeviceShowsOn(const pimstore::Pattern& pattern, const pimstore::Date& day, int minuteOfDay);

// "Sun", "Mon" ...
const char* WeekdayName(int weekday);

}  // namespace pimtool
