// The device's own open-file picker (DeviceGetOpenFileName). The desktop's
// GetOpenFileNameW dialog is far wider than the device's 240-pixel screen;
// this one fills the device's work area (240 x 294 at 0,0): a drop-down of the
// current folder and the folders above it, a list of ".." (except at the
// root), the sub-folders and then the files of the chosen type (each group by
// name, ignoring case; hidden entries are not listed), a name field, the type
// drop-down, OK and Cancel. A double tap (or Enter) on a folder opens it, on a
// file chooses it; a single tap on a file puts its name in the name field;
// Backspace in the list goes up. It keeps GetOpenFileNameW's contract for what
// the programs pass in and read back:
//
// - lStructSize: sizeof(OPENFILENAMEW) or the older 76-byte size; lpstrFile
//   and nMaxFile > 0 are required. A request without them returns FALSE at
//   once, without a window.
// - hwndOwner: the picker is modal over it (disabled while the picker shows).
// - lpstrFilter / nFilterIndex: description and pattern pairs ("*.html;*.htm"
//   holds two masks); the index is 1-based (0 or too large means the first)
//   and is written back on OK. Without a filter every file is listed and the
//   index is left alone.
// - Where it starts: the folder of a path held in lpstrFile (so "\menu.exe"
//   starts at the root with "menu.exe" as the name), else lpstrInitialDir,
//   else the device's root "\" (also when the folder named does not exist).
//   A name in lpstrFile goes into the name field and is selected in the list
//   (with the spelling of the entry found); a name with "*" or "?" filters
//   the list instead, as does such a mask typed into the name field.
// - On OK: lpstrFile gets the full device path ("\Nand Disk\x.txt", no drive
//   letter), nFileOffset and nFileExtension its offsets, lpstrFileTitle (when
//   given) the name, cut to nMaxFileTitle. A path that does not fit nMaxFile
//   (with its terminator) is refused with a message and the picker stays
//   open, so that nothing is ever written past the buffer.
// - On Cancel (button, Escape, close box): FALSE, and the request, buffer
//   included, is left exactly as it came.
// - A typed name may be a path, absolute ("\Program Disk\x.exe", also with
//   "C:") or below the current folder ("Letters\a.txt", ".."); a folder's
//   name opens it. OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST: a typed name whose
//   file or folder does not exist is refused with a message. Without them, a
//   name that does not exist is returned as typed (with lpstrDefExt added when
//   the name has no extension). A name with : " < > | (a leading drive aside)
//   is always refused.
// - Shortcuts (".lnk") are files like any other: the picker returns the
//   shortcut itself and never follows it, whether OFN_NODEREFERENCELINKS is
//   given or not. Every other flag, hooks and templates are ignored; one file
//   is chosen at a time.
#include "file_picker.h"

#include <commctrl.h>

#include <algorithm>

#include "device.h"
#include "memory_template.h"
#include "scoped_win.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

using picker::Entry;

enum class Kind { Up, Folder, File };

struct Listed {
    std::wstring name;
    Kind kind;
};

// Posted by the folder drop-down: go to the chain's folder wParam once the
// drop-down has finished its notification.
constexpr UINT kGoToChainFolder = WM_APP + 1;

struct Picker {
    OPENFILENAMEW* request = nullptr;
    std::wstring title;
    std::vector<picker::Filter> filters;
    size_t filterIndex = 0;    // into filters
    std::wstring typedMask;    // a mask typed into the name field, until the type changes
    std::wstring folder;       // the current folder, normalised
    std::vector<std::wstring> chain;  // what the folder drop-down lists
    std::vector<Listed> listed;       // the list's entries, by item index
    std::wstring startName;
    HIMAGELIST images = nullptr;
    HWND dialog = nullptr;
};

// ---------------------------------------------------------------- the template

// Every control is placed in pixels at WM_INITDIALOG.
MemoryDialogTemplate BuildTemplate()
{
    MemoryDialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 160, 196, L"Tahoma", 8);
    t.Add(picker::kFolderCombo, kTemplateComboClass, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, L"");
    t.Add(picker::kList, WC_LISTVIEWW,
          LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER |
              WS_TABSTOP,
          L"");
    t.Add(picker::kNameLabel, kTemplateStaticClass, SS_LEFT | SS_CENTERIMAGE, L"Name:");
    t.Add(picker::kNameEdit, kTemplateEditClass, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, L"");
    t.Add(picker::kTypeLabel, kTemplateStaticClass, SS_LEFT | SS_CENTERIMAGE, L"Type:");
    t.Add(picker::kTypeCombo, kTemplateComboClass, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, L"");
    t.Add(IDOK, kTemplateButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, L"OK");
    t.Add(IDCANCEL, kTemplateButtonClass, BS_PUSHBUTTON | WS_TABSTOP, L"Cancel");
    return t;
}

// ---------------------------------------------------------------- the refusal message

// In the device's own message box, which keeps to its screen and wraps a
// path that has no blanks to break at.
void ShowMessage(HWND owner, const std::wstring& caption, const std::wstring& text)
{
    DeviceMessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- the list's images

void DrawFolder(HDC dc, int x)
{
    ScopedPen pen(CreatePen(PS_SOLID, 1, RGB(160, 112, 16)));
    ScopedBrush tab(CreateSolidBrush(RGB(232, 176, 48)));
    ScopedBrush body(CreateSolidBrush(RGB(255, 212, 96)));
    ScopedSelect penSelected(dc, pen.get());
    {
        ScopedSelect tabSelected(dc, tab.get());
        Rectangle(dc, x + 1, 2, x + 8, 6);
    }
    ScopedSelect bodySelected(dc, body.get());
    Rectangle(dc, x + 1, 4, x + 15, 14);
}

void DrawUpArrow(HDC dc, int x)
{
    ScopedPen pen(CreatePen(PS_SOLID, 1, RGB(0, 96, 0)));
    ScopedBrush brush(CreateSolidBrush(RGB(32, 160, 32)));
    ScopedSelect penSelected(dc, pen.get());
    ScopedSelect brushSelected(dc, brush.get());
    const POINT arrow[] = {{x + 8, 5}, {x + 12, 9}, {x + 10, 9}, {x + 10, 12}, {x + 6, 12}, {x + 6, 9}, {x + 4, 9}};
    Polygon(dc, arrow, ARRAYSIZE(arrow));
}

void DrawPage(HDC dc, int x)
{
    ScopedPen pen(CreatePen(PS_SOLID, 1, RGB(96, 96, 96)));
    ScopedSelect penSelected(dc, pen.get());
    ScopedSelect brushSelected(dc, GetStockObject(WHITE_BRUSH));
    const POINT page[] = {{x + 3, 1}, {x + 10, 1}, {x + 13, 4}, {x + 13, 15}, {x + 3, 15}};
    Polygon(dc, page, ARRAYSIZE(page));
    MoveToEx(dc, x + 10, 1, nullptr);
    LineTo(dc, x + 10, 4);
    LineTo(dc, x + 14, 4);
    for (int y = 7; y <= 12; y += 2) {
        MoveToEx(dc, x + 5, y, nullptr);
        LineTo(dc, x + 11, y);
    }
}

// Up, folder and file, in the order of kImageUp, kImageFolder, kImageFile.
HIMAGELIST CreateListImages()
{
    const COLORREF transparent = RGB(255, 0, 255);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 0);
    if (!images)
        return nullptr;
    ScopedMemoryDc dc;
    ScopedBitmap strip;
    {
        ScopedWindowDc screen(nullptr);
        dc.reset(CreateCompatibleDC(screen.get()));
        strip.reset(CreateCompatibleBitmap(screen.get(), 48, 16));
    }
    {
        ScopedSelect stripSelected(dc.get(), strip.get());
        RECT all = {0, 0, 48, 16};
        ScopedBrush background(CreateSolidBrush(transparent));
        FillRect(dc.get(), &all, background.get());
        DrawFolder(dc.get(), 16 * picker::kImageUp);
        DrawUpArrow(dc.get(), 16 * picker::kImageUp);
        DrawFolder(dc.get(), 16 * picker::kImageFolder);
        DrawPage(dc.get(), 16 * picker::kImageFile);
    }
    dc.reset();
    ImageList_AddMasked(images, strip.get(), transparent);
    return images;
}

// ---------------------------------------------------------------- small helpers

Picker* PickerOf(HWND dialog)
{
    return reinterpret_cast<Picker*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

HWND Item(const Picker& p, int id)
{
    return GetDlgItem(p.dialog, id);
}

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(window, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// Wine's own folders at the root are no folders of the device: the picker
// neither lists nor enters them, nor what they hold.
bool IsFolder(const std::wstring& path)
{
    if (path == L"\\")
        return true;
    if (DeviceIsEmulatorFolder(path.c_str()))
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::wstring& path)
{
    if (DeviceIsEmulatorFolder(path.c_str()))
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Cleaned(const std::wstring& typed)
{
    size_t first = typed.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    std::wstring text = typed.substr(first, typed.find_last_not_of(L" \t") - first + 1);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    return text;
}

void Refuse(const Picker& p, const std::wstring& subject, const std::wstring& reason)
{
    ShowMessage(p.dialog, p.title, subject + L"\n" + reason);
    HWND edit = Item(p, picker::kNameEdit);
    SendMessageW(p.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

std::vector<std::wstring> CurrentMasks(const Picker& p)
{
    if (!p.typedMask.empty())
        return {p.typedMask};
    if (p.filters.empty())
        return {L"*"};
    return p.filters[p.filterIndex].masks;
}

int SelectedIndex(const Picker& p)
{
    return static_cast<int>(SendMessageW(Item(p, picker::kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// ---------------------------------------------------------------- the folder and its list

std::vector<Entry> ReadFolder(const Picker& p)
{
    std::vector<Entry> entries;
    const std::vector<std::wstring> masks = CurrentMasks(p);
    const std::wstring pattern = (p.folder == L"\\" ? std::wstring() : p.folder) + L"\\*";
    WIN32_FIND_DATAW found;
    ScopedFind search(DeviceFindFirstFile(pattern.c_str(), &found));
    if (!search)
        return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name.empty() || name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder || picker::MatchesAnyMask(name, masks))
            entries.push_back({name, folder});
    } while (DeviceFindNextFile(search.get(), &found));
    picker::SortEntries(entries);
    return entries;
}

void FitColumn(const Picker& p)
{
    HWND list = Item(p, picker::kList);
    RECT client;
    GetClientRect(list, &client);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(client.right, 0));
}

// Lists the current folder; selects the entry named select, if it is there.
void FillList(Picker& p, const std::wstring& select)
{
    p.listed.clear();
    if (p.folder != L"\\")
        p.listed.push_back({L"..", Kind::Up});
    for (const Entry& entry : ReadFolder(p))
        p.listed.push_back({entry.name, entry.folder ? Kind::Folder : Kind::File});

    HWND list = Item(p, picker::kList);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int chosen = -1;
    for (size_t i = 0; i < p.listed.size(); ++i) {
        const Listed& entry = p.listed[i];
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(entry.name.c_str());
        item.iImage = entry.kind == Kind::Up ? picker::kImageUp
                      : entry.kind == Kind::Folder ? picker::kImageFolder
                                                   : picker::kImageFile;
        item.lParam = static_cast<LPARAM>(i);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (chosen < 0 && entry.kind != Kind::Up && !select.empty() && lstrcmpiW(entry.name.c_str(), select.c_str()) == 0)
            chosen = static_cast<int>(i);
    }
    if (!p.listed.empty()) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = chosen >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, chosen >= 0 ? chosen : 0, reinterpret_cast<LPARAM>(&state));
        SendMessageW(list, LVM_ENSUREVISIBLE, chosen >= 0 ? chosen : 0, FALSE);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    FitColumn(p);
    InvalidateRect(list, nullptr, TRUE);
}

void Navigate(Picker& p, const std::wstring& folder, const std::wstring& select)
{
    p.folder = folder;
    p.chain = picker::FolderChain(folder);
    HWND combo = Item(p, picker::kFolderCombo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& step : p.chain)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(step.c_str()));
    SendMessageW(combo, CB_SETCURSEL, p.chain.size() - 1, 0);
    FillList(p, select);
}

void GoUp(Picker& p)
{
    if (p.folder != L"\\")
        Navigate(p, picker::ParentOf(p.folder), picker::NameOf(p.folder));
}

// ---------------------------------------------------------------- choosing

// Hands path back to the caller and ends the picker, or says why it cannot.
void TryChoose(Picker& p, const std::wstring& path)
{
    OPENFILENAMEW& r = *p.request;
    const bool fileMustExist = (r.Flags & OFN_FILEMUSTEXIST) != 0;
    const bool pathMustExist = fileMustExist || (r.Flags & OFN_PATHMUSTEXIST);
    if (pathMustExist && !IsFolder(picker::ParentOf(path))) {
        Refuse(p, picker::ParentOf(path), L"The folder does not exist. Check the path and try again.");
        return;
    }
    if (fileMustExist && !IsFile(path)) {
        Refuse(p, path, L"The file does not exist. Check the name and try again.");
        return;
    }
    if (path.size() + 1 > r.nMaxFile) {
        Refuse(p, path,
               L"The path is too long for this program: it takes at most " + std::to_wstring(r.nMaxFile - 1) +
                   L" characters.");
        return;
    }
    wmemcpy(r.lpstrFile, path.c_str(), path.size() + 1);
    picker::FileOffsets(path, &r.nFileOffset, &r.nFileExtension);
    if (r.lpstrFileTitle && r.nMaxFileTitle > 0)
        lstrcpynW(r.lpstrFileTitle, picker::NameOf(path).c_str(), static_cast<int>(r.nMaxFileTitle));
    if (!p.filters.empty())
        r.nFilterIndex = static_cast<DWORD>(p.filterIndex + 1);
    EndDialog(p.dialog, IDOK);
}

// Opens a folder entry or chooses a file entry of the list.
void Activate(Picker& p, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= p.listed.size())
        return;
    const Listed entry = p.listed[index];
    switch (entry.kind) {
    case Kind::Up:
        GoUp(p);
        break;
    case Kind::Folder:
        Navigate(p, picker::CombinePath(p.folder, entry.name), std::wstring());
        break;
    case Kind::File:
        TryChoose(p, picker::CombinePath(p.folder, entry.name));
        break;
    }
}

// What the name field holds when OK is pressed: a file name or path, a folder
// to go to, or a mask for the list.
void AcceptTyped(Picker& p, const std::wstring& typed)
{
    const bool hasDrive = typed.size() >= 2 && typed[1] == L':' && typed[0] != L':';
    if (picker::HasForbiddenCharacter(hasDrive ? typed.substr(2) : typed)) {
        Refuse(p, typed, L"A file name cannot hold any of these characters: : \" < > |");
        return;
    }
    std::wstring full = picker::CombinePath(p.folder, typed);
    const std::wstring folder = picker::ParentOf(full);
    const std::wstring name = picker::NameOf(full);
    if (picker::HasWildcard(folder)) {
        Refuse(p, typed, L"A folder name cannot hold * or ?.");
        return;
    }
    if (picker::HasWildcard(name)) {
        if (!IsFolder(folder)) {
            Refuse(p, folder, L"The folder does not exist. Check the path and try again.");
            return;
        }
        p.typedMask = name;
        if (folder != p.folder)
            Navigate(p, folder, std::wstring());
        else
            FillList(p, std::wstring());
        return;
    }
    if (IsFolder(full)) {
        Navigate(p, full, std::wstring());
        SetWindowTextW(Item(p, picker::kNameEdit), L"");
        return;
    }
    const wchar_t* extension = p.request->lpstrDefExt;
    if (extension && *extension && name.find(L'.') == std::wstring::npos && !IsFile(full)) {
        const std::wstring withExtension = full + L"." + extension;
        if (IsFile(withExtension) || !(p.request->Flags & OFN_FILEMUSTEXIST))
            full = withExtension;
    }
    TryChoose(p, full);
}

void OnOk(Picker& p)
{
    const int selected = SelectedIndex(p);
    const bool fromList = GetFocus() == Item(p, picker::kList);
    if (fromList && selected >= 0 && p.listed[selected].kind != Kind::File) {
        Activate(p, selected);
        return;
    }
    const std::wstring typed = Cleaned(WindowText(Item(p, picker::kNameEdit)));
    if (!typed.empty())
        AcceptTyped(p, typed);
    else if (selected >= 0)
        Activate(p, selected);
    else
        MessageBeep(MB_OK);
}

// ---------------------------------------------------------------- set-up

void Layout(const Picker& p)
{
    RECT client;
    GetClientRect(p.dialog, &client);
    const int width = client.right, height = client.bottom;
    const int margin = 3, gap = 3, labelWidth = 34, buttonWidth = 64, dropDown = 140;

    RECT comboRect;
    GetWindowRect(Item(p, picker::kFolderCombo), &comboRect);
    const int row = comboRect.bottom - comboRect.top;  // the height the font gives a combo box
    const int buttonHeight = row + 2;
    const int buttonsTop = height - margin - buttonHeight;
    const int typeTop = buttonsTop - gap - row;
    const int nameTop = typeTop - gap - row;
    const int listTop = margin + row + gap;
    const int fieldLeft = margin + labelWidth;
    const int fieldWidth = width - margin - fieldLeft;

    auto place = [&](int id, int x, int y, int w, int h) {
        SetWindowPos(Item(p, id), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(picker::kFolderCombo, margin, margin, width - 2 * margin, row + dropDown);
    place(picker::kList, margin, listTop, width - 2 * margin, nameTop - gap - listTop);
    place(picker::kNameLabel, margin, nameTop, labelWidth - 2, row);
    place(picker::kNameEdit, fieldLeft, nameTop, fieldWidth, row);
    place(picker::kTypeLabel, margin, typeTop, labelWidth - 2, row);
    place(picker::kTypeCombo, fieldLeft, typeTop, fieldWidth, row + dropDown);
    place(IDCANCEL, width - margin - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
    place(IDOK, width - margin - 2 * buttonWidth - gap, buttonsTop, buttonWidth, buttonHeight);
}

// The folder to start in and the name to offer, from the request.
void ChooseStart(Picker& p)
{
    const OPENFILENAMEW& r = *p.request;
    const std::wstring file(r.lpstrFile, wcsnlen(r.lpstrFile, r.nMaxFile));
    std::wstring folder;
    std::wstring name = Cleaned(file);
    if (name.find_first_of(L"\\/:") != std::wstring::npos) {
        const std::wstring full = picker::CombinePath(L"\\", name);
        const bool namesFolder = name.back() == L'\\' || name.back() == L'/' || IsFolder(full);
        const std::wstring candidate = namesFolder ? full : picker::ParentOf(full);
        name = namesFolder ? std::wstring() : picker::NameOf(full);
        if (IsFolder(candidate))
            folder = candidate;
    }
    if (folder.empty() && r.lpstrInitialDir && *r.lpstrInitialDir) {
        const std::wstring initial = picker::CombinePath(L"\\", Cleaned(r.lpstrInitialDir));
        if (IsFolder(initial))
            folder = initial;
    }
    p.folder = folder.empty() ? L"\\" : folder;
    if (picker::HasWildcard(name) && !picker::HasForbiddenCharacter(name))
        p.typedMask = name;
    p.startName = name;
}

void OnInitDialog(HWND dialog, Picker& p)
{
    p.dialog = dialog;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&p));
    SetWindowTextW(dialog, p.title.c_str());
    SetWindowPos(dialog, HWND_TOP, 0, 0, kScreenWidth, kWorkAreaHeight, SWP_NOACTIVATE);
    Layout(p);

    HWND list = Item(p, picker::kList);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(p.images));
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    HWND types = Item(p, picker::kTypeCombo);
    for (const picker::Filter& filter : p.filters)
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
    SendMessageW(types, CB_SETCURSEL, p.filters.empty() ? static_cast<WPARAM>(-1) : p.filterIndex, 0);
    EnableWindow(types, !p.filters.empty());

    HWND edit = Item(p, picker::kNameEdit);
    SendMessageW(edit, EM_LIMITTEXT, MAX_PATH - 1, 0);
    SetWindowTextW(edit, p.startName.c_str());
    Navigate(p, p.folder, p.startName);
    if (p.startName.empty()) {
        SetFocus(list);
    } else {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }
}

// ---------------------------------------------------------------- messages

void OnCommand(Picker& p, int id, int code)
{
    switch (id) {
    case IDOK:
        OnOk(p);
        break;
    case IDCANCEL:
        EndDialog(p.dialog, IDCANCEL);
        break;
    case picker::kTypeCombo:
        if (code == CBN_SELCHANGE) {
            LRESULT chosen = SendMessageW(Item(p, picker::kTypeCombo), CB_GETCURSEL, 0, 0);
            if (chosen >= 0 && static_cast<size_t>(chosen) < p.filters.size()) {
                p.filterIndex = static_cast<size_t>(chosen);
                p.typedMask.clear();
                const int selected = SelectedIndex(p);
                FillList(p, selected >= 0 ? p.listed[selected].name : std::wstring());
            }
        }
        break;
    case picker::kFolderCombo: {
        HWND combo = Item(p, picker::kFolderCombo);
        const bool picked = code == CBN_SELENDOK || (code == CBN_SELCHANGE && !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        if (picked)
            PostMessageW(p.dialog, kGoToChainFolder, SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
        break;
    }
    }
}

void OnGoToChainFolder(Picker& p, WPARAM step)
{
    if (step >= p.chain.size() || p.chain[step] == p.folder)
        return;
    // Select the folder on the way back down to where the picker was.
    const std::wstring target = p.chain[step];
    const std::wstring below = step + 1 < p.chain.size() ? picker::NameOf(p.chain[step + 1]) : std::wstring();
    Navigate(p, target, below);
}

void OnListNotify(Picker& p, NMHDR* header)
{
    switch (header->code) {
    case NM_DBLCLK:
        Activate(p, reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        break;
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
        const bool nowSelected = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
        if (nowSelected && change->iItem >= 0 && static_cast<size_t>(change->iItem) < p.listed.size() &&
            p.listed[change->iItem].kind == Kind::File)
            SetWindowTextW(Item(p, picker::kNameEdit), p.listed[change->iItem].name.c_str());
        break;
    }
    case LVN_KEYDOWN:
        if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_BACK)
            GoUp(p);
        break;
    }
}

INT_PTR CALLBACK PickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInitDialog(dialog, *reinterpret_cast<Picker*>(lParam));
        return FALSE;  // the focus is set
    }
    Picker* p = PickerOf(dialog);
    if (!p)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        OnCommand(*p, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(picker::kList))
            OnListNotify(*p, header);
        return TRUE;
    }
    case kGoToChainFolder:
        OnGoToChainFolder(*p, wParam);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL picker::Pick(OPENFILENAMEW* request)
{
    if (!request || request->lStructSize < OPENFILENAME_SIZE_VERSION_400W || !request->lpstrFile ||
        request->nMaxFile == 0)
        return FALSE;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);

    Picker p;
    p.request = request;
    p.title = request->lpstrTitle && *request->lpstrTitle ? request->lpstrTitle : picker::kDefaultTitle;
    p.filters = picker::ParseFilters(request->lpstrFilter);
    if (request->nFilterIndex >= 1 && request->nFilterIndex <= p.filters.size())
        p.filterIndex = request->nFilterIndex - 1;
    ChooseStart(p);
    ScopedImageList images(CreateListImages());
    p.images = images.get();

    HWND owner = request->hwndOwner && IsWindow(request->hwndOwner) ? request->hwndOwner : nullptr;
    const MemoryDialogTemplate dialogTemplate = BuildTemplate();
    INT_PTR result = DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(&__ImageBase), dialogTemplate.Get(), owner,
                                             PickerProc, reinterpret_cast<LPARAM>(&p));
    return result == IDOK;
}
