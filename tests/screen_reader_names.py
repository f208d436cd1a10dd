"""Reads, as a screen reader does through AT-SPI, the names that the running
pelvaro gives its text views and its tab row, and checks that each view
carries its page's name and the tab row its own. Exits 0 once all five are
found, 1 if they are not within the time given."""
import sys
import time

import pyatspi
from gi.repository import GLib

WANTED = {"text Log", "text ZVEI", "text FMS", "text POCSAG", "page tab list Seiten"}
ROLES = {pyatspi.ROLE_TEXT: "text", pyatspi.ROLE_PAGE_TAB_LIST: "page tab list"}


def named_objects():
    """Each text view and tab row of pelvaro's, as "ROLE NAME"."""
    names = set()
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "pelvaro":
            continue
        for found in pyatspi.findAllDescendants(app, lambda o: o.getRole() in ROLES):
            names.add("%s %s" % (ROLES[found.getRole()], found.name))
    return names


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    names = set()
    trouble = ""
    while time.monotonic() < deadline:
        try:
            names = named_objects()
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
