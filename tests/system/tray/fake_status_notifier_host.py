#!/usr/bin/env python3
"""A StatusNotifierWatcher and host, as a panel runs them, on the session bus of the environment.

Takes the watcher's name and prints one line for each thing a panel would act on:
  registered SERVICE      an item registered (and its owner is on the bus)
  unregistered SERVICE    its name left the bus
  title SERVICE TITLE     its title, on registration and at every NewTitle
  icon SERVICE W,W,...    the widths of its pixmaps, on registration and at every NewIcon
  menu SERVICE LABELS     its visible menu labels ("-" for a separator, joined by "|"), on
                          registration and at every LayoutUpdated and ItemsPropertiesUpdated
and, with --click LABEL given on a line of its standard input ("click Pause session"), sends the
menu's clicked event for the visible entry of that label, as a panel does when it is chosen.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
INTROSPECTION = f"""
<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = {}  # service -> (owner, menu path, [subscription ids])


def say(line):
    print(line, flush=True)


def get(service, path, interface, name):
    reply = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (interface, name)), GLib.VariantType("(v)"),
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_entries(service, menu_path):
    reply = bus.call_sync(service, menu_path, MENU, "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, children) = reply.unpack()
    entries = []
    for child_id, props, _ in children:
        if not props.get("visible", True):
            continue
        label = "-" if props.get("type") == "separator" else props.get("label", "")
        entries.append((child_id, label, props.get("enabled", True)))
    return entries


def report_title(service):
    say(f"title {service} {get(service, '/StatusNotifierItem', ITEM, 'Title')}")


def report_icon(service):
    pixmaps = get(service, "/StatusNotifierItem", ITEM, "IconPixmap")
    for width, height, data in pixmaps:
        if width <= 0 or height != width or len(data) != width * height * 4:
            say(f"bad-pixmap {service} {width}x{height} {len(data)} bytes")
    say(f"icon {service} " + ",".join(str(width) for width, _, _ in pixmaps))


def report_menu(service):
    entries = menu_entries(service, items[service][1])
    say(f"menu {service} " + "|".join(label for _, label, _ in entries))


def on_item_signal(_conn, sender, _path, interface, signal, _params, service):
    if service not in items or items[service][0] != sender:
        return
    try:
        if signal == "NewTitle":
            report_title(service)
        elif signal == "NewIcon":
            report_icon(service)
        elif signal in ("LayoutUpdated", "ItemsPropertiesUpdated"):
            report_menu(service)
    except GLib.Error as error:
        say(f"error {service} {signal}: {error.message}")


def forget(service):
    owner, _, subscriptions = items.pop(service)
    for subscription in subscriptions:
        bus.signal_unsubscribe(subscription)
    say(f"unregistered {service}")
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemUnregistered",
                    GLib.Variant("(s)", (service,)))


def register(service, sender):
    if service.startswith("/"):
        return  # items offered by path are not what Kestrow does; a real watcher takes them
    owner = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetNameOwner", GLib.Variant("(s)", (service,)), GLib.VariantType("(s)"),
                          Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    if service in items:
        forget(service)
    menu_path = get(service, "/StatusNotifierItem", ITEM, "Menu")
    subscriptions = [
        bus.signal_subscribe(owner, ITEM, None, "/StatusNotifierItem", None, Gio.DBusSignalFlags.NONE,
                             on_item_signal, service),
        bus.signal_subscribe(owner, MENU, None, menu_path, None, Gio.DBusSignalFlags.NONE,
                             on_item_signal, service),
    ]
    items[service] = (owner, menu_path, subscriptions)
    say(f"registered {service}")
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                    GLib.Variant("(s)", (service,)))
    report_title(service)
    report_icon(service)
    report_menu(service)


def on_call(_conn, sender, _path, _interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        invocation.return_value(None)
        try:
            register(params.unpack()[0], sender)
        except GLib.Error as error:
            say(f"error register: {error.message}")
    elif method == "RegisterStatusNotifierHost":
        invocation.return_value(None)


def on_get(_conn, _sender, _path, _interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_owner_changed(_conn, _sender, _path, _interface, _signal, params, _data):
    name, _old, new = params.unpack()
    if name in items and not new:
        forget(name)


def on_stdin(channel, _condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.strip().split(" ", 1)
    if len(words) == 2 and words[0] == "click":
        for service, (_, menu_path, _) in list(items.items()):
            for entry_id, label, enabled in menu_entries(service, menu_path):
                if label == words[1] and enabled:
                    bus.call_sync(service, menu_path, MENU, "Event",
                                  GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)),
                                  None, Gio.DBusCallFlags.NONE, 5000, None)
                    say(f"clicked {service} {label}")
    elif words[0] == "activate":
        for service in items:
            bus.call_sync(service, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (0, 0)),
                          None, Gio.DBusCallFlags.NONE, 5000, None)
            say(f"activated {service}")
    return True


node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                     "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, on_owner_changed, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                               lambda *_: say("watcher ready"), lambda *_: (say("watcher name lost"), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
loop.run()
