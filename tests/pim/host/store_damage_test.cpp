// Damaged stores on the host's side: every record whose own bytes were not
// touched is still read back, as written; the listing and the repair work on
// whatever is left; and a store written in the first format still opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "listing.h"
#include "store_damage.h"
#include "store_format.h"

namespace {

// How many damaged stores the run makes: VELK_DAMAGE_CASES when set (the long
// run by hand), else a short run.
uint32_t CaseCount()
{
    const char* wanted = std::getenv("VELK_DAMAGE_CASES");
    const long n = wanted ? std::atol(wanted) : 0;
    return n > 0 ? static_cast<uint32_t>(n) : 400;
}

}  // namespace

TEST(DamagedStores, EveryUntouchedRecordIsReadBack)
{
    const std::vector<uint8_t> sound = pimstore::Encode(storedamage::SampleContent());
    const storedamage::Layout layout = storedamage::LayoutOf(sound);
    ASSERT_EQ(layout.frames.size(), 42u);
    int failures = 0;
    const uint32_t cases = CaseCount();
    for (uint32_t seed = 1; seed <= cases && failures < 5; ++seed) {
        const storedamage::Damaged d = storedamage::Damage(sound, layout, seed);
        pimstore::StoreImage image;
        image.Load(d.bytes);
        std::string problems = storedamage::Check(sound, layout, d, image);
        // The listing and a repair's content work on whatever is left; the
        // repaired store is sound and keeps every record read back.
        const std::string listing = pimtool::StoreText(image);
        pimstore::Content kept = image.ToContent();
        pimstore::StoreImage repaired;
        if (image.Loaded()) {
            if (!repaired.Load(pimstore::Encode(kept)) || !repaired.HeaderSound() || repaired.DamagedCount() != 0)
                problems += "the repaired store is not sound; ";
            else if (repaired.RecordCount(1) + repaired.RecordCount(2) + image.DamagedCount() !=
                     image.RecordCount(1) + image.RecordCount(2))
                problems += "the repair does not keep every record read back; ";
        }
        if (!problems.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ": " << d.what << "\n  " << problems;
        }
    }
}

TEST(DamagedStores, SoundStoreOpensWithItsHeaderAndEveryRecord)
{
    const std::vector<uint8_t> sound = pimstore::Encode(storedamage::SampleContent());
    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(sound));
    EXPECT_TRUE(image.HeaderSound());
    EXPECT_FALSE(image.SizeDiffers());
    EXPECT_EQ(image.DamagedCount(), 0u);
    EXPECT_EQ(pimstore::Encode(image.ToContent()), sound);
}

// A store of the first format (one check over the whole file, index entries
// pointing at bare records) is read with all its records.
TEST(DamagedStores, FirstFormatStoreStillOpens)
{
    auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const pimstore::Content content = storedamage::SampleContent();
    std::vector<uint8_t> out = {'V', 'P', 'I', 'M'};
    put32(out, 1);
    put32(out, 0);
    put32(out, 0);
    put32(out, content.nextId);
    put32(out, 2);
    out.resize(48);
    const std::vector<pimstore::Record>* tables[2] = {&content.appointments, &content.tasks};
    for (uint32_t t = 0; t < 2; ++t) {
        storedamage::Set32(out, 24 + 12 * t, t + 1);
        storedamage::Set32(out, 28 + 12 * t, static_cast<uint32_t>(tables[t]->size()));
        const size_t index = out.size();
        storedamage::Set32(out, 32 + 12 * t, static_cast<uint32_t>(index));
        out.resize(index + 8 * tables[t]->size());
        for (size_t i = 0; i < tables[t]->size(); ++i) {
            const pimstore::Record& r = (*tables[t])[i];
            const size_t start = out.size();
            put32(out, r.id);
            put32(out, static_cast<uint32_t>(r.properties.size()));
            for (const pimstore::Property& p : r.properties) {
                put32(out, p.id);
                put32(out, static_cast<uint32_t>(p.value.size()));
                out.insert(out.end(), p.value.begin(), p.value.end());
                while (out.size() % 4)
                    out.push_back(0);
            }
            storedamage::Set32(out, index + 8 * i, static_cast<uint32_t>(start));
            storedamage::Set32(out, index + 8 * i + 4, static_cast<uint32_t>(out.size() - start));
        }
    }
    storedamage::Set32(out, 8, static_cast<uint32_t>(out.size()));
    storedamage::Set32(out, 12, pimstore::Crc32(out.data() + 24, out.size() - 24));

    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(out));
    EXPECT_TRUE(image.HeaderSound());
    EXPECT_EQ(image.DamagedCount(), 0u);
    const pimstore::Content back = image.ToContent();
    ASSERT_EQ(back.appointments.size(), content.appointments.size());
    ASSERT_EQ(back.tasks.size(), content.tasks.size());
    EXPECT_EQ(back.nextId, content.nextId);
    // Written again, it is the new format with the same records.
    EXPECT_EQ(pimstore::Encode(back), pimstore::Encode(content));
}

// A header sound in itself whose record count is far beyond what the file can
// hold: no database holds more records than frames fit into the file, so the
// readers that walk every position (the library's reads, the check, the
// listing, the repair) stay within the file's size.
TEST(DamagedStores, CountBeyondTheFileIsBoundedByItsSize)
{
    std::vector<uint8_t> bytes = pimstore::Encode(storedamage::SampleContent());
    const size_t appointmentCount = pimstore::kHeaderSize + 4;
    storedamage::Set32(bytes, appointmentCount, 0x08000001u);
    // The header's check made right again over the changed count.
    const size_t checkedEnd = pimstore::kHeaderSize + 2 * pimstore::kDirectoryEntrySize;
    storedamage::Set32(bytes, 12, pimstore::Crc32(bytes.data() + 16, checkedEnd - 16, pimstore::Crc32(bytes.data(), 12)));

    pimstore::StoreImage image;
    ASSERT_TRUE(image.Load(bytes));
    ASSERT_TRUE(image.HeaderSound());
    const uint32_t most = static_cast<uint32_t>(bytes.size() / (pimstore::kFrameHeaderSize + 8));
    EXPECT_LE(image.RecordCount(1), most);
    EXPECT_EQ(image.DamagedCount(), image.RecordCount(1) - storedamage::SampleContent().appointments.size());
    EXPECT_EQ(image.ToContent().appointments.size(), storedamage::SampleContent().appointments.size());
}
