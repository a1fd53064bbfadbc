// Saves interrupted at every byte, for the test programs that build a writer
// with its write faults (platform/write_faults.h): the page-set files', the
// PIM store's on the device and the host tool's store writer.
//
// RunSave runs a save once without a fault, to learn what it writes and its
// new content, then once failing after k bytes for every k of what it writes,
// and once with the step that puts the new file in place refused. After each
// failure every file must hold its previous content (or still be missing) or
// the complete new content, nothing else, with no new file of the writer left
// beside it, and the one the fault cut must be as it was. The test's readers
// check, through the real reader, that the new content is what was asked to be
// saved and that the previous one is still found after a failure.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "write_faults.h"

namespace savefaults {

// A file's bytes, or none for a missing file.
using FileState = std::optional<std::vector<uint8_t>>;

struct SaveRun {
    const char* name;
    // The files the save may write, reached through the test's own calls.
    size_t files = 0;
    std::function<FileState(size_t)> read;
    std::function<void(size_t, const FileState&)> put;
    std::function<bool()> newFilesLeft;  // a writer's new file lies beside them
    std::function<void()> removeNewFiles;
    std::function<void()> prepare;        // what comes before each save, the files aside
    std::function<void()> save;           // the save itself
    std::function<bool()> readsPrevious;  // the real reader finds the previous content
    std::function<bool()> readsNew;       // the real reader finds what was asked to be saved
};

struct RunResult {
    size_t offsets = 0, survived = 0;
    bool replaceRefusedSurvived = false;
    bool newContentRead = false;
    std::vector<std::string> failures;  // the first few, for the message
};

inline RunResult RunSave(const SaveRun& run)
{
    RunResult result;
    auto states = [&] {
        std::vector<FileState> now;
        for (size_t i = 0; i < run.files; ++i)
            now.push_back(run.read(i));
        return now;
    };
    const std::vector<FileState> previous = states();
    std::vector<FileState> saved, now = previous;
    // Only the files a save changed are put back.
    auto restore = [&] {
        for (size_t i = 0; i < run.files; ++i)
            if (now[i] != previous[i])
                run.put(i, previous[i]);
        run.prepare();
    };
    auto fail = [&](const std::string& what) {
        if (result.failures.size() < 8)
            result.failures.push_back(what);
    };
    // Each file as it was, or (unless previousOnly) as the save without a
    // fault left it; and no new file left beside them.
    auto filesWhole = [&](bool previousOnly, const std::string& at) {
        bool whole = true;
        for (size_t i = 0; i < run.files; ++i) {
            if (now[i] != previous[i] && (previousOnly || now[i] != saved[i])) {
                fail(at + ": file " + std::to_string(i) + " is neither its previous nor its new content");
                whole = false;
            }
        }
        if (run.newFilesLeft()) {
            fail(at + ": a new file is left beside the files");
            run.removeNewFiles();
            whole = false;
        }
        return whole;
    };

    // Without a fault: how many bytes the save writes, and its new content.
    restore();
    const int64_t budget = int64_t(1) << 40;
    writeFaults.bytesLeft = budget;
    run.save();
    const int64_t written = budget - writeFaults.bytesLeft;
    writeFaults = WriteFaults();
    saved = now = states();
    result.newContentRead = run.readsNew();
    if (!result.newContentRead)
        fail("the new content did not read back as saved");
    if (saved == previous)
        fail("the save changed no file");

    for (int64_t k = 0; k < written; ++k) {
        restore();
        writeFaults.bytesLeft = k;
        run.save();
        const bool faultReached = writeFaults.bytesLeft == 0;
        writeFaults = WriteFaults();
        now = states();
        const std::string at = "failing after " + std::to_string(k) + " bytes";
        ++result.offsets;
        if (!faultReached)
            fail(at + ": the save did not write through the fault");
        // The file the fault cut is never replaced: some file that the save
        // changes keeps its previous content.
        bool somePrevious = false;
        for (size_t i = 0; i < run.files; ++i)
            somePrevious = somePrevious || (saved[i] != previous[i] && now[i] == previous[i]);
        if (!somePrevious)
            fail(at + ": every changed file was replaced");
        const bool whole = filesWhole(false, at);
        const bool reads = run.readsPrevious();
        if (!reads)
            fail(at + ": the previous content did not read back");
        if (faultReached && somePrevious && whole && reads)
            ++result.survived;
    }

    // The new file written completely, the step that puts it in place refused.
    restore();
    writeFaults.refuseReplace = true;
    run.save();
    writeFaults = WriteFaults();
    now = states();
    result.replaceRefusedSurvived = filesWhole(true, "replace refused");
    result.replaceRefusedSurvived = run.readsPrevious() && result.replaceRefusedSurvived;

    printf("%s: %zu offsets, %zu survived; replace refused: %s\n", run.name, result.offsets, result.survived,
           result.replaceRefusedSurvived ? "survived" : "NOT survived");
    return result;
}

inline void ExpectSurvived(const RunResult& result)
{
    std::string failures;
    for (const std::string& f : result.failures)
        failures += f + "\n";
    EXPECT_GT(result.offsets, 0u);
    EXPECT_EQ(result.survived, result.offsets) << failures;
    EXPECT_TRUE(result.replaceRefusedSurvived) << failures;
    EXPECT_TRUE(result.newContentRead) << failures;
}

}  // namespace savefaults
