// The memory files behind the 16-bit build's windows.h: a case puts its bytes
// in as a file, runs the code under test, and reads back what became of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hostfiles {

// Forgets every file and open handle, and ends any failure set below.
void Reset();
void Put(const std::u16string& path, const std::vector<uint8_t>& bytes);
// False when there is no such file.
bool Get(const std::u16string& path, std::vector<uint8_t>* bytes);
// The number of files (a ".new" file left beside one counts too).
size_t Count();
// Open handles not yet closed.
size_t OpenHandles();
// From the countdown-th write, flush or move on, each such call fails: a
// full or pulled card. 0 never fails.
void FailFrom(unsigned countdown);

}  // namespace hostfiles
