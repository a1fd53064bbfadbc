"""Small pictures drawn as vectors: tab numbers, button symbols, the PIM icon
strip and the task-bar icons. No font is needed: every sign is a path."""

import os
import re

from skinlib import Mvg

# Digits in a box 6 wide and 10 high, as stroke paths (M, L and C only, so that
# every pair of numbers is a point).
DIGITS = {
    0: "M 3,0 C -1,0 -1,10 3,10 C 7,10 7,0 3,0",
    1: "M 1.2,2.2 L 3.6,0 L 3.6,10",
    2: "M 0.4,2.4 C 0.6,-0.6 5.6,-0.6 5.6,2.6 C 5.6,5.2 0.4,7.2 0.4,10 L 5.8,10",
    3: "M 0.4,1.2 C 1.6,-0.4 5.4,-0.4 5.4,2.4 C 5.4,4.2 3.9,4.8 2.4,4.8 "
       "C 4.2,4.8 5.8,5.6 5.8,7.4 C 5.8,10.6 1.4,10.8 0.2,8.8",
    4: "M 4.4,10 L 4.4,0 L 0,7 L 6,7",
    5: "M 5.4,0 L 1,0 L 0.6,4.4 C 1.6,3.6 3,3.5 3.8,3.6 C 5.2,3.8 5.9,5 5.9,6.8 "
       "C 5.9,10.4 1.4,10.8 0.2,8.8",
    6: "M 5.2,0.6 C 3,-0.6 0.2,0.8 0.2,5.8 C 0.2,11.2 5.8,11.2 5.8,7 C 5.8,3.4 1.2,3.2 0.3,5.8",
    7: "M 0.2,0 L 5.8,0 L 2,10",
    8: "M 3,4.6 C -0.6,4.6 -0.4,0 3,0 C 6.4,0 6.6,4.6 3,4.6 C -1,4.6 -1,10 3,10 C 7,10 7,4.6 3,4.6",
    9: "M 0.8,9.4 C 3,10.6 5.8,9.2 5.8,4.2 C 5.8,-1.2 0.2,-1.2 0.2,3 C 0.2,6.6 4.8,6.8 5.7,4.2",
}


def transform(path, dx, dy, scale):
    """A path with every point scaled and moved."""
    out = []
    for token in re.findall(r"[A-Za-z]|-?\d+(?:\.\d+)?,-?\d+(?:\.\d+)?", path):
        if token.isalpha():
            out.append(token)
        else:
            x, y = (float(v) for v in token.split(","))
            out.append("%.2f,%.2f" % (dx + x * scale, dy + y * scale))
    return " ".join(out)


def number(m, value, cx, cy, height, stroke, width):
    """A number centred on (cx, cy), its digits height pixels high."""
    scale = height / 10.0
    digits = [int(c) for c in str(value)]
    advance = 8.2 * scale
    total = advance * (len(digits) - 1) + 6 * scale
    x = cx - total / 2
    for digit in digits:
        m.path(transform(DIGITS[digit], x, cy - height / 2, scale), stroke=stroke, width=width)
        x += advance


# ---------------------------------------------------------------- symbols
# Each is drawn centred on (cx, cy) within a square of the given size.

def menu_bars(m, cx, cy, size, stroke, width=2):
    half = size / 2
    for dy in (-size / 3, 0, size / 3):
        m.line(cx - half, cy + dy, cx + half, cy + dy, stroke, width)


def cross(m, cx, cy, size, stroke, width=2):
    half = size / 2
    m.line(cx - half, cy - half, cx + half, cy + half, stroke, width)
    m.line(cx - half, cy + half, cx + half, cy - half, stroke, width)


def power(m, cx, cy, size, stroke, width=2):
    r = size / 2
    m.path("M %.2f,%.2f A %.2f,%.2f 0 1,0 %.2f,%.2f" % (cx - r * 0.62, cy - r * 0.72, r, r,
                                                        cx + r * 0.62, cy - r * 0.72),
           stroke=stroke, width=width)
    m.line(cx, cy - r * 1.05, cx, cy - r * 0.1, stroke, width)


def play(m, cx, cy, size, fill):
    r = size / 2
    m.polygon([(cx - r * 0.6, cy - r), (cx + r * 0.9, cy), (cx - r * 0.6, cy + r)], fill=fill)


def calendar(m, cx, cy, size, face, band, ink, width=1.5, day=None):
    """A calendar page: a coloured band with two rings, and a grid or a day."""
    half = size / 2
    left, top, right, bottom = cx - half, cy - half * 0.85, cx + half, cy + half
    m.raw("fill %s stroke %s stroke-width %g roundrectangle %.2f,%.2f %.2f,%.2f 2,2" % (
        '"%s"' % face, '"%s"' % ink, width, left, top, right, bottom))
    m.raw('fill "%s" stroke "%s" stroke-width %g roundrectangle %.2f,%.2f %.2f,%.2f 2,2' % (
        band, ink, width, left, top, right, top + size * 0.28))
    for x in (cx - size * 0.22, cx + size * 0.22):
        m.line(x, top - size * 0.1, x, top + size * 0.1, ink, width)
    if day is not None:
        number(m, day, cx, cy + size * 0.18, size * 0.42, ink, width)
    else:
        for row in range(2):
            for col in range(3):
                x = cx - size * 0.25 + col * size * 0.25
                y = cy + size * 0.02 + row * size * 0.22
                m.circle(x, y, max(0.8, size * 0.05), fill=ink)


def gear(m, cx, cy, size, fill, hole):
    import math
    r_out, r_in = size / 2, size / 2 * 0.72
    points = []
    teeth = 8
    for i in range(teeth * 4):
        angle = 2 * math.pi * i / (teeth * 4)
        r = r_out if (i % 4) in (1, 2) else r_in
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    m.polygon(points, fill=fill)
    m.circle(cx, cy, size * 0.17, fill=hole)


def clipboard(m, cx, cy, size, board, paper, ink, width=1.2):
    half = size / 2
    m.raw('fill "%s" stroke "%s" stroke-width %g roundrectangle %.2f,%.2f %.2f,%.2f 2,2' % (
        board, ink, width, cx - half * 0.8, cy - half, cx + half * 0.8, cy + half))
    m.raw('fill "%s" stroke none rectangle %.2f,%.2f %.2f,%.2f' % (
        paper, cx - half * 0.55, cy - half * 0.6, cx + half * 0.55, cy + half * 0.8))
    m.raw('fill "%s" stroke "%s" stroke-width %g roundrectangle %.2f,%.2f %.2f,%.2f 1,1' % (
        board, ink, width, cx - half * 0.35, cy - half * 1.1, cx + half * 0.35, cy - half * 0.7))
    m.polyline([(cx - half * 0.35, cy + half * 0.05), (cx - half * 0.1, cy + half * 0.35),
                (cx + half * 0.4, cy - half * 0.3)], ink, width * 1.3)


def crescent(m, cx, cy, r, fill, thickness=0.45):
    """A waxing crescent: the lit rim of a disc of radius r, opening to the left."""
    import math
    points = []
    for i in range(25):
        angle = -math.pi / 2 + math.pi * i / 24
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    inner = r * (1 - 2 * thickness)
    for i in range(24, -1, -1):
        angle = -math.pi / 2 + math.pi * i / 24
        points.append((cx + inner * math.cos(angle), cy + r * math.sin(angle)))
    m.polygon(points, fill=fill)


def star(m, cx, cy, r, fill):
    import math
    points = []
    for i in range(10):
        angle = -math.pi / 2 + math.pi * i / 5
        radius = r if i % 2 == 0 else r * 0.45
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    m.polygon(points, fill=fill)


# ---------------------------------------------------------------- icon strips

STRIP_CELL = 12
# The strip's images by their names in shell/pim_images.h, which the home
# screen draws them by.
PIM_IMAGES_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "pim_images.h")


def strip_images():
    """{name: index} of every image of the PIM strip, and their count."""
    with open(PIM_IMAGES_HEADER, encoding="utf-8") as file:
        text = file.read()
    images = {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s*kImage(\w+) = (\d+),", text, re.MULTILINE)}
    count = re.search(r"^\s*kPimImageCount = (\d+)", text, re.MULTILINE)
    if not images or not count:
        raise SystemExit("%s: no PIM images found" % PIM_IMAGES_HEADER)
    return images, int(count.group(1))


STRIP_IMAGES, STRIP_COUNT = strip_images()

DEFAULT_STRIP_PALETTE = {
    "ink": "#1c2430",          # outlines
    "face_day": "#fff4c8",     # the morning clock's face
    "face_night": "#37508a",   # the afternoon clock's face
    "hands_day": "#1c2430",
    "hands_night": "#ffffff",
    "box": "#ffffff",          # to-do check box
    "high": "#e03428",
    "normal": "#6a7a90",
    "low": "#2f8fe0",
    "check": "#20a040",
    "flag": "#f0a020",
    "pole": "#6a4a20",
    "folder": "#f2c14e",
    "folder_dark": "#c98f1c",
    "window": "#ffffff",
    "title": "#2f6fd0",
    "arrow": "#20a040",
}


def _clock(m, x, face, hands, ink, morning):
    cx, cy = x + 5.5, 5.5
    m.circle(cx, cy, 5, fill=face, stroke=ink, width=1)
    m.line(cx, cy, cx, cy - 3.4, hands, 1.2)          # the minute hand at twelve
    if morning:                                          # nine o'clock
        m.line(cx, cy, cx - 2.8, cy, hands, 1.4)
    else:                                                # three o'clock
        m.line(cx, cy, cx + 2.8, cy, hands, 1.4)


def _todo(m, x, p, priority, done):
    ink = p["ink"]
    mark = {0: p["high"], 1: p["normal"], 2: p["low"]}[priority]
    m.rrect((x + 0, 2, x + 9, 11), 1.5, p["box"], stroke=mark if priority != 1 else ink, width=1)
    if done:
        m.polyline([(x + 2, 6), (x + 4, 8.5), (x + 9.5, 1.5)], p["check"], 1.8)
    if priority == 0:
        m.line(x + 10.5, 1.5, x + 10.5, 6.5, p["high"], 1.6)
        m.rect((x + 10, 9, x + 12, 11), p["high"])
    elif priority == 2:
        m.polyline([(x + 9.3, 7), (x + 10.4, 9.6), (x + 11.5, 7)], p["low"], 1.2)
        m.line(x + 10.4, 2, x + 10.4, 9, p["low"], 1.2)


def _folder(m, x, p, sign=None):
    m.path("M %g,3 L %g,1.5 L %g,1.5 L %g,3 L %g,3 L %g,10 L %g,10 Z" % (
        x + 0.5, x + 1.5, x + 4.5, x + 5.5, x + 10.5, x + 10.5, x + 0.5),
        fill=p["folder_dark"], stroke=p["ink"], width=1)
    m.path("M %g,4.5 L %g,4.5 L %g,10 L %g,10 Z" % (x + 0.5, x + 11.2, x + 10.5, x + 0.5),
           fill=p["folder"], stroke=p["ink"], width=1)
    if sign == "up":
        m.polyline([(x + 3.5, 8.2), (x + 5.8, 5.8), (x + 8.1, 8.2)], p["ink"], 1.4)
    elif sign == "in":
        m.polyline([(x + 4.8, 5.8), (x + 7.2, 7.4), (x + 4.8, 9)], p["ink"], 1.4)


def _task(m, x, p):
    m.rect((x + 0, 1, x + 12, 11), p["window"], stroke=p["ink"])
    m.rect((x + 1, 2, x + 11, 4), p["title"])
    m.rect((x + 2, 6, x + 7, 7), p["normal"])
    m.rect((x + 2, 8, x + 9, 9), p["normal"])


def _flag(m, x, p):
    m.line(x + 2, 1, x + 2, 11, p["pole"], 1.4)
    m.path("M %g,1.5 C %g,0 %g,3.5 %g,1.8 L %g,7 C %g,8.6 %g,5.2 %g,6.6 Z" % (
        x + 2.5, x + 5, x + 7.5, x + 10.8, x + 10.8, x + 7.5, x + 5, x + 2.5),
        fill=p["flag"], stroke=p["ink"], width=0.8)


def pim_strip(palette=None):
    """The 14 images of 12 x 12 of the PIM icon strip, on a transparent ground
    (the caller puts pure blue where nothing is drawn)."""
    p = dict(DEFAULT_STRIP_PALETTE)
    if palette:
        p.update(palette)
    m = Mvg(STRIP_CELL * STRIP_COUNT, STRIP_CELL)
    draw = {
        "Morning": lambda x: _clock(m, x, p["face_day"], p["hands_day"], p["ink"], True),
        "Afternoon": lambda x: _clock(m, x, p["face_night"], p["hands_night"], p["ink"], False),
        "TodoHigh": lambda x: _todo(m, x, p, 0, False),
        "TodoNormal": lambda x: _todo(m, x, p, 1, False),
        "TodoLow": lambda x: _todo(m, x, p, 2, False),
        # Blank stays blank.
        "AllDay": lambda x: _flag(m, x, p),
        "Folder": lambda x: _folder(m, x, p),
        "Task": lambda x: _task(m, x, p),
        "SubMenu": lambda x: _folder(m, x, p, "in"),
        "Parent": lambda x: _folder(m, x, p, "up"),
        "TodoHighDone": lambda x: _todo(m, x, p, 0, True),
        "TodoNormalDone": lambda x: _todo(m, x, p, 1, True),
        "TodoLowDone": lambda x: _todo(m, x, p, 2, True),
    }
    if set(draw) | {"Blank"} != set(STRIP_IMAGES):
        raise SystemExit("the PIM strip draws %s; %s names %s" % (
            sorted(draw), PIM_IMAGES_HEADER, sorted(STRIP_IMAGES)))
    for name, paint in draw.items():
        left = STRIP_CELL * STRIP_IMAGES[name]
        # Each image keeps to its own cell.
        with m.context(clip=(left, 0, left + STRIP_CELL, STRIP_CELL)):
            paint(left)
    return m


DEFAULT_TASKBAR_PALETTE = {
    "start": "#2f6fd0",
    "start_light": "#8fc0ff",
    "tile": "#ffffff",
    "close": "#d83a2c",
    "close_light": "#ff8a70",
    "ink": "#1c2430",
}


def taskbar_strip(palette=None):
    """The two task-bar icons of 16 x 16: the start menu (four tiles of a home
    screen) and closing the program in front (a cross)."""
    p = dict(DEFAULT_TASKBAR_PALETTE)
    if palette:
        p.update(palette)
    m = Mvg(32, 16)
    with m.context(clip=(0, 0, 16, 16)):
        m.gradient((0, 0, 16, 16), [(0, p["start_light"]), (1, p["start"])], radius=3, stroke=p["ink"])
        for x, y in ((3, 3), (9, 3), (3, 9), (9, 9)):
            m.rect((x, y, x + 4, y + 4), p["tile"])
    with m.context(clip=(16, 0, 32, 16)):
        m.gradient((16, 0, 32, 16), [(0, p["close_light"]), (1, p["close"])], radius=3, stroke=p["ink"])
        cross(m, 23.5, 7.5, 7, p["tile"], 2.2)
    return m

