// The PIM store's writes interrupted at every byte: adding an appointment, a
// to-do item, and clearing a database. This program builds the library's source
// with its write faults (platform/write_faults.h, tests/save_faults.h): each
// write is made to fail after k bytes, for every k of the store, and once at
// the step that puts the new store in the old one's place. The store must then
// be as it was (or still missing) or the complete new one, and read back
// through the library it holds exactly the records asked for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pim_test_store.h"
#include "pimdb.h"
#include "pimstore.h"
#include "save_faults.h"

namespace {

using savefaults::FileState;

// The argument is unsigned, so a negative type or interval would print as a huge number. Both
// sides of a comparison pass through here, so they still agree; durations use std::to_wstring
// directly and keep their sign.
std::wstring Number(uint64_t value)
{
    return std::to_wstring(value);
}

std::wstring DateText(const PimDate& date)
{
    return Number(date.year) + L"-" + Number(date.month) + L"-" + Number(date.day);
}

// What the reader needs of a pattern, the parts the library keeps as given:
// type, interval, first date, weekdays or day, occurrence and each exception.
std::wstring PatternText(int32_t type, int32_t interval, const PimDate& first, uint32_t maskOrDay, uint32_t occurrence,
                         const std::vector<std::wstring>& exceptions)
{
    // The mask prints in decimal: kWeekly gives interval 1, "from 2031-3-12 on 10/0", then one ";
    // ..." part for its moved instance. Exceptions are compared in order, not as a set.
    std::wstring text = L"pattern " + Number(type) + L"/" + Number(interval) + L" from " + DateText(first) + L" on " +
                        Number(maskOrDay) + L"/" + Number(occurrence);
    for (const std::wstring& e : exceptions)
        text += L"; " + e;
    return text;
}

// kMoved becomes "2031-3-19 to 2031-3-20 11:30 for 45 Meeting, moved". A null subject gets its own
// marker, so it is not mistaken for an empty one.
std::wstring ExceptionText(const PimDate& replaced, const PimDate& moved, uint16_t hour, uint16_t minute,
                           int16_t duration, const wchar_t* subject)
{
    return DateText(replaced) + L" to " + DateText(moved) + L" " + Number(hour) + L":" + Number(minute) + L" for " +
           std::to_wstring(duration) + L" " + (subject ? subject : L"(own subject)");
}

std::wstring FiletimeText(const FILETIME& t)
{
    // The high half must be widened before the shift; shifting a 32-bit value by 32 is undefined.
    return Number((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// One line per record, as asked to be stored ...
std::wstring AskedLine(DWORD id, const PimStoreAppointment& a)
{
    std::wstring line = Number(id) + L" " + (a.subject ? a.subject : L"-") + L" at " + FiletimeText(a.start);
    if (const PimStorePattern* p = a.pattern) {
        std::vector<std::wstring> exceptions;
        for (uint16_t i = 0; i < p->exceptionCount; ++i) {
            const PimStoreException& e = p->exceptions[i];
            exceptions.push_back(
                ExceptionText(e.replacedDate, e.newDate, e.newHour, e.newMinute, e.duration, e.subject));
        }
        line += L", " + PatternText(p->type, p->interval, p->rangeFirst, p->maskOrDay, p->occurrence, exceptions);
    }
    return line + L", " + std::to_wstring(a.duration) + L" min, all day " + std::to_wstring(a.allDay) + L", in " +
           (a.location ? a.location : L"-");
}

// The counterpart of ReadTaskLine; a change to the format of one must be made in the other.
std::wstring AskedLine(DWORD id, const PimStoreTask& t)
{
    return Number(id) + L" " + (t.subject ? t.subject : L"-") + L", priority " + std::to_wstring(t.priority) +
           L", done " + std::to_wstring(t.done);
}

// ... and as the library reads it back.
std::wstring ReadAppointmentLine(DWORD id, const PimPropVal* v)
{
    auto text = [&](int i) { return v[i].flags & PIM_PROP_NOT_FOUND ? std::wstring(L"-") : v[i].val.text; };
    std::wstring line = Number(id) + L" " + text(0) + L" at " + FiletimeText(v[1].val.filetime);
    // The pattern blob is looked at only when the recurring property is present and nonzero, so a
    // single appointment gets no pattern part, like one asked for with a null pattern.
    if (!(v[2].flags & PIM_PROP_NOT_FOUND) && v[2].val.iVal) {
        PimRecurrence r;
        void* extra = nullptr;
        // A failure becomes text that no AskedLine produces, so the comparison fails and shows the
        // reason.
        if (!pim_BlobToRecurrence(&v[3].val.blob, &r, &extra))
            return line + L", a pattern that cannot be read";
        std::vector<std::wstring> exceptions;
        for (uint16_t i = 0; i < r.exceptionCount; ++i) {
            const PimException& e = r.exceptions[i];
            exceptions.push_back(
                ExceptionText(e.replacedDate, e.newDate, e.newHour, e.newMinute, e.duration, e.subject));
        }
        // The weekday mask read back stands against maskOrDay on the asked side, so this
        // comparison suits patterns whose field holds a mask.
        line += L", " + PatternText(r.type, r.interval, r.rangeFirst, r.weekdayMask, r.occurrence, exceptions);
        // By now everything needed from r has been copied into line, so the extra block can be
        // released.
        if (extra)
            LocalFree(extra);
    }
    return line + L", " + std::to_wstring(v[4].val.lVal) + L" min, all day " + std::to_wstring(v[5].val.lVal) +
           L", in " + text(6);
}

// Here the indexes follow taskIds: 0 subject, 1 priority, 2 done.
std::wstring ReadTaskLine(DWORD id, const PimPropVal* v)
{
    return Number(id) + L" " + (v[0].flags & PIM_PROP_NOT_FOUND ? L"-" : v[0].val.text) + L", priority " +
           std::to_wstring(v[1].val.lVal) + L", done " + std::to_wstring(v[2].val.iVal);
}

// Every record of a database, read through the library's own calls.
std::vector<std::wstring> RecordsRead(DWORD database)
{
    static const DWORD appointmentIds[] = {PIM_PROP_SUBJECT,  PIM_PROP_START,   PIM_PROP_RECURRING, PIM_PROP_PATTERN,
                                           PIM_PROP_DURATION, PIM_PROP_ALL_DAY, PIM_PROP_LOCATION};
    static const DWORD taskIds[] = {PIM_PROP_SUBJECT, PIM_PROP_PRIORITY, PIM_PROP_DONE};
    const bool appointments = database == PIM_DB_APPOINTMENTS;
    std::vector<std::wstring> lines;
    HANDLE db = pim_OpenDatabase(0, database, 0);
    if (!db)
        return {L"the database does not open"};
    BYTE info[12] = {};
    pim_GetDatabaseInfo(db, info);
    DWORD count = 0;
    // The record count is taken from bytes 4 to 7 of the info block, which starts zeroed, so it is
    // 0 unless the call fills it in.
    memcpy(&count, info + 4, 4);
    // An empty database has no first record to seek, so the seek is skipped.
    if (count && !pim_SeekDatabase(db, 0, 0, nullptr, nullptr))
        lines.push_back(L"the first record cannot be sought");
    // There is one seek before the loop and none inside it: the loop relies on each read moving on
    // to the next record.
    for (DWORD i = 0; i < count; ++i) {
        // Set afresh for every record because the call receives its address: 7 properties for an
        // appointment, 3 for a task.
        WORD ids = static_cast<WORD>(appointments ? ARRAYSIZE(appointmentIds) : ARRAYSIZE(taskIds));
        BYTE* buffer = nullptr;
        DWORD size = 0;
        const DWORD id = pim_ReadRecordProps(db, &ids, appointments ? appointmentIds : taskIds, &buffer, &size);
        if (!id) {
            lines.push_back(L"record " + Number(i) + L" cannot be read");
            break;
        }
        const PimPropVal* values = reinterpret_cast<const PimPropVal*>(buffer);
        lines.push_back(appointments ? ReadAppointmentLine(id, values) : ReadTaskLine(id, values));
        // The line owns copies of its strings, so the buffer can go once the line is built.
        LocalFree(buffer);
    }
    pim_CloseDatabase(db);
    return lines;
}

// Splits the value into the halves that FiletimeText joins again.
FILETIME Filetime(uint64_t value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

// A weekly meeting with one instance moved, a holiday, and a monthly visit.
const PimStoreException kMoved = {{2031, 3, 19}, {2031, 3, 20}, 11, 30, 45, L"Meeting, moved", nullptr};
// The count of 1 must match what the last pointer refers to, because AskedLine indexes the
// exceptions up to it.
const PimStorePattern kWeekly = {PIM_RECUR_WEEKLY, 1, {}, {2031, 3, 12}, {}, 0x0A, 0, 1, &kMoved};
const PimStorePattern kMonthly = {PIM_RECUR_MONTH_NTH, 2, {}, {2031, 4, 1}, {2032, 4, 1}, 0x02, 5, 0, nullptr};
const PimStoreAppointment kMeeting = {L"Meeting", L"Room 4", Filetime(0x01DE000000000000ULL), 60, 0, &kWeekly};
// The null location and null pattern exercise the "-" text and the path without recurrence.
const PimStoreAppointment kHoliday = {L"Holiday", nullptr, Filetime(0x01DE100000000000ULL), 1440, 1, nullptr};
// Its subject and location are outside ASCII, so the round trip also covers such text.
const PimStoreAppointment kVisit = {L"Доктор", L"Клиника", Filetime(0x01DE200000000000ULL), 30, 0, &kMonthly};
const PimStoreTask kMilk = {L"Buy milk", 1, 0};
const PimStoreTask kTaxes = {L"Taxes", 2, 1};
const PimStoreTask kCall = {L"Call back", 0, 0};

// writeFaults is shared state outside the fixture, so it is reset both before and after each test.
class PimStoreFaults : public PimStoreTest {
protected:
    void SetUp() override
    {
        PimStoreTest::SetUp();
        writeFaults = WriteFaults();
    }
    void TearDown() override
    {
        // Reset before the base class cleans up, so no fault set by the test is still in force
        // then.
        writeFaults = WriteFaults();
        PimStoreTest::TearDown();
    }

    // The store with two appointments and two to-do items.
    void FillStore()
    {
        const DWORD meeting = pimstore_AddAppointment(&kMeeting);
        const DWORD holiday = pimstore_AddAppointment(&kHoliday);
        const DWORD milk = pimstore_AddTask(&kMilk);
        const DWORD taxes = pimstore_AddTask(&kTaxes);
        ASSERT_TRUE(meeting && holiday && milk && taxes);
        appointments_ = {AskedLine(meeting, kMeeting), AskedLine(holiday, kHoliday)};
        tasks_ = {AskedLine(milk, kMilk), AskedLine(taxes, kTaxes)};
        // Checked with no fault set, so the expected lines are known to hold before any write is
        // interrupted.
        ASSERT_EQ(RecordsRead(PIM_DB_APPOINTMENTS), appointments_);
        ASSERT_EQ(RecordsRead(PIM_DB_TASKS), tasks_);
    }

    // A missing store is nullopt, which keeps it distinct from a store file of zero bytes.
    FileState Store()
    {
        if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::nullopt;
        return ReadFileBytes(path_);
    }

    // Describes the store to the shared fault runner. There is one file, so the index arguments
    // are ignored, and putting back a nullopt state means deleting the file. The result of save is
    // not looked at; the outcome is judged by the two read callbacks.
    savefaults::RunResult Run(const char* name, std::function<void()> save, std::function<bool()> readsPrevious,
                              std::function<bool()> readsNew)
    {
        savefaults::SaveRun run;
        run.name = name;
        run.files = 1;
        run.read = [this](size_t) { return Store(); };
        run.put = [this](size_t, const FileState& state) {
            if (state)
                WriteFileBytes(path_, *state);
            else
                DeleteFileW(path_.c_str());
        };
        // NewPath is where the replacement store is written before it takes the old one's place; a
        // file left there is reported and removed separately from the store.
        run.newFilesLeft = [this] { return GetFileAttributesW(NewPath().c_str()) != INVALID_FILE_ATTRIBUTES; };
        run.removeNewFiles = [this] { DeleteFileW(NewPath().c_str()); };
        run.prepare = [] {};
        run.save = save;
        run.readsPrevious = readsPrevious;
        run.readsNew = readsNew;
        return savefaults::RunSave(run);
    }

    bool Reads(const std::vector<std::wstring>& appointments, const std::vector<std::wstring>& tasks)
    {
        // The check is expected to give 0 only when both lists are empty and no store file exists,
        // otherwise 1. A store that exists but holds no records must therefore give 1. The
        // databases are read only if this matches.
        return pimstore_Check() == (appointments.empty() && tasks.empty() && !Store() ? 0u : 1u) &&
               RecordsRead(PIM_DB_APPOINTMENTS) == appointments && RecordsRead(PIM_DB_TASKS) == tasks;
    }

    std::vector<std::wstring> appointments_, tasks_;
};

TEST_F(PimStoreFaults, AddingAnAppointmentKeepsThePreviousStoreOrWritesTheWholeNewOne)
{
    FillStore();
    std::vector<std::wstring> after = appointments_;
    // Ids run across both databases: two appointments and two tasks take 1 to 4, so the next
    // appointment gets 5.
    after.push_back(AskedLine(5, kVisit));  // the id after the four records
    const savefaults::RunResult result = Run(
        "pimstore_AddAppointment", [] { pimstore_AddAppointment(&kVisit); },
        [this] { return Reads(appointments_, tasks_); }, [this, after] { return Reads(after, tasks_); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PimStoreFaults, AddingATaskToNoStoreLeavesNoStoreOrTheWholeNewOne)
{
    ASSERT_FALSE(Store());
    // The previous state demands that the file be absent, because empty lists alone would also
    // match an existing store without records. The first record of a new store has id 1.
    const savefaults::RunResult result = Run(
        "pimstore_AddTask, no store before", [] { pimstore_AddTask(&kCall); },
        [this] { return !Store() && Reads({}, {}); }, [this] { return Reads({}, {AskedLine(1, kCall)}); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PimStoreFaults, ClearingTheAppointmentsKeepsThePreviousStoreOrWritesTheWholeNewOne)
{
    FillStore();
    // The tasks are compared in both outcomes, so clearing one database must leave the other's
    // records and ids unchanged.
    const savefaults::RunResult result = Run(
        "pimstore_Clear", [] { pimstore_Clear(PIM_DB_APPOINTMENTS); }, [this] { return Reads(appointments_, tasks_); },
        [this] { return Reads({}, tasks_); });
    savefaults::ExpectSurvived(result);
}

}  // namespace
