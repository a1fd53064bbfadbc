// The device's calendar in words, for "velk pim list": every appointment with
// its start in the device's local time, its length and how it repeats, and
// every to-do item.
#pragma once
#include <string>

#include "records.h"

namespace pimtool {

// "every week on Mon, Thu", "every month on the last Sun", with the range and
// without the exceptions.
std::string PatternWords(const pimstore::Pattern& pattern);

std::string AppointmentText(const Appointment& appointment);
std::string TaskText(const Task& task);
// "high", "normal", "low", or the number of a priority the home screen does
// not list.
std::string PriorityName(int32_t priority);

// The whole store: appointments, then to-do items, then a count line. A
// damaged record is named by its database and position (1 first), with its id
// and subject where they can still be read.
std::string StoreText(const pimstore::StoreImage& image);
std::string DamagedRecordText(const pimstore::StoreImage& image, uint32_t database, uint32_t index);

}  // namespace pimtool
