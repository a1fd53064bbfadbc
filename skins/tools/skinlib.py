"""Skin descriptions as the home screen reads them, and MVG drawings.

A skin description is single-byte text in fixed columns with CR LF line ends.
It is read by the home screen's own reader and checker (shell/skin_format.cpp,
tools/skin/skin_check.cpp), compiled for the host as skinread
(tools/skin/host; the build names it in VELK_SKIN_READER): the painters draw
from the very places the device reads, and a description fails the build on
every problem the device's skintool check reports. The shipped skins keep some
rules of their own on top (check below): plain ASCII, numbers in digits,
commas between them, hot spots large enough for a finger, icons and labels
inside them, pictures inside the bitmap.

Only the Python standard library is used: the build runs this on a fresh
machine.
"""

import json
import os
import struct
import subprocess

PAGE_WIDTH = 240
PAGE_HEIGHT = 294

# Item types, by the names the home screen's checker gives them (read() makes
# sure it still knows every one).
LINK, OPTIONS, EXIT, COMMAND = "Link", "OptionsButton", "ExitButton", "CommandButton"
PAGE_BUTTON, PIM_BUTTON, RUN, SHARED = "PageButton", "PimButton", "RunButton", "SharedLink"
APPOINTMENTS, DATE, TASKS, OWNER, CALENDAR = "AppointmentList", "DateText", "TaskList", "OwnerName", "CalendarButton"
TYPES = (LINK, OPTIONS, EXIT, COMMAND, PAGE_BUTTON, PIM_BUTTON, RUN, SHARED,
         APPOINTMENTS, DATE, TASKS, OWNER, CALENDAR)
WIDGETS = (APPOINTMENTS, DATE, TASKS, OWNER)
BUTTONS = (OPTIONS, EXIT, COMMAND, PAGE_BUTTON, PIM_BUTTON, RUN, CALENDAR)

# Smallest hot spots: links for a finger, tabs and dock entries for a stylus.
MIN_LINK = 28
MIN_BAR_HEIGHT = 20

LARGE_ICON = 32
SMALL_ICON = 16


class DescriptionError(Exception):
    """A description that cannot be used; problems lists each problem."""

    def __init__(self, problems):
        super().__init__("\n  ".join(problems))
        self.problems = problems


class Item:
    def __init__(self, line, type_, press, icon, rect, param1, param2, text=""):
        self.line = line          # 1-based line in the file
        self.type = type_         # one of TYPES, or the checker's name for a hot spot without action
        self.press = press        # pressStyle
        self.icon = icon          # iconStyle
        self.rect = rect          # (left, top, right, bottom)
        self.param1 = param1
        self.param2 = param2
        self.text = text          # command text or page code

    @property
    def name(self):
        return self.type

    @property
    def width(self):
        return self.rect[2] - self.rect[0]

    @property
    def height(self):
        return self.rect[3] - self.rect[1]

    def __repr__(self):
        return "%s@%d %r" % (self.name, self.line, self.rect)


class Tab:
    def __init__(self, line, rect, source):
        self.line = line
        self.rect = rect
        self.source = source


class Font:
    def __init__(self, fields):
        self.code = fields["code"]
        self.height = fields["height"]
        self.weight = fields["weight"]
        self.italic = fields["italic"]
        self.shadow = fields["shadow"]


class Description:
    """What the home screen's reader made of a description."""

    def __init__(self, path, report):
        self.path = path
        h = report["header"]
        self.text_rgb = tuple(h["textRgb"])
        self.pim_fill_rgb = tuple(h["pimFillRgb"])
        self.button_face_rgb = tuple(h["buttonFaceRgb"])
        self.main_font = Font(h["mainFont"])
        self.small_font = Font(h["smallFont"])
        self.icon_offset = tuple(h["iconOffset"])
        self.page_name = tuple(h["pageName"])
        self.pim_home = tuple(h["pimHome"])
        self.pim_title = tuple(h["pimTitle"])          # (x, y) of the 240 x 20 strip
        self.close_normal = tuple(h["closeNormal"])    # (x, y) of the 20 x 20 button
        self.close_pressed = tuple(h["closePressed"])
        self.items = [Item(i["line"], i["typeName"], i["pressStyle"], i["iconStyle"], tuple(i["rect"]),
                           i["params"][0], i["params"][1], i["text"]) for i in report["items"]]
        self.end = report["itemsEnd"]                  # "*", "&" or None
        self.code = report["bitmapCode"]               # the optional two-character bitmap code
        self.tabs = [Tab(t["line"], tuple(t["rect"]), tuple(t["source"])) for t in report["tabs"]]
        self.pieces = report["pieces"]                 # every piece read: kind, offset, length, delivered, line

    def of_type(self, *types):
        return [item for item in self.items if item.type in types]


def reader():
    path = os.environ.get("VELK_SKIN_READER")
    if not path:
        raise DescriptionError(["VELK_SKIN_READER does not name skinread, the home screen's reader built "
                                "for the host (tools/skin/host)"])
    return path


def _report(path, bitmap):
    command = [reader(), str(path)]
    if bitmap:
        command += ["--bitmap", str(bitmap[0]), str(bitmap[1])]
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as error:
        raise DescriptionError(["cannot run %s: %s" % (command[0], error)])
    if result.returncode != 0:
        raise DescriptionError([result.stderr.decode(errors="replace").strip() or
                                "%s failed with status %d" % (" ".join(command), result.returncode)])
    report = json.loads(result.stdout.decode("ascii"))
    unknown = [name for name in TYPES if name not in report["typeNames"]]
    if unknown:
        raise DescriptionError(["the home screen's checker no longer knows the item types %s"
                                % ", ".join(unknown)])
    return report


def read(path, bitmap=None):
    """Reads a description through the home screen's reader. bitmap is the
    (width, height) of the skin bitmap, or None when it is not drawn yet (it is
    then not looked at). Raises DescriptionError with every problem the home
    screen's checker finds, or, when it finds none, every place where the
    description does not keep to the shipped skins' way of writing it."""
    with open(path, "rb") as file:
        data = file.read()
    report = _report(path, bitmap)
    problems = report["problems"]
    if not problems:
        problems = _writing_problems(str(path), data, report["pieces"])
    if problems:
        raise DescriptionError(problems)
    return Description(path, report)


def _writing_problems(name, data, pieces):
    """Where a description the home screen reads well is not written as the
    shipped skins are: plain ASCII, numbers in digits only, commas between the
    fields, the short font line as "00D", the end mark followed by CR LF and
    nothing else."""
    problems = []

    def problem(line, column, message):
        problems.append("%s:%d:%d: %s" % (name, line, column, message))

    for offset, byte in enumerate(data):
        if byte > 0x7F:
            line = data[:offset].count(b"\n") + 1
            problem(line, offset - (data.rfind(b"\n", 0, offset) + 1) + 1,
                    "a character above 0x7F: the description is plain ASCII text")
            break
    fonts = [p for p in pieces if p["kind"] == "FontCodes"]
    if len(fonts) == 1 and data[fonts[0]["offset"]:fonts[0]["offset"] + 2] != b"00":
        problem(fonts[0]["line"], fonts[0]["column"], "the short font line is written 00D (D the shadow)")
    for piece in pieces:
        got = data[piece["offset"]:piece["offset"] + piece["delivered"]]
        if piece["kind"] == "Number" and not got.isdigit():
            problem(piece["line"], piece["column"], "%r: numbers are written in digits only" % got.decode("ascii", "replace"))
        elif piece["kind"] == "Separator" and got[:1] != b",":
            problem(piece["line"], piece["column"], "%r where a comma separates the fields" % got.decode("ascii", "replace"))
    last = pieces[-1] if pieces else None
    if last and (last["kind"] != "ItemEnd" or data[last["offset"]:] != b"*\r\n"):
        problem(last["line"], last["column"], "the description ends with its end mark \"*\", CR LF and nothing after")
    return problems


def bitmap_size(path):
    """Width and height of an uncompressed Windows bitmap, checking that the
    device can load it (24 bits, no compression)."""
    with open(path, "rb") as file:
        header = file.read(54)
    if len(header) < 54 or header[:2] != b"BM":
        raise DescriptionError(["%s: not a Windows bitmap" % path])
    size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", header[14:34])
    if size < 40 or bits != 24 or compression != 0:
        raise DescriptionError(["%s: expected a 24-bit uncompressed bitmap, found %d bits, compression %d"
                                % (path, bits, compression)])
    return width, abs(height)


def _inside(rect, width, height):
    left, top, right, bottom = rect
    return 0 <= left < right <= width and 0 <= top < bottom <= height


def check(d, bitmap=None):
    """The shipped skins' own rules, beyond what the home screen's checker
    finds (read() has reported that already). bitmap is the (width, height) of
    the skin bitmap, or None when it is not known yet. Returns a list of
    problems (empty when the skin is sound)."""
    problems = []
    name = str(d.path)

    def problem(line, message):
        problems.append("%s:%d: %s" % (name, line, message))

    for number, rgb in ((1, d.text_rgb), (2, d.pim_fill_rgb), (3, d.button_face_rgb)):
        if max(rgb) > 255:
            problem(number, "a colour component above 255")
    for font in (d.main_font, d.small_font):
        if not 8 <= font.height <= 40:
            problem(4, "font code %03X gives a character height of %d" % (font.code, font.height))
    if d.text_rgb == d.pim_fill_rgb:
        problem(2, "the PIM list colour equals the text colour: its text would vanish")

    offset_x, offset_y = d.icon_offset
    for item in d.items:
        if not _inside(item.rect, PAGE_WIDTH, PAGE_HEIGHT):
            continue  # the home screen's checker has said so
        if item.type == LINK and (item.width < MIN_LINK or item.height < MIN_LINK):
            problem(item.line, "a link of %d x %d: links need at least %d x %d"
                    % (item.width, item.height, MIN_LINK, MIN_LINK))
        if item.type in (SHARED,) + BUTTONS and item.height < MIN_BAR_HEIGHT:
            problem(item.line, "%s only %d high: at least %d" % (item.name, item.height, MIN_BAR_HEIGHT))
        if item.type in (LINK, SHARED):
            left, top = item.rect[0] + offset_x, item.rect[1] + offset_y
            icon = LARGE_ICON if item.icon in (1, 4) else SMALL_ICON
            if item.icon != 0 and not _inside((left, top, left + icon, top + icon),
                                             item.rect[2], item.rect[3]):
                problem(item.line, "its %d-pixel icon at the icon offset leaves the hot spot" % icon)
            if item.icon == 4 and top + 46 > item.rect[3]:
                problem(item.line, "its label below the icon leaves the hot spot (needs %d, has %d)"
                        % (offset_y + 46, item.height))
            if item.icon in (3, 5) and item.width < offset_x + 20 + 24:
                problem(item.line, "no room for a label beside the icon")
        if item.type in WIDGETS:
            if item.type in (APPOINTMENTS, TASKS) and not 1 <= item.param1 <= 10:
                problem(item.line, "%s shows at most param1 lines: 1 to 10, not %d" % (item.name, item.param1))
            if item.type == DATE and item.param1 > 31:
                problem(item.line, "date format bits above 31")
        elif item.press not in (0, 1, 2):
            problem(item.line, "pressStyle %d draws nothing when pressed" % item.press)
        if item.type == COMMAND and not item.text:
            problem(item.line, "the command text is empty")

    codes = {}
    for item in d.of_type(PAGE_BUTTON):
        page = int(item.text) if item.text.isdigit() and len(item.text) == 2 else 0
        if not 1 <= page <= 19:
            problem(item.line, "page code %s: pages are 01 to 19" % item.text)
        codes[page] = item

    if d.end == "&" and not d.tabs:
        problem(len(d.items) + 8, "\"&\" announces page tabs, but none follow")
    for index, tab in enumerate(d.tabs):
        button = codes.get(index + 1)
        if tab.rect != (0, 0, 0, 0) and button and button.rect != tab.rect:
            problem(tab.line, "the tab of page %d %r is not where its PageButton %r is"
                    % (index + 1, tab.rect, button.rect))

    left, top, right, bottom = d.pim_home
    if not _inside(d.pim_home, PAGE_WIDTH, PAGE_HEIGHT) or right - left < 100 or bottom - top < 60:
        problem(7, "the PIM window %r must lie on the page and be at least 100 x 60" % (d.pim_home,))
    if bitmap:
        for what, (x, y), (w, h) in (("PIM title strip", d.pim_title, (240, 20)),
                                     ("close button", d.close_normal, (20, 20)),
                                     ("pressed close button", d.close_pressed, (20, 20))):
            if not _inside((x, y, x + w, y + h), *bitmap):
                problem(8, "the %s at %d,%d lies outside the %d x %d bitmap" % ((what, x, y) + bitmap))
    if d.page_name[0] < PAGE_WIDTH and d.page_name[1] >= PAGE_HEIGHT:
        problem(6, "the page name is drawn below the page")
    return problems


# ---------------------------------------------------------------- MVG drawing

def colour(value):
    """'#rrggbb', '#rrggbbaa' or an (r, g, b[, a]) tuple as MVG text."""
    if isinstance(value, str):
        return '"%s"' % value
    if len(value) == 3:
        return '"#%02x%02x%02x"' % tuple(value)
    return '"#%02x%02x%02x%02x"' % tuple(value)


def mix(a, b, t):
    """Colour between a and b ('#rrggbb'), t from 0 (a) to 1 (b)."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


def alpha(value, a):
    """'#rrggbb' with an opacity from 0 to 1."""
    return "%s%02x" % (value[:7], round(a * 255))


class Mvg:
    """An MVG drawing. Pixel areas are given as [left, right) x [top, bottom),
    as the description gives rectangles; MVG puts pixel centres on whole
    numbers, which these helpers take care of."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.lines = ["viewbox 0 0 %d %d" % (width, height)]
        self._ids = 0

    def text(self):
        return "\n".join(self.lines) + "\n"

    def raw(self, line):
        self.lines.append(line)

    def _id(self, prefix):
        self._ids += 1
        return "%s%d" % (prefix, self._ids)

    class _Context:
        def __init__(self, mvg, translate, clip):
            self.mvg, self.translate, self.clip = mvg, translate, clip

        def __enter__(self):
            m = self.mvg
            clip_id = None
            if self.clip:
                clip_id = m._id("clip")
                left, top, right, bottom = self.clip
                m.raw("push defs")
                m.raw('push clip-path "%s"' % clip_id)
                m.raw("push graphic-context")
                m.raw("rectangle %g,%g %g,%g" % (left, top, right - 1, bottom - 1))
                m.raw("pop graphic-context")
                m.raw("pop clip-path")
                m.raw("pop defs")
            m.raw("push graphic-context")
            if self.translate:
                m.raw("translate %g,%g" % self.translate)
            if clip_id:
                m.raw("clip-path url(#%s)" % clip_id)
            return m

        def __exit__(self, *exc):
            self.mvg.raw("pop graphic-context")

    def context(self, translate=None, clip=None):
        """A graphic context; clip is given in the translated coordinates."""
        return Mvg._Context(self, translate, clip)

    def _paint(self, fill, stroke, width):
        return "fill %s stroke %s stroke-width %g" % (
            colour(fill) if fill else "none", colour(stroke) if stroke else "none", width)

    def rect(self, area, fill, stroke=None, width=1):
        left, top, right, bottom = area
        inset = (width - 1) / 2 if stroke else 0
        self.raw("%s rectangle %g,%g %g,%g" % (self._paint(fill, stroke, width if stroke else 0),
                                              left + inset, top + inset, right - 1 - inset, bottom - 1 - inset))

    def rrect(self, area, radius, fill, stroke=None, width=1):
        left, top, right, bottom = area
        inset = (width - 1) / 2 if stroke else 0
        self.raw("%s roundrectangle %g,%g %g,%g %g,%g" % (
            self._paint(fill, stroke, width), left + inset, top + inset,
            right - 1 - inset, bottom - 1 - inset, radius, radius))

    def gradient(self, area, stops, radius=0, horizontal=False, stroke=None, width=1):
        """An area filled with a linear gradient; stops are (offset, colour)."""
        gid = self._id("grad")
        left, top, right, bottom = area
        if horizontal:
            start, end = "%g,%g" % (left, top), "%g,%g" % (right, top)
        else:
            start, end = "%g,%g" % (left, top), "%g,%g" % (left, bottom)
        self.raw("push defs")
        self.raw("push gradient %s linear %s %s" % (gid, start, end))
        for offset, value in stops:
            self.raw("stop-color %s %g" % (colour(value), offset))
        self.raw("pop gradient")
        self.raw("pop defs")
        self.raw("push graphic-context")
        self.raw("fill url(#%s)" % gid)
        inset = (width - 1) / 2 if stroke else 0
        self.raw("stroke %s stroke-width %g" % (colour(stroke) if stroke else "none", width if stroke else 0))
        corners = (left + inset, top + inset, right - 1 - inset, bottom - 1 - inset)
        if radius:
            self.raw("roundrectangle %g,%g %g,%g %g,%g" % (corners + (radius, radius)))
        else:
            self.raw("rectangle %g,%g %g,%g" % corners)
        self.raw("pop graphic-context")

    def line(self, x1, y1, x2, y2, stroke, width=1, cap="round"):
        self.raw("fill none stroke %s stroke-width %g stroke-linecap %s line %g,%g %g,%g"
                 % (colour(stroke), width, cap, x1, y1, x2, y2))

    def hline(self, left, right, y, stroke):
        """A crisp one-pixel line over the pixels left..right-1 of row y."""
        self.rect((left, y, right, y + 1), stroke)

    def vline(self, x, top, bottom, stroke):
        self.rect((x, top, x + 1, bottom), stroke)

    def path(self, d, fill=None, stroke=None, width=1, join="round", cap="round"):
        self.raw("%s stroke-linejoin %s stroke-linecap %s path '%s'"
                 % (self._paint(fill, stroke, width), join, cap, d))

    def circle(self, cx, cy, r, fill=None, stroke=None, width=1):
        self.raw("%s circle %g,%g %g,%g" % (self._paint(fill, stroke, width), cx, cy, cx + r, cy))

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=None, width=1):
        self.raw("%s ellipse %g,%g %g,%g 0,360" % (self._paint(fill, stroke, width), cx, cy, rx, ry))

    def polygon(self, points, fill=None, stroke=None, width=1):
        self.raw("%s stroke-linejoin round polygon %s" % (
            self._paint(fill, stroke, width), " ".join("%g,%g" % p for p in points)))

    def polyline(self, points, stroke, width=1):
        self.raw("fill none stroke %s stroke-width %g stroke-linejoin round stroke-linecap round polyline %s"
                 % (colour(stroke), width, " ".join("%g,%g" % p for p in points)))


def mirror_problems(d, offset=(PAGE_WIDTH, 0)):
    """Skins drawn by this project keep each pressed picture and highlighted
    tab at the same place in a copy of the page beside it (offset). Lists where
    a description does not follow that, since the painter would then draw the
    picture somewhere the home screen does not copy it from."""
    problems = []
    for item in d.items:
        if item.press == 1 and item.type not in WIDGETS:
            if (item.param1, item.param2) != (item.rect[0] + offset[0], item.rect[1] + offset[1]):
                problems.append("line %d: pressed picture at %d,%d, expected %d,%d"
                                % (item.line, item.param1, item.param2, item.rect[0] + offset[0],
                                   item.rect[1] + offset[1]))
    for tab in d.tabs:
        if tab.rect != (0, 0, 0, 0) and tab.source != (tab.rect[0] + offset[0], tab.rect[1] + offset[1]):
            problems.append("line %d: highlighted tab at %d,%d, expected %d,%d"
                            % (tab.line, tab.source[0], tab.source[1], tab.rect[0] + offset[0],
                               tab.rect[1] + offset[1]))
    return problems
