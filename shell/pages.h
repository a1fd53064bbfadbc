// The home screen's page set: which page is shown, its page file and the
// shared item file read into the item table and the text pool, and written
// back. The files' format is page_format.h's.
#pragma once
#include <cstdint>

#include "page_format.h"

void LoadSharedItems();
void SaveSharedItems();
void LoadPage();
void SavePage();
void ResolveSkinFile(wchar_t* path);           // path: a 120-character buffer
void WriteSkinToPages(wchar_t* skinPath);      // skinPath: a 120-character buffer
// Shows the page that paths->pagePath names: its number, its file, its icons,
// then the page-shown handler.
void SwitchPage();
// What the window side does once another page is loaded: draw it and lay out
// what lies on it. Until one is set, SwitchPage draws nothing.
using PageShownHandler = void (*)();
void SetPageShownHandler(PageShownHandler handler);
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
