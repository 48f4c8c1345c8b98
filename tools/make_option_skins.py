#!/usr/bin/env python3
"""Draws the options dialog's pictures into ui/skins/ as RGBA PNG strips.

  option_radio.png  six 16x16 frames of a radio button: normal, hover, checked, disabled,
                    checked and hovered, checked and disabled (the check controls' order)
  option_field.png  four 24x24 frames of a text field's background (normal, hover, active,
                    disabled), drawn so that a 4-pixel border stretches as a nine-grid
  option_arrow.png  four 16x16 frames of the drop-down arrow (normal, hover, pressed, disabled)

The colours follow the package's buttons (grey-blue frames, the chooser's 0093D1 accent).
Edges are smoothed by sampling each pixel 4x4 times. Run from anywhere:
  python3 tools/make_option_skins.py
"""
import math
import os
import struct
import zlib

SKINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "skins")
SAMPLES = 4


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) at a sample point; averaged over SAMPLES^2 points a pixel."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = shade(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def strip(frames):
    """Frames of equal size side by side."""
    return [sum((frame[y] for frame in frames), []) for y in range(len(frames[0]))]


def radio_frame(ring, fill, dot):
    def shade(x, y):
        d = math.hypot(x - 8, y - 8)
        colour = (0.0, 0.0, 0.0, 0.0)
        if d <= 7.5:
            colour = hex_rgb(ring) + (1.0,)
        if d <= 6.4:
            colour = hex_rgb(fill) + (1.0,)
        if dot and d <= 3.6:
            colour = hex_rgb(dot) + (1.0,)
        return colour
    return render(16, 16, shade)


def field_frame(border, fill):
    def shade(x, y):
        inside = 1 <= x < 23 and 1 <= y < 23
        return hex_rgb(fill if inside else border) + (1.0,)
    return render(24, 24, shade)


def arrow_frame(colour, back):
    def shade(x, y):
        result = (0.0, 0.0, 0.0, 0.0)
        if back:
            result = hex_rgb(back) + (1.0,)
        # A down-pointing triangle 8 wide and 4 high, centred.
        if 6 <= y <= 10.5 and abs(x - 8) <= (10.5 - y):
            result = hex_rgb(colour) + (1.0,)
        return result
    return render(16, 16, shade)


def main():
    radio = strip([
        radio_frame("8E9AA8", "FFFFFF", None),
        radio_frame("0093D1", "EEF7FC", None),
        radio_frame("0093D1", "FFFFFF", "0093D1"),
        radio_frame("C3C9D0", "EEF0F2", None),
        radio_frame("0093D1", "EEF7FC", "0072A3"),
        radio_frame("C3C9D0", "EEF0F2", "AEB6BF"),
    ])
    write_png(os.path.join(SKINS, "option_radio.png"), 96, 16, radio)

    field = strip([
        field_frame("B9C3CE", "FFFFFF"),
        field_frame("7FB4D8", "FFFFFF"),
        field_frame("0093D1", "FFFFFF"),
        field_frame("D3D8DE", "F0F2F4"),
    ])
    write_png(os.path.join(SKINS, "option_field.png"), 96, 24, field)

    arrow = strip([
        arrow_frame("506070", None),
        arrow_frame("0093D1", "E6F3FA"),
        arrow_frame("FFFFFF", "0093D1"),
        arrow_frame("B0B8C0", None),
    ])
    write_png(os.path.join(SKINS, "option_arrow.png"), 64, 16, arrow)


if __name__ == "__main__":
    main()
