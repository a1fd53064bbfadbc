// Writing the device's PIM store (pimdb.dll's own additions for the device's
// tools and the tests): adding appointments and to-do items, clearing a
// database, and choosing the store file.
//
// Every change writes a complete new store beside the old one and then puts it
// in the old one's place, so that a failed or interrupted write leaves the
// previous content readable.
#pragma once
#include "pimdb.h"

// The device's own store.
#define PIMSTORE_DEVICE_PATH L"\\Windows\\pimstore.dat"

// A recurrence pattern to store. pimstore_PatternFromRule fills it from a
// calendar's rule. On adding, the library derives the reference from
// rangeFirst (for type 0 it keeps a given reference date) and stores a far
// last date for a rangeLast with year 0, so that pim_BlobToRecurrence always
// hands back a reference and a month origin that hit the pattern's days.
struct PimStoreException {
    PimDate replacedDate;
    PimDate newDate;
    uint16_t newHour;
    uint16_t newMinute;
    int16_t duration;
    const wchar_t* subject;   // null: the record's own
    const wchar_t* location;  // null: the record's own
};

struct PimStorePattern {
    int32_t type;
    int32_t interval;
    PimDate reference;
    PimDate rangeFirst;
    PimDate rangeLast;
    uint32_t maskOrDay;
    uint32_t occurrence;
    uint16_t exceptionCount;
    const PimStoreException* exceptions;
};

struct PimStoreAppointment {
    const wchar_t* subject;   // null: no subject property
    const wchar_t* location;  // null: no location property
    FILETIME start;           // UTC; for an all-day event the UTC instant of local midnight
    int32_t duration;         // minutes
    int32_t allDay;           // 1 for an all-day event
    const PimStorePattern* pattern;  // null: not recurring
};

struct PimStoreTask {
    const wchar_t* subject;  // null: no subject property
    int32_t priority;
    int16_t done;
};

// The store file that the library reads and writes from now on in this
// process; null or empty for the device's own (PIMSTORE_DEVICE_PATH). Longer
// than MAX_PATH - 5 characters: FALSE, and the path stays.
PIMDB_API BOOL __cdecl pimstore_SetPath(const wchar_t* path);

// The state of the store file: 0 missing, 1 sound, 2 damaged (a damaged
// record, header or file: the reads pass over what is damaged, and adding is
// refused until the store is repaired or cleared).
PIMDB_API DWORD __cdecl pimstore_Check(void);

// Adds a record at the end of its database. Returns the new record's id, 0
// when nothing was written (bad arguments, a damaged store, a database that
// already holds the most records it can, a failed write). A database holds
// at most 65535 records (pimstore::kMaxRecords): the count that
// pim_GetDatabaseInfo hands its readers in 16 bits.
PIMDB_API DWORD __cdecl pimstore_AddAppointment(const PimStoreAppointment* appointment);
PIMDB_API DWORD __cdecl pimstore_AddTask(const PimStoreTask* task);

// Empties database 1 or 2, or both with 0. Of a damaged store the other
// database's sound records are kept. FALSE when the write failed (the previous content stays).
PIMDB_API BOOL __cdecl pimstore_Clear(DWORD database);

// The bytes the library has read from store files in this process so far
// (for the tests: opening a database reads the store's header alone).
PIMDB_API DWORD __cdecl pimstore_BytesRead(void);

// A pattern from a rule: every interval minutes (type 0), weeks (1, the
// weekdays of maskOrDay) or months (2 on day maskOrDay, 3 on the occurrence-th
// weekday of maskOrDay), from first to last (year 0: no end). The library
// fixes the reference the reader counts from (the first date; for weekly
// patterns the Sunday on or before it; for monthly ones the month origin in
// reference.month) and a far last date for a pattern without end. No
// exceptions.
PIMDB_API void __cdecl pimstore_PatternFromRule(int32_t type, int32_t interval, PimDate first, PimDate last,
                                                uint32_t maskOrDay, uint32_t occurrence, PimStorePattern* pattern);
