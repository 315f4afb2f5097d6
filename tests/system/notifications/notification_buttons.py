#!/usr/bin/python3
"""Finds the buttons of a notification popup as a person finds them by looking, for the
notification action test.

usage: notification_buttons.py WINDOW

Prints one line per button of the popup's button row, left to right: "X Y", the button's middle
in the window's own coordinates. The window is read from the X server as raw RGB through
ImageMagick's import. A pixel is ink when it differs from the popup's commonest colour (its
background); the button row is the lowest band of at least 10 rows that are ink across most of the
popup (the buttons' faces side by side; its edge is a band of a few), and each run of ink along a row of it that crosses no label is one button.
Exits 1 with what it saw when it finds no such band.
"""

import collections
import re
import subprocess
import sys


def main():
    window = sys.argv[1]
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    width = int(re.search(r"Width: (\d+)", info).group(1))
    height = int(re.search(r"Height: (\d+)", info).group(1))
    raw = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    if len(raw) < width * height * 3:
        sys.exit(f"the popup's picture is {len(raw)} bytes, not {width}x{height}")
    picture = [[raw[(r * width + c) * 3:(r * width + c) * 3 + 3] for c in range(width)] for r in range(height)]
    background = collections.Counter(p for row in picture for p in row).most_common(1)[0][0]
    ink = [[sum(abs(a - b) for a, b in zip(p, background)) > 12 for p in row] for row in picture]
    wide = [sum(row) > width * 0.6 for row in ink]
    # Bands of such rows, top to bottom; a band of a few rows is the popup's edge, not buttons.
    bands, start = [], None
    for r in range(height + 1):
        if r < height and wide[r]:
            start = r if start is None else start
        elif start is not None:
            if r - start >= 10:
                bands.append((start, r - 1))
            start = None
    if not bands:
        sys.exit("no band of the popup is ink across most of it: no buttons")
    top, bottom = bands[-1]

    def runs_along(row):
        found, start = [], None
        for c in range(width + 1):
            inked = c < width and ink[row][c]
            if inked and start is None:
                start = c
            elif not inked and start is not None:
                if c - start > 10:
                    found.append((start, c - 1))
                start = None
        return found

    # Along a row of the band that crosses no label (a label's light inner pixels would split a
    # button in two), each button is one run: the row with the fewest runs.
    runs = min((runs_along(row) for row in range(top, bottom + 1)), key=len)
    middle = (top + bottom) // 2
    for first, last in runs:
        print((first + last) // 2, middle)


if __name__ == "__main__":
    main()
