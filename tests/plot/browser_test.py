#!/usr/bin/env python3
"""grainmap-plot's SVG as a browser shows it.

Plots a small sample file, checks that the file parses as XML, has headless Chromium render it
to PNG, and reads pixels: inside some class polygons the class's fill, at each sample its dot
colour, at a sample of unknown texture a dark cross. Positions and colours are taken from the
SVG itself (the "plane" rect, the polygons' and dot groups' data-class), so the test checks what
the browser shows against what the file says, and the file against the class names.

Usage: browser_test.py GRAINMAP_PLOT. Exits 77 (skipped) when no chromium is on PATH.
"""
import collections
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

SKIPPED = 77
SVG = "{http://www.w3.org/2000/svg}"
SAMPLE_NAME = "a&b <survey>.txt"
# (sand, clay, first class); "unknown texture" is drawn as a cross.
SAMPLES = [
    (24, 6, "limoso"),
    (60, 18, "franco"),
    (13.5, 50, "argilo limoso"),
    (40, 20, "franco limoso"),
    (20, 70, "argiloso"),
    (60, 60, "unknown texture"),
]
SAMPLE_FILE = "".join(f"{sand} {clay}\n" for sand, clay, _ in SAMPLES) + "abc 20\n-5 10\n"
# Points well inside a class, away from its name, the grid and the samples.
CLASS_POINTS = [
    (45, 4, "limoso"),
    (8, 18, "franco limoso"),
    (30, 31, "franco argilo limoso"),
    (5, 44, "argilo limoso"),
    (8, 76, "argiloso"),
    (64, 12, "franco"),
    (70, 15, "franco arenoso"),
]
CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--hide-scrollbars", "--force-device-scale-factor=1",
]


# Bounds on the plot's run: it is killed after PLOT_DEADLINE seconds, and a file it writes
# cannot grow beyond FILE_SIZE_LIMIT bytes.
PLOT_DEADLINE = 60
FILE_SIZE_LIMIT = 64 << 20


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, FILE_SIZE_LIMIT))


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def decode_png(data):
    """Rows of (r, g, b) tuples of an 8-bit, non-interlaced RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail(f"unexpected PNG form: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - upper_left
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - upper_left)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + nearest) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def main():
    plot_program = os.path.abspath(sys.argv[1])
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("chromium is not on PATH: skipped")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="grainmap-browser-") as work:
        with open(os.path.join(work, SAMPLE_NAME), "w") as samples:
            samples.write(SAMPLE_FILE)
        subprocess.run([plot_program, "-o", "plot.svg", SAMPLE_NAME], cwd=work, check=True,
                       timeout=PLOT_DEADLINE, stdin=subprocess.DEVNULL,
                       preexec_fn=limit_file_size)
        svg_path = os.path.join(work, "plot.svg")

        root = ElementTree.parse(svg_path).getroot()  # raises on malformed XML
        if root.tag != SVG + "svg":
            fail(f"root element is {root.tag}")
        caption = root.find(f".//{SVG}text[@id='caption']")
        expected_caption = f"{SAMPLE_NAME}: 7 samples, 1 bad record, 1 sample off the axes"
        if caption is None or not caption.text.startswith(expected_caption):
            fail(f"caption: {caption.text if caption is not None else None!r}")
        width, height = int(root.get("width")), int(root.get("height"))
        plane = root.find(f".//{SVG}rect[@id='plane']")
        left, top = float(plane.get("x")), float(plane.get("y"))
        per_percent = float(plane.get("width")) / 100

        fills = {p.get("data-class"): p.get("fill") for p in root.iter(SVG + "polygon")}
        if len(fills) != 12 or len(set(fills.values())) != 12:
            fail(f"expected twelve classes in twelve fills: {fills}")
        samples = root.find(f".//{SVG}g[@id='samples']")
        dots = {g.get("data-class"): g for g in samples.iter(SVG + "g")}

        screenshot = os.path.join(work, "plot.png")
        command = [chromium, *CHROMIUM_FLAGS, f"--user-data-dir={os.path.join(work, 'profile')}",
                   f"--window-size={width},{height}", f"--screenshot={screenshot}",
                   "file://" + svg_path]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        # Chromium makes its lock socket in a folder of TMPDIR, and a socket's path holds at
        # most 107 bytes: a TMPDIR of more than about 60 characters makes it abort. It gets a
        # short temporary folder of its own, in /tmp, whatever TMPDIR is.
        with tempfile.TemporaryDirectory(prefix="grainmap-", dir="/tmp") as scratch:
            subprocess.run(command, check=True, timeout=240, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=dict(os.environ, TMPDIR=scratch))
        with open(screenshot, "rb") as png:
            pixels = decode_png(png.read())
        if len(pixels) != height or len(pixels[0]) != width:
            fail(f"screenshot is {len(pixels[0])}x{len(pixels)}, the plot {width}x{height}")

        def pixel_at(sand, clay):
            return round(left + sand * per_percent), round(top + (100 - clay) * per_percent)

        failures = []
        for sand, clay, name in CLASS_POINTS:
            x, y = pixel_at(sand, clay)
            window = collections.Counter(
                pixels[y + dy][x + dx] for dy in range(-2, 3) for dx in range(-2, 3))
            shown, _ = window.most_common(1)[0]
            if shown != rgb(fills[name]):
                failures.append(f"{name} at ({sand}, {clay}): {shown}, fill {fills[name]}")
        for sand, clay, name in SAMPLES:
            x, y = pixel_at(sand, clay)
            if name == "unknown texture":
                if name not in dots or not any(max(pixels[y + dy][x + dx]) < 90
                                               for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                    failures.append(f"no dark cross at ({sand}, {clay})")
                continue
            dot = dots[name].get("fill")
            if dot == fills[name] or pixels[y][x] != rgb(dot):
                failures.append(f"{name} sample at ({sand}, {clay}): {pixels[y][x]}, dot {dot}")
        if failures:
            fail("; ".join(failures))
    print("plot rendered as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
