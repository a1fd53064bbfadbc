// The one conversion between the device's paths and the host's paths of the
// same files, both ways, as a table.
#include "host_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A path and what the conversion makes of it.
struct Conversion {
    const wchar_t* from;
    const wchar_t* to;
};

// Shown by its paths in the test's name and messages.
void PrintTo(const Conversion& conversion, std::ostream* out)
{
    *out << testing::PrintToString(std::wstring(conversion.from)) << " to "
         << testing::PrintToString(std::wstring(conversion.to));
}

// Host paths and their device paths.
const Conversion kHostToDevice[] = {
    {L"C:\\Nand Disk\\a.txt", L"\\Nand Disk\\a.txt"},
    {L"c:\\a.txt", L"\\a.txt"},
    {L"C:/Nand Disk/a.txt", L"/Nand Disk/a.txt"},
    {L"C:\\", L"\\"},
    {L"C:", L"\\"},  // the drive alone is the device's root
    {L"\\a.txt", L"\\a.txt"},  // a device path already
    {L"a.txt", L"a.txt"},
    {L"", L""},
    // Another drive is not the device's: such a path stays as it is and names
    // no file of the device.
    {L"Z:\\a.txt", L"Z:\\a.txt"},
    {L"D:\\Nand Disk\\a.txt", L"D:\\Nand Disk\\a.txt"},
    {L"z:\\home\\user\\velkmenu.exe", L"z:\\home\\user\\velkmenu.exe"},
    // A path relative to the current folder of drive C: is no full path.
    {L"C:a.txt", L"C:a.txt"},
    {L"\\\\server\\share\\a.txt", L"\\\\server\\share\\a.txt"},
};

// Device paths and their host paths.
const Conversion kDeviceToHost[] = {
    {L"\\Nand Disk\\a.txt", L"C:\\Nand Disk\\a.txt"},
    {L"\\", L"C:\\"},
    {L"/Windows/menu.exe", L"C:/Windows/menu.exe"},
    {L"C:\\a.txt", L"C:\\a.txt"},  // a drive already
    {L"Z:\\a.txt", L"Z:\\a.txt"},
    {L"\\\\server\\share\\a.txt", L"\\\\server\\share\\a.txt"},
    {L"a.txt", L"a.txt"},
    {L"", L""},
};

class PlatformDevicePathOfHost : public testing::TestWithParam<Conversion> {};

TEST_P(PlatformDevicePathOfHost, KeepsOnlyTheDevicesDriveOff)
{
    EXPECT_EQ(DevicePathOfHost(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformDevicePathOfHost, testing::ValuesIn(kHostToDevice));

class PlatformHostPathOfDevice : public testing::TestWithParam<Conversion> {};

TEST_P(PlatformHostPathOfDevice, PutsTheDevicesDriveBeforeAFullPath)
{
    EXPECT_EQ(HostPathOfDevice(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformHostPathOfDevice, testing::ValuesIn(kDeviceToHost));

TEST(PlatformDevicePath, AFullDevicePathComesBackFromItsHostPath)
{
    for (const wchar_t* path : {L"\\", L"\\Nand Disk\\My Documents\\a b.txt", L"\\Storage Card"})
        EXPECT_EQ(DevicePathOfHost(HostPathOfDevice(path)), path);
}

}  // namespace
