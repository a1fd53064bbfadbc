// The files of a page set, byte for byte: the one description of their format
// for the home screen, assign and the tests. No window code.
//
// A page file ("pageNN.vpg", NN the page, 01 to kLastPage): 4 header bytes
// (zero), the skin bitmap path (240 bytes), the page name (64 bytes), then one
// 302-byte record per link of the page's skin: kind (2 bytes, little-endian),
// target (240), label (60). The shared item file ("page00.vpg"): 40 header
// bytes (zero), then exactly 10 records of target (240) and label (60), no
// kind. Text fields are UTF-16LE and end in a zero character within their size.
//
// Readers take a file's bytes in order as reads of the file would: a file cut
// short gives each field the bytes before its end. Writers put a new file
// beside the old one and then in its place, so that a page file is never left
// half-written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Page 0 is the shared item file; pages 1 to kLastPage hold the pages' links.
constexpr int kLastPage = 19;

constexpr size_t kPageHeaderBytes = 4;
constexpr size_t kPageSkinChars = 120;
constexpr size_t kPageSkinBytes = kPageSkinChars * 2;                                      // 240
constexpr size_t kPageNameFieldChars = 32;
constexpr size_t kPageNameBytes = kPageNameFieldChars * 2;                                 // 64
constexpr size_t kPageRecordsOffset = kPageHeaderBytes + kPageSkinBytes + kPageNameBytes;  // 308

constexpr size_t kRecordKindBytes = 2;
constexpr size_t kRecordTargetChars = 120;
constexpr size_t kRecordTargetBytes = kRecordTargetChars * 2;  // 240
constexpr size_t kRecordLabelChars = 30;
constexpr size_t kRecordLabelBytes = kRecordLabelChars * 2;    // 60
constexpr size_t kSharedRecordBytes = kRecordTargetBytes + kRecordLabelBytes;  // 300
constexpr size_t kPageRecordBytes = kRecordKindBytes + kSharedRecordBytes;     // 302

constexpr size_t kSharedHeaderBytes = 40;
constexpr int kSharedRecordCount = 10;
constexpr size_t kSharedFileBytes = kSharedHeaderBytes + kSharedRecordCount * kSharedRecordBytes;  // 3040

// Link kinds, the same word in memory and in page files.
enum LinkKind : int16_t { KindEmpty = 0, KindFile = 1, KindFolder = 2 };

// Byte where the link records of page's file start.
size_t FirstRecordOffset(int page);

// The end of the name of page's file, "NN.vpg" (page 0 to 99), into a buffer
// of count characters (at least 7). False when the page or buffer does not fit.
constexpr size_t kPageEndingChars = 6;
bool PageFileEnding(int page, wchar_t* ending, size_t count);

// Overwrites the last 6 characters of path (a buffer of count characters) with
// page's ending. False (path unchanged) when the path is too short to carry a
// page number.
bool AddressPage(wchar_t* path, size_t count, int page);

using PageBytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- reading

// Takes a page-set file's bytes in order: each take gets up to the bytes asked
// for, fewer at the end of the bytes and none after it.
class PageBytesReader {
public:
    explicit PageBytesReader(const PageBytes& bytes, size_t from = 0) : bytes_(bytes), at_(from) {}
    size_t Take(void* out, size_t size);

private:
    const PageBytes& bytes_;
    size_t at_;
};

// How many bytes of each field of a record arrived.
struct RecordBytes {
    size_t kind, target, label;
};

// One page record into kind, target (kRecordTargetChars characters) and label
// (kRecordLabelChars), each filled as far as the bytes reach; nothing is
// terminated or cleared here.
RecordBytes TakePageRecord(PageBytesReader& reader, int16_t* kind, wchar_t* target, wchar_t* label);
// One shared record: target and label (its kind bytes count none).
RecordBytes TakeSharedRecord(PageBytesReader& reader, wchar_t* target, wchar_t* label);

// ---------------------------------------------------------------- writing

// A text field of chars characters, its bytes as they are in text.
void AppendTextField(PageBytes& out, const wchar_t* text, size_t chars);
// The page file's header, skin path (kPageSkinChars) and page name
// (kPageNameFieldChars).
void AppendPageHeader(PageBytes& out, const wchar_t* skin, const wchar_t* name);
// The shared item file's header.
void AppendSharedHeader(PageBytes& out);
void AppendPageRecord(PageBytes& out, int16_t kind, const wchar_t* target, const wchar_t* label);
void AppendSharedRecord(PageBytes& out, const wchar_t* target, const wchar_t* label);

// Puts size bytes at offset into content, which grows with zeros to hold them.
void OverlayBytes(PageBytes& content, size_t offset, const void* bytes, size_t size);

// ---------------------------------------------------------------- files

// Every reader of a page-set file takes less than this from its start (a skin
// has at most 40 links; the shared file's records end at kSharedFileBytes).
constexpr size_t kPageReadLimit = 1 << 16;

enum class PageFileOpen {
    Existing,          // for reading; a missing file is not made
    ExistingWritable,  // also writable, as a writer must find it
    Always,            // a missing file is made empty, as the home screen does
};

struct PageFileRead {
    bool opened = false;   // the file was opened (or made)
    bool missing = false;  // not opened because it does not exist
    bool created = false;  // made empty just now (PageFileOpen::Always)
    bool read = false;     // bytes holds the file's start
    PageBytes bytes;
};

// Opens the file at path and reads it from its start, up to kPageReadLimit bytes.
PageFileRead ReadPageFile(const wchar_t* path, PageFileOpen how);

// Puts content in place of the file at path (made when missing): written
// completely beside it ("path.new"), then moved over it in one step. False, and
// the old file as it was, on any failure.
bool ReplaceFileContent(const wchar_t* path, const PageBytes& content);

// Writes size bytes at offset into the file at path, keeping every other byte of
// it, through ReplaceFileContent. Creates the file when missing. False (and the
// old file as it was) on any failure.
bool OverlayFile(const wchar_t* path, size_t offset, const void* bytes, size_t size);
