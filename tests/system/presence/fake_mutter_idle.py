#!/usr/bin/python3
"""GNOME's idle monitor as far as Kestrow asks it, on the session bus of DBUS_SESSION_BUS_ADDRESS.

org.gnome.Mutter.IdleMonitor at /org/gnome/Mutter/IdleMonitor/Core, its watches kept as Mutter
keeps them: an idle watch fires each time the idle time reaches its interval, a user-active watch
fires once, at the next input, and is gone. WatchFired goes to the watch's owner alone, as Mutter
sends it. Idle time stands still unless told: nothing fires by itself.

Prints "ready" once it owns the name, and a line per call it answers ("AddIdleWatch 60000 1",
"AddUserActiveWatch 2", "RemoveWatch 2", "GetIdletime 90000"). Reads one command a line from
stdin, each answered with "done" once its signals are sent:
  idle MS   the person has been idle MS milliseconds: idle watches of that interval or less fire;
  active    input: the idle time is 0 again, and every user-active watch fires.
Ends at the end of stdin.

usage: fake_mutter_idle.py
"""
import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.IdleMonitor"
PATH = "/org/gnome/Mutter/IdleMonitor/Core"
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.gnome.Mutter.IdleMonitor">
    <method name="GetIdletime"><arg type="t" direction="out"/></method>
    <method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/></method>
    <method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>
    <method name="RemoveWatch"><arg type="u" direction="in"/></method>
    <signal name="WatchFired"><arg type="u"/></signal>
  </interface>
</node>""").lookup_interface(NAME)

idle_ms = 0
last_id = 0
watches = {}  # id -> (owner, interval in ms; 0 for a user-active watch)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def say(line):
    print(line, flush=True)


def fire(watch_id):
    owner, _interval = watches[watch_id]
    bus.emit_signal(owner, PATH, NAME, "WatchFired", GLib.Variant("(u)", (watch_id,)))


def call(_bus, sender, _path, _interface, method, parameters, invocation):
    global last_id
    if method == "GetIdletime":
        say("GetIdletime %d" % idle_ms)
        invocation.return_value(GLib.Variant("(t)", (idle_ms,)))
    elif method in ("AddIdleWatch", "AddUserActiveWatch"):
        interval = parameters.unpack()[0] if method == "AddIdleWatch" else 0
        if method == "AddIdleWatch" and interval == 0:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", "interval is 0")
            return
        last_id += 1
        watches[last_id] = (sender, interval)
        say(("%s %d %d" % (method, interval, last_id)) if interval else ("%s %d" % (method, last_id)))
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
    elif method == "RemoveWatch":
        watch_id = parameters.unpack()[0]
        watches.pop(watch_id, None)
        say("RemoveWatch %d" % watch_id)
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


bus.register_object(PATH, INTERFACE, call, None, None)
owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (NAME, 4)), GLib.VariantType("(u)"),
                      Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
if owned != 1:
    sys.exit("fake_mutter_idle: %s is owned already" % NAME)
say("ready")

loop = GLib.MainLoop()


def command(channel, _condition):
    global idle_ms
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "idle" and words[1].isdigit():
        before, idle_ms = idle_ms, int(words[1])
        for watch_id, (_owner, interval) in list(watches.items()):
            if interval and before < interval <= idle_ms:
                fire(watch_id)
    elif words == ["active"]:
        idle_ms = 0
        for watch_id, (_owner, interval) in list(watches.items()):
            if not interval:
                fire(watch_id)
                del watches[watch_id]
    else:
        say("unknown " + line.strip())
        return True
    bus.flush_sync(None)
    say("done")
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  command)
loop.run()
