/*
 * Carries out the home screen's menu commands: OnCommand maps a command id to a helper or call
 * that edits the selected item, switches an option, opens a dialog or starts another program. The
 * item commands share selectedItem, which CommandItem checks and the helpers set back to -1 when
 * done, and the clipboard entry of itemTable, which copying fills and pasting reads. Edits of
 * items only raise a dirty flag through MarkItemFile; SaveIfChanged is called here before
 * something else works on the page files.
 */
#include "commands.h"

#include "coshell.h"
#include "device.h"
#include "device_path.h"
#include "folder_view.h"
#include "dialogs.h"
#include "pages.h"
#include "paint.h"
#include "pim_reader.h"
#include "pim_summary.h"
#include "pim_window.h"
#include "resource.h"
#include "skin.h"
#include "state.h"
#include "text.h"

namespace {

// The item an item command works on: the link the items menu was opened on,
// when it has text slots to work on. Otherwise -1, and the selection ends.
int CommandItem()
{
    // The range check must come before itemTable is read. The assignment inside the return ends
    // the selection and hands -1 to the caller in one step.
    if (selectedItem < 0 || selectedItem >= kItemTableSize)
        return selectedItem = -1;
    const PageItem& item = itemTable[selectedItem];
    if ((item.type == Link || item.type == SharedLink) && HasTextSlots(item))
        return selectedItem;
    selectedItem = -1;
    return -1;
}

void Repaint(HWND window, const RECT* area)
{
    // A null area means the whole client area. UpdateWindow paints at once instead of waiting for
    // the message queue to run empty, so whatever the paint depends on must be set before this is
    // called.
    InvalidateRect(window, area, FALSE);
    UpdateWindow(window);
}

// Starts a program of the home screen's folder; one whose path would not fit
// is not started under a shorter one.
void StartUtility(HWND window, const wchar_t* name, const wchar_t* parameters)
{
    // Left without a value on purpose of order: it is read only after JoinDevicePath has reported
    // success.
    wchar_t program[kTargetChars];
    if (JoinDevicePath(program, paths->programFolder, name))
        CoshExecute(window, program, parameters);
}

void AssignSelectedItem(HWND window, LinkDialogMode mode, int16_t kind)
{
    const int index = CommandItem();
    if (index < 0)
        return;
    // The dialog edits itemTable[selectedItem] in place, target and label included, so
    // selectedItem must stay set until it returns. It does not touch kind, which is why kind is
    // set here.
    if (RunLinkDialog(window, mode)) {
        itemTable[index].kind = kind;
        // The icons come before Repaint, which paints immediately and would otherwise still show
        // the old ones.
        RefreshItemIcons(index);
        Repaint(window, &itemTable[index].rect);
        MarkItemFile(index);
    }
    selectedItem = -1;
}

void ClearItem(HWND window)
{
    const int index = CommandItem();
    if (index < 0)
        return;
    PageItem& item = itemTable[index];
    // Only kind and texts are emptied. The type stays, so CommandItem still accepts the entry and
    // it can be assigned again.
    item.kind = KindEmpty;
    item.target[0] = 0;
    item.label[0] = 0;
    Repaint(window, nullptr);
    MarkItemFile(index);
    selectedItem = -1;
}

void CopyItem(HWND window)
{
    const int index = CommandItem();
    if (index < 0)
        return;
    PageItem& item = itemTable[index];
    PageItem& clipboard = itemTable[kClipboardItem];
    CopyText(clipboard.target, kTargetChars, item.target);
    CopyText(clipboard.label, kLabelChars, item.label);
    // The clipboard entry carries the copied kind in param1, not in kind. The folder view's file
    // commands read and write the same field.
    clipboard.param1 = item.kind == KindFolder ? KindFolder : KindFile;
    Repaint(window, &item.rect);
    selectedItem = -1;
}

void PasteItem(HWND window)
{
    const int index = CommandItem();
    if (index < 0)
        return;
    PageItem& item = itemTable[index];
    const PageItem& clipboard = itemTable[kClipboardItem];
    // The clipboard is only read, so one copy can be pasted into several items.
    CopyText(item.target, kTargetChars, clipboard.target);
    CopyText(item.label, kLabelChars, clipboard.label);
    item.kind = clipboard.param1 == KindFile ? KindFile : KindFolder;
    RefreshItemIcons(index);
    Repaint(window, &item.rect);
    MarkItemFile(index);
    selectedItem = -1;
}

void ToggleCheck(bool& option, int command)
{
    // The option is flipped first and the tick is then set from its new value, so the menu and the
    // variable agree.
    option = !option;
    CheckMenuItem(optionsMenu, command, MF_BYCOMMAND | (option ? MF_CHECKED : MF_UNCHECKED));
}

void RunFile(HWND window)
{
    // ChooseFile takes its start path from this buffer and returns the choice in it; empty means
    // no start folder.
    wchar_t path[kTargetChars] = L"";
    if (ChooseFile(path, window, AnyFiles, L"Open..."))
        CoshExecute(window, path, nullptr);
}

void ChooseSkin(HWND window, const wchar_t* startPath)
{
    // Zeroed whole: the page files take all of it, past the terminator too.
    wchar_t path[kTargetChars] = {};
    // Only the folder of the start path counts, because ChooseFile cuts off the last part: "\nand
    // disk\my documents\skins\a00.bmp" opens in "\nand disk\my documents\skins".
    CopyText(path, kTargetChars, startPath);
    if (!ChooseFile(path, window, Skins, L"Choose Skin"))
        return;
    // Pending edits are written first, so that the page files already hold them when the new skin
    // is put in.
    SaveIfChanged();
    WriteSkinToPages(path);
    // SwitchPage takes no argument, so pagePath has to name the 01.vpg page before the call.
    ReplacePathEnd(paths->pagePath, L"01.vpg");
    SwitchPage();
    LoadIconStrips();
    // The new skin's widgets may stand elsewhere and show other lines.
    ReadAppointmentSummary();
    ReadTasks();
    InvalidateRect(window, nullptr, FALSE);
}

void ReloadSkin()
{
    // Both shared skin paths are replaced before SwitchPage runs, so it no longer finds the paths
    // of the skin that was loaded.
    CopyText(paths->skinBitmapPath, kTargetChars, L"\\zxs.bmp");
    CopyText(paths->skinTextPath, kTargetChars, L"\\zxs.txt");
    SwitchPage();
}

}  // namespace

void MarkItemFile(int index)
{
    // Whatever is not a plain Link counts as shared, not just SharedLink.
    if (itemTable[index].type == Link)
        pageDirty = true;
    else
        sharedDirty = true;
}

void OnCommand(HWND window, int command)
{
    switch (command) {
    case ID_SAVE_CHANGES:
        ToggleCheck(saveChanges, ID_SAVE_CHANGES);
        break;
    case ID_ABOUT:
        StartUtility(window, L"VelkMenuII.htm", nullptr);
        break;
    case ID_ITEM_CLEAR:
        ClearItem(window);
        break;
    case ID_CANCEL:
        InvalidateRect(window, nullptr, FALSE);
        // Cleared before UpdateWindow, so that the paint it forces already sees no selection.
        selectedItem = -1;
        UpdateWindow(window);
        break;
    case ID_ITEM_ASSIGN_FILE:
        AssignSelectedItem(window, AssignItem, KindFile);
        break;
    case ID_ITEM_ASSIGN_FOLDER:
        AssignSelectedItem(window, AssignDirectory, KindFolder);
        break;
    case ID_ITEM_COPY:
        CopyItem(window);
        break;
    case ID_ITEM_PASTE:
        PasteItem(window);
        break;
    case ID_SHOW_HOT_SPOTS:
        ToggleCheck(showHotSpots, ID_SHOW_HOT_SPOTS);
        Repaint(window, nullptr);
        break;
    case ID_PAGE_INFO:
        // The dialog ends with IDOK for OK and Cancel alike, so the page counts as changed
        // whenever the dialog could be shown.
        if (RunPageInfoDialog(window)) {
            Repaint(window, nullptr);
            pageDirty = true;
        }
        break;
    case ID_RUN:
        RunFile(window);
        break;
    case ID_MAKE_MAIN_MENU: {
        wchar_t self[kTargetChars];
        // The null module stands for this program itself; shellpick.exe gets its path as
        // parameter.
        DeviceModuleFileName(nullptr, self, kTargetChars);
        StartUtility(window, L"shellpick.exe", self);
        break;
    }
    case ID_BIND_FILE_TYPE:
        StartUtility(window, L"extmap.exe", nullptr);
        break;
    case ID_MAP_BUTTONS:
        StartUtility(window, L"buttons.exe", nullptr);
        break;
    case ID_RELOAD_SKIN:
        ReloadSkin();
        break;
    case ID_MAKER_MENU:
        StartMakerMenu();
        break;
    case ID_ASSIGN_LINKS:
        // assign.exe works on the page file, so edits still in memory must be in it before the
        // program starts.
        SaveIfChanged();
        StartUtility(window, L"assign.exe", paths->pagePath);
        break;
    case ID_SKIN_FROM_NAND:
        ChooseSkin(window, L"\\nand disk\\my documents\\skins\\a00.bmp");
        break;
    case ID_SKIN_FROM_CF:
        ChooseSkin(window, L"\\storage card\\my documents\\skins\\a00.bmp");
        break;
    case ID_SYSTEM_STATUS:
        StartUtility(window, L"status.exe", nullptr);
        break;
    case ID_EXIT:
        DestroyWindow(window);
        break;
    case ID_SHOW_PIM_WINDOW:
        ShowPimWindow(L"&");
        break;
    case ID_SHOW_START_MENU_FILES:
        ShowStartMenuFolder();
        break;
    case ID_SHOW_AUTOSTART_FILES:
        ShowAutostartFolder();
        break;
    default:
        // The size commands of the "PIM" popup and the file popup's commands
        // go to the PIM window, which owns those popups.
        break;
    }
}

void StartMakerMenu()
{
    OSVERSIONINFOW version = {};
    // The size must be filled in before the call; the version functions use it to recognise the
    // structure.
    version.dwOSVersionInfoSize = sizeof(version);
    DeviceGetVersion(&version);
    CoshExecute(mainWindow, version.dwMajorVersion >= 4 ? L"\\Program Disk\\menu.exe" : L"\\windows\\menu.exe",
                nullptr);
}
