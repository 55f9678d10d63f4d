#!/usr/bin/env python3
"""Prints, for each test of the last CTest run that did not pass, the lines
that say why and the end of its output, so that a log read from its end
shows the cause as well as the names."""
import re
import sys

MARKERS = re.compile(r"FAIL!|Loc: |Failure|Expected|Which is|Value of|Actual|error|Timeout|Segmentation|Aborted|"
                     r"Subprocess|Exception|missing ")
MAX_MARKED = 40
TAIL = 15


def blocks(text):
    """(name, output lines, status line) of each test in the log."""
    for part in re.split(r"\n(?=\d+/\d+ Testing: )", text):
        head = re.match(r"\d+/\d+ Testing: (.+)", part)
        if not head:
            continue
        out = re.search(r"\nOutput:\n-+\n(.*?)<end of output>", part, re.S)
        status = re.search(r"\nTest (Passed|Failed|Not Run)[^\n]*", part)
        yield head.group(1).strip(), (out.group(1) if out else "").splitlines(), \
            status.group(0).strip() if status else "no status (cut off or timed out)"


def main(path):
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError as e:
        print(f"show-failures: cannot read {path}: {e}")
        return
    for name, lines, status in blocks(text):
        if status == "Test Passed.":
            continue
        print(f"==== {name}: {status}")
        marked = [line for line in lines if MARKERS.search(line)]
        for line in marked[:MAX_MARKED]:
            print("  " + line)
        if len(marked) > MAX_MARKED:
            print(f"  ... {len(marked) - MAX_MARKED} more")
        print("  -- end of its output:")
        for line in lines[-TAIL:]:
            print("  " + line)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Testing/Temporary/LastTest.log")
