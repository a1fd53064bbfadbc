// The folder view's tree operations on their own, apart from the file popup,
// on folder trees of the test's own: what each does, and that what each
// refuses leaves the disk as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "folder_fixture.h"

namespace {

using FileTreeTest = FolderViewTest;

// The case that succeeds comes first, so the tree is gone and the deeper case builds its own from
// nothing. The second case leaves its tree standing.
TEST_F(FileTreeTest, DeleteTreeReachesDeepPathsButStopsAtItsDepth)
{
    // levels counts the "\d" folders below tree, so 2 would give "tree\d\d". A chain of
    // kDeleteDepth folders must still go; one three folders longer must be refused.
    struct Case {
        int levels;
        bool deleted;
    } cases[] = {{kDeleteDepth, true}, {kDeleteDepth + 3, false}};
    for (const Case& c : cases) {
        std::wstring relative = L"tree";
        for (int i = 0; i < c.levels; ++i)
            relative += L"\\d";
        MakeFolder(relative);
        MakeFile(relative + L"\\leaf.txt");
        MakeFile(L"tree\\top.txt");
        EXPECT_GT(Base().size() + relative.size(), 120u) << "deeper than a path buffer";
        EXPECT_EQ(DeleteTree((Base() + L"\\tree").c_str()), c.deleted) << c.levels;
        EXPECT_EQ(Exists(Base() + L"\\tree"), !c.deleted) << c.levels;
        // The deepest file is checked as well as the top folder, since a refusal that came after
        // part of the tree was deleted would still leave "tree" standing.
        EXPECT_EQ(Exists(Base() + L"\\" + relative + L"\\leaf.txt"), !c.deleted) << c.levels;
    }
}

TEST_F(FileTreeTest, PasteEntryCopiesOrMovesUnderItsOwnNameAndRefusesWhatCannotBe)
{
    const std::wstring file = MakeFile(L"a.txt", "alpha");
    const std::wstring target = MakeFolder(L"target");
    const std::wstring tree = MakeFolder(L"tree\\sub");
    const std::wstring top = Base() + L"\\tree";

    // The arguments are the source, the folder to paste into and whether to move. The name comes
    // from the source, so Base() as the destination gives the path of a.txt itself.
    EXPECT_FALSE(PasteEntry(file.c_str(), Base().c_str(), false)) << "onto itself";
    EXPECT_EQ(Content(file), "alpha") << "a copy onto itself empties nothing";
    EXPECT_FALSE(PasteEntry(top.c_str(), tree.c_str(), true)) << "a folder into itself";
    EXPECT_TRUE(Exists(tree));
    EXPECT_FALSE(PasteEntry(L"no-folder", target.c_str(), false)) << "a source without a folder has no name";
    // The name is what follows the last backslash, and here nothing does.
    EXPECT_FALSE(PasteEntry((Base() + L"\\").c_str(), target.c_str(), false)) << "an empty name";
    EXPECT_FALSE(PasteEntry((Base() + L"\\missing.txt").c_str(), target.c_str(), false));
    EXPECT_FALSE(Exists(target + L"\\missing.txt")) << "a copy that fails leaves no file";

    // A destination one character past the 120-character buffers.
    std::wstring deep = L"d";
    // The sum is the length of Base()\deep\a.txt. With a Base() of 40 characters, deep grows to
    // 73: 40 + 1 + 73 + 1 + 5 = 120, which leaves no room for the closing null.
    while (Base().size() + 1 + deep.size() + 1 + 5 < 120)
        deep += L"d";
    const std::wstring deepFolder = MakeFolder(deep);
    // Stops the test when Base() is already so long that the loop overshoots 120, because the two
    // pastes below would then not sit on either side of the limit.
    ASSERT_EQ(deepFolder.size() + 1 + 5, 120u);
    EXPECT_FALSE(PasteEntry(file.c_str(), deepFolder.c_str(), false)) << "a.txt would not fit";
    EXPECT_EQ(Listing(deepFolder), std::vector<std::wstring>{});
    const std::wstring shorter = MakeFile(L"b.tx", "beta");
    // One character less makes a path of 119, which with its null fills the 120 exactly.
    EXPECT_TRUE(PasteEntry(shorter.c_str(), deepFolder.c_str(), false)) << "b.tx fits exactly";
    EXPECT_EQ(Content(deepFolder + L"\\b.tx"), "beta");

    EXPECT_TRUE(PasteEntry(file.c_str(), target.c_str(), false));
    EXPECT_EQ(Content(target + L"\\a.txt"), "alpha");
    EXPECT_TRUE(Exists(file)) << "a copy keeps its source";
    // The move comes last because it takes away the tree that the refusals above use as their
    // source and destination.
    EXPECT_TRUE(PasteEntry(top.c_str(), target.c_str(), true));
    EXPECT_FALSE(Exists(top)) << "a move takes its source";
    EXPECT_TRUE(Exists(target + L"\\tree\\sub"));
}

TEST_F(FileTreeTest, PasteEntryKeepsAReadOnlyNamesakeAndRefusesNamesTheDeviceCannotHold)
{
    const std::wstring file = MakeFile(L"a.txt", "new");
    const std::wstring target = MakeFolder(L"target");
    const std::wstring kept = MakeFile(L"target\\a.txt", "kept");
    // Asserted, not expected: without the read-only mark the paste would be allowed and the
    // refusal below would test nothing.
    ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(PasteEntry(file.c_str(), target.c_str(), false)) << "a copy would write over it";
    EXPECT_EQ(Content(kept), "kept");
    ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(PasteEntry(file.c_str(), target.c_str(), false)) << "a namesake that may be written is replaced";
    EXPECT_EQ(Content(kept), "new");

    // Each would name another entry than the one copied: the file system
    // drops a closing dot, reads a wildcard, takes ".." as the folder above.
    const std::wstring other = MakeFolder(L"other");
    // Each name is tried as a copy and as a move. "a.txt." and both patterns could reach a.txt,
    // and "." is Base() itself, so these sources can lead to something that exists.
    for (const wchar_t* name : {L"a.txt.", L"a.tx?", L"*.txt", L"..", L"."}) {
        const std::wstring source = Base() + L"\\" + name;
        EXPECT_FALSE(PasteEntry(source.c_str(), other.c_str(), false)) << testing::PrintToString(std::wstring(name));
        EXPECT_FALSE(PasteEntry(source.c_str(), other.c_str(), true));
    }
    EXPECT_EQ(Listing(other), std::vector<std::wstring>{});
    // Shows that none of the refused moves took a.txt away by one of its other spellings.
    EXPECT_EQ(Content(file), "new");
}

TEST_F(FileTreeTest, RenameDeleteAndFolderOperationsOnTheirOwn)
{
    const std::wstring file = MakeFile(L"old.txt", "kept");
    EXPECT_FALSE(RenameEntry(file.c_str(), Base().c_str(), L"bad:name.txt"));
    EXPECT_FALSE(RenameEntry(file.c_str(), Base().c_str(), L"dot."));
    // The name alone has 120 characters, so it is too long even before the folder is put in front.
    EXPECT_FALSE(RenameEntry(file.c_str(), Base().c_str(), std::wstring(120, L'n').c_str())) << "does not fit";
    // Reading the text also shows that the file still has its old name, as a missing file would
    // read as empty.
    EXPECT_EQ(Content(file), "kept");
    EXPECT_TRUE(RenameEntry(file.c_str(), Base().c_str(), L"new.txt"));
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(Content(Base() + L"\\new.txt"), "kept");

    const std::wstring locked = MakeFile(L"locked.txt");
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(DeleteEntry(locked.c_str(), false)) << "a read-only file goes too";
    EXPECT_FALSE(Exists(locked));
    EXPECT_FALSE(DeleteEntry((Base() + L"\\missing.txt").c_str(), false));
    MakeFile(L"full\\inner\\x.txt");
    // The last argument says that the entry is a folder; its contents, inner and x.txt, go with
    // it.
    EXPECT_TRUE(DeleteEntry((Base() + L"\\full").c_str(), true));
    EXPECT_FALSE(Exists(Base() + L"\\full"));

    CreateFolderIn(Base().c_str(), (Base() + L"\\made").c_str());
    EXPECT_TRUE(Exists(Base() + L"\\made"));
    // CreateFolderIn is called for its effect alone, so a second call on the same path is judged
    // by what is on the disk.
    CreateFolderIn(Base().c_str(), (Base() + L"\\made").c_str());
    EXPECT_TRUE(Exists(Base() + L"\\made")) << "one that exists stays";
}

TEST_F(FileTreeTest, WriteShortcutFileReplacesAShortcutWholeOrWritesNothing)
{
    // The old text has 40 characters and the new one 23, so writing over the start without cutting
    // the file would leave a tail that the comparison below catches.
    const std::wstring shortcut = MakeFile(L"links\\tool.lnk", "old text that is longer than the new one");
    EXPECT_TRUE(WriteShortcutFile(shortcut.c_str(), L"\\Windows\\pword.exe"));
    EXPECT_EQ(Content(shortcut), "29#\"\\Windows\\pword.exe\"");
    EXPECT_FALSE(Exists(shortcut + L".new")) << "nothing stays beside it";

    EXPECT_FALSE(WriteShortcutFile(shortcut.c_str(), L"")) << "an empty target";
    EXPECT_FALSE(WriteShortcutFile(shortcut.c_str(), L"\\Windows\\\u4E2D.exe")) << "outside the code page";
    EXPECT_EQ(Content(shortcut), "29#\"\\Windows\\pword.exe\"") << "a refused shortcut leaves the old one";
    const std::wstring fresh = Base() + L"\\links\\fresh.lnk";
    EXPECT_FALSE(WriteShortcutFile(fresh.c_str(), L""));
    EXPECT_FALSE(Exists(fresh)) << "a refused new shortcut leaves no file";
    // The listing covers the whole folder, so it would also show a temporary file left by one of
    // the refusals, under whatever name.
    EXPECT_EQ(Listing(Base() + L"\\links"), (std::vector<std::wstring>{L"tool.lnk"}));
}

TEST(ShortcutText, QuotedTargetInTheDevicesCodePageOrNothing)
{
    char text[kShortcutTextBytes];
    int length = ShortcutText(L"\\Windows\\pword.exe", text, sizeof(text));
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "29#\"\\Windows\\pword.exe\"");
    EXPECT_EQ(ShortcutText(L"", text, sizeof(text)), 0);
    // The text is 3 characters of "29#", 2 quotes and an 18-character target. A buffer of 23 is
    // enough, so the length is the only end mark that a caller may rely on.
    EXPECT_EQ(ShortcutText(L"\\Windows\\pword.exe", text, 23), 23) << "exactly fits";
    EXPECT_EQ(ShortcutText(L"\\Windows\\pword.exe", text, 22), 0) << "does not fit";
    const std::wstring longest = L"\\" + std::wstring(118, L'x');
    // The target is a backslash and 118 letters, 119 in all, the most a 120-character buffer holds
    // with its null. Four characters go before it and one quote after: 124.
    EXPECT_EQ(ShortcutText(longest.c_str(), text, sizeof(text)), 4 + 119 + 1) << "every slot's target fits";
    length = ShortcutText(L"\\Мои\\Привет.exe", text, sizeof(text));
    // One byte stands for each Cyrillic letter, so the length is counted in bytes of the code
    // page. Each escape is followed by another escape, a backslash or a dot, so none runs on into
    // the next character.
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "29#\"\\\xCC\xEE\xE8\\\xCF\xF0\xE8\xE2\xE5\xF2.exe\"")
        << "code page 1251";
    // A character the code page has no byte for, or only a look-alike letter,
    // would name another file.
    EXPECT_EQ(ShortcutText(L"\\Windows\\\u4E2D.exe", text, sizeof(text)), 0);
    EXPECT_EQ(ShortcutText(L"\\Windows\\\u00E4.exe", text, sizeof(text)), 0);
}

}  // namespace
