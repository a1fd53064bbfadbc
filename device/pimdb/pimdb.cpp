// The device's PIM database library. The two databases live in one store file
// (store_format.h). Opening a database reads the store's header alone; each
// record is read and checked when it is asked for (pimstore::StoreReader), so
// that a walk over the records reads the file once, in order, and what opening
// costs does not grow with the store. A damaged record is passed over: the
// reads go on with the next sound one.
//
// A database holds the store file open from its opening, or from a seek, to
// its last record read, and no longer: a store that is open cannot be put in
// another's place. A write has this process's databases let go of it first
// (a walk it interrupts goes on in the new store) and waits for other
// programs' walks to end (PutInPlace). A walk begun after the store was
// replaced reads the new store.
#include "pimstore.h"
#include "scoped_win.h"
#include "store_format.h"
#include "write_faults.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

wchar_t storePath[MAX_PATH] = PIMSTORE_DEVICE_PATH;

// Bytes read from store files (pimstore_BytesRead).
volatile LONG bytesRead = 0;

void CountRead(DWORD bytes) { InterlockedExchangeAdd(&bytesRead, static_cast<LONG>(bytes)); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The store file, read where a StoreReader asks.
class StoreFile : public pimstore::ByteSource {
public:
    StoreFile() = default;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;
    ~StoreFile() override { Close(); }

    // False when it cannot be opened (missing, unreadable, 2 GB or more).
    bool Open(const wchar_t* path)
    {
        Close();
        file_ = CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE)
            return false;
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file_, &info) || info.nFileSizeHigh || info.nFileSizeLow >= 0x7FFFFFFF) {
            Close();
            return false;
        }
        identity_ = Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.nFileSizeLow,
                             info.ftLastWriteTime.dwLowDateTime, info.ftLastWriteTime.dwHighDateTime};
        return true;
    }
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    void Close()
    {
        if (IsOpen())
            CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

    // Which file it is, and how it was when opened: a store put in its place
    // is another file.
    struct Identity {
        DWORD volume = 0, indexHigh = 0, indexLow = 0, size = 0, writtenLow = 0, writtenHigh = 0;
        bool operator==(const Identity& o) const
        {
            return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow && size == o.size &&
                   writtenLow == o.writtenLow && writtenHigh == o.writtenHigh;
        }
    };
    const Identity& Id() const { return identity_; }

    uint32_t Size() override { return identity_.size; }
    bool ReadAt(uint32_t offset, uint8_t* out, size_t length) override
    {
        if (!IsOpen())
            return false;
        LONG high = 0;
        if (SetFilePointer(file_, static_cast<LONG>(offset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return false;
        while (length) {
            DWORD done = 0;
            const DWORD part = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
            if (!ReadFile(file_, out, part, &done, nullptr) || done == 0)
                return false;
            CountRead(done);
            out += done;
            length -= done;
        }
        return true;
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    Identity identity_;
};

struct Database {
    uint32_t number = 0;
    wchar_t path[MAX_PATH] = {};
    StoreFile file;
    pimstore::StoreReader reader;
    uint32_t position = 0;
    // The thread that uses it, and a writer's wish, from another thread, that
    // it let the store go (LetGoOfTheStore).
    DWORD thread = 0;
    volatile LONG letGo = 0;
    Database* next = nullptr;
    Database* previous = nullptr;

    // At the start of each call on the database.
    void Use()
    {
        thread = GetCurrentThreadId();
        if (letGo && InterlockedExchange(&letGo, 0))
            End();
    }
    // The store open for a walk: the same store as before goes on being read
    // as far as it was read; another one in its place is read anew (from the
    // position reached: a walk that a write interrupted goes on in the new
    // store).
    void Begin()
    {
        if (file.IsOpen())
            return;
        const StoreFile::Identity before = file.Id();
        const bool wasRead = opened;
        opened = file.Open(path);
        if (!opened) {
            reader = pimstore::StoreReader();
            return;
        }
        if (!wasRead || !(file.Id() == before))
            reader.Open(file);  // nothing of a store in it: empty
    }
    // The walk is over: the store is let go.
    void End() { file.Close(); }

private:
    bool opened = false;
};

// The databases open in this process, so that a write can have them let go
// of the store it replaces.
struct OpenDatabases {
    CRITICAL_SECTION lock;
    Database* first = nullptr;
    OpenDatabases() { InitializeCriticalSection(&lock); }
    ~OpenDatabases() { DeleteCriticalSection(&lock); }
    OpenDatabases(const OpenDatabases&) = delete;
    OpenDatabases& operator=(const OpenDatabases&) = delete;
};

OpenDatabases& Opened()
{
    static OpenDatabases opened;
    return opened;
}

void Register(Database* db)
{
    OpenDatabases& o = Opened();
    EnterCriticalSection(&o.lock);
    db->next = o.first;
    if (o.first)
        o.first->previous = db;
    o.first = db;
    LeaveCriticalSection(&o.lock);
}

void Unregister(Database* db)
{
    OpenDatabases& o = Opened();
    EnterCriticalSection(&o.lock);
    if (db->previous)
        db->previous->next = db->next;
    else
        o.first = db->next;
    if (db->next)
        db->next->previous = db->previous;
    LeaveCriticalSection(&o.lock);
}

// Before a write: this thread's databases let go of the store at once (their
// walk goes on when they are next read); another thread's at its next call,
// which the write waits for (PutInPlace).
void LetGoOfTheStore()
{
    OpenDatabases& o = Opened();
    const DWORD self = GetCurrentThreadId();
    EnterCriticalSection(&o.lock);
    for (Database* db = o.first; db; db = db->next) {
        if (_wcsicmp(db->path, storePath) != 0)
            continue;
        if (db->thread == self)
            db->End();
        else
            InterlockedExchange(&db->letGo, 1);
    }
    LeaveCriticalSection(&o.lock);
}

enum class FileState { Missing, Read, Unreadable };

FileState ReadWholeFile(const wchar_t* path, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    const ScopedFile file(CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    if (!file) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                              : FileState::Unreadable;
    }
    FileState state = FileState::Unreadable;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.get(), &size) && size.QuadPart < 0x7FFFFFFF) {
        try {
            bytes->resize(static_cast<size_t>(size.QuadPart));
            DWORD done = 0;
            const bool read =
                bytes->empty() || ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &done, nullptr);
            CountRead(done);
            if (read && done == bytes->size())
                state = FileState::Read;
        } catch (const std::bad_alloc&) {
            bytes->clear();
        }
    }
    return state;
}

// Puts the new store in the old one's place. A store that a database holds
// open for a walk cannot be replaced: the walk is waited for (it lasts a
// fraction of a second), for a few seconds at most.
bool PutInPlace(const wchar_t* temporary)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (MoveFileExW(temporary, storePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || GetTickCount() - start > 3000)
            return false;
        Sleep(10);
    }
}

// Writes the whole store beside the old one, then puts it in the old one's
// place; on any failure the new file is removed and the old one stays.
bool WriteStore(const pimstore::Content& content)
{
    if (!pimstore::Fits(content))
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes = pimstore::Encode(content);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::wstring temporary = std::wstring(storePath) + L".new";
    ScopedFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file)
        return false;
    DWORD done = 0;
    bool written =
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(FaultedWriteSize(bytes.size())), &done, nullptr) &&
        done == bytes.size() && FlushFileBuffers(file.get());
    // A file that does not close may not hold all that was written.
    written = CloseHandle(file.release()) && written;
    if (written)
        LetGoOfTheStore();
    if (!written || ReplaceRefused() || !PutInPlace(temporary.c_str())) {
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

// Where a property asked for lies in the record (FindAll sets present).
struct Found {
    const uint8_t* value;
    uint32_t length;
    bool present;
};

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The first property of each id in one pass over the record (a checked
// record: its property list lies within it).
void FindAll(const pimstore::StoreImage::RecordView& view, const DWORD* ids, WORD count, Found* found)
{
    for (WORD i = 0; i < count; ++i)
        found[i].present = false;
    WORD left = count;
    const uint8_t* p = view.properties;
    for (uint32_t k = 0; k < view.propertyCount && left && view.end - p >= 8; ++k) {
        const uint32_t id = Get32(p);
        const uint32_t length = Get32(p + 4);
        for (WORD i = 0; i < count; ++i) {
            if (ids[i] == id && !found[i].present) {
                found[i].value = p + 8;
                found[i].length = length;
                found[i].present = true;
                --left;
            }
        }
        p += 8 + ((static_cast<size_t>(length) + 3) & ~static_cast<size_t>(3));
    }
}

}  // namespace

PIMDB_API HANDLE __cdecl pim_OpenDatabase(DWORD, DWORD database, DWORD)
{
    if (database != PIM_DB_APPOINTMENTS && database != PIM_DB_TASKS)
        return nullptr;
    Database* db = new (std::nothrow) Database;
    if (!db)
        return nullptr;
    db->number = database;
    wcscpy(db->path, storePath);
    db->Use();
    Register(db);
    db->Begin();
    return db;
}

PIMDB_API BOOL __cdecl pim_GetDatabaseInfo(HANDLE database, void* info)
{
    Database* db = DatabaseOf(database);
    if (!db || !info)
        return FALSE;
    uint32_t count = db->reader.RecordCount(db->number);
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
    db->Use();
    db->Begin();
    pimstore::StoreImage::RecordView view;
    const pimstore::RecordState state = db->reader.Read(db->number, value, &view);
    if (state == pimstore::RecordState::None)
        return FALSE;
    if (state == pimstore::RecordState::Damaged)
        view.id = 0;
    db->position = value;
    uint32_t count = db->reader.RecordCount(db->number);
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
    db->Use();
    db->Begin();
    // Damaged records are passed over, and so is one that carries the id 0,
    // which no record is given: 0 only past the last sound one.
    pimstore::StoreImage::RecordView view;
    pimstore::RecordState state;
    while ((state = db->reader.Read(db->number, db->position, &view)) == pimstore::RecordState::Damaged ||
           (state == pimstore::RecordState::Sound && view.id == 0))
        db->position += 1;
    if (state == pimstore::RecordState::None) {
        db->End();
        return 0;
    }

    // The few ids a reader asks for fit on the stack.
    Found few[16];  // set by FindAll
    std::vector<Found> many;
    Found* found = few;
    if (*count > 16) {
        try {
            many.resize(*count);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        found = many.data();
    }
    FindAll(view, ids, *count, found);
    size_t total = static_cast<size_t>(*count) * sizeof(PimPropVal);
    for (WORD i = 0; i < *count; ++i) {
        Found& f = found[i];
        f.present = f.present && LengthFits(ValueType(ids[i]), f.length);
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
    if (db->position >= db->reader.RecordCount(db->number))
        db->End();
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
    Unregister(db);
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

PIMDB_API DWORD __cdecl pimstore_BytesRead(void) { return static_cast<DWORD>(bytesRead); }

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
        // A full database takes no more (the store holds no more than its
        // readers' count can say).
        if (content.appointments.size() >= pimstore::kMaxRecords)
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
        if (!ContentForChange(&content) || content.nextId == 0 || content.tasks.size() >= pimstore::kMaxRecords)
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
