#!/usr/bin/env python3
"""Draws the browser's tool bar, tab strip and box pictures into ui/skins as PNG strips.

Each picture is drawn from a few shapes with 4 x 4 samples a pixel, so the edges are smooth
without an imaging library. Run it again after a change here; its output is kept in the tree.
Button strips hold four frames side by side: normal, hover, pressed, disabled.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, inside, color, box=None):
        """Paints colour (r, g, b, a) over the pixels where inside(x, y) holds, by coverage."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        r, g, b, a = color
        step = 1.0 / SAMPLES
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / (SAMPLES * SAMPLES)
                p = self.pixels[py * self.width + px]
                # Straight alpha "over".
                out_a = cover + p[3] * (1 - cover)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * cover + p[i] * p[3] * (1 - cover)) / out_a if out_a else 0
                p[3] = out_a

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                p = self.pixels[y * self.width + x]
                rows.extend(int(round(max(0, min(255, v)))) for v in p[:3])
                rows.append(int(round(max(0.0, min(1.0, p[3])) * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# Shapes, as tests of a point.
def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width ** 2
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def ring(cx, cy, radius, half_width, start, end):
    """An arc between two angles in degrees, counter-clockwise from three o'clock, y down."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) > half_width:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


INK = (60, 72, 90, 1.0)
INK_OFF = (160, 168, 178, 1.0)
BLUE = (40, 110, 200, 1.0)


def glyph_back(cx, cy, s):
    return union(segment(cx - 6 * s, cy, cx + 6 * s, cy, 1.2 * s),
                 segment(cx - 6 * s, cy, cx - 1 * s, cy - 5 * s, 1.2 * s),
                 segment(cx - 6 * s, cy, cx - 1 * s, cy + 5 * s, 1.2 * s))


def glyph_forward(cx, cy, s):
    return union(segment(cx + 6 * s, cy, cx - 6 * s, cy, 1.2 * s),
                 segment(cx + 6 * s, cy, cx + 1 * s, cy - 5 * s, 1.2 * s),
                 segment(cx + 6 * s, cy, cx + 1 * s, cy + 5 * s, 1.2 * s))


def glyph_reload(cx, cy, s):
    head = polygon([(cx + 6.8 * s, cy - 7.5 * s), (cx + 7.6 * s, cy - 0.5 * s),
                    (cx + 1.2 * s, cy - 2.2 * s)])
    return union(ring(cx, cy, 6 * s, 1.2 * s, 60, 20), head)


def glyph_home(cx, cy, s):
    roof = union(segment(cx - 7.5 * s, cy - 0.5 * s, cx, cy - 7 * s, 1.2 * s),
                 segment(cx, cy - 7 * s, cx + 7.5 * s, cy - 0.5 * s, 1.2 * s))
    walls = union(segment(cx - 5 * s, cy - 1 * s, cx - 5 * s, cy + 6.5 * s, 1.2 * s),
                  segment(cx + 5 * s, cy - 1 * s, cx + 5 * s, cy + 6.5 * s, 1.2 * s),
                  segment(cx - 5 * s, cy + 6.5 * s, cx + 5 * s, cy + 6.5 * s, 1.2 * s))
    door = rounded_rect(cx - 1.6 * s, cy + 1.5 * s, cx + 1.6 * s, cy + 6.5 * s, 0.4)
    return union(roof, walls, door)


def glyph_menu(cx, cy, s):
    return union(*(segment(cx - 6 * s, cy + dy * s, cx + 6 * s, cy + dy * s, 1.1 * s)
                   for dy in (-4.5, 0, 4.5)))


def glyph_plus(cx, cy, s):
    return union(segment(cx - 6 * s, cy, cx + 6 * s, cy, 1.3 * s),
                 segment(cx, cy - 6 * s, cx, cy + 6 * s, 1.3 * s))


def glyph_search(cx, cy, s):
    return union(ring(cx - 1.5 * s, cy - 1.5 * s, 4.5 * s, 1.1 * s, 0, 359.9),
                 segment(cx + 2 * s, cy + 2 * s, cx + 6 * s, cy + 6 * s, 1.3 * s))


def tool_button(glyph, width=32, height=28):
    """Four frames: a bare glyph, a light plate on hover, a darker one pressed, a grey glyph."""
    canvas = Canvas(width * 4, height)
    plates = [None, (220, 228, 238, 1.0), (196, 208, 224, 1.0), None]
    inks = [INK, INK, INK, INK_OFF]
    for frame in range(4):
        x = frame * width
        box = (x, 0, x + width, height)
        if plates[frame]:
            canvas.fill(rounded_rect(x + 1, 1, x + width - 1, height - 1, 5), plates[frame], box)
        canvas.fill(glyph(x + width / 2, height / 2, 1.0), inks[frame], box)
    return canvas


def tab_close(size=16):
    """The tab's close button: a small cross, on a red disc while hovered or pressed."""
    canvas = Canvas(size * 4, size)
    for frame in range(4):
        x = frame * size
        cx, cy = x + size / 2, size / 2
        box = (x, 0, x + size, size)
        ink = INK_OFF if frame == 3 else (110, 118, 130, 1.0)
        if frame in (1, 2):
            disc = (216, 64, 56, 1.0) if frame == 1 else (176, 40, 36, 1.0)
            canvas.fill(lambda px, py, cx=cx: (px - cx) ** 2 + (py - cy) ** 2 <= 49, disc, box)
            ink = (255, 255, 255, 1.0)
        canvas.fill(union(segment(cx - 3.2, cy - 3.2, cx + 3.2, cy + 3.2, 1.0),
                          segment(cx - 3.2, cy + 3.2, cx + 3.2, cy - 3.2, 1.0)), ink, box)
    return canvas


def tab_faces(width=40, height=30):
    """The tab strip's three looks side by side (normal, hover, selected), drawn as nine-grids:
    a rounded top, square at the bottom where the tab meets its page."""
    canvas = Canvas(width * 3, height)
    faces = [((214, 222, 232, 1.0), (188, 198, 212, 1.0)),
             ((228, 234, 242, 1.0), (176, 188, 204, 1.0)),
             ((255, 255, 255, 1.0), (160, 174, 192, 1.0))]
    for look, (face, edge) in enumerate(faces):
        x = look * width
        box = (x, 0, x + width, height)
        canvas.fill(rounded_rect(x + 0.5, 2, x + width - 0.5, height + 8, 6), edge, box)
        canvas.fill(rounded_rect(x + 1.5, 3, x + width - 1.5, height + 8, 5), face, box)
    return canvas


def box_frame(width=40, height=28):
    """The address and search boxes' face: normal, hover, focused, disabled."""
    canvas = Canvas(width * 4, height)
    edges = [(178, 188, 202, 1.0), (130, 150, 180, 1.0), BLUE, (200, 204, 210, 1.0)]
    faces = [(255, 255, 255, 1.0)] * 3 + [(240, 242, 245, 1.0)]
    for frame in range(4):
        x = frame * width
        box = (x, 0, x + width, height)
        canvas.fill(rounded_rect(x + 0.5, 0.5, x + width - 0.5, height - 0.5, 4), edges[frame], box)
        canvas.fill(rounded_rect(x + 1.5, 1.5, x + width - 1.5, height - 1.5, 3), faces[frame], box)
    return canvas


def drop_arrow(size=24):
    """The address box's list button: four square frames with a small down arrow."""
    canvas = Canvas(size * 4, size)
    for frame in range(4):
        x = frame * size
        box = (x, 0, x + size, size)
        if frame in (1, 2):
            plate = (226, 232, 240, 1.0) if frame == 1 else (204, 214, 228, 1.0)
            canvas.fill(rounded_rect(x + 2, 2, x + size - 2, size - 2, 4), plate, box)
        cx, cy = x + size / 2, size / 2
        ink = INK_OFF if frame == 3 else INK
        canvas.fill(polygon([(cx - 4.5, cy - 2), (cx + 4.5, cy - 2), (cx, cy + 3)]), ink, box)
    return canvas


def search_icon(size=24):
    canvas = Canvas(size, size)
    canvas.fill(glyph_search(size / 2, size / 2, 0.9), (110, 120, 136, 1.0))
    return canvas


def load_bar(width=12, height=4):
    """The page-load bar: its track, then its fill."""
    canvas = Canvas(width * 2, height)
    canvas.fill(rounded_rect(0, 0, width, height, 1.5), (220, 226, 234, 1.0), (0, 0, width, height))
    canvas.fill(rounded_rect(width, 0, 2 * width, height, 1.5), BLUE, (width, 0, 2 * width, height))
    return canvas


PICTURES = {
    "tool_back.png": lambda: tool_button(glyph_back),
    "tool_forward.png": lambda: tool_button(glyph_forward),
    "tool_reload.png": lambda: tool_button(glyph_reload),
    "tool_home.png": lambda: tool_button(glyph_home),
    "tool_menu.png": lambda: tool_button(glyph_menu),
    "tab_new.png": lambda: tool_button(glyph_plus, 28, 26),
    "tab_close.png": tab_close,
    "tab_face.png": tab_faces,
    "box_frame.png": box_frame,
    "box_drop.png": drop_arrow,
    "box_search.png": search_icon,
    "load_bar.png": load_bar,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "ui", "skins")
    for name, draw in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
