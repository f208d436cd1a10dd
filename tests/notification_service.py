"""A stand-in for the desktop's notification service, on the session bus
that DBUS_SESSION_BUS_ADDRESS names: owns org.freedesktop.Notifications and
prints one line for each call, fields separated by tabs, with backslash,
tab and line feed escaped:
    Notify <id given> <replaces_id> <app_name> <summary> <body> <urgency> <seconds>
<seconds> is when the call came, on the system's monotonic clock
(CLOCK_MONOTONIC), which the tests read too.
    CloseNotification <id>
With --no-name it only connects, so that the bus has no such service. Prints
"ready" once it serves; ends when its input or the bus closes."""
import sys
import time

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""
loop = GLib.MainLoop()
last_id = 0


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def record(*fields):
    print("\t".join(escaped(str(field)) for field in fields), flush=True)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "pelvaro tests", "1", "1.2")))
    elif method == "Notify":
        app_name, replaces_id, _icon, summary, body, _actions, hints, _timeout = parameters.unpack()
        given = replaces_id
        if given == 0:
            last_id += 1
            given = last_id
        record("Notify", given, replaces_id, app_name, summary, body, hints.get("urgency", ""),
               "%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC))
        invocation.return_value(GLib.Variant("(u)", (given,)))
    elif method == "CloseNotification":
        (closed,) = parameters.unpack()
        record("CloseNotification", closed)
        invocation.return_value(None)
        connection.emit_signal(None, path, interface, "NotificationClosed", GLib.Variant("(uu)", (closed, 3)))


def main():
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    connection.connect("closed", lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, lambda *_: loop.quit())
    if "--no-name" in sys.argv[1:]:
        print("ready", flush=True)
        loop.run()
        return 0
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(connection, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                                   acquired, lambda *_: loop.quit())
    loop.run()
    return 0


sys.exit(main())
