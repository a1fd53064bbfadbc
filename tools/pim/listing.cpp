/*
 * Renders a store image as plain text for reading. StoreText walks the appointment database and
 * then the task database by index; a record that reads as sound is decoded into an Appointment or
 * Task and worded by AppointmentText or TaskText, and another goes to DamagedRecordText, which
 * salvages what it can. Records that decode only in part are still printed, with a remark below
 * them. The record functions return text that ends in a newline, while PatternWords and
 * DamagedRecordText return fragments that the caller completes.
 */
#include "listing.h"

#include <cstdio>

#include "device_time.h"
#include "records.h"
#include "recurrence.h"
#include "text.h"

namespace pimtool {

namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kPositions[6] = {"", "first", "second", "third", "fourth", "last"};

std::string Every(int count, const std::string& one, const std::string& many)
{
    return count == 1 ? "every " + one : "every " + std::to_string(count) + " " + many;
}

// Bit 0 of the mask is Sunday and bit 6 Saturday, so 0x12 (bits 1 and 4) gives "Mon, Thu".
std::string Weekdays(uint32_t mask)
{
    std::string days;
    for (int n = 0; n < 7; ++n) {
        // Monday first, as calendars list a week.
        const int weekday = (n + 1) % 7;
        if (mask & (1u << weekday))
            days += (days.empty() ? "" : ", ") + std::string(WeekdayName(weekday));
    }
    return days.empty() ? "no weekday" : days;
}

std::string Clock(int hour, int minute)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

std::string Quoted(const std::u16string& text) { return "\"" + Utf8FromUtf16(text) + "\""; }

std::string Length(int32_t minutes) { return std::to_string(minutes) + " min"; }

}  // namespace

std::string PatternWords(const pimstore::Pattern& p)
{
    std::string words;
    switch (p.type) {
        case 0:
            // Type 0 keeps its interval in minutes: 2880 reads "every 2 days", while 90 is no
            // whole number of days and reads "every 90 minutes".
            words = p.interval % 1440 == 0 ? Every(p.interval / 1440, "day", "days")
                                           : Every(p.interval, "minute", "minutes");
            break;
        case 1:
            words = Every(p.interval, "week", "weeks") + " on " + Weekdays(p.maskOrDay);
            break;
        case 2:
        case 3: {
            // The occurrence comes from stored data and indexes a table of six entries, so a
            // number above 5 becomes "?" instead of reading past the end.
            const std::string on = p.type == 2 ? "day " + std::to_string(p.maskOrDay)
                                               : std::string("the ") +
                                                     (p.occurrence <= 5 ? kPositions[p.occurrence] : "?") + " " +
                                                     Weekdays(p.maskOrDay);
            // Types 2 and 3 count in months. A multiple of 12 reads as years, with the month taken
            // from the first day of the range: interval 24, day 5 and a range from March give
            // "every 2 years on day 5 of March". A month outside 1 to 12 cannot index kMonths and
            // falls back to "every 24 months".
            if (p.interval % 12 == 0 && p.rangeFirst.month >= 1 && p.rangeFirst.month <= 12)
                words = Every(p.interval / 12, "year", "years") + " on " + on + " of " +
                        kMonths[p.rangeFirst.month - 1];
            else
                words = Every(p.interval, "month", "months") + " on " + on;
            break;
        }
        default:
            words = "a repetition of kind " + std::to_string(p.type) + ", which the home screen does not show";
    }
    words += ", from " + DateText(p.rangeFirst);
    // kNoEnd marks a series without an end, so it is left out rather than printed as a date.
    if (!(p.rangeLast == pimstore::kNoEnd))
        words += " to " + DateText(p.rangeLast);
    return words;
}

std::string AppointmentText(const Appointment& a)
{
    // Date, weekday and clock all come from the converted local time; near midnight the UTC date
    // can be a different day.
    const WallTime start = DeviceTimeFromUtc(UnixFromFileTime(a.start));
    std::string text = DateText(start.date) + " " + WeekdayName(pimstore::Weekday(start.date)) + " ";
    text += a.allDay ? "all day" : Clock(start.hour, start.minute) + "  " + Length(a.duration);
    // The day count appears from two days up: 2880 minutes add ", 2 days", while 1440 add nothing.
    if (a.allDay && a.duration / 1440 > 1)
        text += ", " + std::to_string(a.duration / 1440) + " days";
    text += "  " + (a.subject ? Quoted(*a.subject) : "(no subject)");
    if (a.location && !a.location->empty())
        text += " at " + Quoted(*a.location);
    text += "\n";
    if (a.pattern) {
        text += "      " + PatternWords(*a.pattern) + "\n";
        for (const pimstore::PatternException& e : a.pattern->exceptions) {
            text += "      " + DateText(e.replacedDate) + ": ";
            // Year 0 in the new date marks an instance that is dropped. The exception's other
            // fields are then not looked at.
            if (e.newDate.year == 0) {
                text += "not held\n";
                continue;
            }
            text += "moved to " + DateText(e.newDate) + " " +
                    (a.allDay ? "all day" : Clock(e.newHour, e.newMinute) + "  " + Length(e.duration));
            // Subject and location are printed only where the exception carries its own. An empty
            // one is an override too, and is spelled out so that it is not taken for the series'
            // text.
            if (e.hasSubject)
                text += "  " + (e.subject.empty() ? "(no subject)" : Quoted(e.subject));
            if (e.hasLocation)
                text += e.location.empty() ? " (no location)" : " at " + Quoted(e.location);
            text += "\n";
        }
    }
    return text;
}

std::string PriorityName(int32_t priority)
{
    switch (priority) {
        case kPriorityHigh: return "high";
        case kPriorityNormal: return "normal";
        case kPriorityLow: return "low";
        default: return "priority " + std::to_string(priority) + " (not listed by the home screen)";
    }
}

std::string TaskText(const Task& t)
{
    return std::string(t.done ? "[x] " : "[ ] ") + PriorityName(t.priority) + "  " +
           (t.subject ? Quoted(*t.subject) : "(no subject)") + "\n";
}

std::string DamagedRecordText(const pimstore::StoreImage& image, uint32_t database, uint32_t index)
{
    const bool appointments = database == pimstore::kAppointmentDatabase;
    std::string text = std::string(appointments ? "appointment" : "to-do item") + " " + std::to_string(index + 1) +
                       " is damaged";
    pimstore::StoreImage::RecordView view;
    // When nothing can be salvaged, the text names only the kind of record and its position.
    if (image.Salvage(database, index, &view)) {
        std::string seen = "id " + std::to_string(view.id);
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        // The bytes come from a damaged record, so the subject is shown only if it has whole
        // 16-bit units and at most 400 bytes, which is 200 units. Otherwise the id stands alone.
        if (view.Find(kPropSubject, &value, &length) && length % 2 == 0 && length <= 400) {
            std::u16string subject;
            for (uint32_t i = 0; i < length; i += 2)
                subject.push_back(static_cast<char16_t>(value[i] | (value[i + 1] << 8)));
            seen += ", " + Quoted(subject);
        }
        text += " (" + seen + " as far as it can be read)";
    }
    return text;
}

std::string StoreText(const pimstore::StoreImage& image)
{
    std::string text;
    // With a damaged header only the first message is given; the size is not asked about.
    if (!image.HeaderSound())
        text += "The store's header is damaged: its records were found by a search of the file.\n";
    else if (image.SizeDiffers())
        text += "The store file is not of the size it was written with (cut short or grown).\n";
    const uint32_t appointments = image.RecordCount(pimstore::kAppointmentDatabase);
    const uint32_t tasks = image.RecordCount(pimstore::kTaskDatabase);
    uint32_t damaged = 0;
    if (appointments)
        text += "Appointments (times in " + DeviceZoneName() + "):\n";
    for (uint32_t i = 0; i < appointments; ++i) {
        pimstore::StoreImage::RecordView view;
        if (image.Read(pimstore::kAppointmentDatabase, i, &view) != pimstore::RecordState::Sound) {
            text += "  " + DamagedRecordText(image, pimstore::kAppointmentDatabase, i) +
                    ": the home screen leaves it out\n";
            // Counted here and skipped before decoding, so ReadAppointment sees only views that
            // were read as sound.
            ++damaged;
            continue;
        }
        Appointment a;
        // A false result does not drop the entry: the fields that could be read are printed, the
        // others show their defaults, and the remark follows.
        const bool sound = ReadAppointment(view, &a);
        text += "  " + AppointmentText(a);
        if (!sound)
            text += "      (the record lacks properties the home screen reads, or holds malformed ones)\n";
    }
    if (tasks)
        text += "To-do items:\n";
    for (uint32_t i = 0; i < tasks; ++i) {
        pimstore::StoreImage::RecordView view;
        if (image.Read(pimstore::kTaskDatabase, i, &view) != pimstore::RecordState::Sound) {
            text += "  " + DamagedRecordText(image, pimstore::kTaskDatabase, i) + ": the home screen leaves it out\n";
            ++damaged;
            continue;
        }
        Task t;
        const bool sound = ReadTask(view, &t);
        text += "  " + TaskText(t);
        if (!sound)
            text += "      (the record lacks properties the home screen reads, or holds malformed ones)\n";
    }
    // The totals include the damaged records, which is why the tail says "of them": "3
    // appointments, 1 to-do item, 1 of them damaged".
    text += std::to_string(appointments) + (appointments == 1 ? " appointment, " : " appointments, ") +
            std::to_string(tasks) + (tasks == 1 ? " to-do item" : " to-do items");
    if (damaged)
        text += ", " + std::to_string(damaged) + " of them damaged";
    text += "\n";
    return text;
}

}  // namespace pimtool
