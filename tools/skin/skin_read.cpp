// skinread: a skin description as the home screen reads it, for the build's
// skin tools on the host (skins/tools/skinlib.py). The home screen's own reader
// (shell/skin_format.cpp) and the checker (skin_check.cpp) compiled natively:
// the painters draw from the places the device will read, and the build fails
// on every problem the device's skintool check would report.
//
//   skinread FILE.txt [--bitmap WIDTH HEIGHT]
//
// prints one JSON object: the header, the items, the tabs, every piece read
// (kind, offset, length, delivered, line, column), the item type names the
// checker knows, and the problems as skintool check prints them. With --bitmap
// the bitmap is taken to be there at that size; without it the files are not
// looked at. Texts are single-byte as in the file: each byte is the code point
// of the same value. Exit status 0 when the description was read (problems or
// not), 2 when it cannot be read or the arguments are wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "skin_check.h"

namespace {

const char* KindName(PieceKind kind)
{
    switch (kind) {
    case PieceKind::Number: return "Number";
    case PieceKind::FontCodes: return "FontCodes";
    case PieceKind::Separator: return "Separator";
    case PieceKind::LineEnd: return "LineEnd";
    case PieceKind::ItemEnd: return "ItemEnd";
    case PieceKind::Text: return "Text";
    case PieceKind::PageCode: return "PageCode";
    case PieceKind::BitmapCode: return "BitmapCode";
    }
    return "?";
}

std::string Quoted(const char* text, size_t length)
{
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Quoted(const std::string& text)
{
    return Quoted(text.data(), text.size());
}

std::string Numbers(std::initializer_list<int> values)
{
    std::string out = "[";
    for (int value : values) {
        if (out.size() > 1)
            out += ",";
        out += std::to_string(value);
    }
    return out + "]";
}

std::string Mark(char end)
{
    return end ? Quoted(&end, 1) : "null";
}

std::string FontJson(uint16_t code)
{
    const SkinFont font = DecodeFontCode(code);
    return "{\"code\":" + std::to_string(code) + ",\"height\":" + std::to_string(font.height) +
           ",\"weight\":" + std::to_string(font.weight) + ",\"italic\":" + (font.italic ? "true" : "false") +
           ",\"shadow\":" + std::to_string(font.shadow) + "}";
}

std::string Json(const std::string& name, const std::vector<char>& bytes, const SkinDescription& d,
                 const std::vector<SkinPiece>& pieces, const std::vector<SkinProblem>& problems)
{
    const SkinHeader& h = d.header;
    std::string out = "{\"header\":{";
    out += "\"textRgb\":" + Numbers({h.textRgb[0], h.textRgb[1], h.textRgb[2]});
    out += ",\"pimFillRgb\":" + Numbers({h.pimFillRgb[0], h.pimFillRgb[1], h.pimFillRgb[2]});
    out += ",\"buttonFaceRgb\":" + Numbers({h.buttonFaceRgb[0], h.buttonFaceRgb[1], h.buttonFaceRgb[2]});
    out += ",\"mainFont\":" + FontJson(h.mainFontCode);
    out += ",\"smallFont\":" + FontJson(h.smallFontCode);
    out += ",\"iconOffset\":" + Numbers({h.iconOffsetX, h.iconOffsetY});
    out += ",\"pageName\":" + Numbers({h.pageNameX, h.pageNameY});
    out += ",\"pimHome\":" + Numbers({h.pimHome[0], h.pimHome[1], h.pimHome[2], h.pimHome[3]});
    out += ",\"pimTitle\":" + Numbers({h.pimTitleX, h.pimTitleY});
    out += ",\"closeNormal\":" + Numbers({h.closeNormalX, h.closeY});
    out += ",\"closePressed\":" + Numbers({h.closePressedX, h.closeY});
    out += "},\"items\":[";
    for (int i = 0; i < d.itemCount; ++i) {
        const SkinItemLine& it = d.items[i];
        out += i ? ",{" : "{";
        out += "\"line\":" + std::to_string(it.line);
        out += ",\"type\":" + std::to_string(it.type);
        out += ",\"typeName\":" + Quoted(std::string(ItemTypeName(it.type)));
        out += ",\"pressStyle\":" + std::to_string(it.pressStyle);
        out += ",\"iconStyle\":" + std::to_string(it.iconStyle);
        out += ",\"rect\":" + Numbers({it.left, it.top, it.right, it.bottom});
        out += ",\"params\":" + Numbers({it.param1, it.param2});
        out += ",\"text\":" + Quoted(it.text, strlen(it.text));
        out += "}";
    }
    out += "],\"itemsEnd\":" + Mark(d.itemsEnd);
    out += ",\"bitmapCode\":" + (d.hasBitmapCode ? Quoted(d.bitmapCode, 2) : std::string("null"));
    out += ",\"tabs\":[";
    for (int i = 0; i < d.tabCount; ++i) {
        const PageTab& t = d.tabs[i];
        out += i ? ",{" : "{";
        out += "\"line\":" + std::to_string(d.tabLines[i]);
        out += ",\"rect\":" + Numbers({t.left, t.top, t.right, t.bottom});
        out += ",\"source\":" + Numbers({t.sourceX, t.sourceY});
        out += "}";
    }
    out += "],\"tabsEnd\":" + Mark(d.tabsEnd);
    out += ",\"size\":" + std::to_string(bytes.size());
    out += ",\"pieces\":[";
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SkinPiece& p = pieces[i];
        out += i ? ",{" : "{";
        out += "\"kind\":\"" + std::string(KindName(p.kind)) + "\"";
        out += ",\"offset\":" + std::to_string(p.offset) + ",\"length\":" + std::to_string(p.length);
        out += ",\"delivered\":" + std::to_string(p.delivered);
        out += ",\"line\":" + std::to_string(p.line) + ",\"column\":" + std::to_string(p.column);
        out += "}";
    }
    // Every type the checker has a name for; the others are hot spots without action.
    out += "],\"typeNames\":{";
    const std::string inert = ItemTypeName(-1);
    bool first = true;
    for (int type = 0; type < 100; ++type) {
        const std::string typeName = ItemTypeName(type);
        if (typeName == inert)
            continue;
        out += first ? "" : ",";
        out += Quoted(typeName) + ":" + std::to_string(type);
        first = false;
    }
    out += "},\"problems\":[";
    for (size_t i = 0; i < problems.size(); ++i)
        out += (i ? "," : "") + Quoted(ProblemText(name, problems[i]));
    return out + "]}\n";
}

bool ReadWholeFile(const char* path, std::vector<char>& bytes)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool Dimension(const char* text, int& value)
{
    char* end = nullptr;
    const long number = strtol(text, &end, 10);
    if (end == text || *end != 0 || number <= 0 || number > 100000)
        return false;
    value = static_cast<int>(number);
    return true;
}

int Usage()
{
    fprintf(stderr, "usage: skinread FILE.txt [--bitmap WIDTH HEIGHT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 5)
        return Usage();
    SkinFiles files;
    files.looked = false;
    if (argc == 5) {
        if (strcmp(argv[2], "--bitmap") != 0 || !Dimension(argv[3], files.bitmapWidth) ||
            !Dimension(argv[4], files.bitmapHeight))
            return Usage();
        files.looked = true;
        files.bitmapFound = true;
    }
    const char* path = argv[1];
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) {
        fprintf(stderr, "skinread: cannot read %s\n", path);
        return 2;
    }
    SkinDescription d{};
    std::vector<SkinPiece> pieces;
    const char* data = bytes.empty() ? "" : bytes.data();
    ReadSkin(data, bytes.size(), d, pieces);
    const std::vector<SkinProblem> problems = CheckSkin(data, bytes.size(), d, pieces, files);
    fputs(Json(path, bytes, d, pieces, problems).c_str(), stdout);
    return 0;
}
