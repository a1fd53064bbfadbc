"""Paper: a ruled notebook sheet on a desk, dark ink with white shadows.

Each page has a sheet of its own colour (paper01 to paper05; paper00 for the
pages beyond) with a folder tab of the same colour on top; the hot spots stay
where they are on every sheet. A pressed link is struck with a highlighter.
"""

import glyphs
from skinlib import (LINK, OPTIONS, OWNER, PAGE_BUTTON, PIM_BUTTON, SHARED, TASKS, alpha, mix)

SIZE = (480, 314)
SPARE = "#8c7e68"

# Sheet colours of pages 1 to 5; page 0 stands for every other page.
SHEETS = {0: "#f7f1e1", 1: "#f7f1e1", 2: "#e2f0df", 3: "#e0ebf7", 4: "#f7e3e0", 5: "#ebe4f5"}
INK = "#2e2820"
RULE = "#9fb4c8"
MARGIN = "#d98c84"
DESK = [(0, "#b3a58e"), (1, "#9a8c75")]
HIGHLIGHTER = "#ffe23c"

PIM_ICON_GROUND = "#fcf8ec"
TASKBAR_ICON_GROUND = "#e0d8c4"
TASKBAR_ICONS = {"start": "#b0552c", "start_light": "#f0a070"}


def sheet_colour(variant):
    return SHEETS.get(int(variant), SHEETS[0])


def tab(m, rect, page, lit):
    """A folder tab in its page's colour; the lit one stands taller and joins
    the sheet."""
    left, top, right, bottom = rect
    colour = SHEETS[page] if page in SHEETS else SHEETS[0]
    raised = top if lit else top + 3
    face = colour if lit else mix(colour, "#806a50", 0.18)
    edge = mix(colour, "#3a2e20", 0.45)
    m.path("M %g,%g L %g,%g C %g,%g %g,%g %g,%g L %g,%g C %g,%g %g,%g %g,%g L %g,%g Z" % (
        left + 0.5, bottom + 1, left + 3, raised + 5, left + 4, raised + 1, left + 6, raised + 0.5,
        left + 10, raised + 0.5, right - 11, raised + 0.5, right - 7, raised + 0.5, right - 5, raised + 1,
        right - 4, raised + 5, right - 1.5, bottom + 1), fill=face, stroke=edge, width=1)
    cx, cy = (left + right - 1) / 2, (raised + bottom) / 2 + 0.5
    glyphs.number(m, page, cx, cy, 9, INK if lit else mix(INK, face, 0.35), 1.8 if lit else 1.5)


def highlight(m, rect):
    left, top, right, bottom = rect
    m.polygon([(left + 3, top + 7), (right - 5, top + 5), (right - 3, bottom - 6), (left + 5, bottom - 4)],
              fill=alpha(HIGHLIGHTER, 0.7))


def page(m, d, variant, pressed):
    colour = sheet_colour(variant)
    tabs = d.of_type(PAGE_BUTTON)
    sheet_top = tabs[0].rect[3]
    dock = (0, min(i.rect[1] for i in d.of_type(SHARED, OPTIONS)), 240, 294)
    sheet = (2, sheet_top, 238, dock[1] - 3)
    links = d.of_type(LINK)
    owner = d.of_type(OWNER)[0].rect
    tasks = d.of_type(TASKS)[0].rect

    m.gradient((0, 0, 240, 294), DESK)
    # The sheet, its shadow on the desk, the rules of a notebook.
    m.rrect((sheet[0] + 2, sheet[1] + 2, sheet[2] + 2, sheet[3] + 2), 4, alpha("#000000", 0.18))
    m.rrect(sheet, 4, colour, stroke=mix(colour, "#3a2e20", 0.35))
    m.rect((sheet[0] + 1, sheet[1], sheet[2] - 1, sheet[1] + 4), colour)
    header_rule = owner[3] + 1
    m.hline(sheet[0] + 4, sheet[2] - 4, header_rule, alpha(MARGIN, 0.9))
    m.hline(sheet[0] + 4, sheet[2] - 4, header_rule + 2, alpha(MARGIN, 0.9))
    rows = sorted({item.rect[3] - 1 for item in links})
    for y in rows:
        m.hline(sheet[0] + 6, sheet[2] - 6, y, alpha(RULE, 0.7))
    columns = sorted({item.rect[0] for item in links})
    for x in columns[1:]:
        m.vline(x - 1, links[0].rect[1] + 6, rows[-1] - 5, alpha(RULE, 0.45))
    # The to-do note: rules every line of the small font.
    for y in range(tasks[1] + 13, tasks[3] + 1, 14):
        m.hline(sheet[0] + 6, tasks[2], y, alpha(RULE, 0.5))

    # Unlit tabs behind the sheet first, then the sheet's top edge, so that the
    # lit tab (drawn over it) merges with the sheet.
    m.hline(sheet[0], sheet[2], sheet_top - 1 + 1, mix(colour, "#3a2e20", 0.35))
    for item in tabs:
        tab(m, item.rect, int(item.text), pressed or int(item.text) == int(variant))

    # The pencil tray the shared links lie in.
    m.rrect((2, dock[1] - 1, 238, 293), 6, alpha("#5c5040", 0.35), stroke=alpha("#ffffff", 0.25))

    for item in d.items:
        if item.type == LINK and pressed:
            highlight(m, item.rect)
        elif item.type == PIM_BUTTON:
            left, top, right, bottom = item.rect
            cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
            if pressed:
                m.circle(cx, cy, 14.5, fill=alpha(HIGHLIGHTER, 0.75))
            glyphs.clipboard(m, cx, cy + 1, 20, "#b07a40", "#ffffff", INK)
        elif item.type == SHARED and pressed:
            left, top, right, bottom = item.rect
            m.rrect((left + 1, top + 1, right - 1, bottom - 2), 6, alpha("#ffffff", 0.45),
                    stroke=alpha("#ffffff", 0.7))
        elif item.type == OPTIONS:
            left, top, right, bottom = item.rect
            if pressed:
                m.rrect((left + 1, top + 1, right - 1, bottom - 2), 6, alpha("#ffffff", 0.45),
                        stroke=alpha("#ffffff", 0.7))
            glyphs.menu_bars(m, (left + right - 1) / 2, (top + bottom - 1) / 2, 12, "#3a3026", 2)


def pim_title(m, d, variant):
    colour = sheet_colour(variant)
    m.gradient((0, 0, 240, 20), [(0, mix(colour, "#ffffff", 0.4)), (1, colour)])
    m.hline(0, 240, 18, alpha(MARGIN, 0.9))
    m.hline(0, 240, 19, mix(colour, "#3a2e20", 0.35))


def close_button(m, d, variant, pressed):
    pim_title(m, d, variant)
    if pressed:
        m.circle(9.5, 9, 7, fill=alpha(HIGHLIGHTER, 0.9), stroke="#a04030")
    else:
        m.circle(9.5, 9, 7, fill="#fffaf0", stroke="#a04030")
    glyphs.cross(m, 9.5, 9, 5, "#a04030", 1.7)
