"""Night: a starry sky over dark hills, pale lavender text without shadows.

The links are a quiet list with their labels beside the icons in the main
font, the page tabs a column along the right edge, the moon at the top right
opens the calendar, and the next appointment stands large on the hills.
"""

import glyphs
from skinlib import (APPOINTMENTS, CALENDAR, DATE, LINK, OPTIONS, PAGE_BUTTON, SHARED, alpha)

SIZE = (480, 314)
SPARE = "#05081a"

SKY = [(0, "#060a1e"), (0.55, "#141a48"), (1, "#2c2660")]
HILL_NEAR, HILL_FAR = "#0a0d26", "#151a40"
INK = "#d6deff"
TAB_FILL, TAB_EDGE, TAB_INK = "#10163a", "#39458a", "#8390cc"
LIT_TOP, LIT_BOTTOM, LIT_EDGE = "#5a6ad0", "#323f9a", "#b4c0ff"
GLOW = "#6f80ff"

PIM_ICON_GROUND = "#141a3a"
TASKBAR_ICON_GROUND = "#b0b6cc"
PIM_ICONS = {"ink": "#b8c2f0", "box": "#e8ecff", "face_night": "#4a5cc0", "normal": "#9aa6d8"}
TASKBAR_ICONS = {"start": "#323f9a", "start_light": "#8c9cff"}


def bounds(items):
    return (min(i.rect[0] for i in items), min(i.rect[1] for i in items),
            max(i.rect[2] for i in items), max(i.rect[3] for i in items))


def stars(m, keep_clear):
    """A fixed scattering of stars, kept off the places where text is drawn."""
    seed = 20250924
    placed = 0
    while placed < 70:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % 240
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = seed % 226
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        size = seed % 10
        if any(l - 2 <= x < r + 2 and t - 2 <= y < b + 2 for l, t, r, b in keep_clear):
            continue
        placed += 1
        if size == 0:
            glyphs.star(m, x, y, 2.6, alpha("#ffffff", 0.85))
        elif size < 4:
            m.circle(x, y, 0.9, fill=alpha("#ffffff", 0.75))
        else:
            m.rect((x, y, x + 1, y + 1), alpha("#c8d0ff", 0.35 + 0.05 * size))


def moon(m, rect, full):
    left, top, right, bottom = rect
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    for r, a in ((15, 0.10), (12, 0.14), (10, 0.18)):
        m.circle(cx, cy, r, fill=alpha("#a8b4ff" if full else "#8090e0", a + (0.08 if full else 0)))
    if full:
        m.circle(cx, cy, 9, fill="#fff6d8")
        m.circle(cx - 3, cy - 2, 2, fill=alpha("#e0d4b0", 0.8))
        m.circle(cx + 2.5, cy + 3, 1.5, fill=alpha("#e0d4b0", 0.8))
    else:
        m.circle(cx, cy, 9, fill=alpha("#f4ecd0", 0.12))
        glyphs.crescent(m, cx, cy, 9, "#f4ecd0", 0.3)


def row(m, rect, last, pressed):
    left, top, right, bottom = rect
    if pressed:
        m.gradient((left + 2, top + 2, right - 2, bottom - 1), [(0, alpha("#4656b8", 0.85)),
                                                              (1, alpha("#2e3a8c", 0.85))],
                   radius=8, stroke=alpha(GLOW, 0.9))
    elif not last:
        m.hline(left + 8, right - 8, bottom - 1, alpha("#a0acff", 0.12))


def tab(m, rect, page, lit):
    left, top, right, bottom = rect
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    if lit:
        m.gradient(rect, [(0, LIT_TOP), (1, LIT_BOTTOM)], radius=9, stroke=LIT_EDGE)
        glyphs.number(m, page, cx, cy, 11, "#ffffff", 2)
    else:
        m.rrect(rect, 9, alpha(TAB_FILL, 0.85), stroke=TAB_EDGE)
        glyphs.number(m, page, cx, cy, 11, TAB_INK, 1.7)


def dock_cell(m, rect, pressed):
    if pressed:
        left, top, right, bottom = rect
        m.circle((left + right - 1) / 2, (top + bottom - 1) / 2, 12.5, fill=alpha("#4656b8", 0.9),
                 stroke=alpha(GLOW, 0.9))


def page(m, d, variant, pressed):
    dock = bounds(d.of_type(SHARED, OPTIONS))
    keep_clear = [i.rect for i in d.of_type(DATE, APPOINTMENTS, CALENDAR)]
    keep_clear += [(i.rect[0] + 26, i.rect[1] + 4, i.rect[2], i.rect[3] - 4) for i in d.of_type(LINK)]
    keep_clear += [i.rect for i in d.of_type(PAGE_BUTTON)]
    keep_clear.append((d.page_name[0], d.page_name[1], d.page_name[0] + 80, d.page_name[1] + 13))

    m.gradient((0, 0, 240, 294), SKY)
    stars(m, keep_clear)
    # The hills the next appointment stands on.
    m.path("M -2,232 C 40,214 80,214 126,226 C 160,235 200,214 242,218 L 242,296 L -2,296 Z", fill=HILL_FAR)
    m.path("M -2,246 C 50,230 110,238 150,244 C 185,249 215,236 242,238 L 242,296 L -2,296 Z",
           fill=HILL_NEAR)

    m.gradient((0, dock[1] - 2, 240, 294), [(0, "#070a1c"), (1, "#03050f")])
    m.hline(0, 240, dock[1] - 2, alpha("#6f80ff", 0.35))

    links = d.of_type(LINK)
    for item in d.items:
        if item.type == LINK:
            row(m, item.rect, item is links[-1], pressed)
        elif item.type == PAGE_BUTTON:
            tab(m, item.rect, int(item.text), pressed)
        elif item.type == CALENDAR:
            moon(m, item.rect, pressed)
        elif item.type == SHARED:
            dock_cell(m, item.rect, pressed)
        elif item.type == OPTIONS:
            left, top, right, bottom = item.rect
            dock_cell(m, item.rect, pressed)
            glyphs.menu_bars(m, (left + right - 1) / 2, (top + bottom - 1) / 2, 12,
                             "#ffffff" if pressed else INK, 2)


def pim_title(m, d, variant):
    m.gradient((0, 0, 240, 20), [(0, "#222a66"), (1, "#10163a")])
    m.hline(0, 240, 19, alpha(GLOW, 0.6))


def close_button(m, d, variant, pressed):
    pim_title(m, d, variant)
    if pressed:
        m.circle(9.5, 9.5, 7.5, fill="#4656b8", stroke=LIT_EDGE)
    else:
        m.circle(9.5, 9.5, 7.5, fill="#10163a", stroke=TAB_EDGE)
    glyphs.cross(m, 9.5, 9.5, 5.5, "#ffffff" if pressed else INK, 1.7)
