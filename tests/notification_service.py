"""A stand-in for the desktop's notification service, on the session bus
that DBUS_SESSION_BUS_ADDRESS names: owns org.freedesktop.Notifications and
prints one line for each call, fields separated by tabs, with backslash,
tab and line feed escaped:
    Notify <id given> <replaces_id> <app_name> <summary> <body> <urgency> <seconds> <actions>
<seconds> is when the call came, on the system's monotonic clock
(CLOCK_MONOTONIC), which the tests read too; <actions> the action keys and
names, joined by commas.
    CloseNotification <id>
    GetCapabilities 0
Options:
    --no-name            only connect, so that the bus has no such service
    --never-serve        as a program that the bus started for the service
                         but which never takes its name: only connect, read
                         no input, print nothing
    --answer-after S     answer each Notify S seconds after it came
    --never-answer       never answer a Notify
    --markup             offer body-markup
    --refuse-close       answer each CloseNotification with an error, as a
                         service does for a notification already gone
    --screen-reader      own org.a11y.Bus too, with org.a11y.Status's
                         ScreenReaderEnabled and IsEnabled, at first false
Commands on its input, one a line, each answered by a line once done:
    invoke <id>          emits ActionInvoked <id> "default"; "ActionInvoked <id>"
    set <property> <0|1> sets that property of org.a11y.Status; "PropertySet <0|1>"
Prints "ready" once it serves; ends when its input or the bus closes."""
import os
import sys
import time

from gi.repository import Gio, GLib

# The interface the quiet service of the window tests serves as well.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "notification_interface.xml")) as interface:
    INTERFACE = interface.read()
A11Y_INTERFACE = """
<node>
  <interface name="org.a11y.Status">
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
    <property name="IsEnabled" type="b" access="readwrite"/>
  </interface>
</node>
"""
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
NOTIFICATIONS = "org.freedesktop.Notifications"
A11Y_PATH = "/org/a11y/bus"
A11Y_STATUS = "org.a11y.Status"

options = sys.argv[1:]
loop = GLib.MainLoop()
last_id = 0
a11y_status = {"ScreenReaderEnabled": False, "IsEnabled": False}
unanswered = []  # calls never answered, kept so that they stay unanswered


def option_value(name):
    return float(options[options.index(name) + 1]) if name in options else None


answer_after = option_value("--answer-after")
never_answer = "--never-answer" in options
capabilities = ["body", "actions"] + (["body-markup"] if "--markup" in options else [])


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def record(*fields):
    print("\t".join(escaped(str(field)) for field in fields), flush=True)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "GetCapabilities":
        record("GetCapabilities", 0)
        invocation.return_value(GLib.Variant("(as)", (capabilities,)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "pelvaro tests", "1", "1.2")))
    elif method == "Notify":
        app_name, replaces_id, _icon, summary, body, actions, hints, _timeout = parameters.unpack()
        given = replaces_id
        if given == 0:
            last_id += 1
            given = last_id
        record("Notify", given, replaces_id, app_name, summary, body, hints.get("urgency", ""),
               "%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC), ",".join(actions))
        answer = GLib.Variant("(u)", (given,))
        if never_answer:
            unanswered.append(invocation)
        elif answer_after is not None:
            GLib.timeout_add(int(answer_after * 1000), lambda: invocation.return_value(answer) and False)
        else:
            invocation.return_value(answer)
    elif method == "CloseNotification":
        (closed,) = parameters.unpack()
        record("CloseNotification", closed)
        if "--refuse-close" in options:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", "no such notification")
            return
        invocation.return_value(None)
        connection.emit_signal(None, path, interface, "NotificationClosed", GLib.Variant("(uu)", (closed, 3)))


def on_get_property(connection, sender, path, interface, name):
    return GLib.Variant("b", a11y_status[name])


def set_a11y_status(connection, name, enabled):
    a11y_status[name] = enabled
    changed = GLib.Variant("(sa{sv}as)", (A11Y_STATUS, {name: GLib.Variant("b", enabled)}, []))
    connection.emit_signal(None, A11Y_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged", changed)
    connection.flush_sync(None)
    record("PropertySet", int(enabled))


def on_command(connection, line):
    words = line.split()
    if words[:1] == ["invoke"]:
        notification = int(words[1])
        connection.emit_signal(None, NOTIFICATIONS_PATH, NOTIFICATIONS, "ActionInvoked",
                               GLib.Variant("(us)", (notification, "default")))
        connection.flush_sync(None)
        record("ActionInvoked", notification)
    elif words[:1] == ["set"]:
        set_a11y_status(connection, words[1], words[2] == "1")


def watch_input(connection):
    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        on_command(connection, line)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)


def own(connection, name, then):
    Gio.bus_own_name_on_connection(connection, name, Gio.BusNameOwnerFlags.NONE, then, lambda *_: loop.quit())


def main():
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    connection.connect("closed", lambda *_: loop.quit())
    if "--never-serve" in options:
        loop.run()
        return 0
    watch_input(connection)
    if "--no-name" in options:
        print("ready", flush=True)
        loop.run()
        return 0
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object(NOTIFICATIONS_PATH, node.interfaces[0], on_call, None, None)

    def ready(*_):
        print("ready", flush=True)

    if "--screen-reader" in options:
        a11y = Gio.DBusNodeInfo.new_for_xml(A11Y_INTERFACE)
        connection.register_object(A11Y_PATH, a11y.interfaces[0], None, on_get_property, None)
        own(connection, "org.a11y.Bus", lambda *_: own(connection, NOTIFICATIONS, ready))
    else:
        own(connection, NOTIFICATIONS, ready)
    loop.run()
    return 0


sys.exit(main())
