/*
 * Builds a tree of calendar blocks from text. Folded lines are joined first, each is then cut into
 * name and value, and a stack of open blocks decides where it belongs: BEGIN pushes, END pops, and
 * other lines land in the innermost open block.
 */
#include "ics_lines.h"

#include <cctype>

namespace pimtool {

const std::string* IcsBlock::First(const std::string& wanted) const
{
    for (const IcsLine& line : lines) {
        if (line.name == wanted)
            return &line.value;
    }
    return nullptr;
}

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// RFC 5545 folding: a line that starts with a blank continues the one before.
std::vector<std::string> Unfolded(const std::string& text)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Just one blank is dropped, so "SUMMARY:Din" followed by "  ner" gives "SUMMARY:Din ner".
        // A first line that starts with a blank has nothing to continue and stands alone.
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back().append(line, 1, std::string::npos);
        else
            lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

IcsLine Split(const std::string& line)
{
    IcsLine result;
    size_t nameEnd = 0;
    while (nameEnd < line.size() && line[nameEnd] != ';' && line[nameEnd] != ':')
        ++nameEnd;
    result.name = Upper(line.substr(0, nameEnd));
    bool quoted = false;
    // Parameters are skipped, and a colon inside quotes does not end them: X;P="a:b":c gives the
    // value c. Without a colon outside quotes the value stays empty.
    for (size_t i = nameEnd; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            result.value = line.substr(i + 1);
            break;
        }
    }
    return result;
}

}  // namespace

std::vector<IcsBlock> ReadIcsBlocks(const std::string& text, int maxDepth)
{
    IcsBlock root;
    std::vector<IcsBlock*> open{&root};
    for (const std::string& raw : Unfolded(text)) {
        IcsLine line = Split(raw);
        if (line.name == "BEGIN") {
            if (static_cast<int>(open.size()) > maxDepth)
                continue;
            // Growing this vector may move its elements, but the stack holds no pointer to them:
            // earlier children of the innermost block are closed by now.
            open.back()->children.push_back(IcsBlock{Upper(line.value), {}, {}});
            open.push_back(&open.back()->children.back());
        } else if (line.name == "END") {
            const std::string name = Upper(line.value);
            // A match further out also closes the blocks left open inside it. The root at index 0
            // is not compared, so the stack never becomes empty.
            for (size_t depth = open.size() - 1; depth > 0; --depth) {
                if (open[depth]->name == name) {
                    open.resize(depth);
                    break;
                }
            }
        } else if (open.size() > 1) {
            open.back()->lines.push_back(std::move(line));
        }
    }
    return std::move(root.children);
}

}  // namespace pimtool
