// The device's PIM database library. The two databases live in one store file
// (store_format.h); a database handle holds the store image read when it was
// opened (its header checked), so that every later read finds its record
// through the index and checks that record alone. A damaged record is passed
// over: the reads go on with the next sound one.
#include "pimstore.h"
#include "store_format.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

wchar_t storePath[MAX_PATH] = PIMSTORE_DEVICE_PATH;

struct Database {
    uint32_t number = 0;
    pimstore::StoreImage image;
    uint32_t position = 0;
};

enum class FileState { Missing, Read, Unreadable };

FileState ReadWholeFile(const wchar_t* path, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                              : FileState::Unreadable;
    }
    FileState state = FileState::Unreadable;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF) {
        try {
            bytes->resize(static_cast<size_t>(size.QuadPart));
            DWORD done = 0;
            if (bytes->empty() || (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &done, nullptr) &&
                                   done == bytes->size()))
                state = FileState::Read;
        } catch (const std::bad_alloc&) {
            bytes->clear();
        }
    }
    CloseHandle(file);
    return state;
}

// Writes the whole store beside the old one, then puts it in the old one's
// place; on any failure the new file is removed and the old one stays.
bool WriteStore(const pimstore::Content& content)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = pimstore::Encode(content);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::wstring temporary = std::wstring(storePath) + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                   done == bytes.size() && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (!written || !MoveFileExW(temporary.c_str(), storePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// The store's content for a change; false for a store that cannot be read
// or holds damaged records (what may still be recovered from them must not be
// lost by writing over it; the host's "velk pim repair" drops them).
bool ContentForChange(pimstore::Content* content)
{
    std::vector<uint8_t> bytes;
    FileState state = ReadWholeFile(storePath, &bytes);
    if (state == FileState::Missing) {
        *content = pimstore::Content();
        return true;
    }
    pimstore::StoreImage image;
    if (state != FileState::Read || !image.Load(std::move(bytes)) || !image.HeaderSound() ||
        image.DamagedCount() != 0)
        return false;
    *content = image.ToContent();
    return true;
}

std::u16string Text(const wchar_t* text)
{
    std::u16string result;
    for (; *text; ++text)
        result.push_back(static_cast<char16_t>(*text));
    return result;
}

pimstore::Date FromPim(const PimDate& d) { return pimstore::Date{d.year, d.month, d.day}; }
PimDate ToPim(const pimstore::Date& d) { return PimDate{d.year, d.month, d.day}; }

uint32_t ValueType(uint32_t propertyId) { return propertyId & 0xFFFF; }

bool LengthFits(uint32_t type, uint32_t length)
{
    switch (type) {
        case PIM_TYPE_I2:
            return length == 2;
        case PIM_TYPE_I4:
        case PIM_TYPE_UI4:
            return length == 4;
        case PIM_TYPE_FILETIME:
            return length == 8;
        case PIM_TYPE_TEXT:
            return length % 2 == 0;
        case PIM_TYPE_BLOB:
            return true;
        default:
            return false;
    }
}

// Bytes a value needs behind the value table, rounded up to 4.
size_t TailSize(uint32_t type, uint32_t length)
{
    size_t size = type == PIM_TYPE_TEXT ? length + 2 : type == PIM_TYPE_BLOB ? length : 0;
    return (size + 3) & ~static_cast<size_t>(3);
}

Database* DatabaseOf(HANDLE handle) { return static_cast<Database*>(handle); }

}  // namespace

PIMDB_API HANDLE __cdecl pim_OpenDatabase(DWORD, DWORD database, DWORD)
{
    if (database != PIM_DB_APPOINTMENTS && database != PIM_DB_TASKS)
        return nullptr;
    Database* db = new (std::nothrow) Database;
    if (!db)
        return nullptr;
    db->number = database;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(storePath, &bytes) == FileState::Read)
        db->image.Load(std::move(bytes));  // nothing of a store in it: empty
    return db;
}

PIMDB_API BOOL __cdecl pim_GetDatabaseInfo(HANDLE database, void* info)
{
    Database* db = DatabaseOf(database);
    if (!db || !info)
        return FALSE;
    uint32_t count = db->image.RecordCount(db->number);
    uint8_t* out = static_cast<uint8_t*>(info);
    uint16_t shortCount = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
    std::memcpy(out, &db->number, 4);
    std::memcpy(out + 4, &count, 4);
    std::memcpy(out + 8, &shortCount, 2);
    std::memset(out + 10, 0, 2);
    return TRUE;
}

PIMDB_API BOOL __cdecl pim_SeekDatabase(HANDLE database, DWORD seekType, DWORD value, void* result1, void* result2)
{
    Database* db = DatabaseOf(database);
    if (!db || seekType != 0)
        return FALSE;
    pimstore::StoreImage::RecordView view;
    const pimstore::RecordState state = db->image.Read(db->number, value, &view);
    if (state == pimstore::RecordState::None)
        return FALSE;
    if (state == pimstore::RecordState::Damaged)
        view.id = 0;
    db->position = value;
    uint32_t count = db->image.RecordCount(db->number);
    if (result1) {
        std::memcpy(result1, &view.id, 4);
        std::memcpy(static_cast<uint8_t*>(result1) + 4, &value, 4);
    }
    if (result2) {
        std::memcpy(result2, &count, 4);
        std::memset(static_cast<uint8_t*>(result2) + 4, 0, 4);
    }
    return TRUE;
}

PIMDB_API DWORD __cdecl pim_ReadRecordProps(HANDLE database, WORD* count, const DWORD* ids, BYTE** buffer,
                                            DWORD* size)
{
    if (buffer)
        *buffer = nullptr;
    Database* db = DatabaseOf(database);
    if (!db || !count || !buffer || (*count && !ids))
        return 0;
    // Damaged records are passed over, and so is one that carries the id 0,
    // which no record is given: 0 only past the last sound one.
    pimstore::StoreImage::RecordView view;
    pimstore::RecordState state;
    while ((state = db->image.Read(db->number, db->position, &view)) == pimstore::RecordState::Damaged ||
           (state == pimstore::RecordState::Sound && view.id == 0))
        db->position += 1;
    if (state == pimstore::RecordState::None)
        return 0;

    struct Found {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        bool present = false;
    };
    std::vector<Found> found(*count);
    size_t total = static_cast<size_t>(*count) * sizeof(PimPropVal);
    for (WORD i = 0; i < *count; ++i) {
        Found& f = found[i];
        f.present = view.Find(ids[i], &f.value, &f.length) && LengthFits(ValueType(ids[i]), f.length);
        if (f.present)
            total += TailSize(ValueType(ids[i]), f.length);
    }
    BYTE* out = static_cast<BYTE*>(LocalAlloc(LPTR, total ? total : 4));
    if (!out)
        return 0;
    PimPropVal* values = reinterpret_cast<PimPropVal*>(out);
    BYTE* tail = out + static_cast<size_t>(*count) * sizeof(PimPropVal);
    for (WORD i = 0; i < *count; ++i) {
        PimPropVal& v = values[i];
        const Found& f = found[i];
        const uint32_t type = ValueType(ids[i]);
        v.propid = ids[i];
        if (!f.present) {
            v.flags = PIM_PROP_NOT_FOUND;
            continue;
        }
        v.length = static_cast<uint16_t>(f.length > 0xFFFF ? 0xFFFF : f.length);
        switch (type) {
            case PIM_TYPE_I2:
                std::memcpy(&v.val.iVal, f.value, 2);
                break;
            case PIM_TYPE_I4:
            case PIM_TYPE_UI4:
                std::memcpy(&v.val.lVal, f.value, 4);
                break;
            case PIM_TYPE_FILETIME:
                std::memcpy(&v.val.filetime, f.value, 8);
                break;
            case PIM_TYPE_TEXT:
                std::memcpy(tail, f.value, f.length);  // the terminator is already zero
                v.val.text = reinterpret_cast<wchar_t*>(tail);
                tail += TailSize(type, f.length);
                break;
            case PIM_TYPE_BLOB:
                std::memcpy(tail, f.value, f.length);
                v.val.blob.size = f.length;
                v.val.blob.data = tail;
                tail += TailSize(type, f.length);
                break;
        }
    }
    *buffer = out;
    if (size)
        *size = static_cast<DWORD>(total);
    db->position += 1;
    return view.id ? view.id : 0;
}

PIMDB_API BOOL __cdecl pim_BlobToRecurrence(const void* block, void* pattern, void** extra)
{
    if (!pattern || !extra)
        return FALSE;
    *extra = nullptr;
    PimRecurrence* out = static_cast<PimRecurrence*>(pattern);
    std::memset(out, 0, sizeof(*out));
    if (!block)
        return FALSE;
    const PimBlob* blob = static_cast<const PimBlob*>(block);
    pimstore::Pattern p;
    if (!pimstore::DecodePattern(blob->data, blob->size, &p))
        return FALSE;

    size_t size = p.exceptions.size() * sizeof(PimException);
    for (const pimstore::PatternException& e : p.exceptions) {
        if (e.hasSubject)
            size += (e.subject.size() + 1) * 2;
        if (e.hasLocation)
            size += (e.location.size() + 1) * 2;
    }
    BYTE* memory = nullptr;
    if (size) {
        memory = static_cast<BYTE*>(LocalAlloc(LPTR, size));
        if (!memory)
            return FALSE;
        PimException* table = reinterpret_cast<PimException*>(memory);
        wchar_t* texts = reinterpret_cast<wchar_t*>(memory + p.exceptions.size() * sizeof(PimException));
        for (size_t i = 0; i < p.exceptions.size(); ++i) {
            const pimstore::PatternException& e = p.exceptions[i];
            PimException& x = table[i];
            x.replacedDate = ToPim(e.replacedDate);
            x.newDate = ToPim(e.newDate);
            x.newHour = e.newHour;
            x.newMinute = e.newMinute;
            x.duration = e.duration;
            if (e.hasSubject) {
                x.subject = texts;
                for (char16_t c : e.subject)
                    *texts++ = static_cast<wchar_t>(c);
                *texts++ = 0;
            }
            if (e.hasLocation) {
                x.location = texts;
                for (char16_t c : e.location)
                    *texts++ = static_cast<wchar_t>(c);
                *texts++ = 0;
            }
        }
    }
    out->type = p.type;
    out->referenceYear = p.reference.year;
    out->referenceMonth = p.reference.month;
    out->referenceDay = p.reference.day;
    out->rangeFirst = ToPim(p.rangeFirst);
    out->interval = p.interval;
    out->rangeLast = ToPim(p.rangeLast);
    out->exceptionCount = static_cast<uint16_t>(p.exceptions.size());
    out->exceptions = reinterpret_cast<PimException*>(memory);
    out->weekdayMask = p.maskOrDay;
    out->occurrence = p.occurrence;
    *extra = memory;
    return TRUE;
}

PIMDB_API BOOL __cdecl pim_CloseDatabase(HANDLE database)
{
    Database* db = DatabaseOf(database);
    if (!db)
        return FALSE;
    delete db;
    return TRUE;
}

PIMDB_API BOOL __cdecl pimstore_SetPath(const wchar_t* path)
{
    if (!path || !*path) {
        wcscpy(storePath, PIMSTORE_DEVICE_PATH);
        return TRUE;
    }
    if (wcslen(path) > MAX_PATH - 5)
        return FALSE;
    wcscpy(storePath, path);
    return TRUE;
}

PIMDB_API DWORD __cdecl pimstore_Check(void)
{
    std::vector<uint8_t> bytes;
    FileState state = ReadWholeFile(storePath, &bytes);
    if (state == FileState::Missing)
        return 0;
    pimstore::StoreImage image;
    return state == FileState::Read && image.Load(std::move(bytes)) && image.HeaderSound() &&
                   image.DamagedCount() == 0
               ? 1
               : 2;
}

PIMDB_API DWORD __cdecl pimstore_AddAppointment(const PimStoreAppointment* appointment)
{
    if (!appointment)
        return 0;
    try {
        pimstore::Content content;
        if (!ContentForChange(&content) || content.nextId == 0)
            return 0;
        pimstore::Record record;
        record.id = content.nextId;
        uint64_t start = (static_cast<uint64_t>(appointment->start.dwHighDateTime) << 32) |
                         appointment->start.dwLowDateTime;
        if (appointment->subject)
            record.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, Text(appointment->subject)));
        record.properties.push_back(pimstore::FileTimeProperty(PIM_PROP_START, start));
        record.properties.push_back(pimstore::Int16Property(PIM_PROP_RECURRING, appointment->pattern ? 1 : 0));
        if (const PimStorePattern* source = appointment->pattern) {
            // The reference the reader counts from and the last date are
            // fixed here, whatever the caller put there, so that every stored
            // pattern hits its own days; only an every-few-minutes pattern
            // keeps a reference of its own (its first instance's date).
            pimstore::Pattern p = pimstore::PatternFromRule(source->type, source->interval,
                                                            FromPim(source->rangeFirst), FromPim(source->rangeLast),
                                                            source->maskOrDay, source->occurrence);
            if (source->type == PIM_RECUR_MINUTES && source->reference.year != 0)
                p.reference = FromPim(source->reference);
            if (source->exceptionCount && !source->exceptions)
                return 0;
            for (uint16_t i = 0; i < source->exceptionCount; ++i) {
                const PimStoreException& e = source->exceptions[i];
                pimstore::PatternException x;
                x.replacedDate = FromPim(e.replacedDate);
                x.newDate = FromPim(e.newDate);
                x.newHour = e.newHour;
                x.newMinute = e.newMinute;
                x.duration = e.duration;
                x.hasSubject = e.subject != nullptr;
                x.hasLocation = e.location != nullptr;
                if (e.subject)
                    x.subject = Text(e.subject);
                if (e.location)
                    x.location = Text(e.location);
                p.exceptions.push_back(std::move(x));
            }
            record.properties.push_back(pimstore::BlobProperty(PIM_PROP_PATTERN, pimstore::EncodePattern(p)));
        }
        record.properties.push_back(pimstore::Int32Property(PIM_PROP_DURATION, appointment->duration));
        record.properties.push_back(pimstore::Int32Property(PIM_PROP_ALL_DAY, appointment->allDay));
        if (appointment->location)
            record.properties.push_back(pimstore::TextProperty(PIM_PROP_LOCATION, Text(appointment->location)));
        content.appointments.push_back(std::move(record));
        content.nextId += 1;
        return WriteStore(content) ? content.nextId - 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

PIMDB_API DWORD __cdecl pimstore_AddTask(const PimStoreTask* task)
{
    if (!task)
        return 0;
    try {
        pimstore::Content content;
        if (!ContentForChange(&content) || content.nextId == 0)
            return 0;
        pimstore::Record record;
        record.id = content.nextId;
        if (task->subject)
            record.properties.push_back(pimstore::TextProperty(PIM_PROP_SUBJECT, Text(task->subject)));
        record.properties.push_back(pimstore::Int32Property(PIM_PROP_PRIORITY, task->priority));
        record.properties.push_back(pimstore::Int16Property(PIM_PROP_DONE, task->done));
        content.tasks.push_back(std::move(record));
        content.nextId += 1;
        return WriteStore(content) ? content.nextId - 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

PIMDB_API BOOL __cdecl pimstore_Clear(DWORD database)
{
    if (database > PIM_DB_TASKS)
        return FALSE;
    try {
        pimstore::Content content;
        if (!ContentForChange(&content)) {
            // A damaged store keeps the sound records of the half not cleared.
            std::vector<uint8_t> bytes;
            pimstore::StoreImage image;
            content = ReadWholeFile(storePath, &bytes) == FileState::Read && image.Load(std::move(bytes))
                          ? image.ToContent()
                          : pimstore::Content();
        }
        if (database == 0 || database == PIM_DB_APPOINTMENTS)
            content.appointments.clear();
        if (database == 0 || database == PIM_DB_TASKS)
            content.tasks.clear();
        return WriteStore(content);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

PIMDB_API void __cdecl pimstore_PatternFromRule(int32_t type, int32_t interval, PimDate first, PimDate last,
                                                uint32_t maskOrDay, uint32_t occurrence, PimStorePattern* pattern)
{
    if (!pattern)
        return;
    pimstore::Pattern p =
        pimstore::PatternFromRule(type, interval, FromPim(first), FromPim(last), maskOrDay, occurrence);
    pattern->type = p.type;
    pattern->interval = p.interval;
    pattern->reference = ToPim(p.reference);
    pattern->rangeFirst = ToPim(p.rangeFirst);
    pattern->rangeLast = ToPim(p.rangeLast);
    pattern->maskOrDay = p.maskOrDay;
    pattern->occurrence = p.occurrence;
    pattern->exceptionCount = 0;
    pattern->exceptions = nullptr;
}
