// assign's table of page links over the page-file format (shell/page_format.h).
//
// Page 0 is the shared item file: a record with a target counts as a file
// link. Its 10 records belong to the home screen's shared hot spots by their
// position, so page 0 keeps record i in slot i, empty ones included, and
// writes all 10 back where they were. Pages 1 to 8 keep their records in a
// compact table (empty records are dropped). The bytes before the first record
// (the header the home screen keeps) are never changed. Fields are written
// back with the very bytes they were read with.
//
// No window code here, so that the rules are tested on their own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "page_format.h"

constexpr int kLinkSlots = 40;
constexpr int kSlotChars = 160;
// The file fields: a target and a label, each with its terminator.
constexpr int kTargetFieldChars = static_cast<int>(kRecordTargetChars);
constexpr int kLabelFieldChars = static_cast<int>(kRecordLabelChars);
constexpr int kPathChars = 260;

struct LinkSlot {
    int16_t kind;
    wchar_t label[kSlotChars];
    wchar_t target[kSlotChars];
};
static_assert(sizeof(LinkSlot) == 642, "a link slot is 642 bytes");

// How many links the home screen shows of a page: its 10 shared hot spots for
// page 0, its 30 page slots for pages 1 to 8. No more can be added.
int PageLinkCapacity(int page);

// Number of slots that hold a link.
int LinkCount(const LinkSlot* table);

// Empties every slot and reads the page's records: page 0's 10 records into
// slots 0 to 9 in place, every link of pages 1 to 8 (as many as the table
// holds, so that whatever was saved comes back) in file order. False when the
// file cannot be opened; the table is empty then.
bool ReadPageLinks(const wchar_t* path, int page, LinkSlot* table);

// Writes the table as the page's records, replacing the old records
// completely: page 0's 10 slots in place, the links of pages 1 to 8 up to the
// first empty slot. The new file is written beside the old one and takes its
// place in one step, so the page file is never left half-written. False when
// the file does not exist, cannot be written, or the new content could not be
// put in place (the old file is untouched then).
bool WritePageLinks(const wchar_t* path, int page, const LinkSlot* table);

// The label assign gives a program: the first 29 characters of its file name,
// cut at the last "." among them.
void MakeLabel(const wchar_t* fileName, wchar_t* label, size_t count);

// Why a link cannot be added to the page.
enum class AddRefusal { None, PageFull, TargetTooLong };
AddRefusal CheckNewLink(const LinkSlot* table, int page, const wchar_t* target);

// Moves slots index and later one down and fills slot index with a file link.
// The caller has checked CheckNewLink.
void InsertLink(LinkSlot* table, int index, const wchar_t* label, const wchar_t* target);

// Page 0: the first empty slot of the 10 from slot from on, else the first one
// before it; -1 when all are in use.
int FreeSharedSlot(const LinkSlot* table, int from);

// Fills slot index with a file link, leaving every other slot where it is.
void PlaceLink(LinkSlot* table, int index, const wchar_t* label, const wchar_t* target);

// Empties slot index, leaving every other slot where it is.
void ClearLinkAt(LinkSlot* table, int index);

// Moves slots index+1 to the end one up; the slot at count - 1 (count = the
// links before the removal) becomes empty.
void RemoveLinkAt(LinkSlot* table, int index, int count);
