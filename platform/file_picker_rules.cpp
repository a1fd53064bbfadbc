// The file picker's rules for paths, masks and order, apart from its window.
#include "file_picker.h"

#include <algorithm>

namespace picker {

namespace {

wchar_t Fold(wchar_t c)
{
    // CharUpperW takes a single character in the low word of its argument.
    return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
}

// Matches the whole name without recursion: it remembers only the latest "*" and where its text
// began. For "a.b.txt" against "*.txt", the star first takes "a", fails at "b" after the first
// dot, then grows to "a.b" and the rest fits. Going back to an earlier "*" is never needed,
// because the later one can take up any extra characters.
bool Glob(const std::wstring& name, const std::wstring& mask)
{
    size_t n = 0, m = 0;
    size_t starMask = std::wstring::npos, starName = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so a "*" in the mask is always a wildcard. It
        // starts out matching nothing.
        if (m < mask.size() && mask[m] == L'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == L'?' || Fold(mask[m]) == Fold(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::wstring::npos) {
            // Let the last "*" take one more character and try again.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain: "a*" fits "a", but
    // "a?" does not.
    while (m < mask.size() && mask[m] == L'*')
        ++m;
    return m == mask.size();
}

std::wstring Trim(const std::wstring& text)
{
    size_t first = text.find_first_not_of(L" \t");
    // Blank text has no first character to keep, and substr would throw if given npos.
    if (first == std::wstring::npos)
        return std::wstring();
    size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<Filter> ParseFilters(const wchar_t* list)
{
    std::vector<Filter> filters;
    if (!list)
        return filters;
    const wchar_t* at = list;
    while (*at) {
        Filter filter;
        filter.description = at;
        at += filter.description.size() + 1;
        // Here the position is already on the list's closing NUL. Reading a pattern from it would
        // step past the end of the list.
        if (!*at)
            break;
        std::wstring pattern = at;
        at += pattern.size() + 1;
        filter.masks = SplitMasks(pattern);
        filters.push_back(filter);
    }
    return filters;
}

std::vector<std::wstring> SplitMasks(const std::wstring& pattern)
{
    std::vector<std::wstring> masks;
    size_t start = 0;
    // The "<=" admits one last round on an empty tail, whose mask is dropped. The loop still ends,
    // because a search that finds no ";" sets start to size + 1.
    while (start <= pattern.size()) {
        size_t end = pattern.find(L';', start);
        if (end == std::wstring::npos)
            end = pattern.size();
        std::wstring mask = Trim(pattern.substr(start, end - start));
        if (!mask.empty())
            masks.push_back(mask);
        start = end + 1;
    }
    return masks;
}

bool MatchesMask(const std::wstring& name, const std::wstring& mask)
{
    if (Glob(name, mask))
        return true;
    const size_t length = mask.size();
    // "makefile" fails "make*.*" for want of a dot, so it is tried again against "make*". A name
    // with a dot gets no second try.
    if (length >= 2 && mask.compare(length - 2, 2, L".*") == 0 && name.find(L'.') == std::wstring::npos)
        return Glob(name, mask.substr(0, length - 2));
    return false;
}

bool MatchesAnyMask(const std::wstring& name, const std::vector<std::wstring>& masks)
{
    for (const std::wstring& mask : masks)
        if (MatchesMask(name, mask))
            return true;
    return false;
}

bool HasWildcard(const std::wstring& text)
{
    return text.find_first_of(L"*?") != std::wstring::npos;
}

bool HasForbiddenCharacter(const std::wstring& text)
{
    return text.find_first_of(L"<>|\":") != std::wstring::npos;
}

std::wstring NormalisePath(const std::wstring& path)
{
    std::wstring text = path;
    std::replace(text.begin(), text.end(), L'/', L'\\');
    // Any character before the colon counts as a drive, and what follows is taken from the root:
    // "C:a" and "D:\a" both give "\a".
    if (text.size() >= 2 && text[1] == L':')
        text.erase(0, 2);

    std::vector<std::wstring> parts;
    size_t start = 0;
    // Parts act as a stack, so "/a/./b/../c/" pushes a and b, pops b, pushes c and gives "\a\c".
    while (start <= text.size()) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring part = text.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return L"\\";
    std::wstring result;
    for (const std::wstring& part : parts)
        result += L"\\" + part;
    return result;
}

std::wstring CombinePath(const std::wstring& folder, const std::wstring& typed)
{
    const bool absolute =
        (!typed.empty() && (typed[0] == L'\\' || typed[0] == L'/')) || (typed.size() >= 2 && typed[1] == L':');
    if (absolute)
        return NormalisePath(typed);
    // Doubled separators do no harm, since empty parts are dropped: "\" with "x" gives "\x". An
    // empty typed name gives the folder itself, and ".." its parent.
    return NormalisePath(folder + L"\\" + typed);
}

std::wstring ParentOf(const std::wstring& path)
{
    size_t slash = path.rfind(L'\\');
    // A separator at index 0 is the root itself; cutting there would leave an empty string instead
    // of "\".
    if (slash == std::wstring::npos || slash == 0)
        return L"\\";
    return path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path)
{
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::vector<std::wstring> FolderChain(const std::wstring& folder)
{
    std::vector<std::wstring> chain;
    chain.push_back(L"\\");
    // Starts at 1 because the root is already in the chain. Each later "\" ends one ancestor, and
    // the full folder is added after the loop.
    for (size_t at = folder.find(L'\\', 1); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        chain.push_back(folder.substr(0, at));
    if (folder != L"\\")
        chain.push_back(folder);
    return chain;
}

void FileOffsets(const std::wstring& path, WORD* fileOffset, WORD* extensionOffset)
{
    size_t slash = path.rfind(L'\\');
    size_t name = slash == std::wstring::npos ? 0 : slash + 1;
    size_t dot = path.rfind(L'.');
    size_t extension;
    // A dot before the name belongs to a folder: in "\a.b\c" the name starts at 5 and the dot is
    // at 2, so the extension offset is 6, the end of the path.
    if (dot == std::wstring::npos || dot < name)
        extension = path.size();
    else if (dot + 1 == path.size())
        extension = 0;
    else
        extension = dot + 1;
    if (fileOffset)
        *fileOffset = static_cast<WORD>(name);
    if (extensionOffset)
        *extensionOffset = static_cast<WORD>(extension);
}

void SortEntries(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        int order = lstrcmpiW(a.name.c_str(), b.name.c_str());
        // Names that differ only in case get a fixed order here. Identical entries still compare
        // as not less, which the sort requires.
        if (order == 0)
            order = wcscmp(a.name.c_str(), b.name.c_str());
        return order < 0;
    });
}

}  // namespace picker
