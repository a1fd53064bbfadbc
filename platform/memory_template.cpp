#include "memory_template.h"

namespace {

constexpr size_t kItemCountWord = 4;  // after the style and extended style

}  // namespace

MemoryDialogTemplate::MemoryDialogTemplate(DWORD style, DWORD exStyle, short width, short height,
                                           const wchar_t* font, WORD points)
{
    Dword(style | DS_SETFONT);
    Dword(exStyle);
    Word(0);  // item count, counted by Add
    Word(0);  // x, y, cx, cy
    Word(0);
    Word(static_cast<WORD>(width));
    Word(static_cast<WORD>(height));
    Word(0);    // no menu
    Word(0);    // the dialog class, "#32770"
    Text(L"");  // no caption text
    Word(points);
    Text(font);
}

void MemoryDialogTemplate::Add(int id, WORD classAtom, DWORD style, const wchar_t* text)
{
    Item(id, classAtom, nullptr, style, text);
}

void MemoryDialogTemplate::Add(int id, const wchar_t* className, DWORD style, const wchar_t* text)
{
    Item(id, 0, className, style, text);
}

void MemoryDialogTemplate::Item(int id, WORD classAtom, const wchar_t* className, DWORD style, const wchar_t* text)
{
    if (words_.size() % 2)
        Word(0);  // each item starts on a DWORD boundary
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (int i = 0; i < 4; ++i)
        Word(0);  // x, y, cx, cy
    Word(static_cast<WORD>(id));
    if (className) {
        Text(className);
    } else {
        Word(0xFFFF);
        Word(classAtom);
    }
    Text(text);
    Word(0);  // no creation data
    ++words_[kItemCountWord];
}

void MemoryDialogTemplate::Dword(DWORD value)
{
    Word(LOWORD(value));
    Word(HIWORD(value));
}

void MemoryDialogTemplate::Text(const wchar_t* text)
{
    for (; *text; ++text)
        Word(*text);
    Word(0);
}
