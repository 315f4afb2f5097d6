#!/usr/bin/python3
"""Finds a status icon and the entries of its menu on a real panel's screen, as a person finds them
by looking, for the panel menu tests.

usage: panel_screen.py [--timeout SECONDS] COMMAND ARGS...

  icon WxH+X+Y       waits until something shows in the panel's strip at that place, and prints
                     the middle of what shows there ("X Y"): the one icon of a tray holding one
  open X Y SHOT      right-clicks X Y (the icon), waits until a menu window shows and is drawn
                     whole, keeps the screen in SHOT and prints the menu: its layout on the first
                     line ("entry entry - entry": "-" for a separator), then one line per entry,
                     "X Y WIDTH", its middle and the width of its label's ink
  choose X Y         moves the pointer over the entry at X Y, waits until it is highlighted, clicks
                     it and waits until the menu has closed

The pictures are read from the X server as raw RGB through ImageMagick's import. A pixel is ink
when it differs from the place's commonest colour; a row of ink across most of a menu is a
separator, and rows of some ink, with gaps of a few rows at most (the dot of an i), are an entry.
Exits 1 with what it saw when time runs out.
"""

import argparse
import collections
import re
import subprocess
import sys
import time


def grab(width, height, x, y):
    raw = subprocess.check_output(
        ["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"])
    if len(raw) != width * height * 3:
        raise RuntimeError(f"import gave {len(raw)} bytes for {width}x{height}")
    return [[raw[(row * width + column) * 3:(row * width + column) * 3 + 3] for column in range(width)]
            for row in range(height)]


def ink(picture):
    """Which pixels differ from the commonest colour, row by row."""
    commonest = collections.Counter(pixel for row in picture for pixel in row).most_common(1)[0][0]
    return [[sum(abs(a - b) for a, b in zip(pixel, commonest)) > 48 for pixel in row] for row in picture]


def geometry(text):
    match = re.fullmatch(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", text)
    if match is None:
        raise SystemExit(f"panel_screen.py: not a geometry: {text!r}")
    return tuple(int(value) for value in match.groups())


def until(timeout, what, attempt):
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        result, seen = attempt()
        if result is not None:
            return result
        if time.monotonic() > deadline:
            print(f"panel_screen.py: not seen within {timeout:g} s: {what}; seen: {seen}", file=sys.stderr)
            sys.exit(1)
        time.sleep(0.1)


def icon_in(width, height, x, y):
    marks = ink(grab(width, height, x, y))
    # The panel's own borders run across it: only what stands alone is the icon.
    rows = [r for r in range(height) if 0 < sum(marks[r]) < width / 2]
    columns = [c for c in range(width) if 0 < sum(marks[r][c] for r in range(height)) < height / 2]
    spots = [(c, r) for r in rows for c in columns if marks[r][c]]
    if len(spots) < 4:
        return None, "nothing in the panel"
    left, right = min(c for c, _ in spots), max(c for c, _ in spots)
    top, bottom = min(r for _, r in spots), max(r for _, r in spots)
    return (x + (left + right) // 2, y + (top + bottom) // 2), f"ink in {right - left + 1}x{bottom - top + 1}+{left}+{top}"


def windows():
    """The top-level windows that show, with their places."""
    tree = subprocess.check_output(["xwininfo", "-root", "-children"], text=True)
    found = {}
    for line in tree.splitlines():
        match = re.match(r"\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+-?\d+\+-?\d+$", line)
        if match is None:
            continue
        window, width, height, x, y = match[1], *map(int, match.groups()[1:])
        if width < 40 or height < 40:
            continue
        state = subprocess.run(["xwininfo", "-id", window], text=True, capture_output=True).stdout
        if "IsViewable" in state:
            found[window] = (width, height, x, y)
    return found


def menu_of(width, height, x, y):
    """The menu's layout and entries, or None while it is not drawn yet."""
    inset = 3  # the menu's frame
    picture = [row[inset:width - inset] for row in grab(width, height, x, y)[inset:height - inset]]
    marks = ink(picture)
    inner = width - 2 * inset
    kinds = []
    for row in marks:
        count = sum(row)
        kinds.append("line" if count > inner * 0.6 else "text" if count else "")
    layout, entries = [], []
    r = 0
    while r < len(kinds):
        if kinds[r] == "line":
            start = r
            while r < len(kinds) and kinds[r] == "line":
                r += 1
            if r - start > 3:
                return None, f"a block of {r - start} full rows at {start} (a highlighted entry?)"
            layout.append("-")
        elif kinds[r] == "text":
            start = end = r
            while r < len(kinds) and (kinds[r] == "text" or (kinds[r] == "" and "text" in kinds[r + 1:r + 4])):
                if kinds[r] == "text":
                    end = r
                r += 1
            columns = [c for c in range(inner) if any(marks[row][c] for row in range(start, end + 1))]
            layout.append("entry")
            entries.append((x + inset + (columns[0] + columns[-1]) // 2, y + inset + (start + end) // 2,
                            columns[-1] - columns[0] + 1))
        else:
            r += 1
    return (layout, entries), " ".join(layout)


def main():
    parser = argparse.ArgumentParser(description="Finds a status icon and its menu on the screen.")
    parser.add_argument("--timeout", type=float, default=15.0)
    parser.add_argument("command", choices=["icon", "open", "choose"])
    parser.add_argument("args", nargs="+")
    args = parser.parse_args()

    if args.command == "icon":
        place = geometry(args.args[0])
        centre = until(args.timeout, "an icon in the panel", lambda: icon_in(*place))
        print(*centre)
    elif args.command == "open":
        x, y, shot = int(args.args[0]), int(args.args[1]), args.args[2]
        before = windows()
        subprocess.check_call(["xdotool", "mousemove", str(x), str(y), "click", "3"])

        def shown():
            new = [place for window, place in windows().items() if before.get(window) != place]
            if len(new) != 1:
                return None, f"{len(new)} new windows"
            return new[0], "one new window"

        place = until(args.timeout, "a menu window", shown)
        last = [None]

        def drawn():
            # Twice the same, with entries: drawn whole.
            menu, seen = menu_of(*place)
            if menu is None or not menu[1] or menu != last[0]:
                last[0] = menu
                return None, seen
            return menu, seen

        layout, entries = until(args.timeout, "the menu drawn", drawn)
        subprocess.check_call(["import", "-window", "root", shot])
        print(" ".join(layout))
        for entry in entries:
            print(*entry)
    elif args.command == "choose":
        x, y = int(args.args[0]), int(args.args[1])
        menu = next((window for window, (width, height, left, top) in windows().items()
                     if left <= x < left + width and top <= y < top + height), None)
        if menu is None:
            sys.exit(f"panel_screen.py: no window shows at {x},{y}")
        # The entry's own row, across the label's middle.
        row = (60, 1, max(0, x - 30), y)
        unlit = grab(*row)
        moves = [0]

        def lit():
            if grab(*row) != unlit:
                return True, ""
            # A hand on a mouse never stands still, and Qt's menus take the pointer only once it
            # moves inside them after coming in: a pixel to the side and back, until it shows.
            subprocess.check_call(["xdotool", "mousemove", str(x + moves[0] % 2), str(y)])
            moves[0] += 1
            return None, f"the entry as it was, after {moves[0]} moves"

        until(args.timeout, "the entry highlighted under the pointer", lit)
        subprocess.check_call(["xdotool", "click", "1"])
        until(args.timeout, "the menu closed", lambda: (True, "") if menu not in windows() else (None, "the menu"))

if __name__ == "__main__":
    main()
