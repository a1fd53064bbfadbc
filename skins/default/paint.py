"""The default skin: deep blue evening, white text with black shadows.

A header band with the date and the owner's name, five page tabs, a grid of
rounded tiles for the large icons, two wide links with their labels beside
the icon, a calm panel for the day's appointments and to-do items, and a dock
of shared links with the options button at its right end. All places come
from default00.txt; this file only says how each kind of hot spot looks.
"""

import glyphs
from skinlib import (APPOINTMENTS, DATE, LINK, OPTIONS, OWNER, PAGE_BUTTON, SHARED, TASKS, alpha)

SIZE = (480, 314)
SPARE = "#0b1a33"

HEADER_TOP, HEADER_BOTTOM = "#0c1f42", "#173a6c"
ACCENT = "#55a8e6"
PAGE_TOP, PAGE_BOTTOM = "#1d4577", "#1a6688"
TILE_TOP, TILE_BOTTOM, TILE_EDGE = "#4277b2", "#2d5e96", "#6a9fd6"
PRESSED_TOP, PRESSED_BOTTOM, PRESSED_EDGE = "#0e2649", "#16385f", "#08162c"
TAB, TAB_INK = "#183b6b", "#8db0da"
LIT_TOP, LIT_BOTTOM, LIT_INK = "#5aaaf0", "#2c78c4", "#ffffff"
PANEL, PANEL_EDGE = "#10284a", "#3567a0"
DOCK_TOP, DOCK_BOTTOM = "#0f2446", "#091830"

# The PIM icons are seen on the panel and in the PIM list (its colour is the
# description's second line); the task-bar icons on the button face.
PIM_ICON_GROUND = PANEL
TASKBAR_ICON_GROUND = "#d0d6e0"
PIM_ICONS = {"ink": "#0a1428", "box": "#f4f8ff"}


def bounds(items):
    return (min(i.rect[0] for i in items), min(i.rect[1] for i in items),
            max(i.rect[2] for i in items), max(i.rect[3] for i in items))


def tile(m, rect, pressed):
    left, top, right, bottom = rect
    if pressed:
        m.gradient(rect, [(0, PRESSED_TOP), (1, PRESSED_BOTTOM)], radius=8, stroke=PRESSED_EDGE)
        # A shadow along the inner top edge: the tile is pushed in.
        m.line(left + 6, top + 2, right - 7, top + 2, alpha("#000000", 0.35), 2)
    else:
        m.gradient(rect, [(0, TILE_TOP), (1, TILE_BOTTOM)], radius=8, stroke=TILE_EDGE)
        m.line(left + 7, top + 1.5, right - 8, top + 1.5, alpha("#ffffff", 0.35), 1)


def pill(m, rect, pressed):
    # The hot spot is a little taller than the pill that shows it.
    left, top, right, bottom = rect
    shape = (left, top + 2, right, bottom - 2)
    if pressed:
        m.gradient(shape, [(0, PRESSED_TOP), (1, PRESSED_BOTTOM)], radius=11, stroke=PRESSED_EDGE)
    else:
        m.gradient(shape, [(0, TILE_TOP), (1, TILE_BOTTOM)], radius=11, stroke=TILE_EDGE)
        m.line(left + 10, top + 3.5, right - 11, top + 3.5, alpha("#ffffff", 0.3), 1)


def tab(m, rect, page, lit):
    left, top, right, bottom = rect
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    if lit:
        m.gradient(rect, [(0, LIT_TOP), (1, LIT_BOTTOM)], radius=5, stroke="#9fd0ff")
        glyphs.number(m, page, cx, cy, 10, LIT_INK, 2)
    else:
        m.rrect(rect, 5, TAB, stroke="#25508a")
        glyphs.number(m, page, cx, cy, 10, TAB_INK, 1.8)


def dock_cell(m, rect, pressed):
    if pressed:
        left, top, right, bottom = rect
        m.gradient((left + 3, top + 2, right - 3, bottom - 2), [(0, "#3f76b4"), (1, "#2a5a92")], radius=6,
                   stroke=TILE_EDGE)


def options(m, rect, pressed):
    left, top, right, bottom = rect
    dock_cell(m, rect, pressed)
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    glyphs.menu_bars(m, cx, cy, 12, "#ffffff" if pressed else "#cfe0f5", 2)


def page(m, d, variant, pressed):
    header = bounds(d.of_type(DATE, OWNER))
    tabs = bounds(d.of_type(PAGE_BUTTON))
    dock = bounds(d.of_type(SHARED, OPTIONS))
    panel = bounds(d.of_type(APPOINTMENTS, TASKS))

    m.gradient((0, 0, 240, 294), [(0, PAGE_TOP), (1, PAGE_BOTTOM)])
    # A wide, faint arc of light behind the lower tiles.
    m.ellipse(250, 300, 190, 150, fill=alpha("#7fd0ff", 0.06))

    header_bottom = header[3] + 1
    m.gradient((0, 0, 240, header_bottom), [(0, HEADER_TOP), (1, HEADER_BOTTOM)])
    m.hline(0, 240, header_bottom, ACCENT)
    m.hline(0, 240, header_bottom + 1, alpha("#000000", 0.35))

    tab_number = 0
    for item in d.items:
        if item.type == PAGE_BUTTON:
            tab_number = int(item.text)
            tab(m, item.rect, tab_number, pressed)

    # The calm band under the widgets, with a quiet line between them.
    area = (0, panel[1] - 2, 240, panel[3] + 2)
    m.rect(area, PANEL)
    m.hline(0, 240, area[1], PANEL_EDGE)
    m.hline(0, 240, area[3] - 1, alpha(PANEL_EDGE, 0.6))
    appointments = d.of_type(APPOINTMENTS)[0].rect
    tasks = d.of_type(TASKS)[0].rect
    m.vline((appointments[2] + tasks[0]) // 2, area[1] + 6, area[3] - 6, alpha("#6a9fd6", 0.5))

    m.gradient((0, dock[1], 240, 294), [(0, DOCK_TOP), (1, DOCK_BOTTOM)])
    m.hline(0, 240, dock[1], "#2d5e96")
    for item in d.of_type(SHARED):
        if item.rect[0] > 0:
            m.vline(item.rect[0], dock[1] + 7, 294 - 6, "#1d3a62")
    for item in d.items:
        if item.type == LINK and item.icon == 4:
            tile(m, item.rect, pressed)
        elif item.type == LINK:
            pill(m, item.rect, pressed)
        elif item.type == SHARED:
            dock_cell(m, item.rect, pressed)
        elif item.type == OPTIONS:
            m.vline(item.rect[0], dock[1] + 3, 294 - 3, "#2d5e96")
            options(m, item.rect, pressed)


def pim_title(m, d, variant):
    m.gradient((0, 0, 240, 20), [(0, HEADER_BOTTOM), (1, HEADER_TOP)])
    m.hline(0, 240, 0, alpha(ACCENT, 0.8))
    m.hline(0, 240, 19, "#08162c")


def close_button(m, d, variant, pressed):
    pim_title(m, d, variant)
    if pressed:
        m.gradient((2, 2, 18, 18), [(0, PRESSED_TOP), (1, PRESSED_BOTTOM)], radius=4, stroke=PRESSED_EDGE)
    else:
        m.gradient((2, 2, 18, 18), [(0, TILE_TOP), (1, TILE_BOTTOM)], radius=4, stroke=TILE_EDGE)
    glyphs.cross(m, 9.5, 9.5 + (0.5 if pressed else 0), 6, "#ffffff", 1.8)
