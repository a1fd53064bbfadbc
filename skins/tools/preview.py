#!/usr/bin/env python3
"""Shows how the home screen draws a page, for looking at skins on the host.

  preview.py --root DEVICE_ROOT --out PAGE.png [--page N] [--pressed all|I]
             [--hotspots] [--scale 2] [--icons DIR]

DEVICE_ROOT is a folder standing for the device's root (an install prefix,
or the emulated device's drive_c). The page file, its skin and icon strips
are found there exactly as the home screen finds them: the skin named in the
page file, resolved for the page number, falling back to the skin's 00 files
and then to default00 beside the program.

What the home screen takes from the system is imitated: program icons come
from the device's icon sources (device/programs/icons) when a target is one
of the device's programs, else a plain program or document picture; texts
are set in Wine's Tahoma (fonts-wine) at the sizes and weights of the skin's
font codes, with their shadows; the widgets show a fixed sample day.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skinlib  # noqa: E402

PROGRAM_FOLDER = "\\Nand Disk\\Program Files\\VelkMenu\\"
FONT_DIR = "/usr/share/wine/fonts"
OWNER = "Anna Ivanova"
DATES = {1: "Wednesday, September 24", 2: "September 24, 2025", 3: "09/24/2025", 0: "Wed, Sep 24, 2025"}
# (icon, hour, text): two morning appointments and one in the afternoon.
APPOINTMENTS = [(0, 9, " 9:30a-10:30a Room 214\n     Project meeting"),
                (1, 13, " 1:00p-2:00p Café\n     Lunch with Oleg"),
                (1, 16, " 4:00p-4:30p \n     Call the bank")]
TASKS = [(2, " Send the report"), (3, " Buy a birthday gift"), (3, " Book train tickets"),
         (4, " Clean the balcony"), (12, " Renew the passport")]


def local_path(root, device_path):
    """The host file for a device path, matching names without regard to case
    as the device does; None when it does not exist."""
    current = root
    for part in [p for p in device_path.split("\\") if p]:
        try:
            names = os.listdir(current)
        except OSError:
            return None
        match = [n for n in names if n.lower() == part.lower()]
        if not match:
            return None
        current = os.path.join(current, match[0])
    return current


def resolve_skin(root, path, page_number):
    extension = path[-4:]
    if len(path) >= 6 and path[-6] in "01":
        digits = "0%d" % page_number if page_number < 10 else "1%d" % (page_number - 10)
        candidate = path[:-6] + digits + path[-4:]
        if local_path(root, candidate):
            return candidate
        path = path[:-6] + "00" + path[-4:]
    if local_path(root, path):
        return path
    return PROGRAM_FOLDER + "default00" + extension


def text_field(data):
    text = data.decode("utf-16-le", errors="replace")
    return text.split("\0", 1)[0]


def read_page(root, page_path, link_count):
    local = local_path(root, page_path)
    data = open(local, "rb").read() if local else b""
    skin = text_field(data[4:244]) if len(data) > 4 else ""
    name = text_field(data[244:308]) if len(data) >= 307 else ""
    records = []
    offset = 308
    for _ in range(link_count):
        record = data[offset:offset + 302]
        if len(record) < 302:
            records.append((0, "", ""))
        else:
            records.append((struct.unpack("<h", record[:2])[0], text_field(record[2:242]),
                            text_field(record[242:302])))
        offset += 302
    return skin or "xyz.bmp", name[:31], records


def read_shared(root, page_path):
    local = local_path(root, page_path[:-6] + "00.vpg")
    data = open(local, "rb").read() if local else b""
    records = []
    for i in range(10):
        record = data[40 + 300 * i:40 + 300 * (i + 1)]
        records.append((text_field(record[:240]), text_field(record[240:300])) if len(record) == 300
                       else ("", ""))
    return records


class Renderer:
    def __init__(self, args, work):
        self.args, self.work = args, work
        self.icon_cache = {}

    def run(self, *command):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)

    def crop(self, bitmap, x, y, w, h, transparent=False):
        out = os.path.join(self.work, "crop_%s_%d_%d_%d_%d.png" % (os.path.basename(bitmap), x, y, w, h))
        if not os.path.exists(out):
            command = ["convert", bitmap, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
            if transparent:
                command += ["-transparent", "#0000ff"]
            self.run(*command, "PNG32:" + out)
        return out

    def icon(self, target, kind, size):
        name = target.replace("/", "\\").split("\\")[-1].lower()
        base = os.path.splitext(name)[0]
        icons = self.args.icons
        if kind == 2:
            source = "files"
        elif name.endswith(".exe") and os.path.exists(os.path.join(icons, base + ".mvg")):
            source = base
        elif name.endswith(".exe"):
            source = "program"
        elif name.endswith(".txt"):
            source = "notes"
        elif name.endswith((".htm", ".html")):
            source = "browser"
        else:
            source = None
        key = (source, size)
        if key not in self.icon_cache:
            out = os.path.join(self.work, "icon_%s_%d.png" % (source, size))
            if source:
                self.run("convert", "-background", "none", "MVG:" + os.path.join(icons, source + ".mvg"),
                         "-resize", "%dx%d" % (size, size), "PNG32:" + out)
            else:
                # A plain document: a sheet with a folded corner.
                s = size / 32.0
                mvg = os.path.join(self.work, "doc.mvg")
                with open(mvg, "w") as file:
                    file.write("viewbox 0 0 %d %d\nfill white stroke \"#303030\" stroke-width %g "
                               "path 'M %g,%g L %g,%g L %g,%g L %g,%g L %g,%g Z'\n"
                               % (size, size, max(1, 1.5 * s), 7 * s, 3 * s, 19 * s, 3 * s, 25 * s, 9 * s,
                                  25 * s, 29 * s, 7 * s, 29 * s))
                self.run("convert", "-background", "none", "MVG:" + mvg, "PNG32:" + out)
            self.icon_cache[key] = out
        return self.icon_cache[key]


def font_spec(code):
    face = "tahomabd.ttf" if skinlib.font_weight(code) >= 600 else "tahoma.ttf"
    return '"%s"' % os.path.join(FONT_DIR, face), skinlib.font_height(code), skinlib.font_shadow(code)


def quote(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def render(args, root, page_number, out, skin_override=None, pressed_items=None, hotspots=False, scale=1,
           page_file=None, pim_window=False):
    """Draws one page as the home screen would into the PNG file out."""
    page_path = page_file or PROGRAM_FOLDER + "page%02d.vpg" % page_number

    shared = read_shared(root, page_path)
    skin, name, _ = read_page(root, page_path, 0)
    if skin_override:
        skin = skin_override
    text_path = resolve_skin(root, skin[:-3] + "txt", page_number)
    d = skinlib.read(local_path(root, text_path))
    bitmap_path = skin[:-3] + "bmp"
    if d.code:
        bitmap_path = bitmap_path[:-6] + d.code + ".bmp"
    else:
        bitmap_path = resolve_skin(root, bitmap_path, page_number)
    bitmap = local_path(root, bitmap_path)
    if not bitmap:
        sys.exit("preview: the skin bitmap %s does not exist" % bitmap_path)
    strip_path = text_path[:-6] + "81.bmp"
    strip = local_path(root, strip_path)
    _, _, records = read_page(root, page_path, len(d.of_type(skinlib.LINK)))
    sys.stderr.write("page %d %r: %s, %s, strip %s\n" % (page_number, name, text_path, bitmap_path,
                                                         strip_path if strip else "(built in)"))

    with tempfile.TemporaryDirectory() as work:
        r = Renderer(args, work)
        m = ["viewbox 0 0 240 294",
             "image copy 0,0 240,294 %s" % quote(r.crop(bitmap, 0, 0, 240, 294))]
        if 1 <= page_number <= len(d.tabs):
            tab = d.tabs[page_number - 1]
            w, h = tab.rect[2] - tab.rect[0], tab.rect[3] - tab.rect[1]
            if w > 0 and h > 0:
                m.append("image copy %d,%d %d,%d %s" % (tab.rect[0], tab.rect[1], w, h,
                                                        quote(r.crop(bitmap, tab.source[0], tab.source[1], w, h))))
        pressed = set()
        if pressed_items == "all":
            pressed = set(range(len(d.items)))
        elif pressed_items:
            pressed = {int(i) for i in pressed_items.split(",")}
        main_font, small_font = font_spec(d.main_font), font_spec(d.small_font)
        text_rgb = "#%02x%02x%02x" % d.text_rgb

        def text(x, y, value, font, anchor="start", clip=None):
            face, height, shadow = font
            ascent = round(height * 2049 / 2048.0)
            lines = value.split("\n")
            out = []
            if clip:
                cid = "c%d" % len(m)
                out += ["push defs", 'push clip-path "%s"' % cid, "push graphic-context",
                        "rectangle %d,%d %d,%d" % (clip[0], clip[1], clip[2] - 1, clip[3] - 1),
                        "pop graphic-context", "pop clip-path", "pop defs"]
            out.append("push graphic-context")
            if clip:
                out.append("clip-path url(#%s)" % cid)
            out.append("font %s font-size %d text-anchor %s stroke none" % (face, height, anchor))
            for index, line in enumerate(lines):
                baseline = y + ascent + index * round(height * 2472 / 2048.0)
                if shadow in (1, 2):
                    out.append("fill %s text %d,%d %s" % ('"#000000"' if shadow == 1 else '"#ffffff"',
                                                          x + 1, baseline + 1, quote(line)))
                out.append("fill %s text %d,%d %s" % (quote(text_rgb), x, baseline, quote(line)))
            out.append("pop graphic-context")
            m.extend(out)
            return len(lines) * round(height * 2472 / 2048.0)

        def pim_icon(index, x, y):
            if strip:
                m.append("image over %d,%d 12,12 %s" % (x, y, quote(r.crop(strip, 12 * index, 0, 12, 12, True))))
            else:
                m.append('fill none stroke "#ff00ff" rectangle %d,%d %d,%d' % (x, y, x + 11, y + 11))

        link_index, shared_index = 0, 0
        offset_x, offset_y = d.icon_offset
        for index, item in enumerate(d.items):
            kind, target, label = 0, "", ""
            if item.type == skinlib.LINK:
                kind, target, label = records[link_index]
                link_index += 1
            elif item.type == skinlib.SHARED:
                if shared_index < 10:
                    target, label = shared[shared_index]
                    kind = 1 if target else 0
                shared_index += 1
            if index in pressed and item.press == 1 and item.type not in skinlib.WIDGETS:
                m.append("image copy %d,%d %d,%d %s" % (item.rect[0], item.rect[1], item.width, item.height,
                                                        quote(r.crop(bitmap, item.param1, item.param2,
                                                                     item.width, item.height))))
            elif index in pressed and item.press == 2:
                left, top, right, bottom = item.rect
                m.append('fill none stroke "#404040" stroke-width 1 rectangle %d,%d %d,%d'
                         % (left, top, right - 1, bottom - 1))
            if item.type in (skinlib.LINK, skinlib.SHARED) and kind != 0:
                left, top = item.rect[0] + offset_x, item.rect[1] + offset_y
                style = item.icon
                if style in (1, 4):
                    m.append("image over %d,%d 32,32 %s" % (left, top, quote(r.icon(target, kind, 32))))
                elif style != 0:
                    m.append("image over %d,%d 16,16 %s" % (left, top, quote(r.icon(target, kind, 16))))
                if style == 3:
                    text(left + 20, top, label, main_font)
                elif style == 5:
                    text(left + 20, top + 2, label, small_font)
                elif style == 4:
                    text(left + 16, top + 31, label, small_font, "middle")
            elif item.type == skinlib.DATE:
                font = main_font if item.param2 else small_font
                value = DATES.get(item.param1 & 7, DATES[0])
                if item.param1 & 8:
                    text(item.rect[2], item.rect[1], value, font, "end", item.rect)
                elif item.param1 & 16:
                    text((item.rect[0] + item.rect[2]) // 2, item.rect[1], value, font, "middle", item.rect)
                else:
                    text(item.rect[0], item.rect[1], value, font, "start", item.rect)
            elif item.type == skinlib.OWNER:
                text(item.rect[0], item.rect[1], OWNER, main_font if item.param2 else small_font, clip=item.rect)
            elif item.type in (skinlib.APPOINTMENTS, skinlib.TASKS):
                font = main_font if item.param2 else small_font
                drop = 3 if item.param2 else 0
                left, top, right, bottom = item.rect
                lines = ([(icon, t) for icon, hour, t in APPOINTMENTS] if item.type == skinlib.APPOINTMENTS
                         else TASKS)
                gap = 5 if item.type == skinlib.APPOINTMENTS else 2
                for icon, value in lines[:item.param1]:
                    h = text(left + 15, top, value, font, clip=(left + 15, top, right, top + bottom - item.rect[1]))
                    pim_icon(icon, left, top + drop)
                    top += h + gap
        if 0 < d.page_name[0] < 240 or d.page_name[0] == 0:
            if d.page_name[0] < 240:
                text(d.page_name[0], d.page_name[1], name, small_font)
        if pim_window:
            # The PIM window at its home place: a border, the client edge,
            # the title strip and close button from the skin, the list below.
            left, top, right, bottom = d.pim_home
            m.append('fill "#000000" stroke none rectangle %d,%d %d,%d' % (left, top, right - 1, bottom - 1))
            m.append('fill "#808080" stroke none rectangle %d,%d %d,%d' % (left + 1, top + 1, right - 2, bottom - 2))
            m.append('fill "#ffffff" stroke none rectangle %d,%d %d,%d' % (left + 2, top + 2, right - 2, bottom - 2))
            cl, ct, cr, cb = left + 3, top + 3, right - 3, bottom - 3
            m.append('fill %s stroke none rectangle %d,%d %d,%d' % (quote("#%02x%02x%02x" % d.pim_fill_rgb),
                                                                   cl, ct, cr - 1, cb - 1))
            m.append("image copy %d,%d %d,20 %s" % (cl, ct, cr - cl,
                                                    quote(r.crop(bitmap, d.pim_title[0], d.pim_title[1],
                                                                 cr - cl, 20))))
            m.append("image copy %d,%d 20,20 %s" % (cr - 20, ct, quote(r.crop(bitmap, d.close_normal[0],
                                                                             d.close_normal[1], 20, 20))))
            text(cl + 3, ct + 4, "Wed, Sep 24, 2025", small_font, clip=(cl, ct, cr - 25, ct + 20))
            y = ct + 21
            rows = [(0, " 9:30a-10:30a Room 214"), (5, "     Project meeting"), (1, " 1:00p-2:00p Café"),
                    (5, "     Lunch with Oleg"), (5, "   ")] + TASKS
            for icon, value in rows:
                if y + 13 > cb:
                    break
                pim_icon(icon, cl + 2, y + 1)
                text(cl + 17, y, value.strip() if icon != 5 else value.strip(), (small_font[0], small_font[1], 0),
                     clip=(cl, y, cr, y + 14))
                y += 14
        if hotspots:
            colours = {0: "#ffffff", 1: "#00ff00", 4: "#ff0000", 7: "#ffff00"}
            for item in d.items:
                left, top, right, bottom = item.rect
                m.append('fill none stroke "#000000" stroke-width 1 rectangle %d,%d %d,%d'
                         % (left, top, right - 1, bottom - 1))
                m.append('fill none stroke "%s" stroke-width 1 rectangle %d,%d %d,%d'
                         % (colours.get(item.type, "#0000ff"), left + 1, top + 1, right - 2, bottom - 2))
                m.append('fill none stroke "#000000" stroke-width 1 rectangle %d,%d %d,%d'
                         % (left + 2, top + 2, right - 3, bottom - 3))
        mvg = os.path.join(work, "page.mvg")
        with open(mvg, "w", encoding="utf-8") as file:
            file.write("\n".join(m) + "\n")
        command = ["convert", "MVG:" + mvg]
        if scale > 1:
            command += ["-scale", "%d%%" % (100 * scale)]
        subprocess.run(command + [out], check=True)


SKIN_FOLDERS = ["\\Nand Disk\\Program Files\\VelkMenu", "\\Nand Disk\\My Documents\\skins",
                "\\Storage Card\\My Documents\\skins"]


def render_all(args, folder):
    """Every demo page, and every skin on pages 1 to 5: released, with every
    hot spot pressed, and with the hot spots outlined."""
    os.makedirs(folder, exist_ok=True)
    jobs = []
    for page in range(1, 6):
        jobs.append(("demo-page%02d" % page, page, None))
    for device_folder in SKIN_FOLDERS:
        local = local_path(args.root, device_folder)
        for name in sorted(os.listdir(local)) if local else []:
            if name.lower().endswith("00.txt"):
                for page in range(1, 6):
                    jobs.append(("%s-page%02d" % (name[:-6], page), page,
                                 device_folder + "\\" + name[:-4] + ".bmp"))
    for stem, page, skin in jobs:
        variants = [("", None, False, False), ("-pressed", "all", False, False), ("-hotspots", None, True, False)]
        if page == 1:
            variants.append(("-pim", None, False, True))
        for suffix, pressed, hotspots, pim in variants:
            render(args, args.root, page, os.path.join(folder, stem + suffix + ".png"), skin, pressed, hotspots, 2,
                   pim_window=pim)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--out")
    parser.add_argument("--all", metavar="FOLDER")
    parser.add_argument("--page", type=int, default=1)
    parser.add_argument("--page-file")
    parser.add_argument("--skin")
    parser.add_argument("--pressed")
    parser.add_argument("--hotspots", action="store_true")
    parser.add_argument("--pim", action="store_true", help="show the PIM window at its home place")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--icons", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                        "..", "..", "device", "programs", "icons"))
    args = parser.parse_args()
    if args.all:
        render_all(args, args.all)
    elif args.out:
        render(args, args.root, args.page, args.out, args.skin, args.pressed, args.hotspots, args.scale,
               args.page_file, args.pim)
    else:
        parser.error("give --out or --all")


if __name__ == "__main__":
    main()
