// The calendar file's own lines, read beside libical: the names of components
// that libical does not know (it keeps no name for them), and values as the
// file writes them where libical changes them (it drops a text's trailing
// blanks and reads "PRIORITY:high" as 0).
#pragma once
#include <string>
#include <vector>

namespace pimtool {

struct IcsLine {
    std::string name;   // upper case: "SUMMARY"
    std::string value;  // after the first ':' outside quotes, unfolded, not unescaped
};

struct IcsBlock {
    std::string name;  // upper case, as after BEGIN:
    std::vector<IcsLine> lines;
    std::vector<IcsBlock> children;

    // The value of the first line of that name, or nullptr.
    const std::string* First(const std::string& name) const;
};

// The top-level blocks of the text. A block whose END is missing ends with
// the text; an END that closes no open block is skipped. Nesting deeper than
// maxDepth is kept flat (libical's tree can then no longer be matched, which
// the caller notices).
std::vector<IcsBlock> ReadIcsBlocks(const std::string& text, int maxDepth = 64);

}  // namespace pimtool
