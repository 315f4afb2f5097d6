#!/usr/bin/env python3
"""A notification server on the session bus of the environment that, as version 1.2 of the
freedesktop notification protocol asks, sends the activation token of a click just before the
action it starts: ActivationToken(id, token), then ActionInvoked(id, "default").

No packaged server does that yet (dunst 1.9 and xfce4-notifyd 0.7 send no tokens), so a Wayland
test stands this one in for them; the token itself is the compositor's.

Prints "ready" once it holds the name and "notified ID" for each Notify; for a line "open TOKEN"
on its standard input it opens the latest notification with that token and prints "opened ID".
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
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
latest = [0]


def say(line):
    print(line, flush=True)


def on_call(_conn, _sender, _path, _interface, method, parameters, invocation):
    if method == "Notify":
        replaces = parameters.unpack()[1]
        latest[0] = replaces if replaces else latest[0] + 1
        invocation.return_value(GLib.Variant("(u)", (latest[0],)))
        say(f"notified {latest[0]}")
    elif method == "CloseNotification":
        invocation.return_value(None)
        bus.emit_signal(None, PATH, NAME, "NotificationClosed", GLib.Variant("(uu)", (parameters.unpack()[0], 3)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("token server", "kestrow tests", "1", "1.2")))


def on_stdin(channel, condition):
    if condition & GLib.IOCondition.HUP:
        loop.quit()
        return False
    words = channel.readline().split()
    if len(words) == 2 and words[0] == "open":
        bus.emit_signal(None, PATH, NAME, "ActivationToken", GLib.Variant("(us)", (latest[0], words[1])))
        bus.emit_signal(None, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (latest[0], "default")))
        bus.flush_sync(None)
        say(f"opened {latest[0]}")
    return True


node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
bus.register_object(PATH, node.interfaces[0], on_call, None, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                               lambda *_: say("ready"), lambda *_: (say("name lost"), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
loop.run()
