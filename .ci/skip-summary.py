"""The end of `make test`: the ctest tests that reported themselves skipped,
each with its reason (the last line of its output that says so), read from
the JUnit files that each tree's ctest run wrote; and, where packages are
missing, the one command that installs them.

    python3 .ci/skip-summary.py [--label "make check"] MISSING_PACKAGES JUNIT_FILE...

The label (default "make test") starts each line of the summary.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    """Why a test skipped itself: GoogleTest's message, the lines between its
    "FILE:LINE: Skipped" and its "[  SKIPPED ]" line; else the last line of
    a script that says it skipped (not GoogleTest's summary lines)."""
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    for i, line in enumerate(lines):
        if line == "Skipped" or line.endswith(": Skipped"):
            message = []
            for after in lines[i + 1:]:
                if after.startswith("[  SKIPPED ]"):
                    break
                message.append(after)
            if message:
                return " ".join(message)
    said = [line for line in lines if "skip" in line.lower() and not line.startswith("[")]
    return (said or lines or ["no reason given"])[-1]


def skipped(path):
    tree = os.path.basename(os.path.dirname(os.path.abspath(path)))
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        if case.find("skipped") is not None:
            yield tree, case.get("name"), reason(case.findtext("system-out"))


def main(missing, paths, label="make test"):
    found = [row for path in paths if os.path.exists(path) for row in skipped(path)]
    if found:
        tests = "test reported itself" if len(found) == 1 else "tests reported themselves"
        print(f"{label}: {len(found)} {tests} skipped:")
        for tree, name, why in found:
            print(f"  {tree}/{name}: {why}")
    else:
        print(f"{label}: no test was skipped")
    if missing.strip():
        print(f"{label}: packages it needs are missing: {missing.strip()}")
        print(f"  install them with: sudo apt-get install {missing.strip()}")
    elif found:
        print("  (every package that .ci/install-deps lists is installed)")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    label = "make test"
    if arguments[:1] == ["--label"]:
        label, arguments = arguments[1], arguments[2:]
    main(arguments[0], arguments[1:], label)
