/*
 * Turns the text of a skin description into a readable listing and a list of problems with line
 * and column. ReadSkin runs the parser, which fills a SkinDescription with values and a list of
 * pieces that say where in the text each value was read. CheckSkin needs both, together with the
 * same text buffer, because the pieces hold offsets into it. It goes through the pieces first,
 * then the items, the way the reading ended, the tabs and the picture files, and lines the first
 * pass found faulty are left out of the later checks. DescribeSkin needs no pieces and prints the
 * values as they were read.
 */
#include "skin_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr int kPageWidth = 240;
constexpr int kPageHeight = 294;
// The two slot ranges follow each other: 0 to 29 for links, command and page buttons, and 30 to 39
// for shared links.
constexpr int kPageSlots = 30;
constexpr int kSharedSlots = 10;

// These types are left out of the overlap and pressed image checks. Type 34 is not one of them in
// spite of its number, so it is checked like a button.
bool IsWidget(int type)
{
    return type == 30 || type == 31 || type == 32 || type == 33;
}

bool UsesPressedImage(int type)
{
    return !IsWidget(type);
}

// The result holds at most 511 characters and longer text is cut there. Strings must be passed as
// c_str(), since the arguments go through a C variable argument list.
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// The bytes of a piece, with line ends and other control characters spelled out.
std::string Shown(const char* data, const SkinPiece& piece)
{
    std::string shown;
    for (size_t i = 0; i < piece.delivered; ++i) {
        // Reading stops at the delivered bytes, so a piece cut off by the end of the text shows
        // what it got. The unsigned comparison below keeps bytes from 128 up as they are; where
        // char is signed they would be negative and be spelled out as control characters.
        char c = data[piece.offset + i];
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (static_cast<unsigned char>(c) < 32)
            shown += Format("\\x%02x", static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return shown;
}

bool IsLineEndChar(char c)
{
    return c == '\r' || c == '\n';
}

// What is wrong with one piece. A fault that moves the reading off the file's
// columns (a line too short or too long, a line end that is not CR LF, a command
// text that runs past its line) shifts every piece after it.
struct PieceFault {
    // An empty message means the piece is in order; callers test this and nothing else.
    std::string message;
    size_t at = 0;  // bytes into the piece where the fault stands
    bool shifts = false;
};

// Builds a fault that ends the checking of later pieces. Faults returned as a plain braced message
// leave shifts false, because the wrong character still filled its column and the next piece
// starts where it should.
PieceFault Shifting(std::string message, size_t at = 0)
{
    return PieceFault{std::move(message), at, true};
}

const char kLfAlone[] = "the line ends in LF alone: every line of a description ends in CR LF";
const char kCrAlone[] = "the line ends in CR without LF";

// A line end of two characters where CR LF belongs: nothing wrong, or the fault.
PieceFault LineEndFault(const char* data, const SkinPiece& piece, const char* what)
{
    // Needs at least one delivered byte, which PieceProblem ensures by returning early for empty
    // pieces.
    const char* p = data + piece.offset;
    const size_t n = piece.delivered;
    // Without the CR, a two-byte piece also takes the first byte of the next line, so everything
    // after it is read one column off.
    if (p[0] == '\n')
        return Shifting(kLfAlone);
    if (p[0] != '\r')
        return Shifting(Format("line is longer than its columns: \"%s\" where %s", Shown(data, piece).c_str(), what));
    // A CR that is the last byte of the text passes here, since its LF was never delivered.
    // CheckSkin judges the ending separately.
    if (n == 2 && p[1] != '\n')
        return Shifting(kCrAlone);
    return {};
}

// Checks one piece against what belongs there.
PieceFault PieceProblem(const char* data, const SkinPiece& piece, bool inTabs)
{
    const char* p = data + piece.offset;
    const size_t n = piece.delivered;
    if (n == 0)
        return {};  // past the end of the description: told once, where it ends
    switch (piece.kind) {
    // Signs and blanks are accepted until the first digit, so "-12" and " 12" pass and "1-2" does
    // not. A comma or line end inside the field means digits are missing and the reading has
    // slipped, while any other stray character leaves the columns intact.
    case PieceKind::Number: {
        bool digit = false;
        for (size_t i = 0; i < n; ++i) {
            char c = p[i];
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c == ',' || IsLineEndChar(c)) {
                return Shifting(Format("line is shorter than its columns: \"%s\" stands where a %zu-digit number "
                                       "belongs",
                                       Shown(data, piece).c_str(), piece.length));
            } else if (!((c == '-' || c == '+' || c == ' ') && !digit)) {
                return {Format("not a number: \"%s\" where a %zu-digit number belongs", Shown(data, piece).c_str(),
                               piece.length)};
            }
        }
        // Reached by a field of nothing but blanks and signs, such as "  -", which the loop lets
        // through.
        if (!digit)
            return {Format("not a number: \"%s\" where a %zu-digit number belongs", Shown(data, piece).c_str(),
                           piece.length)};
        return {};
    }
    case PieceKind::FontCodes: {
        // Either "HHH," (a code and the separator) or "HHH\r"/"ddd\r".
        for (size_t i = 0; i < 3 && i < n; ++i) {
            char c = p[i];
            if (IsLineEndChar(c) || c == ',')
                return Shifting(Format("the font line is shorter than its columns: \"%s\"", Shown(data, piece).c_str()));
            bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex)
                return {Format("the font line wants two 3-digit hexadecimal codes (\"%03X,%03X\") or a 3-digit "
                               "shadow form (\"002\"): found \"%s\"",
                               kDefaultMainFontCode, kDefaultSmallFontCode, Shown(data, piece).c_str())};
        }
        // The fourth byte decides the form of the line: a comma announces a second code, and a CR
        // ends the line and leaves its LF to the one-byte LineEnd piece. An LF here means the CR
        // is missing, and the fault is placed on it, three bytes into the piece.
        if (n == 4 && p[3] == '\n')
            return Shifting(kLfAlone, 3);
        if (n == 4 && p[3] != ',' && p[3] != '\r')
            return Shifting(Format("the font line is longer than its columns: \"%s\"", Shown(data, piece).c_str()));
        return {};
    }
    case PieceKind::Separator:
        // A digit here means the number before it was wider than its field: "1234" in a
        // three-digit field leaves the 4 standing where the separator belongs.
        if (p[0] >= '0' && p[0] <= '9')
            return Shifting(Format("line is longer than its columns: digit '%c' stands where a separator belongs",
                                   p[0]));
        if (IsLineEndChar(p[0]))
            return Shifting("line is shorter than its columns: the line ends where a separator belongs");
        // A two-byte separator also covers the opening quote of the command text. The line end has
        // to be tested before the quote, or a line that is too short would be reported as a wrong
        // character that shifts nothing.
        if (n == 2 && IsLineEndChar(p[1]))
            return Shifting("line is shorter than its columns: the line ends where its text begins", 1);
        if (n == 2 && p[1] != '"')
            return {Format("the command text does not begin with a double quote: '%c' stands there and is not "
                           "kept",
                           p[1]),
                    1};
        return {};
    case PieceKind::PageCode:
        for (size_t i = 0; i < n; ++i)
            if (IsLineEndChar(p[i]))
                return Shifting("line is shorter than its columns: the line ends inside its two-character page code",
                                i);
        return {};
    case PieceKind::Text:
        // Looks at the first byte alone. Whether the text as a whole is too long cannot be seen
        // from one piece, so CheckSkin counts the run of text pieces.
        if (IsLineEndChar(p[0]))
            return Shifting("the command text has no closing quote before the line ends");
        return {};
    case PieceKind::LineEnd:
        // The wanted length is tested, not the delivered one: a two-byte line end cut to one byte
        // by the end of the text must still go to LineEndFault.
        if (piece.length == 1) {
            // The LF after a CR that the piece before read.
            if (p[0] == '\n')
                return {};
            // The byte before this piece tells a CR without its LF from a line with surplus
            // characters. The offset test keeps the look back inside the buffer.
            if (piece.offset > 0 && data[piece.offset - 1] == '\r')
                return Shifting(kCrAlone);
            return Shifting(Format("line is longer than its columns: \"%s\" where the line should end",
                                   Shown(data, piece).c_str()));
        }
        return LineEndFault(data, piece, "the line should end");
    case PieceKind::ItemEnd:
        if (p[0] == '*')
            return {};
        // inTabs is the state before this piece, so the "&" that opens the tabs is not taken for
        // one that ends a tab line.
        if (p[0] == '&' && inTabs)
            return Shifting("a tab line ends in \"&\": the tabs end with \"*\", other tab lines with CR LF");
        if (p[0] == '&') {
            // The "&" line's CR; its LF is the next piece.
            if (n == 2 && p[1] == '\n')
                return Shifting(kLfAlone, 1);
            if (n == 2 && p[1] != '\r')
                return Shifting(Format("line is longer than its columns: \"%s\" after \"&\", where the line should "
                                       "end",
                                       Shown(data, piece).c_str()));
            return {};
        }
        return LineEndFault(data, piece, "the line should end (or \"*\", \"&\")");
    default:
        return {};
    }
}

// A piece that begins a line of the format: a header line, an item, the bitmap
// code or a tab. Read from column 1 it is in step with the file.
bool StartsLine(const std::vector<SkinPiece>& pieces, size_t i)
{
    // The LF left over after "&" and CR follows an ItemEnd piece but belongs to the line before,
    // so it must be ruled out before the test below.
    if (pieces[i].kind == PieceKind::LineEnd)
        return false;
    return i == 0 || pieces[i - 1].kind == PieceKind::LineEnd || pieces[i - 1].kind == PieceKind::ItemEnd;
}

// Line and column of a byte offset.
void PositionOf(const char* data, size_t offset, int& line, int& column)
{
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    column = static_cast<int>(offset - lineStart) + 1;
}

const char kShiftNote[] = "; every later piece is read out of its columns, and what follows from that is not listed";

bool Overlap(const SkinItemLine& a, const SkinItemLine& b)
{
    // Right and bottom edges are exclusive: an item ending at x 50 and one starting at x 50 touch
    // without overlapping.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

const char* ItemTypeName(int type)
{
    // The numbers named here are the ones CheckSkin accepts as known, 0 to 7 and 30 to 34. A new
    // type has to be added in both places, or it is named here and still reported as unknown.
    switch (type) {
    case 0: return "Link";
    case 1: return "OptionsButton";
    case 2: return "ExitButton";
    case 3: return "CommandButton";
    case 4: return "PageButton";
    case 5: return "PimButton";
    case 6: return "RunButton";
    case 7: return "SharedLink";
    case 30: return "AppointmentList";
    case 31: return "DateText";
    case 32: return "TaskList";
    case 33: return "OwnerName";
    case 34: return "CalendarButton";
    default: return "hot spot without action";
    }
}

SkinFont DecodeFontCode(uint16_t code)
{
    SkinFont font;
    // The upper byte is the height less 8 and is signed, which is why the code is cast first. Bits
    // 5 to 7 give the weight in steps of 100 from 200, bit 4 is italic and the low four bits are
    // the shadow. 0x452 gives 4 + 8 = 12 pixels, weight 100 * 2 + 200 = 400, italic, shadow 2.
    font.height = (static_cast<int16_t>(code) >> 8) + 8;
    font.weight = static_cast<int>(100 * ((code >> 5) & 7) + 200);
    font.italic = (code & 0x10) != 0;
    font.shadow = code & 0xF;
    return font;
}

std::string ProblemText(const std::string& name, const SkinProblem& problem)
{
    if (problem.line > 0)
        return Format("%s:%d:%d: %s", name.c_str(), problem.line, problem.column, problem.message.c_str());
    return name + ": " + problem.message;
}

std::vector<int> ItemSlots(const SkinDescription& d)
{
    std::vector<int> slots;
    // Two counters run side by side, so types 0, 7, 3 get slots 0, 30, 1. Items of other types,
    // and those that come after their range is full, get -1. The result has one entry per item and
    // can be indexed like d.items. CheckSkin counts the same types on its own, so a change to the
    // grouping must be made there too.
    int page = 0, shared = kPageSlots;
    for (int i = 0; i < d.itemCount; ++i) {
        int type = d.items[i].type;
        int slot = -1;
        if ((type == 0 || type == 3 || type == 4) && page < kPageSlots)
            slot = page++;
        else if (type == 7 && shared < kPageSlots + kSharedSlots)
            slot = shared++;
        slots.push_back(slot);
    }
    return slots;
}

std::string DescribeSkin(const SkinDescription& d, const SkinFiles& files)
{
    const SkinHeader& h = d.header;
    std::string out;
    out += Format("text colour        %d,%d,%d\n", h.textRgb[0], h.textRgb[1], h.textRgb[2]);
    out += Format("PIM list fill      %d,%d,%d\n", h.pimFillRgb[0], h.pimFillRgb[1], h.pimFillRgb[2]);
    out += Format("button face        %d,%d,%d\n", h.buttonFaceRgb[0], h.buttonFaceRgb[1], h.buttonFaceRgb[2]);
    for (int which = 0; which < 2; ++which) {
        const uint16_t code = which == 0 ? h.mainFontCode : h.smallFontCode;
        const SkinFont font = DecodeFontCode(code);
        out += Format("%s         0x%03X: Tahoma %d px, weight %d%s, %s\n", which == 0 ? "main font " : "small font",
                      code, font.height, font.weight, font.italic ? ", italic" : "",
                      font.shadow == 1 ? "black shadow" : font.shadow == 2 ? "white shadow" : "no shadow");
    }
    out += Format("icon offset        %d,%d\n", h.iconOffsetX, h.iconOffsetY);
    // Columns of the page run from 0 to 239, so a name placed at 240 or beyond falls outside it.
    if (h.pageNameX >= kPageWidth)
        out += Format("page name          hidden (x %d)\n", h.pageNameX);
    else
        out += Format("page name          at %d,%d\n", h.pageNameX, h.pageNameY);
    out += Format("PIM window         %d,%d - %d,%d\n", h.pimHome[0], h.pimHome[1], h.pimHome[2], h.pimHome[3]);
    out += Format("PIM title strip    from %d,%d; close button from %d,%d (pressed %d,%d)\n", h.pimTitleX,
                  h.pimTitleY, h.closeNormalX, h.closeY, h.closePressedX, h.closeY);
    std::vector<int> slots = ItemSlots(d);
    out += Format("%d items:\n", d.itemCount);
    for (int i = 0; i < d.itemCount; ++i) {
        const SkinItemLine& it = d.items[i];
        std::string slot = slots[i] < 0 ? "no slot" : Format("slot %d", slots[i]);
        out += Format("  %2d line %-3d %-16s (%d,%d)-(%d,%d) press %d icon %d params %d,%d %s", i, it.line,
                      ItemTypeName(it.type), it.left, it.top, it.right, it.bottom, it.pressStyle, it.iconStyle,
                      it.param1, it.param2, slot.c_str());
        if (it.type == 3 || it.type == 4) {
            // Wraps the stored text in a piece that covers all of it from offset 0, so that Shown
            // can spell out control characters which would otherwise break the listing's lines.
            SkinPiece whole{PieceKind::Text, 0, strlen(it.text), strlen(it.text), 0, 0};
            out += Format(it.type == 3 ? " command \"%s\"" : " page \"%s\"", Shown(it.text, whole).c_str());
        }
        out += "\n";
    }
    out += Format("%d page tabs:\n", d.tabCount);
    for (int i = 0; i < d.tabCount; ++i) {
        const PageTab& t = d.tabs[i];
        out += Format("  page %-2d (%d,%d)-(%d,%d) from %d,%d\n", i + 1, t.left, t.top, t.right, t.bottom,
                      t.sourceX, t.sourceY);
    }
    if (d.hasBitmapCode)
        out += Format("bitmap code        \"%c%c\"\n", d.bitmapCode[0], d.bitmapCode[1]);
    else
        out += "bitmap code        none\n";
    if (files.bitmapFound)
        out += Format("bitmap             %s, %d x %d\n", files.bitmapName.c_str(), files.bitmapWidth,
                      files.bitmapHeight);
    // Damage text separates the two cases without an own strip: empty means there is nothing to
    // complain of, anything else that a strip could not be used.
    auto strip = [](bool found, const std::string& damage) {
        return found ? "own" : damage.empty() ? "built-in" : "damaged, built-in shown";
    };
    out += Format("icon strips        81: %s, 82: %s\n", strip(files.pimStripFound, files.pimStripDamage),
                  strip(files.taskbarStripFound, files.taskbarStripDamage));
    return out;
}

// Takes the full size of the text, not the part that was read, because the difference tells a
// description that was cut off from one that simply ends. The pieces must come from reading this
// same buffer.
std::vector<SkinProblem> CheckSkin(const char* data, size_t size, const SkinDescription& d,
                                   const std::vector<SkinPiece>& pieces, const SkinFiles& files)
{
    std::vector<SkinProblem> problems;

    // One problem per line: after the first, the rest of the line is off anyway.
    // After a fault that shifts the reading nothing later is checked: every
    // piece then holds what the fault made of it. (A later line may happen to
    // be read from its first column again, but as the wrong kind of line: an
    // end mark that fell into a number has tab lines read as items.)
    std::set<int> linesWithProblems;
    std::set<int> linesOutOfStep;  // items and tabs there hold what a fault made of them
    bool shifted = false;
    size_t textRun = 0;  // pieces of the command text read so far
    bool inTabs = false;  // past the "&" that ends the items
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SkinPiece& piece = pieces[i];
        // Catches a slip that no single piece gave away: a piece that begins a line of the format
        // must also stand in column 1 of the text.
        if (!shifted && piece.delivered > 0 && StartsLine(pieces, i) && piece.column != 1) {
            // Shifted by a fault that its own line did not show.
            shifted = true;
            problems.push_back({piece.line, piece.column,
                                Format("this line is read from column %d: the line before it is longer or shorter "
                                       "than its columns",
                                       piece.column) +
                                    kShiftNote});
        }
        // Counted before any piece is skipped, so the run stays right on lines that are no longer
        // checked.
        textRun = piece.kind == PieceKind::Text ? textRun + 1 : 0;
        // Kept from before the update below, because PieceProblem must judge the "&" that opens
        // the tabs as an item's end.
        const bool tabsBefore = inTabs;
        if (piece.kind == PieceKind::ItemEnd && piece.delivered > 0 && data[piece.offset] == '&')
            inTabs = true;
        // The loop goes on after a shift instead of stopping, to collect the lines whose items and
        // tabs must be left out further down.
        if (shifted) {
            linesOutOfStep.insert(piece.line);
            continue;
        }
        if (linesWithProblems.count(piece.line))
            continue;
        PieceFault fault = PieceProblem(data, piece, tabsBefore);
        // The last text piece allowed has to be the closing quote, which leaves kCommandTextChars
        // - 1 characters for the text. If it is anything else the text is too long, and the fault
        // is placed one byte on, where reading stopped.
        if (fault.message.empty() && textRun == static_cast<size_t>(kCommandTextChars) && piece.delivered == 1 &&
            data[piece.offset] != '"')
            fault = Shifting(Format("the command text is longer than %d characters: reading stops after %d, and "
                                    "the rest is read as what follows",
                                    kCommandTextChars - 1, kCommandTextChars),
                             1);
        if (fault.message.empty())
            continue;
        // The piece's own place, moved on by the few bytes into it.
        int line = piece.line, column = piece.column;
        for (size_t k = 0; k < fault.at; ++k)
            if (data[piece.offset + k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        if (fault.shifts) {
            fault.message += kShiftNote;
            shifted = true;
        }
        problems.push_back({line, column, fault.message});
        // Uses the line of the piece, not the moved one, since the lookups above go by piece.line.
        // The line also counts as out of step after a fault that shifts nothing, as its item or
        // tab may hold a value made from the bad characters.
        linesWithProblems.insert(piece.line);
        linesOutOfStep.insert(piece.line);
    }
    const bool endsShifted = shifted;

    int pageSlotItems = 0, sharedItems = 0;
    for (int i = 0; i < d.itemCount; ++i) {
        const SkinItemLine& it = d.items[i];
        const int type = it.type;
        // Slots are counted for every item, as the home screen hands them out.
        const bool slotsRunOut = (type == 0 || type == 3 || type == 4) ? ++pageSlotItems == kPageSlots + 1
                                 : type == 7                           ? ++sharedItems == kSharedSlots + 1
                                                                       : false;
        if (linesOutOfStep.count(it.line))
            continue;
        if (!((type >= 0 && type <= 7) || (type >= 30 && type <= 34)))
            problems.push_back({it.line, 1, Format("unknown item type %d: a hot spot without action", type)});
        // A right edge of 240 or a bottom edge of 294 still fits, because those edges are
        // exclusive.
        if (it.left < 0 || it.top < 0 || it.right > kPageWidth || it.bottom > kPageHeight)
            problems.push_back({it.line, 8,
                                Format("item %d (%d,%d)-(%d,%d) lies outside the 240 x 294 page", i, it.left, it.top,
                                       it.right, it.bottom)});
        if (it.right <= it.left || it.bottom <= it.top)
            problems.push_back({it.line, 8, Format("item %d has an empty rectangle", i)});
        if (UsesPressedImage(type) && it.pressStyle == 1 && files.bitmapFound) {
            // The pressed image has the size of the item and is taken from the bitmap at param1,
            // param2. An item 40 wide with param1 200 just fits a bitmap 240 wide; with 210 it
            // would reach 250 and is reported.
            int w = it.right - it.left, h = it.bottom - it.top;
            if (it.param1 < 0 || it.param2 < 0 || it.param1 + w > files.bitmapWidth ||
                it.param2 + h > files.bitmapHeight)
                problems.push_back({it.line, 24,
                                    Format("item %d's pressed image (%d,%d) %d x %d lies outside the %d x %d bitmap",
                                           i, it.param1, it.param2, w, h, files.bitmapWidth, files.bitmapHeight)});
        }
        if (slotsRunOut)
            problems.push_back({it.line, 1,
                                type == 7 ? "more than 10 shared links: this one and the later ones get no text slot "
                                            "and do nothing"
                                          : "more than 30 links, command and page buttons: this one and the later "
                                            "ones get no text slot and do nothing"});
        // Comparing with earlier items alone reports each overlapping pair once, on the later
        // item. Earlier items on faulty lines are passed over because their rectangles cannot be
        // relied on.
        if (!IsWidget(type))
            for (int j = 0; j < i; ++j)
                if (!IsWidget(d.items[j].type) && !linesOutOfStep.count(d.items[j].line) && Overlap(d.items[j], it))
                    problems.push_back({it.line, 8,
                                        Format("item %d overlaps item %d (line %d), which gets the press", i, j,
                                               d.items[j].line)});
    }

    // How the reading ended, told once.
    const size_t readBytes = std::min(size, kMaxSkinTextBytes);
    int endLine, endColumn;
    PositionOf(data, readBytes, endLine, endColumn);
    // True when an end mark was still awaited: the item list had room left but no mark came, or
    // "&" opened tabs that were not closed. A full list without a mark is kept apart, since there
    // the item limit stopped the reading. The order of the branches below matters, as the first
    // that fits is the one reported.
    const bool ranOut = (d.itemCount < kMaxSkinItems && d.itemsEnd == 0) || (d.itemsEnd == '&' && d.tabsEnd == 0);
    if (size == 0) {
        problems.push_back({1, 1, "the description is empty: the page gets no colours, fonts, items or tabs from it"});
    } else if (ranOut && size > readBytes) {
        problems.push_back({endLine, endColumn,
                            Format("the home screen reads only the first %zu bytes of a description: it stops here, "
                                   "before the end mark",
                                   kMaxSkinTextBytes)});
    } else if (endsShifted) {
        // Where the end mark went is one of the shift's consequences.
    } else if (d.itemCount == 0 && d.itemsEnd == 0) {
        problems.push_back({endLine, endColumn,
                            "the description ends before its first item: it has 8 header lines, then the items"});
    } else if (d.itemCount == kMaxSkinItems && d.itemsEnd == 0) {
        // A full item list means pieces were read, so back() is valid. Bytes left after the last
        // piece show that more text follows, and it begins on the next line.
        const SkinPiece& last = pieces.back();
        if (last.offset + last.delivered < readBytes)
            problems.push_back({last.line + 1, 1, "more than 40 items: this line and the later ones are not read"});
    } else if (d.itemsEnd == 0) {
        // Where the end mark belongs: the last piece the description still had.
        auto last = std::find_if(pieces.rbegin(), pieces.rend(), [](const SkinPiece& p) { return p.delivered > 0; });
        // Pieces that got no bytes were passed over in the search. If the last one with content is
        // command text and not its closing quote, the text was cut inside the quotes; otherwise
        // the end mark alone is missing.
        if (last != pieces.rend() && last->kind == PieceKind::Text && data[last->offset] != '"')
            problems.push_back({endLine, endColumn,
                                "the description ends inside the command text: its closing quote is missing"});
        else if (last != pieces.rend())
            problems.push_back({last->line, last->column, "the items do not end with \"*\" or \"&\""});
    } else if (d.itemsEnd == '&' && d.tabsEnd == 0) {
        problems.push_back({endLine, endColumn,
                            "the description ends inside its page tabs: the last tab line does not end with \"*\""});
    }

    for (int i = 0; i < d.tabCount; ++i) {
        const PageTab& t = d.tabs[i];
        const int line = d.tabLines[i];
        if (linesOutOfStep.count(line))
            continue;
        if (t.left < 0 || t.top < 0 || t.right > kPageWidth || t.bottom > kPageHeight)
            problems.push_back({line, 1, Format("tab of page %d lies outside the page", i + 1)});
        // As with pressed images, the picture has the size of the tab, and it can be checked only
        // when the bitmap was loaded and its size is known.
        if (files.bitmapFound &&
            (t.sourceX < 0 || t.sourceY < 0 || t.sourceX + (t.right - t.left) > files.bitmapWidth ||
             t.sourceY + (t.bottom - t.top) > files.bitmapHeight))
            problems.push_back({line, 17, Format("tab of page %d takes its picture from outside the bitmap", i + 1)});
    }
    if (d.firstDroppedTabLine != 0 && !linesOutOfStep.count(d.firstDroppedTabLine))
        problems.push_back({d.firstDroppedTabLine, 1,
                            "more than 20 page tabs: this tab line and the later ones are read and dropped"});

    // The bitmap is named by the description's own name, or by its bitmap code
    // line; problems of the files as a whole have line 0.
    int bitmapLine = 0, bitmapColumn = 0;
    auto code = std::find_if(pieces.begin(), pieces.end(),
                             [](const SkinPiece& p) { return p.kind == PieceKind::BitmapCode; });
    // Without a bitmap code the position stays 0, which lists the problem with those of the files
    // as a whole.
    if (d.hasBitmapCode && code != pieces.end()) {
        bitmapLine = code->line;
        bitmapColumn = code->column;
    }
    const std::string named = bitmapLine ? " (named by this bitmap code)" : "";
    if (!files.looked) {
        // Checked before the files exist: nothing is said of them.
    } else if (!files.bitmapFound && files.bitmapDamage.empty())
        problems.push_back({bitmapLine, bitmapColumn, "bitmap " + files.bitmapName + named + " is missing"});
    else if (!files.bitmapFound)
        problems.push_back({bitmapLine, bitmapColumn,
                            "bitmap " + files.bitmapName + named + " cannot be loaded: " + files.bitmapDamage +
                                "; the home screen keeps the picture it showed before"});
    for (const auto& [name, damage] : {std::make_pair(files.pimStripName, files.pimStripDamage),
                                       std::make_pair(files.taskbarStripName, files.taskbarStripDamage)})
        if (files.looked && !damage.empty())
            problems.push_back({0, 0, "icon strip " + name + " cannot be loaded: " + damage +
                                          "; the built-in icons are shown"});

    std::stable_sort(problems.begin(), problems.end(),
                     [](const SkinProblem& a, const SkinProblem& b) { return a.line < b.line; });
    return problems;
}

void ReadSkin(const char* data, size_t size, SkinDescription& d, std::vector<SkinPiece>& pieces)
{
    // Cuts the text to the limit that CheckSkin assumes. CheckSkin itself must still be given the
    // uncut size.
    ParseSkinText(data, std::min(size, kMaxSkinTextBytes), d, &pieces);
}
