// Where the controls of a running dialog stand against its template: each
// control at its template place in the device's dialog units (1.75 pixels to
// the unit both ways), read from the real windows.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_template.h"

namespace templateplaces {

struct Place {
    short x, y, cx, cy;
};

struct TemplatePlaces {
    Place frame = {};
    std::vector<Place> items;
};

// The template's own size and its items' places, in dialog units, from this
// program's resources.
inline TemplatePlaces Read(UINT templateId)
{
    TemplatePlaces places;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    DialogTemplateLayout layout;
    if (!bytes || !ReadDialogTemplate(bytes, SizeofResource(module, found), &layout)) {
        ADD_FAILURE() << "template " << templateId << " cannot be read";
        return places;
    }
    memcpy(&places.frame, bytes + layout.frame, sizeof(Place));
    for (size_t at : layout.items) {
        Place place;
        memcpy(&place, bytes + at, sizeof(place));
        places.items.push_back(place);
    }
    return places;
}

inline int AcrossPixels(int units)
{
    return MulDiv(units, kDeviceDialogBaseUnits8.cx, 4);
}

inline int DownPixels(int units)
{
    return MulDiv(units, kDeviceDialogBaseUnits8.cy, 8);
}

// Every control of the dialog (in creation order) stands at its template
// place in the device's units, give or take a pixel of rounding. A combo box's
// window is its closed height, not the height of its drop-down.
inline void ExpectDevicePlaces(HWND dialog, UINT templateId)
{
    const TemplatePlaces places = Read(templateId);
    size_t index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT), ++index) {
        if (index >= places.items.size())
            break;
        const Place& p = places.items[index];
        RECT r = {};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        wchar_t className[32] = {};
        GetClassNameW(control, className, ARRAYSIZE(className));
        SCOPED_TRACE("control " + std::to_string(index) + " (id " + std::to_string(GetDlgCtrlID(control)) + ")");
        EXPECT_NEAR(r.left, AcrossPixels(p.x), 1);
        EXPECT_NEAR(r.top, DownPixels(p.y), 1);
        EXPECT_NEAR(r.right - r.left, AcrossPixels(p.cx), 1);
        if (lstrcmpiW(className, L"ComboBox") != 0) {
            EXPECT_NEAR(r.bottom - r.top, DownPixels(p.cy), 1);
        }
    }
    EXPECT_EQ(index, places.items.size()) << "one window per template item";
}

// The template's own size, in the device's units, fills the dialog's client
// area to within 12 pixels (about 7 units) and does not reach beyond it.
inline void ExpectTemplateFillsTheFrame(HWND dialog, UINT templateId)
{
    const TemplatePlaces places = Read(templateId);
    RECT client = {};
    GetClientRect(dialog, &client);
    const int width = AcrossPixels(places.frame.cx), height = DownPixels(places.frame.cy);
    EXPECT_LE(width, client.right);
    EXPECT_GE(width, client.right - 12);
    EXPECT_LE(height, client.bottom);
    EXPECT_GE(height, client.bottom - 12);
}

}  // namespace templateplaces
