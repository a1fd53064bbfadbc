// The one path joiner of the device: the edges of its buffer and of its parts.
#include <gtest/gtest.h>

#include <string>

#include "device_path.h"

namespace {

struct JoinCase {
    const char* what;
    const wchar_t* folder;
    const wchar_t* name;
    // This is the size told to the joiner. The test's real buffer is four characters longer, which
    // leaves a strip to watch for stray writes.
    size_t count;          // the buffer's characters, terminator included
    const wchar_t* joined; // nullptr: refused
};

// "\a\bc" + "\" + "de" is 8 characters: a buffer of 9 holds it exactly.
const JoinCase kCases[] = {
    {"plain", L"\\a\\bc", L"de", 20, L"\\a\\bc\\de"},
    {"exact fit", L"\\a\\bc", L"de", 9, L"\\a\\bc\\de"},
    {"one over", L"\\a\\bc", L"de", 8, nullptr},
    {"far over", L"\\a\\bc", L"de", 2, nullptr},
    {"room for the terminator only", L"", L"", 1, nullptr},
    {"trailing backslash", L"\\Nand Disk\\VelkMenu\\", L"page01.vpg", 40, L"\\Nand Disk\\VelkMenu\\page01.vpg"},
    {"trailing backslash, exact fit", L"\\a\\", L"de", 6, L"\\a\\de"},
    {"trailing backslash, one over", L"\\a\\", L"de", 5, nullptr},
    {"empty folder is the root", L"", L"Nand Disk", 20, L"\\Nand Disk"},
    {"empty folder, exact fit", L"", L"ab", 4, L"\\ab"},
    {"empty folder, one over", L"", L"ab", 3, nullptr},
    {"empty name keeps the folder's backslash", L"\\a\\b", L"", 20, L"\\a\\b\\"},
    {"empty name after a backslash", L"\\a\\b\\", L"", 20, L"\\a\\b\\"},
    {"empty name, exact fit", L"\\ab", L"", 5, L"\\ab\\"},
    {"empty name, one over", L"\\ab", L"", 4, nullptr},
    {"both empty: the root", L"", L"", 2, L"\\"},
    {"the root", L"\\", L"x", 3, L"\\x"},
    {"a pattern", L"\\a", L"*.*", 10, L"\\a\\*.*"},
    {"a relative sub-path", L"\\p\\", L"sub\\", 10, L"\\p\\sub\\"},
    {"only one backslash is added", L"\\a\\\\", L"b", 10, L"\\a\\\\b"},
};

TEST(DevicePath, JoinsOrRefusesWhole)
{
    for (const JoinCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Filled with '#' throughout, so the first character shows whether a refusal emptied the
        // buffer, and the last four show whether anything went past the count.
        std::wstring buffer(c.count + 4, L'#');
        // The result is read with c_str, which ends at the terminator the joiner wrote. The
        // wstring's own size stays at count + 4 and says nothing about the path.
        const bool joined = JoinDevicePath(&buffer[0], c.count, c.folder, c.name);
        if (c.joined) {
            EXPECT_TRUE(joined);
            EXPECT_STREQ(buffer.c_str(), c.joined);
        } else {
            EXPECT_FALSE(joined);
            EXPECT_EQ(buffer[0], L'\0') << "a refused path leaves the buffer empty";
        }
        // Nothing is written past the buffer, whatever the outcome.
        for (size_t i = c.count; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], L'#') << "written past the buffer at " << i;
    }
}

TEST(DevicePath, NoBufferIsRefused)
{
    // Holds known text because a count of 0 differs from the other refusals: there is no room even
    // for a terminator, so the buffer must keep "xyz" instead of becoming empty.
    wchar_t out[4] = L"xyz";
    EXPECT_FALSE(JoinDevicePath(out, 0, L"\\a", L"b"));
    EXPECT_STREQ(out, L"xyz") << "a buffer of no characters is not written";
    EXPECT_FALSE(JoinDevicePath(nullptr, 10, L"\\a", L"b"));
}

TEST(DevicePath, AppendsInPlace)
{
    wchar_t path[16] = L"\\Nand Disk";
    // The output is also the folder, so the joiner must cope with reading and writing the same
    // array. "\Nand Disk\sub" is 14 characters and fits in 16 with its terminator. Adding "\more"
    // would need 20.
    ASSERT_TRUE(JoinDevicePath(path, path, L"sub"));
    EXPECT_STREQ(path, L"\\Nand Disk\\sub");
    // One more name would not fit: the whole path is refused, the folder too.
    EXPECT_FALSE(JoinDevicePath(path, path, L"more"));
    EXPECT_STREQ(path, L"");
}

TEST(DevicePath, TheArrayFormTakesTheArraysCount)
{
    // Six places hold "\ab\c" and its terminator exactly. "\ab\cd" needs seven, so the second call
    // is refused, which shows that the count came from the array itself.
    wchar_t path[6];
    EXPECT_TRUE(JoinDevicePath(path, L"\\ab", L"c"));
    EXPECT_STREQ(path, L"\\ab\\c");
    EXPECT_FALSE(JoinDevicePath(path, L"\\ab", L"cd"));
    EXPECT_STREQ(path, L"");
}

}  // namespace
