#!/usr/bin/python3
"""Moves the pointer of a KWin compositor once, as a person touching the mouse would, through
KWin's org_kde_kwin_fake_input protocol. Speaks the Wayland wire protocol itself, so it needs
nothing but Python. KWin must have been started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1: it
otherwise offers the protocol only to the programs its desktop entries name.

usage: kwin_input.py [--globals]

The compositor's socket is $WAYLAND_DISPLAY under $XDG_RUNTIME_DIR (or a path). It exits 0 once
the compositor has handled the motion, 1 when it offers no fake input. With --globals it only
prints the interfaces the compositor offers, one a line.
"""

import os
import socket
import struct
import sys


def connect():
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A compositor that stops answering fails the call rather than hanging it.
    sock.settimeout(10)
    sock.connect(path)
    return sock


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def send(sock, obj, opcode, payload=b""):
    sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)


class Reader:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""

    def event(self):
        while True:
            if len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    body = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    return obj, word & 0xFFFF, body
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("the compositor closed the connection")
            self.buffer += chunk


DISPLAY, REGISTRY = 1, 2


def roundtrip(sock, reader, callback, on_event=lambda obj, opcode, body: None):
    send(sock, DISPLAY, 0, struct.pack("<I", callback))  # wl_display.sync
    while True:
        obj, opcode, body = reader.event()
        if obj == callback:
            return
        if obj == DISPLAY and opcode == 0:  # wl_display.error
            raise SystemExit("protocol error: %r" % body)
        on_event(obj, opcode, body)


def main():
    sock = connect()
    reader = Reader(sock)
    send(sock, DISPLAY, 1, struct.pack("<I", REGISTRY))  # wl_display.get_registry
    offered = {}

    def on_global(obj, opcode, body):
        if obj == REGISTRY and opcode == 0:  # wl_registry.global(name, interface, version)
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
            offered[interface] = (name, version)

    roundtrip(sock, reader, 3, on_global)
    if "--globals" in sys.argv[1:]:
        print("\n".join(sorted(offered)))
        return 0
    if "org_kde_kwin_fake_input" not in offered:
        print("the compositor offers no org_kde_kwin_fake_input", file=sys.stderr)
        return 1
    name, _ = offered["org_kde_kwin_fake_input"]
    fake = 4
    send(sock, REGISTRY, 0, struct.pack("<I", name) + string("org_kde_kwin_fake_input") + struct.pack("<II", 1, fake))
    send(sock, fake, 0, string("Kestrow tests") + string("the person coming back"))  # authenticate
    send(sock, fake, 1, struct.pack("<ii", 10 * 256, 0))  # pointer_motion(dx, dy), in 24.8 fixed
    roundtrip(sock, reader, 5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
