// The device's store file on the host's side: read whole, written whole
// through a new file beside it that then replaces it, so that a failed or
// interrupted write leaves the previous content as it was.
#pragma once
#include <string>

#include "store_format.h"

namespace pimtool {

// Damaged: the file is not wholly sound (a damaged record, header or size);
// what of it can still be read is in the image (image.Loaded()).
enum class StoreState { Missing, Sound, Damaged, Unreadable };

struct LoadedStore {
    StoreState state = StoreState::Missing;
    pimstore::StoreImage image;  // loaded when Sound, and when Damaged as far as it can be read
    std::string error;           // the system's reason when Unreadable
};

LoadedStore LoadStore(const std::string& path);

// False with the reason when the store could not be written (the system's,
// or a content that does not fit: pimstore::Fits); the file at path is then
// unchanged.
bool SaveStore(const std::string& path, const pimstore::Content& content, std::string* error);

}  // namespace pimtool
