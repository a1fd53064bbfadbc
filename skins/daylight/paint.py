"""Daylight: black on white with signal yellow, for reading in the sun.

Large tiles with thick outlines, a row of command buttons drawn as plain
symbols (run, control panel, PIM window, exit), the page tabs at the bottom
and a black dock. Pressed things turn yellow; the current tab is black.
"""

import glyphs
from skinlib import (COMMAND, DATE, EXIT, LINK, OPTIONS, PAGE_BUTTON, PIM_BUTTON, RUN, SHARED)

SIZE = (480, 314)
SPARE = "#000000"

BLACK, WHITE, YELLOW = "#000000", "#ffffff", "#ffd400"

PIM_ICON_GROUND = WHITE
TASKBAR_ICON_GROUND = "#c0c0c0"
PIM_ICONS = {"ink": "#000000", "normal": "#404040"}
TASKBAR_ICONS = {"start": "#000000", "start_light": "#505050", "close": "#000000", "close_light": "#505050",
                 "tile": YELLOW}


def box(m, rect, pressed, radius=6):
    if pressed:
        m.rrect(rect, radius, YELLOW, stroke=BLACK, width=3)
    else:
        m.rrect(rect, radius, WHITE, stroke=BLACK, width=2)


def symbol(m, item, pressed):
    left, top, right, bottom = item.rect
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    if item.type == RUN:
        m.circle(cx, cy, 9, stroke=BLACK, width=2)
        glyphs.play(m, cx + 1, cy, 9, BLACK)
    elif item.type == COMMAND:
        glyphs.gear(m, cx, cy, 20, BLACK, YELLOW if pressed else WHITE)
    elif item.type == PIM_BUTTON:
        glyphs.calendar(m, cx, cy + 1, 19, WHITE, BLACK, BLACK, 1.6, day=24)
    elif item.type == EXIT:
        glyphs.power(m, cx, cy + 1, 17, BLACK, 2.4)


def page(m, d, variant, pressed):
    header_bottom = d.of_type(DATE)[0].rect[3] + 1
    dock_top = min(i.rect[1] for i in d.of_type(SHARED, OPTIONS))
    m.rect((0, 0, 240, 294), WHITE)
    m.rect((0, 0, 240, header_bottom), YELLOW)
    m.rect((0, header_bottom, 240, header_bottom + 2), BLACK)
    m.rect((0, dock_top - 1, 240, 294), BLACK)

    for item in d.items:
        if item.type == LINK:
            box(m, item.rect, pressed, 7)
        elif item.type in (RUN, COMMAND, PIM_BUTTON, EXIT):
            box(m, item.rect, pressed, 5)
            symbol(m, item, pressed)
        elif item.type == PAGE_BUTTON:
            left, top, right, bottom = item.rect
            cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
            if pressed:
                m.rrect(item.rect, 4, BLACK)
                glyphs.number(m, int(item.text), cx, cy, 11, YELLOW, 2.4)
            else:
                m.rrect(item.rect, 4, WHITE, stroke=BLACK, width=2)
                glyphs.number(m, int(item.text), cx, cy, 11, BLACK, 2.2)
        elif item.type in (SHARED, OPTIONS):
            left, top, right, bottom = item.rect
            if pressed:
                m.rrect((left + 3, top + 2, right - 3, bottom - 2), 5, YELLOW)
            if item.type == OPTIONS:
                glyphs.menu_bars(m, (left + right - 1) / 2, (top + bottom - 1) / 2, 14,
                                 BLACK if pressed else YELLOW, 2.6)
            elif left > 0:
                m.rect((left, top + 5, left + 1, bottom - 5), "#606060")


def pim_title(m, d, variant):
    m.rect((0, 0, 240, 20), YELLOW)
    m.rect((0, 18, 240, 20), BLACK)


def close_button(m, d, variant, pressed):
    pim_title(m, d, variant)
    m.rect((1, 1, 19, 17), YELLOW if pressed else BLACK)
    glyphs.cross(m, 9.5, 8.5, 8, BLACK if pressed else YELLOW, 2.4)
