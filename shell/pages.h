// Page files and the shared item file of a page set.
//
// A page file: 4 header bytes (zero), the skin bitmap path (240 bytes), the page
// name (64 bytes), then one 302-byte record per link of the page's skin: kind
// (2 bytes), target (240), label (60). The shared item file "..00.vpg": 40 header
// bytes (zero), then exactly 10 records of target (240) and label (60).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kPageHeaderBytes = 4;
constexpr size_t kPageSkinBytes = 240;
constexpr size_t kPageNameBytes = 64;
constexpr size_t kPageRecordsOffset = kPageHeaderBytes + kPageSkinBytes + kPageNameBytes;  // 308
constexpr size_t kPageRecordBytes = 2 + 240 + 60;                                          // 302
constexpr size_t kSharedHeaderBytes = 40;
constexpr size_t kSharedRecordBytes = 240 + 60;                                            // 300
constexpr int kSharedRecordCount = 10;

void LoadSharedItems();
void SaveSharedItems();
void LoadPage();
void SavePage();
void ResolveSkinFile(wchar_t* path);           // path: a 120-character buffer
void WriteSkinToPages(wchar_t* skinPath);      // skinPath: a 120-character buffer
void SwitchPage();
void SaveIfChanged();

// Reads the link records of an existing page file into the links of the skin
// now in use, leaving its header and skin alone (the skin tools show one
// description with another page's links).
bool LoadLinkRecords(const wchar_t* pagePath);

// The page number of a page file: the two characters before its extension.
int16_t PageNumberOfPath(const wchar_t* path);
// Overwrites the last 6 characters of a 120-character path buffer with text
// (of 6 characters), or appends when the path is shorter.
void ReplacePathEnd(wchar_t* path, const wchar_t* end6);
// The path of the shared item file of the set that pagePath belongs to.
void SharedItemPath(const wchar_t* pagePath, wchar_t* out);

// Writes size bytes at offset into the file at path, keeping every other byte of
// it, so that the file on disk is never half-old and half-new: the new content is
// written completely beside it and then takes its place. Creates the file when
// missing. Returns false (and leaves the old file as it was) on any failure.
bool OverlayFile(const wchar_t* path, size_t offset, const void* bytes, size_t size);
