#!/usr/bin/env python3
"""Draws the program's icons: a rounded tile with two window panes, in every size the
program file and packaging name. Run from this folder; writes the PNG files and icon.ico."""
import struct
import zlib


def pixel(size, x, y):
    # Coverage-sampled shapes on a unit square: tile, then two panes cut out of it.
    def rounded(px, py, x0, y0, x1, y1, r):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r and x0 <= px <= x1 and y0 <= py <= y1

    samples = 4
    tile = pane = 0
    for sy in range(samples):
        for sx in range(samples):
            px = (x + (sx + 0.5) / samples) / size
            py = (y + (sy + 0.5) / samples) / size
            if rounded(px, py, 0.04, 0.04, 0.96, 0.96, 0.2):
                tile += 1
                if rounded(px, py, 0.2, 0.24, 0.56, 0.76, 0.05) or rounded(
                        px, py, 0.62, 0.24, 0.8, 0.5, 0.04) or rounded(
                        px, py, 0.62, 0.56, 0.8, 0.76, 0.04):
                    pane += 1
    n = samples * samples
    if tile == 0:
        return (0, 0, 0, 0)
    # Tile colour with white panes, alpha from coverage.
    t = pane / tile
    blue = (32, 96, 208)
    rgb = tuple(round(c * (1 - t) + 255 * t) for c in blue)
    return rgb + (round(255 * tile / n),)


def png(size):
    rows = b''
    for y in range(size):
        rows += b'\0' + b''.join(bytes(pixel(size, x, y)) for x in range(size))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def ico(sizes):
    images = [png(s) for s in sizes]
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for s, data in zip(sizes, images):
        entries += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return head + entries + b''.join(images)


if __name__ == '__main__':
    for name, size in (('32x32.png', 32), ('128x128.png', 128), ('128x128@2x.png', 256)):
        open(name, 'wb').write(png(size))
    open('icon.ico', 'wb').write(ico([16, 24, 32, 48, 64, 256]))
