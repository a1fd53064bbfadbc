// The device's PIM database library (pimdb.dll): the appointment and to-do
// databases of the calendar and task programs, read record by record.
//
// Database 1 holds the appointments, database 2 the to-do items. A record is a
// set of properties; a property id carries its value type in its low 16 bits
// (PIM_TYPE_*) and its number in the high 16 bits. Values are handed back in
// the 16-byte PimPropVal layout, recurrence patterns in the 60-byte
// PimRecurrence layout with 52-byte PimException entries; pointers are 32 bits
// (the device is a 32-bit machine). Every buffer the library hands back is
// freed by the caller with LocalFree.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#ifdef PIMDB_BUILD
#define PIMDB_API extern "C" __declspec(dllexport)
#else
#define PIMDB_API extern "C" __declspec(dllimport)
#endif

static_assert(sizeof(void*) == 4, "the PIM layouts hold 32-bit pointers");

// The databases.
#define PIM_DB_APPOINTMENTS 1
#define PIM_DB_TASKS 2

// Value types (low 16 bits of a property id).
#define PIM_TYPE_I2 0x0002
#define PIM_TYPE_I4 0x0003
#define PIM_TYPE_UI4 0x0013
#define PIM_TYPE_TEXT 0x001F
#define PIM_TYPE_FILETIME 0x0040
#define PIM_TYPE_BLOB 0x0041

// The record has no such property; the value is then meaningless.
#define PIM_PROP_NOT_FOUND 0x0100

// Appointment properties.
#define PIM_PROP_SUBJECT 0x0037001F
#define PIM_PROP_START 0x420D0040      // FILETIME, UTC
#define PIM_PROP_RECURRING 0x42230002  // 16-bit, non-zero when the record recurs
#define PIM_PROP_PATTERN 0x40150041    // byte block for pim_BlobToRecurrence
#define PIM_PROP_DURATION 0x42130013   // minutes
#define PIM_PROP_ALL_DAY 0x42150003    // 1 for an all-day event
#define PIM_PROP_LOCATION 0x4208001F
// To-do properties (and PIM_PROP_SUBJECT).
#define PIM_PROP_PRIORITY 0x00260003
#define PIM_PROP_DONE 0x410F0002  // 16-bit, non-zero when completed

#pragma pack(push, 4)
struct PimBlob {
    uint32_t size;
    uint8_t* data;
};

// One property value as pim_ReadRecordProps hands it back.
struct PimPropVal {
    uint32_t propid;
    uint16_t length;  // bytes of the stored value
    uint16_t flags;   // PIM_PROP_NOT_FOUND or 0
    union {
        int16_t iVal;
        int32_t lVal;
        uint32_t ulVal;
        wchar_t* text;  // zero-terminated
        FILETIME filetime;
        PimBlob blob;
    } val;
};

// A calendar date.
struct PimDate {
    uint16_t year;
    uint16_t month;  // 1-12
    uint16_t day;    // 1-31
};

// One exception of a recurrence pattern: a regular instance replaced by one
// on another date or at another time.
struct PimException {
    PimDate replacedDate;
    PimDate newDate;
    uint16_t newHour;
    uint16_t newMinute;
    int16_t duration;  // minutes
    uint16_t reserved1;
    wchar_t* subject;  // null: the record's own
    uint32_t reserved2[3];
    wchar_t* location;  // null: the record's own
    uint32_t reserved3[3];
};

// Recurrence types.
#define PIM_RECUR_MINUTES 0   // every interval minutes
#define PIM_RECUR_WEEKLY 1    // every interval weeks on the weekdays of the mask
#define PIM_RECUR_MONTH_DAY 2 // every interval months on monthDay
#define PIM_RECUR_MONTH_NTH 3 // every interval months on the occurrence-th weekday

// A decoded recurrence pattern.
//   reference: types 0 and 1 count their periods from this date (at the
//   record's time of day; for type 1 it is a Sunday). For types 2 and 3,
//   referenceMonth is the month origin: a month (year, month) is in the
//   pattern when year * 12 + month - referenceMonth - 19224 is a multiple of
//   interval.
//   rangeLast: always a valid date; far in the future for a pattern that does
//   not end.
struct PimRecurrence {
    int32_t type;
    uint32_t reserved1[2];
    uint16_t referenceYear;
    uint16_t referenceMonth;
    uint16_t referenceDay;
    PimDate rangeFirst;
    int32_t interval;  // minutes, weeks or months
    uint32_t reserved2[2];
    PimDate rangeLast;
    uint16_t exceptionCount;
    PimException* exceptions;
    uint32_t weekdayMask;  // type 2: the day of the month
    uint32_t occurrence;   // type 3: 1-4, 5 for the last
    uint32_t reserved3;
};
#pragma pack(pop)

static_assert(sizeof(PimPropVal) == 16, "property value layout");
static_assert(sizeof(PimException) == 52, "exception layout");
static_assert(offsetof(PimException, subject) == 20 && offsetof(PimException, location) == 36,
              "exception layout");
static_assert(sizeof(PimRecurrence) == 60, "recurrence layout");
static_assert(offsetof(PimRecurrence, referenceYear) == 0x0C && offsetof(PimRecurrence, rangeFirst) == 0x12 &&
                  offsetof(PimRecurrence, interval) == 0x18 && offsetof(PimRecurrence, rangeLast) == 0x24 &&
                  offsetof(PimRecurrence, exceptionCount) == 0x2A && offsetof(PimRecurrence, exceptions) == 0x2C &&
                  offsetof(PimRecurrence, weekdayMask) == 0x30 && offsetof(PimRecurrence, occurrence) == 0x34,
              "recurrence layout");

// Opens database 1 or 2 (reserved and flags 0). A store that is missing or
// damaged opens as an empty database. Null only for an unknown database or
// when memory runs out.
PIMDB_API HANDLE __cdecl pim_OpenDatabase(DWORD reserved, DWORD database, DWORD flags);

// info: 12 bytes. Bytes 0-3 the database number, 4-7 the record count, 8-9 the
// record count as a 16-bit word (65535 for more). FALSE for a null handle.
PIMDB_API BOOL __cdecl pim_GetDatabaseInfo(HANDLE database, void* info);

// Positions on the record with the index value (seekType 0; 0 is the first
// record). result1 receives the record's id and index, result2 the record
// count (8 bytes each; either may be null). FALSE when there is no such
// record or the seek type is unknown.
PIMDB_API BOOL __cdecl pim_SeekDatabase(HANDLE database, DWORD seekType, DWORD value, void* result1, void* result2);

// Reads the properties *count ids of the current record into a buffer that the
// library allocates (LocalAlloc; the caller frees it with LocalFree): one
// PimPropVal per id, in the order asked, with the texts and byte blocks behind
// them. *size receives the buffer's size. Returns the record's id and moves to
// the next record, or 0 when no record could be read (past the end, bad
// arguments, no memory); *buffer is then null.
PIMDB_API DWORD __cdecl pim_ReadRecordProps(HANDLE database, WORD* count, const DWORD* ids, BYTE** buffer,
                                            DWORD* size);

// Decodes a pattern property (block points to its size and pointer) into the
// 60-byte area pattern. extra receives the memory that holds the exception
// table and its texts (LocalAlloc; free it with LocalFree; null when there are
// no exceptions). Returns 0 for a block that is not a pattern; pattern is then
// zero-filled and *extra null.
PIMDB_API BOOL __cdecl pim_BlobToRecurrence(const void* block, void* pattern, void** extra);

PIMDB_API BOOL __cdecl pim_CloseDatabase(HANDLE database);
