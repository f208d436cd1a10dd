"""Checks what the screen reader Orca says while pelvaro shows alarms.

Runs inside a display and a session bus of its own (screen_reader_speech.sh):
starts the accessibility bus, a speech server with its dummy output and Orca,
whose debug log records each text it speaks; a loopback server of its own,
and the real pelvaro connected to it. A scenario then puts the focus where an
operator would, with real clicks and keys, sends lines, and waits for what
Orca says. Orca's log comes through a pseudo-terminal, which makes it write
each line at once; it is judged after Orca has ended and all of it is read.

  python3 screen_reader_speech.py PROGRAM SCENARIO LIB_SH

Exit status 0 when Orca said what the scenario expects, 1 when not.
"""
import os
import pty
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM, SCENARIO, LIB_SH = sys.argv[1:4]
# An entry of the debug log for a text spoken: "SPEECH OUTPUT: 'text'", and
# the voice's settings after it. A text of several lines (a notification's
# body) goes on in lines of CONTINUED's indent.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?(?:\[?\{.*\}\]?)?$", re.DOTALL)
SPEECH_START = "SPEECH OUTPUT: '"
CONTINUED = " " * 18
# Long enough for a busy machine; each wait ends as soon as its line is there.
WAIT_SECONDS = 60
NOTIFICATION_DAEMON = "/usr/lib/notification-daemon/notification-daemon"
# Alarms a second apart, as a busy channel sends them.
ALARM_GAP_SECONDS = 1.0


class Failure(Exception):
    pass


class Skipped(Exception):
    """What the scenario needs is not installed."""


def deadline_passed(deadline, what):
    if time.monotonic() > deadline:
        raise Failure("waited %d s for %s" % (WAIT_SECONDS, what))


class Children:
    """The processes the test started, ended in reverse order at the end."""

    def __init__(self):
        self.started = []

    def start(self, argv, **options):
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, **options)
        self.started.append(child)
        return child

    def end(self, child):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()

    def end_all(self):
        for child in reversed(self.started):
            self.end(child)


class OrcaLog:
    """Orca's debug log, read line by line from the pseudo-terminal it writes to."""

    def __init__(self, master):
        self.master = master
        self.lines = []
        self.ended = False
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the terminal's last writer has gone
                chunk = b""
            if not chunk:
                break
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.changed:
                self.lines.extend(line.decode("utf-8", "replace").rstrip("\r") for line in complete)
                self.changed.notify_all()
        with self.changed:
            self.ended = True
            self.changed.notify_all()

    def speech(self):
        """Each text spoken so far, in order."""
        return [text for _, text in self.speech_entries()]

    def speech_entries(self):
        """The index of the line that starts each text spoken, and the text,
        its lines joined."""
        with self.changed:
            lines = list(self.lines)
        entries = []
        for index, line in enumerate(lines):
            if SPEECH_START not in line:
                continue
            entry = [line]
            following = index + 1
            while (following < len(lines) and lines[following].startswith(CONTINUED)
                   and SPEECH_START not in lines[following]):
                entry.append(lines[following][len(CONTINUED):])
                following += 1
            whole = "\n".join(entry)
            found = SPOKEN.search(whole)
            entries.append((index, found.group(1) if found else whole.split(SPEECH_START, 1)[1]))
        return entries

    def wait_for_speech(self, wanted, after=0):
        """Waits until Orca has said something that contains `wanted`, after
        its first `after` texts; returns the number of texts then."""
        deadline = time.monotonic() + WAIT_SECONDS
        with self.changed:
            while True:
                spoken = self.speech()
                for index in range(after, len(spoken)):
                    if wanted in spoken[index]:
                        return index + 1
                if self.ended:
                    raise Failure("Orca ended before saying %r" % wanted)
                deadline_passed(deadline, "Orca to say %r" % wanted)
                self.changed.wait(1)

    def line_count(self):
        with self.changed:
            return len(self.lines)

    def spoken_before(self, line):
        """The number of texts spoken before the log's line `line`."""
        return sum(1 for index, _ in self.speech_entries() if index < line)

    def wait_for_line(self, wanted, after):
        """Waits for a line of the log after its first `after` that contains
        `wanted`; returns its index."""
        deadline = time.monotonic() + WAIT_SECONDS
        with self.changed:
            while True:
                for index in range(after, len(self.lines)):
                    if wanted in self.lines[index]:
                        return index
                if self.ended:
                    raise Failure("Orca ended before logging %r" % wanted)
                deadline_passed(deadline, "Orca to log %r" % wanted)
                self.changed.wait(1)

    def wait_for_end(self):
        with self.changed:
            while not self.ended:
                self.changed.wait(1)


class LoopbackServer:
    """The brenvad server's part: accepts pelvaro and sends it lines."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.client = None

    def wait_for_client(self):
        self.listener.settimeout(WAIT_SECONDS)
        self.client, _ = self.listener.accept()

    def send(self, text):
        self.client.sendall(text.encode("latin-1"))

    def close(self):
        for sock in (self.client, self.listener):
            if sock:
                sock.close()


def shell(command, *arguments):
    """Runs one of lib.sh's functions; returns what it prints."""
    result = subprocess.run(["bash", "-c", '. "$0"; ' + command, LIB_SH, *arguments],
                            stdout=subprocess.PIPE, check=True, text=True)
    return result.stdout.strip()


def hex_of(text):
    return text.encode("latin-1").hex().upper()


class Session:
    """Orca, pelvaro and the server, on this display and session bus."""

    def __init__(self, children):
        self.children = children
        self.home = tempfile.mkdtemp(prefix="pelvaro-orca.")
        self.log = None
        self.server = LoopbackServer()
        self.pelvaro = None
        self.window = None

    def start(self):
        """Starts the accessibility bus, the speech server and Orca, and waits
        until Orca says it runs."""
        # Each session's speech server and settings are its own.
        os.environ.update(HOME=self.home, XDG_CONFIG_HOME=self.home + "/config",
                          XDG_DATA_HOME=self.home + "/data", XDG_CACHE_HOME=self.home + "/cache",
                          XDG_RUNTIME_DIR=self.home + "/run")
        os.makedirs(self.home + "/run", mode=0o700)
        self.share_environment_with_bus()
        speechd = self.home + "/config/speech-dispatcher"
        os.makedirs(speechd)
        with open(speechd + "/speechd.conf", "w") as conf:
            # The dummy output speaks nothing, and needs no sound device
            # through libao.
            conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"],
                       check=True)
        self.children.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.children.start(["speech-dispatcher", "--run-single", "--timeout", "0"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        master, terminal = pty.openpty()
        self.orca = self.children.start(["orca", "--debug-file=/dev/stdout", "-u", self.home + "/orca"],
                                        stdout=terminal, stderr=terminal)
        os.close(terminal)
        self.log = OrcaLog(master)
        self.log.wait_for_speech("Screen reader on")

    def share_environment_with_bus(self):
        """Gives the services that the session bus starts on demand, the
        settings service among them, this session's home: otherwise it keeps
        the settings in the home the bus was started in, where neither the
        accessibility bus nor the programs here read them, and which every
        parallel run and the machine's own user share."""
        from gi.repository import Gio, GLib
        names = ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR")
        Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "UpdateActivationEnvironment",
            GLib.Variant("(a{ss})", ({name: os.environ[name] for name in names},)), None,
            Gio.DBusCallFlags.NONE, -1, None)

    def open_pelvaro(self):
        """Starts pelvaro, answers its prompts and waits for the connection."""
        self.pelvaro = self.children.start([PROGRAM], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid = str(self.pelvaro.pid)
        address = shell('wait_for_prompt 60 "$1"', pid)
        shell('answer_prompt "$1"', address)
        port = shell('wait_for_prompt 60 "$1" "$2"', pid, address)
        shell('answer_prompt "$1" "$2"', port, str(self.server.port))
        self.server.wait_for_client()
        self.window = shell('wait_for_main_window 60 "$1"', pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True)

    def click(self, accessible):
        """Clicks the middle of `accessible`, as a hand on the mouse does."""
        import pyatspi
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "1"], check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", "--delay", "60", name], check=True)

    def find(self, role, name):
        """pelvaro's object of `role` called `name`, once it is there."""
        import pyatspi
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "pelvaro":
                    found = pyatspi.findDescendant(app, lambda o: o.getRole() == role and o.name == name)
                    if found is not None:
                        return found
            deadline_passed(deadline, "pelvaro's %s %r" % (role, name))
            time.sleep(0.2)

    def focus_view(self, page, view, first_line, shown):
        """Turns to `page`, sends `first_line`, and once the text view `view`
        shows `shown`, clicks on its first line and puts the caret at the end
        with Ctrl+End, as an operator does; returns the number of texts spoken
        once Orca has said the end's empty line."""
        import pyatspi
        if page:
            mark = self.log_mark()
            self.click(self.find(pyatspi.ROLE_PAGE_TAB, page))
            self.log.wait_for_speech(page + " page tab", mark)
        text = self.find(pyatspi.ROLE_TEXT, view).queryText()
        self.server.send(first_line)
        deadline = time.monotonic() + WAIT_SECONDS
        while shown not in text.getText(0, -1):
            deadline_passed(deadline, "the view %s to show %r" % (view, shown))
            time.sleep(0.1)
        box = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box[0] + 1), str(box[1] + box[3] // 2),
                        "click", "1"], check=True)
        lines = self.log.line_count()
        self.key("ctrl+End")
        pressed = self.log.wait_for_line("PROCESS ATSPI_KEY_PRESSED_EVENT: 'End'", lines)
        return self.log.wait_for_speech("blank", self.log.spoken_before(pressed))

    def start_notification_service(self):
        """Starts the desktop's notification service and waits until it owns
        its name on the session bus."""
        from gi.repository import Gio, GLib
        if not os.access(NOTIFICATION_DAEMON, os.X_OK):
            raise Skipped("%s is not installed (scripts/install-deps.sh test-run installs it)"
                          % NOTIFICATION_DAEMON)
        self.children.start([NOTIFICATION_DAEMON], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        deadline = time.monotonic() + WAIT_SECONDS
        while not bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", GLib.Variant("(s)", ("org.freedesktop.Notifications",)),
                                None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]:
            deadline_passed(deadline, "the notification service")
            time.sleep(0.1)

    def screen_reader_status(self):
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "GetAll",
                              GLib.Variant("(s)", ("org.a11y.Status",)), None, Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    def log_mark(self):
        return len(self.log.speech())

    def finish(self):
        """Ends Orca and returns all it said."""
        self.children.end(self.orca)
        self.log.wait_for_end()
        return self.log.speech()

    def close(self):
        self.server.close()
        shutil.rmtree(self.home, ignore_errors=True)


def zvei_line(time_of_day, loop, words):
    return "300:%s:1:%s:Alarm:%s\n" % (time_of_day, loop, hex_of(words))


def expect_spoken(spoken, blocks):
    """Each block's texts, in the order of the blocks, and no "blank"."""
    problems = []
    if "blank" in spoken:
        problems.append('"blank" was spoken')
    position = 0
    for texts in blocks:
        for text in texts:
            found = next((i for i in range(position, len(spoken)) if text in spoken[i]), None)
            if found is None:
                problems.append("not spoken (in order): %r" % text)
        later = [i for i in range(position, len(spoken)) if any(t in spoken[i] for t in texts)]
        if later:
            position = max(later)
    if problems:
        raise Failure("; ".join(problems))


def scenario_followed_zvei_view(session):
    """Two alarms arrive in the focused ZVEI view at its end."""
    session.open_pelvaro()
    mark = session.focus_view("ZVEI", "ZVEI", zvei_line("10.00.00", "11111", "Probealarm Wache 1"),
                              "Probealarm Wache 1")
    alarms = [("10.00.05", "25176", "Brandmeldeanlage Grundschule S\u00fcd, Rauchentwicklung"),
              ("10.00.06", "25177", "Verkehrsunfall B 27, eingeklemmte Person")]
    expected = []
    for time_of_day, loop, words in alarms:
        session.server.send(zvei_line(time_of_day, loop, words))
        first_line = "Zeit: %s, Kanal: 1, Schleife: %s, Typ: Alarm" % (time_of_day, loop)
        session.log.wait_for_speech(words, mark)
        expected.append([words, first_line])
    return mark, expected


def scenario_followed_log_view(session):
    """A failure report and a server line arrive in the focused Log view."""
    session.open_pelvaro()
    mark = session.focus_view(None, "Log", "205:Kanal 1 bereit\n", "Kanal 1 bereit")
    lines = [("101:Leitung 3:Netzteil gestoert\n", ["FAIL:", "101, Leitung 3, Netzteil gestoert, "]),
             ("205:Kanal 3 bereit\n", ["205:Kanal 3 bereit"])]
    expected = []
    for line, texts in lines:
        session.server.send(line)
        session.log.wait_for_speech(texts[-1], mark)
        expected.append(texts)
    return mark, expected


# A window of the test's own, in the place of the dispatch program that has
# the operator's focus: it prints its X window's number once the X server has
# mapped it, when it can take the focus.
OTHER_WINDOW = r"""
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, Gtk
window = Gtk.Window(title="Einsatzleitrechner")
window.set_default_size(300, 200)
window.connect("map-event", lambda w, e: print(w.get_window().get_xid(), flush=True))
window.show_all()
Gtk.main()
"""


def scenario_notified_elsewhere(session):
    """Two alarms a second apart while another window has the focus: each is
    spoken through a notification of its own, words first."""
    session.start_notification_service()
    session.open_pelvaro()
    other = session.children.start([sys.executable, "-c", OTHER_WINDOW], stdout=subprocess.PIPE, text=True)
    xid = other.stdout.readline().strip()
    if not xid:
        raise Failure("the other window did not open")
    lines = session.log.line_count()
    subprocess.run(["xdotool", "windowfocus", "--sync", xid], check=True)
    # Pelvaro tells Orca that its window is no longer active once it has
    # taken the focus's loss in.
    session.log.wait_for_line("window:deactivate for [frame | brenvad Pelvaro]", lines)
    # What the desktop tells programs of the screen reader, by which pelvaro
    # decides to send each alarm as a new notification.
    print("Accessibility bus before the alarms: %s" % session.screen_reader_status())
    mark = session.log_mark()
    alarms = [("10.00.05", "25176", "Brandmeldeanlage Grundschule S\u00fcd, Rauchentwicklung"),
              ("10.00.06", "25177", "Verkehrsunfall B 27, eingeklemmte Person")]
    expected = []
    sent = None
    for time_of_day, loop, words in alarms:
        if sent is not None:
            # The pace of the alarms: the one before has been spoken.
            time.sleep(max(0.0, sent + ALARM_GAP_SECONDS - time.monotonic()))
        sent = time.monotonic()
        session.server.send(zvei_line(time_of_day, loop, words))
        session.log.wait_for_speech("Notification ZVEI " + words, mark)
        expected.append(["Notification ZVEI %s\nZeit: %s, Kanal: 1, Schleife: %s, Typ: Alarm"
                         % (words, time_of_day, loop)])
    return mark, expected


# Each scenario opens pelvaro, acts, and returns the number of texts Orca had
# said before it and, block by block, the texts it must say after. One that
# needs more of the desktop starts it through session.children, as
# notified-elsewhere does notification-daemon, whose windows Orca reads, and
# raises Skipped where it is missing; tests/CMakeLists.txt lists the
# scenarios that CTest runs.
SCENARIOS = {
    "followed-zvei-view": scenario_followed_zvei_view,
    "followed-log-view": scenario_followed_log_view,
    "notified-elsewhere": scenario_notified_elsewhere,
}


def main():
    children = Children()
    session = None
    try:
        session = Session(children)
        session.start()
        mark, expected = SCENARIOS[SCENARIO](session)
        spoken = session.finish()[mark:]
        print("Orca said: " + " | ".join(spoken))
        expect_spoken(spoken, expected)
        return 0
    except Skipped as reason:
        print("skipped: %s" % reason)
        return 77
    except Failure as failure:
        print("screen reader speech, %s: %s" % (SCENARIO, failure), file=sys.stderr)
        log = session.log if session else None
        if log:
            print("Orca said: " + " | ".join(log.speech()), file=sys.stderr)
        return 1
    finally:
        children.end_all()
        if session:
            session.close()


sys.exit(main())
