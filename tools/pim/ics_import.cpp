/*
 * Reads iCalendar text and turns its VEVENTs into appointments and its VTODOs into tasks, or into
 * refusals that carry a reason. The text is parsed twice, into libical's component tree and into
 * blocks of the file's own lines; MatchBlocks pairs the two so that values can be checked against
 * what the file wrote. Importer::Calendar judges the time zones first, then gathers changed
 * instances by UID, then takes the entries one by one. A repeating event goes through Series,
 * which maps its rule to a device pattern and accepts it only after comparing the two day by day.
 * The tree and the blocks must outlive the importer, since entries merely point into them.
 */
#include "ics_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <cctype>
#include <cstring>

#include "device_time.h"
#include "ics_lines.h"
#include "recurrence.h"
#include "text.h"

namespace pimtool {

namespace {

// How far a series is followed to check that the device repeats it as the
// file does: enough for every weekday and leap-year combination to come round.
constexpr int kCheckedInstances = 1000;
// Whichever limit comes first ends the check. A daily series stops at 1000 instances, in its third
// year; a yearly one passes 10248 days after its 29th instance.
constexpr int kCheckedDays = 28 * 366;
// libical follows a rule up to this year and no further; a series that ends
// later is kept as one without end.
constexpr int kLastYearFollowed = 2580;
// A minute of the day for all-day records, whose instances the reader places
// at the caller's time of day.
constexpr int kAllDayMinute = 12 * 60;

// Freeing the root component frees the whole tree, so the component pointers kept elsewhere in the
// import are not owners.
struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct IteratorDeleter {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// libical returns a null pointer for an absent text, from which a std::string must not be built.
std::string Text(const char* text) { return text ? text : ""; }

// The children are collected before anything is done with them because libical keeps the position
// of first/next inside the parent: another walk over the same parent in the loop's body would move
// it. The pointers still belong to the tree.
std::vector<icalcomponent*> Children(icalcomponent* parent, icalcomponent_kind kind)
{
    std::vector<icalcomponent*> children;
    for (icalcomponent* c = icalcomponent_get_first_component(parent, kind); c;
         c = icalcomponent_get_next_component(parent, kind))
        children.push_back(c);
    return children;
}

// Gathered into a list for the same reason as in Children: the walk's position is kept in the
// component.
std::vector<icalproperty*> Properties(icalcomponent* component, icalproperty_kind kind)
{
    std::vector<icalproperty*> properties;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        properties.push_back(p);
    return properties;
}

// What the device shows or repeats by comes from these properties. A problem
// that libical reports elsewhere (an empty DESCRIPTION, a LINK or
// SUBCALENDAR-NAME it does not know, RELATED-TO;VALUE=UID) loses nothing the
// device could show, and the entry is kept.
bool Shown(const std::string& name)
{
    static const std::set<std::string> shown = {
        "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXRULE", "EXDATE", "RECURRENCE-ID", "UID",
        "SUMMARY", "LOCATION", "STATUS", "PRIORITY", "COMPLETED",
        // the parts of a time zone
        "TZID", "TZOFFSETFROM", "TZOFFSETTO"};
    return shown.count(name) != 0;
}

// The name that follows a marker in libical's message, up to a blank, ';' or ':'.
std::string NameAfter(const std::string& text, const char* marker)
{
    // An absent marker and a marker with nothing behind it both give "", so that ShownErrors can
    // try one marker after the other until a name comes out.
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return "";
    size_t begin = at + std::strlen(marker), end = begin;
    // A full stop ends the name as well, as in a message whose sentence closes with it.
    while (end < text.size() && text[end] != ' ' && text[end] != ';' && text[end] != ':' && text[end] != '.')
        ++end;
    std::string name = text.substr(begin, end - begin);
    // Shown compares upper-case names, so one that the file wrote as "dtstart" has to become
    // "DTSTART" here.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// libical marks what it could not read with X-LIC-ERROR properties. The ones
// that concern a shown property, joined: a property whose value is missing or
// unreadable, a name or VALUE type it does not know, a data line it could not
// place; a parameter it could not read concerns the property just before the
// mark. A mark of a form not known here counts, to be safe. An empty text
// (SUMMARY:, LOCATION:) is as good as none.
std::string ShownErrors(icalcomponent* component)
{
    std::string errors;
    std::string previous;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        // The name of the last real property is remembered, because a mark about a parameter does
        // not name the property it belongs to. This relies on walking all properties in the order
        // of the tree instead of asking for the marks alone.
        if (icalproperty_isa(p) != ICAL_XLICERROR_PROPERTY) {
            const char* name = icalproperty_get_property_name(p);
            previous = name ? name : "";
            continue;
        }
        const std::string text = Text(icalproperty_get_xlicerror(p));
        std::string about;
        bool counts = true;
        // The first marker that yields a name decides. "No value for DTSTART" counts, while the
        // same for DESCRIPTION is dropped below because Shown does not list it. A missing UID is
        // passed over here along with the two texts, although Shown lists it.
        if (!(about = NameAfter(text, "No value for ")).empty())
            counts = about != "SUMMARY" && about != "LOCATION" && about != "UID";
        else if ((about = NameAfter(text, " value in ")).empty() && (about = NameAfter(text, "for property ")).empty() &&
                 (about = NameAfter(text, "property name: ")).empty() &&
                 (about = NameAfter(text, "component begin tag: ")).empty() &&
                 text.find("parameter") != std::string::npos)
            about = previous;
        // With no name found, counts is still true, which is how a mark of an unfamiliar form
        // reaches the result.
        if (!about.empty())
            counts = counts && Shown(about);
        if (counts)
            errors += (errors.empty() ? "" : "; ") + text;
    }
    return errors;
}

// Every mark, for the lines outside the entries.
std::string ReadErrors(icalcomponent* component)
{
    // Takes just the component's own marks and does not descend into its children; those of the
    // entries are judged later, one entry at a time.
    std::string errors;
    for (icalproperty* p : Properties(component, ICAL_XLICERROR_PROPERTY))
        errors += (errors.empty() ? "" : "; ") + Text(icalproperty_get_xlicerror(p));
    return errors;
}

// Why a DATE or DATE-TIME as the file writes it names no moment, or "".
// libical keeps the fields as written (month 13, hour 25) and would carry
// them over into the next month or day.
std::string ImpossibleTime(const icaltimetype& t)
{
    // The order matters: the number of days in a month can be asked for only once year and month
    // are known to be in range.
    if (t.year < 1 || t.year > 9999)
        return "there is no year " + std::to_string(t.year);
    if (t.month < 1 || t.month > 12)
        return "there is no month " + std::to_string(t.month);
    if (t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year))
        return "month " + std::to_string(t.month) + " of " + std::to_string(t.year) + " has no day " +
               std::to_string(t.day);
    // A date carries no time of day, so the hour, minute and second fields are not judged for it.
    if (t.is_date)
        return "";
    if (t.hour < 0 || t.hour > 23)
        return "a day has no hour " + std::to_string(t.hour);
    if (t.minute < 0 || t.minute > 59)
        return "an hour has no minute " + std::to_string(t.minute);
    // Second 60 passes as a leap second; Entry::Time turns it into 59 afterwards.
    if (t.second < 0 || t.second > 60)
        return "a minute has no second " + std::to_string(t.second);
    return "";
}

// A DURATION in seconds. libical's own sum is an int, which P99999999W
// overflows into a negative length.
int64_t DurationSeconds(const icaldurationtype& d)
{
    // The 64-bit cast on the weeks carries through days, hours and seconds. 99999999 weeks come to
    // 60479999395200 seconds, which fits here but is far beyond an int.
    const int64_t seconds = ((static_cast<int64_t>(d.weeks) * 7 + d.days) * 24 + d.hours) * 3600 +
                            static_cast<int64_t>(d.minutes) * 60 + d.seconds;
    return d.is_neg ? -seconds : seconds;
}

pimstore::Date DateOf(const icaltimetype& t)
{
    return pimstore::Date{static_cast<uint16_t>(t.year), static_cast<uint16_t>(t.month), static_cast<uint16_t>(t.day)};
}

// Depends on Entry::Time having attached the zone of a TZID first. A null zone after that means
// that the file named none; a UTC time has libical's UTC zone set.
bool Floating(const icaltimetype& t) { return !t.is_date && t.zone == nullptr; }

// The instant of a time: all-day dates and times without a zone are the
// device's wall clock.
int64_t UnixOf(const icaltimetype& t)
{
    // An all-day date stands for midnight on the device's clock, so its instant depends on the
    // device's zone although the file gives none.
    if (t.is_date)
        return UtcFromDeviceTime(WallTime{DateOf(t), 0, 0, 0});
    if (Floating(t))
        return UtcFromDeviceTime(WallTime{DateOf(t), t.hour, t.minute, t.second});
    return static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone));
}

// The device's local date and minute of the day of an instance.
struct DeviceInstant {
    pimstore::Date date;
    int minute = 0;
};

DeviceInstant DeviceInstantOf(const icaltimetype& t)
{
    // A date is taken over as it stands, without going through an instant, so no zone can move it
    // to a neighbouring day.
    if (t.is_date)
        return DeviceInstant{DateOf(t), kAllDayMinute};
    // A timed instance can change its date on the way: 23:30 UTC on a device one hour ahead
    // becomes minute 30 of the next day.
    const WallTime local = DeviceTimeFromUtc(UnixOf(t));
    return DeviceInstant{local.date, local.hour * 60 + local.minute};
}

// Text copies the string at once, which matters because libical hands out a buffer that it reuses.
std::string TimeText(const icaltimetype& t) { return Text(icaltime_as_ical_string(t)); }

std::string ZoneName(const icaltimetype& t)
{
    if (!t.zone)
        return "";
    // The location is the plain name, such as "Europe/Berlin". A zone that has none is shown by
    // its TZID.
    const char* location = icaltimezone_get_location(const_cast<icaltimezone*>(t.zone));
    return Text(location ? location : icaltimezone_get_tzid(const_cast<icaltimezone*>(t.zone)));
}

// One entry of the file (a VEVENT, VTODO ...) in its calendar.
// Why each of the file's own zones (by TZID) cannot be used, "" for none.
using ZoneProblems = std::map<std::string, std::string>;

// A view of one component together with what is needed to interpret it. It owns nothing: component
// and calendar belong to libical's tree, block to the list in ImportCalendar and zoneProblems to
// the importer, which clears that map for each calendar. Copying an entry copies pointers.
struct Entry {
    Entry(icalcomponent* entry, icalcomponent* owner, const IcsBlock* lines, const ZoneProblems* problems)
        : component(entry), calendar(owner), block(lines), zoneProblems(problems)
    {
    }

    std::string Uid() const { return Text(icalcomponent_get_uid(component)); }
    std::string Summary() const { return Text(icalcomponent_get_summary(component)); }

    // A DATE or DATE-TIME property's value with its zone: the file's own
    // VTIMEZONE of that TZID, else a zone of that name that the system knows.
    bool Time(icalproperty* property, icaltimetype value, icaltimetype* time, std::string* reason) const
    {
        *time = value;
        const std::string name = Text(icalproperty_get_property_name(property));
        // A value that libical could not parse arrives as the null time. It is caught before
        // ImpossibleTime so that the message does not speak of a year 0.
        if (icaltime_is_null_time(value)) {
            *reason = "its " + name + " could not be read";
            return false;
        }
        const std::string impossible = ImpossibleTime(value);
        if (!impossible.empty()) {
            *reason = "its " + name + " (" + TimeText(value) + ") is no real time: " + impossible;
            return false;
        }
        // A leap second lies in the last minute of its day, not in the next day.
        if (!value.is_date && value.second == 60)
            time->second = value.second = 59;
        // Neither a date nor a time ending in Z needs a zone, so a TZID on such a value is not
        // looked at.
        if (value.is_date || icaltime_is_utc(value))
            return true;
        icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (!parameter)
            return true;  // floating: the device's wall clock
        const char* tzid = icalparameter_get_tzid(parameter);
        // A zone described in the file goes before the system's zone of the same name, since the
        // file's times were written by that description.
        icaltimezone* zone = tzid ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
        if (zone && zoneProblems) {
            auto problem = zoneProblems->find(tzid);
            // A described but unusable zone refuses the entry rather than falling back to a system
            // zone of that name, which might follow other rules.
            if (problem != zoneProblems->end() && !problem->second.empty()) {
                *reason = "its time zone \"" + Text(tzid) + "\" cannot be used: " + problem->second;
                return false;
            }
        }
        // A file may name a zone without describing it. The name is tried as a location first and
        // then as the TZID that libical gives its own zones.
        if (!zone && tzid)
            zone = icaltimezone_get_builtin_timezone(tzid);
        if (!zone && tzid)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
        // This is also reached when the TZID parameter has no value; Text then puts an empty name
        // into the message. Once a zone is found it is attached to the value without converting
        // the clock fields.
        if (!zone) {
            *reason = "its time zone \"" + Text(tzid) + "\" is neither described in the file nor known";
            return false;
        }
        *time = icaltime_set_timezone(&value, zone);
        return true;
    }

    bool Start(icaltimetype* start, std::string* reason) const
    {
        icalproperty* property = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
        if (!property) {
            *reason = "it has no start (DTSTART)";
            return false;
        }
        return Time(property, icalproperty_get_dtstart(property), start, reason);
    }

    // The length in minutes from DTEND or DURATION; fallback when neither.
    bool Duration(const icaltimetype& start, int64_t fallback, int64_t* minutes, std::string* reason) const
    {
        icalproperty* end = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
        icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY);
        // DTEND wins if the entry has both properties, and DURATION is then not read.
        if (end) {
            icaltimetype endTime;
            if (!Time(end, icalproperty_get_dtend(end), &endTime, reason))
                return false;
            // A date and a time have no common measure: the two kinds of length below are computed
            // differently, so a mixed pair is refused.
            if (endTime.is_date != start.is_date) {
                *reason = "its start and end are not both dates or both times";
                return false;
            }
            *minutes = start.is_date ? 1440LL * DaysBetween(DateOf(start), DateOf(endTime))
                                     : (UnixOf(endTime) - UnixOf(start)) / 60;
        } else if (duration) {
            // *minutes counts whole minutes, so a DURATION of PT90S gives 1.
            const icaldurationtype length = icalproperty_get_duration(duration);
            if (icaldurationtype_is_bad_duration(length)) {
                *reason = "its DURATION could not be read";
                return false;
            }
            *minutes = DurationSeconds(length) / 60;
        } else {
            *minutes = fallback;
        }
        // This applies to both sources, an early DTEND as well as a negative DURATION.
        if (*minutes < 0) {
            *reason = "it ends before it starts";
            return false;
        }
        // Only timed entries have this limit. An all-day entry may be longer and is held back just
        // by the next test.
        if (!start.is_date && *minutes > kLongestTimedMinutes) {
            *reason = "it lasts longer than the device can show (" + std::to_string(kLongestTimedMinutes) +
                      " minutes)";
            return false;
        }
        // Callers narrow the result to 32 bits, which loses nothing because of this bound.
        if (*minutes > 0x7FFFFFFF) {
            *reason = "it lasts longer than the device can keep (" + std::to_string(0x7FFFFFFF) + " minutes)";
            return false;
        }
        return true;
    }

    std::optional<std::u16string> TextProperty(icalproperty_kind kind) const
    {
        // An absent property gives nullopt and an empty one an empty text, so the appointment can
        // keep the two apart. Change compares them as equal.
        icalproperty* property = icalcomponent_get_first_property(component, kind);
        if (!property)
            return std::nullopt;
        std::string text = Text(icalvalue_get_text(icalproperty_get_value(property)));
        // libical drops a text's trailing blanks; a subject keeps those of the file.
        const std::string* line = block && kind == ICAL_SUMMARY_PROPERTY ? block->First("SUMMARY") : nullptr;
        // The blanks at the end of the file's line are added only if the text does not end in them
        // already. For a line "Lunch" with two blanks and a libical text "Lunch", tail is the two
        // blanks and they are appended; had libical kept them, nothing would be doubled.
        if (line) {
            size_t blanks = line->size();
            while (blanks > 0 && ((*line)[blanks - 1] == ' ' || (*line)[blanks - 1] == '\t'))
                --blanks;
            const std::string tail = line->substr(blanks);
            if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
                text += tail;
        }
        return Utf16FromUtf8(text);
    }

    icalcomponent* component;
    icalcomponent* calendar;
    const IcsBlock* block;  // the file's own lines of the entry, when they could be matched
    const ZoneProblems* zoneProblems;
};

// Translates libical's rule into the neutral Rule that MapRule takes. Nothing is refused here: a
// frequency finer than a day leaves just its name, and BY parts without a counterpart are listed
// in unsupported.
Rule RuleOf(const icalrecurrencetype& r)
{
    Rule rule;
    switch (r.freq) {
        case ICAL_DAILY_RECURRENCE: rule.frequency = Frequency::Daily; break;
        case ICAL_WEEKLY_RECURRENCE: rule.frequency = Frequency::Weekly; break;
        case ICAL_MONTHLY_RECURRENCE: rule.frequency = Frequency::Monthly; break;
        case ICAL_YEARLY_RECURRENCE: rule.frequency = Frequency::Yearly; break;
        case ICAL_SECONDLY_RECURRENCE: rule.frequencyName = "second"; break;
        case ICAL_MINUTELY_RECURRENCE: rule.frequencyName = "minute"; break;
        case ICAL_HOURLY_RECURRENCE: rule.frequencyName = "hour"; break;
        default: break;
    }
    rule.interval = r.interval;
    // libical ends each BY array with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first slot
    // means that the rule lacks the part.
    auto present = [](const short* values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; };
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        WeekdayRule day;
        // libical counts weekdays from 1 = Sunday.
        day.weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])) - 1;
        // One number holds both weekday and position. 2TU is 2 * 8 + 3 = 19 and gives weekday 2,
        // position 2; -1FR gives weekday 5, position -1. A plain FR has position 0.
        day.position = icalrecurrencetype_day_position(r.by_day[i]);
        rule.days.push_back(day);
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        rule.monthDays.push_back(r.by_month_day[i]);
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && r.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // The month is still added below with its leap mark stripped; the entry in unsupported is
        // what records the difference.
        if (icalrecurrencetype_month_is_leap(r.by_month[i]))
            rule.unsupported.push_back("leap months (BYMONTH with L)");
        rule.months.push_back(icalrecurrencetype_month_month(r.by_month[i]));
    }
    if (present(r.by_second))
        rule.unsupported.push_back("BYSECOND");
    if (present(r.by_minute))
        rule.unsupported.push_back("BYMINUTE");
    if (present(r.by_hour))
        rule.unsupported.push_back("BYHOUR");
    if (present(r.by_year_day))
        rule.unsupported.push_back("BYYEARDAY");
    if (present(r.by_week_no))
        rule.unsupported.push_back("BYWEEKNO");
    if (present(r.by_set_pos))
        rule.unsupported.push_back("BYSETPOS");
    if (r.rscale)
        rule.unsupported.push_back("RSCALE");
    return rule;
}

// A series' instances as libical follows its rule from the start.
class Instances {
public:
    // The walk goes forward only. Whoever needs the series from its start again builds a new
    // object, as FindInstances does.
    Instances(const icalrecurrencetype& rule, const icaltimetype& start)
        : iterator_(icalrecur_iterator_new(rule, start))
    {
    }
    // False when libical could not make an iterator for the rule. Next then yields nothing, so a
    // caller that skips this test sees an empty series.
    bool Valid() const { return iterator_ != nullptr; }
    // False past the last instance.
    bool Next(icaltimetype* instance)
    {
        if (!iterator_)
            return false;
        *instance = icalrecur_iterator_next(iterator_.get());
        // libical reports the end of a series with the null time, not with an error. After that
        // *instance holds no usable date, which is why Series keeps the previous one in last.
        return !icaltime_is_null_time(*instance);
    }

private:
    IteratorPtr iterator_;
};

// The instances of the series that EXDATE and RECURRENCE-ID values name: the
// same instant, or for a date the first instance on that date of the event's
// calendar; none where the series has no such instance. One walk along the
// series serves every value, however many there are: the values are taken in
// order, dates and instants each in their own line, as the walk passes them.
std::vector<std::optional<icaltimetype>> FindInstances(const icalrecurrencetype& rule, const icaltimetype& start,
                                                       const std::vector<icaltimetype>& wanted)
{
    // Index leads back to the place in wanted, since sorting changes the order while the result
    // has to keep the caller's.
    struct Key {
        int64_t at;  // a day number or Unix seconds
        size_t index;
        bool operator<(const Key& other) const { return at < other.at; }
    };
    std::vector<Key> byDate, byInstant;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const icaltimetype& w = wanted[i];
        // If either side is a bare date, instants cannot be compared, so the calendar day decides.
        // The day numbers use the fields as written, in the event's own zone and not the device's.
        if (w.is_date || start.is_date)
            byDate.push_back(Key{pimstore::DaysFromCivil(w.year, w.month, w.day), i});
        else
            byInstant.push_back(Key{UnixOf(w), i});
    }
    std::sort(byDate.begin(), byDate.end());
    std::sort(byInstant.begin(), byInstant.end());

    std::vector<std::optional<icaltimetype>> found(wanted.size());
    size_t nextDate = 0, nextInstant = 0;
    Instances instances(rule, start);
    icaltimetype t;
    // The walk stops as soon as each wanted value has been matched or passed, or when the series
    // ends, so one early EXDATE does not cost a walk through an endless series.
    while ((nextDate < byDate.size() || nextInstant < byInstant.size()) && instances.Next(&t)) {
        if (nextDate < byDate.size()) {
            const int64_t day = pimstore::DaysFromCivil(t.year, t.month, t.day);
            // Keys before the current instance have no match, as instances come in rising order.
            // With Mondays 3, 10 and 17 March 2025 and wanted dates 10 and 12, the 10th is found
            // and the 12th is skipped when the walk reaches the 17th; its result stays empty.
            while (nextDate < byDate.size() && byDate[nextDate].at < day)
                ++nextDate;
            // Equal keys all get the instance, so a date listed twice is found twice. Moving past
            // them also means that a second instance on the same day does not replace the first.
            for (; nextDate < byDate.size() && byDate[nextDate].at == day; ++nextDate)
                found[byDate[nextDate].index] = t;
        }
        if (nextInstant < byInstant.size()) {
            const int64_t unix = UnixOf(t);
            while (nextInstant < byInstant.size() && byInstant[nextInstant].at < unix)
                ++nextInstant;
            for (; nextInstant < byInstant.size() && byInstant[nextInstant].at == unix; ++nextInstant)
                found[byInstant[nextInstant].index] = t;
        }
    }
    return found;
}

// Whether a component of libical's tree is the block of the file of that name.
bool SameKind(icalcomponent* component, const std::string& name)
{
    // Extension and unknown components carry no name that could be compared, so for them it is
    // enough that the block's name is of the same class.
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (kind == ICAL_X_COMPONENT)
        return name.compare(0, 2, "X-") == 0;
    if (kind == ICAL_NO_COMPONENT)
        return icalcomponent_string_to_kind(name.c_str()) == ICAL_NO_COMPONENT;
    const char* known = icalcomponent_kind_to_string(kind);
    return known && name == known;
}

// Whether a block of the file is the component of libical's tree: the same
// kind, UID and (for a zone's part) start, as far as the component has them.
bool SameComponent(icalcomponent* component, const IcsBlock& block)
{
    if (!SameKind(component, block.name))
        return false;
    const char* uid = icalcomponent_get_uid(component);
    const std::string* line = block.First("UID");
    // A component without a UID is not held against the block; one that has a UID needs the same
    // text in the file.
    if (uid && (!line || *line != uid))
        return false;
    const icalcomponent_kind kind = icalcomponent_isa(component);
    // The parts of a zone have no UID, and there are often several of one kind, so their starts
    // tell them apart.
    if (kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT) {
        icalproperty* start = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
        line = block.First("DTSTART");
        if (!start || !line || *line != Text(icaltime_as_ical_string(icalproperty_get_dtstart(start))))
            return false;
    }
    return true;
}

// The file's own block of each child component, where the file and libical's
// tree agree, else nullptr. libical moves a calendar's VTIMEZONEs to its front
// (sorted by TZID) and keeps the other components in the file's order.
std::vector<const IcsBlock*> MatchBlocks(const std::vector<icalcomponent*>& children, const IcsBlock* parent)
{
    // The result runs parallel to children. A null entry means that checks against the file's own
    // lines are skipped for that child; the import goes on without them.
    std::vector<const IcsBlock*> blocks(children.size(), nullptr);
    if (!parent)
        return blocks;
    std::vector<const IcsBlock*> zones, others;
    for (const IcsBlock& block : parent->children)
        (block.name == "VTIMEZONE" ? zones : others).push_back(&block);
    std::vector<size_t> otherChildren;
    for (size_t i = 0; i < children.size(); ++i) {
        if (icalcomponent_isa(children[i]) != ICAL_VTIMEZONE_COMPONENT) {
            otherChildren.push_back(i);
            continue;
        }
        icalproperty* tzid = icalcomponent_get_first_property(children[i], ICAL_TZID_PROPERTY);
        const std::string name = tzid ? Text(icalproperty_get_tzid(tzid)) : "";
        // Zones are paired by TZID because their order in the tree is not that of the file. A used
        // block is cleared, so two zones with the same TZID get two different blocks.
        for (const IcsBlock*& zone : zones) {
            const std::string* line = zone ? zone->First("TZID") : nullptr;
            if (line && *line == name) {
                blocks[i] = zone;
                zone = nullptr;  // taken
                break;
            }
        }
    }
    // With different counts, positions mean nothing, and none of the other components is paired.
    // The zones already matched by name keep their blocks.
    if (otherChildren.size() != others.size())
        return blocks;
    for (size_t k = 0; k < others.size(); ++k) {
        // One mismatch undoes the pairs made before it too: if the two lists have drifted apart,
        // an entry could otherwise be judged by the lines of its neighbour.
        if (!SameComponent(children[otherChildren[k]], *others[k])) {
            for (size_t i : otherChildren)
                blocks[i] = nullptr;
            return blocks;
        }
        blocks[otherChildren[k]] = others[k];
    }
    return blocks;
}

// A component's kind in words. libical keeps no name for a kind it does not
// know; the file's own line gives it.
std::string KindWords(icalcomponent* component, const IcsBlock* block)
{
    const icalcomponent_kind kind = icalcomponent_isa(component);
    const std::string named = block ? " (" + block->name + ")" : "";
    if (kind == ICAL_X_COMPONENT)
        return "an extension component" + named;
    const char* known = icalcomponent_kind_to_string(kind);
    if (kind == ICAL_NO_COMPONENT || !known)
        return "a component of a kind that iCalendar does not define" + named;
    return std::string("a ") + known;
}

// A zone's clock changes twice a year, a few times at most; no zone's offset
// lies further than this from UTC.
constexpr int kMostClockChangesPerYear = 4;
// 64800 seconds, tested in both directions from UTC.
constexpr int kFurthestOffsetSeconds = 18 * 3600;
// A zone that changes its clocks by a yearly rule needs two such parts, one STANDARD and one
// DAYLIGHT. The limit leaves room for more but bounds how many rules have to be expanded.
constexpr int kMostRepeatingZoneParts = 8;

// "+0300", "-053000": hours 0-23, minutes and seconds 0-59.
bool OffsetText(const std::string& text)
{
    // The length is tested first, so the sign, the digits and the pairs below are read within the
    // text.
    if ((text.size() != 5 && text.size() != 7) || (text[0] != '+' && text[0] != '-'))
        return false;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    // Reads the two digits at a position as a number. "+0530" gives 5 and 30 and passes; "+2400"
    // fails on its hours.
    auto pair = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    return pair(1) <= 23 && pair(3) <= 59 && (text.size() == 5 || pair(5) <= 59);
}

// Why a STANDARD or DAYLIGHT part of a zone cannot be used, or "".
std::string ZonePartProblem(icalcomponent* part, const IcsBlock* block, const char* partName)
{
    const std::string what = std::string("its ") + partName + " part";
    // The steps go from reading errors to the start, the offsets and the rule. The rule comes last
    // because its expansion needs a start that is a real time.
    const std::string errors = ShownErrors(part);
    if (!errors.empty())
        return what + " could not be read: " + errors;
    icalproperty* startProperty = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
    const icaltimetype start = startProperty ? icalproperty_get_dtstart(startProperty) : icaltime_null_time();
    if (icaltime_is_null_time(start))
        return what + " has no start (DTSTART)";
    const std::string impossible = ImpossibleTime(start);
    if (!impossible.empty())
        return what + " starts at no real time (" + TimeText(start) + "): " + impossible;
    for (icalproperty_kind kind : {ICAL_TZOFFSETFROM_PROPERTY, ICAL_TZOFFSETTO_PROPERTY}) {
        icalproperty* offset = icalcomponent_get_first_property(part, kind);
        const std::string name = kind == ICAL_TZOFFSETTO_PROPERTY ? "TZOFFSETTO" : "TZOFFSETFROM";
        if (!offset)
            return what + " has no " + name;
        // The file's spelling is judged only if a block was matched. The range test on libical's
        // number runs in either case.
        const std::string* line = block ? block->First(name) : nullptr;
        if (line && !OffsetText(*line))
            return what + "'s " + name + " (" + *line + ") is no offset from UTC (+hhmm with hours 00-23)";
        const int seconds = kind == ICAL_TZOFFSETTO_PROPERTY ? icalproperty_get_tzoffsetto(offset)
                                                              : icalproperty_get_tzoffsetfrom(offset);
        // This catches what the spelling allows: "+1900" is well formed, but 68400 seconds are
        // more than 64800.
        if (seconds > kFurthestOffsetSeconds || seconds < -kFurthestOffsetSeconds)
            return what + "'s " + name + " lies further from UTC than any zone's clock (18 hours)";
    }
    // Two years of each rule tell how often it changes the clocks; a few
    // instances are enough to know, whatever the rule.
    for (icalproperty* property : Properties(part, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        IteratorPtr iterator(icalrecur_iterator_new(rule, start));
        if (!iterator)
            return what + "'s rule (RRULE) gives no instance";
        const icaltimetype first = icalrecur_iterator_next(iterator.get());
        // A rule without any instance changes no clock, so it is not held against the zone.
        if (icaltime_is_null_time(first))
            continue;
        const int firstDay = pimstore::DaysFromCivil(first.year, first.month, first.day);
        int changes = 1;
        // At most eight further instances are asked for, so a very dense rule costs little. A
        // yearly rule counts 2 before the third instance falls outside the 730 days; a daily one
        // reaches 9 on the ninth day and is refused.
        while (changes <= 2 * kMostClockChangesPerYear) {
            const icaltimetype t = icalrecur_iterator_next(iterator.get());
            if (icaltime_is_null_time(t) || pimstore::DaysFromCivil(t.year, t.month, t.day) - firstDay >= 2 * 365)
                break;
            ++changes;
        }
        if (changes > 2 * kMostClockChangesPerYear)
            return what + " changes the clocks more often than a zone can (more than " +
                   std::to_string(kMostClockChangesPerYear) + " times a year: " +
                   Text(icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule))) + ")";
    }
    return "";
}

// Why a VTIMEZONE of the file cannot be used, or "".
std::string ZoneProblem(icalcomponent* zone, const IcsBlock* block)
{
    const std::string errors = ShownErrors(zone);
    if (!errors.empty())
        return "it could not be read: " + errors;
    // The parts and their blocks share one index, so each part is judged with its own lines.
    const std::vector<icalcomponent*> parts = Children(zone, ICAL_ANY_COMPONENT);
    const std::vector<const IcsBlock*> blocks = MatchBlocks(parts, block);
    int repeating = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const icalcomponent_kind kind = icalcomponent_isa(parts[i]);
        // Other components inside the zone do not take part in its clock and are passed over.
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT)
            continue;
        const std::string problem =
            ZonePartProblem(parts[i], blocks[i], kind == ICAL_XSTANDARD_COMPONENT ? "STANDARD" : "DAYLIGHT");
        if (!problem.empty())
            return problem;
        if (icalcomponent_get_first_property(parts[i], ICAL_RRULE_PROPERTY))
            ++repeating;
    }
    // Parts without an RRULE describe single changes and are not counted, so a zone with a long
    // list of past changes still passes.
    if (repeating > kMostRepeatingZoneParts)
        return "it has " + std::to_string(repeating) + " repeating parts, more than a zone's clock needs";
    return "";
}

// Collects what becomes of the entries in the ImportResult given to it, which must outlive it. One
// importer serves all calendars of a text: the results add up, while zoneProblems_ is started
// afresh for each calendar, because a TZID has meaning only within its own.
class Importer {
public:
    explicit Importer(ImportResult& result) : result_(result) {}

    // block: the file's own lines of the calendar, or nullptr.
    void Calendar(icalcomponent* calendar, const IcsBlock* block);

private:
    // Records that the entry is not imported. UID and summary are copied, so the refusal does not
    // depend on libical's tree.
    void Refuse(const Entry& entry, const std::string& reason)
    {
        result_.refused.push_back(Refusal{entry.Uid(), entry.Summary(), reason});
    }
    // A note does not decide what becomes of the entry. Series may add one and still end in a
    // refusal by a later test.
    void Note(const Entry& entry, const std::string& text)
    {
        result_.notes.push_back("\"" + entry.Summary() + "\" (UID " + entry.Uid() + "): " + text);
    }
    // Event and the three functions that serve it return false with *reason filled in, and
    // Calendar makes the refusal out of it. What was written to *appointment by then is dropped.
    bool Event(const Entry& master, const std::vector<Entry>& changes, Appointment* appointment,
               std::string* reason);
    bool Series(const Entry& master, const icaltimetype& start, const std::vector<Entry>& changes,
                Appointment* appointment, std::string* reason);
    bool ChangeId(const Entry& change, icaltimetype* id, std::string* reason);
    bool Change(const Entry& master, const Entry& change, const icaltimetype& instance, const icaltimetype& start,
                const Appointment& appointment, std::map<int, pimstore::PatternException>* exceptions,
                std::string* reason);
    void Todo(const Entry& entry);

    ImportResult& result_;
    ZoneProblems zoneProblems_;
};

void Importer::Calendar(icalcomponent* calendar, const IcsBlock* block)
{
    const std::string calendarErrors = ReadErrors(calendar);
    if (!calendarErrors.empty())
        result_.notes.push_back("lines of the calendar outside its entries could not be read: " + calendarErrors);

    std::vector<icalcomponent*> children = Children(calendar, ICAL_ANY_COMPONENT);
    const std::vector<const IcsBlock*> blocks = MatchBlocks(children, block);

    // The file's own zones, each judged once before libical expands it.
    zoneProblems_.clear();
    // The zones have to be judged before any entry is built, since Entry::Time looks its TZID up
    // in zoneProblems_.
    for (size_t i = 0; i < children.size(); ++i) {
        if (icalcomponent_isa(children[i]) != ICAL_VTIMEZONE_COMPONENT)
            continue;
        icalproperty* tzidProperty = icalcomponent_get_first_property(children[i], ICAL_TZID_PROPERTY);
        const std::string tzid = tzidProperty ? Text(icalproperty_get_tzid(tzidProperty)) : "";
        const std::string problem = ZoneProblem(children[i], blocks[i]);
        // For a TZID described more than once, the first problem found is kept and noted once.
        if (!problem.empty() && !zoneProblems_.count(tzid)) {
            zoneProblems_[tzid] = problem;
            result_.notes.push_back("the time zone \"" + tzid + "\" of the file cannot be used: " + problem);
        }
    }

    // Changed instances (RECURRENCE-ID) belong to the series of their UID.
    std::map<std::string, std::vector<Entry>> changes;
    // Holds the UIDs of the events without a RECURRENCE-ID, whether they repeat or not. They are
    // gathered in a pass of their own because a change may stand before its series in the file.
    std::set<std::string> seriesUids;
    for (size_t i = 0; i < children.size(); ++i) {
        icalcomponent* c = children[i];
        if (icalcomponent_isa(c) != ICAL_VEVENT_COMPONENT)
            continue;
        Entry entry(c, calendar, blocks[i], &zoneProblems_);
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            changes[entry.Uid()].push_back(entry);
        else
            seriesUids.insert(entry.Uid());
    }

    std::set<std::string> changesTaken;
    for (size_t i = 0; i < children.size(); ++i) {
        icalcomponent* c = children[i];
        const icalcomponent_kind kind = icalcomponent_isa(c);
        Entry entry(c, calendar, blocks[i], &zoneProblems_);
        // Zones were dealt with above and must be passed over before the test that refuses other
        // kinds.
        if (kind == ICAL_VTIMEZONE_COMPONENT)
            continue;
        if (kind == ICAL_VTODO_COMPONENT) {
            Todo(entry);
            continue;
        }
        if (kind != ICAL_VEVENT_COMPONENT) {
            Refuse(entry, "it is " + KindWords(c, blocks[i]) +
                              ", and the device keeps only appointments (VEVENT) and to-do items (VTODO)");
            continue;
        }
        const bool isChange = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        // The change is reported through its series. If the series is refused, its changes go with
        // it and get no refusals of their own.
        if (isChange && seriesUids.count(entry.Uid()))
            continue;  // taken with its series
        std::vector<Entry> ownChanges;
        // Of several events with one UID, the first takes the changes and the later ones get none,
        // so no change is applied twice.
        if (!isChange && !changesTaken.count(entry.Uid())) {
            auto found = changes.find(entry.Uid());
            if (found != changes.end())
                ownChanges = found->second;
            changesTaken.insert(entry.Uid());
        }
        // Without its series there is nothing to replace, so the changed instance goes through
        // Event like a single appointment.
        if (isChange)
            Note(entry, "a changed instance whose series is not in the file: kept as an appointment of its own");
        Appointment appointment;
        std::string reason;
        if (Event(entry, ownChanges, &appointment, &reason))
            result_.appointments.push_back(std::move(appointment));
        else
            Refuse(entry, reason);
    }
}

bool Importer::Event(const Entry& master, const std::vector<Entry>& changes, Appointment* appointment,
                     std::string* reason)
{
    *appointment = Appointment();
    const std::string errors = ShownErrors(master.component);
    if (!errors.empty()) {
        *reason = "the file's text of it could not be read: " + errors;
        return false;
    }
    if (icalcomponent_get_status(master.component) == ICAL_STATUS_CANCELLED) {
        *reason = "it is cancelled (STATUS:CANCELLED)";
        return false;
    }
    icaltimetype start;
    if (!master.Start(&start, reason))
        return false;
    int64_t minutes = 0;
    // Without DTEND or DURATION an all-day event lasts one day, 1440 minutes, and a timed one
    // takes no time.
    if (!master.Duration(start, start.is_date ? 1440 : 0, &minutes, reason))
        return false;
    appointment->allDay = start.is_date;
    appointment->duration = static_cast<int32_t>(std::min<int64_t>(minutes, 0x7FFFFFFF));
    // The range was exceeded if this fails, so the sign is enough to tell which end: negative
    // seconds lie before 1970 and can only have missed the lower one.
    if (!FileTimeFromUnix(UnixOf(start), &appointment->start)) {
        *reason = UnixOf(start) < 0 ? "it starts before 1601, which the device's clock cannot hold"
                                    : "it starts after the last year that the device's clock can hold";
        return false;
    }
    appointment->subject = master.TextProperty(ICAL_SUMMARY_PROPERTY);
    appointment->location = master.TextProperty(ICAL_LOCATION_PROPERTY);

    // Properties that would add or remove instances lead to a refusal; leaving them out would show
    // the series on wrong days without a word.
    if (icalcomponent_get_first_property(master.component, ICAL_RDATE_PROPERTY)) {
        *reason = "it has extra dates (RDATE), which the device cannot add to a series";
        return false;
    }
    if (icalcomponent_get_first_property(master.component, ICAL_EXRULE_PROPERTY)) {
        *reason = "it leaves out instances by a rule (EXRULE), which the device cannot keep";
        return false;
    }
    const std::vector<icalproperty*> rules = Properties(master.component, ICAL_RRULE_PROPERTY);
    if (rules.size() > 1) {
        *reason = "it repeats by several rules (RRULE), which the device cannot combine";
        return false;
    }
    if (rules.empty()) {
        // EXDATE and changed instances need a rule to refer to. Keeping the single appointment
        // would lose what the file says about them.
        if (!changes.empty() || icalcomponent_get_first_property(master.component, ICAL_EXDATE_PROPERTY)) {
            *reason = "it does not repeat, yet the file changes or leaves out instances of it";
            return false;
        }
        // No pattern has been set, which marks the appointment as one that does not repeat.
        return true;
    }
    return Series(master, start, changes, appointment, reason);
}

bool Importer::Series(const Entry& master, const icaltimetype& start, const std::vector<Entry>& changes,
                      Appointment* appointment, std::string* reason)
{
    // The rule is a copy, so rewriting UNTIL below leaves libical's tree unchanged. All later
    // walks must use this copy and not ask the property again.
    icalrecurrencetype rule = icalproperty_get_rrule(
        icalcomponent_get_first_property(master.component, ICAL_RRULE_PROPERTY));
    if (rule.freq == ICAL_NO_RECURRENCE) {
        *reason = "its rule (RRULE) could not be read";
        return false;
    }
    // UNTIL in the terms of the start: the device's wall clock for a start
    // without a zone, a date for an all-day start.
    if (!icaltime_is_null_time(rule.until)) {
        // libical would carry an impossible end over into the next month, and the series would
        // quietly get another length.
        const std::string impossible = ImpossibleTime(rule.until);
        if (!impossible.empty()) {
            *reason = "its rule's end (UNTIL=" + TimeText(rule.until) + ") is no real time: " + impossible;
            return false;
        }
        // The end takes the form of the start, so that it can be compared with the instances. For
        // an all-day start and UNTIL=20250331T220000Z, a device two hours ahead of UTC reads 1
        // April 00:00, and the date 2025-04-01 becomes the end.
        if (start.is_date && !rule.until.is_date) {
            const pimstore::Date until = DeviceInstantOf(rule.until).date;
            // Clearing the value first removes its time of day and its UTC zone; the date alone
            // would otherwise keep them.
            rule.until = icaltime_null_time();
            rule.until.year = until.year;
            rule.until.month = until.month;
            rule.until.day = until.day;
            rule.until.is_date = 1;
        } else if (Floating(start) && icaltime_is_utc(rule.until)) {
            // The fields become the device's wall clock without a zone, like those of the start.
            const WallTime until = DeviceTimeFromUtc(UnixOf(rule.until));
            rule.until = icaltime_null_time();
            rule.until.year = until.date.year;
            rule.until.month = until.date.month;
            rule.until.day = until.date.day;
            rule.until.hour = until.hour;
            rule.until.minute = until.minute;
            rule.until.second = until.second;
        }
    }

    const DeviceInstant first = DeviceInstantOf(start);
    if (first.date.year > pimstore::kNoEnd.year) {
        *reason = "it starts after " + std::to_string(pimstore::kNoEnd.year) + ", past the device's calendar";
        return false;
    }
    // How many days the device's date is ahead of the date in the event's zone. A start at 23:30
    // UTC on a device one hour ahead gives 1; MapRule gets it along with the weekdays and month
    // days, which are those of the event's zone.
    const int dayShift = start.is_date ? 0 : DaysBetween(DateOf(start), first.date);
    DeviceRule mapped;
    if (!MapRule(RuleOf(rule), DateOf(start), dayShift, &mapped, reason))
        return false;

    Instances instances(rule, start);
    icaltimetype t;
    if (!instances.Valid() || !instances.Next(&t)) {
        *reason = "its rule (RRULE) gives no instance";
        return false;
    }
    // The pattern is built from the first date, so the start has to be an instance itself. A start
    // on a Tuesday with BYDAY=MO is refused here, because the rule's first instance is a Monday.
    if (icaltime_compare(t, start) != 0) {
        *reason = "its start (" + TimeText(start) + ") is not one of the instances its rule gives";
        return false;
    }

    // The instances to check the device's pattern against, as the device's
    // local dates.
    std::vector<DeviceInstant> checked;
    const pimstore::Date horizon = AddDays(first.date, kCheckedDays);
    pimstore::Date checkedUntil = horizon;
    bool ended = false;
    icaltimetype last = t;
    // There are three ways out: an instance past the horizon, the largest number of instances, or
    // the end of the series. Each leaves checkedUntil at the last day whose instances are fully
    // known; comparing beyond it would report differences that are not there.
    for (;;) {
        // Kept before the next step because Next overwrites t with the null time at the end of the
        // series.
        last = t;
        const DeviceInstant instant = DeviceInstantOf(t);
        if (DaysBetween(instant.date, horizon) < 0)
            break;
        checked.push_back(instant);
        if (static_cast<int>(checked.size()) == kCheckedInstances) {
            // The days after this instance have not been walked, so the comparison must not go
            // further.
            checkedUntil = instant.date;
            break;
        }
        if (!instances.Next(&t)) {
            ended = true;
            checkedUntil = instant.date;
            break;
        }
    }
    // The last date: follow a bounded series to its end.
    pimstore::Date lastDate{0, 0, 0};
    // Only a COUNT or an UNTIL gives a last date. Otherwise lastDate stays 0-0-0, which stands for
    // no end.
    if (rule.count > 0 || !icaltime_is_null_time(rule.until)) {
        if (!ended) {
            // Goes on with the same iterator from where the loop above stopped, so no instance is
            // walked twice.
            while (instances.Next(&t))
                last = t;
        }
        if (last.year < kLastYearFollowed) {
            lastDate = DeviceInstantOf(last).date;
            // An end past the device's last year cannot be told from no end at all and is stored
            // as such.
            if (lastDate.year > pimstore::kNoEnd.year)
                lastDate = pimstore::Date{0, 0, 0};
        }
    }

    pimstore::Pattern pattern = pimstore::PatternFromRule(mapped.type, mapped.interval, first.date, lastDate,
                                                          mapped.maskOrDay, mapped.occurrence);
    std::set<int> fileDays;
    for (const DeviceInstant& instant : checked) {
        // The comparison and the exceptions are keyed by day, so two instances on one device date
        // could not be told apart. Instances on different dates in the event's zone can still meet
        // on one in the device's.
        if (!fileDays.insert(pimstore::DaysFromCivil(instant.date.year, instant.date.month, instant.date.day)).second) {
            *reason = "it has two instances on " + DateText(instant.date) + " in the device's time zone";
            return false;
        }
    }
    // Each day is tested, not just those with instances, so that both kinds of difference are
    // found: an instance the device would miss and one it would add. With instances on Monday the
    // 3rd and the 10th, a pattern that also shows the 5th is refused on that day.
    for (pimstore::Date day = first.date; DaysBetween(day, checkedUntil) >= 0; day = AddDays(day, 1)) {
        const bool inFile = fileDays.count(pimstore::DaysFromCivil(day.year, day.month, day.day)) != 0;
        if (inFile != DeviceShowsOn(pattern, day, first.minute)) {
            *reason = "the device cannot repeat it so: it would " +
                      std::string(inFile ? "not show the instance on " : "show an instance on ") + DateText(day) +
                      (inFile ? "" : ", which the file does not have");
            return false;
        }
    }
    // The dates agree at this point and only the time of day may differ. That is noted and not
    // refused. A series at 08:00 UTC falls at 09:00 in winter and 10:00 in summer in Central
    // Europe.
    if (!start.is_date) {
        for (const DeviceInstant& instant : checked) {
            if (instant.minute != first.minute) {
                char times[160];
                std::snprintf(times, sizeof times, "the device shows every instance at %02d:%02d, the first one's time; "
                              "in the device's zone some fall at %02d:%02d",
                              first.minute / 60, first.minute % 60, instant.minute / 60, instant.minute % 60);
                Note(master, std::string(times) + " (" + (start.zone ? ZoneName(start) : "UTC") +
                                 " changes its clocks on other dates than the device's zone)");
                // One example is enough; without the break each shifted instance would add a note.
                break;
            }
        }
    }

    // Instances left out (EXDATE) and changed (RECURRENCE-ID), by the device
    // date of the instance they replace.
    std::vector<icaltimetype> wanted;
    // The excluded times go first and the changed instances after them. The loops below find their
    // results by that position, so the order must stay as it is.
    for (icalproperty* property : Properties(master.component, ICAL_EXDATE_PROPERTY)) {
        icaltimetype excluded;
        // An EXDATE that cannot be understood refuses the whole series, as an instance would
        // otherwise show that the file leaves out.
        if (!master.Time(property, icalproperty_get_exdate(property), &excluded, reason))
            return false;
        wanted.push_back(excluded);
    }
    const size_t exdates = wanted.size();
    for (const Entry& change : changes) {
        icaltimetype id;
        if (!ChangeId(change, &id, reason))
            return false;
        wanted.push_back(id);
    }
    const std::vector<std::optional<icaltimetype>> found = FindInstances(rule, start, wanted);
    std::map<int, pimstore::PatternException> exceptions;
    for (size_t i = 0; i < exdates; ++i) {
        // An exclusion that hits nothing takes nothing away, so the series is kept with a note. A
        // change without its instance is refused below, because its content would be lost.
        if (!found[i]) {
            Note(master, "it leaves out " + TimeText(wanted[i]) + ", which is not one of its instances");
            continue;
        }
        pimstore::PatternException e;
        // The exception is filed under the device's date, which can differ from the date written
        // in the EXDATE. No new date is set, and that is what marks the instance as left out.
        e.replacedDate = DeviceInstantOf(*found[i]).date;
        // An exception has 16 bits for its length, so anything above 32767 minutes is cut to that.
        e.duration = static_cast<int16_t>(std::min<int64_t>(appointment->duration, 0x7FFF));
        // Keyed by day number, repeated exclusions of one day fall together into a single
        // exception.
        exceptions[pimstore::DaysFromCivil(e.replacedDate.year, e.replacedDate.month, e.replacedDate.day)] = e;
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        const size_t at = exdates + i;
        if (!found[at]) {
            *reason = "it changes an instance (RECURRENCE-ID " + TimeText(wanted[at]) + ") that its rule does not have";
            return false;
        }
        // Runs after all exclusions are in the map, since Change looks there for an instance that
        // is already left out.
        if (!Change(master, changes[i], *found[at], start, *appointment, &exceptions, reason))
            return false;
    }
    if (exceptions.size() > 0xFFFF) {
        *reason = "it has more changed instances than the device can keep";
        return false;
    }
    // The map hands the exceptions over in rising order of their replaced dates, whatever order
    // the file had.
    for (auto& e : exceptions)
        pattern.exceptions.push_back(e.second);
    appointment->pattern = pattern;
    return true;
}

bool Importer::ChangeId(const Entry& change, icaltimetype* id, std::string* reason)
{
    // The change is a component of its own with its own errors; those of the series were tested in
    // Event.
    const std::string errors = ShownErrors(change.component);
    if (!errors.empty()) {
        *reason = "the file's text of a changed instance could not be read: " + errors;
        return false;
    }
    icalproperty* idProperty = icalcomponent_get_first_property(change.component, ICAL_RECURRENCEID_PROPERTY);
    icalparameter* range = icalproperty_get_first_parameter(idProperty, ICAL_RANGE_PARAMETER);
    // An exception in the pattern stands for a single day, so a change that also covers the later
    // instances has no place to go.
    if (range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
        *reason = "a change applies to an instance and all after it (RANGE=THISANDFUTURE), which the device "
                  "cannot keep";
        return false;
    }
    if (icalcomponent_get_first_property(change.component, ICAL_RRULE_PROPERTY)) {
        *reason = "a changed instance has a rule of its own";
        return false;
    }
    // The RECURRENCE-ID gets its zone like any other time; FindInstances needs it to compare
    // instants.
    return change.Time(idProperty, icalproperty_get_recurrenceid(idProperty), id, reason);
}

bool Importer::Change(const Entry& master, const Entry& change, const icaltimetype& instance,
                      const icaltimetype& start, const Appointment& appointment,
                      std::map<int, pimstore::PatternException>* exceptions, std::string* reason)
{
    const pimstore::Date replaced = DeviceInstantOf(instance).date;
    // The same key that Series uses for the exclusions, so an exclusion and a change of one day
    // meet in the map.
    const int key = pimstore::DaysFromCivil(replaced.year, replaced.month, replaced.day);
    auto existing = exceptions->find(key);
    if (existing != exceptions->end()) {
        // Year 0 means that the instance is already left out, by an EXDATE or by an earlier
        // cancelled change. Leaving out wins over changing, and the series is kept.
        if (existing->second.newDate.year == 0) {
            Note(master, "the instance of " + DateText(replaced) + " is both left out and changed: it is left out");
            return true;
        }
        *reason = "the file changes the instance of " + DateText(replaced) + " twice";
        return false;
    }
    pimstore::PatternException e;
    e.replacedDate = replaced;
    e.duration = static_cast<int16_t>(std::min<int32_t>(appointment.duration, 0x7FFF));
    // A cancelled change works like an EXDATE. It returns before start and length are read, so
    // errors in those do not matter.
    if (icalcomponent_get_status(change.component) == ICAL_STATUS_CANCELLED) {
        (*exceptions)[key] = e;  // no new date: the instance is not held
        return true;
    }
    // A change without a DTSTART stays at the time of the instance it replaces.
    icaltimetype newStart = instance;
    if (icalcomponent_get_first_property(change.component, ICAL_DTSTART_PROPERTY) &&
        !change.Start(&newStart, reason))
        return false;
    if (newStart.is_date != start.is_date) {
        *reason = "a changed instance turns it between an all-day event and a timed one";
        return false;
    }
    int64_t minutes = 0;
    // Without an end or duration of its own, the change keeps the length of the series. A DTEND on
    // its own is measured from the start found above.
    if (!change.Duration(newStart, appointment.duration, &minutes, reason))
        return false;
    e.duration = static_cast<int16_t>(std::min<int64_t>(minutes, 0x7FFF));
    if (newStart.is_date) {
        e.newDate = DateOf(newStart);
    } else {
        uint64_t fileTime = 0;
        // Tested before the conversion, because DeviceTimeFromUtc answers an instant out of range
        // as well, by the standard offset, and would not report it.
        if (!FileTimeFromUnix(UnixOf(newStart), &fileTime)) {
            *reason = "a changed instance starts outside the years the device's clock can hold";
            return false;
        }
        // Date and time of the exception are the device's local ones, as the replaced date is.
        const WallTime local = DeviceTimeFromUtc(UnixOf(newStart));
        e.newDate = local.date;
        e.newHour = static_cast<uint16_t>(local.hour);
        e.newMinute = static_cast<uint16_t>(local.minute);
    }
    // Own texts where they differ from the series' (an absent one is empty).
    const std::optional<std::u16string> subject = change.TextProperty(ICAL_SUMMARY_PROPERTY);
    const std::optional<std::u16string> location = change.TextProperty(ICAL_LOCATION_PROPERTY);
    // The flag is needed beside the text: an emptied subject is an own text too, and an empty
    // string alone could not tell it from one taken over from the series.
    if (subject.value_or(u"") != appointment.subject.value_or(u"")) {
        e.hasSubject = true;
        e.subject = subject.value_or(u"");
    }
    if (location.value_or(u"") != appointment.location.value_or(u"")) {
        e.hasLocation = true;
        e.location = location.value_or(u"");
    }
    (*exceptions)[key] = e;
    return true;
}

// Keeps subject, priority and the done mark. A start or due date is not carried into the task.
void Importer::Todo(const Entry& entry)
{
    const std::string errors = ShownErrors(entry.component);
    if (!errors.empty()) {
        Refuse(entry, "the file's text of it could not be read: " + errors);
        return;
    }
    if (icalcomponent_get_first_property(entry.component, ICAL_RRULE_PROPERTY)) {
        Refuse(entry, "it repeats (RRULE), and the device's to-do items do not");
        return;
    }
    Task task;
    task.subject = entry.TextProperty(ICAL_SUMMARY_PROPERTY);
    // RFC 5545 priorities: 1-4 high, 5 medium, 6-9 low, 0 undefined.
    // libical reads a PRIORITY that is no number as 0, undefined.
    if (const std::string* line = entry.block ? entry.block->First("PRIORITY") : nullptr) {
        // Exactly one digit passes, so "10" and "high" are refused. Without a matched block there
        // is no line to test, and libical's number is used as it is.
        const bool digit = line->size() == 1 && (*line)[0] >= '0' && (*line)[0] <= '9';
        if (!digit) {
            Refuse(entry, "its priority (PRIORITY:" + *line + ") is not a number from 0 to 9");
            return;
        }
    }
    if (icalproperty* priority = icalcomponent_get_first_property(entry.component, ICAL_PRIORITY_PROPERTY)) {
        const int value = icalproperty_get_priority(priority);
        task.priority = value >= 1 && value <= 4 ? kPriorityHigh : value >= 6 && value <= 9 ? kPriorityLow
                                                                                            : kPriorityNormal;
    }
    // Either sign is enough, since some files write just the date of completion and others just
    // the status.
    task.done = icalcomponent_get_status(entry.component) == ICAL_STATUS_COMPLETED ||
                icalcomponent_get_first_property(entry.component, ICAL_COMPLETED_PROPERTY) != nullptr;
    result_.tasks.push_back(std::move(task));
}

}  // namespace

ImportResult ImportCalendar(const std::string& text)
{
    ImportResult result;
    // libical can be set to abort the process on malformed input; here errors have to come back as
    // marks in the tree.
    icalerror_set_errors_are_fatal(0);
    std::string body = text;
    // A byte order mark would stand before BEGIN:VCALENDAR and spoil the first line. It is removed
    // from a copy that both parsers then read.
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0)
        body.erase(0, 3);
    std::unique_ptr<icalcomponent, ComponentDeleter> root(icalparser_parse_string(body.c_str()));
    std::vector<icalcomponent*> calendars;
    // libical returns a single calendar as the root itself and several of them under a root of its
    // own kind; both forms end up in one list.
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        calendars = Children(root.get(), ICAL_VCALENDAR_COMPONENT);
    if (calendars.empty()) {
        // This is the only place that marks the text as unreadable. A calendar without entries
        // gives a readable, empty result.
        result.readable = false;
        result.error = "it holds no calendar (BEGIN:VCALENDAR ... END:VCALENDAR)";
        return result;
    }
    // The file's own blocks of the calendars, where they match libical's.
    const std::vector<IcsBlock> blocks = ReadIcsBlocks(body);
    // These point into blocks, which must therefore stay unchanged until the last calendar is
    // done.
    std::vector<const IcsBlock*> calendarBlocks;
    for (const IcsBlock& block : blocks) {
        if (block.name == "VCALENDAR")
            calendarBlocks.push_back(&block);
    }
    // If the counts differ, calendars and blocks cannot be paired by position. All of them then
    // get nullptr, and the entries are read from libical's tree alone.
    if (calendarBlocks.size() != calendars.size())
        calendarBlocks.assign(calendars.size(), nullptr);
    Importer importer(result);
    for (size_t i = 0; i < calendars.size(); ++i)
        importer.Calendar(calendars[i], calendarBlocks[i]);
    return result;
}

}  // namespace pimtool
