#!/usr/bin/env python3
"""Draws PELK's desktop icons: the application and the info file's type, as PNG at every hicolor size and
as scalable SVG, all from the one drawing below.

The drawing is the window's icon (tools/make_icons.py) as vectors: two overlapping white pages with lines
of text, cut by dashed yellow lines, and for the info file a white page with a torn lower edge. It is laid
out in a 32-unit square and drawn anew for each size on that size's pixel grid: every edge falls on a
pixel boundary and no line gets thinner than a pixel, so each size is sharp without anti-aliasing. The SVG
is the 256-pixel drawing.

usage: make_desktop_icons.py OUTPUT_DIR   (writes OUTPUT_DIR/hicolor/...)
"""
import math
import pathlib
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP_ICON = ("apps", "pelk")
INFO_ICON = ("mimetypes", "application-x-pelk-info")

BLACK = (0x00, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x80, 0x80, 0x80)
YELLOW = (0xFF, 0xFF, 0x00)


def snap(units, size):
    """A position in the 32-unit layout, on the pixel grid of a `size`-pixel icon."""
    return math.floor(units * size / 32 + 0.5)


def thickness(units, size):
    """A line's width: scaled with the icon, never under one pixel."""
    return max(1, snap(units, size))


class Drawing:
    """Shapes in pixel coordinates: axis-aligned rectangles, and bands whose top and bottom vary by column."""

    def __init__(self, size):
        self.size = size
        self.shapes = []

    def rect(self, x0, y0, x1, y1, colour):  # half-open: [x0, x1) x [y0, y1)
        if x1 > x0 and y1 > y0:
            self.shapes.append(("rect", x0, y0, x1, y1, colour))

    def band(self, x0, x1, span, colour):  # each column x in [x0, x1) filled over span(x) = [top, bottom)
        self.shapes.append(("band", x0, x1, span, colour))

    def page(self, box, text_units):
        """A white page with a black border, a grey shadow and ragged lines of text."""
        s = self.size
        x0, y0, x1, y1 = (snap(v, s) for v in box)
        border, shadow = thickness(1, s), thickness(1, s)
        if s > 16:  # at 16 pixels the pages fill the square and a shadow would only blur them together
            self.rect(x0 + shadow, y1, x1 + shadow, y1 + shadow, GREY)
            self.rect(x1, y0 + shadow, x1 + shadow, y1 + shadow, GREY)
        self.rect(x0, y0, x1, y1, BLACK)
        self.rect(x0 + border, y0 + border, x1 - border, y1 - border, WHITE)
        self.text(x0 + border, y0 + border, x1 - border, y1 - border, text_units)

    def text(self, x0, y0, x1, y1, top_units):
        s = self.size
        step = max(2, snap(3, s))
        line = thickness(1.1, s)
        margin = max(1, snap(1, s))
        y = y0 + snap(top_units, s)
        index = 0
        while y + line <= y1 - margin:
            ragged = snap((index * 3) % 5, s)  # a paragraph's uneven right edge
            self.rect(x0 + margin, y, max(x0 + margin + line, x1 - margin - ragged), y + line, BLACK)
            y += step
            index += 1

    def cut(self, x_units, y0_units, y1_units, clear_of=None):
        """A dashed vertical line to cut along, a line's width clear of the cut at `clear_of` units."""
        s = self.size
        width = thickness(1, s)
        x = snap(x_units, s) - width // 2
        if clear_of is not None:
            x = max(x, snap(clear_of, s) - width // 2 + 2 * width)
        period = max(3, snap(4, s))
        gap = max(1, period // 4)
        y, end = snap(y0_units, s), snap(y1_units, s)
        while y < end:
            self.rect(x, y, x + width, min(y + period - gap, end), YELLOW)
            y += period


def application_icon(size):
    d = Drawing(size)
    d.page((2, 1, 20, 23), 2.5)
    d.page((12, 9, 30, 31), 2.5)
    d.cut(7.5, 0, 24)
    d.cut(10.5, 0, 24, clear_of=7.5)
    d.cut(21.5, 8, 32)
    return d


def info_icon(size):
    d = Drawing(size)
    s = size
    x0, y0, x1 = snap(6, s), snap(1, s), snap(26, s)
    border = thickness(1, s)
    period, depth, base = max(6, 8 * s / 32), 3 * s / 32, snap(25, s)  # teeth of at least 6 pixels stay teeth

    def tear(x):  # the torn lower edge: a zigzag across the page
        phase = (x - x0) % period / period
        return base + math.floor(depth * (1 - abs(2 * phase - 1)) + 0.5)

    d.band(x0, x1, lambda x: (y0, tear(x) + border), BLACK)
    d.band(x0 + border, x1 - border, lambda x: (y0 + border, tear(x)), WHITE)
    if s > 16:
        d.band(x0 + border, x1 + 1, lambda x: (tear(x) + border, tear(x) + border + thickness(1, s)), GREY)
    d.text(x0 + border, y0 + border, x1 - border, base, 2.5)
    return d


def raster(drawing):
    s = drawing.size
    pixels = [[None] * s for _ in range(s)]
    for shape in drawing.shapes:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, colour = shape
            for y in range(max(0, y0), min(s, y1)):
                for x in range(max(0, x0), min(s, x1)):
                    pixels[y][x] = colour
        else:
            _, x0, x1, span, colour = shape
            for x in range(max(0, x0), min(s, x1)):
                top, bottom = span(x + 0.5)
                for y in range(max(0, top), min(s, bottom)):
                    pixels[y][x] = colour
    return pixels


def png(pixels):
    rows = b"".join(b"\0" + bytes(v for p in row for v in ((*p, 255) if p else (0, 0, 0, 0))) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def svg(drawing, title):
    s = drawing.size
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">',
           f"<title>{title}</title>"]
    for shape in drawing.shapes:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, colour = shape
            out.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="{hex_colour(colour)}"/>')
        else:
            _, x0, x1, span, colour = shape
            spans = [(x, span(x + 0.5)) for x in range(x0, x1)]  # the raster's columns, as one outline
            top = [f"{x + dx},{span[0]}" for x, span in spans for dx in (0, 1)]
            bottom = [f"{x + dx},{span[1]}" for x, span in reversed(spans) for dx in (1, 0)]
            out.append(f'<polygon points="{" ".join(top + bottom)}" fill="{hex_colour(colour)}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def hex_colour(colour):
    return "#%02X%02X%02X" % colour


def write(root, kind_name, draw, title):
    kind, name = kind_name
    for size in SIZES:
        drawing = draw(size)
        pixels = raster(drawing)
        path = root / f"{size}x{size}" / kind / f"{name}.png"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png(pixels))
    path = root / "scalable" / kind / f"{name}.svg"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(svg(draw(256), title))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    root = pathlib.Path(sys.argv[1]) / "hicolor"
    write(root, APP_ICON, application_icon, "PELK")
    write(root, INFO_ICON, info_icon, "PELK info file")


if __name__ == "__main__":
    main()
