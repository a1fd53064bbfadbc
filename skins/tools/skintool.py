#!/usr/bin/env python3
"""Builds and checks the skins.

  skintool.py check DESCRIPTION [--bitmap BMP]... [--stamp FILE]
      reads the description with the home screen's reader and checker
      (skinlib.read) and checks the shipped skins' own rules, against each
      bitmap when given; any problem fails with a message naming the line.
  skintool.py paint --painter PAINT.py --description TXT --variant NN
                    --mvg OUT.mvg --bitmap OUT.bmp [--convert PROGRAM]
      draws one skin bitmap: the page at the left, the same page with every
      hot spot pressed and every tab highlighted beside it (where the
      description's pressed pictures and tab sources point), the PIM window's
      title strip and close buttons below.
  skintool.py strips --painter PAINT.py --pim OUT81.bmp --taskbar OUT82.bmp
                     --work DIR [--convert PROGRAM]
      draws the PIM icon strip (14 images of 12 x 12) and the two task-bar
      icons (16 x 16), masked with pure blue.
"""

import argparse
import os
import runpy
import subprocess
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs  # noqa: E402
import skinlib  # noqa: E402

BLUE = (0, 0, 255)


def fail(message):
    sys.stderr.write("skintool: %s\n" % message)
    sys.exit(1)


def load_painter(path):
    # The painter's functions, read from its file as attributes of one object.
    return types.SimpleNamespace(**runpy.run_path(path, run_name="painter_" + os.path.basename(os.path.dirname(path))))


def read_description(path, bitmap=None):
    try:
        return skinlib.read(path, bitmap)
    except OSError as error:
        fail(str(error))
    except skinlib.DescriptionError as error:
        fail("%d problem(s):\n  %s" % (len(error.problems), "\n  ".join(error.problems)))


def write(path, text):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, "w", newline="\n") as file:
        file.write(text)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        fail("%s failed:\n%s" % (" ".join(command), result.stdout.decode(errors="replace")))


def command_check(args):
    d = read_description(args.description)
    problems = skinlib.check(d, None)
    for bitmap in args.bitmap or []:
        try:
            size = skinlib.bitmap_size(bitmap)
        except OSError as error:
            fail(str(error))
        except skinlib.DescriptionError as error:
            fail(str(error))
        if size[0] < skinlib.PAGE_WIDTH or size[1] < skinlib.PAGE_HEIGHT:
            problems.append("%s: %d x %d is smaller than the page" % ((bitmap,) + size))
        try:
            skinlib.read(args.description, size)
        except skinlib.DescriptionError as error:
            problems += [p for p in error.problems if p not in problems]
        problems += [p for p in skinlib.check(d, size) if p not in problems]
    if problems:
        fail("%d problem(s):\n  %s" % (len(problems), "\n  ".join(problems)))
    if args.stamp:
        write(args.stamp, "checked\n")


def command_paint(args):
    painter = load_painter(args.painter)
    d = read_description(args.description, painter.SIZE)
    problems = skinlib.check(d, painter.SIZE) + skinlib.mirror_problems(d)
    if problems:
        fail("%s does not fit its painter:\n  %s" % (args.description, "\n  ".join(problems)))
    width, height = painter.SIZE
    m = skinlib.Mvg(width, height)
    page = (0, 0, skinlib.PAGE_WIDTH, skinlib.PAGE_HEIGHT)
    # Whatever the page does not cover (the right half below the page, say).
    m.rect((0, 0, width, height), painter.SPARE)
    with m.context(clip=page):
        painter.page(m, d, args.variant, False)
    with m.context(translate=(skinlib.PAGE_WIDTH, 0), clip=page):
        painter.page(m, d, args.variant, True)
    with m.context(translate=d.pim_title, clip=(0, 0, 240, 20)):
        painter.pim_title(m, d, args.variant)
    for source, pressed in ((d.close_normal, False), (d.close_pressed, True)):
        with m.context(translate=source, clip=(0, 0, 20, 20)):
            painter.close_button(m, d, args.variant, pressed)
    write(args.mvg, m.text())
    os.makedirs(os.path.dirname(os.path.abspath(args.bitmap)), exist_ok=True)
    run([args.convert, "MVG:" + args.mvg, "-type", "truecolor", "BMP3:" + args.bitmap])
    size = skinlib.bitmap_size(args.bitmap)
    if size != tuple(painter.SIZE):
        fail("%s came out %d x %d, not %d x %d" % ((args.bitmap,) + size + tuple(painter.SIZE)))


def masked_bitmap(convert, mvg, matte, bitmap):
    """Renders mvg on a transparent ground; what is drawn is blended over the
    matte colour (the colour the icons are shown on, so that their edges stay
    smooth), everything else becomes pure blue, the mask colour."""
    run([convert, "-background", "none", "MVG:" + mvg,
         "(", "-clone", "0", "-background", matte, "-flatten", ")",
         "(", "-clone", "0", "-alpha", "extract", "-threshold", "40%", ")",
         "-delete", "0",
         "(", "-clone", "0", "-fill", "#0000ff", "-colorize", "100", ")",
         "-insert", "0", "-composite", "-type", "truecolor", "BMP3:" + bitmap])


def read_pixels(path):
    """The rows of a 24-bit bottom-up bitmap as lists of (r, g, b), top first."""
    import struct
    with open(path, "rb") as file:
        data = file.read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row_index = abs(height) - 1 - y if height > 0 else y
        start = offset + row_index * stride
        row = data[start:start + width * 3]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, width * 3, 3)])
    return rows


def check_strip(path, cell, count, blank=()):
    rows = read_pixels(path)
    if len(rows) != cell or len(rows[0]) != cell * count:
        fail("%s: expected %d x %d" % (path, cell * count, cell))
    for index in range(count):
        pixels = [rows[y][x] for y in range(cell) for x in range(index * cell, (index + 1) * cell)]
        masked = sum(1 for p in pixels if p == BLUE)
        if index in blank:
            if masked != len(pixels):
                fail("%s: image %d must be blank (all pure blue)" % (path, index))
        elif masked == len(pixels) or masked == 0:
            fail("%s: image %d has %s" % (path, index, "nothing drawn" if masked else "no transparent ground"))
        near = [p for p in pixels if p != BLUE and p[0] < 24 and p[1] < 24 and p[2] > 230]
        if near:
            fail("%s: image %d holds near-blue pixels %r that the mask would not cut" % (path, index, near[0]))


def command_strips(args):
    painter = load_painter(args.painter)
    os.makedirs(args.work, exist_ok=True)
    pim = glyphs.pim_strip(getattr(painter, "PIM_ICONS", None))
    pim_mvg = os.path.join(args.work, os.path.basename(args.pim)[:-4] + ".mvg")
    write(pim_mvg, pim.text())
    masked_bitmap(args.convert, pim_mvg, painter.PIM_ICON_GROUND, args.pim)
    check_strip(args.pim, glyphs.STRIP_CELL, glyphs.STRIP_COUNT, blank=(glyphs.STRIP_IMAGES["Blank"],))
    taskbar = glyphs.taskbar_strip(getattr(painter, "TASKBAR_ICONS", None))
    taskbar_mvg = os.path.join(args.work, os.path.basename(args.taskbar)[:-4] + ".mvg")
    write(taskbar_mvg, taskbar.text())
    masked_bitmap(args.convert, taskbar_mvg, painter.TASKBAR_ICON_GROUND, args.taskbar)
    check_strip(args.taskbar, 16, 2)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    check = sub.add_parser("check")
    check.add_argument("description")
    check.add_argument("--bitmap", action="append")
    check.add_argument("--stamp")
    paint = sub.add_parser("paint")
    paint.add_argument("--painter", required=True)
    paint.add_argument("--description", required=True)
    paint.add_argument("--variant", default="00")
    paint.add_argument("--mvg", required=True)
    paint.add_argument("--bitmap", required=True)
    paint.add_argument("--convert", default="convert")
    strips = sub.add_parser("strips")
    strips.add_argument("--painter", required=True)
    strips.add_argument("--pim", required=True)
    strips.add_argument("--taskbar", required=True)
    strips.add_argument("--work", required=True)
    strips.add_argument("--convert", default="convert")
    args = parser.parse_args()
    {"check": command_check, "paint": command_paint, "strips": command_strips}[args.command](args)


if __name__ == "__main__":
    main()
