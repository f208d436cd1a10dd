"""Reads, as a screen reader does through AT-SPI, the names that the running
pelvaro gives its text views, and checks that each carries its page's name.
Exits 0 once all four are found, 1 if they are not within the time given."""
import sys
import time

import pyatspi
from gi.repository import GLib

WANTED = {"Log", "ZVEI", "FMS", "POCSAG"}


def text_view_names():
    names = set()
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "pelvaro":
            continue
        for view in pyatspi.findAllDescendants(app, lambda o: o.getRole() == pyatspi.ROLE_TEXT):
            names.add(view.name)
    return names


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    names = set()
    trouble = ""
    while time.monotonic() < deadline:
        try:
            names = text_view_names()
        except GLib.GError as error:
            # The program's tree changed during the walk: an object listed a
            # moment before, such as a prompt that has just closed, is gone. A
            # screen reader reads the tree as it is now, and so does the next walk.
            names = set()
            trouble = "; a walk met: %s" % error.message
        if WANTED <= names:
            print("screen reader names: " + ", ".join(sorted(WANTED)))
            return 0
        time.sleep(0.2)
    print("screen reader names: wanted %s, found %s%s" % (sorted(WANTED), sorted(names), trouble), file=sys.stderr)
    return 1


sys.exit(main())
