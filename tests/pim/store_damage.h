// Damaged copies of a sound PIM store for the tests of the device library and
// the host's tools: seeded and deterministic, each naming the bytes it
// touched, so that a test can ask that every record whose frame was not
// touched is still read back. Plain C++: it builds into both sides.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store_format.h"

namespace storedamage {

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where a sound store keeps each record and its length and count fields.
struct Layout {
    struct Frame {
        uint32_t database;
        uint32_t position;
        size_t begin, end;
    };
    std::vector<Frame> frames;
    std::vector<size_t> fields;  // offsets of 32-bit sizes, counts and offsets
};

inline Layout LayoutOf(const std::vector<uint8_t>& b)
{
    Layout layout;
    for (size_t at : {8, 12, 16, 20})
        layout.fields.push_back(at);
    for (uint32_t t = 0; t < 2; ++t) {
        const size_t entry = pimstore::kHeaderSize + t * pimstore::kDirectoryEntrySize;
        layout.fields.push_back(entry + 4);
        layout.fields.push_back(entry + 8);
        const uint32_t count = Get32(b, entry + 4);
        const uint32_t index = Get32(b, entry + 8);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = index + i * pimstore::kIndexEntrySize;
            layout.fields.push_back(at);
            layout.fields.push_back(at + 4);
            const uint32_t offset = Get32(b, at);
            const uint32_t size = Get32(b, at + 4);
            layout.frames.push_back({t + 1, i, offset, offset + size});
            layout.fields.push_back(offset + 12);                           // frame size
            layout.fields.push_back(offset + pimstore::kFrameHeaderSize + 4);  // property count
            const uint32_t properties = Get32(b, offset + pimstore::kFrameHeaderSize + 4);
            size_t p = offset + pimstore::kFrameHeaderSize + 8;
            for (uint32_t k = 0; k < properties; ++k) {
                layout.fields.push_back(p + 4);  // value length
                p += 8 + ((Get32(b, p + 4) + 3) & ~3u);
            }
        }
    }
    return layout;
}

struct Damaged {
    std::string what;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, size_t>> touched;  // [begin, end) ranges
    bool Touches(size_t begin, size_t end) const
    {
        for (const auto& r : touched) {
            if (r.first < end && begin < r.second)
                return true;
        }
        return false;
    }
};

// One damaged copy: bits flipped, bytes set, the file cut, or a length, count
// or offset field changed (to a near or to a random value), one to three
// times.
inline Damaged Damage(const std::vector<uint8_t>& sound, const Layout& layout, uint32_t seed)
{
    std::mt19937 random(seed);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % (n ? n : 1)); };
    Damaged d;
    d.bytes = sound;
    const int times = 1 + static_cast<int>(below(3));
    for (int n = 0; n < times; ++n) {
        const size_t size = d.bytes.size();
        if (size == 0)
            break;
        switch (below(4)) {
            case 0: {
                const size_t at = below(size);
                d.bytes[at] ^= static_cast<uint8_t>(1u << below(8));
                d.touched.push_back({at, at + 1});
                d.what += "bit flipped at " + std::to_string(at) + "; ";
                break;
            }
            case 1: {
                const size_t at = below(size);
                const uint8_t value = static_cast<uint8_t>(random());
                if (d.bytes[at] != value)
                    d.touched.push_back({at, at + 1});
                d.bytes[at] = value;
                d.what += "byte set at " + std::to_string(at) + "; ";
                break;
            }
            case 2: {
                const size_t cut = below(size);
                d.bytes.resize(cut);
                d.touched.push_back({cut, sound.size()});
                d.what += "cut at " + std::to_string(cut) + "; ";
                break;
            }
            default: {
                const size_t at = layout.fields[below(layout.fields.size())];
                if (at + 4 > size)
                    break;
                const uint32_t old = Get32(d.bytes, at);
                const uint32_t choices[] = {old + 1, old - 1, old + 4, old * 2, 0, 0xFFFFFFFFu,
                                            static_cast<uint32_t>(random())};
                const uint32_t value = choices[below(7)];
                Set32(d.bytes, at, value);
                if (value != old)
                    d.touched.push_back({at, at + 4});
                d.what += "field at " + std::to_string(at) + " set to " + std::to_string(value) + "; ";
                break;
            }
        }
    }
    return d;
}

// A sound store of a few dozen records: appointments (some repeating, with
// an exception) and to-do items, each subject its own.
inline pimstore::Content SampleContent()
{
    constexpr uint32_t kSubject = 0x0037001F, kStart = 0x420D0040, kRecurring = 0x42230002, kPattern = 0x40150041,
                       kDuration = 0x42130013, kAllDay = 0x42150003, kLocation = 0x4208001F, kPriority = 0x00260003,
                       kDone = 0x410F0002;
    pimstore::Content content;
    uint32_t id = 1;
    for (int i = 0; i < 30; ++i) {
        pimstore::Record r;
        r.id = id++;
        std::u16string subject = u"Appointment ";
        for (char c : std::to_string(i))
            subject.push_back(static_cast<char16_t>(c));
        r.properties.push_back(pimstore::TextProperty(kSubject, subject));
        r.properties.push_back(pimstore::FileTimeProperty(kStart, 0x01DC000000000000ULL + i * 36000000000ULL));
        r.properties.push_back(pimstore::Int16Property(kRecurring, i % 4 == 0 ? 1 : 0));
        if (i % 4 == 0) {
            pimstore::Pattern p = pimstore::PatternFromRule(1, 1, {2031, 3, 3}, {0, 0, 0}, 0x22, 0);
            if (i % 8 == 0) {
                pimstore::PatternException e;
                e.replacedDate = {2031, 3, 10};
                e.newDate = {2031, 3, 11};
                e.newHour = 9;
                e.hasSubject = true;
                e.subject = u"Moved";
                p.exceptions.push_back(e);
            }
            r.properties.push_back(pimstore::BlobProperty(kPattern, pimstore::EncodePattern(p)));
        }
        r.properties.push_back(pimstore::Int32Property(kDuration, 30 + i));
        r.properties.push_back(pimstore::Int32Property(kAllDay, i % 7 == 3 ? 1 : 0));
        if (i % 3 == 0)
            r.properties.push_back(pimstore::TextProperty(kLocation, u"Room"));
        content.appointments.push_back(r);
    }
    for (int i = 0; i < 12; ++i) {
        pimstore::Record r;
        r.id = id++;
        std::u16string subject = u"Task ";
        for (char c : std::to_string(i))
            subject.push_back(static_cast<char16_t>(c));
        r.properties.push_back(pimstore::TextProperty(kSubject, subject));
        r.properties.push_back(pimstore::Int32Property(kPriority, i % 3));
        r.properties.push_back(pimstore::Int16Property(kDone, i % 2));
        content.tasks.push_back(r);
    }
    content.nextId = id;
    return content;
}

// The record bytes after the frame header, as the image hands them out.
inline std::vector<uint8_t> BodyOf(const pimstore::StoreImage::RecordView& view)
{
    const uint8_t* begin = view.properties - 8;
    return std::vector<uint8_t>(begin, view.end);
}

// What the image reads back of the damaged copy, against the sound store: ""
// when every record with an untouched frame is read back as it was written,
// and every record read back is the one written at its place; else what is
// wrong.
inline std::string Check(const std::vector<uint8_t>& sound, const Layout& layout, const Damaged& d,
                         const pimstore::StoreImage& image)
{
    std::string problems;
    for (const Layout::Frame& f : layout.frames) {
        const std::vector<uint8_t> written(sound.begin() + f.begin + pimstore::kFrameHeaderSize,
                                           sound.begin() + f.end);
        pimstore::StoreImage::RecordView view;
        const pimstore::RecordState state = image.Read(f.database, f.position, &view);
        const std::string name = "record " + std::to_string(f.database) + "/" + std::to_string(f.position);
        if (state == pimstore::RecordState::Sound && BodyOf(view) != written)
            problems += name + " reads back other bytes; ";
        if (!d.Touches(f.begin, f.end) && state != pimstore::RecordState::Sound)
            problems += name + " is untouched but hidden; ";
    }
    for (uint32_t database = 1; database <= 2; ++database) {
        for (uint32_t i = 0; i < image.RecordCount(database); ++i) {
            pimstore::StoreImage::RecordView view;
            if (image.Read(database, i, &view) != pimstore::RecordState::Sound)
                continue;
            bool known = false;
            for (const Layout::Frame& f : layout.frames)
                known = known || (f.database == database && f.position == i);
            if (!known)
                problems += "a record " + std::to_string(database) + "/" + std::to_string(i) + " never written; ";
        }
    }
    return problems;
}

}  // namespace storedamage
