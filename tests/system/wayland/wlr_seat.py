#!/usr/bin/python3
"""A pointer and a keyboard on a headless wlroots compositor's seat, for the Wayland system test.
Speaks the Wayland wire protocol itself, so it needs nothing but Python.

usage: wlr_seat.py

Adds a virtual pointer (zwlr_virtual_pointer_v1) and a virtual keyboard (zwp_virtual_keyboard_v1,
US layout) to the compositor's seat, prints "ready" once the compositor has them, and then reads
commands, one a line, from its standard input until it closes:

  move X Y       the pointer to X,Y, in the desktop's logical pixels
  press          the left button down, as the start of a new gesture
  press again    the left button down as the second press of a double click (after one press
                 and its release, with no motion between)
  release        the left button up
  token          asks the compositor for an activation token (xdg_activation_v1)

It answers each with "done" once the compositor has handled it ("token TOKEN" for a token), or
with "error: ..." for a line it does not know. The compositor's socket is the one a client
would use: $WAYLAND_DISPLAY, under $XDG_RUNTIME_DIR unless it is a path. The desktop's size is
WLR_SEAT_LAYOUT (WxH, 1280x800 unless set).

A headless compositor has no input device, so its seat offers no pointer or keyboard and a
client binds none. The devices here give the seat both for as long as they are held: what the
pointer does goes through the compositor's own handling of input, as a mouse's motions and
presses do, and a keyboard that came and went around each key would race the client's binding
of it, so the keyboard is held for any virtual keyboard on the seat (wtype's) to type through.
"""

import array
import os
import socket
import struct
import sys
import tempfile

# The keymap the compositor compiles for the virtual keyboard, from the system's XKB data.
KEYMAP = b"""xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+inet(evdev)" };
};
"""


def pack_string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def string_at(payload, offset):
    """The string at offset of an event's payload, and the offset after it."""
    length = struct.unpack_from("<I", payload, offset)[0]
    start = offset + 4
    return payload[start:start + length - 1].decode(), start + length + (-length % 4)


class Connection:
    """A client connection: requests out, events to the handler of their object."""

    def __init__(self):
        display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = display if display.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], display)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.last_id = 1  # wl_display
        self.buffer = b""
        self.globals = {}
        self.handlers = {1: self.on_display}
        self.registry = self.new_id(self.on_registry)
        self.request(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.roundtrip()

    def new_id(self, handler=None):
        self.last_id += 1
        if handler:
            self.handlers[self.last_id] = handler
        return self.last_id

    def request(self, target, opcode, payload=b"", fds=()):
        message = struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
        self.sock.sendmsg([message], ancillary)

    def on_display(self, opcode, payload):
        if opcode == 0:  # error(object, code, message)
            target, code = struct.unpack_from("<II", payload)
            raise SystemExit(f"wlr_seat.py: protocol error on object {target}, code {code}: {string_at(payload, 8)[0]}")

    def on_registry(self, opcode, payload):
        if opcode == 0:  # global(name, interface, version)
            name = struct.unpack_from("<I", payload)[0]
            interface, end = string_at(payload, 4)
            self.globals[interface] = (name, struct.unpack_from("<I", payload, end)[0])

    def bind(self, interface, version):
        if interface not in self.globals:
            raise SystemExit(f"wlr_seat.py: the compositor offers no {interface}")
        name, offered = self.globals[interface]
        target = self.new_id()
        # wl_registry.bind(name, interface, version, id)
        self.request(self.registry, 0, struct.pack("<I", name) + pack_string(interface) +
                     struct.pack("<II", min(version, offered), target))
        return target

    def dispatch(self):
        data = self.sock.recv(65536)
        if not data:
            raise SystemExit("wlr_seat.py: the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            target, header = struct.unpack_from("<II", self.buffer)
            size = header >> 16
            if len(self.buffer) < size:
                break
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            handler = self.handlers.get(target)
            if handler:
                handler(header & 0xFFFF, payload)

    def roundtrip(self):
        """Returns once the compositor has handled every request sent before."""
        done = []
        callback = self.new_id(lambda opcode, payload: done.append(True))
        self.request(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            self.dispatch()
        del self.handlers[callback]


class Seat:
    """The virtual devices on the compositor's seat, and the clock their events carry."""

    BUTTON_LEFT = 0x110  # BTN_LEFT of linux/input-event-codes.h

    def __init__(self, connection):
        self.connection = connection
        self.layout = [int(v) for v in os.environ.get("WLR_SEAT_LAYOUT", "1280x800").split("x")]
        seat = connection.bind("wl_seat", 1)
        pointers = connection.bind("zwlr_virtual_pointer_manager_v1", 1)
        keyboards = connection.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.activation = None
        self.pointer = connection.new_id()
        connection.request(pointers, 0, struct.pack("<II", seat, self.pointer))  # create_virtual_pointer
        keyboard = connection.new_id()
        connection.request(keyboards, 0, struct.pack("<II", seat, keyboard))  # create_virtual_keyboard
        with tempfile.TemporaryFile() as keymap:
            keymap.write(KEYMAP + b"\0")
            keymap.flush()
            # keymap(format xkb_v1, fd, size)
            connection.request(keyboard, 0, struct.pack("<II", 1, len(KEYMAP) + 1), [keymap.fileno()])
            connection.roundtrip()
        # The devices' clock, in milliseconds: their own, not the machine's (see press).
        self.time = 0
        self.last_press = 0

    def frame(self):
        self.connection.request(self.pointer, 4)

    def move(self, x, y):
        self.time += 10
        # motion_absolute(time, x, y, x_extent, y_extent): a place on the whole desktop.
        self.connection.request(self.pointer, 1, struct.pack("<IIIII", self.time, x, y, *self.layout))
        self.frame()

    def button(self, pressed):
        # button(time, button, state)
        self.connection.request(self.pointer, 2, struct.pack("<III", self.time, self.BUTTON_LEFT, int(pressed)))
        self.frame()

    # A client tells a double click from two clicks by the times its events carry. These devices
    # stamp them as a hand makes them, however late this process gets to send them: a press that
    # starts a gesture comes two seconds after the one before, the second press of a double click
    # 80 ms after the first. So presses make a double click exactly when asked to, and the test
    # may wait between them for the program's answer for as long as the machine takes.
    def press(self, again=False):
        if again and self.time - self.last_press > 100:
            raise ValueError("'press again' must follow a press and its release")
        self.time = self.last_press + 80 if again else self.time + 2000
        self.last_press = self.time
        self.button(True)

    def release(self):
        self.time += 20
        self.button(False)

    def token(self):
        if self.activation is None:
            self.activation = self.connection.bind("xdg_activation_v1", 1)
        issued = []
        token = self.connection.new_id(lambda opcode, payload: issued.append(string_at(payload, 0)[0]))
        self.connection.request(self.activation, 1, struct.pack("<I", token))  # get_activation_token
        self.connection.request(token, 3)  # commit
        while not issued:
            self.connection.dispatch()
        del self.connection.handlers[token]
        return issued[0]


def serve(seat):
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if len(words) == 3 and words[0] == "move":
                seat.move(int(words[1]), int(words[2]))
            elif words in (["press"], ["press", "again"]):
                seat.press(again=len(words) == 2)
            elif words == ["release"]:
                seat.release()
            elif words == ["token"]:
                print("token", seat.token(), flush=True)
                continue
            else:
                raise ValueError("not a command")
        except ValueError as error:
            print(f"error: {line.strip()}: {error}", flush=True)
            continue
        seat.connection.roundtrip()
        print("done", flush=True)


def main():
    if len(sys.argv) != 1:
        raise SystemExit(__doc__)
    serve(Seat(Connection()))


if __name__ == "__main__":
    main()
