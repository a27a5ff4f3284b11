#!/usr/bin/python3
"""Reads one program's accessibility tree over AT-SPI, as a screen reader
such as Orca does (pyatspi), and writes it to a file, one object a line:

    depth TAB role TAB name TAB has-text TAB text TAB caret

has-text is 1 for an object with the text interface, whose whole text and
caret offset follow; else 0 and two empty fields. Tabs, line breaks and
backslashes inside texts are written as \\t, \\n, \\r and \\\\.

    read_tree.py PID OUTPUT WINDOW-NAME

waits up to 20 s for the program with process id PID to show a window
named WINDOW-NAME on the accessibility bus. Exit status 0 when written,
1 when the window did not appear.
"""

import sys
import time

import pyatspi


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


def find_window(pid, name):
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.get_process_id() != pid:
            continue
        for window in application:
            if window is not None and window.name == name:
                return window
    return None


def walk(accessible, depth, lines):
    fields = [str(depth), accessible.getRoleName(), escape(accessible.name or "")]
    try:
        text = accessible.queryText()
        fields += ["1", escape(text.getText(0, -1)), str(text.caretOffset)]
    except NotImplementedError:
        fields += ["0", "", ""]
    lines.append("\t".join(fields))
    for child in accessible:
        if child is not None:
            walk(child, depth + 1, lines)


def main():
    pid, output, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    deadline = time.monotonic() + 20
    window = find_window(pid, name)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.1)
        window = find_window(pid, name)
    if window is None:
        print(f"no window named {name!r} of process {pid} on the accessibility bus",
              file=sys.stderr)
        return 1
    lines = []
    walk(window, 0, lines)
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
