/*
 * Converts between the in-memory Appointment and Task and the property lists of the store. Writing
 * builds a record property by property in a fixed order; reading looks each property up by id,
 * checks its size and keeps going after a bad one, so that the caller gets whatever is usable.
 * AddRecords joins the writing side to a store's content and hands out the ids.
 */
#include "records.h"

#include <cstring>

namespace pimtool {

namespace {

bool ReadText(const pimstore::StoreImage::RecordView& view, uint32_t id, std::optional<std::u16string>* text)
{
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    text->reset();
    // An absent text is no error: the optional stays empty, which keeps "no subject" apart from an
    // empty subject. An odd byte count cannot be UTF-16 and fails.
    if (!view.Find(id, &value, &length))
        return true;
    if (length % 2)
        return false;
    std::u16string result;
    for (uint32_t i = 0; i < length; i += 2)
        result.push_back(static_cast<char16_t>(value[i] | (value[i + 1] << 8)));
    *text = result;
    return true;
}

// A little-endian integer property of the given size; false when absent or of
// another size.
bool ReadInteger(const pimstore::StoreImage::RecordView& view, uint32_t id, uint32_t size, uint64_t* number)
{
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!view.Find(id, &value, &length) || length != size)
        return false;
    *number = 0;
    // Each byte is widened before the shift, because the eighth byte of a start time moves up by
    // 56 bits. On failure above, the caller's number is left untouched.
    for (uint32_t i = 0; i < size; ++i)
        *number |= static_cast<uint64_t>(value[i]) << (8 * i);
    return true;
}

}  // namespace

pimstore::Record AppointmentRecord(const Appointment& appointment, uint32_t id)
{
    // The same properties in the same order as the device library's own
    // pimstore_AddAppointment.
    pimstore::Record record;
    record.id = id;
    if (appointment.subject)
        record.properties.push_back(pimstore::TextProperty(kPropSubject, *appointment.subject));
    record.properties.push_back(pimstore::FileTimeProperty(kPropStart, appointment.start));
    // The flag and the pattern block are both derived from the same optional, so they cannot
    // disagree; ReadAppointment ignores a pattern whose flag is 0.
    record.properties.push_back(pimstore::Int16Property(kPropRecurring, appointment.pattern ? 1 : 0));
    if (appointment.pattern)
        record.properties.push_back(pimstore::BlobProperty(kPropPattern, pimstore::EncodePattern(*appointment.pattern)));
    record.properties.push_back(pimstore::Int32Property(kPropDuration, appointment.duration));
    record.properties.push_back(pimstore::Int32Property(kPropAllDay, appointment.allDay ? 1 : 0));
    if (appointment.location)
        record.properties.push_back(pimstore::TextProperty(kPropLocation, *appointment.location));
    return record;
}

pimstore::Record TaskRecord(const Task& task, uint32_t id)
{
    pimstore::Record record;
    record.id = id;
    if (task.subject)
        record.properties.push_back(pimstore::TextProperty(kPropSubject, *task.subject));
    record.properties.push_back(pimstore::Int32Property(kPropPriority, task.priority));
    record.properties.push_back(pimstore::Int16Property(kPropDone, task.done ? 1 : 0));
    return record;
}

bool ReadAppointment(const pimstore::StoreImage::RecordView& view, Appointment* appointment)
{
    *appointment = Appointment();
    bool sound = ReadText(view, kPropSubject, &appointment->subject);
    // The read stands left of the && so that it runs even when the subject was malformed.
    sound = ReadText(view, kPropLocation, &appointment->location) && sound;
    uint64_t number = 0;
    if (ReadInteger(view, kPropStart, 8, &number))
        appointment->start = number;
    else
        sound = false;
    // A missing duration leaves 0 and does not make the record unsound, unlike a missing start.
    // The casts restore the sign: 0xFFFFFFFF reads as -1.
    if (ReadInteger(view, kPropDuration, 4, &number))
        appointment->duration = static_cast<int32_t>(static_cast<uint32_t>(number));
    // Only the value 1 means all day, whereas the recurring and done flags accept any non-zero
    // value.
    appointment->allDay = ReadInteger(view, kPropAllDay, 4, &number) && number == 1;
    if (ReadInteger(view, kPropRecurring, 2, &number) && number != 0) {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        pimstore::Pattern pattern;
        if (view.Find(kPropPattern, &value, &length) && pimstore::DecodePattern(value, length, &pattern))
            appointment->pattern = pattern;
        else
            sound = false;
    }
    return sound;
}

bool ReadTask(const pimstore::StoreImage::RecordView& view, Task* task)
{
    *task = Task();
    bool sound = ReadText(view, kPropSubject, &task->subject);
    uint64_t number = 0;
    if (ReadInteger(view, kPropPriority, 4, &number))
        task->priority = static_cast<int32_t>(static_cast<uint32_t>(number));
    else
        sound = false;
    task->done = ReadInteger(view, kPropDone, 2, &number) && number != 0;
    return sound;
}

bool AddRecords(pimstore::Content& content, const std::vector<Appointment>& appointments,
                const std::vector<Task>& tasks)
{
    const uint64_t needed = appointments.size() + tasks.size();
    // Checked before anything is appended, in 64 bits so that the sum cannot wrap. With nextId
    // 0xFFFFFFFE one record fits and leaves 0xFFFFFFFF; two would wrap nextId to 0, which is
    // refused here as a starting id.
    if (content.nextId == 0 || static_cast<uint64_t>(content.nextId) + needed > 0xFFFFFFFFull)
        return false;
    for (const Appointment& appointment : appointments)
        content.appointments.push_back(AppointmentRecord(appointment, content.nextId++));
    for (const Task& task : tasks)
        content.tasks.push_back(TaskRecord(task, content.nextId++));
    return true;
}

}  // namespace pimtool
