"""The end of `make test`: the ctest tests that reported themselves skipped,
each with its reason (the last line of its output that says so), read from
the JUnit files that each tree's ctest run wrote; and, where packages are
missing, the one command that installs them.

    python3 .ci/skip-summary.py MISSING_PACKAGES JUNIT_FILE...
"""

import os
import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    said = [line for line in lines if "skip" in line.lower()]
    return (said or lines or ["no reason given"])[-1]


def skipped(path):
    tree = os.path.basename(os.path.dirname(os.path.abspath(path)))
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        if case.find("skipped") is not None:
            yield tree, case.get("name"), reason(case.findtext("system-out"))


def main(missing, paths):
    found = [row for path in paths if os.path.exists(path) for row in skipped(path)]
    if found:
        tests = "test" if len(found) == 1 else "tests"
        print(f"make test: {len(found)} {tests} reported themselves skipped:")
        for tree, name, why in found:
            print(f"  {tree}/{name}: {why}")
    else:
        print("make test: no test was skipped")
    if missing.strip():
        print(f"make test: packages it needs are missing: {missing.strip()}")
        print(f"  install them with: sudo apt-get install {missing.strip()}")
    elif found:
        print("  (every package that .ci/install-deps lists is installed)")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
