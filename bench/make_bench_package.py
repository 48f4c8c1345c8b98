#!/usr/bin/env python3
"""Writes the benchmarks' UI package: a resource index, dialogs of 1280x800 holding N buttons in
two forms with the same button rectangles (flat in the body, and in three levels of "div"
panels), the button strip image, and one entry of exactly 4 MB (the largest the package reads).

  make_bench_package.py STRIP_PNG OUTPUT
"""
import math
import os
import sys
import zipfile

STAMP = (2020, 1, 1, 0, 0, 0)
SIZES = (100, 1000, 5000, 10000, 20000)
WIDTH, HEIGHT = 1280, 800
LEVELS = 3  # panels in panels; each level splits its parent 2 x 2
BIG_ENTRY = "data/big.bin"
BIG_SIZE = 4194304


def add(archive, name, data):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    archive.writestr(info, data)


def split(rect):
    left, top, right, bottom = rect
    mx, my = (left + right) // 2, (top + bottom) // 2
    return [(left, top, mx, my), (mx, top, right, my), (left, my, mx, bottom), (mx, my, right, bottom)]


def panel_tree(rect, level):
    """(rect, children): the panel and its sub-panels; leaves have no children."""
    if level == LEVELS:
        return (rect, [])
    return (rect, [panel_tree(child, level + 1) for child in split(rect)])


def leaves(tree):
    rect, children = tree
    if not children:
        return [tree]
    return [leaf for child in children for leaf in leaves(child)]


def layout(count, tree):
    """Assigns button rectangles to the leaf panels: a grid in each leaf, one button a cell."""
    cells = leaves(tree)
    per_leaf = math.ceil(count / len(cells))
    columns = math.ceil(math.sqrt(per_leaf * 1.6))
    rows = math.ceil(per_leaf / columns)
    placed = {id(leaf): [] for leaf in cells}
    for index in range(count):
        leaf = cells[index % len(cells)]
        slot = index // len(cells)
        left, top, right, bottom = leaf[0]
        width, height = (right - left) // columns, (bottom - top) // rows
        column, row = slot % columns, slot // columns
        x, y = left + column * width, top + row * height
        placed[id(leaf)].append((index, (x + 1, y + 1, x + width - 1, y + height - 1)))
    return placed


def button(index, rect, origin):
    left, top, right, bottom = rect
    ox, oy = origin
    position = f"{left - ox},{top - oy},{right - ox},{bottom - oy}"
    # Every other one is an image button (the hover fade: 14 frames, no title), the rest plain
    # buttons with a short title (4 frames of text).
    if index % 2:
        return f'<imgbtn name="b{index}" pos="{position}" image="skin:IDB_STRIP"/>'
    return (f'<button name="b{index}" pos="{position}" image="skin:IDB_STRIP" '
            f'title="{index % 100}" fontwidth="11"/>')


def dialog(name, body, width=WIDTH, height=HEIGHT):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            f'<dlg name="{name}" width="{width}" height="{height}" crbk="F3F5F8">\n'
            f'<base/>\n<body>\n{body}\n</body>\n</dlg>\n')


def flat_body(placed):
    items = sorted(item for buttons in placed.values() for item in buttons)
    return "\n".join(button(index, rect, (0, 0)) for index, rect in items)


def nested_body(tree, placed, parent_origin=(0, 0), path="p"):
    rect, children = tree
    left, top, right, bottom = rect
    ox, oy = parent_origin
    inner = []
    if children:
        for number, child in enumerate(children):
            inner.append(nested_body(child, placed, (left, top), f"{path}{number}"))
    else:
        inner = [button(index, r, (left, top)) for index, r in placed[id(tree)]]
    position = f"{left - ox},{top - oy},{right - ox},{bottom - oy}"
    return f'<div name="{path}" pos="{position}">\n' + "\n".join(inner) + "\n</div>"


def small_dialogs():
    """The resource check's dialog: a few buttons of each kind at the browser's button size,
    flat and inside three levels of panels."""
    rects = [(10 + 115 * (i % 4), 10 + 40 * (i // 4), 110 + 115 * (i % 4), 38 + 40 * (i // 4))
             for i in range(8)]
    flat = "\n".join(button(index, rect, (0, 0)) for index, rect in enumerate(rects))
    inner = "\n".join(button(index, rect, (0, 0)) for index, rect in enumerate(rects))
    for level in range(LEVELS):
        inner = f'<div name="small{level}" pos="0,0,480,100">\n{inner}\n</div>'
    return [("bench_flat_small", dialog("bench_flat_small", flat, 480, 100)),
            ("bench_nested_small", dialog("bench_nested_small", inner, 480, 100))]


def tab_files():
    """The tab check's dialog (a tab control with one tab) and the tab-page file every new tab
    is made from, as the browser makes its tabs: a page of buttons."""
    rects = [(10 + 115 * (i % 4), 10 + 40 * (i // 4), 110 + 115 * (i % 4), 38 + 40 * (i // 4))
             for i in range(8)]
    buttons = "\n".join(button(index, rect, (0, 0)) for index, rect in enumerate(rects))
    tabs = ('<tabctrl name="tabs" pos="0,0,-0,-0" tab-height="28" item-width="90">\n'
            f'<tab name="first" title="First">\n{buttons}\n</tab>\n</tabctrl>')
    page = ('<?xml version="1.0" encoding="utf-8"?>\n<tabctrl>\n'
            f'<tab name="page" title="Page">\n{buttons}\n</tab>\n</tabctrl>\n')
    return [("bench_tabs", dialog("bench_tabs", tabs, 480, 140)), ("bench_tab_page", page)]


def browser_files():
    """The browser check's main dialog (the address box, the tab strip and the load bar the
    browser's handler finds by name) and the two page templates it makes its tabs from."""
    main = ('<combobox name="combo.url" pos="10,10,-10,34" readonly="0"/>\n'
            '<progress name="progress.webload" pos="10,36,-10,39" visible="0"/>\n'
            '<tabctrl name="tabctrl.main" pos="10,40,-10,-10" tab-height="24" item-width="80"/>')
    page = ('<?xml version="1.0" encoding="utf-8"?>\n<tabctrl>\n<tab title="">\n{}\n</tab>\n'
            '</tabctrl>\n')
    return [("bench_browser", dialog("bench_browser", main, 640, 420)),
            ("tab_webwke", page.format('<wkeview name="page.wke" pos="0,0,-0,-0"/>')),
            ("tab_webie", page.format('<webbrowser name="page.ie" pos="0,0,-0,-0" '
                                      'show-scroll="0" tavmsg="invoke"/>'))]


def big_entry():
    """Text-like bytes that deflate about as well as skin XML does (a few times smaller)."""
    words = [w.encode() for w in ("button", "title", "pos", "image", "skin", "panel", "div",
                                  "name", "value", "width", "height", "true", "align", "font")]
    out = bytearray()
    state = 12345
    while len(out) < BIG_SIZE:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out += words[state % len(words)]
        out += b"=%d " % (state >> 20)
        if state % 7 == 0:
            out += b"\r\n"
    return bytes(out[:BIG_SIZE])


def main(args):
    if len(args) != 2:
        sys.exit(__doc__)
    strip, output = args
    index = ['<?xml version="1.0" encoding="utf-8"?>', "<root>",
             '<res type="cfg" name="logfile" value="bench.log"/>',
             '<res type="cfg" name="loglevel" value="1"/>',
             '<res type="img" name="IDB_STRIP" file="skins\\strip.png"/>']
    dialogs = []
    for count in SIZES:
        tree = panel_tree((0, 0, WIDTH, HEIGHT), 0)
        placed = layout(count, tree)
        for form, body in (("flat", flat_body(placed)),
                           ("nested", "\n".join(nested_body(child, placed, (0, 0), f"p{number}")
                                             for number, child in enumerate(tree[1])))):
            name = f"bench_{form}_{count}"
            index.append(f'<res type="xml" name="{name}" file="{name}.xml"/>')
            dialogs.append((f"xml/{name}.xml", dialog(name, body)))
    for name, text in small_dialogs() + tab_files() + browser_files():
        index.append(f'<res type="xml" name="{name}" file="{name}.xml"/>')
        dialogs.append((f"xml/{name}.xml", text))
    index.append("</root>")
    with zipfile.ZipFile(output + ".tmp", "w") as archive:
        add(archive, "xml/resource.xml", "\n".join(index) + "\n")
        for name, text in dialogs:
            add(archive, name, text)
        with open(strip, "rb") as f:
            add(archive, "skins/strip.png", f.read())
        add(archive, BIG_ENTRY, big_entry())
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main(sys.argv[1:])
