#include "ics_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "device_time.h"
#include "recurrence.h"
#include "text.h"

namespace pimtool {

namespace {

// How far a series is followed to check that the device repeats it as the
// file does: enough for every weekday and leap-year combination to come round.
constexpr int kCheckedInstances = 1000;
constexpr int kCheckedDays = 28 * 366;
// libical follows a rule up to this year and no further; a series that ends
// later is kept as one without end.
constexpr int kLastYearFollowed = 2580;
// A minute of the day for all-day records, whose instances the reader places
// at the caller's time of day.
constexpr int kAllDayMinute = 12 * 60;

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct IteratorDeleter {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

std::string Text(const char* text) { return text ? text : ""; }

std::vector<icalcomponent*> Children(icalcomponent* parent, icalcomponent_kind kind)
{
    std::vector<icalcomponent*> children;
    for (icalcomponent* c = icalcomponent_get_first_component(parent, kind); c;
         c = icalcomponent_get_next_component(parent, kind))
        children.push_back(c);
    return children;
}

std::vector<icalproperty*> Properties(icalcomponent* component, icalproperty_kind kind)
{
    std::vector<icalproperty*> properties;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        properties.push_back(p);
    return properties;
}

// libical marks what it could not read with X-LIC-ERROR properties.
std::string ReadErrors(icalcomponent* component)
{
    std::string errors;
    for (icalproperty* p : Properties(component, ICAL_XLICERROR_PROPERTY))
        errors += (errors.empty() ? "" : "; ") + Text(icalproperty_get_xlicerror(p));
    return errors;
}

pimstore::Date DateOf(const icaltimetype& t)
{
    return pimstore::Date{static_cast<uint16_t>(t.year), static_cast<uint16_t>(t.month), static_cast<uint16_t>(t.day)};
}

bool Floating(const icaltimetype& t) { return !t.is_date && t.zone == nullptr; }

// The instant of a time: all-day dates and times without a zone are the
// device's wall clock.
int64_t UnixOf(const icaltimetype& t)
{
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
    if (t.is_date)
        return DeviceInstant{DateOf(t), kAllDayMinute};
    const WallTime local = DeviceTimeFromUtc(UnixOf(t));
    return DeviceInstant{local.date, local.hour * 60 + local.minute};
}

std::string TimeText(const icaltimetype& t) { return Text(icaltime_as_ical_string(t)); }

std::string ZoneName(const icaltimetype& t)
{
    if (!t.zone)
        return "";
    const char* location = icaltimezone_get_location(const_cast<icaltimezone*>(t.zone));
    return Text(location ? location : icaltimezone_get_tzid(const_cast<icaltimezone*>(t.zone)));
}

// One entry of the file (a VEVENT, VTODO ...) in its calendar.
struct Entry {
    Entry(icalcomponent* entry, icalcomponent* owner) : component(entry), calendar(owner) {}

    std::string Uid() const { return Text(icalcomponent_get_uid(component)); }
    std::string Summary() const { return Text(icalcomponent_get_summary(component)); }

    // A DATE or DATE-TIME property's value with its zone: the file's own
    // VTIMEZONE of that TZID, else a zone of that name that the system knows.
    bool Time(icalproperty* property, icaltimetype value, icaltimetype* time, std::string* reason) const
    {
        *time = value;
        if (icaltime_is_null_time(value)) {
            *reason = std::string("its ") + icalproperty_get_property_name(property) + " could not be read";
            return false;
        }
        if (value.is_date || icaltime_is_utc(value))
            return true;
        icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (!parameter)
            return true;  // floating: the device's wall clock
        const char* tzid = icalparameter_get_tzid(parameter);
        icaltimezone* zone = tzid ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
        if (!zone && tzid)
            zone = icaltimezone_get_builtin_timezone(tzid);
        if (!zone && tzid)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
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
        if (end) {
            icaltimetype endTime;
            if (!Time(end, icalproperty_get_dtend(end), &endTime, reason))
                return false;
            if (endTime.is_date != start.is_date) {
                *reason = "its start and end are not both dates or both times";
                return false;
            }
            *minutes = start.is_date ? 1440LL * DaysBetween(DateOf(start), DateOf(endTime))
                                     : (UnixOf(endTime) - UnixOf(start)) / 60;
        } else if (duration) {
            *minutes = icaldurationtype_as_int(icalproperty_get_duration(duration)) / 60;
        } else {
            *minutes = fallback;
        }
        if (*minutes < 0) {
            *reason = "it ends before it starts";
            return false;
        }
        if (!start.is_date && *minutes > kLongestTimedMinutes) {
            *reason = "it lasts longer than the device can show (" + std::to_string(kLongestTimedMinutes) +
                      " minutes)";
            return false;
        }
        return true;
    }

    std::optional<std::u16string> TextProperty(icalproperty_kind kind) const
    {
        icalproperty* property = icalcomponent_get_first_property(component, kind);
        if (!property)
            return std::nullopt;
        return Utf16FromUtf8(Text(icalvalue_get_text(icalproperty_get_value(property))));
    }

    icalcomponent* component;
    icalcomponent* calendar;
};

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
    auto present = [](const short* values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; };
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        WeekdayRule day;
        // libical counts weekdays from 1 = Sunday.
        day.weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])) - 1;
        day.position = icalrecurrencetype_day_position(r.by_day[i]);
        rule.days.push_back(day);
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        rule.monthDays.push_back(r.by_month_day[i]);
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && r.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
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
    Instances(const icalrecurrencetype& rule, const icaltimetype& start)
        : iterator_(icalrecur_iterator_new(rule, start))
    {
    }
    bool Valid() const { return iterator_ != nullptr; }
    // False past the last instance.
    bool Next(icaltimetype* instance)
    {
        if (!iterator_)
            return false;
        *instance = icalrecur_iterator_next(iterator_.get());
        return !icaltime_is_null_time(*instance);
    }

private:
    IteratorPtr iterator_;
};

// The instance of the series that an EXDATE or RECURRENCE-ID names: the same
// instant, or for a date the instance on that date of the event's calendar.
bool FindInstance(const icalrecurrencetype& rule, const icaltimetype& start, const icaltimetype& wanted,
                  icaltimetype* found)
{
    Instances instances(rule, start);
    icaltimetype t;
    const bool byDate = wanted.is_date || start.is_date;
    const int64_t wantedDay = pimstore::DaysFromCivil(wanted.year, wanted.month, wanted.day);
    const int64_t wantedUnix = byDate ? 0 : UnixOf(wanted);
    while (instances.Next(&t)) {
        if (byDate) {
            const int64_t day = pimstore::DaysFromCivil(t.year, t.month, t.day);
            if (day == wantedDay) {
                *found = t;
                return true;
            }
            if (day > wantedDay)
                return false;
        } else {
            const int64_t unix = UnixOf(t);
            if (unix == wantedUnix) {
                *found = t;
                return true;
            }
            if (unix > wantedUnix)
                return false;
        }
    }
    return false;
}

class Importer {
public:
    explicit Importer(ImportResult& result) : result_(result) {}

    void Calendar(icalcomponent* calendar);

private:
    void Refuse(const Entry& entry, const std::string& reason)
    {
        result_.refused.push_back(Refusal{entry.Uid(), entry.Summary(), reason});
    }
    void Note(const Entry& entry, const std::string& text)
    {
        result_.notes.push_back("\"" + entry.Summary() + "\" (UID " + entry.Uid() + "): " + text);
    }
    bool Event(const Entry& master, const std::vector<Entry>& changes, Appointment* appointment,
               std::string* reason);
    bool Series(const Entry& master, const icaltimetype& start, const std::vector<Entry>& changes,
                Appointment* appointment, std::string* reason);
    bool Change(const Entry& master, const Entry& change, const icalrecurrencetype& rule, const icaltimetype& start,
                const Appointment& appointment, std::map<int, pimstore::PatternException>* exceptions,
                std::string* reason);
    void Todo(const Entry& entry);

    ImportResult& result_;
};

void Importer::Calendar(icalcomponent* calendar)
{
    const std::string calendarErrors = ReadErrors(calendar);
    if (!calendarErrors.empty())
        result_.notes.push_back("lines of the calendar outside its entries could not be read: " + calendarErrors);

    // Changed instances (RECURRENCE-ID) belong to the series of their UID.
    std::vector<icalcomponent*> children = Children(calendar, ICAL_ANY_COMPONENT);
    std::map<std::string, std::vector<Entry>> changes;
    std::set<std::string> seriesUids;
    for (icalcomponent* c : children) {
        if (icalcomponent_isa(c) != ICAL_VEVENT_COMPONENT)
            continue;
        Entry entry(c, calendar);
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            changes[entry.Uid()].push_back(entry);
        else
            seriesUids.insert(entry.Uid());
    }

    std::set<std::string> changesTaken;
    for (icalcomponent* c : children) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        Entry entry(c, calendar);
        if (kind == ICAL_VTIMEZONE_COMPONENT)
            continue;
        if (kind == ICAL_VTODO_COMPONENT) {
            Todo(entry);
            continue;
        }
        if (kind != ICAL_VEVENT_COMPONENT) {
            Refuse(entry, std::string("it is a ") + icalcomponent_kind_to_string(kind) +
                              ", and the device keeps only appointments (VEVENT) and to-do items (VTODO)");
            continue;
        }
        const bool isChange = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (isChange && seriesUids.count(entry.Uid()))
            continue;  // taken with its series
        std::vector<Entry> ownChanges;
        if (!isChange && !changesTaken.count(entry.Uid())) {
            auto found = changes.find(entry.Uid());
            if (found != changes.end())
                ownChanges = found->second;
            changesTaken.insert(entry.Uid());
        }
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
    const std::string errors = ReadErrors(master.component);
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
    if (!master.Duration(start, start.is_date ? 1440 : 0, &minutes, reason))
        return false;
    appointment->allDay = start.is_date;
    appointment->duration = static_cast<int32_t>(std::min<int64_t>(minutes, 0x7FFFFFFF));
    if (!FileTimeFromUnix(UnixOf(start), &appointment->start)) {
        *reason = "it starts before 1601, which the device's clock cannot hold";
        return false;
    }
    appointment->subject = master.TextProperty(ICAL_SUMMARY_PROPERTY);
    appointment->location = master.TextProperty(ICAL_LOCATION_PROPERTY);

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
        if (!changes.empty() || icalcomponent_get_first_property(master.component, ICAL_EXDATE_PROPERTY)) {
            *reason = "it does not repeat, yet the file changes or leaves out instances of it";
            return false;
        }
        return true;
    }
    return Series(master, start, changes, appointment, reason);
}

bool Importer::Series(const Entry& master, const icaltimetype& start, const std::vector<Entry>& changes,
                      Appointment* appointment, std::string* reason)
{
    icalrecurrencetype rule = icalproperty_get_rrule(
        icalcomponent_get_first_property(master.component, ICAL_RRULE_PROPERTY));
    if (rule.freq == ICAL_NO_RECURRENCE) {
        *reason = "its rule (RRULE) could not be read";
        return false;
    }
    // UNTIL in the terms of the start: the device's wall clock for a start
    // without a zone, a date for an all-day start.
    if (!icaltime_is_null_time(rule.until)) {
        if (start.is_date && !rule.until.is_date) {
            const pimstore::Date until = DeviceInstantOf(rule.until).date;
            rule.until = icaltime_null_time();
            rule.until.year = until.year;
            rule.until.month = until.month;
            rule.until.day = until.day;
            rule.until.is_date = 1;
        } else if (Floating(start) && icaltime_is_utc(rule.until)) {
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
    for (;;) {
        last = t;
        const DeviceInstant instant = DeviceInstantOf(t);
        if (DaysBetween(instant.date, horizon) < 0)
            break;
        checked.push_back(instant);
        if (static_cast<int>(checked.size()) == kCheckedInstances) {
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
    if (rule.count > 0 || !icaltime_is_null_time(rule.until)) {
        if (!ended) {
            while (instances.Next(&t))
                last = t;
        }
        if (last.year < kLastYearFollowed) {
            lastDate = DeviceInstantOf(last).date;
            if (lastDate.year > pimstore::kNoEnd.year)
                lastDate = pimstore::Date{0, 0, 0};
        }
    }

    pimstore::Pattern pattern = pimstore::PatternFromRule(mapped.type, mapped.interval, first.date, lastDate,
                                                          mapped.maskOrDay, mapped.occurrence);
    std::set<int> fileDays;
    for (const DeviceInstant& instant : checked) {
        if (!fileDays.insert(pimstore::DaysFromCivil(instant.date.year, instant.date.month, instant.date.day)).second) {
            *reason = "it has two instances on " + DateText(instant.date) + " in the device's time zone";
            return false;
        }
    }
    for (pimstore::Date day = first.date; DaysBetween(day, checkedUntil) >= 0; day = AddDays(day, 1)) {
        const bool inFile = fileDays.count(pimstore::DaysFromCivil(day.year, day.month, day.day)) != 0;
        if (inFile != DeviceShowsOn(pattern, day, first.minute)) {
            *reason = "the device cannot repeat it so: it would " +
                      std::string(inFile ? "not show the instance on " : "show an instance on ") + DateText(day) +
                      (inFile ? "" : ", which the file does not have");
            return false;
        }
    }
    if (!start.is_date) {
        for (const DeviceInstant& instant : checked) {
            if (instant.minute != first.minute) {
                char times[160];
                std::snprintf(times, sizeof times, "the device shows every instance at %02d:%02d, the first one's time; "
                              "in the device's zone some fall at %02d:%02d",
                              first.minute / 60, first.minute % 60, instant.minute / 60, instant.minute % 60);
                Note(master, std::string(times) + " (" + (start.zone ? ZoneName(start) : "UTC") +
                                 " changes its clocks on other dates than the device's zone)");
                break;
            }
        }
    }

    // Instances left out (EXDATE) and changed (RECURRENCE-ID), by the device
    // date of the instance they replace.
    std::map<int, pimstore::PatternException> exceptions;
    for (icalproperty* property : Properties(master.component, ICAL_EXDATE_PROPERTY)) {
        icaltimetype excluded;
        if (!master.Time(property, icalproperty_get_exdate(property), &excluded, reason))
            return false;
        icaltimetype instance;
        if (!FindInstance(rule, start, excluded, &instance)) {
            Note(master, "it leaves out " + TimeText(excluded) + ", which is not one of its instances");
            continue;
        }
        pimstore::PatternException e;
        e.replacedDate = DeviceInstantOf(instance).date;
        e.duration = static_cast<int16_t>(appointment->duration);
        exceptions[pimstore::DaysFromCivil(e.replacedDate.year, e.replacedDate.month, e.replacedDate.day)] = e;
    }
    for (const Entry& change : changes) {
        if (!Change(master, change, rule, start, *appointment, &exceptions, reason))
            return false;
    }
    if (exceptions.size() > 0xFFFF) {
        *reason = "it has more changed instances than the device can keep";
        return false;
    }
    for (auto& e : exceptions)
        pattern.exceptions.push_back(e.second);
    appointment->pattern = pattern;
    return true;
}

bool Importer::Change(const Entry& master, const Entry& change, const icalrecurrencetype& rule,
                      const icaltimetype& start, const Appointment& appointment,
                      std::map<int, pimstore::PatternException>* exceptions, std::string* reason)
{
    const std::string errors = ReadErrors(change.component);
    if (!errors.empty()) {
        *reason = "the file's text of a changed instance could not be read: " + errors;
        return false;
    }
    icalproperty* idProperty = icalcomponent_get_first_property(change.component, ICAL_RECURRENCEID_PROPERTY);
    icalparameter* range = icalproperty_get_first_parameter(idProperty, ICAL_RANGE_PARAMETER);
    if (range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
        *reason = "a change applies to an instance and all after it (RANGE=THISANDFUTURE), which the device "
                  "cannot keep";
        return false;
    }
    if (icalcomponent_get_first_property(change.component, ICAL_RRULE_PROPERTY)) {
        *reason = "a changed instance has a rule of its own";
        return false;
    }
    icaltimetype id;
    if (!change.Time(idProperty, icalproperty_get_recurrenceid(idProperty), &id, reason))
        return false;
    icaltimetype instance;
    if (!FindInstance(rule, start, id, &instance)) {
        *reason = "it changes an instance (RECURRENCE-ID " + TimeText(id) + ") that its rule does not have";
        return false;
    }
    const pimstore::Date replaced = DeviceInstantOf(instance).date;
    const int key = pimstore::DaysFromCivil(replaced.year, replaced.month, replaced.day);
    auto existing = exceptions->find(key);
    if (existing != exceptions->end()) {
        if (existing->second.newDate.year == 0) {
            Note(master, "the instance of " + DateText(replaced) + " is both left out and changed: it is left out");
            return true;
        }
        *reason = "the file changes the instance of " + DateText(replaced) + " twice";
        return false;
    }
    pimstore::PatternException e;
    e.replacedDate = replaced;
    e.duration = static_cast<int16_t>(appointment.duration);
    if (icalcomponent_get_status(change.component) == ICAL_STATUS_CANCELLED) {
        (*exceptions)[key] = e;  // no new date: the instance is not held
        return true;
    }
    icaltimetype newStart = instance;
    if (icalcomponent_get_first_property(change.component, ICAL_DTSTART_PROPERTY) &&
        !change.Start(&newStart, reason))
        return false;
    if (newStart.is_date != start.is_date) {
        *reason = "a changed instance turns it between an all-day event and a timed one";
        return false;
    }
    int64_t minutes = 0;
    if (!change.Duration(newStart, appointment.duration, &minutes, reason))
        return false;
    e.duration = static_cast<int16_t>(std::min<int64_t>(minutes, 0x7FFF));
    if (newStart.is_date) {
        e.newDate = DateOf(newStart);
    } else {
        const WallTime local = DeviceTimeFromUtc(UnixOf(newStart));
        e.newDate = local.date;
        e.newHour = static_cast<uint16_t>(local.hour);
        e.newMinute = static_cast<uint16_t>(local.minute);
    }
    // Own texts where they differ from the series' (an absent one is empty).
    const std::optional<std::u16string> subject = change.TextProperty(ICAL_SUMMARY_PROPERTY);
    const std::optional<std::u16string> location = change.TextProperty(ICAL_LOCATION_PROPERTY);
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

void Importer::Todo(const Entry& entry)
{
    const std::string errors = ReadErrors(entry.component);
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
    if (icalproperty* priority = icalcomponent_get_first_property(entry.component, ICAL_PRIORITY_PROPERTY)) {
        const int value = icalproperty_get_priority(priority);
        task.priority = value >= 1 && value <= 4 ? kPriorityHigh : value >= 6 && value <= 9 ? kPriorityLow
                                                                                            : kPriorityNormal;
    }
    task.done = icalcomponent_get_status(entry.component) == ICAL_STATUS_COMPLETED ||
                icalcomponent_get_first_property(entry.component, ICAL_COMPLETED_PROPERTY) != nullptr;
    result_.tasks.push_back(std::move(task));
}

}  // namespace

ImportResult ImportCalendar(const std::string& text)
{
    ImportResult result;
    icalerror_set_errors_are_fatal(0);
    std::string body = text;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0)
        body.erase(0, 3);
    std::unique_ptr<icalcomponent, ComponentDeleter> root(icalparser_parse_string(body.c_str()));
    std::vector<icalcomponent*> calendars;
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT)
        calendars = Children(root.get(), ICAL_VCALENDAR_COMPONENT);
    if (calendars.empty()) {
        result.readable = false;
        result.error = "it holds no calendar (BEGIN:VCALENDAR ... END:VCALENDAR)";
        return result;
    }
    Importer importer(result);
    for (icalcomponent* calendar : calendars)
        importer.Calendar(calendar);
    return result;
}

}  // namespace pimtool
