// Dialog templates laid out as the device lays them out.
//
// A template places its controls in dialog units, which the dialog manager
// turns into pixels by its base units, measured from the template's font. The
// device's dialog manager shows a template's 8-point "System" font as Tahoma
// 11 pixels high, as Wine does, but lays it out at base units of 7 x 14
// pixels (1.75 pixels to the unit both ways), so that a template of 134 x 154
// units fills the utilities' 244 x 300 frame. Wine measures the same font at
// 6 x 13 (the average width of the alphabet, the character height), and every
// template would come out a seventh smaller than designed. The device layer
// therefore hands the dialog manager a copy of the template whose coordinates
// are the device's pixels in Wine's units; the template itself stays as
// designed, and the font is the same.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// The device's base units for a template's font of the given point size: 7 x 14
// pixels to 4 horizontal and 8 vertical units at 8 points, in proportion at
// other sizes.
SIZE DeviceDialogBaseUnits(int points);
constexpr SIZE kDeviceDialogBaseUnits8 = {7, 14};

// What a template holds that its layout depends on. Offsets are into the
// template's bytes; items are the places of the items' x, y, cx, cy.
struct DialogTemplateLayout {
    bool hasFont = false;  // DS_SETFONT with a point size of its own (not 0x7FFF)
    int points = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face;
    size_t frame = 0;  // the dialog's own x, y, cx, cy
    std::vector<size_t> items;
};

// Reads a template (DLGTEMPLATE or DLGTEMPLATEEX); false when it is too short
// for what it says it holds.
bool ReadDialogTemplate(const BYTE* bytes, size_t size, DialogTemplateLayout* layout);

// A copy of a template whose places are scaled from the device's base units to
// the given ones (those the dialog manager here measures for its font), so
// that every place comes out at the device's pixels. A template without a
// font of its own is copied as it is; false (and nothing) when it cannot be read.
bool ScaleDialogTemplate(const BYTE* bytes, size_t size, SIZE here, std::vector<BYTE>* copy);

// DialogBoxParamW on the device: dialog templateId from instance's resources,
// laid out in the device's dialog units. -1 when the template cannot be found
// or read.
INT_PTR DeviceDialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter);
