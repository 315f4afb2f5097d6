#!/usr/bin/env python3
"""A notification server on the session bus of the environment that holds notifications back as
KDE Plasma's does: Inhibit(desktop_entry, reason, hints) -> cookie and UnInhibit(cookie), the
"inhibitions" capability, and the Inhibited property (true while any cookie is out, or while the
desktop is quiet of itself), announced through PropertiesChanged. A holder that leaves the bus
loses its holds, as on Plasma.

Prints "ready" once it holds the name, "notified SUMMARY" for each Notify, "inhibit ENTRY COOKIE"
and "uninhibit COOKIE" for each hold, "dropped COOKIE" for a hold whose holder left, and
"inhibited true|false" at each change of the property. A line "quiet true|false" on its standard
input makes the desktop quiet of itself, or not.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTROSPECTION = f"""
<node>
  <interface name="{NAME}">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{{sv}}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{{sv}}" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>
    <property name="Inhibited" type="b" access="read"/>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
state = {"notified": 0, "cookie": 0, "quiet": False}
holds = {}  # cookie -> holder's unique name
watches = {}  # holder -> name watch id


def say(line):
    print(line, flush=True)


def inhibited():
    return state["quiet"] or bool(holds)


def changing(change):
    before = inhibited()
    change()
    if inhibited() != before:
        bus.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                        GLib.Variant("(sa{sv}as)", (NAME, {"Inhibited": GLib.Variant("b", inhibited())}, [])))
        # Out on the bus before it is said, so that a test acting on the line finds the change
        # already on its way to every listener.
        bus.flush_sync(None)
        say(f"inhibited {'true' if inhibited() else 'false'}")


def holder_left(_conn, holder):
    for cookie in [c for c, h in holds.items() if h == holder]:
        changing(lambda c=cookie: holds.pop(c))
        say(f"dropped {cookie}")


def on_call(_conn, sender, _path, _interface, method, parameters, invocation):
    if method == "Notify":
        state["notified"] += 1
        invocation.return_value(GLib.Variant("(u)", (state["notified"],)))
        say(f"notified {parameters.unpack()[3]}")
    elif method == "CloseNotification":
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "inhibitions"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("Plasma", "KDE", "5.27", "1.2")))
    elif method == "Inhibit":
        state["cookie"] += 1
        cookie = state["cookie"]
        if sender not in watches:
            watches[sender] = Gio.bus_watch_name_on_connection(bus, sender, Gio.BusNameWatcherFlags.NONE,
                                                               None, holder_left)
        changing(lambda: holds.__setitem__(cookie, sender))
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
        say(f"inhibit {parameters.unpack()[0]} {cookie}")
    elif method == "UnInhibit":
        cookie = parameters.unpack()[0]
        if holds.get(cookie) == sender:
            changing(lambda: holds.pop(cookie))
        invocation.return_value(None)
        say(f"uninhibit {cookie}")


def on_get(_conn, _sender, _path, _interface, prop):
    return GLib.Variant("b", inhibited()) if prop == "Inhibited" else None


def on_line(channel, _condition):
    line = channel.readline()
    if not line:
        GLib.idle_add(loop.quit)
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "quiet":
        changing(lambda: state.__setitem__("quiet", words[1] == "true"))
    return True


node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
bus.register_object(PATH, node.interfaces[0], on_call, on_get, None)
reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (NAME, 4)), None, Gio.DBusCallFlags.NONE, -1, None)
if reply.unpack()[0] != 1:
    sys.exit("the notification server's name is taken")
say("ready")
loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_line)
loop.run()
