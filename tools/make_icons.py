#!/usr/bin/env python3
"""Draws PELK's icons as 16-colour XPM files in res/icons/.

The application icon shows two overlapping white pages with lines of text, cut by vertical yellow lines
(two across the upper-left page, one across the lower-right page). The document icon is a white page with a
torn lower edge. Run from anywhere: python3 tools/make_icons.py
"""
import pathlib

# The 16 colours of the classic palette; '.' is transparent.
PALETTE = {
    "k": "#000000", "r": "#800000", "g": "#008000", "o": "#808000",
    "n": "#000080", "p": "#800080", "t": "#008080", "s": "#C0C0C0",
    "a": "#808080", "R": "#FF0000", "G": "#00FF00", "y": "#FFFF00",
    "b": "#0000FF", "m": "#FF00FF", "c": "#00FFFF", "w": "#FFFFFF",
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [["."] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, border="k"):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, border if edge else fill)

    def shadow(self, x0, y0, x1, y1):
        for y in range(y0 + 1, y1 + 2):
            self.set(x1 + 1, y, "a")
        for x in range(x0 + 1, x1 + 2):
            self.set(x, y1 + 1, "a")

    def text_lines(self, x0, y0, x1, y1, step):
        for i, y in enumerate(range(y0, y1 + 1, step)):
            end = x1 - (i * 3) % 5  # ragged right edge, like lines of a paragraph
            for x in range(x0, end + 1):
                self.set(x, y, "k")

    def cut(self, x, y0, y1):
        for y in range(y0, y1 + 1):
            if (y - y0) % 4 != 3:  # dashed, as a line to cut along
                self.set(x, y, "y")

    def xpm(self, name):
        lines = [f'"{self.size} {self.size} {len(PALETTE) + 1} 1",', '". c None",']
        lines += [f'"{k} c {v}",' for k, v in PALETTE.items()]
        lines += [f'"{"".join(row)}",' for row in self.px]
        lines[-1] = lines[-1].rstrip(",")
        return f"/* XPM */\nstatic const char *{name}[] = {{\n" + "\n".join(lines) + "\n};\n"


def application_icon(size):
    c = Canvas(size)
    if size == 32:
        a, b = (2, 1, 19, 22), (12, 9, 29, 30)
        c.shadow(*a)
        c.rect(*a, fill="w")
        c.text_lines(4, 4, 17, 20, 3)
        c.shadow(*b)
        c.rect(*b, fill="w")
        c.text_lines(14, 12, 27, 28, 3)
        c.cut(7, 0, 23)
        c.cut(10, 0, 23)
        c.cut(21, 8, 31)
    else:
        a, b = (1, 0, 9, 10), (6, 5, 14, 15)
        c.rect(*a, fill="w")
        c.text_lines(3, 2, 8, 9, 2)
        c.rect(*b, fill="w")
        c.text_lines(8, 7, 13, 14, 2)
        c.cut(4, 0, 11)
        c.cut(6, 0, 4)
        c.cut(11, 4, 15)
    return c


def document_icon():
    c = Canvas(32)
    c.rect(6, 1, 25, 27, fill="w")
    c.text_lines(9, 5, 22, 22, 3)
    # Torn lower edge: a zigzag replaces the bottom border.
    for x in range(6, 26):
        depth = 25 + (x % 4 if (x // 4) % 2 == 0 else 3 - x % 4)
        for y in range(depth, 28):
            c.set(x, y, ".")
        c.set(x, depth, "k")
        c.set(x, depth + 1, "a")
    return c


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "res" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    (out / "pelk32.xpm").write_text(application_icon(32).xpm("pelk32"))
    (out / "pelk16.xpm").write_text(application_icon(16).xpm("pelk16"))
    (out / "document32.xpm").write_text(document_icon().xpm("document32"))


if __name__ == "__main__":
    main()
