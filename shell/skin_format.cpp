/*
 * Turns a skin description's bytes into a SkinDescription by moving one cursor over them.
 * ParseSkinText resets the counts and end marks, then reads the header, the items and, after an
 * "&", the tabs, all from one PieceReader. Each read starts where the last one stopped, so every
 * reader has to consume its separators and line ends too, or all later fields shift. The end of
 * the data is no error: the ended flag stops the loops.
 */
#include "skin_format.h"

#include <cstring>

namespace {

// Hands out the description's bytes piece by piece, as fixed-size file reads.
// A read past the end delivers fewer bytes (or none); the piece then ends there.
class PieceReader {
public:
    PieceReader(const char* data, size_t size, std::vector<SkinPiece>* pieces)
        : data_(data), size_(size), pieces_(pieces)
    {
    }

    // Reads count bytes into the working buffer and returns how many arrived.
    size_t Read(size_t count, PieceKind kind)
    {
        size_t got = size_ - pos_ < count ? size_ - pos_ : count;
        if (pieces_)
            pieces_->push_back(SkinPiece{kind, pos_, count, got, line(), column()});
        memcpy(work_, data_ + pos_, got);
        // The closing zero makes work_[0] zero when nothing arrived, which the callers test to
        // tell an empty read from a short one.
        work_[got] = 0;
        for (size_t i = 0; i < got; ++i)
            if (data_[pos_ + i] == '\n') {
                ++line_;
                lineStart_ = pos_ + i + 1;
            }
        pos_ += got;
        // Set only when a read falls short: data that ends exactly with a piece is noticed at the
        // next read, which delivers nothing.
        if (got < count)
            ended_ = true;
        return got;
    }

    // count is the number of bytes delivered, not asked for, since pos_ moved only by those. The
    // line is counted again from the start because earlier line starts are not kept.
    void StepBack(size_t count)
    {
        pos_ = pos_ >= count ? pos_ - count : 0;
        ended_ = false;
        line_ = 1;
        lineStart_ = 0;
        for (size_t i = 0; i < pos_; ++i)
            if (data_[i] == '\n') {
                ++line_;
                lineStart_ = i + 1;
            }
        // The pieces read again are logged again.
        if (pieces_)
            while (!pieces_->empty() && pieces_->back().offset >= pos_)
                pieces_->pop_back();
    }

    int Decimal(size_t count)
    {
        size_t got = Read(count, PieceKind::Number);
        return ReadDecimal(work_, got);
    }

    void Skip(size_t count, PieceKind kind) { Read(count, kind); }

    // Position of the next byte.
    int line() const { return line_; }
    int column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

    const char* work() const { return work_; }
    bool ended() const { return ended_; }

private:
    const char* data_;
    size_t size_;
    std::vector<SkinPiece>* pieces_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    bool ended_ = false;
    // Holds the latest piece alone, so a caller copies what it needs before the next read. The
    // closing zero limits a piece to 7 bytes.
    char work_[8] = {};
};

// N3 S N3 S N3 E
void ReadColour(PieceReader& in, int rgb[3])
{
    for (int i = 0; i < 3 && !in.ended(); ++i) {
        int value = in.Decimal(3);
        // Nothing arrived, so the old component stays; a number cut short by the end, such as
        // "12", is still stored.
        if (in.ended() && in.work()[0] == 0)
            return;
        rgb[i] = value;
        in.Skip(i < 2 ? 1 : 2, i < 2 ? PieceKind::Separator : PieceKind::LineEnd);
    }
}

// count numbers N3 separated by one character, then the two line-end characters.
void ReadNumbers(PieceReader& in, int* values[], int count)
{
    for (int i = 0; i < count && !in.ended(); ++i) {
        int value = in.Decimal(3);
        if (in.ended() && in.work()[0] == 0)
            return;
        *values[i] = value;
        in.Skip(i < count - 1 ? 1 : 2, i < count - 1 ? PieceKind::Separator : PieceKind::LineEnd);
    }
}

// The fourth character picks the form. For "6C0,280" and CR LF the first read takes "6C0,", the
// second "280" with the CR, and the skip the LF. For "002" and CR LF the first read already holds
// the CR, and the codes become 0x6C0 + 2 = 0x6C2 and 0x280 + 2 = 0x282.
void ReadFonts(PieceReader& in, SkinHeader& h)
{
    if (in.Read(4, PieceKind::FontCodes) < 4) {
        return;
    }
    if (in.work()[3] == ',') {
        h.mainFontCode = static_cast<uint16_t>(ReadHex3(in.work()));
        if (in.Read(4, PieceKind::FontCodes) < 3)
            return;
        h.smallFontCode = static_cast<uint16_t>(ReadHex3(in.work()));
        in.Skip(1, PieceKind::LineEnd);
    } else {
        char third = in.work()[2];
        unsigned shadow = third >= '0' && third <= '9' ? static_cast<unsigned>(third - '0') : 0;
        h.mainFontCode = static_cast<uint16_t>(kDefaultMainFontCode + shadow);
        h.smallFontCode = static_cast<uint16_t>(kDefaultSmallFontCode + shadow);
        in.Skip(1, PieceKind::LineEnd);
    }
}

void ReadHeader(PieceReader& in, SkinHeader& h)
{
    ReadColour(in, h.textRgb);
    ReadColour(in, h.pimFillRgb);
    ReadColour(in, h.buttonFaceRgb);
    if (!in.ended())
        ReadFonts(in, h);
    int* offsets[] = {&h.iconOffsetX, &h.iconOffsetY};
    ReadNumbers(in, offsets, 2);
    int* name[] = {&h.pageNameX, &h.pageNameY};
    ReadNumbers(in, name, 2);
    int* home[] = {&h.pimHome[0], &h.pimHome[1], &h.pimHome[2], &h.pimHome[3]};
    ReadNumbers(in, home, 4);
    int* sources[] = {&h.pimTitleX, &h.pimTitleY, &h.closeNormalX,
                      &h.pimUnused, &h.closePressedX, &h.closeY};
    ReadNumbers(in, sources, 6);
}

// One item line up to (not including) its two closing characters. Returns false
// when the data ended before the line began.
bool ReadItem(PieceReader& in, SkinItemLine& item)
{
    const int line = in.line();
    int type = in.Decimal(2);
    if (in.ended() && in.work()[0] == 0)
        return false;
    item = SkinItemLine{};
    item.line = line;
    item.type = static_cast<int16_t>(type);
    in.Skip(1, PieceKind::Separator);
    item.pressStyle = static_cast<int16_t>(in.Decimal(1));
    in.Skip(1, PieceKind::Separator);
    item.iconStyle = static_cast<int16_t>(in.Decimal(1));
    // Type and styles took 6 characters, and each of these six fields takes 4 with its separator,
    // so whatever follows them begins after 30 characters.
    int32_t* fields[] = {&item.left, &item.top, &item.right, &item.bottom, &item.param1, &item.param2};
    for (int32_t* field : fields) {
        in.Skip(1, PieceKind::Separator);
        *field = in.Decimal(3);
    }
    if (item.type == 3) {
        // A separator and an opening quote, then the text up to the closing quote.
        in.Skip(2, PieceKind::Separator);
        size_t length = 0;
        // The length is tested first, so no byte beyond the 119th is taken and the closing zero
        // has room. A closing quote met before that is consumed but not stored.
        while (length < kCommandTextChars && in.Read(1, PieceKind::Text) == 1 && in.work()[0] != '"')
            item.text[length++] = in.work()[0];
        item.text[length] = 0;
    } else if (item.type == 4) {
        in.Skip(1, PieceKind::Separator);
        size_t got = in.Read(2, PieceKind::PageCode);
        memcpy(item.text, in.work(), got);
        item.text[got] = 0;
    }
    return true;
}

void ReadTabs(PieceReader& in, SkinDescription& d)
{
    in.Skip(1, PieceKind::LineEnd);  // the LF of the "&" line
    // An optional bitmap-code line: two characters and the line's end.
    if (in.Read(2, PieceKind::BitmapCode) == 2) {
        char code[2] = {in.work()[0], in.work()[1]};
        size_t got = in.Read(2, PieceKind::LineEnd);
        // The CR tells a code line from a tab: "12" and CR LF passes, while "000,000" gives "00"
        // and then "0,", and the reader goes back 4 bytes to read it as the first tab.
        if (got >= 1 && in.work()[0] == '\r') {
            d.hasBitmapCode = true;
            d.bitmapCode[0] = code[0];
            d.bitmapCode[1] = code[1];
        } else {
            in.StepBack(2 + got);
        }
    } else {
        return;
    }
    while (!in.ended()) {
        PageTab tab{};
        const int line = in.line();
        int32_t* fields[] = {&tab.left, &tab.top, &tab.right, &tab.bottom, &tab.sourceX, &tab.sourceY};
        bool begun = false;
        for (size_t i = 0; i < 6 && !in.ended(); ++i) {
            if (i > 0)
                in.Skip(1, PieceKind::Separator);
            *fields[i] = in.Decimal(3);
            // Tested on the first number, while work() still holds it: a tab cut off further on is
            // kept, its remaining fields 0.
            if (i == 0)
                begun = in.work()[0] != 0;
        }
        if (!begun)
            return;
        ++d.tabLinesRead;
        // Tabs beyond the table's room are still read and counted, so that a closing "*" after
        // them is found.
        if (d.tabCount < kMaxPageTabs) {
            d.tabLines[d.tabCount] = line;
            d.tabs[d.tabCount++] = tab;
        } else if (d.firstDroppedTabLine == 0) {
            d.firstDroppedTabLine = line;
        }
        if (in.Read(2, PieceKind::ItemEnd) >= 1 && in.work()[0] == '*') {
            d.tabsEnd = '*';
            return;
        }
    }
}

}  // namespace

// Stops at the first character that is no digit: " 12" gives 12, "-05" gives -5, "1,2" gives 1,
// and no digits give 0. Overflow is not checked, so count must stay small; the parser passes at
// most 3.
int ReadDecimal(const char* text, size_t count)
{
    size_t i = 0;
    while (i < count && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < count && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int value = 0;
    while (i < count && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

// text must have three readable characters. "6C0" gives 0x6C0, "6G0" stops at the G and gives 6,
// and "x1F" gives 0x1F.
unsigned ReadHex3(const char* text)
{
    // "%x" on "0" + text: the leading zero means a following "x" is a 0x prefix.
    char digits[5] = {'0', text[0], text[1], text[2], 0};
    size_t i = 1;
    if ((digits[1] == 'x' || digits[1] == 'X'))
        i = 2;
    unsigned value = 0;
    for (; digits[i]; ++i) {
        char c = digits[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

void ParseSkinText(const char* data, size_t size, SkinDescription& d, std::vector<SkinPiece>* pieces)
{
    d.tabCount = 0;
    d.tabLinesRead = 0;
    d.firstDroppedTabLine = 0;
    for (PageTab& tab : d.tabs)
        tab = PageTab{};
    d.hasBitmapCode = false;
    d.itemCount = 0;
    d.itemsEnd = 0;
    d.tabsEnd = 0;

    if (pieces)
        pieces->clear();
    PieceReader in(data, size, pieces);
    ReadHeader(in, d.header);

    while (d.itemCount < kMaxSkinItems && !in.ended()) {
        SkinItemLine item;
        if (!ReadItem(in, item))
            break;
        d.items[d.itemCount++] = item;
        // The end mark is looked for right after an item's last column, where other items have
        // their CR LF; an "&" at the start of the next line would be read as an item's type. The
        // 40th item's mark is read too, so tabs can follow a full table.
        if (in.Read(2, PieceKind::ItemEnd) == 0)
            break;
        char end = in.work()[0];
        if (end == '*' || end == '&') {
            d.itemsEnd = end;
            break;
        }
    }
    if (d.itemsEnd == '&')
        ReadTabs(in, d);
}
