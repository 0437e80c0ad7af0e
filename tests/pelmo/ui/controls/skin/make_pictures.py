#!/usr/bin/env python3
"""Draws the pictures of the controls test skin (and the gallery): one atlas
of 48 x 48 cells, controls.png, and its 1-bit mask controls_1.png (white
opaque, black transparent; the colour image is white where the mask is
black). Colours follow the default skin's direction: dark surfaces, one
warm accent, high contrast.

usage: make_pictures.py OUTPUT_DIR"""

import os
import struct
import sys
import zlib

CELL = 48
COLUMNS = 8

BACKGROUND = (0x10, 0x14, 0x18)
SURFACE = (0x1C, 0x23, 0x2B)
RAISED = (0x26, 0x30, 0x3A)
RAISED_HOVER = (0x30, 0x3C, 0x48)
PRESSED = (0x14, 0x19, 0x1F)
TEXT = (0xF2, 0xF5, 0xF7)
SECONDARY = (0xA9, 0xB4, 0xBE)
ACCENT = (0xFF, 0x7A, 0x1A)
ACCENT_HOVER = (0xFF, 0x95, 0x4A)
ACCENT_PRESSED = (0xD9, 0x62, 0x0F)
DISABLED = (0x2A, 0x32, 0x3B)
DISABLED_TEXT = (0x7D, 0x88, 0x93)
WHITE = (255, 255, 255)


def inside_round_rect(x, y, w, h, r):
    """Whether pixel (x, y) lies inside a w x h rectangle with corner radius r."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


class Atlas:
    def __init__(self, rows):
        self.width = CELL * COLUMNS
        self.height = CELL * rows
        self.colour = [[WHITE] * self.width for _ in range(self.height)]
        self.mask = [[WHITE] * self.width for _ in range(self.height)]

    def cell(self, index):
        return (index % COLUMNS) * CELL, (index // COLUMNS) * CELL

    def fill(self, index, colour, radius=0, ring=None, ring_width=3, size=(CELL, CELL), offset=(0, 0)):
        """A filled (rounded) rectangle; pixels outside it are transparent."""
        ox, oy = self.cell(index)
        ox += offset[0]
        oy += offset[1]
        w, h = size
        for y in range(h):
            for x in range(w):
                if radius and not inside_round_rect(x, y, w, h, radius):
                    self.colour[oy + y][ox + x] = WHITE
                    self.mask[oy + y][ox + x] = (0, 0, 0)
                    continue
                c = colour
                if ring and not inside_round_rect(x - ring_width, y - ring_width, w - 2 * ring_width,
                                                  h - 2 * ring_width, max(radius - ring_width, 1)):
                    c = ring
                self.colour[oy + y][ox + x] = c
                self.mask[oy + y][ox + x] = WHITE

    def put(self, index, x, y, colour):
        ox, oy = self.cell(index)
        self.colour[oy + y][ox + x] = colour
        self.mask[oy + y][ox + x] = WHITE

    def triangle(self, index, direction, colour):
        """An arrow head pointing up, down, left or right in the cell's middle."""
        for i in range(10):
            for j in range(-i, i + 1):
                a, b = 24 + j, 19 + i
                x, y = {"up": (a, b), "down": (a, 48 - 1 - b), "left": (b, a), "right": (48 - 1 - b, a)}[direction]
                self.put(index, x, y, colour)

    def check_mark(self, index, colour):
        points = [(14 + t, 24 + t) for t in range(7)] + [(20 + t, 30 - t) for t in range(14)]
        for x, y in points:
            for dx in range(-2, 2):
                for dy in range(-2, 2):
                    self.put(index, x + dx, y + dy, colour)


def png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    atlas = Atlas(rows=4)
    # Row 0: button looks (normal, focus, pressed, highlighted, highlighted
    # focus, disabled), the form background and a surface card.
    atlas.fill(0, RAISED, radius=10)
    atlas.fill(1, RAISED, radius=10, ring=ACCENT)
    atlas.fill(2, PRESSED, radius=10)
    atlas.fill(3, RAISED_HOVER, radius=10)
    atlas.fill(4, RAISED_HOVER, radius=10, ring=ACCENT)
    atlas.fill(5, DISABLED, radius=10)
    atlas.fill(6, BACKGROUND)
    atlas.fill(7, SURFACE, radius=10)
    # Row 1: check boxes: a 28 x 28 box in a 48 x 48 cell on the background.
    for i, (box, ring, mark) in enumerate([
            (SURFACE, SECONDARY, None), (SURFACE, ACCENT, None), (PRESSED, SECONDARY, None),
            (RAISED_HOVER, TEXT, None), (ACCENT, ACCENT, BACKGROUND), (ACCENT_PRESSED, ACCENT_PRESSED, BACKGROUND),
            (ACCENT_HOVER, TEXT, BACKGROUND), (DISABLED, DISABLED_TEXT, None)]):
        index = 8 + i
        atlas.fill(index, BACKGROUND)
        atlas.fill(index, box, radius=6, ring=ring, ring_width=2, size=(28, 28), offset=(10, 10))
        if mark:
            atlas.check_mark(index, mark)
    # Row 2: scroll bar parts (arrows up, down, left, right; the page zone;
    # the thumb) and the progress bar (fill, thumb).
    for i, direction in enumerate(["up", "down", "left", "right"]):
        atlas.fill(16 + i, RAISED)
        atlas.triangle(16 + i, direction, SECONDARY)
    atlas.fill(20, SURFACE)
    atlas.fill(21, BACKGROUND)
    atlas.fill(21, SECONDARY, radius=8, size=(36, 44), offset=(6, 2))
    atlas.fill(22, ACCENT)
    atlas.fill(23, BACKGROUND)
    atlas.fill(23, TEXT, radius=12, size=(24, 24), offset=(12, 12))
    # Row 3: grid rows (normal with a separator line, selected with the
    # accent bar, highlighted, selected and highlighted, header).
    for i, (fill, bar) in enumerate([(SURFACE, None), (RAISED, ACCENT), (RAISED_HOVER, None),
                                     (RAISED_HOVER, ACCENT), (BACKGROUND, None)]):
        index = 24 + i
        atlas.fill(index, fill)
        for x in range(CELL):
            atlas.put(index, x, CELL - 1, RAISED if i != 4 else ACCENT)
        if bar:
            for y in range(CELL):
                for x in range(6):
                    atlas.put(index, x, y, bar)
    atlas.fill(29, RAISED)  # progress background
    png(os.path.join(out, "controls.png"), atlas.colour)
    png(os.path.join(out, "controls_1.png"), atlas.mask)


if __name__ == "__main__":
    main()
