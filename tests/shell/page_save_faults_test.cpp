// Saves of page-set files interrupted at every byte: the home screen's page
// save, its shared item save and the skin written into every page, and assign's
// save of a page's links. This program builds the page-file writer with its
// write faults (platform/write_faults.h): a save is made to fail after k bytes,
// for every k of what it writes, and once at the step that puts the new file
// in the old one's place. Each file must then hold its previous content (or
// still be missing) or its complete new content, nothing else, with no new
// file left beside it; read back through the real readers, the new content is
// what was asked to be saved and the previous one is what was there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page_links.h"
#include "pages.h"
#include "save_faults.h"
#include "shell_fixture.h"
#include "skin.h"
#include "text.h"
#include "write_faults.h"

namespace {

// Four links around a command button and a shared link.
const std::vector<std::string> kSkinItems = {
    "00,1,4,010,040,050,080,250,040",                          // link
    "03,1,0,200,000,240,020,250,000,\"\\windows\\calc.exe\"",  // command button
    "07,1,2,010,260,030,280,250,260",                          // shared link
    "00,1,4,060,040,100,080,300,040",                          // link
    "00,1,4,110,040,150,080,300,040",                          // link
    "00,1,4,160,040,200,080,300,040*",                         // link
};
// The links' places in the item table.
const int kLinkItems[] = {0, 3, 4, 5};

using savefaults::FileState;

FileState StateOf(const std::wstring& path)
{
    if (!Exists(path))
        return std::nullopt;
    const std::vector<char> bytes = ReadBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void PutState(const std::wstring& path, const FileState& state)
{
    if (state)
        WriteBytes(path, std::vector<char>(state->begin(), state->end()));
    else
        DeleteFileW(path.c_str());
}

PageBytes PageFile(const std::wstring& skin, const std::wstring& name,
                   const std::vector<std::pair<int16_t, std::wstring>>& records)
{
    PageBytes bytes;
    AppendPageHeader(bytes, std::wstring(skin).append(kPageSkinChars, 0).c_str(),
                     std::wstring(name).append(kPageNameFieldChars, 0).c_str());
    int n = 0;
    for (const auto& r : records) {
        const std::wstring label = L"L" + std::to_wstring(n++);
        AppendPageRecord(bytes, r.first, std::wstring(r.second).append(kRecordTargetChars, 0).c_str(),
                         (label + std::wstring(kRecordLabelChars, 0)).c_str());
    }
    return bytes;
}

std::wstring SkinField(const std::vector<char>& bytes)
{
    std::wstring text(kPageSkinChars, 0);
    if (bytes.size() >= kPageHeaderBytes + kPageSkinBytes)
        memcpy(&text[0], &bytes[kPageHeaderBytes], kPageSkinBytes);
    return text.c_str();
}

std::wstring NameField(const std::vector<char>& bytes)
{
    std::wstring text(kPageNameFieldChars, 0);
    if (bytes.size() >= kPageRecordsOffset)
        memcpy(&text[0], &bytes[kPageHeaderBytes + kPageSkinBytes], kPageNameBytes);
    return text.c_str();
}

PageBytes SharedFile(const std::vector<std::wstring>& targets)
{
    PageBytes bytes;
    AppendSharedHeader(bytes);
    for (int i = 0; i < kSharedRecordCount; ++i) {
        const std::wstring target = i < static_cast<int>(targets.size()) ? targets[i] : L"";
        const std::wstring label = target.empty() ? L"" : L"S" + std::to_wstring(i);
        AppendSharedRecord(bytes, (target + std::wstring(kRecordTargetChars, 0)).c_str(),
                           (label + std::wstring(kRecordLabelChars, 0)).c_str());
    }
    return bytes;
}

// The folders of the files, each once.
std::vector<std::wstring> FoldersOf(const std::vector<std::wstring>& files)
{
    std::vector<std::wstring> folders;
    for (const std::wstring& file : files) {
        const std::wstring folder = file.substr(0, file.rfind(L'\\') + 1);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

// A writer's new file ("NAME.new") left in any of the files' folders.
bool NewFilesBeside(const std::vector<std::wstring>& files)
{
    for (const std::wstring& folder : FoldersOf(files)) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*.new").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            return true;
        }
    }
    return false;
}

void RemoveNewFiles(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files)
        DeleteFileW((file + L".new").c_str());
}

class PageSaveFaults : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallDefaultSkin(kSkinItems);
        writeFaults = WriteFaults();
    }
    void TearDown() override
    {
        writeFaults = WriteFaults();
        ShellTest::TearDown();
    }

    void Before(const std::wstring& path, const FileState& state) { PutState(path, state); }

    // A save of the home screen or of assign that may write the files.
    savefaults::RunResult Run(const char* name, const std::vector<std::wstring>& files, std::function<void()> prepare,
                              std::function<void()> save, std::function<bool()> readsPrevious,
                              std::function<bool()> readsNew)
    {
        savefaults::SaveRun run;
        run.name = name;
        run.files = files.size();
        run.read = [files](size_t i) { return StateOf(files[i]); };
        run.put = [files](size_t i, const FileState& state) { PutState(files[i], state); };
        run.newFilesLeft = [files] { return NewFilesBeside(files); };
        run.removeNewFiles = [files] { RemoveNewFiles(files); };
        run.prepare = prepare;
        run.save = save;
        run.readsPrevious = readsPrevious;
        run.readsNew = readsNew;
        return savefaults::RunSave(run);
    }
};

// What SavePage is asked to write: the page's name and four links.
struct PageEdit {
    std::wstring name;
    std::vector<std::pair<int16_t, std::wstring>> links;  // one per link item
};

void ApplyPageEdit(const PageEdit& edit)
{
    CopyText(paths->pageName, kPageNameChars, edit.name.c_str());
    for (size_t i = 0; i < edit.links.size(); ++i) {
        PageItem& item = itemTable[kLinkItems[i]];
        item.kind = edit.links[i].first;
        CopyText(item.target, kTargetChars, edit.links[i].second.c_str());
        CopyText(item.label, kLabelChars, (L"N" + std::to_wstring(i)).c_str());
    }
    pageDirty = true;
}

// The page read again by the home screen holds exactly the edit's name and
// links: shown again (LoadPage) when whole, else its name field and its links
// read by the home screen's link reader alone.
bool PageReads(const PageEdit& edit, const std::vector<std::wstring>& labels, bool whole)
{
    for (int i : kLinkItems) {
        itemTable[i].kind = KindEmpty;
        itemTable[i].target[0] = itemTable[i].label[0] = 0;
    }
    if (whole) {
        LoadPage();
        if (itemCount != static_cast<int>(kSkinItems.size()) || edit.name != paths->pageName)
            return false;
    } else if (NameField(ReadBytes(paths->pagePath)) != edit.name || !LoadLinkRecords(paths->pagePath)) {
        return false;
    }
    for (size_t i = 0; i < edit.links.size(); ++i) {
        const PageItem& item = itemTable[kLinkItems[i]];
        if (item.kind != edit.links[i].first || edit.links[i].second != item.target || labels[i] != item.label)
            return false;
    }
    return true;
}

const PageEdit kOldPage = {L"Old",
                           {{KindFile, L"\\a\\one.exe"}, {KindFolder, L"\\b"}, {KindEmpty, L""}, {KindEmpty, L""}}};
const std::vector<std::wstring> kOldLabels = {L"L0", L"L1", L"L2", L"L3"};
const PageEdit kNewPage = {L"Games",
                           {{KindFile, L"\\Nand Disk\\Program Files\\Games\\chess.exe"},
                            {KindEmpty, L""},
                            {KindFolder, L"\\Storage Card\\My Documents"},
                            {KindFile, L"\\windows\\pword.exe"}}};
const std::vector<std::wstring> kNewLabels = {L"N0", L"N1", L"N2", L"N3"};

TEST_F(PageSaveFaults, SavePageKeepsThePreviousPageFileOrWritesTheWholeNewOne)
{
    // The page is shown, then its links are changed and saved, again and again.
    Before(paths->pagePath, PageFile(Path(L"default00.bmp"), kOldPage.name,
                                     {{KindFile, L"\\a\\one.exe"}, {KindFolder, L"\\b"}, {0, L""}, {0, L""}}));
    LoadPage();
    ASSERT_TRUE(pageRecordsRead);
    const savefaults::RunResult result = Run(
        "SavePage", {paths->pagePath}, [] {},
        [] {
            ApplyPageEdit(kNewPage);
            SavePage();
        },
        [] { return PageReads(kOldPage, kOldLabels, false); }, [] { return PageReads(kNewPage, kNewLabels, true); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PageSaveFaults, SavePageOfAPageFileThatWasRemovedLeavesNoFileOrTheWholeNewOne)
{
    // The page was shown (its file made empty), then its file went.
    const std::wstring page = paths->pagePath;
    LoadPage();
    ASSERT_TRUE(Exists(page));
    Before(page, std::nullopt);
    const savefaults::RunResult result = Run(
        "SavePage, no file before", {page}, [] {},
        [] {
            ApplyPageEdit(kNewPage);
            SavePage();
        },
        [page] { return !Exists(page); }, [] { return PageReads(kNewPage, kNewLabels, true); });
    savefaults::ExpectSurvived(result);
}

// The shared slots as the home screen reads them from the shared item file.
bool SharedReads(const std::vector<std::wstring>& targets)
{
    for (int slot = kFirstSharedSlot; slot < kFirstSharedSlot + kSharedSlotCount; ++slot)
        CopyText(textPool->targets[slot], kTargetChars, L"stale");
    LoadSharedItems();
    for (int i = 0; i < kSharedRecordCount; ++i) {
        const std::wstring target = i < static_cast<int>(targets.size()) ? targets[i] : L"";
        const std::wstring label = target.empty() ? L"" : L"S" + std::to_wstring(i);
        if (target != textPool->targets[kFirstSharedSlot + i] || label != textPool->labels[kFirstSharedSlot + i])
            return false;
    }
    return true;
}

const std::vector<std::wstring> kOldShared = {L"\\windows\\calc.exe", L"", L"\\Nand Disk\\My Documents"};
const std::vector<std::wstring> kNewShared = {
    L"", L"\\windows\\pword.exe", L"\\x.exe", L"", L"", L"", L"", L"", L"", L"\\last.exe"};

void ChangeShared()
{
    for (int i = 0; i < kSharedRecordCount; ++i) {
        const int slot = kFirstSharedSlot + i;
        CopyText(textPool->targets[slot], kTargetChars, kNewShared[i].c_str());
        CopyText(textPool->labels[slot], kLabelChars,
                 kNewShared[i].empty() ? L"" : (L"S" + std::to_wstring(i)).c_str());
    }
    sharedDirty = true;
}

void EditShared()
{
    ChangeShared();
    SaveSharedItems();
}

TEST_F(PageSaveFaults, SaveSharedItemsKeepsThePreviousFileOrWritesTheWholeNewOne)
{
    Before(Path(L"page00.vpg"), SharedFile(kOldShared));
    const savefaults::RunResult result = Run(
        "SaveSharedItems", {Path(L"page00.vpg")}, [] { LoadSharedItems(); }, EditShared,
        [] { return SharedReads(kOldShared); }, [] { return SharedReads(kNewShared); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PageSaveFaults, SaveSharedItemsWithoutAFileBeforeLeavesNoFileOrTheWholeNewOne)
{
    const std::wstring shared = Path(L"page00.vpg");
    Before(shared, std::nullopt);
    const savefaults::RunResult result = Run(
        "SaveSharedItems, no file before", {shared},
        [shared] {
            LoadSharedItems();            // makes the file ...
            DeleteFileW(shared.c_str());  // ... that then goes
        },
        EditShared, [shared] { return !Exists(shared); }, [] { return SharedReads(kNewShared); });
    savefaults::ExpectSurvived(result);
}

// The links of page n (1 to 3) of the skin test, in the item table.
bool PageLinksAre(int n)
{
    return itemTable[0].kind == KindFile &&
           std::wstring(itemTable[0].target) == L"\\p" + std::to_wstring(n) + L".exe" &&
           itemTable[3].kind == KindFolder && std::wstring(itemTable[3].target) == L"\\f";
}

TEST_F(PageSaveFaults, SaveIfChangedKeepsThePageFileAndTheSharedFileEachWholeOldOrNew)
{
    // The page's links and the shared links both changed: two files written
    // one after the other, each interrupted at every byte.
    const std::wstring page = paths->pagePath, shared = Path(L"page00.vpg");
    Before(page, PageFile(Path(L"default00.bmp"), kOldPage.name,
                          {{KindFile, L"\\a\\one.exe"}, {KindFolder, L"\\b"}, {0, L""}, {0, L""}}));
    Before(shared, SharedFile(kOldShared));
    LoadPage();
    LoadSharedItems();
    const savefaults::RunResult result = Run(
        "SaveIfChanged", {page, shared}, [] {},
        [] {
            ApplyPageEdit(kNewPage);
            ChangeShared();
            SaveIfChanged();
        },
        [] {
            return (PageReads(kOldPage, kOldLabels, false) || PageReads(kNewPage, kNewLabels, false)) &&
                   (SharedReads(kOldShared) || SharedReads(kNewShared));
        },
        [] { return PageReads(kNewPage, kNewLabels, true) && SharedReads(kNewShared); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PageSaveFaults, WriteSkinToPagesWithoutAPageNumberKeepsTheShownPageWholeOldOrNew)
{
    // A skin whose name carries no page number goes into the shown page alone;
    // page 2, which has no file, gets none.
    WriteBitmap(Path(L"plain.bmp"), 240, 294, RGB(0, 200, 0));
    WriteText(Path(L"plain.txt"), Description(kSkinItems));
    const std::wstring page = paths->pagePath;
    Before(page, PageFile(Path(L"default00.bmp"), L"P1", {{KindFile, L"\\p1.exe"}, {KindFolder, L"\\f"}}));
    Before(Path(L"page02.vpg"), std::nullopt);
    const std::wstring chosen = Path(L"plain.bmp");
    auto reads = [this, page](const std::wstring& skin, bool whole) {
        if (whole) {
            LoadPage();
            return std::wstring(paths->skinBitmapPath) == skin && std::wstring(paths->pageName) == L"P1" &&
                   PageLinksAre(1);
        }
        const std::vector<char> bytes = ReadBytes(page);
        return SkinField(bytes) == skin && NameField(bytes) == L"P1" && LoadLinkRecords(page.c_str()) &&
               PageLinksAre(1);
    };
    const savefaults::RunResult result = Run(
        "WriteSkinToPages, no page number", {page, Path(L"page02.vpg")}, [] {},
        [chosen] {
            wchar_t skin[kTargetChars] = {};
            CopyText(skin, kTargetChars, chosen.c_str());
            WriteSkinToPages(skin);
        },
        [this, reads] { return reads(Path(L"default00.bmp"), false); },
        [this, reads, chosen] { return reads(chosen, true) && !Exists(Path(L"page02.vpg")); });
    savefaults::ExpectSurvived(result);
}

TEST_F(PageSaveFaults, WriteSkinToPagesLeavesEveryPageFileWholeOldOrNew)
{
    // The chosen skin, and pages 1 to 3 with links of their own; the other
    // pages have no file yet.
    WriteBitmap(Path(L"sea00.bmp"), 240, 294, RGB(0, 0, 200));
    WriteText(Path(L"sea00.txt"), Description(kSkinItems));
    std::vector<std::wstring> pages;
    for (int n = 1; n <= kLastPage; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"page%02d.vpg", n);
        pages.push_back(Path(name));
        if (n <= 3)
            Before(pages.back(), PageFile(Path(L"default00.bmp"), L"P" + std::to_wstring(n),
                                          {{KindFile, L"\\p" + std::to_wstring(n) + L".exe"}, {KindFolder, L"\\f"}}));
        else
            Before(pages.back(), std::nullopt);
    }
    const std::wstring first = pages[0];
    // Read again by the home screen after the save, every page shows the
    // chosen skin and keeps its own name and links.
    auto allNew = [this, pages] {
        for (int n = 1; n <= kLastPage; ++n) {
            CopyText(paths->pagePath, kTargetChars, pages[n - 1].c_str());
            pageNumber = static_cast<int16_t>(n);
            LoadPage();
            if (std::wstring(paths->skinBitmapPath) != Path(L"sea00.bmp") || (n <= 3 && !PageLinksAre(n)) ||
                (n > 3 && paths->pageName[0] != 0))
                return false;
        }
        return true;
    };
    // After a failure, pages 1 to 3 keep their name and links whichever skin
    // their file names (read by the home screen's link reader alone, the page
    // being shown with the skin now in use).
    auto linksKept = [this, pages] {
        for (int n = 1; n <= 3; ++n) {
            const std::vector<char> bytes = ReadBytes(pages[n - 1]);
            const std::wstring skin = SkinField(bytes);
            if ((skin != Path(L"sea00.bmp") && skin != Path(L"default00.bmp")) ||
                NameField(bytes) != L"P" + std::to_wstring(n) || !LoadLinkRecords(pages[n - 1].c_str()) ||
                !PageLinksAre(n))
                return false;
        }
        return true;
    };
    const std::wstring chosen = Path(L"sea05.bmp");
    const savefaults::RunResult result = Run(
        "WriteSkinToPages", pages,
        [first] {
            CopyText(paths->pagePath, kTargetChars, first.c_str());
            pageNumber = 1;
        },
        [chosen] {
            wchar_t skin[kTargetChars] = {};
            CopyText(skin, kTargetChars, chosen.c_str());
            WriteSkinToPages(skin);
        },
        linksKept, allNew);
    savefaults::ExpectSurvived(result);
}

using Links = std::vector<std::pair<int16_t, std::wstring>>;

// assign's save of a table that holds the links in its slots (an empty one
// leaves its slot empty), labelled A0, A1 ...
std::function<void()> AssignSave(const std::wstring& path, int page, const Links& links)
{
    return [path, page, links] {
        LinkSlot table[kLinkSlots];
        for (int i = 0; i < kLinkSlots; ++i)
            ClearLinkAt(table, i);
        for (size_t i = 0; i < links.size(); ++i) {
            if (links[i].first == KindEmpty)
                continue;
            PlaceLink(table, static_cast<int>(i), (L"A" + std::to_wstring(i)).c_str(), links[i].second.c_str());
            table[i].kind = links[i].first;
        }
        WritePageLinks(path.c_str(), page, table);
    };
}

// What assign reads of the file: the links in their slots with their labels.
bool TableReads(const std::wstring& path, int page, const Links& links, const std::vector<std::wstring>& labels)
{
    LinkSlot table[kLinkSlots];
    if (!ReadPageLinks(path.c_str(), page, table))
        return false;
    for (size_t i = 0; i < links.size(); ++i) {
        if (table[i].kind != links[i].first || links[i].second != table[i].target ||
            (links[i].first != KindEmpty && labels[i] != table[i].label))
            return false;
    }
    return LinkCount(table) == static_cast<int>(std::count_if(links.begin(), links.end(),
                                                              [](const auto& l) { return l.first != KindEmpty; }));
}

TEST_F(PageSaveFaults, AssignsSaveKeepsThePreviousPageFileOrWritesTheWholeNewOne)
{
    const std::wstring page = Path(L"page03.vpg");
    Before(page, PageFile(Path(L"default00.bmp"), L"Three",
                          {{KindFile, L"\\a.exe"}, {KindFolder, L"\\Nand Disk"}, {KindFile, L"\\c.exe"}}));
    const Links oldLinks = {{KindFile, L"\\a.exe"}, {KindFolder, L"\\Nand Disk"}, {KindFile, L"\\c.exe"}};
    const Links newLinks = {{KindFolder, L"\\Nand Disk"},
                            {KindFile, L"\\Program Disk\\calc.exe"},
                            {KindFile, L"\\c.exe"},
                            {KindFile, L"\\windows\\pword.exe"},
                            {KindFile, L"\\d.exe"}};
    const savefaults::RunResult result = Run(
        "assign's WritePageLinks", {page}, [] {}, AssignSave(page, 3, newLinks),
        [page, oldLinks] {
            return TableReads(page, 3, oldLinks, {L"L0", L"L1", L"L2"});
        },
        [page, newLinks] {
            return TableReads(page, 3, newLinks, {L"A0", L"A1", L"A2", L"A3", L"A4"});
        });
    savefaults::ExpectSurvived(result);
}

TEST_F(PageSaveFaults, AssignsSaveOfTheSharedPageKeepsThePreviousFileOrWritesTheWholeNewOne)
{
    const std::wstring shared = Path(L"page00.vpg");
    Before(shared, SharedFile(kOldShared));
    Links oldLinks, newLinks;
    for (int i = 0; i < kSharedRecordCount; ++i) {
        const std::wstring o = i < static_cast<int>(kOldShared.size()) ? kOldShared[i] : L"";
        oldLinks.push_back({o.empty() ? KindEmpty : KindFile, o});
        newLinks.push_back({kNewShared[i].empty() ? KindEmpty : KindFile, kNewShared[i]});
    }
    std::vector<std::wstring> oldLabels, newLabels;
    for (int i = 0; i < kSharedRecordCount; ++i) {
        oldLabels.push_back(L"S" + std::to_wstring(i));
        newLabels.push_back(L"A" + std::to_wstring(i));
    }
    const savefaults::RunResult result = Run(
        "assign's WritePageLinks, page 0", {shared}, [] {}, AssignSave(shared, 0, newLinks),
        [=] { return TableReads(shared, 0, oldLinks, oldLabels); },
        [=] { return TableReads(shared, 0, newLinks, newLabels); });
    savefaults::ExpectSurvived(result);
}

}  // namespace
