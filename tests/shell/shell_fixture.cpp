/*
 * Gives each shell test a folder of its own, freshly allocated shell state and a memory DC in
 * skinDC, and clears them away afterwards. The free functions make and read the files a test
 * needs; text and bitmaps alike are written through WriteBytes. SetUp resets shell globals, so a
 * derived fixture calls it before setting its own values and calls TearDown last. CreateMainWindow
 * gives up the fixture's DC, and DestroyMainWindow allocates the state again so that TearDown has
 * something to free.
 */
#include "shell_fixture.h"

#include <cstdio>
#include <initializer_list>

#include "device.h"
#include "modal_driver.h"
#include "skin.h"
#include "startup.h"
#include "text.h"

namespace {

// The folder must end in a backslash, because names are appended to it directly. A folder that
// does not exist is no error: the search finds nothing and the removal simply fails.
void DeleteTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (name == L"." || name == L"..")
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(folder + name + L"\\");
            else
                DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(search, &found));
        // An open search keeps the folder in use, so it is closed before the folder is removed.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

// A missing file and an empty one both give an empty vector; a caller that must tell them apart
// uses Exists.
std::vector<char> ReadBytes(const std::wstring& path)
{
    std::vector<char> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size)
        ReadFile(file, bytes.data(), size, &got, nullptr);
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::vector<char>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT returns from this function only, so the calling helper carries on, with the
    // failure recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

void WriteText(const std::wstring& path, const std::string& text)
{
    WriteBytes(path, std::vector<char>(text.begin(), text.end()));
}

void WriteBitmap(const std::wstring& path, int width, int height, COLORREF colour)
{
    WriteRegionsBitmap(path, width, height, colour, {});
}

void WriteRegionsBitmap(const std::wstring& path, int width, int height, COLORREF base,
                        const std::vector<BitmapRegion>& regions)
{
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Header fields not set
    // below, compression among them, and the row padding stay 0.
    std::vector<char> bytes(54 + stride * height, 0);
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF colour = base;
            // The loop does not stop at the first match, so where regions overlap the later one
            // wins.
            for (const BitmapRegion& r : regions)
                if (x >= r.rect.left && x < r.rect.right && y >= r.rect.top && y < r.rect.bottom)
                    colour = r.colour;
            char* p = &bytes[54 + (height - 1 - y) * stride + x * 3];  // rows bottom-up
            p[0] = static_cast<char>(GetBValue(colour));
            p[1] = static_cast<char>(GetGValue(colour));
            p[2] = static_cast<char>(GetRValue(colour));
        }
    WriteBytes(path, bytes);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Description(const std::vector<std::string>& items, const std::string& fontLine)
{
    std::string text = "255,255,255\r\n000,000,000\r\n192,192,192\r\n" + fontLine +
                       (fontLine.size() == 3 ? "\r\n" : "\r\n") +
                       "004,004\r\n010,280\r\n010,050,230,250\r\n250,000,250,000,270,020\r\n";
    for (const std::string& item : items) {
        text += item;
        // An item that ends in '*' or a newline gets no line break added, so the next item follows
        // it directly. An empty item becomes a blank line.
        char last = item.empty() ? 0 : item.back();
        if (last != '*' && last != '\n')
            text += "\r\n";
    }
    return text;
}

void ShellTest::SetUp()
{
    ASSERT_TRUE(AllocateShellState());
    CreateDirectoryW(L"\\Nand Disk", nullptr);
    CreateDirectoryW(L"\\Nand Disk\\velk-tests", nullptr);
    wchar_t name[64];
    swprintf(name, 64, L"\\Nand Disk\\velk-tests\\%lu-%lu\\", GetCurrentProcessId(), GetTickCount());
    folder_ = name;
    // CreateDirectoryW fails on an existing folder, so anything left under the same name has to go
    // first.
    DeleteTree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    CopyText(paths->programFolder, kTargetChars, folder_.c_str());
    CopyText(paths->pagePath, kTargetChars, (folder_ + L"page01.vpg").c_str());
    pageNumber = 1;
    saveChanges = true;
    pageDirty = sharedDirty = false;
    HDC screen = GetDC(nullptr);
    skinDC = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    shellInstance = GetModuleHandleW(nullptr);
    // Fonts outlive the test that made them; they are deleted here, before the next test creates
    // its own.
    for (HFONT* font : {&mainFontHandle, &smallFontHandle}) {
        if (*font)
            DeleteObject(*font);
        *font = nullptr;
    }
    mainFont = kDefaultMainFontCode;
    smallFont = kDefaultSmallFontCode;
}

void ShellTest::TearDown()
{
    // The DC goes before the bitmap, since a bitmap cannot be deleted while it is selected into a
    // DC.
    if (skinDC)
        DeleteDC(skinDC);
    skinDC = nullptr;
    if (skinBitmap)
        DeleteObject(skinBitmap);
    skinBitmap = nullptr;
    FreeShellState();
    DeleteTree(folder_);
}

void ShellTest::InstallDefaultSkin(const std::vector<std::string>& items)
{
    WriteBitmap(Path(L"default00.bmp"), 480, 294, RGB(20, 40, 60));
    WriteText(Path(L"default00.txt"), Description(items));
}

HWND ShellTest::CreateMainWindow()
{
    RegisterClasses(shellInstance);
    if (skinDC)
        DeleteDC(skinDC);
    skinDC = nullptr;
    mainWindow = DeviceCreateWindow(0, kMainWindowClass, kMainWindowTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, shellInstance, nullptr);
    return mainWindow;
}

void ShellTest::DestroyMainWindow()
{
    if (mainWindow)
        DestroyWindow(mainWindow);
    mainWindow = nullptr;
    MSG message;
    // Messages left in the thread's queue would otherwise reach the next loop that runs in this
    // process.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Destroying the window frees the shell's state; give the fixture a fresh one.
    AllocateShellState();
}

void ShellTest::InstallUtilityProbe(const std::wstring& name)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, ARRAYSIZE(self));
    std::wstring probe(self, length);
    // Keeps the path up to and including the last backslash, so the probe is looked for beside the
    // test program.
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"utility_probe.exe";
    ASSERT_TRUE(CopyFileW(probe.c_str(), Path(name).c_str(), FALSE)) << "error " << GetLastError();
}

bool ShellTest::WaitForUtilityStart(const std::wstring& name, std::wstring* commandLine)
{
    const std::wstring output = Path(name) + L".started";
    if (!modal::WaitFor([&] { return Exists(output); }))
        return false;
    const std::vector<char> bytes = ReadBytes(output);
    commandLine->assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // Deleting the file lets a later wait for the same name notice a new start and not this one.
    DeleteFileW(output.c_str());
    return true;
}
