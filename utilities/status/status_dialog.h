// The status viewer's dialog: memory, the built-in flash disk and the storage
// card on three tabs of figures, the running processes (one can be stopped) and
// the modules of a chosen process on two tabs of lists. Everything is sampled
// when its tab is selected; nothing refreshes by itself.
//
// The process list's rows (their item data) and the process choice's items
// carry the id of their process from the most recent snapshot, so that every
// listed process can be stopped or looked into however many are running, and
// a choice never falls back on the id of an older snapshot.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "status_figures.h"
#include "utility_frame.h"

class StatusDialog : public UtilityDialog {
public:
    StatusDialog();

    // The folders whose storage the NAND and CF tabs show.
    std::wstring nandFolder = L"\\Nand Disk";
    std::wstring cardFolder = L"\\Storage Card";
    // Where the Process and Module tabs take their process snapshots from.
    bool (*takeProcessSnapshot)(std::vector<status::ProcessRow>* rows) = status::TakeProcessSnapshot;

    enum Tab { MemoryTab, NandTab, CardTab, ProcessTab, ModuleTab };

protected:
    void OnInit() override;
    const MessageMapEntry* MessageMap() const override;

private:
    void OnTabChanged(NMHDR* header, LRESULT* result);
    void OnStopProcess();
    void OnProcessChosen();

    void SetListMode(bool list);
    void ShowMemoryPage();
    void ShowStoragePage(const wchar_t* folder);
    void ShowProcessPage();
    void ShowModulePage();
    void FillModuleList(DWORD processId);
    void ClearList();
    void ShowFigures(const wchar_t* captions, const std::wstring& values);

    HWND tabs_ = nullptr;
    HWND captions_ = nullptr;
    HWND values_ = nullptr;
    HWND list_ = nullptr;
    HWND stop_ = nullptr;
    HWND processes_ = nullptr;
};
