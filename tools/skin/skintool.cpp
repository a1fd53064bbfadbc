// skintool: checks a skin description and draws a page with it, using the home
// screen's own reading and drawing code.
//
//   skintool check FILE.txt
//   skintool render FILE.txt [PAGE.vpg] OUT.bmp [--hotspots]
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device.h"
#include "pages.h"
#include "paint.h"
#include "pim_images.h"
#include "scoped_win.h"
#include "skin.h"
#include "skin_check.h"
#include "startup.h"
#include "state.h"
#include "text.h"

namespace {

// Windows counts the closing zero in the size it returns for a length of -1, so the string is made
// one shorter: L"ab" gives size 3 and a string of 2. The second call writes all 3 bytes, the last
// one over the string's own terminator. Size 1 (empty text) and size 0 (failure) both give an
// empty string.
std::string Narrow(const std::wstring& text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, 0);
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

// Takes the file in one read and succeeds only when every byte arrived; a short read counts as
// failure. bytes is resized before the read, so its contents mean something only when the result
// is true.
bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes)
{
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    DWORD size = GetFileSize(file.get(), nullptr);
    bytes.resize(size);
    DWORD got = 0;
    // An empty file succeeds without a read and leaves bytes empty.
    return size == 0 || (ReadFile(file.get(), bytes.data(), size, &got, nullptr) && got == size);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bitmap the home screen shows with this description: the same name with
// ".bmp", its two digits replaced by the description's bitmap code if it has one.
std::wstring BitmapOf(const std::wstring& description, const SkinDescription& d)
{
    // "skin01.txt" becomes "skin01.bmp", and with the code "07" it becomes "skin07.bmp": the two
    // characters replaced are the ones just before the extension.
    std::wstring bitmap = description.substr(0, description.size() >= 4 ? description.size() - 4 : 0) + L".bmp";
    if (d.hasBitmapCode && bitmap.size() >= 6) {
        // The cast keeps a byte above 0x7F from being sign-extended into a different wide
        // character where char is signed.
        bitmap[bitmap.size() - 6] = static_cast<unsigned char>(d.bitmapCode[0]);
        bitmap[bitmap.size() - 5] = static_cast<unsigned char>(d.bitmapCode[1]);
    }
    return bitmap;
}

// Swaps the last six characters, two digits and the extension, for end6: "skin01.txt" with
// "81.bmp" gives "skin81.bmp". A shorter name gives an empty path, which FilesOf leaves as not
// found.
std::wstring StripOf(const std::wstring& description, const wchar_t* end6)
{
    if (description.size() < 6)
        return L"";
    return description.substr(0, description.size() - 6) + end6;
}

// Why a bitmap that is there cannot be loaded, or empty when it can.
std::string DamageOf(const std::wstring& bitmap)
{
    // The file check comes first because it can name the fault. A file that passes may still be
    // refused by the loader, so it is then loaded for real and let go at once. Callers test Exists
    // first, so that a missing file is not described as damaged.
    const BitmapFault fault = DeviceCheckBitmapFile(bitmap.c_str());
    if (fault != BitmapFault::None)
        return BitmapFaultText(fault);
    ScopedBitmap loaded(DeviceLoadDIBitmap(bitmap.c_str()));
    if (!loaded)
        return "the system cannot load it";
    return {};
}

SkinFiles FilesOf(const std::wstring& description, const SkinDescription& d)
{
    SkinFiles files;
    std::wstring bitmap = BitmapOf(description, d);
    files.bitmapName = Narrow(bitmap);
    // Three outcomes reach the checker: a missing bitmap leaves both bitmapFound false and the
    // damage empty, a damaged one fills in the damage, and a loaded one gives its size.
    if (Exists(bitmap)) {
        // Through the device layer, which refuses a damaged bitmap before the
        // system's loader would read past its end.
        if (ScopedBitmap loaded{DeviceLoadDIBitmap(bitmap.c_str())}) {
            BITMAP info;
            GetObjectW(loaded.get(), sizeof(info), &info);
            files.bitmapFound = true;
            files.bitmapWidth = info.bmWidth;
            files.bitmapHeight = info.bmHeight;
        } else {
            files.bitmapDamage = DamageOf(bitmap);
        }
    }
    // The entries hold references into files, so the loop below fills the result's own fields.
    // files must therefore outlive the array.
    struct Strip {
        const wchar_t* end;
        std::string& name;
        bool& found;
        std::string& damage;
    } strips[] = {{L"81.bmp", files.pimStripName, files.pimStripFound, files.pimStripDamage},
                  {L"82.bmp", files.taskbarStripName, files.taskbarStripFound, files.taskbarStripDamage}};
    for (Strip& strip : strips) {
        const std::wstring path = StripOf(description, strip.end);
        strip.name = Narrow(path);
        if (path.empty() || !Exists(path))
            continue;
        strip.damage = DamageOf(path);
        // A strip counts as found just when no damage was reported, so the two fields cannot
        // contradict each other.
        strip.found = strip.damage.empty();
    }
    return files;
}

// The result is the exit status: 0 without problems, 1 with some, 2 when the description cannot be
// read.
int Check(const std::wstring& path)
{
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) {
        fprintf(stderr, "skin check: cannot read %s\n", Narrow(path).c_str());
        return 2;
    }
    SkinDescription d{};
    std::vector<SkinPiece> pieces;
    // The description is read before the files are looked for, because its bitmap code decides
    // which bitmap belongs to it.
    ReadSkin(bytes.data(), bytes.size(), d, pieces);
    SkinFiles files = FilesOf(path, d);
    printf("%s", DescribeSkin(d, files).c_str());
    std::vector<SkinProblem> problems = CheckSkin(bytes.data(), bytes.size(), d, pieces, files);
    const std::string name = Narrow(path);
    for (const SkinProblem& p : problems)
        printf("%s\n", ProblemText(name, p).c_str());
    // The first format takes no argument; printf ignores the surplus count then.
    printf(problems.empty() ? "no problems\n" : "%zu problem(s)\n", problems.size());
    return problems.empty() ? 0 : 1;
}

bool WriteBitmapFile(const std::wstring& path, HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height asks for the rows bottom-up, the order a .bmp file stores them in, so the
    // buffer can be written as it is.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows are padded to a multiple of 4 bytes: a width of 240 gives 720 bytes with no padding, a
    // width of 241 gives 723 rounded up to 724.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<size_t>(stride) * height);
    if (!GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS))
        return false;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels start right after the two headers.
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        return false;
    DWORD put;
    return WriteFile(file.get(), &header, sizeof(header), &put, nullptr) &&
           WriteFile(file.get(), &info.bmiHeader, sizeof(info.bmiHeader), &put, nullptr) &&
           WriteFile(file.get(), pixels.data(), static_cast<DWORD>(pixels.size()), &put, nullptr);
}

// Links of the device for a page drawn without a page file.
void FillSampleLinks()
{
    const wchar_t* targets[] = {L"\\windows\\notepad.exe", L"\\windows\\winefile.exe", L"\\windows\\regedit.exe",
                                L"\\Program Disk\\clock.exe"};
    const wchar_t* labels[] = {L"Notes", L"Files", L"Registry", L"Clock"};
    // Counts the links filled, not the items passed, so the samples go round in order whatever
    // stands between the links: the fifth link gets the first sample again.
    int n = 0;
    for (int i = 0; i < itemCount; ++i) {
        PageItem& item = itemTable[i];
        // Items of other types, and links with no room for a target, keep what they have.
        if ((item.type != Link && item.type != SharedLink) || !item.target)
            continue;
        item.kind = KindFile;
        CopyText(item.target, kTargetChars, targets[n % 4]);
        CopyText(item.label, kLabelChars, labels[n % 4]);
        ++n;
    }
    CopyText(paths->pageName, kPageNameChars, L"Sample page");
}

void ReadPageName(const std::wstring& page)
{
    std::vector<char> bytes;
    // A page that cannot be read, or that ends before its link records begin, leaves the page name
    // as it was.
    if (ReadWholeFile(page, bytes) && bytes.size() >= kPageRecordsOffset) {
        memcpy(paths->pageName, &bytes[kPageHeaderBytes + kPageSkinBytes], sizeof(paths->pageName));
        // The field in the file may be full to its last character, so the end is forced.
        paths->pageName[kPageNameChars - 1] = 0;
    }
}

int Render(const std::wstring& description, const std::wstring& page, const std::wstring& out, bool hotSpots)
{
    if (!Exists(description)) {
        fprintf(stderr, "skin render: cannot read %s\n", Narrow(description).c_str());
        return 2;
    }
    // The state comes first: the lines below write through paths.
    if (!AllocateShellState())
        return 2;
    shellInstance = GetModuleHandleW(nullptr);
    // Keeps the closing backslash. Without any backslash find_last_of gives npos, and npos + 1 is
    // 0, so the folder is empty.
    std::wstring folder = description.substr(0, description.find_last_of(L'\\') + 1);
    CopyText(paths->programFolder, kTargetChars, folder.c_str());
    // Without a page file the drawing still needs a page to belong to, so it poses as page 1 in
    // the description's folder.
    CopyText(paths->pagePath, kTargetChars, page.empty() ? (folder + L"page01.vpg").c_str() : page.c_str());
    pageNumber = page.empty() ? 1 : PageNumberOfPath(page.c_str());

    ScopedWindowDc screen(nullptr);
    skinDC = CreateCompatibleDC(screen.get());
    mainFontHandle = CreateSkinFont(mainFont);
    smallFontHandle = CreateSkinFont(smallFont);
    pimIcons = ImageList_Create(12, 12, ILC_MASK | ILC_COLOR24, kPimImageCount, 0);
    ReadOwnerName();

    // The parser is given no path, so this one is set before it runs. The bitmap's path follows
    // after it, since BitmapOf needs the bitmap code in skin.
    CopyText(paths->skinTextPath, kTargetChars, description.c_str());
    char code[2];
    bool hasCode;
    ParseSkinDescription(code, hasCode);
    CopyText(paths->skinBitmapPath, kTargetChars, BitmapOf(description, skin).c_str());
    if (!LoadSkinBitmap()) {
        const std::wstring bitmap = paths->skinBitmapPath;
        fprintf(stderr, "skin render: cannot load the bitmap %s: %s\n", Narrow(bitmap).c_str(),
                Exists(bitmap) ? DamageOf(bitmap).c_str() : "it is missing");
        return 2;
    }
    LoadIconStrips();
    LoadSystemImageLists();

    if (page.empty()) {
        FillSampleLinks();
    } else {
        LoadSharedItems();
        // A shared link takes its kind from its target: with one it is drawn as a file link,
        // without one as empty.
        for (int i = 0; i < itemCount; ++i)
            if (itemTable[i].type == SharedLink)
                itemTable[i].kind = itemTable[i].target[0] ? KindFile : KindEmpty;
        // A page without link records is only warned about; the picture is still drawn and the
        // exit status can still be 0.
        if (!LoadLinkRecords(page.c_str()))
            fprintf(stderr, "skin render: %s has no link records\n", Narrow(page).c_str());
        ReadPageName(page);
    }
    // Runs once the targets and kinds are settled, whichever branch supplied them.
    RefreshItemIcons(-1);

    ScopedMemoryDc canvas(CreateCompatibleDC(screen.get()));
    ScopedBitmap picture(CreateCompatibleBitmap(screen.get(), kScreenWidth, kWorkAreaHeight));
    showHotSpots = hotSpots;
    {
        ScopedSelect drawing(canvas.get(), picture.get());
        PaintPage(canvas.get());
    }
    // Read back once the bitmap is no longer selected into the canvas.
    if (!WriteBitmapFile(out, canvas.get(), picture.get(), kScreenWidth, kWorkAreaHeight)) {
        fprintf(stderr, "skin render: cannot write %s\n", Narrow(out).c_str());
        return 2;
    }
    return 0;
}

int Usage()
{
    fprintf(stderr,
            "usage: skintool check FILE.txt\n"
            "       skintool render FILE.txt [PAGE.vpg] OUT.bmp [--hotspots]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    bool hotSpots = false;
    // The option is taken out wherever it stands, so the number of arguments left tells the forms
    // apart: "render a.txt out.bmp --hotspots" leaves three, and a page file makes it four. With
    // check it is accepted and changes nothing.
    for (auto it = args.begin(); it != args.end();)
        if (*it == L"--hotspots") {
            hotSpots = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    if (args.size() == 2 && args[0] == L"check")
        return Check(args[1]);
    if (args.size() == 3 && args[0] == L"render")
        return Render(args[1], L"", args[2], hotSpots);
    if (args.size() == 4 && args[0] == L"render")
        return Render(args[1], args[2], args[3], hotSpots);
    return Usage();
}
