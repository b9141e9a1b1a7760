#!/usr/bin/env python3
"""Draws the notification window's animation and writes it as an RLE8 AVI.

An envelope opens its flap and a letter rises out of it. The clip is
palettised (8 bits, RLE8), has no sound and loops; it is what an animation
control of the old kind plays. Run: make_melder_avi.py OUTPUT.avi
"""
import struct
import sys

W, H = 64, 48
US_PER_FRAME = 120000

PALETTE = [
    (0xEF, 0xEF, 0xEF),  # 0 background
    (0x30, 0x30, 0x40),  # 1 outline
    (0xFF, 0xF8, 0xD8),  # 2 envelope paper
    (0xE8, 0xD8, 0xA0),  # 3 envelope shade
    (0xFF, 0xFF, 0xFF),  # 4 letter
    (0x40, 0x60, 0xC0),  # 5 writing
    (0xD0, 0x20, 0x20),  # 6 stamp
]


def blank():
    return [[0] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(H, y1 + 1)):
        for x in range(max(0, x0), min(W, x1 + 1)):
            img[y][x] = c


def outline(img, x0, y0, x1, y1, c):
    for x in range(x0, x1 + 1):
        for y in (y0, y1):
            if 0 <= x < W and 0 <= y < H:
                img[y][x] = c
    for y in range(y0, y1 + 1):
        for x in (x0, x1):
            if 0 <= x < W and 0 <= y < H:
                img[y][x] = c


def line(img, x0, y0, x1, y1, c):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c


def triangle(img, apex_x, apex_y, left, right, base_y, fill, edge):
    """Filled triangle from the base line base_y to the apex."""
    lo, hi = sorted((apex_y, base_y))
    for y in range(lo, hi + 1):
        t = (y - base_y) / (apex_y - base_y) if apex_y != base_y else 1
        xl = round(left + (apex_x - left) * t)
        xr = round(right + (apex_x - right) * t)
        for x in range(xl, xr + 1):
            if 0 <= x < W and 0 <= y < H:
                img[y][x] = fill
    line(img, left, base_y, apex_x, apex_y, edge)
    line(img, right, base_y, apex_x, apex_y, edge)


def frame(step):
    img = blank()
    ex0, ex1, ey0, ey1 = 12, 51, 22, 45  # envelope body
    cx = (ex0 + ex1) // 2
    # flap opening: apex moves from inside the body (closed) to above it
    flap_steps = [34, 28, 22, 12, 6]
    apex = flap_steps[min(step, len(flap_steps) - 1)]
    open_flap = apex < ey0
    if open_flap:
        triangle(img, cx, apex, ex0, ex1, ey0, 3, 1)
    # letter rising out of the envelope once the flap is open
    rise = [0, 0, 0, 0, 4, 9, 14, 18, 18, 18][step]
    if rise:
        lx0, lx1 = ex0 + 5, ex1 - 5
        ly0 = ey0 + 2 - rise
        rect(img, lx0, ly0, lx1, ey1 - 2, 4)
        outline(img, lx0, ly0, lx1, ey1 - 2, 1)
        for k, y in enumerate(range(ly0 + 3, ey0 + 1, 3)):
            line(img, lx0 + 3, y, lx1 - 3 - (6 if k % 2 else 0), y, 5)
    # the body in front of the letter
    rect(img, ex0, ey0, ex1, ey1, 2)
    outline(img, ex0, ey0, ex1, ey1, 1)
    line(img, ex0, ey1, cx, ey0 + 12, 1)
    line(img, ex1, ey1, cx, ey0 + 12, 1)
    if not open_flap:
        triangle(img, cx, apex, ex0, ex1, ey0, 3, 1)
    rect(img, ex1 - 8, ey0 + 2, ex1 - 3, ey0 + 7, 6)
    return img


def rle8(img):
    """Encodes rows bottom-up as runs; each row ends with 0 0, the picture with 0 1."""
    out = bytearray()
    for y in range(H - 1, -1, -1):
        row = img[y]
        x = 0
        while x < W:
            v = row[x]
            n = 1
            while x + n < W and row[x + n] == v and n < 255:
                n += 1
            out += bytes((n, v))
            x += n
        out += b"\x00\x00"
    out[-2:] = b"\x00\x01"
    return bytes(out)


def chunk(fourcc, data):
    pad = b"\x00" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def lst(kind, payload):
    return chunk(b"LIST", kind + payload)


def build():
    frames = [rle8(frame(s)) for s in range(10)]
    biggest = max(len(f) for f in frames)
    avih = struct.pack("<10I4I", US_PER_FRAME, biggest * 1000000 // US_PER_FRAME, 0, 0x10,
                       len(frames), 0, 1, biggest, W, H, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"mrle", 0, 0, 0, 0, US_PER_FRAME, 1000000,
                       0, len(frames), biggest, 0xFFFFFFFF, 0, 0, 0, W, H)
    bih = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, biggest, 0, 0, len(PALETTE), 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", bih + pal)))
    movi_payload = b""
    index = b""
    for f in frames:
        offset = 4 + len(movi_payload)  # from the 'movi' fourcc
        movi_payload += chunk(b"00dc", f)
        index += struct.pack("<4sIII", b"00dc", 0x10, offset, len(f))
    body = b"AVI " + hdrl + lst(b"movi", movi_payload) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_melder_avi.py OUTPUT.avi")
    with open(sys.argv[1], "wb") as f:
        f.write(build())
