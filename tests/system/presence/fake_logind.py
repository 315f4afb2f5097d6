#!/usr/bin/python3
"""logind as far as Kestrow asks it, on the bus at the given address (a test's system bus).

One session, "c2", whatever the process or session id asked for, with its LockedHint; the
manager's PrepareForSleep. Prints "ready" once it owns org.freedesktop.login1, then reads one
word a line from stdin: "lock" and "unlock" change the hint and announce it through
PropertiesChanged, "sleep" and "wake" send PrepareForSleep(true) and (false). Each is answered
with "done" once sent. Ends at the end of stdin.

usage: fake_logind.py BUS_ADDRESS
"""
import sys

from gi.repository import Gio, GLib

MANAGER_PATH = "/org/freedesktop/login1"
SESSION_PATH = "/org/freedesktop/login1/session/c2"
INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <property name="LockedHint" type="b" access="read"/>
  </interface>
</node>""")

locked = False
bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


def manager_call(_bus, _sender, _path, _interface, method, _parameters, invocation):
    if method in ("GetSession", "GetSessionByPID"):
        invocation.return_value(GLib.Variant("(o)", (SESSION_PATH,)))
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def session_property(_bus, _sender, _path, _interface, name):
    return GLib.Variant("b", locked) if name == "LockedHint" else None


bus.register_object(MANAGER_PATH, INTERFACES.lookup_interface("org.freedesktop.login1.Manager"),
                    manager_call, None, None)
bus.register_object(SESSION_PATH, INTERFACES.lookup_interface("org.freedesktop.login1.Session"),
                    None, session_property, None)
owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", ("org.freedesktop.login1", 4)), GLib.VariantType("(u)"),
                      Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
if owned != 1:
    sys.exit("fake_logind: org.freedesktop.login1 is owned already")
print("ready", flush=True)

loop = GLib.MainLoop()


def command(channel, _condition):
    global locked
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    word = line.strip()
    if word in ("lock", "unlock"):
        locked = word == "lock"
        bus.emit_signal(None, SESSION_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                        GLib.Variant("(sa{sv}as)",
                                     ("org.freedesktop.login1.Session", {"LockedHint": GLib.Variant("b", locked)},
                                      [])))
    elif word in ("sleep", "wake"):
        bus.emit_signal(None, MANAGER_PATH, "org.freedesktop.login1.Manager", "PrepareForSleep",
                        GLib.Variant("(b)", (word == "sleep",)))
    else:
        print("unknown " + word, flush=True)
        return True
    bus.flush_sync(None)
    print("done", flush=True)
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  command)
loop.run()
