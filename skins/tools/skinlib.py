"""Reading and checking skin descriptions, and writing MVG drawings.

A skin description is single-byte text in fixed columns with CR LF line ends.
The home screen reads it in fixed-size pieces without ever resynchronising, so
one missing digit shifts everything after it. This module reads a description
strictly: every line must have exactly the shape the home screen expects, and
everything the shapes allow but a working skin must not do (a hot spot off the
page, a pressed picture outside the bitmap, two hot spots on top of each other)
is reported too.

Only the Python standard library is used: the build runs this on a fresh
machine.
"""

import re
import struct

PAGE_WIDTH = 240
PAGE_HEIGHT = 294

# Item types the home screen knows.
LINK, OPTIONS, EXIT, COMMAND, PAGE_BUTTON, PIM_BUTTON, RUN, SHARED = 0, 1, 2, 3, 4, 5, 6, 7
APPOINTMENTS, DATE, TASKS, OWNER, CALENDAR = 30, 31, 32, 33, 34
TYPE_NAMES = {
    LINK: "Link", OPTIONS: "OptionsButton", EXIT: "ExitButton", COMMAND: "CommandButton",
    PAGE_BUTTON: "PageButton", PIM_BUTTON: "PimButton", RUN: "RunButton", SHARED: "SharedLink",
    APPOINTMENTS: "AppointmentList", DATE: "DateText", TASKS: "TaskList", OWNER: "OwnerName",
    CALENDAR: "CalendarButton",
}
WIDGETS = (APPOINTMENTS, DATE, TASKS, OWNER)
BUTTONS = (OPTIONS, EXIT, COMMAND, PAGE_BUTTON, PIM_BUTTON, RUN, CALENDAR)

MAX_ITEMS = 40
MAX_TABS = 20
PAGE_SLOTS = 30
SHARED_SLOTS = 10
COMMAND_TEXT_CHARS = 119

# Smallest hot spots: links for a finger, tabs and dock entries for a stylus.
MIN_LINK = 28
MIN_BAR_HEIGHT = 20

LARGE_ICON = 32
SMALL_ICON = 16


class DescriptionError(Exception):
    pass


class Item:
    def __init__(self, line, type_, press, icon, rect, param1, param2, text=""):
        self.line = line          # 1-based line in the file
        self.type = type_
        self.press = press        # pressStyle
        self.icon = icon          # iconStyle
        self.rect = rect          # (left, top, right, bottom)
        self.param1 = param1
        self.param2 = param2
        self.text = text          # command text or page code

    @property
    def name(self):
        return TYPE_NAMES.get(self.type, "type %d" % self.type)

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


class Description:
    def __init__(self):
        self.text_rgb = None
        self.pim_fill_rgb = None
        self.button_face_rgb = None
        self.main_font = None
        self.small_font = None
        self.short_font_line = False
        self.icon_offset = None
        self.page_name = None
        self.pim_home = None
        self.pim_title = None      # (x, y) of the 240 x 20 strip
        self.close_normal = None   # (x, y) of the 20 x 20 button
        self.close_pressed = None
        self.items = []
        self.end = None            # "*" or "&"
        self.code = None           # optional two-character bitmap code
        self.tabs = []

    def of_type(self, *types):
        return [item for item in self.items if item.type in types]


def font_height(code):
    return ((code >> 8) & 0xFF) + 8


def font_weight(code):
    return 100 * ((code >> 5) & 7) + 200


def font_italic(code):
    return bool((code >> 4) & 1)


def font_shadow(code):
    return code & 0xF


_NUM3 = r"(\d{3})"


def _numbers(count):
    return ",".join([_NUM3] * count)


_COLOUR = re.compile("^" + _numbers(3) + "$")
_PAIR = re.compile("^" + _numbers(2) + "$")
_FOUR = re.compile("^" + _numbers(4) + "$")
_SIX = re.compile("^" + _numbers(6) + "$")
_FONTS = re.compile(r"^([0-9A-Fa-f]{3}),([0-9A-Fa-f]{3})$")
_SHORT_FONTS = re.compile(r"^00(\d)$")
_ITEM = re.compile(r"^(\d{2}),(\d),(\d)," + _numbers(6) + r"(.*?)([*&]?)$")
_TAB = re.compile("^" + _numbers(6) + r"(\*?)$")
_CODE = re.compile(r"^[0-9A-Za-z]{2}$")


def parse(data, name="description"):
    """Reads a description from its bytes. Raises DescriptionError naming the
    line and what is wrong with it."""
    def fail(line_number, message):
        raise DescriptionError("%s:%d: %s" % (name, line_number, message))

    if not data:
        raise DescriptionError("%s: empty file" % name)
    if not data.endswith(b"\r\n"):
        fail(data.rstrip(b"\r\n").count(b"\n") + 1, "the last line must end in CR LF")
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as error:
        fail(data[:error.start].count(b"\n") + 1, "a character above 0x7F: the description is plain ASCII text")
    lines = text[:-2].split("\r\n")
    for number, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            fail(number, "a line end that is not CR LF")
        if "\t" in line or line != line.strip():
            fail(number, "blanks or tabs: every field has its fixed width")

    d = Description()
    if len(lines) < 9:
        fail(len(lines), "a description has eight header lines and at least one item")

    def numbers(number, pattern, what):
        match = pattern.match(lines[number - 1])
        if not match:
            fail(number, "expected %s, found %r" % (what, lines[number - 1]))
        return tuple(int(group) for group in match.groups())

    d.text_rgb = numbers(1, _COLOUR, "the text colour as RRR,GGG,BBB")
    d.pim_fill_rgb = numbers(2, _COLOUR, "the PIM list colour as RRR,GGG,BBB")
    d.button_face_rgb = numbers(3, _COLOUR, "the button-face colour as RRR,GGG,BBB")
    for number, rgb in ((1, d.text_rgb), (2, d.pim_fill_rgb), (3, d.button_face_rgb)):
        if max(rgb) > 255:
            fail(number, "a colour component above 255")

    font_line = lines[3]
    match = _FONTS.match(font_line)
    if match:
        d.main_font = int(match.group(1), 16)
        d.small_font = int(match.group(2), 16)
    else:
        match = _SHORT_FONTS.match(font_line)
        if not match:
            fail(4, "expected two font codes HHH,HHH or the shadow form 00D, found %r" % font_line)
        shadow = int(match.group(1))
        d.main_font = 0x6C0 + shadow
        d.small_font = 0x280 + shadow
        d.short_font_line = True

    d.icon_offset = numbers(5, _PAIR, "the icon offset as XXX,YYY")
    d.page_name = numbers(6, _PAIR, "the page-name position as XXX,YYY")
    d.pim_home = numbers(7, _FOUR, "the PIM rectangle as LLL,TTT,RRR,BBB")
    sources = numbers(8, _SIX, "the PIM sources: title x, title y, close x, unused, pressed x, close y")
    d.pim_title = (sources[0], sources[1])
    d.close_normal = (sources[2], sources[5])
    d.close_pressed = (sources[4], sources[5])

    number = 9
    while True:
        if number > len(lines):
            fail(len(lines), "the items must end with \"*\" or \"&\" after the last item")
        line = lines[number - 1]
        match = _ITEM.match(line)
        if not match:
            fail(number, "expected an item TT,P,I,LLL,TTT,RRR,BBB,PPP,QQQ, found %r" % line)
        groups = match.groups()
        type_, press, icon = int(groups[0]), int(groups[1]), int(groups[2])
        left, top, right, bottom, param1, param2 = (int(g) for g in groups[3:9])
        tail, end = groups[9], groups[10]
        text = ""
        if type_ == COMMAND:
            tail_match = re.match(r'^,"([^"]*)"$', tail)
            if not tail_match:
                fail(number, 'a CommandButton ends in ,"command text"')
            text = tail_match.group(1)
            if not text or len(text) > COMMAND_TEXT_CHARS:
                fail(number, "the command text must have 1 to %d characters" % COMMAND_TEXT_CHARS)
        elif type_ == PAGE_BUTTON:
            tail_match = re.match(r"^,(\d{2})$", tail)
            if not tail_match:
                fail(number, "a PageButton ends in ,NN (its two-digit page code)")
            text = tail_match.group(1)
        elif tail:
            fail(number, "unexpected text %r after the item's fields" % tail)
        if type_ not in TYPE_NAMES:
            fail(number, "unknown item type %d" % type_)
        d.items.append(Item(number, type_, press, icon, (left, top, right, bottom), param1, param2, text))
        if len(d.items) > MAX_ITEMS:
            fail(number, "more than %d items: the home screen does not read this one" % MAX_ITEMS)
        number += 1
        if end:
            d.end = end
            break
        if len(d.items) == MAX_ITEMS:
            fail(number - 1, "the 40th item must end the items with \"*\" or \"&\"")

    if d.end == "*":
        if number <= len(lines):
            fail(number, "text after the end mark \"*\"")
        return d

    # The page-tab section: an optional bitmap code line, then tab lines, the
    # last ending in "*".
    if number <= len(lines) and _CODE.match(lines[number - 1]):
        d.code = lines[number - 1]
        number += 1
    while True:
        if number > len(lines):
            fail(len(lines), "the last tab line must end in \"*\"")
        match = _TAB.match(lines[number - 1])
        if not match:
            fail(number, "expected a tab LLL,TTT,RRR,BBB,XXX,YYY, found %r" % lines[number - 1])
        values = tuple(int(g) for g in match.groups()[:6])
        d.tabs.append(Tab(number, values[:4], values[4:]))
        if len(d.tabs) > MAX_TABS:
            fail(number, "more than %d tabs" % MAX_TABS)
        number += 1
        if match.group(7):
            break
    if number <= len(lines):
        fail(number, "text after the last tab line")
    return d


def read(path):
    with open(path, "rb") as file:
        return parse(file.read(), str(path))


def bitmap_size(path):
    """Width and height of an uncompressed Windows bitmap, checking that the
    device can load it (24 bits, no compression)."""
    with open(path, "rb") as file:
        header = file.read(54)
    if len(header) < 54 or header[:2] != b"BM":
        raise DescriptionError("%s: not a Windows bitmap" % path)
    size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", header[14:34])
    if size < 40 or bits != 24 or compression != 0:
        raise DescriptionError("%s: expected a 24-bit uncompressed bitmap, found %d bits, compression %d"
                               % (path, bits, compression))
    return width, abs(height)


def _inside(rect, width, height):
    left, top, right, bottom = rect
    return 0 <= left < right <= width and 0 <= top < bottom <= height


def _overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check(d, bitmap=None, name="description"):
    """Everything a working skin needs beyond the syntax. bitmap is the (width,
    height) of the skin bitmap, or None when it is not known yet. Returns a list
    of problems (empty when the skin is sound)."""
    problems = []

    def problem(line, message):
        problems.append("%s:%d: %s" % (name, line, message))

    for number, code in ((4, d.main_font), (4, d.small_font)):
        if not 8 <= font_height(code) <= 40:
            problem(number, "font code %03X gives a character height of %d" % (code, font_height(code)))
    if d.text_rgb == d.pim_fill_rgb:
        problem(2, "the PIM list colour equals the text colour: its text would vanish")

    offset_x, offset_y = d.icon_offset
    page_slots = len(d.of_type(LINK, COMMAND, PAGE_BUTTON))
    if page_slots > PAGE_SLOTS:
        problem(9, "%d links, command and page buttons: only %d have text slots" % (page_slots, PAGE_SLOTS))
    shared = d.of_type(SHARED)
    if len(shared) > SHARED_SLOTS:
        problem(shared[SHARED_SLOTS].line, "more than %d shared links" % SHARED_SLOTS)

    tappable = []
    for item in d.items:
        if not _inside(item.rect, PAGE_WIDTH, PAGE_HEIGHT):
            problem(item.line, "%s %r lies outside the 240 x 294 page" % (item.name, item.rect))
            continue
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
        else:
            for other in tappable:
                if _overlap(item.rect, other.rect):
                    problem(item.line, "%s %r overlaps %s of line %d" % (item.name, item.rect,
                                                                           other.name, other.line))
            tappable.append(item)
        if item.press == 1 and item.type not in WIDGETS and bitmap:
            source = (item.param1, item.param2, item.param1 + item.width, item.param2 + item.height)
            if not _inside(source, *bitmap):
                problem(item.line, "its pressed picture %r lies outside the %d x %d bitmap" % ((source,) + bitmap))
        if item.press not in (0, 1, 2) and item.type not in WIDGETS:
            problem(item.line, "pressStyle %d draws nothing when pressed" % item.press)

    codes = {}
    for item in d.of_type(PAGE_BUTTON):
        page = int(item.text)
        if not 1 <= page <= 19:
            problem(item.line, "page code %s: pages are 01 to 19" % item.text)
        codes[page] = item

    if d.end == "&" and not d.tabs:
        problem(len(d.items) + 8, "\"&\" announces page tabs, but none follow")
    for index, tab in enumerate(d.tabs):
        page = index + 1
        if tab.rect == (0, 0, 0, 0):
            continue
        if not _inside(tab.rect, PAGE_WIDTH, PAGE_HEIGHT):
            problem(tab.line, "tab of page %d lies outside the page" % page)
        if bitmap:
            width, height = tab.rect[2] - tab.rect[0], tab.rect[3] - tab.rect[1]
            source = (tab.source[0], tab.source[1], tab.source[0] + width, tab.source[1] + height)
            if not _inside(source, *bitmap):
                problem(tab.line, "the highlighted tab of page %d lies outside the bitmap" % page)
        button = codes.get(page)
        if button and button.rect != tab.rect:
            problem(tab.line, "the tab of page %d %r is not where its PageButton %r is"
                    % (page, tab.rect, button.rect))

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
