// The host tool's store writer interrupted at every byte. This program builds
// store_file.cpp with its write faults (platform/write_faults.h,
// tests/save_faults.h): SaveStore is made to fail after k bytes, for every k of
// the store, and once at the rename that puts the new store in place. The
// store must then be as it was (or still missing) or the complete new one,
// with no new file left beside it, and read back through LoadStore it holds
// exactly the content asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "save_faults.h"
#include "store_file.h"

namespace {

using savefaults::FileState;

pimstore::Record MakeRecord(uint32_t id, const std::u16string& subject, int32_t number)
{
    pimstore::Record record;
    record.id = id;
    record.properties.push_back(pimstore::TextProperty(0x0037001F, subject));
    record.properties.push_back(pimstore::Int32Property(0x42130013, number));
    record.properties.push_back(pimstore::FileTimeProperty(0x420D0040, 0x01DE000000000000ULL + id));
    record.properties.push_back(pimstore::BlobProperty(0x40150041, {1, 2, 3, static_cast<uint8_t>(id)}));
    return record;
}

pimstore::Content Before()
{
    pimstore::Content content;
    content.appointments = {MakeRecord(1, u"Meeting", 60), MakeRecord(2, u"Holiday", 1440)};
    content.tasks = {MakeRecord(3, u"Buy milk", 1)};
    content.nextId = 4;
    return content;
}

pimstore::Content After()
{
    pimstore::Content content;
    content.appointments = {MakeRecord(2, u"Holiday", 1440), MakeRecord(5, u"Доктор", 30),
                            MakeRecord(6, u"Dentist", 45)};
    content.tasks = {MakeRecord(3, u"Buy milk", 1), MakeRecord(7, u"Taxes", 2)};
    content.nextId = 8;
    return content;
}

bool SameRecords(const std::vector<pimstore::Record>& a, const std::vector<pimstore::Record>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].properties.size() != b[i].properties.size())
            return false;
        for (size_t p = 0; p < a[i].properties.size(); ++p)
            if (a[i].properties[p].id != b[i].properties[p].id || a[i].properties[p].value != b[i].properties[p].value)
                return false;
    }
    return true;
}

class PimStoreFileFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of the test's own, with nothing but the store in it.
        writeFaults = WriteFaults();
        folder_ = std::filesystem::temp_directory_path() / ("store-faults-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directory(folder_));
        store_ = folder_ + "/pimstore.dat";
    }
    void TearDown() override
    {
        writeFaults = WriteFaults();
        std::filesystem::remove_all(folder_);
    }

    // The names in the store's folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    FileState Store() const
    {
        std::ifstream file(store_, std::ios::binary);
        if (!file)
            return std::nullopt;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void Put(const FileState& state) const
    {
        if (!state) {
            unlink(store_.c_str());
            return;
        }
        std::ofstream file(store_, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(state->data()), static_cast<std::streamsize>(state->size()));
    }

    // The store read back by the tool's own reader holds exactly content.
    bool Reads(const pimstore::Content& content) const
    {
        const pimtool::LoadedStore store = pimtool::LoadStore(store_);
        if (store.state != pimtool::StoreState::Sound)
            return false;
        const pimstore::Content read = store.image.ToContent();
        return read.nextId == content.nextId && SameRecords(read.appointments, content.appointments) &&
               SameRecords(read.tasks, content.tasks);
    }

    savefaults::RunResult Run(const char* name, std::function<bool()> readsPrevious)
    {
        savefaults::SaveRun run;
        run.name = name;
        run.files = 1;
        run.read = [this](size_t) { return Store(); };
        run.put = [this](size_t, const FileState& state) { Put(state); };
        // Whatever lies in the folder beside the store is a new file left over.
        run.newFilesLeft = [this] {
            for (const std::string& name : Files())
                if (name != "pimstore.dat")
                    return true;
            return false;
        };
        run.removeNewFiles = [this] {
            for (const std::string& name : Files())
                if (name != "pimstore.dat")
                    unlink((folder_ + "/" + name).c_str());
        };
        run.prepare = [] {};
        run.save = [this] {
            std::string error;
            pimtool::SaveStore(store_, After(), &error);
        };
        run.readsPrevious = readsPrevious;
        run.readsNew = [this] { return Reads(After()); };
        return savefaults::RunSave(run);
    }

    std::string folder_, store_;
};

TEST_F(PimStoreFileFaults, SaveStoreKeepsThePreviousStoreOrWritesTheWholeNewOne)
{
    std::string error;
    ASSERT_TRUE(pimtool::SaveStore(store_, Before(), &error)) << error;
    ASSERT_TRUE(Reads(Before()));
    savefaults::ExpectSurvived(Run("SaveStore", [this] { return Reads(Before()); }));
}

TEST_F(PimStoreFileFaults, SaveStoreWithoutAStoreBeforeLeavesNoStoreOrTheWholeNewOne)
{
    savefaults::ExpectSurvived(Run("SaveStore, no store before", [this] {
        return !Store() && pimtool::LoadStore(store_).state == pimtool::StoreState::Missing;
    }));
}

TEST_F(PimStoreFileFaults, AFailedSaveSaysWhy)
{
    std::string error;
    ASSERT_TRUE(pimtool::SaveStore(store_, Before(), &error)) << error;
    writeFaults.bytesLeft = 100;
    EXPECT_FALSE(pimtool::SaveStore(store_, After(), &error));
    EXPECT_EQ(error, std::strerror(ENOSPC));
    writeFaults = WriteFaults();
    writeFaults.refuseReplace = true;
    error.clear();
    EXPECT_FALSE(pimtool::SaveStore(store_, After(), &error));
    EXPECT_EQ(error, std::strerror(EACCES));
    writeFaults = WriteFaults();
    EXPECT_TRUE(Reads(Before()));
    EXPECT_EQ(Files(), std::vector<std::string>{"pimstore.dat"});
}

}  // namespace
