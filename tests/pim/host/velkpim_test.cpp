// velkpim as velk runs it: on a store file in a folder of the test's own, with
// the device's zone in TZ. What it prints, its exit status, and the store it
// leaves (read back through the store format).
#include <dirent.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host_test_support.h"

using namespace pimtest;

namespace {

// Runs the built program as a child process for every command and judges it by its exit status,
// its two output streams and the bytes of the store file. Velk() collects the first three into an
// Outcome, while Content() and StoreBytes() read the file afresh from disk, so nothing is carried
// over in memory. Within a test the commands build on each other through that file, which makes
// their order matter. Several tests write the store themselves, as garbage, with a flipped bit or
// filled to a limit, and then check that a refused command left it byte for byte the same. The
// statuses expected are 0 for success, 1 for a refusal or a problem with the data, and 2 for a
// wrong command line.
struct Outcome {
    // Stays -1 unless the child exits by itself, so a run killed by a signal matches none of the
    // expected statuses.
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest makes a new fixture object for each test, and SetUp gives it a new folder, so no test
// sees a store left by another.
class Velkpim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X characters in place with the name it
        // chose.
        char folder[] = "/tmp/velkpim-test-XXXXXX";
        // A fatal failure here skips the test body but not TearDown, which then finds folder_
        // empty and has nothing to list.
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        store_ = folder_ + "/pimstore.dat";
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the files go first. unlink does not remove
        // folders, so a test that creates a subfolder has to delete it itself.
        for (const std::string& name : Files())
            unlink((folder_ + "/" + name).c_str());
        rmdir(folder_.c_str());
    }

    // Runs velkpim COMMAND STORE ARGS... in the device zone Moscow.
    Outcome Velk(const std::string& command, const std::vector<std::string>& args, const std::string& store = "")
    {
        // An empty store argument selects the test's own store. A test passes a path only to point
        // the program at a store that does not exist.
        std::vector<std::string> argv = {VELKPIM_PROGRAM, command, store.empty() ? store_ : store};
        argv.insert(argv.end(), args.begin(), args.end());
        // The captured output lies in the same folder as the store and is deleted before
        // returning. Otherwise Files() would list it and the checks for a lone pimstore.dat would
        // fail.
        const std::string out = folder_ + "/.out", err = folder_ + "/.err";
        Outcome run;
        const pid_t child = fork();
        // The streams and TZ are changed only in the child, so the test process keeps its own
        // output and zone.
        if (child == 0) {
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            setenv("TZ", "Europe/Moscow", 1);
            // execv wants a null-terminated array of writable char pointers. They point into
            // argv's strings, which must therefore stay unchanged until the call.
            std::vector<char*> pointers;
            for (std::string& a : argv)
                pointers.push_back(&a[0]);
            pointers.push_back(nullptr);
            execv(pointers[0], pointers.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the test process, and 127 matches no status
            // the tests expect.
            _exit(127);
        }
        int status = 0;
        // Waiting for the child before reading ensures that both output files are complete.
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        unlink(out.c_str());
        unlink(err.c_str());
        return run;
    }

    std::vector<std::string> Files() const
    {
        // readdir gives no particular order, so comparing the result with a list works only while
        // at most one name is expected. Hidden names are included, which also catches a leftover
        // temporary file.
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder_.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    std::vector<uint8_t> StoreBytes() const
    {
        // A store that does not exist reads as an empty vector, the same as an empty file.
        std::ifstream file(store_, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void WriteStore(const std::vector<uint8_t>& bytes) const
    {
        // Opening for output truncates the old store, and the stream closes on return, so the next
        // command sees the complete new bytes.
        std::ofstream file(store_, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    StoredContent Content() const { return ReadStore(StoreBytes()); }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        // Moves on by one character after each hit, so overlapping matches count separately: "aa"
        // occurs twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::string folder_;
    std::string store_;
};

const std::string kFixtures = VELK_ICS_FIXTURES;

TEST_F(Velkpim, ImportSaysWhatItImportedAndRefused)
{
    // One refused entry is enough for status 1, although the other two are imported and stored.
    const Outcome partly = Velk("import", {kFixtures + "/mixed.ics"});
    EXPECT_EQ(partly.status, 1);
    EXPECT_EQ(partly.out, "1 appointment, 1 to-do imported, 1 refused\n");
    EXPECT_NE(partly.err.find("refused \"Medicine\" (UID hourly@test): it repeats by the hour"), std::string::npos)
        << partly.err;
    StoredContent stored = Content();
    ASSERT_EQ(stored.appointments.size(), 1u);
    EXPECT_EQ(stored.appointments[0].subject, std::u16string(u"Dentist"));
    // The device's 10:15 in Moscow is stored as 07:15 UTC, three hours earlier.
    EXPECT_EQ(stored.appointments[0].start, Utc(2030, 6, 12, 7, 15));
    ASSERT_EQ(stored.tasks.size(), 1u);

    // A second import adds to what is there, with new record ids.
    const Outcome whole = Velk("import", {kFixtures + "/todos.ics"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "0 appointments, 9 to-dos imported, 0 refused\n");
    stored = Content();
    EXPECT_EQ(stored.appointments.size(), 1u);
    // One to-do from the first import plus nine from the second. The old one keeps its place at
    // the front, and the ids rise from there.
    ASSERT_EQ(stored.tasks.size(), 10u);
    EXPECT_EQ(stored.tasks[0].subject, std::u16string(u"Buy milk"));
    for (size_t i = 1; i < stored.tasks.size(); ++i)
        EXPECT_GT(stored.tasks[i].id, stored.tasks[i - 1].id);
    // Both databases draw their ids from the single nextId, so ids can be compared across them.
    EXPECT_GT(stored.tasks[0].id, stored.appointments[0].id);
    // Nothing but the store is left in its folder.
    EXPECT_EQ(Files(), std::vector<std::string>{"pimstore.dat"});
}

TEST_F(Velkpim, ListShowsRecordsInWords)
{
    ASSERT_EQ(Velk("import", {kFixtures + "/exceptions.ics"}).status, 0);
    // Status 1 is expected here because mixed.ics contains an entry that the import refuses.
    ASSERT_EQ(Velk("import", {kFixtures + "/mixed.ics"}).status, 1);
    const Outcome list = Velk("list", {});
    EXPECT_EQ(list.status, 0);
    for (const char* line : {"Appointments (times in Europe/Moscow):",
                             "  2025-01-06 Mon 07:00  30 min  \"run\" at \"Park\"",
                             "      every day, from 2025-01-06",
                             "      2025-01-08: not held",
                             "      2025-01-09: moved to 2025-01-10 08:15  45 min  \"late run\" (no location)",
                             "  2030-06-12 Wed 10:15  45 min  \"Dentist\" at \"Clinic\"",
                             "To-do items:",
                             "  [ ] high  \"Buy milk\"",
                             "2 appointments, 1 to-do item"}) {
        // The newline added to each expected line pins where it ends, so extra text after it fails
        // the test. The order of the lines is not checked.
        EXPECT_NE(list.out.find(std::string(line) + "\n"), std::string::npos) << line << "\nin:\n" << list.out;
    }
    // A store that does not exist is reported as an empty calendar, not as a damaged one.
    EXPECT_EQ(Velk("list", {}, folder_ + "/none.dat").out, "The device's calendar is empty (it has no store yet).\n");
}

TEST_F(Velkpim, DamagedStoreIsReportedOnceAndKept)
{
    // Does not begin with the VPIM mark of a store, so not even a header can be recognised.
    const std::vector<uint8_t> garbage(200, 0x42);
    WriteStore(garbage);
    const Outcome import = Velk("import", {kFixtures + "/todos.ics"});
    EXPECT_EQ(import.status, 1);
    // Counted rather than searched for, so that a second report of the same damage in one run
    // fails.
    EXPECT_EQ(Count(import.err, "damaged"), 1u) << import.err;
    EXPECT_NE(import.err.find("./velk pim clear"), std::string::npos);
    EXPECT_EQ(import.out, "");
    EXPECT_EQ(StoreBytes(), garbage);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Call", "2030-01-01", "10:00", "5"}, std::vector<std::string>{"--todo", "x"}}) {
        const Outcome add = Velk("add", args);
        EXPECT_EQ(add.status, 1);
        EXPECT_EQ(Count(add.err, "damaged"), 1u) << add.err;
    }
    const Outcome list = Velk("list", {});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(Count(list.err, "damaged"), 1u) << list.err;
    EXPECT_EQ(StoreBytes(), garbage);
    EXPECT_EQ(Files(), std::vector<std::string>{"pimstore.dat"});

    // Only a whole clear replaces it.
    EXPECT_EQ(Velk("clear", {"todos"}).status, 1);
    EXPECT_EQ(StoreBytes(), garbage);
    const Outcome clear = Velk("clear", {});
    EXPECT_EQ(clear.status, 0) << clear.err;
    const StoredContent empty = Content();
    EXPECT_TRUE(empty.appointments.empty());
    EXPECT_TRUE(empty.tasks.empty());
}

// One flipped bit in one subject costs that record alone: the listing names
// it and shows the rest, and the repair drops it, says so, and keeps the rest.
TEST_F(Velkpim, DamagedRecordIsNamedAndRepairKeepsTheRest)
{
    ASSERT_EQ(Velk("add", {"Dentist", "2031-03-12", "09:00", "30"}).status, 0);
    ASSERT_EQ(Velk("add", {"Lunch", "2031-03-12", "12:00", "60"}).status, 0);
    ASSERT_EQ(Velk("add", {"--todo", "Buy milk"}).status, 0);
    std::vector<uint8_t> bytes = StoreBytes();
    const std::string dentist = "D\0e\0n\0t\0i\0s\0t\0";
    const auto at = std::search(bytes.begin(), bytes.end(), dentist.begin(), dentist.end());
    ASSERT_NE(at, bytes.end());
    at[2] ^= 0x01;  // "Dentist" becomes "Ddntist"
    WriteStore(bytes);

    const Outcome list = Velk("list", {});
    EXPECT_EQ(list.status, 1);
    // The damaged record is still named by its position, its id and whatever text its bytes give,
    // so the user can tell which entry would be lost.
    EXPECT_NE(list.out.find("appointment 1 is damaged (id 1, \"Ddntist\" as far as it can be read)"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("\"Lunch\""), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"Buy milk\""), std::string::npos) << list.out;
    // The damaged record is included in the total of 2 appointments, not counted beside it.
    EXPECT_NE(list.out.find("2 appointments, 1 to-do item, 1 of them damaged"), std::string::npos) << list.out;
    EXPECT_NE(list.err.find("./velk pim repair"), std::string::npos) << list.err;
    // Nothing is added to a store with a damaged record.
    EXPECT_EQ(Velk("add", {"--todo", "x"}).status, 1);
    // The refused add must not rewrite the store, which would lose the damaged record before the
    // user chose to repair.
    EXPECT_EQ(StoreBytes(), bytes);

    const Outcome repair = Velk("repair", {});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_NE(repair.out.find("dropped  appointment 1 is damaged"), std::string::npos) << repair.out;
    EXPECT_NE(repair.out.find("kept 1 appointment and 1 to-do item, dropped 1 damaged record"), std::string::npos)
        << repair.out;
    EXPECT_EQ(Files(), std::vector<std::string>{"pimstore.dat"});
    const StoredContent kept = Content();
    ASSERT_EQ(kept.appointments.size(), 1u);
    EXPECT_EQ(kept.appointments[0].subject, std::u16string(u"Lunch"));
    ASSERT_EQ(kept.tasks.size(), 1u);
    const Outcome again = Velk("list", {});
    EXPECT_EQ(again.status, 0) << again.err;
    // Repairing a sound store is not an error: it exits with 0 and only says so.
    const Outcome nothing = Velk("repair", {});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_NE(nothing.out.find("nothing to repair"), std::string::npos);
    // A new record gets an id of its own.
    ASSERT_EQ(Velk("add", {"--todo", "New"}).status, 0);
    EXPECT_EQ(Velk("list", {}).status, 0);
}

TEST_F(Velkpim, FailedWriteLeavesNothing)
{
    // The parent folder does not exist, so the calendar is read without trouble and only the write
    // of the store can fail.
    const std::string missing = folder_ + "/no such folder/pimstore.dat";
    const Outcome import = Velk("import", {kFixtures + "/todos.ics"}, missing);
    EXPECT_EQ(import.status, 1);
    EXPECT_NE(import.err.find("could not write"), std::string::npos) << import.err;
    EXPECT_NE(import.err.find("unchanged"), std::string::npos) << import.err;
    EXPECT_TRUE(Files().empty());

    const Outcome noFile = Velk("import", {kFixtures + "/none.ics"});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find("cannot read"), std::string::npos) << noFile.err;
    const std::string text = folder_ + "/notes.ics";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program runs.
    std::ofstream(text) << "just some notes\n";
    const Outcome notCalendar = Velk("import", {text});
    EXPECT_EQ(notCalendar.status, 1);
    EXPECT_NE(notCalendar.err.find("is not an iCalendar file"), std::string::npos) << notCalendar.err;
    // Removed first, so that the check below shows that neither failed import created a store.
    unlink(text.c_str());
    EXPECT_TRUE(Files().empty());
}

TEST_F(Velkpim, AddAppointmentsAndTodos)
{
    struct {
        std::vector<std::string> args;
        const char* printed;
    } const adds[] = {
        {{"Dentist", "2030-06-12", "10:15", "45", "--location", "Clinic"},
         "added  2030-06-12 Wed 10:15  45 min  \"Dentist\" at \"Clinic\"\n"},
        {{"Gym", "2030-06-13", "07:30", "60", "--weekly"},
         "added  2030-06-13 Thu 07:30  60 min  \"Gym\"\n      every week on Thu, from 2030-06-13\n"},
        {{"Holiday", "2030-08-01", "--all-day"}, "added  2030-08-01 Thu all day  \"Holiday\"\n"},
        {{"Vitamins", "2030-06-12", "00:00", "1", "--daily"},
         "added  2030-06-12 Wed 00:00  1 min  \"Vitamins\"\n      every day, from 2030-06-12\n"},
        {{"--todo", "Buy milk", "--priority", "high"}, "added  [ ] high  \"Buy milk\"\n"},
        {{"--todo", "Taxes", "--done", "--priority", "low"}, "added  [x] low  \"Taxes\"\n"},
        {{"--todo", "Read"}, "added  [ ] normal  \"Read\"\n"},
    };
    // All commands go to the same store, so the order of the table decides the indices checked
    // below: Gym is appointment 1 and Taxes is to-do 1.
    for (const auto& add : adds) {
        const Outcome run = Velk("add", add.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, add.printed);
    }
    const StoredContent stored = Content();
    ASSERT_EQ(stored.appointments.size(), 4u);
    EXPECT_EQ(stored.appointments[0].start, Utc(2030, 6, 12, 7, 15));
    EXPECT_EQ(stored.appointments[0].duration, 45);
    EXPECT_EQ(stored.appointments[0].location, std::u16string(u"Clinic"));
    ASSERT_TRUE(stored.appointments[1].pattern.has_value());
    EXPECT_EQ(stored.appointments[1].pattern->type, 1);
    // Bit 4 is Thursday, taken from the start date 2030-06-13, since --weekly names no day itself.
    EXPECT_EQ(stored.appointments[1].pattern->maskOrDay, 1u << 4);
    EXPECT_EQ(stored.appointments[1].pattern->rangeLast, pimstore::kNoEnd);
    EXPECT_EQ(stored.appointments[2].allDay, 1);
    // An all-day entry starts at the device's midnight: 1 August 00:00 in Moscow is 31 July 21:00
    // UTC. Its length is one whole day, 1440 minutes.
    EXPECT_EQ(stored.appointments[2].start, Utc(2030, 7, 31, 21, 0));
    EXPECT_EQ(stored.appointments[2].duration, 1440);
    ASSERT_TRUE(stored.appointments[3].pattern.has_value());
    EXPECT_EQ(stored.appointments[3].pattern->type, 0);
    // A daily pattern has type 0 and counts its interval in minutes, so one day is 1440.
    EXPECT_EQ(stored.appointments[3].pattern->interval, 1440);
    ASSERT_EQ(stored.tasks.size(), 3u);
    // Priorities are stored as 0 for high, 1 for normal and 2 for low. The third to-do gives none
    // and gets 1.
    EXPECT_EQ(stored.tasks[0].priority, 0);
    EXPECT_EQ(stored.tasks[1].priority, 2);
    EXPECT_EQ(stored.tasks[1].done, 1);
    EXPECT_EQ(stored.tasks[2].priority, 1);
}

TEST_F(Velkpim, AddRefusesWhatItCannotRead)
{
    // Values that nearly pass are included on purpose: 2030-02-30 has the right form but is no
    // real day, 24:00 is one past the last hour, and 9:00 lacks the leading zero.
    struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } const cases[] = {
        {{"Call", "2030-02-30", "10:00", "5"}, 2, "not a date"},
        {{"Call", "30-02-2030", "10:00", "5"}, 2, "not a date"},
        {{"Call", "2030-02-10", "24:00", "5"}, 2, "not a time of day"},
        {{"Call", "2030-02-10", "9:00", "5"}, 2, "not a time of day"},
        {{"Call", "2030-02-10", "09:00", "ten"}, 2, "not a length in minutes"},
        {{"Call", "2030-02-10", "09:00", "40000"}, 2, "not a length in minutes"},
        {{"Call", "2030-02-10", "09:00"}, 2, "an appointment takes"},
        {{"Call", "2030-02-10", "09:00", "5", "--all-day"}, 2, "takes no time"},
        {{"Call", "2030-02-10", "09:00", "5", "--daily", "--weekly"}, 2, "choose one"},
        {{"Call", "2030-02-10", "09:00", "5", "--monthly"}, 2, "unknown option --monthly"},
        {{"Call", "2030-02-10", "09:00", "5", "--location"}, 2, "--location needs"},
        {{"--todo", "Milk", "--priority", "urgent"}, 2, "unknown priority"},
        {{"--todo"}, 2, "one SUBJECT"},
        {{"--todo", "Milk", "Bread"}, 2, "one SUBJECT"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = Velk("add", c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Exactly two lines on the error stream, so a refusal that prints a long help text or a
        // second complaint fails.
        EXPECT_EQ(Count(run.err, "\n"), 2u) << run.err;
        // A command line that is refused must not create a store either.
        EXPECT_TRUE(Files().empty());
    }
}

// A database holds no more records than the count the home screen reads (16
// bits): a store at the limit takes no more, the import and the add say so,
// and nothing is written; the other database still takes records.
TEST_F(Velkpim, FullDatabaseTakesNoMoreRecords)
{
    pimstore::Content full;
    // Fills the appointments exactly to the limit, with ids 1 to 65535 and one short property
    // each. nextId then has to be one past the highest id.
    for (uint32_t i = 0; i < pimstore::kMaxRecords; ++i) {
        pimstore::Record r;
        r.id = i + 1;
        r.properties.push_back(pimstore::TextProperty(0x0037001F, u"x"));
        full.appointments.push_back(std::move(r));
    }
    full.nextId = pimstore::kMaxRecords + 1;
    const std::vector<uint8_t> bytes = pimstore::Encode(full);
    ASSERT_FALSE(bytes.empty());
    WriteStore(bytes);

    // The fixture is one repeating appointment (with changed instances) and no
    // to-do item.
    const Outcome import = Velk("import", {kFixtures + "/exceptions.ics"});
    // The message gives the count that would result, 65535 + 1 = 65536, and not the present one.
    EXPECT_NE(import.err.find("would hold 65536 appointments and 0 to-do items"), std::string::npos) << import.err;
    const Outcome add = Velk("add", {"Call", "2030-01-01", "10:00", "5"});
    EXPECT_NE(add.err.find("would hold 65536 appointments"), std::string::npos) << add.err;
    // Both commands have already run by now, so the byte comparison covers their combined effect
    // on the store.
    for (const Outcome& run : {import, add}) {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("at most 65535"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(StoreBytes(), bytes);
        EXPECT_EQ(Files(), std::vector<std::string>{"pimstore.dat"});
    }
    // The limit applies to each database separately, so a to-do still fits beside 65535
    // appointments.
    const Outcome todo = Velk("add", {"--todo", "Buy milk"});
    EXPECT_EQ(todo.status, 0) << todo.err;
    pimstore::StoreImage stored;
    ASSERT_TRUE(stored.Load(StoreBytes()));
    EXPECT_EQ(stored.RecordCount(pimstore::kAppointmentDatabase), pimstore::kMaxRecords);
    EXPECT_EQ(stored.RecordCount(pimstore::kTaskDatabase), 1u);
}

// A store as an earlier tool may have written it, with more to-do items than
// a database now holds (the store format itself has room for them): each
// record an id and no property.
std::vector<uint8_t> OversizeStore(uint32_t tasks)
{
    // Laid out as the checked header, then one index entry per record, then one 28-byte frame per
    // record. The vector starts zeroed, so fields not set below, such as the number of
    // appointments and each record's number of properties, are 0.
    std::vector<uint8_t> b(pimstore::kCheckedHeaderSize + tasks * (pimstore::kIndexEntrySize + 28));
    // Writes the value low byte first whatever the host's byte order: 70000 (0x11170) becomes 70
    // 11 01 00.
    auto set = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The fields are the format, the file size, the next free id and the number of databases. The
    // check at offset 12 covers the bytes before it and the rest of the checked header, so it is
    // stored last, once the directory is filled.
    std::memcpy(b.data(), "VPIM", 4);
    set(4, 2);
    set(8, static_cast<uint32_t>(b.size()));
    set(16, tasks + 1);
    set(20, 2);
    // Each directory entry takes 12 bytes: database, record count and offset of its index. The
    // appointments have no records, so their index offset can equal that of the to-do items.
    const size_t directory = pimstore::kHeaderSize;
    set(directory, pimstore::kAppointmentDatabase);
    set(directory + 8, pimstore::kCheckedHeaderSize);
    set(directory + 12, pimstore::kTaskDatabase);
    set(directory + 16, tasks);
    set(directory + 20, pimstore::kCheckedHeaderSize);
    for (uint32_t i = 0; i < tasks; ++i) {
        // Frames begin after the whole index and follow each other without gaps, so with 70000
        // records frame 2 starts 56 bytes after frame 0.
        const size_t frame = pimstore::kCheckedHeaderSize + tasks * pimstore::kIndexEntrySize + i * 28;
        set(pimstore::kCheckedHeaderSize + i * pimstore::kIndexEntrySize, static_cast<uint32_t>(frame));
        set(pimstore::kCheckedHeaderSize + i * pimstore::kIndexEntrySize + 4, 28);
        // After the mark come the database, position, length, check and id. The check at offset 16
        // covers bytes 4 to 15 and then the 8 bytes from offset 20, so the id has to be written
        // before it is computed.
        std::memcpy(b.data() + frame, "VREC", 4);
        set(frame + 4, pimstore::kTaskDatabase);
        set(frame + 8, i);
        set(frame + 12, 28);
        set(frame + 20, i + 1);
        set(frame + 16, pimstore::Crc32(b.data() + frame + 20, 8, pimstore::Crc32(b.data() + frame + 4, 12)));
    }
    set(12, pimstore::Crc32(b.data() + 16, pimstore::kCheckedHeaderSize - 16, pimstore::Crc32(b.data(), 12)));
    return b;
}

// Such a store is listed, and the listing says what the home screen leaves
// out of it.
TEST_F(Velkpim, ListSaysWhatTheHomeScreenDoesNotRead)
{
    // 70000 is 4465 more than the 65535 records the home screen reads.
    const std::vector<uint8_t> bytes = OversizeStore(70000);
    // Confirms first that the hand-built store opens with a sound header and its full count, so
    // that a mistake in the layout fails here and not in the check of the listing.
    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(bytes));
    ASSERT_TRUE(image.HeaderSound());
    ASSERT_EQ(image.RecordCount(pimstore::kTaskDatabase), 70000u);
    WriteStore(bytes);
    const Outcome list = Velk("list", {});
    // Status 1 although everything is listed, because the home screen would leave some of it out.
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.err.find("holds 70000 to-do items: the home screen reads only the first 65535"), std::string::npos)
        << list.err;
    EXPECT_NE(list.err.find("./velk pim clear todos"), std::string::npos) << list.err;
    // A failure prints only the last 200 characters, as a listing of 70000 items would swamp the
    // test log.
    EXPECT_NE(list.out.find("70000 to-do items"), std::string::npos) << list.out.substr(list.out.size() - 200);
    EXPECT_EQ(StoreBytes(), bytes);
}

TEST_F(Velkpim, DemoOnlyIntoADeviceWithoutCalendar)
{
    const Outcome first = Velk("demo", {VELK_DEMO_CALENDAR});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(" imported, 0 refused"), std::string::npos) << first.out;
    ASSERT_EQ(Velk("add", {"--todo", "Mine"}).status, 0);
    const std::vector<uint8_t> before = StoreBytes();
    const Outcome again = Velk("demo", {VELK_DEMO_CALENDAR});
    // Finding a calendar already there is not an error, so the demo exits with 0 and leaves the
    // user's entries alone.
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("already has a calendar"), std::string::npos) << again.out;
    EXPECT_EQ(StoreBytes(), before);
    // An emptied calendar stays empty too.
    ASSERT_EQ(Velk("clear", {}).status, 0);
    // Clearing leaves a store file with no records in it, and that the file exists is enough to
    // keep the demo out.
    const std::vector<uint8_t> empty = StoreBytes();
    EXPECT_EQ(Velk("demo", {VELK_DEMO_CALENDAR}).status, 0);
    EXPECT_EQ(StoreBytes(), empty);
}

TEST_F(Velkpim, ClearEitherHalf)
{
    ASSERT_EQ(Velk("import", {kFixtures + "/mixed.ics"}).status, 1);
    const Outcome appointments = Velk("clear", {"appointments"});
    EXPECT_EQ(appointments.status, 0);
    StoredContent stored = Content();
    EXPECT_TRUE(stored.appointments.empty());
    EXPECT_EQ(stored.tasks.size(), 1u);
    // The import brings the appointment back and adds a second copy of the to-do item, so the next
    // clear has two to remove.
    ASSERT_EQ(Velk("import", {kFixtures + "/mixed.ics"}).status, 1);
    EXPECT_EQ(Velk("clear", {"todos"}).status, 0);
    stored = Content();
    EXPECT_EQ(stored.appointments.size(), 1u);
    EXPECT_TRUE(stored.tasks.empty());
    // An unknown half is a mistake in the command line, hence status 2 and not 1.
    const Outcome wrong = Velk("clear", {"everything"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("clear what?"), std::string::npos);
}

}  // namespace
