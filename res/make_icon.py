#!/usr/bin/env python3
"""Draws the launcher's icon at every size a desktop asks for and writes:

  res/icons/gladmere-launcher-<size>.png   16, 24, 32, 48, 64, 128 and 256
                                           pixels, 8-bit RGBA, for the icon
                                           theme and the X11 window icon
  res/gladmere_icon.ico                    16, 32 and 48 pixels as 32-bit
                                           images with alpha, and 256 as PNG,
                                           for the Windows resource

A sun setting behind green hills over a still mere, in a round gold badge.
One drawing, in the units of a 48-pixel icon; at the small sizes the ring,
the sun and the ripples keep a least size in pixels, so that at 16 pixels
the ring is still a ring and the sun still a sun. Edges are antialiased
into the alpha channel.

Run it from anywhere: python3 res/make_icon.py; commit what it writes.
python3 res/make_icon.py --preview DIR also writes each size enlarged to
DIR, to look at.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 32, 48, 256)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Drawing:
    """The picture at one size. Coordinates are pixels from the top left
    corner; a pixel's centre is at +0.5."""

    def __init__(self, size):
        self.size = size
        k = size / 48.0  # pixels per unit of the 48-pixel design
        self.k = k
        self.c = size / 2.0
        self.r_out = size / 2.0
        # The gold band with a dark rim outside it: 2 units at 48. Smaller,
        # each is one whole pixel at the badge's top, bottom and sides, so
        # the ring stays a crisp gold line instead of a blur.
        if size < 48:
            self.rim, self.ring = 1.0, 2.0
        else:
            self.rim, self.ring = 0.9 * k, 2.0 * k
        # Below 48 pixels the sun sits a little higher, centred on a pixel
        # corner, and keeps a least radius, so that the hills leave a clear
        # half disc.
        if size < 48:
            self.sun = (24.0 * k, math.floor(size / 2) - 0.5)
        else:
            self.sun = (24.0 * k, 27.0 * k)
        self.sun_r = max(7.0 * k, 3.0)
        # The water's ripples: bands across it, about three units apart. Up
        # to 64 pixels the horizon and the bands fall on whole pixels, or
        # each band would blur into the water around it.
        if size <= 64:
            self.horizon = float(round(31.0 * k))
            self.ripple_period = float(max(2, round(2.86 * k)))
            self.ripple_width = float(max(1, round(0.85 * k)))
            self.ripple_start = 1.0
        else:
            self.horizon = 31.0 * k
            self.ripple_period = 2.86 * k
            self.ripple_width = 0.85 * k
            self.ripple_start = 0.5 * k

    def hills(self, x, y):
        """0 above the hills, 1 on the near hill, 2 on the far one."""
        u, v = x / self.k, y / self.k
        hill_a = 24.5 + 0.02 * (u - 12) ** 2
        hill_b = 27.0 + 0.025 * (u - 38) ** 2
        if v > hill_a:
            return 1
        if v > hill_b:
            return 2
        return 0

    def colour(self, x, y):
        """Colour at a point, or None outside the badge."""
        d = math.hypot(x - self.c, y - self.c)
        if d > self.r_out:
            return None
        if d > self.r_out - self.rim:
            return (120, 88, 30)
        if d > self.r_out - self.ring:
            return (222, 176, 72)
        v = y / self.k
        if y < self.horizon:
            hill = self.hills(x, y)
            if hill:
                shade = 1.0 if hill == 1 else 0.85
                return mix((28, 74, 38), (52, 120, 56), shade * max(0.0, 1 - (v - 24) / 14.0))
            if math.hypot(x - self.sun[0], y - self.sun[1]) < self.sun_r:
                return (255, 214, 92)
            t = max(0.0, min(1.0, (v - 2) / 29.0))
            return mix((38, 34, 92), (236, 132, 70), t ** 1.4)
        # The mere: deep blue with ripples and the sun's reflection, which
        # narrows towards the viewer.
        t = (y - self.horizon) / (self.size - self.horizon)
        water = mix((62, 96, 160), (20, 36, 84), t)
        phase = (y - self.horizon) % self.ripple_period
        ripple = self.ripple_start <= phase < self.ripple_start + self.ripple_width
        if ripple and abs(x - self.sun[0]) < max(6.0 * self.k * (1 - t * 0.8), 1.5):
            return (250, 196, 90)
        if ripple:
            return mix(water, (140, 170, 220), 0.35)
        return water

    def render(self):
        """Rows of (r, g, b, a) bytes, colour not premultiplied."""
        sub = 4 if self.size <= 64 else 3
        rows = []
        for py in range(self.size):
            row = []
            for px in range(self.size):
                acc = [0.0, 0.0, 0.0]
                inside = 0
                for sy in range(sub):
                    for sx in range(sub):
                        c = self.colour(px + (sx + 0.5) / sub, py + (sy + 0.5) / sub)
                        if c is not None:
                            inside += 1
                            for i in range(3):
                                acc[i] += c[i]
                if inside == 0:
                    row.append((0, 0, 0, 0))
                else:
                    alpha = round(255 * inside / (sub * sub))
                    row.append(tuple(int(round(a / inside)) for a in acc) + (alpha,))
            rows.append(row)
        return rows


def png_bytes(pixels):
    """8-bit RGBA PNG, no filter, the same bytes for the same picture."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw += bytes(p)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            chunk(b'IEND', b''))


def dib_bytes(pixels):
    """A 32-bit image with alpha as an icon stores it: BITMAPINFOHEADER,
    bottom-up blue-green-red-alpha rows, then the 1-bit AND mask that older
    systems use, set where the picture is fully transparent."""
    height, width = len(pixels), len(pixels[0])
    colour, mask = bytearray(), bytearray()
    mask_stride = (width + 31) // 32 * 4
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    # The header's height counts the colour rows and the mask rows together.
    header = struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    """images: (size, bytes of the image) in the order of the directory."""
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for size, data in images:
        # Width and height take one byte each, 0 meaning 256.
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32,
                                 len(data), offset + len(body))
        body += data
    return directory + body


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def preview(pixels, path, scale):
    """The picture enlarged on a checkerboard, so transparency shows."""
    big = []
    for y, row in enumerate(pixels):
        line = []
        for x, (r, g, b, a) in enumerate(row):
            for sx in range(scale):
                check = 200 if ((x * scale + sx) // 8 + (y * scale) // 8) % 2 else 150
                t = a / 255.0
                line.append(tuple(int(round(check + (c - check) * t)) for c in (r, g, b)) + (255,))
        for _ in range(scale):
            big.append(line)
    write(path, png_bytes(big))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    icons = os.path.join(here, 'icons')
    os.makedirs(icons, exist_ok=True)
    preview_dir = None
    if '--preview' in sys.argv:
        preview_dir = sys.argv[sys.argv.index('--preview') + 1]
        os.makedirs(preview_dir, exist_ok=True)
    pngs, pictures = {}, {}
    for size in SIZES:
        pictures[size] = Drawing(size).render()
        pngs[size] = png_bytes(pictures[size])
        write(os.path.join(icons, 'gladmere-launcher-%d.png' % size), pngs[size])
        if preview_dir:
            preview(pictures[size], os.path.join(preview_dir, 'icon-%d.png' % size),
                    max(1, 256 // size))
    # Windows takes its 256-pixel image as PNG and the small ones as bitmaps.
    write(os.path.join(here, 'gladmere_icon.ico'),
          ico_bytes([(s, pngs[s] if s == 256 else dib_bytes(pictures[s])) for s in ICO_SIZES]))


if __name__ == '__main__':
    main()
