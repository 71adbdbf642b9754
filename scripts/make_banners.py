#!/usr/bin/env python3
"""Draws the sample cross-promotion banners under assets/crosspromo/ad/ (plain PNG, no libraries)."""
import os
import struct
import zlib

W, H = 320, 80
BANNERS = {
    "banner1.png": ((32, 96, 160), (240, 200, 64)),
    "banner2.png": ((160, 48, 48), (250, 240, 220)),
    "banner3.png": ((40, 130, 80), (230, 250, 120)),
    "banner4.png": ((90, 60, 150), (120, 220, 240)),
    "banner5.png": ((60, 60, 60), (250, 150, 40)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def draw(back, front):
    rows = []
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            # A road with a dashed centre line over the background: simple and recognisable.
            road = H * 0.35 < y < H * 0.65
            dash = road and abs(y - H / 2) < 3 and (x // 20) % 2 == 0
            frame = x < 4 or y < 4 or x >= W - 4 or y >= H - 4
            if frame or dash:
                c = front
            elif road:
                c = tuple(v // 2 for v in back)
            else:
                c = back
            row += bytes(c) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(rows)
    header = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "crosspromo", "ad")
    os.makedirs(out, exist_ok=True)
    for name, (back, front) in BANNERS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw(back, front))


if __name__ == "__main__":
    main()
