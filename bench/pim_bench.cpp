// Speed of the home screen's PIM reading on large stores: the appointment
// summary (BuildAppointmentSummary) and the to-do summary (ReadTasks), beside
// a bare read of the same store file measured in the same runs, and the
// library's own walk over the same records (open, seek, read the properties,
// free), so that the ratios show what the library and the reader add.
//
// Usage: pim_bench [RECORDS ...]   (default 100 10000 65535, each at most 65535)
// Each store holds RECORDS appointments and RECORDS to-do items, written in one
// go into a temporary file that only this program reads. Every figure is warm:
// the file is in the system's file cache (it was just written, and a first
// unmeasured run reads it), so the bare read is what copying it costs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pim_reader.h"
#include "pim_summary.h"
#include "pimstore.h"
#include "scoped_pim.h"
#include "state.h"
#include "store_format.h"

namespace {

// Runs per store: at least kMinRuns, more while they last less than
// kMeasureSeconds in all, at most kMaxRuns.
constexpr int kMinRuns = 15;
constexpr int kMaxRuns = 400;
constexpr double kMeasureSeconds = 3.0;

const DWORD kAppointmentIds[] = {PIM_PROP_SUBJECT, PIM_PROP_START,   PIM_PROP_RECURRING, PIM_PROP_PATTERN,
                                 PIM_PROP_DURATION, PIM_PROP_ALL_DAY, PIM_PROP_LOCATION};
const DWORD kTaskIds[] = {PIM_PROP_SUBJECT, PIM_PROP_PRIORITY, PIM_PROP_DONE};

int patternErrors;

double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The seconds of each run of one operation.
struct Samples {
    std::vector<double> seconds;
    // The q-quantile (0 the fastest, 0.5 the median, 1 the slowest).
    double Quantile(double q) const
    {
        if (seconds.empty())
            return 0;
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const double at = q * static_cast<double>(sorted.size() - 1);
        const size_t low = static_cast<size_t>(at);
        const size_t high = low + 1 < sorted.size() ? low + 1 : low;
        return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
    }
    double Median() const { return Quantile(0.5); }
};

double Time(const std::function<void()>& call)
{
    const double start = Seconds();
    call();
    return Seconds() - start;
}

// --- The stores ------------------------------------------------------------------

pimstore::Date DateOf(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDay};
}

pimstore::Date AddDays(const pimstore::Date& d, int days)
{
    return pimstore::CivilFromDays(pimstore::DaysFromCivil(d.year, d.month, d.day) + days);
}

// The UTC instant at which the device's clock shows the wall-clock time given
// (the device's own zone, as the reader converts it back).
uint64_t UtcOf(const pimstore::Date& d, int hour, int minute, const TIME_ZONE_INFORMATION& zone)
{
    SYSTEMTIME local = {};
    local.wYear = d.year;
    local.wMonth = d.month;
    local.wDay = d.day;
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    const uint64_t wall = InstantOf(local);
    uint64_t utc = wall;
    for (int i = 0; i < 2; ++i)
        utc = wall - (LocalFromUtc(utc, zone) - utc);
    return utc;
}

std::u16string Text(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

const char* const kSubjects[] = {"Team meeting", "Call with the bank", "Dentist", "Lunch with Anna",
                                 "Project review", "Gym", "Piano lesson", "Quarterly planning session",
                                 "Pick up the children", "Flight to Novosibirsk"};
const char* const kLocations[] = {"Room 4", "Main office, floor 3", "Cafe", "Home", "Conference hall B"};
const char* const kTasks[] = {"Buy milk", "Pay the electricity bill", "Renew the passport", "Write the report",
                              "Water the plants", "Call the plumber"};

// A calendar as people keep one, scattered around today: mostly single
// events, some all-day, a good share of repeating ones (daily, weekly on one
// to three weekdays, monthly on a day or on the n-th weekday), a few of them
// with moved or replaced instances. The same mix for the same today.
pimstore::Content MakeStore(int records, const SYSTEMTIME& now)
{
    TIME_ZONE_INFORMATION zone;
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        zone = TIME_ZONE_INFORMATION{};
    std::mt19937 random(20240601u + static_cast<unsigned>(records));
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const pimstore::Date today = DateOf(now);

    pimstore::Content content;
    content.appointments.reserve(records);
    content.tasks.reserve(records);
    uint32_t id = 1;
    for (int i = 0; i < records; ++i) {
        pimstore::Record r;
        r.id = id++;
        const int kind = pick(0, 99);
        const pimstore::Date day = AddDays(today, pick(-365, 365));
        const int hour = pick(7, 20), minute = 15 * pick(0, 3);
        const bool allDay = kind < 8;
        const bool recurring = kind >= 60;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, Text(kSubjects[pick(0, 9)])));
        r.properties.push_back(
            pimstore::FileTimeProperty(PIM_PROP_START, allDay ? UtcOf(day, 0, 0, zone) : UtcOf(day, hour, minute, zone)));
        r.properties.push_back(pimstore::Int16Property(PIM_PROP_RECURRING, recurring ? 1 : 0));
        if (recurring) {
            const pimstore::Date first = AddDays(today, -pick(0, 730));
            const pimstore::Date last = pick(0, 1) ? pimstore::Date{} : AddDays(first, pick(30, 1100));
            pimstore::Pattern p;
            const int rule = pick(0, 9);
            if (rule < 2)
                p = pimstore::PatternFromRule(0, 1440, first, last, 0, 0);
            else if (rule < 7) {
                uint32_t weekdays = 1u << pick(1, 5);
                if (pick(0, 1))
                    weekdays |= 1u << pick(0, 6);
                p = pimstore::PatternFromRule(1, pick(1, 2), first, last, weekdays, 0);
            }
            else if (rule < 9)
                p = pimstore::PatternFromRule(2, pick(1, 3), first, last, static_cast<uint32_t>(pick(1, 28)), 0);
            else
                p = pimstore::PatternFromRule(3, 1, first, last, 1u << pick(0, 6), static_cast<uint32_t>(pick(1, 5)));
            if (pick(0, 9) == 0) {
                pimstore::PatternException x;
                x.replacedDate = AddDays(today, pick(-30, 30));
                x.newDate = AddDays(x.replacedDate, pick(0, 2));
                x.newHour = static_cast<uint16_t>(pick(7, 20));
                x.duration = 45;
                x.hasSubject = true;
                x.subject = u"Moved: " + Text(kSubjects[pick(0, 9)]);
                p.exceptions.push_back(x);
            }
            r.properties.push_back(pimstore::BlobProperty(PIM_PROP_PATTERN, pimstore::EncodePattern(p)));
        }
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_DURATION, allDay ? 1440 : 15 * pick(1, 8)));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_ALL_DAY, allDay ? 1 : 0));
        if (pick(0, 2) == 0)
            r.properties.push_back(pimstore::TextProperty(PIM_PROP_LOCATION, Text(kLocations[pick(0, 4)])));
        content.appointments.push_back(std::move(r));
    }
    for (int i = 0; i < records; ++i) {
        pimstore::Record r;
        r.id = id++;
        r.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, Text(kTasks[pick(0, 5)])));
        r.properties.push_back(pimstore::Int32Property(PIM_PROP_PRIORITY, pick(0, 3)));
        r.properties.push_back(pimstore::Int16Property(PIM_PROP_DONE, pick(0, 2) == 0 ? 1 : 0));
        content.tasks.push_back(std::move(r));
    }
    content.nextId = id;
    return content;
}

bool WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                    done == bytes.size();
    CloseHandle(file);
    return ok;
}

// --- The library's own cost ----------------------------------------------------

// Reads every record the reader would read (the record count that the
// library reports in its 16-bit word), passes times over the database, and
// frees each buffer. Returns the records read in one pass.
int ReadOnly(DWORD database, const DWORD* ids, WORD idCount, int passes)
{
    ScopedPimDatabase handle(pim_OpenDatabase(0, database, 0));
    if (!handle)
        return 0;
    BYTE info[12] = {};
    pim_GetDatabaseInfo(handle.get(), info);
    const uint16_t count = static_cast<uint16_t>(info[8] | (info[9] << 8));
    BYTE result1[8], result2[8];
    int read = 0;
    for (int pass = 0; pass < passes; ++pass) {
        pim_SeekDatabase(handle.get(), 0, 0, result1, result2);
        read = 0;
        for (uint32_t i = 0; i < count; ++i) {
            WORD n = idCount;
            BYTE* buffer = nullptr;
            DWORD size = 1024;
            if (!pim_ReadRecordProps(handle.get(), &n, ids, &buffer, &size))
                break;
            LocalFree(buffer);
            ++read;
        }
    }
    return read;
}

// The bare read: the whole store file read into a buffer of its size, as a
// program that loads the store does; the size read is returned.
size_t ReadWhole(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD size = GetFileSize(file, nullptr);
    std::vector<uint8_t> bytes(size);
    DWORD done = 0;
    if (!ReadFile(file, bytes.data(), size, &done, nullptr))
        done = 0;
    CloseHandle(file);
    return done;
}

// The file read from start to end through one 64 KB buffer: the least that
// reading it can cost.
size_t ReadStreamed(const std::wstring& path)
{
    static uint8_t buffer[64 * 1024];
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    size_t total = 0;
    DWORD done = 0;
    while (ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done)
        total += done;
    CloseHandle(file);
    return total;
}

void Row(int records, const char* what, int walked, const Samples& s, const Samples& bare, const Samples& streamed)
{
    const double median = s.Median();
    std::printf("%7d  %-30s %6d %5zu %9.3f %9.3f-%-9.3f %7.2f %8.2f\n", records, what, walked, s.seconds.size(),
                median * 1e3, s.Quantile(0.25) * 1e3, s.Quantile(0.75) * 1e3,
                bare.Median() > 0 ? median / bare.Median() : 0.0,
                streamed.Median() > 0 ? median / streamed.Median() : 0.0);
}

bool RunStore(int records, const std::wstring& folder)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const double makeStart = Seconds();
    const std::vector<uint8_t> bytes = pimstore::Encode(MakeStore(records, now));
    const std::wstring path = folder + L"pimbench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(records) + L".dat";
    if (bytes.empty() || !WriteWholeFile(path, bytes)) {
        std::fprintf(stderr, "pim_bench: cannot write the store file %ls\n", path.c_str());
        return false;
    }
    if (!pimstore_SetPath(path.c_str()) || pimstore_Check() != 1) {
        std::fprintf(stderr, "pim_bench: the library does not take the store file %ls\n", path.c_str());
        DeleteFileW(path.c_str());
        return false;
    }
    const double makeSeconds = Seconds() - makeStart;

    int appointmentsWalked = 0, tasksWalked = 0;
    size_t wholeRead = 0, streamedRead = 0;
    Samples bare, streamed, library, summary, taskLibrary, tasks;
    // One run of every operation, in turn, so that each run's figures are
    // taken under the same conditions; the first run warms and is not kept.
    auto run = [&](bool keep) {
        const double b = Time([&] { wholeRead = ReadWhole(path); });
        const double st = Time([&] { streamedRead = ReadStreamed(path); });
        const double l = Time([&] { appointmentsWalked = ReadOnly(PIM_DB_APPOINTMENTS, kAppointmentIds, 7, 1); });
        const double su = Time([&] { patternErrors += BuildAppointmentSummary(now).untoldPatternErrors; });
        // ReadTasks walks the to-do database once per priority: the library's
        // cost is taken for the same three passes.
        const double tl = Time([&] { tasksWalked = ReadOnly(PIM_DB_TASKS, kTaskIds, 3, 3); });
        const double t = Time([] { ReadTasks(); });
        if (!keep)
            return;
        bare.seconds.push_back(b);
        streamed.seconds.push_back(st);
        library.seconds.push_back(l);
        summary.seconds.push_back(su);
        taskLibrary.seconds.push_back(tl);
        tasks.seconds.push_back(t);
    };
    run(false);
    const double start = Seconds();
    for (int i = 0; i < kMaxRuns && (i < kMinRuns || Seconds() - start < kMeasureSeconds); ++i)
        run(true);
    if (wholeRead != bytes.size() || streamedRead != bytes.size()) {
        std::fprintf(stderr, "pim_bench: the store file %ls did not read back whole\n", path.c_str());
        return false;
    }

    Row(records, "bare read, whole file", 0, bare, bare, streamed);
    Row(records, "bare read, 64 KB buffer", 0, streamed, bare, streamed);
    Row(records, "library walk, appointments", appointmentsWalked, library, bare, streamed);
    Row(records, "appointment summary", appointmentsWalked, summary, bare, streamed);
    Row(records, "library walk, to-dos x3", tasksWalked, taskLibrary, bare, streamed);
    Row(records, "to-do summary (3 passes)", tasksWalked, tasks, bare, streamed);
    std::printf("%7s  (store of %d + %d records, %.2f MB, written in %.2f s; today %d appointment and %d to-do "
                "lines)\n\n",
                "", records, records, bytes.size() / 1e6, makeSeconds, appointmentTotal, taskTotal);
    std::fflush(stdout);
    pimstore_SetPath(nullptr);
    DeleteFileW(path.c_str());
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        wchar_t* end = nullptr;
        const long n = std::wcstol(argv[i], &end, 10);
        if (!end || *end || n < 1 || n > static_cast<long>(pimstore::kMaxRecords)) {
            std::fprintf(stderr,
                         "usage: pim_bench [RECORDS ...]   (each 1 to %u, the most a database holds; default 100 "
                         "10000 %u)\n",
                         pimstore::kMaxRecords, pimstore::kMaxRecords);
            return 2;
        }
        sizes.push_back(static_cast<int>(n));
    }
    if (sizes.empty())
        sizes = {100, 10000, static_cast<int>(pimstore::kMaxRecords)};

    wchar_t folder[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder)) {
        std::fprintf(stderr, "pim_bench: no temporary folder\n");
        return 1;
    }
    if (!AllocateShellState()) {
        std::fprintf(stderr, "pim_bench: out of memory\n");
        return 1;
    }

    std::printf("PIM reading of the home screen, warm (the store file in the system's file cache; a first\n"
                "unmeasured run reads it): per operation the median of the runs and the middle half of them\n"
                "(25th-75th percentile), in ms, and the ratio of its median to the median of the bare read of\n"
                "the same file in the same runs (x bare: the whole file into a buffer of its size, as a program\n"
                "that loads the store does; x 64K: the file through one 64 KB buffer). \"walked\": records read\n"
                "per pass.\n\n");
    std::printf("%7s  %-30s %6s %5s %9s %-19s %7s %8s\n", "records", "operation", "walked", "runs", "median",
                "spread (middle half)", "x bare", "x 64K");
    bool ok = true;
    for (int n : sizes)
        ok = RunStore(n, folder) && ok;
    if (patternErrors)
        std::fprintf(stderr, "pim_bench: %d patterns could not be decoded\n", patternErrors);
    FreeShellState();
    return ok && !patternErrors ? 0 : 1;
}
