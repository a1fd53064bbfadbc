// A home screen's state in a folder of its own on the test device, for tests
// that run the home screen's code in-process.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "state.h"

std::vector<char> ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::vector<char>& bytes);
void WriteText(const std::wstring& path, const std::string& text);
// A plain 24-bit bitmap of one colour.
void WriteBitmap(const std::wstring& path, int width, int height, COLORREF colour);
// A 24-bit bitmap of a base colour with rectangles of other colours (the
// later rectangle wins where they overlap).
struct BitmapRegion {
    RECT rect;
    COLORREF colour;
};
void WriteRegionsBitmap(const std::wstring& path, int width, int height, COLORREF base,
                        const std::vector<BitmapRegion>& regions);
bool Exists(const std::wstring& path);

// A skin description: the header with the given font line, then the lines given
// (each ended by CR LF unless it ends in "*" or "&").
std::string Description(const std::vector<std::string>& items, const std::string& fontLine = "000");

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the test's own program folder.
    std::wstring Path(const std::wstring& name) const { return folder_ + name; }
    // Installs a default skin "default00" (bitmap and description) in the folder.
    void InstallDefaultSkin(const std::vector<std::string>& items);

    // The home screen's main window on the test's folder, made as startup
    // makes it (it loads its own skin: the fixture's skin DC goes first), and
    // put away again with the state it freed given back to the fixture.
    HWND CreateMainWindow();
    void DestroyMainWindow();

    // The utility probe (utility_probe.cpp) copied into the test's folder as
    // the program name ("status.exe"), which the home screen then starts
    // through the device shell; and the command line it was started with,
    // waited for (false when it did not start in time).
    void InstallUtilityProbe(const std::wstring& name);
    bool WaitForUtilityStart(const std::wstring& name, std::wstring* commandLine);

    std::wstring folder_;  // ends in "\"
};
