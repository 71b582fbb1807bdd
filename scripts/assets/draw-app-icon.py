#!/usr/bin/env python3
"""Draws the program's window icon: a flat video camera on a transparent
256 x 256 RGBA square, anti-aliased by 4 x 4 supersampling.

    draw-app-icon.py <out.png>

The PNG is committed; run this again only to change the drawing."""
import math
import struct
import sys
import zlib

SIZE = 256
SUB = 4


def rgb(hex_colour):
    v = int(hex_colour.lstrip('#'), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255)


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def sd(x, y):
        qx, qy = abs(x - cx) - (hx - r), abs(y - cy) - (hy - r)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sd, (x0, y0, x1, y1)


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def polyline(points, width):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    pairs = list(zip(points, points[1:]))

    def sd(x, y):
        return min(segment_distance(x, y, *a, *b) for a, b in pairs) - width / 2
    return sd, (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)


def polygon(points):
    """Convex polygon, corners rounded by nothing; signed distance."""
    pairs = list(zip(points, points[1:] + points[:1]))
    xs, ys = [p[0] for p in points], [p[1] for p in points]

    def inside(x, y):
        sign = 0
        for (ax, ay), (bx, by) in pairs:
            cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            if cross != 0:
                s = 1 if cross > 0 else -1
                if sign == 0:
                    sign = s
                elif s != sign:
                    return False
        return True

    def sd(x, y):
        d = min(segment_distance(x, y, *a, *b) for a, b in pairs)
        return -d if inside(x, y) else d
    return sd, (min(xs), min(ys), max(xs), max(ys))


def fill(shape, colour):
    sd, box = shape
    return (lambda x, y: sd(x, y) <= 0.0), box, rgb(colour)


def stroke_inside(shape, width, colour):
    sd, box = shape

    def hit(x, y):
        d = sd(x, y)
        return -width <= d <= 0.0
    return hit, box, rgb(colour)


def ring(cx, cy, r, width, colour):
    def hit(x, y):
        return abs(math.hypot(x - cx, y - cy) - r) <= width / 2
    return hit, (cx - r - width, cy - r - width, cx + r + width, cy + r + width), rgb(colour)


# Back to front.
BODY = rounded_rect(34, 74, 186, 182, 28)
LAYERS = [
    # The cable leaves the body's foot and curls away to the right.
    fill(polyline([(104, 180), (104, 206), (118, 222), (170, 222), (196, 236)], 9), '#F8FAFC'),
    # The hood on the right, wider towards its opening.
    fill(polygon([(178, 106), (228, 84), (228, 172), (178, 150)]), '#EF4444'),
    stroke_inside(polygon([(178, 106), (228, 84), (228, 172), (178, 150)]), 6, '#B91C1C'),
    fill(BODY, '#16202E'),
    stroke_inside(BODY, 9, '#7DD3FC'),
    # The indicator bar on top of the body.
    fill(rounded_rect(56, 56, 112, 74, 7), '#EF4444'),
    # The lens: a violet ring around a blue iris with a glint.
    fill(circle(110, 128, 38), '#0B1220'),
    ring(110, 128, 33, 10, '#A78BFA'),
    fill(circle(110, 128, 18), '#38BDF8'),
    fill(circle(102, 120, 6), '#F8FAFC'),
    # A small status light on the body.
    fill(circle(166, 98, 6), '#34D399'),
]


def render():
    pixels = bytearray(SIZE * SIZE * 4)
    offsets = [(i + 0.5) / SUB for i in range(SUB)]
    for py in range(SIZE):
        for px in range(SIZE):
            layers = [l for l in LAYERS
                      if l[1][0] - 1 <= px <= l[1][2] + 1 and l[1][1] - 1 <= py <= l[1][3] + 1]
            if not layers:
                continue
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    top = None
                    for hit, _, colour in layers:
                        if hit(x, y):
                            top = colour
                    if top is not None:
                        r += top[0]
                        g += top[1]
                        b += top[2]
                        a += 1.0
            if a == 0.0:
                continue
            i = (py * SIZE + px) * 4
            # Straight alpha: the colour of the covered samples, their share as alpha.
            pixels[i:i + 4] = bytes((round(r / a), round(g / a), round(b / a),
                                     round(255 * a / (SUB * SUB))))
    return pixels


def write_png(path, pixels):
    rows = b''.join(b'\0' + bytes(pixels[y * SIZE * 4:(y + 1) * SIZE * 4]) for y in range(SIZE))

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(rows, 9)))
        f.write(chunk(b'IEND', b''))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: draw-app-icon.py <out.png>')
    write_png(sys.argv[1], render())
