"""Reads, as a screen reader does through AT-SPI, the names that the running
pelvaro gives its text views, and checks that each carries its page's name.
Exits 0 once all four are found, 1 if they are not within the time given."""
import sys
import time

import pyatspi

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
    while time.monotonic() < deadline:
        names = text_view_names()
        if WANTED <= names:
            print("screen reader names: " + ", ".join(sorted(WANTED)))
            return 0
        time.sleep(0.2)
    print("screen reader names: wanted %s, found %s" % (sorted(WANTED), sorted(names)), file=sys.stderr)
    return 1


sys.exit(main())
