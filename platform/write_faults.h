// Interrupted saves, for the tests of the writers that put a complete new file
// in the old one's place: the page files' ReplaceFileContent, the PIM store's
// WriteStore and the host tool's SaveStore. Each writes through
// FaultedWriteSize and asks ReplaceRefused before its new file takes the old
// one's place.
//
// Only test programs compile those writers with VELK_WRITE_FAULTS (they build
// the writer's source into themselves); everywhere else both are constants
// that change nothing. Plain C++, for the device's writers and the host's.
#pragma once
#include <cstddef>
#include <cstdint>

#ifdef VELK_WRITE_FAULTS

struct WriteFaults {
    // Bytes the writes may still put, all files together; -1 without limit.
    // The write that reaches the limit puts the bytes up to it and stops
    // there, as on a full disk, and every later write puts nothing.
    int64_t bytesLeft = -1;
    // The step that puts the new file in the old one's place is refused.
    bool refuseReplace = false;
};
inline WriteFaults writeFaults;

// How many of the size bytes a write may put.
inline size_t FaultedWriteSize(size_t size)
{
    if (writeFaults.bytesLeft < 0)
        return size;
    const size_t allowed =
        static_cast<uint64_t>(writeFaults.bytesLeft) < size ? static_cast<size_t>(writeFaults.bytesLeft) : size;
    writeFaults.bytesLeft -= static_cast<int64_t>(allowed);
    return allowed;
}

inline bool ReplaceRefused()
{
    return writeFaults.refuseReplace;
}

#else

constexpr size_t FaultedWriteSize(size_t size)
{
    return size;
}
constexpr bool ReplaceRefused()
{
    return false;
}

#endif
