#!/usr/bin/env python3
"""Writes the page files of a page set from a readable text source.

  pagegen.py PAGES.txt --out DIR [--skin FILE.txt]...

PAGES.txt (UTF-8) lists the shared links and then each page:

    shared
      link   TARGET | LABEL
    page 1
      name   PAGE NAME
      skin   SKIN BITMAP PATH
      link   TARGET | LABEL        a program, a document or another page file
      folder TARGET | LABEL        a folder, opened in the home screen's own view
      empty                        a hot spot left free

Records follow the order of the skin's Link items (and of its SharedLink
items for the shared links). Lines starting with "#" are comments.

The page file of page n is DIR/pageNN.vpg: four zero bytes, the skin path
(240 bytes of UTF-16LE), the page name (64 bytes), then for every Link item of
the page's skin its kind (2 bytes), target (240 bytes) and label (60 bytes).
The shared item file DIR/page00.vpg: forty zero bytes and exactly ten records
of target (240 bytes) and label (60 bytes). Text fields end in a zero
character within their size; the rest of a field is zero.

Every --skin names a skin description; a page whose skin bitmap has the same
file name stem (the two digits aside) gets exactly as many records as that
description has Link items, and may not list more.
"""

import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skinlib  # noqa: E402

# The layout is shell/page_format.h's: tests/shell/page_format_test.cpp reads
# every file written here through it and writes it again byte for byte.
TARGET_BYTES = 240
LABEL_BYTES = 60
NAME_BYTES = 64
SKIN_BYTES = 240
KINDS = {"empty": 0, "link": 1, "folder": 2}
FORMAT_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "page_format.h")


class SourceError(Exception):
    pass


def last_page():
    """The highest page number the home screen has, read from its format header."""
    try:
        with open(FORMAT_HEADER, encoding="utf-8") as file:
            match = re.search(r"^constexpr int kLastPage = (\d+);", file.read(), re.MULTILINE)
    except OSError as error:
        raise SourceError("cannot read %s: %s" % (FORMAT_HEADER, error.strerror))
    if not match:
        raise SourceError("%s defines no kLastPage" % FORMAT_HEADER)
    return int(match.group(1))


def field(text, size, what, line):
    data = text.encode("utf-16-le")
    if len(data) + 2 > size:
        raise SourceError("line %d: %s %r is longer than %d characters" % (line, what, text, size // 2 - 1))
    return data + b"\0" * (size - len(data))


def parse(path):
    last = last_page()
    shared, pages, current = None, {}, None
    with open(path, encoding="utf-8") as file:
        for number, raw in enumerate(file, 1):
            line = raw.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            words = line.split(None, 1)
            keyword, rest = words[0], (words[1] if len(words) > 1 else "")
            if not line[0].isspace():
                if keyword == "shared" and not rest:
                    if shared is not None:
                        raise SourceError("line %d: a second shared section" % number)
                    shared = current = {"records": [], "line": number}
                elif keyword == "page" and re.fullmatch(r"\d{1,2}", rest) and 1 <= int(rest) <= last:
                    if int(rest) in pages:
                        raise SourceError("line %d: page %s listed twice" % (number, rest))
                    current = pages[int(rest)] = {"records": [], "line": number, "name": "", "skin": None}
                else:
                    raise SourceError("line %d: expected \"shared\" or \"page N\" (1 to %d), found %r"
                                      % (number, last, line))
                continue
            if current is None:
                raise SourceError("line %d: an entry before the first section" % number)
            if keyword in ("name", "skin"):
                if current is shared:
                    raise SourceError("line %d: the shared links have no %s" % (number, keyword))
                current[keyword] = rest.strip()
                current[keyword + "_line"] = number
            elif keyword in KINDS:
                if keyword == "empty":
                    if rest.strip():
                        raise SourceError("line %d: \"empty\" takes nothing after it" % number)
                    current["records"].append((0, "", "", number))
                    continue
                if "|" not in rest:
                    raise SourceError("line %d: expected %s TARGET | LABEL" % (number, keyword))
                target, label = (part.strip() for part in rest.split("|", 1))
                if not target.startswith("\\"):
                    raise SourceError("line %d: %r is not a device path (it starts with \"\\\")" % (number, target))
                if current is shared and keyword != "link":
                    raise SourceError("line %d: a shared link cannot hold a folder" % number)
                current["records"].append((KINDS[keyword], target, label, number))
            else:
                raise SourceError("line %d: unknown entry %r" % (number, keyword))
    if shared is None:
        raise SourceError("no shared section")
    if not pages:
        raise SourceError("no pages")
    return shared, pages


def skin_stem(path):
    """The file name of a skin without its two digits and extension: the part
    that names the skin whatever page it is resolved for."""
    name = path.replace("/", "\\").split("\\")[-1].lower()
    match = re.fullmatch(r"(.*?)(\d\d)?\.(bmp|txt)", name)
    return match.group(1) if match else name


def page_file(page, link_count):
    if page["skin"] is None:
        raise SourceError("line %d: the page has no skin" % page["line"])
    data = b"\0" * 4
    data += field(page["skin"], SKIN_BYTES, "skin path", page["skin_line"])
    data += field(page.get("name", ""), NAME_BYTES, "page name", page.get("name_line", page["line"]))
    records = page["records"]
    if link_count is not None:
        if len(records) > link_count:
            raise SourceError("line %d: %d links, but the skin has only %d"
                              % (records[link_count][3], len(records), link_count))
        records = records + [(0, "", "", 0)] * (link_count - len(records))
    for kind, target, label, line in records:
        data += struct.pack("<h", kind)
        data += field(target, TARGET_BYTES, "target", line)
        data += field(label, LABEL_BYTES, "label", line)
    return data


def shared_file(shared):
    records = shared["records"]
    if len(records) > 10:
        raise SourceError("line %d: at most 10 shared links" % records[10][3])
    data = b"\0" * 40
    for kind, target, label, line in records + [(0, "", "", 0)] * (10 - len(records)):
        data += field(target, TARGET_BYTES, "target", line)
        data += field(label, LABEL_BYTES, "label", line)
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("--out", required=True)
    parser.add_argument("--skin", action="append", default=[])
    args = parser.parse_args()
    try:
        links = {}
        for path in args.skin:
            links[skin_stem(path)] = len(skinlib.read(path).of_type(skinlib.LINK))
        shared, pages = parse(args.source)
        files = {"page00.vpg": shared_file(shared)}
        for number, page in sorted(pages.items()):
            stem = skin_stem(page["skin"] or "")
            if args.skin and stem not in links:
                raise SourceError("line %d: no description given for the skin %r"
                                  % (page.get("skin_line", page["line"]), page["skin"]))
            files["page%02d.vpg" % number] = page_file(page, links.get(stem))
    except (OSError, SourceError, skinlib.DescriptionError) as error:
        sys.stderr.write("pagegen: %s: %s\n" % (args.source, error))
        sys.exit(1)
    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
