#!/usr/bin/env python3
"""Writes test PNGs with an encoder of its own (python's zlib for deflate):
every colour type and bit depth, all five row filters, Adam7 interlacing,
stored and Huffman deflate blocks, PLTE and tRNS, IDAT split over chunks.

usage: make_pngs.py OUTPUT_DIR
Each file is named after what it holds; unsupported_* files are valid PNGs
that the program's decoder must refuse."""

import os
import random
import struct
import sys
import zlib

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per_byte = 8 // depth
    for i in range(0, len(samples), per_byte):
        b = 0
        group = samples[i:i + per_byte]
        for j, s in enumerate(group):
            b |= s << (8 - depth * (j + 1))
        out.append(b)
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i] if prev else 0
        c = prev[i - bpp] if prev and i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - pred) & 0xFF)
    return bytes(out)


def image_data(pixels, width, height, ct, depth, interlace, rng):
    bpp = max(1, CHANNELS[ct] * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = bytearray()
    for x0, y0, dx, dy in passes:
        prev = None
        for y in range(y0, height, dy):
            samples = []
            for x in range(x0, width, dx):
                samples.extend(pixels[y][x])
            if not samples:
                break
            row = pack_row(samples, depth)
            data += filter_row(rng.randrange(5), row, prev, bpp)
            prev = row
    return bytes(data)


def write_png(path, width, height, ct, depth, pixels, interlace=0, level=6, plte=None, trns=None, split=97, rng=None):
    rng = rng or random.Random(1)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ct, 0, 0, interlace))
    out += chunk(b"gAMA", struct.pack(">I", 45455))
    out += chunk(b"tEXt", b"Comment\x00made for the decoder tests")
    if plte is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    z = zlib.compress(image_data(pixels, width, height, ct, depth, interlace, rng), level)
    for i in range(0, len(z), split):
        out += chunk(b"IDAT", z[i:i + split])
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def random_pixels(rng, width, height, ct, depth, limit=None):
    top = (1 << depth) - 1 if limit is None else limit
    return [[tuple(rng.randint(0, top) for _ in range(CHANNELS[ct])) for _ in range(width)] for _ in range(height)]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261215)
    cases = [(0, 1), (0, 8), (2, 8), (2, 16), (3, 4), (3, 8), (4, 8), (6, 8)]
    sizes = [(1, 1), (3, 2), (13, 11), (40, 33)]
    for ct, depth in cases:
        for w, h in sizes:
            # One image per kind and size, written four times: plain and
            # Adam7, stored and compressed (the row filters differ too).
            plte = trns = None
            limit = None
            if ct == 3:
                count = min(1 << depth, 200)
                plte = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(count)]
                limit = count - 1
            pixels = random_pixels(rng, w, h, ct, depth, limit)
            if ct == 3 and w * h > 8:
                trns = bytes([0, 128])  # two entries; all others opaque
                # The first row starts with entries 0, 1 and 2: transparent,
                # half and opaque.
                pixels[0][0], pixels[0][1], pixels[0][2] = (0,), (1,), (2,)
            elif ct == 0 and w * h > 8:
                grey = pixels[0][0][0]
                trns = struct.pack(">H", grey)
            elif ct == 2 and w * h > 8:
                key = pixels[0][0]
                pixels[1][0] = key
                trns = b"".join(struct.pack(">H", s) for s in key)
            for interlace in (0, 1):
                for level in (0, 9):
                    name = "ct%d_d%d_%dx%d_i%d_z%d.png" % (ct, depth, w, h, interlace, level)
                    write_png(os.path.join(folder, name), w, h, ct, depth, pixels, interlace, level, plte, trns, rng=rng)
    # A wide image for the row buffers and many IDAT chunks.
    write_png(os.path.join(folder, "ct6_d8_300x7_i0_z6.png"), 300, 7, 6, 8, random_pixels(rng, 300, 7, 6, 8), split=50)
    # Valid PNGs of combinations the program does not support.
    for ct, depth in [(2, 4), (4, 16), (6, 16), (0, 2), (0, 4), (0, 16), (3, 1), (3, 2)]:
        plte = [(i, i, i) for i in range(1 << min(depth, 8))] if ct == 3 else None
        limit = (1 << depth) - 1
        if ct == 2 and depth == 4:
            # Not a legal PNG combination; written by hand all the same.
            pixels = random_pixels(rng, 5, 4, ct, depth, limit)
        else:
            pixels = random_pixels(rng, 5, 4, ct, depth)
        write_png(os.path.join(folder, "unsupported_ct%d_d%d.png" % (ct, depth)), 5, 4, ct, depth, pixels, plte=plte)


if __name__ == "__main__":
    main()
