// Hostile calendars for the importer: damaged and absurd variants of the test
// fixtures, made from a seed, each imported (and encoded as a store) in a
// child process of its own under a time limit. A case that crashes, is killed
// by the limit, or grows past the memory limit is a fault; the run reports
// cases, faults and the slowest case, and its exit status is 1 on any fault.
//
//   ics_fuzz FIXTURE_DIR [CASES] [SEED] [--limit SECONDS] [--keep DIR] [--show]
//
// --keep writes each faulty case's text to DIR/case-N.ics; --show leaves the
// cases' own messages (libical's, a sanitizer's) on standard error.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ics_import.h"
#include "records.h"
#include "store_format.h"

namespace {

// A small deterministic generator (splitmix64), the same on every host.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed step, and the shifts and multiplications then mix a copy of
    // it. All arithmetic is on 64 unsigned bits and wraps, so the sequence depends on the seed
    // alone.
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1, and 0 for n = 0, which avoids a division by zero.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    uint64_t state_;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Takes off a single carriage return, so fixtures with either kind of line end give the
        // same lines. Empty lines are kept.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Every line gets CR LF, the last one too. A line that holds a break of its own, as one mutation
// makes, comes out as two.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Index of a line just before the first END:VEVENT (or the last line).
size_t InsideAnEvent(const std::vector<std::string>& lines, Random& random)
{
    std::vector<size_t> ends;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("END:VEVENT", 0) == 0)
            ends.push_back(i);
    }
    // Picks one of the events' ends at random. Inserting at its index puts the new lines just
    // before END:VEVENT, still inside the event. Without any event the result is lines.size(),
    // which means appending at the end.
    return ends.empty() ? lines.size() : ends[random.Below(ends.size())];
}

// Draws each digit by itself, so a date built from them mostly has an impossible month or day.
std::string Digits(Random& random, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(static_cast<char>('0' + random.Below(10)));
    return text;
}

// Replacements for the part after the colon: days and hours that do not exist, years far back or
// far ahead, and texts that are too short, too long or signed.
const char* const kAbsurdTimes[] = {
    "20311301T000000Z", "20310230T250000Z", "99991231T235959Z", "00000000T000000", "16010101T000000Z",
    "15000101T000000",  "20310101T246060",  "25700101T090000",  "99999999T999999Z", "2031",
    "20310101T000000ZZ", "20310101",        "-2031010T000000",  "20310229T120000",  "20320229T235960Z",
};
// Whole lines, inserted as they stand: huge counts and intervals, rules that no date can meet,
// such as 30 February, and rules that break off after a name.
const char* const kAbsurdRules[] = {
    "RRULE:FREQ=SECONDLY",
    "RRULE:FREQ=MINUTELY;COUNT=4294967295",
    "RRULE:FREQ=DAILY;COUNT=2147483647",
    "RRULE:FREQ=DAILY;INTERVAL=2147483647",
    "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
    "RRULE:FREQ=YEARLY;BYDAY=-53MO",
    "RRULE:FREQ=MONTHLY;BYDAY=5FR;COUNT=100000",
    "RRULE:FREQ=WEEKLY;UNTIL=99991231T235959Z",
    "RRULE:FREQ=YEARLY;BYSETPOS=-1;BYDAY=MO,TU,WE,TH,FR",
    "RRULE:FREQ=DAILY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23",
    "RRULE:FREQ=YEARLY;BYWEEKNO=53;BYDAY=SU",
    "RRULE:FREQ=YEARLY;BYYEARDAY=366,-366",
    "RRULE:FREQ=DAILY;UNTIL=20311301T000000Z",
    "RRULE:FREQ=",
    "RRULE:",
};
// Whole lines as well, with values outside their range, empty values, an unclosed quote, a zone
// defined nowhere, and lines that are little but punctuation.
const char* const kAbsurdProperties[] = {
    "DURATION:P99999999W", "DURATION:-P1D",        "DURATION:PT",        "DURATION:P4294967295D",
    "TZOFFSETTO:-9959",    "TZOFFSETFROM:+2400",   "DTEND:19700101T000000Z", "PRIORITY:high",
    "PRIORITY:-1",         "PRIORITY:99999999999", "STATUS:CANCELLED",   "LOCATION:",
    "SUMMARY:",            "DESCRIPTION:",         "LINK;LINKREL=related:https://x", "RELATED-TO;VALUE=UID:x",
    "RECURRENCE-ID;RANGE=THISANDFUTURE:20250110T090000", "DTSTART;TZID=Nowhere:20250106T090000",
    "DTSTART;TZID=\"unclosed:20250106T090000", "X-A;X-B=\"\"\"::::", ";;;;:::", ":",
};

// A zone whose parts repeat at absurd rates, and an event that uses it.
std::vector<std::string> RapidZone(Random& random)
{
    const char* const rates[] = {"FREQ=SECONDLY", "FREQ=MINUTELY", "FREQ=HOURLY;INTERVAL=1", "FREQ=DAILY",
                                 "FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYDAY=SU;BYHOUR=1,2"};
    // Both halves of the zone share the one rate, and their starts lie 30 seconds apart. The event
    // is in 2570, 969 years after the zone's start in 1601; code that walked a rule repeating
    // every second up to there would take some 30 thousand million steps.
    const std::string rate = rates[random.Below(std::size(rates))];
    return {"BEGIN:VTIMEZONE",     "TZID:Rapid",          "BEGIN:STANDARD",   "DTSTART:16010101T000000",
            "RRULE:" + rate,       "TZOFFSETFROM:+0100",  "TZOFFSETTO:+0000", "END:STANDARD",
            "BEGIN:DAYLIGHT",      "DTSTART:16010101T000030", "RRULE:" + rate, "TZOFFSETFROM:+0000",
            "TZOFFSETTO:+0100",    "END:DAYLIGHT",        "END:VTIMEZONE",    "BEGIN:VEVENT",
            "UID:rapid@fuzz",      "SUMMARY:rapid",       "DTSTART;TZID=Rapid:25700101T090000",
            "RRULE:FREQ=WEEKLY",   "END:VEVENT"};
}

// Makes one change in place, chosen from sixteen with equal chance. main calls it up to four times
// on the same lines, so the changes pile up and each must cope with what the earlier ones left.
void Mutate(std::vector<std::string>& lines, Random& random)
{
    // An earlier change may have removed the last line. With one line put back, at below is a
    // valid index for all cases.
    if (lines.empty())
        lines.push_back("BEGIN:VCALENDAR");
    const size_t at = random.Below(lines.size());
    switch (random.Below(16)) {
        case 0:  // a line cut short
            // The + 1 lets the cut fall anywhere from nothing left to the whole line kept.
            lines[at] = lines[at].substr(0, random.Below(lines[at].size() + 1));
            break;
        case 1:  // a line lost
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 2:  // flipped bytes
            // One to four times, a single bit of a single byte is flipped. An empty line has no
            // byte to choose and ends the loop.
            for (size_t n = 1 + random.Below(4); n > 0 && !lines[at].empty(); --n)
                lines[at][random.Below(lines[at].size())] ^= static_cast<char>(1u << random.Below(8));
            break;
        case 3:  // an absurd date or time in place of one
            for (std::string& line : lines) {
                const size_t colon = line.find(':');
                // Asks for at least eight characters after the first colon, the first of them a
                // digit, as in DTSTART:20250106T090000. The property's name and parameters stay;
                // only the value is replaced, in about one of three such lines.
                if (colon != std::string::npos && line.size() - colon > 8 &&
                    std::isdigit(static_cast<unsigned char>(line[colon + 1])) && random.OneIn(3)) {
                    line = line.substr(0, colon + 1) + kAbsurdTimes[random.Below(std::size(kAbsurdTimes))];
                }
            }
            break;
        case 4:  // random digits in a date
            for (std::string& line : lines) {
                // A test of the line's start only, so it also takes in lines with parameters, such
                // as DTSTART;TZID=.
                if ((line.rfind("DTSTART", 0) == 0 || line.rfind("DTEND", 0) == 0) && random.OneIn(2)) {
                    const size_t colon = line.find(':');
                    if (colon != std::string::npos)
                        line = line.substr(0, colon + 1) + Digits(random, 8) + "T" + Digits(random, 6) +
                               (random.OneIn(2) ? "Z" : "");
                }
            }
            break;
        case 5:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(InsideAnEvent(lines, random)),
                         kAbsurdRules[random.Below(std::size(kAbsurdRules))]);
            break;
        case 6:
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(InsideAnEvent(lines, random)),
                         kAbsurdProperties[random.Below(std::size(kAbsurdProperties))]);
            break;
        case 7: {  // many EXDATEs far ahead
            std::vector<std::string> dates;
            // 100 to 3099 lines. The pieces always make a date that exists: years 2510 to 2599,
            // months 01 to 09, days 10 to 19. The load thus comes from number and distance, not
            // from bad syntax.
            const size_t count = 100 + random.Below(3000);
            for (size_t i = 0; i < count; ++i)
                dates.push_back("EXDATE:25" + std::to_string(10 + random.Below(90)) + "0" +
                                std::to_string(1 + random.Below(9)) + "1" + std::to_string(random.Below(10)) +
                                "T090000");
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(InsideAnEvent(lines, random)), dates.begin(),
                         dates.end());
            break;
        }
        case 8: {  // many changed instances far ahead
            std::vector<std::string> changes;
            const size_t count = 50 + random.Below(500);
            for (size_t i = 0; i < count; ++i) {
                // The month runs from 01 to 12, padded below 10, and the day from 10 to 27, so
                // each date exists. For i = 13 that is 25600223. After 36 rounds the dates repeat,
                // which gives several changes for the same instance.
                const std::string day = "2560" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(1 + i % 12) +
                                        std::to_string(10 + i % 18);
                changes.insert(changes.end(), {"BEGIN:VEVENT", "UID:daily@test", "RECURRENCE-ID:" + day + "T090000",
                                               "DTSTART:" + day + "T100000", "END:VEVENT"});
            }
            // Goes in before the last line, which in an undamaged calendar is its end. A single
            // line is left in front instead.
            lines.insert(lines.end() - (lines.size() > 1 ? 1 : 0), changes.begin(), changes.end());
            break;
        }
        case 9: {  // a zone repeating every minute or second
            const std::vector<std::string> zone = RapidZone(random);
            // After the first three lines, to stay behind the calendar's opening lines; a shorter
            // text takes the zone at its end.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(3, lines.size())), zone.begin(),
                         zone.end());
            break;
        }
        case 10: {  // deep nesting
            const size_t depth = 10 + random.Below(2000);
            std::vector<std::string> nest;
            const char* kinds[] = {"VEVENT", "VALARM", "VTODO", "X-DEEP", "UNKNOWN", "VCALENDAR"};
            for (size_t i = 0; i < depth; ++i)
                nest.push_back(std::string("BEGIN:") + kinds[random.Below(std::size(kinds))]);
            // Half of the nests stay open. The others get as many ends as beginnings, but all for
            // VEVENT, so most do not match what they close.
            if (random.OneIn(2)) {
                for (size_t i = 0; i < depth; ++i)
                    nest.push_back("END:VEVENT");
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), nest.begin(), nest.end());
            break;
        }
        case 11:  // a component of an unknown kind
            // Beginning and end are drawn separately, so about half of these components close
            // under another name.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                         {random.OneIn(2) ? "BEGIN:UNKNOWN" : "BEGIN:X-THING", "UID:odd@fuzz", "DTSTART:20250106T090000",
                          random.OneIn(2) ? "END:UNKNOWN" : "END:X-THING"});
            break;
        case 12:  // a line copied many times
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), 1 + random.Below(500), lines[at]);
            break;
        case 13:  // a very long line, or one folded many times
            // The second form brings its own line break. The 3000 spaces after it begin with one,
            // which in iCalendar marks a continued line.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                         random.OneIn(2) ? "SUMMARY:" + std::string(20000 + random.Below(50000), 'x')
                                         : "SUMMARY:a\r\n" + std::string(3000, ' '));
            break;
        case 14:  // bytes that are no UTF-8, a NUL
            // The lengths are given because a string built from the literal alone would stop at
            // the NUL.
            lines[at] += random.OneIn(2) ? std::string("\xFF\xFE\xC0\x80", 4) : std::string("a\0b", 3);
            break;
        default:  // two lines swapped
            std::swap(lines[at], lines[random.Below(lines.size())]);
            break;
    }
}

// The child's work: what velkpim import does with the text before writing.
[[noreturn]] void ImportInChild(const std::string& text, int limitSeconds, rlim_t memoryLimit, bool show)
{
    // The child's standard error goes to /dev/null. If that cannot be opened the messages stay
    // visible, which does no harm to the result.
    if (!show) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
    }
    // The limit is processor time, so that a busy machine does not turn a
    // slow case into a fault; the clock's alarm, well beyond it, catches a
    // case that waits instead of working.
    const rlimit cpu{static_cast<rlim_t>(limitSeconds), static_cast<rlim_t>(limitSeconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    alarm(static_cast<unsigned>(limitSeconds) * 10);
    // 0 means no limit on address space.
    if (memoryLimit) {
        const rlimit limit{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
    }
    const pimtool::ImportResult result = pimtool::ImportCalendar(text);
    pimstore::Content content;
    // Records that AddRecords refuses are not encoded. A refusal counts as a good outcome: only a
    // crash, a limit or a bad exit status makes a fault.
    if (pimtool::AddRecords(content, result.appointments, result.tasks))
        pimstore::Encode(content);
    // Leaves at once, without the exit handlers and buffer flushing that belong to the parent's
    // copy of the program.
    _exit(0);
}

// what is filled for faults only. seconds is time by the clock, and memoryKb is the largest
// resident size that the kernel reports for the child.
struct Outcome {
    bool fault = false;
    std::string what;
    double seconds = 0;
    long memoryKb = 0;
};

Outcome RunCase(const std::string& text, int limitSeconds, rlim_t memoryLimit, bool show)
{
    Outcome outcome;
    const auto begin = std::chrono::steady_clock::now();
    // Writes out what is buffered before the fork; otherwise the child would hold a copy of it and
    // could print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        outcome.fault = true;
        outcome.what = "fork failed";
        return outcome;
    }
    // ImportInChild does not return, so everything below runs in the parent alone.
    if (child == 0)
        ImportInChild(text, limitSeconds, memoryLimit, show);
    int status = 0;
    rusage usage = {};
    // A signal can interrupt the wait, which is then taken up again. wait4 also gives the
    // resources used by this one child, where getrusage would mix all the children together.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    outcome.memoryKb = usage.ru_maxrss;
    if (WIFSIGNALED(status)) {
        outcome.fault = true;
        // Tells the two time limits apart. With a limit of 10, SIGXCPU gives "worked past 10 s"
        // and SIGALRM "waited past 100 s"; other signals are given by name.
        const int signal = WTERMSIG(status);
        outcome.what = signal == SIGXCPU   ? "worked past " + std::to_string(limitSeconds) + " s"
                       : signal == SIGALRM ? "waited past " + std::to_string(limitSeconds * 10) + " s"
                                           : std::string("killed by ") + strsignal(signal);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.fault = true;
        outcome.what = "ended with status " + std::to_string(WEXITSTATUS(status)) +
                       " (a sanitizer's report or an allocation past the memory limit)";
    }
    return outcome;
}

std::vector<std::string> Fixtures(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The name must be longer than the ending, so a file called just .ics is left out.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ics") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives names in no fixed order. Since main picks a fixture by index, sorting is what
    // makes a seed choose the same one on another machine.
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// The 2 keeps a wrong call apart from the 1 that stands for faults found.
int Usage()
{
    std::fprintf(stderr, "usage: ics_fuzz FIXTURE_DIR [CASES] [SEED] [--limit SECONDS] [--keep DIR] [--show]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    int limitSeconds = 10;
    std::string keep;
    bool show = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails this test, falls through to the check
        // for unknown options and ends in the usage text.
        if (arg == "--limit" && i + 1 < argc)
            limitSeconds = std::atoi(argv[++i]);
        else if (arg == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (arg == "--show")
            show = true;
        else if (arg.rfind("--", 0) == 0)
            return Usage();
        else
            positional.push_back(arg);
    }
    // atoi gives 0 for a text that is no number, so such a limit is turned away here too.
    if (positional.empty() || limitSeconds < 1)
        return Usage();
    const long cases = positional.size() > 1 ? std::atol(positional[1].c_str()) : 300;
    const uint64_t seed = positional.size() > 2 ? std::strtoull(positional[2].c_str(), nullptr, 10) : 1;
    const std::vector<std::string> fixtures = Fixtures(positional[0]);
    if (fixtures.empty()) {
        std::fprintf(stderr, "ics_fuzz: no .ics fixtures in %s\n", positional[0].c_str());
        return 2;
    }
    // Address space is no measure under AddressSanitizer, which reserves
    // terabytes; there the largest resident size is reported instead.
#if defined(__SANITIZE_ADDRESS__)
    const rlim_t memoryLimit = 0;
#else
    // One gigabyte (2 to the power of 30 bytes) of address space for each child.
    const rlim_t memoryLimit = rlim_t{1} << 30;
#endif

    long faults = 0, slowest = -1;
    double slowestSeconds = 0;
    long largestKb = 0;
    for (long n = 0; n < cases; ++n) {
        // Each case has a generator of its own, made from the seed and its number. Case 7 of a
        // seed is therefore the same text however many cases run, and a fault can be repeated
        // without the results of the cases before it.
        Random random(seed * 0x100000001B3ULL + static_cast<uint64_t>(n));
        std::vector<std::string> lines = Lines(fixtures[random.Below(fixtures.size())]);
        for (size_t m = 1 + random.Below(4); m > 0; --m)
            Mutate(lines, random);
        std::string text = Joined(lines);
        // One text in eight is cut at a random byte, from nothing left to the whole kept. This
        // comes after the joining, so it can split a line or a CR LF pair.
        if (random.OneIn(8))
            text.resize(random.Below(text.size() + 1));  // the file cut anywhere
        const Outcome outcome = RunCase(text, limitSeconds, memoryLimit, show);
        if (outcome.seconds > slowestSeconds) {
            slowestSeconds = outcome.seconds;
            slowest = n;
        }
        largestKb = std::max(largestKb, outcome.memoryKb);
        // A fault is printed and counted, and the run goes on to the next case.
        if (outcome.fault) {
            ++faults;
            std::printf("case %ld (seed %llu): %s\n", n, static_cast<unsigned long long>(seed), outcome.what.c_str());
            if (!keep.empty()) {
                // Writes exactly the bytes that the child was given, for example as case-12.ics.
                // The folder must exist already, since nothing here creates it.
                std::ofstream file(keep + "/case-" + std::to_string(n) + ".ics", std::ios::binary);
                file << text;
            }
        }
    }
    // The resident size comes in kilobytes, hence the division. If no case ran, the slowest case
    // is shown as -1.
    std::printf("%ld cases (seed %llu), %ld faults; slowest case %ld: %.2f s; largest resident size %ld MB\n", cases,
                static_cast<unsigned long long>(seed), faults, slowest, slowestSeconds, largestKb / 1024);
    return faults == 0 ? 0 : 1;
}
