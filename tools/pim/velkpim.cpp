// velkpim: the host's side of "velk pim". It reads and writes the emulated
// device's PIM store file directly, with the device library's own format code,
// so that the device's programs read exactly what it wrote.
//
//   velkpim import STORE FILE.ics     add a calendar file's appointments and to-do items
//   velkpim demo STORE FILE.ics       the same, only when STORE does not exist yet
//   velkpim list STORE                every record in words
//   velkpim add STORE SUBJECT YYYY-MM-DD HH:MM MINUTES [--location L] [--daily|--weekly]
//   velkpim add STORE SUBJECT YYYY-MM-DD --all-day [--location L] [--daily|--weekly]
//   velkpim add STORE --todo SUBJECT [--priority high|normal|low] [--done]
//   velkpim clear STORE [appointments|todos]
//   velkpim repair STORE             keep the sound records, drop the damaged ones
//
// Exit status: 0 done, 1 failed or (import) something refused, 2 bad usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_time.h"
#include "ics_import.h"
#include "listing.h"
#include "recurrence.h"
#include "store_file.h"
#include "text.h"

using namespace pimtool;

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Fail(const std::string& what, const std::string& todo = "")
{
    std::fprintf(stderr, "velk pim: %s\n", what.c_str());
    if (!todo.empty())
        std::fprintf(stderr, "      %s\n", todo.c_str());
    return kFailed;
}

// For a wrong command line. Its status differs from Fail's, so a script can tell a typing mistake
// from a store that could not be changed.
int Usage(const std::string& what, const std::string& usage)
{
    std::fprintf(stderr, "velk pim: %s\n      usage: %s\n", what.c_str(), usage.c_str());
    return kUsage;
}

const char* const kAppointmentUsage =
    "./velk pim add \"SUBJECT\" YYYY-MM-DD HH:MM MINUTES|--all-day [--location L] [--daily|--weekly]";
const char* const kTodoUsage = "./velk pim add --todo \"SUBJECT\" [--priority high|normal|low] [--done]";

// The store as a starting point for a change. Reports a damaged or
// unreadable store (once) and returns false.
bool ContentForChange(const std::string& path, pimstore::Content* content, int* status)
{
    // The status is set only when false is returned; on success the caller's value stays as it
    // was.
    LoadedStore store = LoadStore(path);
    switch (store.state) {
        // A missing store counts as an empty calendar, so the first add or import creates the
        // file.
        case StoreState::Missing:
            *content = pimstore::Content();
            return true;
        case StoreState::Sound:
            *content = store.image.ToContent();
            return true;
        // A change rewrites the whole file from ToContent, which would drop the damaged records
        // without the user asking for it. Repair does that on request.
        case StoreState::Damaged:
            *status = Fail("the device's calendar store " + path + " is damaged; nothing was changed",
                           store.image.Loaded()
                               ? "./velk pim list names what is damaged; ./velk pim repair keeps the rest and drops it"
                               : "nothing of it can be read: ./velk pim clear replaces it with an empty one");
            return false;
        case StoreState::Unreadable:
            break;
    }
    *status = Fail("cannot read the device's calendar store " + path + ": " + store.error);
    return false;
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 appointments". List passes an empty
// singular because it calls this only for counts above kMaxRecords.
std::string Records(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool Save(const std::string& path, const pimstore::Content& content, int* status)
{
    // SaveStore makes the same check, but making it here first lets the message give both counts
    // and the limit. As in ContentForChange, status is set only on failure.
    if (!pimstore::Fits(content)) {
        *status = Fail("the device's calendar would hold " +
                           Records(content.appointments.size(), "appointment", "appointments") + " and " +
                           Records(content.tasks.size(), "to-do item", "to-do items") + ", but it keeps at most " +
                           std::to_string(pimstore::kMaxRecords) + " of each (the count the home screen reads)",
                       "nothing was written: the calendar is unchanged");
        return false;
    }
    std::string error;
    if (SaveStore(path, content, &error))
        return true;
    *status = Fail("could not write the device's calendar store " + path + ": " + error,
                   "the calendar is unchanged; check the folder is writable and has room");
    return false;
}

bool ReadWholeFile(const std::string& path, std::string* text, std::string* error)
{
    // Binary mode hands the line ends to the calendar parser just as they are in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    // For an empty file this sets the fail bit of content, not of file, so the function still
    // returns true with an empty text.
    content << file.rdbuf();
    if (file.bad()) {
        *error = "read error";
        return false;
    }
    *text = content.str();
    return true;
}

// Adds everything the calendar file yields in a single save, so the store gets all accepted
// records or none. A refused entry does not hold back the others, but it makes the exit status 1
// even when records were added.
int Import(const std::string& storePath, const std::string& icsPath)
{
    std::string text, error;
    if (!ReadWholeFile(icsPath, &text, &error))
        return Fail("cannot read " + icsPath + ": " + error);
    int status = 0;
    pimstore::Content content;
    if (!ContentForChange(storePath, &content, &status))
        return status;
    const ImportResult result = ImportCalendar(text);
    if (!result.readable)
        return Fail(icsPath + " is not an iCalendar file: " + result.error, "nothing was imported");
    // Refusals and notes are printed before the save, so the user sees them even if the save then
    // fails.
    for (const Refusal& r : result.refused)
        std::fprintf(stderr, "velk pim: refused \"%s\" (UID %s): %s\n", r.summary.c_str(),
                     r.uid.empty() ? "none" : r.uid.c_str(), r.reason.c_str());
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "velk pim: note: %s\n", note.c_str());
    // When nothing was accepted the store is not written at all, so a file with only refused
    // entries does not create a missing store.
    if (!result.appointments.empty() || !result.tasks.empty()) {
        // AddRecords changes only the copy in memory, so when it fails the file on disk still
        // holds its earlier content.
        if (!AddRecords(content, result.appointments, result.tasks))
            return Fail("the device's calendar store has no record numbers left", "nothing was imported");
        if (!Save(storePath, content, &status))
            return status;
    }
    std::printf("%zu appointment%s, %zu to-do%s imported, %zu refused\n", result.appointments.size(),
                result.appointments.size() == 1 ? "" : "s", result.tasks.size(), result.tasks.size() == 1 ? "" : "s",
                result.refused.size());
    return result.refused.empty() ? 0 : kFailed;
}

int Demo(const std::string& storePath, const std::string& icsPath)
{
    // Any state other than Missing counts as a calendar of the user's. A damaged or unreadable
    // store is therefore left alone as well, with status 0.
    if (LoadStore(storePath).state != StoreState::Missing) {
        std::printf("the device already has a calendar: the demo calendar is not imported\n");
        return 0;
    }
    return Import(storePath, icsPath);
}

// Shows as much as can be read: a damaged store is still listed when its image loaded, but the
// status is then 1.
int List(const std::string& storePath)
{
    LoadedStore store = LoadStore(storePath);
    switch (store.state) {
        case StoreState::Missing:
            std::printf("The device's calendar is empty (it has no store yet).\n");
            return 0;
        case StoreState::Damaged:
            if (!store.image.Loaded())
                return Fail("the device's calendar store " + storePath + " is damaged: nothing of it can be read",
                            "./velk pim clear replaces it with an empty one");
            std::fputs(StoreText(store.image).c_str(), stdout);
            // stdout may be buffered while stderr is not, so without the flush the failure message
            // could appear ahead of the listing it refers to.
            std::fflush(stdout);
            return Fail("the device's calendar store " + storePath +
                            " is damaged: the home screen leaves out the damaged records named above",
                        "./velk pim repair keeps every sound record and drops the damaged ones");
        case StoreState::Unreadable:
            return Fail("cannot read the device's calendar store " + storePath + ": " + store.error);
        case StoreState::Sound:
            break;
    }
    std::fputs(StoreText(store.image).c_str(), stdout);
    // A store written before the limit was kept may hold more than the home
    // screen reads: said, never left silent.
    int status = 0;
    // Both databases are checked, so one run can report two overfull ones. The status stays at
    // kFailed once either is over the limit.
    for (uint32_t database : {pimstore::kAppointmentDatabase, pimstore::kTaskDatabase}) {
        const uint32_t count = store.image.RecordCount(database);
        if (count <= pimstore::kMaxRecords)
            continue;
        const bool appointments = database == pimstore::kAppointmentDatabase;
        std::fflush(stdout);
        status = Fail("the device's calendar store " + storePath + " holds " +
                          Records(count, "", appointments ? "appointments" : "to-do items") +
                          ": the home screen reads only the first " + std::to_string(pimstore::kMaxRecords),
                      std::string("./velk pim clear ") + (appointments ? "appointments" : "todos") +
                          " empties them; import fewer again");
    }
    return status;
}

// Rewrites a damaged store from its sound records. A missing or sound store needs no work and
// returns 0 without a write.
int Repair(const std::string& storePath)
{
    LoadedStore store = LoadStore(storePath);
    switch (store.state) {
        case StoreState::Missing:
            std::printf("The device has no calendar store: nothing to repair.\n");
            return 0;
        case StoreState::Sound:
            std::printf("The device's calendar store is sound: nothing to repair.\n");
            return 0;
        case StoreState::Unreadable:
            return Fail("cannot read the device's calendar store " + storePath + ": " + store.error);
        case StoreState::Damaged:
            break;
    }
    // Saving here would replace the file with an empty store. That loss is left to an explicit
    // clear.
    if (!store.image.Loaded())
        return Fail("nothing of a calendar can be read from the device's store " + storePath +
                        ": it is left as it is",
                    "./velk pim clear replaces it with an empty one");
    uint32_t dropped = 0;
    // The damaged records are named from the old image, since the rewritten file no longer has
    // them. A store can also be damaged in its header or size alone: then no record is named,
    // dropped stays 0, and the save still writes the file anew.
    for (uint32_t database : {pimstore::kAppointmentDatabase, pimstore::kTaskDatabase}) {
        for (uint32_t i = 0; i < store.image.RecordCount(database); ++i) {
            pimstore::StoreImage::RecordView view;
            if (store.image.Read(database, i, &view) == pimstore::RecordState::Sound)
                continue;
            std::printf("dropped  %s\n", DamagedRecordText(store.image, database, i).c_str());
            ++dropped;
        }
    }
    const pimstore::Content content = store.image.ToContent();
    int status = 0;
    if (!Save(storePath, content, &status))
        return status;
    std::printf("kept %zu appointment%s and %zu to-do item%s, dropped %u damaged record%s\n",
                content.appointments.size(), content.appointments.size() == 1 ? "" : "s", content.tasks.size(),
                content.tasks.size() == 1 ? "" : "s", dropped, dropped == 1 ? "" : "s");
    return 0;
}

// Takes plain decimal digits only, so signs and spaces fail, while leading zeros pass: "08" is 8.
// With at most nine digits the largest value is 999999999, which fits an int, so atoi cannot
// overflow. When only the range check fails, *number has already been written.
bool ParseNumber(const std::string& text, int low, int high, int* number)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *number = std::atoi(text.c_str());
    return *number >= low && *number <= high;
}

bool ParseDate(const std::string& text, pimstore::Date* date)
{
    int year, month, day;
    // The length test comes first, so the indexes and substr calls stay inside the text.
    // "2024-02-30" passes the three separate ranges, which is why ValidDate looks at the parts
    // together. The date is stored only on success.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ParseNumber(text.substr(0, 4), 1601, 3999, &year) ||
        !ParseNumber(text.substr(5, 2), 1, 12, &month) || !ParseNumber(text.substr(8, 2), 1, 31, &day) ||
        !ValidDate(year, month, day))
        return false;
    *date = pimstore::Date{static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
    return true;
}

bool ParseClock(const std::string& text, int* hour, int* minute)
{
    // Both numbers need two digits: "09:30" passes, "9:30" fails on its length and "24:00" on the
    // hour's range. The hour may already be set when the minutes fail.
    return text.size() == 5 && text[2] == ':' && ParseNumber(text.substr(0, 2), 0, 23, hour) &&
           ParseNumber(text.substr(3, 2), 0, 59, minute);
}

// Reads the whole command line before loading the store, so a usage error leaves the store
// untouched. Options and the subject may come in any order.
int AddTodo(const std::string& storePath, const std::vector<std::string>& args)
{
    Task task;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--todo") {
            continue;
        } else if (args[i] == "--done") {
            task.done = true;
        } else if (args[i] == "--priority") {
            if (i + 1 == args.size())
                return Usage("--priority needs high, normal or low", kTodoUsage);
            // The ++i consumes the value, so that it is not taken for a subject word on the next
            // pass. If the option is repeated, the last one wins.
            const std::string& p = args[++i];
            if (p == "high")
                task.priority = kPriorityHigh;
            else if (p == "normal")
                task.priority = kPriorityNormal;
            else if (p == "low")
                task.priority = kPriorityLow;
            else
                return Usage("unknown priority \"" + p + "\": use high, normal or low", kTodoUsage);
        } else if (args[i].compare(0, 2, "--") == 0) {
            return Usage("unknown option " + args[i] + " for a to-do item", kTodoUsage);
        } else {
            words.push_back(args[i]);
        }
    }
    // An unquoted subject of two words arrives as two arguments and is refused, not joined.
    if (words.size() != 1)
        return Usage("a to-do item takes one SUBJECT (quote it when it has spaces)", kTodoUsage);
    task.subject = Utf16FromUtf8(words[0]);
    int status = 0;
    pimstore::Content content;
    if (!ContentForChange(storePath, &content, &status))
        return status;
    if (!AddRecords(content, {}, {task}))
        return Fail("the device's calendar store has no record numbers left");
    if (!Save(storePath, content, &status))
        return status;
    std::printf("added  %s", TaskText(task).c_str());
    return 0;
}

// Collects options and plain words, turns them into a start instant, a length and perhaps a
// repeating pattern, and only then loads, extends and saves the store. A usage error therefore
// leaves the store as it was.
int AddAppointment(const std::string& storePath, const std::vector<std::string>& args)
{
    Appointment appointment;
    std::vector<std::string> words;
    int repeat = -1;  // pattern type, -1 none
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--all-day") {
            appointment.allDay = true;
        } else if (args[i] == "--daily" || args[i] == "--weekly") {
            const int type = args[i] == "--daily" ? 0 : 1;
            // Giving the same option twice does no harm; only a mix of the two is refused.
            if (repeat != -1 && repeat != type)
                return Usage("choose one of --daily and --weekly", kAppointmentUsage);
            repeat = type;
        } else if (args[i] == "--location") {
            if (i + 1 == args.size())
                return Usage("--location needs the place", kAppointmentUsage);
            // The next argument is the place whatever it looks like, even when it begins with
            // "--".
            appointment.location = Utf16FromUtf8(args[++i]);
        } else if (args[i].compare(0, 2, "--") == 0) {
            return Usage("unknown option " + args[i] + " for an appointment", kAppointmentUsage);
        } else {
            words.push_back(args[i]);
        }
    }
    // Counted only after the loop, because --all-day may follow the words. An all-day appointment
    // has a subject and a date; a timed one also has a clock time and a length.
    const size_t wanted = appointment.allDay ? 2 : 4;
    if (words.size() != wanted) {
        if (appointment.allDay && words.size() > 2)
            return Usage("an all-day appointment takes no time: leave out HH:MM MINUTES", kAppointmentUsage);
        return Usage("an appointment takes SUBJECT YYYY-MM-DD HH:MM MINUTES (or SUBJECT YYYY-MM-DD --all-day)",
                     kAppointmentUsage);
    }
    appointment.subject = Utf16FromUtf8(words[0]);
    pimstore::Date date;
    if (!ParseDate(words[1], &date))
        return Usage("not a date: \"" + words[1] + "\" (YYYY-MM-DD, years 1601 to 3999)", kAppointmentUsage);
    // The clock time stays at midnight for an all-day appointment, which then runs for 24 * 60 =
    // 1440 minutes.
    WallTime start{date, 0, 0, 0};
    if (appointment.allDay) {
        appointment.duration = 1440;
    } else {
        int minutes = 0;
        if (!ParseClock(words[2], &start.hour, &start.minute))
            return Usage("not a time of day: \"" + words[2] + "\" (HH:MM, 00:00 to 23:59)", kAppointmentUsage);
        // A length of 0 is allowed, for an appointment that only marks a moment.
        if (!ParseNumber(words[3], 0, kLongestTimedMinutes, &minutes))
            return Usage("not a length in minutes: \"" + words[3] + "\" (0 to " +
                             std::to_string(kLongestTimedMinutes) + ")",
                         kAppointmentUsage);
        appointment.duration = minutes;
    }
    // The typed time is read as the device's local time and converted to a UTC instant, and from
    // that to the stored file time.
    const int64_t instant = UtcFromDeviceTime(start);
    FileTimeFromUnix(instant, &appointment.start);
    if (repeat != -1) {
        // The device's local date and time of the stored start (a time the
        // clock skips is stored as the hour after it).
        const WallTime local = DeviceTimeFromUtc(instant);
        // The pattern has to begin on the day the stored start falls on. If a skipped 23:30 were
        // stored as 00:30, that would be the next day, not the one typed. An all-day appointment
        // keeps the typed date.
        const pimstore::Date first = appointment.allDay ? date : local.date;
        // A weekly pattern repeats on the weekday of its first date, held as one bit of a mask:
        // weekday number 3 gives 1 << 3 = 8.
        pimstore::Pattern pattern =
            repeat == 0 ? pimstore::PatternFromRule(0, 1440, first, pimstore::Date{0, 0, 0}, 0, 0)
                        : pimstore::PatternFromRule(1, 1, first, pimstore::Date{0, 0, 0},
                                                    1u << pimstore::Weekday(first), 0);
        appointment.pattern = pattern;
    }
    int status = 0;
    pimstore::Content content;
    if (!ContentForChange(storePath, &content, &status))
        return status;
    if (!AddRecords(content, {appointment}, {}))
        return Fail("the device's calendar store has no record numbers left");
    if (!Save(storePath, content, &status))
        return status;
    std::printf("added  %s", AppointmentText(appointment).c_str());
    return 0;
}

// Saves the content without the chosen kinds of record. An empty which means both kinds, and an
// unknown word is refused before the store is read.
int Clear(const std::string& storePath, const std::string& which)
{
    int status = 0;
    pimstore::Content content;
    const bool appointments = which.empty() || which == "appointments";
    const bool tasks = which.empty() || which == "todos";
    if (!appointments && !tasks)
        return Usage("clear what? \"" + which + "\"", "./velk pim clear [appointments|todos]");
    // Does not use ContentForChange, which refuses every damaged store. Clearing both kinds needs
    // nothing from the old file, so content just stays empty then. Clearing one kind must keep the
    // other, and so needs a sound store.
    LoadedStore store = LoadStore(storePath);
    if (store.state == StoreState::Sound) {
        content = store.image.ToContent();
    } else if (store.state == StoreState::Unreadable) {
        // An unreadable store is refused even when both kinds are to go.
        return Fail("cannot read the device's calendar store " + storePath + ": " + store.error);
    } else if (store.state == StoreState::Damaged && !(appointments && tasks)) {
        return Fail("the device's calendar store " + storePath + " is damaged: it can only be cleared whole",
                    "./velk pim repair first keeps the sound records and drops the damaged ones");
    }
    if (appointments)
        content.appointments.clear();
    if (tasks)
        content.tasks.clear();
    // A missing store reaches this point too and is created empty, after which Demo no longer
    // finds it missing and imports nothing.
    if (!Save(storePath, content, &status))
        return status;
    std::printf("%s\n", appointments && tasks ? "the device's calendar is empty now"
                        : appointments      ? "the device's appointments are cleared"
                                            : "the device's to-do items are cleared");
    return 0;
}

}  // namespace

// Takes the command first and the store path second, and hands the rest to the command's function,
// whose result becomes the exit status.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string usage = "velkpim import|demo|list|add|clear|repair STORE [ARGUMENTS]";
    if (args.size() < 2)
        return Usage("missing arguments", usage);
    const std::string command = args[0];
    const std::string store = args[1];
    std::vector<std::string> rest(args.begin() + 2, args.end());
    if (command == "import" || command == "demo") {
        if (rest.size() != 1)
            return Usage("import takes one calendar file", "./velk pim import FILE.ics");
        // Both commands share the argument check, so a wrong call of demo gets import's usage
        // text.
        return command == "import" ? Import(store, rest[0]) : Demo(store, rest[0]);
    }
    if (command == "list") {
        if (!rest.empty())
            return Usage("list takes no more arguments here", usage);
        return List(store);
    }
    if (command == "add") {
        for (const std::string& a : rest) {
            if (a == "--todo")
                return AddTodo(store, rest);
        }
        return AddAppointment(store, rest);
    }
    if (command == "repair") {
        if (!rest.empty())
            return Usage("repair takes no more arguments", "./velk pim repair");
        return Repair(store);
    }
    if (command == "clear") {
        if (rest.size() > 1)
            return Usage("clear takes at most one argument", "./velk pim clear [appointments|todos]");
        // With no argument, Clear gets an empty string and empties both kinds.
        return Clear(store, rest.empty() ? "" : rest[0]);
    }
    return Usage("unknown command \"" + command + "\"", usage);
}
