// A dialog template built in memory (DLGTEMPLATE), so that a dialog of the
// device layer needs no resource in the program that shows it. The dialog and
// its controls are placed at 0, 0 with the given size; the dialog procedures
// that use it place every control in pixels at WM_INITDIALOG.
#pragma once
#include <windows.h>

#include <vector>

// The predefined control classes, by atom.
constexpr WORD kTemplateButtonClass = 0x0080;
constexpr WORD kTemplateEditClass = 0x0081;
constexpr WORD kTemplateStaticClass = 0x0082;
constexpr WORD kTemplateComboClass = 0x0085;

class MemoryDialogTemplate {
public:
    // A dialog of the "#32770" class without caption text; the style includes
    // DS_SETFONT, with the font's face and point size.
    MemoryDialogTemplate(DWORD style, DWORD exStyle, short width, short height, const wchar_t* font, WORD points);

    // A visible child control of a predefined class, or of a class by name.
    void Add(int id, WORD classAtom, DWORD style, const wchar_t* text);
    void Add(int id, const wchar_t* className, DWORD style, const wchar_t* text);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Item(int id, WORD classAtom, const wchar_t* className, DWORD style, const wchar_t* text);
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value);
    void Text(const wchar_t* text);

    std::vector<WORD> words_;
};
