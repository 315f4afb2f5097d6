#!/usr/bin/python3
"""The settings portal of a desktop, reduced to one setting, on the session bus of the test.

usage: fake_settings_portal.py VALUE_FILE

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings.Read for
org.gnome.desktop.wm.preferences button-layout with the text in VALUE_FILE, wrapped twice in a
variant as xdg-desktop-portal's Read does. On SIGUSR1 it reads the file again and says so with
SettingChanged, as the portal does when the user changes the setting. Stops on SIGTERM.
"""

import signal
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"
GROUP = "org.gnome.desktop.wm.preferences"
KEY = "button-layout"


def main():
    value_file = sys.argv[1]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()

    def value():
        with open(value_file, encoding="utf-8") as file:
            return file.read().strip()

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        group, key = parameters.unpack()
        if method != "Read" or (group, key) != (GROUP, KEY):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
            return
        inner = GLib.Variant("v", GLib.Variant("s", value()))
        invocation.return_value(GLib.Variant("(v)", (inner,)))

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object(PATH, node.interfaces[0], on_call, None, None)

    def on_change():
        bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                        GLib.Variant("(ssv)", (GROUP, KEY, GLib.Variant("s", value()))))
        return GLib.SOURCE_CONTINUE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, on_change)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or GLib.SOURCE_REMOVE)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, None, None)
    loop.run()


if __name__ == "__main__":
    main()
