#!/usr/bin/env python3
"""Writes the program icon in the hicolor sizes.

    scale-icon.py SOURCE.png OUT_DIR NAME SIZE...

reads an 8-bit RGBA (or RGB) PNG and writes OUT_DIR/<size>x<size>/apps/NAME.png
for each size, each pixel the area-weighted mean of the source pixels it
covers, in premultiplied alpha so that transparent pixels lend no colour to
the edges. Only the standard library is used.
"""
import struct
import sys
import zlib
from pathlib import Path


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            pixels.append(tuple(px) if channels == 4 else (px[0], px[1], px[2], 255))
    return width, height, pixels


def write_png(path, size, pixels):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for p in pixels[y * size:(y + 1) * size]:
            raw.extend(p)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def spans(source, target):
    """For each target index, the (source index, weight) pairs it covers."""
    scale = source / target
    result = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        covered, s = [], int(start)
        while s < end and s < source:
            weight = min(end, s + 1) - max(start, s)
            if weight > 0:
                covered.append((s, weight))
            s += 1
        result.append(covered)
    return result


def scale(width, height, pixels, size):
    xs, ys = spans(width, size), spans(height, size)
    out = []
    for y_cover in ys:
        for x_cover in xs:
            r = g = b = a = area = 0.0
            for sy, wy in y_cover:
                row = sy * width
                for sx, wx in x_cover:
                    w = wx * wy
                    pr, pg, pb, pa = pixels[row + sx]
                    r += pr * pa * w
                    g += pg * pa * w
                    b += pb * pa * w
                    a += pa * w
                    area += w
            alpha = a / area
            if a > 0:
                colour = tuple(min(255, int(round(v / a))) for v in (r, g, b))
            else:
                colour = (0, 0, 0)
            out.append(colour + (min(255, int(round(alpha))),))
    return out


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, out_dir, name, sizes = argv[1], Path(argv[2]), argv[3], [int(s) for s in argv[4:]]
    width, height, pixels = read_png(source)
    for size in sizes:
        scaled = pixels if size == width == height else scale(width, height, pixels, size)
        write_png(out_dir / f"{size}x{size}" / "apps" / f"{name}.png", size, scaled)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
