// The home screen's paths, its skin in the item table, fonts, icon strips and
// the owner name.
#include <functional>
#include <thread>

#include "canvas.h"
#include "message_box_check.h"
#include "pages.h"
#include "picker_driver.h"
#include "pim_images.h"
#include "shell_fixture.h"
#include "skin.h"
#include "startup.h"
#include "text.h"

namespace {

TEST(StartupPaths, FolderRemapAndCommandLine)
{
    ASSERT_TRUE(AllocateShellState());
    // A module under "\Program Disk\" has that prefix replaced by "\Nand Disk\Program Files\". The
    // command line counts as a page path only from five characters up: "abcd" is ignored, "abcde"
    // is used as it stands. A null, empty or short one gives page01.vpg in the program folder.
    struct Case {
        const wchar_t* module;
        const wchar_t* commandLine;
        const wchar_t* folder;
        const wchar_t* page;
    } cases[] = {
        {L"\\Nand Disk\\Program Files\\VelkMenu\\velkmenu.exe", L"", L"\\Nand Disk\\Program Files\\VelkMenu\\",
         L"\\Nand Disk\\Program Files\\VelkMenu\\page01.vpg"},
        {L"\\Program Disk\\x\\velkmenu.exe", nullptr, L"\\Nand Disk\\Program Files\\x\\",
         L"\\Nand Disk\\Program Files\\x\\page01.vpg"},
        // The check is case-sensitive.
        {L"\\program disk\\x\\velkmenu.exe", L"abcd", L"\\program disk\\x\\", L"\\program disk\\x\\page01.vpg"},
        {L"\\a\\velkmenu.exe", L"abcde", L"\\a\\", L"abcde"},
        {L"\\a\\velkmenu.exe", L"\\Storage Card\\set\\page03.vpg", L"\\a\\", L"\\Storage Card\\set\\page03.vpg"},
    };
    for (const Case& c : cases) {
        InitialisePaths(c.module, c.commandLine);
        EXPECT_STREQ(paths->programFolder, c.folder) << c.module;
        EXPECT_STREQ(paths->pagePath, c.page) << c.module;
    }
    // Whatever the command line holds, the path stays inside its buffer.
    std::wstring huge(500, L'x');
    // The remap lengthens the text, as a 14-character prefix becomes one of 25, so the limit has
    // to hold after the replacement too. The 500-character command line is cut to 119 characters
    // plus the terminator.
    InitialisePaths(std::wstring(L"\\Program Disk\\" + huge).c_str(), huge.c_str());
    EXPECT_EQ(TextLength(paths->pagePath, kTargetChars), 119u);
    EXPECT_LT(TextLength(paths->programFolder, kTargetChars), 120u);
    FreeShellState();
}

// The question at start-up (the stylus held down) whether to initialise the
// page files keeps to the screen, above other windows, with its three
// answers; Cancel starts the home screen and deletes nothing.
TEST(StartupQuestion, InitialisePagesKeepsToTheScreen)
{
    // Taken before the driver starts, because the question belongs to the thread that asks it; the
    // same call inside the lambda would give the driver's own id.
    const DWORD thread = GetCurrentThreadId();
    HWND shown = nullptr;
    std::wstring text;
    bool fits = false, topmost = false, answers = false;
    std::string why;
    // AskInitialisePages does not return until it is answered, so a second thread has to find the
    // box, record what it sees and press Cancel.
    std::thread driver([&] {
        HWND box = nullptr;
        if (!modal::WaitFor([&] { return (box = modal::FindDialog(thread, L"Velk Menu II")) != nullptr; }))
            return;
        shown = box;
        text = boxcheck::TextOf(box);
        const testing::AssertionResult check = boxcheck::FitsTheScreen(box);
        fits = check;
        why = check.message();
        topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        answers = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && GetDlgItem(box, IDCANCEL);
        // Posted rather than sent, so the driver does not wait for the box to handle the click.
        // Everything about the box is read before this, while its window still exists.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const bool stop = AskInitialisePages();
    // The driver writes the captured locals without a lock. Only after the join may this thread
    // read them.
    driver.join();
    // A null handle means the driver gave up waiting, and then none of the values below was filled
    // in.
    ASSERT_NE(nullptr, shown) << "the question showed";
    EXPECT_EQ(L"Do you want to initialize the page files?\n\"No\" aborts the application.", text);
    EXPECT_TRUE(fits) << why;
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(answers) << "Yes, No and Cancel";
    EXPECT_FALSE(stop) << "Cancel goes on with the start";
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SkinInTable : public ShellTest {};

TEST_F(SkinInTable, ItemsTakeTheirSlotsInDescriptionOrder)
{
    // Set before parsing, because the parser picks the kind from whether the item's slot already
    // holds a target.
    CopyText(textPool->targets[31], kTargetChars, L"\\shared.exe");
    // Page items count up from slot 0 and shared items (07) from slot 30, each on its own counter.
    // The widget takes no number, so the sixth line gets page slot 2 and not 3.
    InstallDefaultSkin({
        "07,1,2,000,000,010,010,000,000",  // shared slot 30, empty: kind 0
        "00,1,4,010,000,020,010,000,000",  // page slot 0
        "04,1,0,020,000,030,010,000,000,03",  // page slot 1, code "03"
        "07,1,2,030,000,040,010,000,000",  // shared slot 31, holds a target: kind 1
        "31,0,0,040,000,050,010,001,001",  // widget: no slot
        "03,1,0,050,000,060,010,000,000,\"\\windows\\calc.exe\"*",
    });
    CopyText(paths->skinTextPath, kTargetChars, Path(L"default00.txt").c_str());
    char code[2];
    // Starts as true so that the false expected below can only come from the parser.
    bool hasCode = true;
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    EXPECT_FALSE(hasCode);
    ASSERT_EQ(itemCount, 6);
    EXPECT_EQ(itemTable[0].target, textPool->targets[30]);
    EXPECT_EQ(itemTable[0].kind, KindEmpty);
    EXPECT_EQ(itemTable[1].target, textPool->targets[0]);
    EXPECT_EQ(itemTable[2].target, textPool->targets[1]);
    EXPECT_STREQ(itemTable[2].target, L"03");
    EXPECT_EQ(itemTable[3].target, textPool->targets[31]);
    EXPECT_EQ(itemTable[3].kind, KindFile);
    EXPECT_EQ(itemTable[4].target, nullptr);
    // Label and target share one slot number, so this item's label is also at index 2.
    EXPECT_EQ(itemTable[5].label, textPool->labels[2]);
    EXPECT_STREQ(itemTable[5].target, L"\\windows\\calc.exe");
    // The fourth to seventh fields are left, top, right and bottom: 010,000,020,010 gives left 10
    // and bottom 10.
    EXPECT_EQ(itemTable[1].rect.left, 10);
    EXPECT_EQ(itemTable[1].rect.bottom, 10);
}

TEST_F(SkinInTable, ItemsBeyondTheTextSlotsDoNothing)
{
    std::vector<std::string> lines;
    // There are 30 page slots, so two of these 32 links find none left.
    for (int i = 0; i < 32; ++i)
        lines.push_back("00,1,4,000,000,010,010,000,000");
    // The star goes on the last line only, where the description ends.
    for (int i = 0; i < 8; ++i)
        lines.push_back(i == 7 ? "07,1,2,000,000,010,010,000,000*" : "07,1,2,000,000,010,010,000,000");
    InstallDefaultSkin(lines);
    CopyText(paths->skinTextPath, kTargetChars, Path(L"default00.txt").c_str());
    char code[2];
    bool hasCode;
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    ASSERT_EQ(itemCount, 40);
    EXPECT_EQ(itemTable[29].type, Link);
    EXPECT_EQ(itemTable[29].target, textPool->targets[29]);
    // A link without a slot stays in the table, so later items keep their index, but it changes
    // type and has a null target. It does not spill into shared slot 30, which still goes to the
    // first shared item, number 32.
    EXPECT_EQ(itemTable[30].type, InertHotSpot);
    EXPECT_EQ(itemTable[30].target, nullptr);
    EXPECT_EQ(itemTable[32].target, textPool->targets[30]);

    // Such a page still loads and saves: the links with slots keep their records.
    LoadPage();
    itemTable[29].kind = KindFile;
    CopyText(itemTable[29].target, kTargetChars, L"\\last.exe");
    SavePage();
    // The file holds one record for each of the 30 page slots; neither the two inert items nor the
    // eight shared ones add to it.
    EXPECT_EQ(ReadBytes(paths->pagePath).size(), kPageRecordsOffset + 30 * kPageRecordBytes);
}

TEST_F(SkinInTable, MissingDescriptionResetsOnlyTypesKindsAndTabs)
{
    // The ampersand ends the items; the code line and then one tab rectangle follow it.
    InstallDefaultSkin({"00,1,4,010,020,030,040,000,000&", "03", "000,000,010,010,000,000*"});
    CopyText(paths->skinTextPath, kTargetChars, Path(L"default00.txt").c_str());
    char code[2];
    bool hasCode;
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    EXPECT_TRUE(hasCode);
    EXPECT_EQ(skin.tabCount, 1);
    // Set by hand so that the 0 expected after the failed parse shows a real reset.
    itemTable[0].kind = KindFile;
    CopyText(paths->skinTextPath, kTargetChars, Path(L"missing.txt").c_str());
    EXPECT_FALSE(ParseSkinDescription(code, hasCode));
    // The count and the rectangles survive a failed parse, so code that carries on after false
    // still finds the old item here, with its right edge at 30 but its kind cleared.
    EXPECT_EQ(itemCount, 1);
    EXPECT_EQ(itemTable[0].kind, 0);
    EXPECT_EQ(itemTable[0].rect.right, 30);
    EXPECT_EQ(skin.tabCount, 0);
    EXPECT_EQ(skin.tabs[0].right, 0);
}

TEST_F(SkinInTable, FontsAreMadeAgainOnlyWhenTheirShapeChanges)
{
    CopyText(paths->skinTextPath, kTargetChars, Path(L"default00.txt").c_str());
    char code[2];
    bool hasCode;
    InstallDefaultSkin({"00,1,4,010,020,030,040,000,000*"});
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    // Kept only to compare with the handles after each parse; the fonts still belong to the shell.
    HFONT main = mainFontHandle;
    HFONT small = smallFontHandle;
    ASSERT_NE(main, nullptr);

    // A font field of 002 changes the last digit of both codes, giving 0x6C2 and 0x282. That digit
    // is not part of the shape, so the existing handles must stay.
    WriteText(Path(L"default00.txt"), Description({"00,1,4,010,020,030,040,000,000*"}, "002"));
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    EXPECT_EQ(mainFontHandle, main);
    EXPECT_EQ(smallFontHandle, small);
    EXPECT_EQ(mainFont, 0x6C2);
    EXPECT_EQ(smallFont, 0x282);

    WriteText(Path(L"default00.txt"), Description({"00,1,4,010,020,030,040,000,000*"}, "7C0,2A0"));
    ASSERT_TRUE(ParseSkinDescription(code, hasCode));
    EXPECT_NE(mainFontHandle, main);
    LOGFONTW font;
    GetObjectW(mainFontHandle, sizeof(font), &font);
    // GDI reads a negative height as the height of the characters, not of the whole line cell.
    EXPECT_EQ(font.lfHeight, -15);
    EXPECT_EQ(font.lfWeight, 800);
    GetObjectW(smallFontHandle, sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -10);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_FALSE(font.lfItalic);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
}

// The colour in the middle of a PIM icon or a task-bar icon, drawn on white.
COLORREF CentreColour(HIMAGELIST list, HICON icon)
{
    // Parts that an icon's mask leaves out stay white, so the strip's own colour comes back only
    // if its picture was really drawn.
    velktest::Canvas canvas(16, 16, RGB(255, 255, 255));
    if (list)
        ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
    else
        DrawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    // This point lies inside both sizes, the 12-pixel PIM icon and the 16-pixel task-bar icon.
    return canvas.At(6, 6);
}

TEST_F(SkinInTable, IconStripsThatCannotBeLoadedGiveTheBuiltInIcons)
{
    InstallDefaultSkin({"00,1,4,010,020,030,040,000,000*"});
    CopyText(paths->skinTextPath, kTargetChars, Path(L"default00.txt").c_str());
    // The list has to exist before LoadIconStrips fills it. The test owns it and destroys it at
    // the end.
    pimIcons = ImageList_Create(12, 12, ILC_MASK | ILC_COLOR24, kPimImageCount, 0);
    ASSERT_NE(pimIcons, nullptr);
    // The checks work only while no built-in icon has this green at the sampled point.
    const COLORREF own = RGB(0, 200, 0);
    const std::wstring strips[] = {Path(L"default81.bmp"), Path(L"default82.bmp")};
    struct Case {
        const char* name;
        std::function<void(const std::wstring&)> make;
        bool shown;  // the skin's own icons are shown
    } cases[] = {
        {"whole strips", [](const std::wstring&) {}, true},
        {"strips cut short",
         [](const std::wstring& path) {
             std::vector<char> bytes = ReadBytes(path);
             // Half the file keeps its beginning but lacks the rest, so a strip that starts
             // properly must still be refused.
             bytes.resize(bytes.size() / 2);
             WriteBytes(path, bytes);
         },
         false},
        {"strips that are no bitmaps", [](const std::wstring& path) { WriteText(path, "not a bitmap"); }, false},
        {"no strips", [](const std::wstring& path) { DeleteFileW(path.c_str()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, since the one before may have cut, overwritten or deleted
        // them. The widths are 14 images of 12 pixels and 2 of 16.
        WriteBitmap(strips[0], 14 * 12, 12, own);
        WriteBitmap(strips[1], 2 * 16, 16, own);
        for (const std::wstring& strip : strips)
            c.make(strip);
        LoadIconStrips();
        // The same list serves all four cases, so each load must replace its images; appending
        // would raise the count.
        EXPECT_EQ(ImageList_GetImageCount(pimIcons), kPimImageCount);
        EXPECT_EQ(CentreColour(pimIcons, nullptr) == own, c.shown);
        for (HICON icon : taskbarIcons) {
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(CentreColour(nullptr, icon) == own, c.shown);
        }
    }
    // These handles are globals, so they are cleared once destroyed and no later test can pick up
    // a dead one.
    ImageList_Destroy(pimIcons);
    pimIcons = nullptr;
    for (HICON& icon : taskbarIcons) {
        DestroyIcon(icon);
        icon = nullptr;
    }
}

TEST(SkinFont, CodesGiveHeightWeightAndItalic)
{
    // In these rows the height is 8 plus the third hex digit from the right: 0x6C0 gives 8 + 6 =
    // 14 and 0x7C0 gives 15. Only 0x0013 is italic.
    struct Case {
        uint16_t code;
        LONG height, weight;
        BYTE italic;
    } cases[] = {{0x6C0, -14, 800, 0}, {0x280, -10, 600, 0}, {0x0013, -8, 200, 1}, {0x7C0, -15, 800, 0}};
    for (const Case& c : cases) {
        HFONT made = CreateSkinFont(c.code);
        LOGFONTW font;
        // GetObjectW returns 0 for a null handle, so this also catches a font that could not be
        // made.
        ASSERT_TRUE(GetObjectW(made, sizeof(font), &font));
        EXPECT_EQ(font.lfHeight, c.height) << c.code;
        EXPECT_EQ(font.lfWeight, c.weight) << c.code;
        EXPECT_EQ(font.lfItalic, c.italic) << c.code;
        DeleteObject(made);
    }
}

// The owner's name lives in the device's control panel key; the test puts its
// own value there and restores what was there before.
class OwnerName : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegCreateKeyExW(HKEY_CURRENT_USER, L"ControlPanel\\Owner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
        // The size goes in as the buffer's capacity and comes back as the value's length, which
        // TearDown needs to write the same bytes again.
        savedSize_ = sizeof(saved_);
        hadValue_ = RegQueryValueExW(key_, L"Owner", nullptr, &savedType_, saved_, &savedSize_) == ERROR_SUCCESS;
    }
    void TearDown() override
    {
        // The saved type goes back with the bytes, as the value may be text or binary. If there
        // was none, the test's value is deleted so that the key again has no owner.
        if (hadValue_)
            RegSetValueExW(key_, L"Owner", 0, savedType_, saved_, savedSize_);
        else
            RegDeleteValueW(key_, L"Owner");
        RegCloseKey(key_);
        ShellTest::TearDown();
    }
    HKEY key_{};
    BYTE saved_[2048];
    DWORD savedSize_{}, savedType_{};
    bool hadValue_{};
};

TEST_F(OwnerName, NameIsTheValuesFirstCharactersCutTo31)
{
    const wchar_t name[] = L"Anna Petrova";
    // The size counts bytes and includes the terminator, as REG_SZ data should.
    RegSetValueExW(key_, L"Owner", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof(name));
    ReadOwnerName();
    EXPECT_STREQ(paths->ownerName, L"Anna Petrova");

    // The device keeps a long binary record whose start is the name.
    std::vector<wchar_t> record(600, L'N');
    // The record is 600 characters with no terminator anywhere, so the end of the name has to come
    // from ReadOwnerName itself.
    RegSetValueExW(key_, L"Owner", 0, REG_BINARY, reinterpret_cast<const BYTE*>(record.data()),
                   static_cast<DWORD>(record.size() * sizeof(wchar_t)));
    ReadOwnerName();
    EXPECT_EQ(std::wstring(paths->ownerName), std::wstring(31, L'N'));

    RegDeleteValueW(key_, L"Owner");
    // The 31 letters from the previous read are still in the buffer, so a missing value must
    // actively empty it.
    ReadOwnerName();
    EXPECT_STREQ(paths->ownerName, L"");
}

}  // namespace
