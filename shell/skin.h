// The skin in use: its description applied to the item table, its fonts, its
// bitmap and its icon strips.
#pragma once
#include <windows.h>
#include <cstdint>

// Reads skinTextPath into the item table, colours, fonts and tabs. Returns false
// when the file cannot be opened or read; bitmapCode/hasCode give the description's
// two-character bitmap code, if any.
bool ParseSkinDescription(char bitmapCode[2], bool& hasCode);

HFONT CreateSkinFont(uint16_t code);

// Loads skinBitmapPath into the skin's memory DC; false leaves the old bitmap.
bool LoadSkinBitmap();

// Loads the skin's PIM icons ("..81.bmp") and task-bar icons ("..82.bmp"), or the
// built-in ones.
void LoadIconStrips();

// Applies a parsed description to the shell's state (items, slots, colours, fonts).
void ApplySkinDescription();
