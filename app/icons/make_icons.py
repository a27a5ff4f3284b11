#!/usr/bin/env python3
"""Draws Vantrel's icon and writes it beside this script.

    vantrel-16.png ... vantrel-256.png   the Linux window's icon, one file
                                         per size (compiled into the program)
    vantrel.ico                          the Windows program's icon: 16, 24,
                                         32 and 48 pixels as 32-bit bitmaps,
                                         256 pixels as PNG

The picture: a blue rounded square holding a list of three lines, with an
amber magnifying glass over its lower right corner. Every size is drawn
from the same shapes at its own resolution, edges smoothed by their
distance to each pixel's centre. Only the Python standard library is
used; the output is the same on every run.
"""

import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 256)
HERE = os.path.dirname(os.path.abspath(__file__))

TOP = (0x3A, 0x8D, 0xF0)      # background, top edge
BOTTOM = (0x17, 0x4A, 0xA6)   # background, bottom edge
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xFF, 0xC2, 0x2E)


# Signed distances in units of the icon's side: negative inside.
def rounded_box(x, y, left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by, half_width):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy) - half_width


def ring(x, y, cx, cy, radius, half_width):
    return abs(math.hypot(x - cx, y - cy) - radius) - half_width


def disc(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


LENS = (0.63, 0.63, 0.175)  # centre x, y and radius of the magnifying glass


def handle(x, y, grow=0.0):
    cx, cy, r = LENS
    d = math.sqrt(0.5)
    return segment(x, y, cx + d * (r + 0.02), cy + d * (r + 0.02), cx + d * (r + 0.21),
                   cy + d * (r + 0.21), 0.055 + grow)


def layers(x, y, size):
    """(colour, distance, opacity) from the bottom layer up, at (x, y)."""
    # Strokes a whole number of pixels thick, at least two, and the lines
    # of the list on whole pixel rows, so that small sizes stay sharp.
    thickness = max(2, round(0.09 * size))
    stroke = thickness / 2 / size
    row = 0.0 if thickness % 2 == 0 else 0.5

    def snap(v):
        return (round(v * size - row) + row) / size
    shade = y
    background = tuple(round(t + (b - t) * shade) for t, b in zip(TOP, BOTTOM))
    cx, cy, r = LENS
    lines = min(segment(x, y, 0.20, snap(yc), xe, snap(yc), stroke)
                for yc, xe in ((0.27, 0.76), (0.43, 0.62), (0.59, 0.42)))
    glass = min(ring(x, y, cx, cy, r, stroke * 0.9), handle(x, y))
    square = rounded_box(x, y, 0.03, 0.03, 0.97, 0.97, 0.2)
    # The gap between the glass and the lines, within the square only.
    halo = max(square, min(disc(x, y, cx, cy, r + stroke * 0.9 + 0.05), handle(x, y, 0.05)))
    return (
        (background, square, 1.0),
        (WHITE, lines, 1.0),
        (background, halo, 1.0),
        (WHITE, disc(x, y, cx, cy, r), 0.22),
        (AMBER, glass, 1.0),
    )


def render(size):
    """RGBA rows, top row first, straight (not premultiplied) alpha."""
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            r = g = b = a = 0.0  # premultiplied
            for colour, distance, opacity in layers(x, y, size):
                cover = max(0.0, min(1.0, 0.5 - distance * size)) * opacity
                if cover == 0.0:
                    continue
                r = colour[0] / 255 * cover + r * (1 - cover)
                g = colour[1] / 255 * cover + g * (1 - cover)
                b = colour[2] / 255 * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                row += bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255),
                              round(a * 255)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    pixels = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) +
            chunk(b"IEND", b""))


def dib(size, rows):
    """A 32-bit icon bitmap: the colour rows bottom up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(v for k in range(0, len(row), 4)
                            for v in (row[k + 2], row[k + 1], row[k], row[k + 3]))
                      for row in reversed(rows))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for i in range(size):
            if row[4 * i + 3] == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico(images):
    """images: (size, bytes) pairs; a size of 256 is written as 0."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return directory + body


def main():
    entries = []
    for size in SIZES:
        rows = render(size)
        encoded = png(size, rows)
        with open(os.path.join(HERE, f"vantrel-{size}.png"), "wb") as out:
            out.write(encoded)
        entries.append((size, encoded if size >= 256 else dib(size, rows)))
    with open(os.path.join(HERE, "vantrel.ico"), "wb") as out:
        out.write(ico(entries))


if __name__ == "__main__":
    main()
