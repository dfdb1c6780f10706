#!/usr/bin/env python3
"""Writes the login dialog's neutral placeholder pictures into src/shell/views/login/.

A tenant's own artwork replaces these files one for one (same names, same sizes); the
placeholders only keep every layout looking whole. Run from the repository root."""
import pathlib
import struct
import zlib

OUT = pathlib.Path("src/shell/views/login")


def png(path, width, height, top, bottom, border=None):
    """A vertical gradient from top to bottom colour, with an optional one-pixel border."""
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        colour = bytes(round(a + (b - a) * t) for a, b in zip(top, bottom))
        row = bytearray(colour * width)
        if border and (y == 0 or y == height - 1):
            row = bytearray(bytes(border) * width)
        elif border:
            row[0:3] = bytes(border)
            row[-3:] = bytes(border)
        rows.append(b"\0" + bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw)
                     + chunk(b"IEND", b""))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for w, h in [(800, 600), (1024, 600), (1024, 768), (1280, 800), (1366, 768), (1920, 1080)]:
        png(OUT / f"{w}X{h}.png", w, h, (236, 240, 245), (206, 214, 224))
    for name, (w, h) in {"Title_Chain_Small": (200, 30), "Title_Chain": (280, 40),
                         "Title_Chain_Big": (420, 60)}.items():
        png(OUT / f"{name}.png", w, h, (90, 110, 140), (60, 80, 110))
    for size, (w, h) in {"Small": (120, 45), "Big": (240, 84)}.items():
        for button in ("Login", "Close"):
            png(OUT / f"{size}_{button}_On.png", w, h, (250, 250, 250), (215, 220, 228),
                (150, 160, 175))
            png(OUT / f"{size}_{button}_Down.png", w, h, (200, 206, 215), (180, 188, 200),
                (120, 130, 145))
    for hint in [str(d) for d in range(10)] + ["CLEAR", "DOWN"]:
        png(OUT / f"BIG{hint}.png", 120, 120, (250, 250, 250), (222, 226, 233), (150, 160, 175))


if __name__ == "__main__":
    main()
