// The button mapper: its keys, labels and picker starts on their own, and its
// dialog run in-process with its real template against the test device's
// registry (every HardIcon key it touches is put back afterwards).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "button_mappings.h"
#include "buttons_dialog.h"
#include "modal_driver.h"
#include "caption_ok_box.h"
#include "file_picker.h"
#include "resource.h"

using modal::ItemText;

namespace {

// Keys, labels and picker starts

TEST(ButtonRows, KeysFollowTheRowsWithTheRocketButtonFirst)
{
    // The key number is not the row number: row 0 is key 07, and each later row is one ahead of
    // its key, so row 3 is key 02.
    const wchar_t* const expected[] = {L"07", L"00", L"01", L"02", L"03", L"04", L"05", L"06"};
    for (int row = 0; row < buttons::kRows; ++row)
        EXPECT_EQ(buttons::HardIconKey(row), std::wstring(L"SOFTWARE\\Casio\\COShell\\HardIcon\\") + expected[row]);
    // A row just past either end gives an empty name rather than a key path.
    EXPECT_EQ(buttons::HardIconKey(8), L"");
    EXPECT_EQ(buttons::HardIconKey(-1), L"");
}

// The name is taken alone only when a folder stands before it. In "\menu.exe" the only backslash
// is the leading one, so the whole text stays, and a path that ends in a backslash has an empty
// name. The cut counts what is shown: 60 n's become 49, but with the leading backslash kept only
// 48 n's remain after it.
TEST(ButtonRows, LabelIsTheFileNameOrTheWholePathCutTo49Characters)
{
    const std::wstring longName(60, L'n');
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\\Program Disk\\clock.exe", L"clock.exe"},
        {L"Program Disk\\ControlPanel.exe", L"ControlPanel.exe"},
        {L"\\menu.exe", L"\\menu.exe"},
        {L"menu.exe", L"menu.exe"},
        {L"", L""},
        {L"\\a\\" + longName, longName.substr(0, 49)},
        {L"\\" + longName, (L"\\" + longName).substr(0, 49)},
        {L"\\folder\\", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buttons::DisplayNameOf(c.first.c_str()), c.second) << c.first;
}

// The folder gets a leading backslash when the stored path lacks one. A path without a folder part
// is not split: "menu.exe" gives "\menu.exe" as both folder and file name, and an empty path gives
// the root for both.
TEST(ButtonRows, PickerStartsInTheStoredFolderWithTheStoredName)
{
    struct Case {
        const wchar_t* stored;
        const wchar_t* folder;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {L"\\Program Disk\\clock.exe", L"\\Program Disk", L"clock.exe"},
        {L"Program Disk\\ControlPanel.exe", L"\\Program Disk", L"ControlPanel.exe"},
        {L"", L"\\", L"\\"},
        {L"\\menu.exe", L"\\menu.exe", L"\\menu.exe"},
        {L"menu.exe", L"\\menu.exe", L"\\menu.exe"},
        {L"\\Nand Disk\\Program Files\\x.exe", L"\\Nand Disk\\Program Files", L"x.exe"},
    };
    for (const Case& c : cases) {
        const buttons::PickerStart start = buttons::PickerStartOf(c.stored);
        EXPECT_EQ(start.folder, c.folder) << c.stored;
        EXPECT_EQ(start.fileName, c.fileName) << c.stored;
    }
}

// The registry

// Remembers the "File" value of every hard icon's key (and whether the key was
// there) and puts all of it back when it goes.
class HardIconKeysGuard {
public:
    HardIconKeysGuard()
    {
        for (int row = 0; row < buttons::kRows; ++row) {
            Saved& saved = saved_[row];
            HKEY key = nullptr;
            // This result is kept apart from the value's, because the destructor treats an absent
            // key differently from a key without a "File" value.
            saved.keyExisted =
                RegOpenKeyExW(HKEY_LOCAL_MACHINE, buttons::HardIconKey(row).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
            if (!saved.keyExisted)
                continue;
            DWORD bytes = 0;
            // The first query asks only for the type and the size in bytes, so the second can read
            // a value of any length into a buffer that fits it.
            if (RegQueryValueExW(key, L"File", nullptr, &saved.type, nullptr, &bytes) == ERROR_SUCCESS) {
                saved.data.resize(bytes);
                saved.hadValue = RegQueryValueExW(key, L"File", nullptr, &saved.type, saved.data.data(), &bytes) ==
                                 ERROR_SUCCESS;
                // The second query sets bytes to what it really delivered, and the buffer follows
                // it so that exactly this many bytes are written back.
                saved.data.resize(bytes);
            }
            RegCloseKey(key);
        }
    }
    ~HardIconKeysGuard()
    {
        for (int row = 0; row < buttons::kRows; ++row) {
            const Saved& saved = saved_[row];
            const std::wstring name = buttons::HardIconKey(row);
            if (!saved.keyExisted) {
                // The key was absent at the start, so it goes again if the test created it. If it
                // is still absent the call merely fails, which changes nothing.
                RegDeleteKeyW(HKEY_LOCAL_MACHINE, name.c_str());
                continue;
            }
            HKEY key = nullptr;
            // Creating opens the key when it exists and makes it anew when the test removed it, so
            // both cases end with a handle to restore through.
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                continue;
            // The saved type and raw bytes go back unchanged. Where there was a key but no value,
            // one added by the test is deleted.
            if (saved.hadValue)
                RegSetValueExW(key, L"File", 0, saved.type, saved.data.data(), static_cast<DWORD>(saved.data.size()));
            else
                RegDeleteValueW(key, L"File");
            RegCloseKey(key);
        }
    }
    // A copy would write the saved values back a second time, whenever its own destructor ran.
    HardIconKeysGuard(const HardIconKeysGuard&) = delete;
    HardIconKeysGuard& operator=(const HardIconKeysGuard&) = delete;

private:
    // The two flags tell three states apart: no key, a key without the value, and a key with it.
    // The data is raw bytes, so a text without a terminator also survives the round trip.
    struct Saved {
        bool keyExisted = false;
        bool hadValue = false;
        DWORD type = REG_SZ;
        std::vector<BYTE> data;
    };
    Saved saved_[buttons::kRows];
};

// Makes the key when it is missing. The caller owns the returned handle and must close it, and
// checks it for null before use.
HKEY OpenOrCreate(int row)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, buttons::HardIconKey(row).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    return key;
}

void Store(int row, const std::wstring& path)
{
    HKEY key = OpenOrCreate(row);
    ASSERT_NE(key, nullptr);
    // The size is in bytes and includes the terminator: "\x.exe" has 6 units, so 14 bytes are
    // stored.
    RegSetValueExW(key, L"File", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Raw bytes as the value, to store texts without a terminator.
void StoreBytes(int row, const void* bytes, DWORD size)
{
    HKEY key = OpenOrCreate(row);
    ASSERT_NE(key, nullptr);
    RegSetValueExW(key, L"File", 0, REG_SZ, static_cast<const BYTE*>(bytes), size);
    RegCloseKey(key);
}

// Leaves a key without a value, creating the key if need be, which is a different starting state
// from the one RemoveKey leaves.
void RemoveValue(int row)
{
    HKEY key = OpenOrCreate(row);
    ASSERT_NE(key, nullptr);
    RegDeleteValueW(key, L"File");
    RegCloseKey(key);
}

void RemoveKey(int row)
{
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, buttons::HardIconKey(row).c_str());
}

// The stored value: its bytes, or none when there is no key or value.
struct Stored {
    bool present = false;
    std::vector<BYTE> bytes;
    // Comparing the flag as well keeps a missing value distinct from a value of zero bytes.
    bool operator==(const Stored& other) const { return present == other.present && bytes == other.bytes; }
};

// Opens the key without creating it, so looking never changes what a test is checking. A missing
// key and a missing value both come back as not present. The bytes are returned raw, so a
// comparison also notices a lost terminator or a cut text.
Stored Read(int row)
{
    Stored stored;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, buttons::HardIconKey(row).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return stored;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, L"File", nullptr, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
        stored.bytes.resize(bytes);
        stored.present =
            RegQueryValueExW(key, L"File", nullptr, nullptr, stored.bytes.data(), &bytes) == ERROR_SUCCESS;
        stored.bytes.resize(bytes);
    }
    RegCloseKey(key);
    return stored;
}

// A text as RegSetValueExW stores it: its units and the terminator.
Stored AsStored(const std::wstring& text)
{
    Stored stored;
    stored.present = true;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    stored.bytes.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
    return stored;
}

class ButtonsRegistryTest : public ::testing::Test {
protected:
    // Each test gets a fresh fixture, so the keys are saved before its body runs and put back
    // after it, even when a fatal assertion ends the body early.
    HardIconKeysGuard guard;
};

TEST_F(ButtonsRegistryTest, RowsAreReadAndWrittenAsFileValues)
{
    Store(0, L"\\Program Disk\\rocket.exe");
    Store(1, L"\\Nand Disk\\calendar.exe");
    wchar_t path[buttons::kPathCount] = {};
    ASSERT_EQ(buttons::ReadMapping(0, path), buttons::ReadResult::Read);
    EXPECT_STREQ(path, L"\\Program Disk\\rocket.exe");
    ASSERT_EQ(buttons::ReadMapping(1, path), buttons::ReadResult::Read);
    EXPECT_STREQ(path, L"\\Nand Disk\\calendar.exe");

    EXPECT_TRUE(buttons::WriteMapping(1, L"\\windows\\notepad.exe"));
    EXPECT_EQ(Read(1), AsStored(L"\\windows\\notepad.exe"));
    // The row next to the written one must keep its value, which shows that the write went to the
    // right key.
    EXPECT_EQ(Read(0), AsStored(L"\\Program Disk\\rocket.exe"));
    // An empty path is stored as a text holding just the terminator, 2 bytes; the value is not
    // deleted.
    EXPECT_TRUE(buttons::WriteMapping(1, L""));
    EXPECT_EQ(Read(1), AsStored(L""));
}

TEST_F(ButtonsRegistryTest, AMissingKeyOrValueReadsNothingAndAMissingKeyIsNotCreated)
{
    RemoveValue(2);
    RemoveKey(3);
    // The buffer starts with a known text so that a read which finds nothing can be shown to leave
    // it alone.
    wchar_t path[buttons::kPathCount] = L"kept";
    EXPECT_EQ(buttons::ReadMapping(2, path), buttons::ReadResult::Missing);
    EXPECT_EQ(buttons::ReadMapping(3, path), buttons::ReadResult::Missing);
    EXPECT_STREQ(path, L"kept");
    EXPECT_FALSE(buttons::WriteMapping(3, L"\\x.exe"));
    EXPECT_FALSE(Read(3).present);
    HKEY key = nullptr;
    // Read cannot tell a missing key from a missing value, so the key itself is opened to prove
    // that the failed write did not create it.
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, buttons::HardIconKey(3).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(ButtonsRegistryTest, ValuesThatDoNotFitTheBufferAreNotCut)
{
    // The eight units past the real buffer size hold '#', so a write beyond the end shows up in
    // the checks below.
    wchar_t path[buttons::kPathCount + 8];
    std::fill(std::begin(path), std::end(path), L'#');
    // 259 units and the terminator fit exactly.
    const std::wstring fits = L"\\" + std::wstring(258, L'f');
    Store(4, fits);
    ASSERT_EQ(buttons::ReadMapping(4, path), buttons::ReadResult::Read);
    EXPECT_EQ(std::wstring(path), fits);

    // 260 units need a 261st for the terminator; 300 units are far beyond.
    for (size_t length : {260u, 300u}) {
        std::fill(std::begin(path), std::end(path), L'#');
        // The backslash counts towards the length, hence one x fewer: 260 is the backslash and 259
        // x's.
        Store(4, L"\\" + std::wstring(length - 1, L'x'));
        EXPECT_EQ(buttons::ReadMapping(4, path), buttons::ReadResult::TooLong) << length;
        // An unchanged first unit shows that a value that is too long leaves the buffer alone
        // instead of giving a shortened path.
        EXPECT_EQ(path[0], L'#') << length;
        EXPECT_EQ(path[buttons::kPathCount], L'#') << "written past the buffer";
    }

    // A stored text without its terminator gets one.
    const wchar_t bare[] = {L'\\', L'a', L'.', L'e', L'x', L'e'};
    // sizeof(bare) is 12 bytes, the six units alone, so the value in the registry really ends
    // without a terminator.
    StoreBytes(4, bare, sizeof(bare));
    ASSERT_EQ(buttons::ReadMapping(4, path), buttons::ReadResult::Read);
    EXPECT_STREQ(path, L"\\a.exe");
    // So does one of 260 units without a terminator, which does not fit.
    const std::wstring full(260, L'z');
    StoreBytes(4, full.c_str(), 260 * sizeof(wchar_t));
    std::fill(std::begin(path), std::end(path), L'#');
    EXPECT_EQ(buttons::ReadMapping(4, path), buttons::ReadResult::TooLong);
    EXPECT_EQ(path[buttons::kPathCount], L'#');
}

// The dialog

std::vector<std::wstring> ComboTexts(HWND dialog, int id)
{
    return modal::ComboTexts(GetDlgItem(dialog, id));
}

class ButtonsDialogTest : public ButtonsRegistryTest {
protected:
    // The test device's hard icons as a user might have them, one row of each
    // stored-path shape.
    void StoreShapes()
    {
        Store(0, L"\\Program Disk\\clock.exe");
        Store(1, L"Program Disk\\ControlPanel.exe");
        Store(2, L"");
        Store(3, L"\\menu.exe");
        Store(4, L"menu.exe");
        // The name is 64 units long, 60 L's and ".exe", so its label has to be cut at 49.
        Store(5, L"\\Nand Disk\\" + std::wstring(60, L'L') + L".exe");
        // The key stays but has no value, unlike row 2, whose value exists and is empty. Both show
        // an empty label, and they differ only in the registry.
        RemoveValue(6);
        Store(7, L"\\windows\\notepad.exe");
    }

    // The label ids run on from IDC_BUTTONS_LABEL0, one for each row, so the row serves as the
    // offset.
    std::vector<std::wstring> Labels(HWND window)
    {
        std::vector<std::wstring> labels;
        for (int row = 0; row < buttons::kRows; ++row)
            labels.push_back(ItemText(window, IDC_BUTTONS_LABEL0 + row));
        return labels;
    }

    // Opens the row's picker, hands it to look, then cancels it.
    void LookAtPicker(HWND window, int row, const std::function<void(HWND picker)>& look)
    {
        modal::PostClick(window, IDC_BUTTONS_PICK0 + row);
        HWND picker = modal::WaitForOwned(window);
        ASSERT_NE(picker, nullptr) << row;
        look(picker);
        modal::Answer(picker, IDCANCEL);
        ASSERT_TRUE(modal::WaitClosed(picker));
        // The picker's window is gone before the dialog's handler has finished with its result. A
        // sent message is handled only once the dialog's thread takes messages again, so when this
        // returns the handler is through and the label and path can be checked.
        SendMessageW(window, WM_NULL, 0, 0);
    }

    // Picks a file by typing its path into the row's picker.
    void PickPath(HWND window, int row, const std::wstring& path)
    {
        modal::PostClick(window, IDC_BUTTONS_PICK0 + row);
        HWND picker = modal::WaitForOwned(window);
        ASSERT_NE(picker, nullptr) << row;
        // The text goes straight into the name field, so the file need not be in the folder the
        // picker started in.
        SetWindowTextW(GetDlgItem(picker, picker::kNameEdit), path.c_str());
        modal::Answer(picker, IDOK);
        ASSERT_TRUE(modal::WaitClosed(picker)) << "the picker refused " << std::string(path.begin(), path.end());
        // Waits for the dialog to take over the picked path, as in LookAtPicker, before the caller
        // reads the label.
        SendMessageW(window, WM_NULL, 0, 0);
    }

    // Accepts the dialog and answers the question whether to flush.
    void AcceptAnswering(HWND window, int answer)
    {
        // Posted, since a sent IDOK would not return until the question is answered, and answering
        // it is this thread's own job.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        HWND box = modal::WaitForOwned(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(modal::MessageText(box), L"Make changes permanent?");
        EXPECT_EQ(modal::TextOf(box), L"Button Mapper");
        // There is no wait for the box here: RunDialog waits for the dialog itself to close once
        // the driving steps are done.
        modal::Answer(box, answer);
    }

    // Built anew for each test, after the guard in the base class, and destroyed before the guard
    // restores the keys.
    ButtonsDialog dialog;
};

TEST_F(ButtonsDialogTest, ShowsEachRowsFileNameLevelWithItsPicture)
{
    StoreShapes();
    modal::RunDialog(dialog, [&](HWND window) {
        EXPECT_EQ(modal::TextOf(window), L"Карта кнопок");
        // In row order: row 2 is stored empty and row 6 has no value, yet both labels are empty,
        // and row 5 shows 49 of its 60 L's.
        const std::vector<std::wstring> expected = {
            L"clock.exe", L"ControlPanel.exe", L"", L"\\menu.exe", L"menu.exe",
            std::wstring(49, L'L'), L"", L"notepad.exe"};
        EXPECT_EQ(Labels(window), expected);
        for (int row = 0; row < buttons::kRows; ++row) {
            for (int id : {IDC_BUTTONS_LABEL0 + row, IDC_BUTTONS_PICK0 + row}) {
                RECT r = {};
                GetWindowRect(GetDlgItem(window, id), &r);
                // GetWindowRect gives screen coordinates. Passing the rectangle as two points
                // turns both corners into the dialog's client coordinates, so the numbers below do
                // not depend on where the dialog opened.
                MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
                // Rows are 32 pixels apart, like the pictures. For row 3 the controls span 106 to
                // 126 and its picture, starting at 4 + 96, spans 100 to 132, which leaves 6 pixels
                // above and below.
                EXPECT_EQ(r.top, 32 * row + 10) << id;
                EXPECT_EQ(r.bottom - r.top, 20) << id;
                // The comparison relies on the label ids lying below the picker ids. A label ends
                // at 40 + 155 = 195, 5 pixels before its button.
                EXPECT_EQ(r.left, id < IDC_BUTTONS_PICK0 ? 40 : 200) << id;
                EXPECT_EQ(r.right - r.left, id < IDC_BUTTONS_PICK0 ? 155 : 30) << id;
            }
        }
        // The picture keeps the bitmap's size: eight 32 x 32 pictures.
        RECT picture = {};
        GetWindowRect(GetDlgItem(window, IDC_BUTTONS_PICTURE), &picture);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&picture), 2);
        EXPECT_EQ(picture.left, 4);
        EXPECT_EQ(picture.top, 4);
        EXPECT_EQ(picture.right - picture.left, 32);
        EXPECT_EQ(picture.bottom - picture.top, 256);
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(ButtonsDialogTest, ThePickerStartsWhereTheStoredPathPoints)
{
    StoreShapes();
    modal::RunDialog(dialog, [&](HWND window) {
        // Row 1 is stored without a leading backslash, so this also checks that the picker is
        // given a folder counted from the root.
        LookAtPicker(window, 1, [](HWND picker) {
            EXPECT_EQ(modal::TextOf(picker), L"File Name");
            EXPECT_EQ(ComboTexts(picker, picker::kTypeCombo),
                      (std::vector<std::wstring>{L"Any (*.*)", L"Program (*.exe)", L"Web (*.html)"}));
            EXPECT_EQ(SendDlgItemMessageW(picker, picker::kTypeCombo, CB_GETCURSEL, 0, 0), 0);
            EXPECT_EQ(picker::NormalisePath(modal::ItemText(picker, picker::kFolderCombo)), L"\\Program Disk");
            EXPECT_EQ(modal::ItemText(picker, picker::kNameEdit), L"ControlPanel.exe");
        });
        // An empty row starts at the root (the picker shows no name for the
        // lone backslash it is given as the file name).
        LookAtPicker(window, 2, [](HWND picker) {
            EXPECT_EQ(modal::ItemText(picker, picker::kFolderCombo), L"\\");
        });
        // Row 0 comes after two other pickers, so its folder and name must come from its own path
        // and not from the last picker shown.
        LookAtPicker(window, 0, [](HWND picker) {
            EXPECT_EQ(picker::NormalisePath(modal::ItemText(picker, picker::kFolderCombo)), L"\\Program Disk");
            EXPECT_EQ(modal::ItemText(picker, picker::kNameEdit), L"clock.exe");
        });
        // A cancelled picker leaves the row as it was.
        EXPECT_EQ(ItemText(window, IDC_BUTTONS_LABEL0 + 1), L"ControlPanel.exe");
        // The dialog keeps the stored path exactly, without the leading backslash that the
        // picker's folder was given; only the label is shortened.
        EXPECT_STREQ(dialog.buttonPaths[1], L"Program Disk\\ControlPanel.exe");
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(ButtonsDialogTest, AcceptingWritesEveryRowAndAPickedProgram)
{
    StoreShapes();
    const std::wstring tooLong = L"\\" + std::wstring(300, L'x');
    // Replaces row 4 of the shapes with a path of 301 units, more than the 260 the row's buffer
    // holds with its terminator.
    Store(4, tooLong);
    const INT_PTR result = modal::RunDialog(dialog, [&](HWND window) {
        PickPath(window, 2, L"\\windows\\notepad.exe");
        EXPECT_EQ(ItemText(window, IDC_BUTTONS_LABEL0 + 2), L"notepad.exe");
        // Nothing is written before accept.
        EXPECT_EQ(Read(2), AsStored(L""));
        // Answering No still ends the dialog with IDOK and leaves the rows written, as the checks
        // below show; the answer does not undo the accept.
        AcceptAnswering(window, IDNO);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Read(0), AsStored(L"\\Program Disk\\clock.exe"));
    EXPECT_EQ(Read(1), AsStored(L"Program Disk\\ControlPanel.exe"));
    EXPECT_EQ(Read(2), AsStored(L"\\windows\\notepad.exe"));
    EXPECT_EQ(Read(3), AsStored(L"\\menu.exe"));
    // A value too long for the row's buffer is kept as it is, not cut.
    EXPECT_EQ(Read(4), AsStored(tooLong));
    EXPECT_EQ(Read(5), AsStored(L"\\Nand Disk\\" + std::wstring(60, L'L') + L".exe"));
    // A key without a value gets an empty one.
    EXPECT_EQ(Read(6), AsStored(L""));
    EXPECT_EQ(Read(7), AsStored(L"\\windows\\notepad.exe"));
}

// The dialog has no OK button: the OK box in its caption accepts it, as on the
// device, when the stylus is lifted on the box, and not when it slides off.
TEST_F(ButtonsDialogTest, TheCaptionOkBoxAcceptsWhenLiftedOnIt)
{
    StoreShapes();
    struct Case {
        bool liftedOnTheBox;
        INT_PTR result;
    } cases[] = {{true, IDOK}, {false, IDCANCEL}};
    for (const Case& c : cases) {
        // Each pass uses its own dialog object instead of the fixture's, so nothing from the
        // accepted run reaches the cancelled one.
        ButtonsDialog tried;
        const INT_PTR result = modal::RunDialog(tried, [&](HWND window) {
            ASSERT_TRUE(CaptionOkBox::Wanted(window));
            RECT box = CaptionOkBox::Place(window);
            RECT frame = {};
            GetWindowRect(window, &frame);
            // The box's place is relative to the window's top left corner, so the frame's position
            // is added to get the screen point that a non-client mouse message carries.
            const POINT centre = {frame.left + (box.left + box.right) / 2, frame.top + (box.top + box.bottom) / 2};
            SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(centre.x, centre.y));
            POINT lift = centre;
            if (!c.liftedOnTheBox)
                lift.y += 100;  // into the dialog's rows
            // Unlike the press, the move and the release carry client coordinates. The caption
            // lies above the client area, so a lift on the box has a negative y: -10 travels as
            // 0xFFF6 and has to be read back as a signed value.
            ScreenToClient(window, &lift);
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(lift.x, lift.y));
            // This is sent, and the question is looked for only after it returns. The lift must
            // therefore not open the question inside this message, or the driver would be stuck
            // behind the box it has to answer.
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(lift.x, lift.y));
            if (c.liftedOnTheBox) {
                HWND question = modal::WaitForOwned(window);
                ASSERT_NE(question, nullptr);
                EXPECT_EQ(modal::MessageText(question), L"Make changes permanent?");
                modal::Answer(question, IDNO);
            } else {
                // Sliding off leaves the dialog open, so it is cancelled here, and IDCANCEL as the
                // result shows that the lift did not accept it.
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
        EXPECT_EQ(result, c.result) << c.liftedOnTheBox;
    }
}

TEST_F(ButtonsDialogTest, AMissingKeyIsNotCreatedOnAccept)
{
    StoreShapes();
    // Must follow StoreShapes, because Store creates any key that is missing.
    RemoveKey(3);
    const INT_PTR result = modal::RunDialog(dialog, [&](HWND window) {
        EXPECT_EQ(ItemText(window, IDC_BUTTONS_LABEL0 + 3), L"");
        AcceptAnswering(window, IDYES);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(Read(3).present);
    EXPECT_EQ(Read(1), AsStored(L"Program Disk\\ControlPanel.exe"));
}

TEST_F(ButtonsDialogTest, CancelAfterAPickWritesNothing)
{
    StoreShapes();
    std::vector<Stored> before;
    // Row 6 has no value at this point, so the comparison at the end also fails if cancelling
    // leaves an empty value there.
    for (int row = 0; row < buttons::kRows; ++row)
        before.push_back(Read(row));
    const INT_PTR result = modal::RunDialog(dialog, [&](HWND window) {
        PickPath(window, 0, L"\\windows\\notepad.exe");
        EXPECT_EQ(ItemText(window, IDC_BUTTONS_LABEL0), L"notepad.exe");
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    for (int row = 0; row < buttons::kRows; ++row)
        EXPECT_EQ(Read(row), before[row]) << row;
}

}  // namespace
