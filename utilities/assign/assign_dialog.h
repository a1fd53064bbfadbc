// assign's dialog: lists the programs of a storage place and the links of a
// page, adds and removes links and saves the page file. When it ends it asks
// the running home screen to reload its pages.
#pragma once
#include "page_links.h"
#include "utility_frame.h"

constexpr UINT_PTR kHintTimer = 1;
constexpr UINT kHintDelayMs = 100;
// The key whose existence means the hint is not shown again.
constexpr const wchar_t* kHintKey = L"VADEVORAZA";

// The hint shown once, shortly after the dialog appears.
class HintDialog : public Dialog {
public:
    explicit HintDialog(const wchar_t* key);

protected:
    void OnOK() override;

private:
    const wchar_t* key_;
};

class AssignDialog : public UtilityDialog {
public:
    // pagePath: the command line (a page file path), table: 40 slots.
    AssignDialog(wchar_t* pagePath, LinkSlot* table);

    // Inputs and state, open to the tests.
    wchar_t* pagePath;
    LinkSlot* linkTable;
    int16_t currentPage = 1;
    wchar_t storageFolder[160] = L"\\nand disk\\program files\\";
    // The hint flag's key under HKEY_CLASSES_ROOT (tests give their own).
    const wchar_t* hintKey = kHintKey;

    // Handlers (the message map's targets).
    void OnNand();
    void OnCF();
    void OnSys();
    void OnPageChange();
    void OnAdd();
    void OnRemove();
    void OnSave();
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    void LoadPageLinks();
    void SavePageLinks();
    void AddLink();
    void RemoveLink();
    void ScanPrograms(const wchar_t* subPath, bool withSubFolders);
    void ClearProgramList();
    // The program list scrolls sideways as far as its longest name reaches, so
    // that names longer than the list is wide can be read to their end.
    void FitProgramListWidth();

protected:
    void OnInit() override;
    const MessageMapEntry* MessageMap() const override;

private:
    void SelectStorage(const wchar_t* folder, bool withSubFolders);
    // Fills the page-link list from the table: a row per link, and on page 0
    // a row per shared hot spot, the empty ones included.
    void ShowPageLinks();
    void AddSharedLink(int selectedRow, const wchar_t* label, const wchar_t* target);
    void RemoveSharedLink(int row);
};

// The program's run: the dialog over a link table, then the table freed.
class AssignApp : public UtilityApp {
public:
    BOOL InitInstance() override;
};
