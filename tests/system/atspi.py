#!/usr/bin/python3
"""Finds the real program's controls as a screen reader does, over AT-SPI, for the system tests.

usage: atspi.py --pid PID [--timeout SECONDS] COMMAND CONTROL...

A CONTROL is "ROLE:NAME" with the role as AT-SPI spells it ("push button", "check box", "panel",
"label", "text", "progress bar", "tool bar") and the name a screen reader reads, e.g.
"push button:Settings" or "panel:New session". A name ending in "*" matches every name that starts
with the rest. A trailing "[checked]", "[unchecked]" or "[focused]" asks for that state as well, and
a leading "!" asks that nothing answering to the rest shows. Only what shows counts: a control on a
page that is not on screen is not there.

Commands, each waiting until what it needs holds (at most --timeout seconds):
  wait CONTROL...   every CONTROL holds at once
  click CONTROL     clicks the middle of the control where it is on the screen with the mouse, then
                    moves the pointer off the window so that nothing stays hovered
  press CONTROL     does the control's press action as a screen reader does, without the mouse: for
                    a display the mouse cannot reach (a Wayland compositor with no input devices)
  extents CONTROL   prints where the control is on the screen as WxH+X+Y, for a screenshot of it
  read CONTROL      prints the control's text: a text field's content, otherwise its name
  rest              moves the pointer off the window, so that nothing is hovered
  tree              prints what shows, as the failures below do

Exits 1 with what was not seen, and what showed instead, when time runs out; 2 when the program is
gone.
"""

import argparse
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STATES = {
    "checked": (pyatspi.STATE_CHECKED, True),
    "unchecked": (pyatspi.STATE_CHECKED, False),
    "focused": (pyatspi.STATE_FOCUSED, True),
}
SPEC = re.compile(r"^(?P<absent>!)?(?P<role>[a-z ]+):(?P<name>.*?)(?:\[(?P<state>[a-z]+)\])?$")


class Gone(Exception):
    pass


class Control:
    """One CONTROL of the command line."""

    def __init__(self, text):
        match = SPEC.match(text)
        if match is None or (match["state"] and match["state"] not in STATES):
            raise SystemExit(f"atspi.py: not a control: {text!r}")
        self.text = text
        self.absent = bool(match["absent"])
        self.role = match["role"]
        self.name = match["name"]
        self.state = STATES.get(match["state"])

    def names(self, node):
        if node.role != self.role:
            return False
        if self.name.endswith("*"):
            return node.name.startswith(self.name[:-1])
        return node.name == self.name

    def matches(self, node):
        if not self.names(node):
            return False
        if self.state is None:
            return True
        state, wanted = self.state
        return node.states.contains(state) == wanted

    def holds(self, nodes):
        found = any(self.matches(node) for node in nodes)
        return not found if self.absent else found


class Node:
    """What one showing object read when the tree was walked."""

    def __init__(self, accessible, depth):
        self.accessible = accessible
        self.depth = depth
        self.role = accessible.getRoleName()
        self.name = accessible.name or ""
        self.states = accessible.getState()

    def extents(self):
        box = self.accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def __str__(self):
        marks = [word for word, (state, wanted) in STATES.items() if wanted and self.states.contains(state)]
        name = self.name.replace("\n", "\\n")
        return "  " * self.depth + f"{self.role}:{name}" + "".join(f"[{mark}]" for mark in marks)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(pid):
    """Every object of the program that shows, depth first; None while it has not joined the bus."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        raise Gone(f"the program (process {pid}) is gone")
    try:
        app = application(pid)
        if app is None:
            return None
        # Read afresh each time: nothing here listens to the program's change events, so whatever
        # the library kept from the last walk may be stale.
        app.clear_cache()
        found = []

        def walk(accessible, depth):
            node = Node(accessible, depth)
            if not node.states.contains(pyatspi.STATE_SHOWING):
                return
            found.append(node)
            for child in accessible:
                if child is not None:
                    walk(child, depth + 1)

        for window in app:
            if window is not None:
                walk(window, 0)
        return found
    except GLib.Error:
        # An object went away while it was read, as a page does when it is left: walk again.
        return None


def until(pid, timeout, what, test):
    """Walks the tree until test(nodes) gives something other than None, and returns that."""
    deadline = time.monotonic() + timeout
    nodes = None
    while True:
        nodes = showing(pid)
        if nodes is not None:
            result = test(nodes)
            if result is not None:
                return result
        if time.monotonic() > deadline:
            shown = "\n".join(str(node) for node in nodes or []) or "(nothing: the program is not on the bus)"
            print(f"atspi.py: not seen within {timeout:g} s: {what}\nwhat shows:\n{shown}", file=sys.stderr)
            sys.exit(1)
        time.sleep(0.1)


def one(pid, timeout, control):
    """The one showing object that answers to control."""

    def single(nodes):
        found = [node for node in nodes if control.matches(node)]
        return found[0] if len(found) == 1 else None

    return until(pid, timeout, f"exactly one {control.text}", single)


def pointer_off_window(pid):
    """A corner of the screen outside the program's windows."""
    width, height = map(int, subprocess.check_output(["xdotool", "getdisplaygeometry"], text=True).split())
    windows = [node.extents() for node in (showing(pid) or []) if node.depth == 0]
    for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        if not any(left <= x < left + w and top <= y < top + h for left, top, w, h in windows):
            return x, y
    return 0, 0


def main():
    parser = argparse.ArgumentParser(description="Finds the program's controls over AT-SPI.")
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("command", choices=["wait", "click", "press", "extents", "read", "rest", "tree"])
    parser.add_argument("controls", nargs="*")
    args = parser.parse_args()
    controls = [Control(text) for text in args.controls]
    alone = args.command in ("rest", "tree")
    if args.command != "wait" and len(controls) != (0 if alone else 1):
        parser.error(f"{args.command} takes {'no' if alone else 'one'} control")

    if args.command == "wait":
        what = ", ".join(control.text for control in controls)
        until(args.pid, args.timeout, what, lambda nodes: True if all(c.holds(nodes) for c in controls) else None)
    elif args.command == "tree":
        nodes = until(args.pid, args.timeout, "the program on the bus", lambda nodes: nodes)
        print("\n".join(str(node) for node in nodes))
    elif args.command == "rest":
        until(args.pid, args.timeout, "the program's window", lambda nodes: True if nodes else None)
        subprocess.check_call(["xdotool", "mousemove", *map(str, pointer_off_window(args.pid))])
    else:
        node = one(args.pid, args.timeout, controls[0])
        if args.command == "press":
            action = node.accessible.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            if "Press" not in names:
                sys.exit(f"atspi.py: {controls[0].text} cannot be pressed (its actions: {names})")
            action.doAction(names.index("Press"))
            return
        x, y, width, height = node.extents()
        if args.command == "extents":
            print(f"{width}x{height}+{x}+{y}")
        elif args.command == "read":
            if "Text" in pyatspi.utils.listInterfaces(node.accessible):
                print(node.accessible.queryText().getText(0, -1))
            else:
                print(node.name)
        elif args.command == "click":
            if width <= 0 or height <= 0:
                sys.exit(f"atspi.py: {controls[0].text} has no place on the screen")
            subprocess.check_call(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"])
            subprocess.check_call(["xdotool", "mousemove", *map(str, pointer_off_window(args.pid))])


if __name__ == "__main__":
    try:
        main()
    except Gone as gone:
        print(f"atspi.py: {gone}", file=sys.stderr)
        sys.exit(2)
