// The device's single-byte texts: the process runs in the device's code page,
// and the conversion pair writes and reads exactly its bytes.
#include <gtest/gtest.h>

#include <string>

#include "codepage.h"

namespace {

// GetACP answers for the whole process, so this holds only when the test program itself runs in
// that code page. The second check pins the constant to a number, so changing the constant and the
// process together still fails.
TEST(DeviceCodePage, IsTheAnsiCodePageOfTheDevicesPrograms)
{
    EXPECT_EQ(GetACP(), kDeviceCodePage);
    EXPECT_EQ(kDeviceCodePage, 1251u);
}

struct ToBytesCase {
    const char* name;
    std::wstring text;
    int room;
    // Also gives the expected count: the test compares exactly the reported number of bytes, so a
    // refusal and an empty text both show as a return of 0.
    std::string bytes;  // empty: refused
};

TEST(DeviceCodePage, TextBecomesItsBytesOrNothing)
{
    const ToBytesCase cases[] = {
        {"ASCII path", L"\\Nand Disk\\x.exe", 64, "\\Nand Disk\\x.exe"},
        {"Cyrillic", L"\\Мои\\Привет.txt", 64, "\\\xCC\xEE\xE8\\\xCF\xF0\xE8\xE2\xE5\xF2.txt"},
        {"yo, numero, euro", L"Ёё№€", 64, "\xA8\xB8\xB9\x88"},
        {"exactly fits", L"Привет", 6, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"one byte short", L"Привет", 5, ""},
        {"no byte for it", L"\\Windows\\\u4E2D.exe", 64, ""},
        {"only a look-alike", L"\\Windows\\\u00E4.exe", 64, ""},
        {"empty", L"", 64, ""},
    };
    for (const ToBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        char bytes[64];
        // No terminator is counted or needed: six letters go into a room of 6, and a room of 5
        // gives 0 rather than the first five.
        const int written = DeviceTextToSingleByte(c.text.c_str(), static_cast<int>(c.text.size()), bytes, c.room);
        ASSERT_GE(written, 0);
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(written)), c.bytes);
        // Up to the terminator gives the same.
        const int untilEnd = DeviceTextToSingleByte(c.text.c_str(), -1, bytes, c.room);
        EXPECT_EQ(untilEnd, written);
    }
}

TEST(DeviceCodePage, BytesBecomeTheirTextOrNothing)
{
    wchar_t text[8];
    EXPECT_EQ(DeviceTextFromSingleByte("\xCF\xF0\xE8\xE2\xE5\xF2", 6, text, 7), 6);
    EXPECT_EQ(std::wstring(text), L"Привет");
    EXPECT_EQ(DeviceTextFromSingleByte("\xCF\xF0\xE8\xE2\xE5\xF2", -1, text, 7), 6) << "up to the terminator";
    EXPECT_EQ(std::wstring(text), L"Привет");

    // Seeded with a letter so that the zero found afterwards must have been written by the refused
    // call. Six letters need a room of 7 here, because this direction adds a terminator.
    text[0] = L'x';
    EXPECT_EQ(DeviceTextFromSingleByte("\xCF\xF0\xE8\xE2\xE5\xF2", 6, text, 6), 0) << "no room for the terminator";
    EXPECT_EQ(text[0], L'\0');
    text[0] = L'x';
    EXPECT_EQ(DeviceTextFromSingleByte("", 0, text, 6), 0);
    EXPECT_EQ(text[0], L'\0');
}

TEST(DeviceCodePage, EveryByteReadsBackAsItself)
{
    // Starts at 1 because 0 is the terminator. The text buffer has two places, one for the
    // character and one for its terminator, while the way back needs only a single byte.
    for (int value = 1; value < 256; ++value) {
        SCOPED_TRACE(value);
        const char byte = static_cast<char>(value);
        wchar_t text[2];
        ASSERT_EQ(DeviceTextFromSingleByte(&byte, 1, text, 2), 1);
        char back = 0;
        EXPECT_EQ(DeviceTextToSingleByte(text, 1, &back, 1), 1);
        EXPECT_EQ(back, byte);
    }
}

}  // namespace
