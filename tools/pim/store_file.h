// The device's store file on the host's side: read whole, written whole
// through a new file beside it that then replaces it, so that a failed or
// interrupted write leaves the previous content as it was.
#pragma once
#include <string>

#include "store_format.h"

namespace pimtool {

enum class StoreState { Missing, Sound, Damaged, Unreadable };

struct LoadedStore {
    StoreState state = StoreState::Missing;
    pimstore::StoreImage image;  // loaded only when Sound
    std::string error;           // the system's reason when Unreadable
};

LoadedStore LoadStore(const std::string& path);

// False with the system's reason when the store could not be written; the
// file at path is then unchanged.
bool SaveStore(const std::string& path, const pimstore::Content& content, std::string* error);

}  // namespace pimtool
