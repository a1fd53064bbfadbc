/*
 * Reads a store file whole into an image and grades its soundness, and writes content back so that
 * the old file stays in place until a complete new one exists. A save goes through a temporary
 * file beside the store, in a fixed order: write, fsync, close, chmod, rename, then a sync of the
 * folder. A failure before or at the rename removes the temporary file and returns its reason.
 */
#include "store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "write_faults.h"

namespace pimtool {

namespace {

// Has to run right after the failing call, because a later library call may overwrite errno.
std::string Reason() { return std::strerror(errno); }

// write may take fewer bytes than it was given, so the loop goes on from done until the whole
// buffer is out.
bool WriteAll(int file, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t size = FaultedWriteSize(bytes.size() - done);
        if (size == 0) {
            // No system call has failed here, so errno is set by hand for SaveStore's Reason().
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = write(file, bytes.data() + done, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// "a/b" gives "a", "store" gives "." and "/store" gives "/", so open is not handed an empty name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

LoadedStore LoadStore(const std::string& path)
{
    LoadedStore store;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        store.state = errno == ENOENT ? StoreState::Missing : StoreState::Unreadable;
        store.error = Reason();
        return store;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        store.state = StoreState::Unreadable;
        store.error = "read error";
        return store;
    }
    const bool loaded = store.image.Load(std::move(bytes));
    store.state = loaded && store.image.HeaderSound() && !store.image.SizeDiffers() &&
                          store.image.DamagedCount() == 0
                      ? StoreState::Sound
                      : StoreState::Damaged;
    return store;
}

bool SaveStore(const std::string& path, const pimstore::Content& content, std::string* error)
{
    if (!pimstore::Fits(content)) {
        *error = "more records than a database of the store holds (" + std::to_string(pimstore::kMaxRecords) + ")";
        return false;
    }
    const std::vector<uint8_t> bytes = pimstore::Encode(content);
    // A name of its own beside the store: the device library writes its own
    // new file as "<store>.new".
    std::string temporary = path + ".host-XXXXXX";
    // mkstemp puts the chosen name over the X's in place, so it needs a writable buffer with a
    // closing null.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back(0);
    const int file = mkstemp(name.data());
    if (file < 0) {
        *error = Reason();
        return false;
    }
    temporary = name.data();
    bool written = WriteAll(file, bytes) && fsync(file) == 0;
    if (!written)
        *error = Reason();
    // close runs after a failed write too, to release the descriptor, but its own error counts
    // only when no earlier one is recorded.
    if (close(file) != 0 && written) {
        written = false;
        *error = Reason();
    }
    // mkstemp makes the file private; the store is an ordinary file.
    if (written && chmod(temporary.c_str(), 0644) != 0) {
        written = false;
        *error = Reason();
    }
    if (written && ReplaceRefused()) {
        written = false;
        *error = std::strerror(EACCES);
    } else if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        *error = Reason();
    }
    if (!written) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts once the folder's entry is on the disk.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened or synced is no failure: the new store is already in place by
    // then.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace pimtool
