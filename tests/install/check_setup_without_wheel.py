#!/usr/bin/env python3
"""python/setup.py in an interpreter without the wheel package (as pip
install --no-build-isolation runs it with any Python but Debian's): it must
stop with a message that names what is missing and which interpreter the
offline build needs, not a bare ModuleNotFoundError.

  check_setup_without_wheel.py SOURCE_DIR
"""
import runpy
import sys
from pathlib import Path

setup_py = Path(sys.argv[1]) / "python" / "setup.py"
try:
    import setuptools  # noqa: F401
except ImportError:
    print(f"SKIP: {sys.executable} has no setuptools")
    sys.exit(77)
# An import of any of these now fails, as where they are not installed.
for name in ("wheel", "wheel.bdist_wheel", "setuptools.command.bdist_wheel"):
    sys.modules[name] = None
sys.argv = [str(setup_py), "--version"]
try:
    runpy.run_path(str(setup_py), run_name="__main__")
except SystemExit as stop:
    message = str(stop.code)
    for words in (sys.executable, "has no 'wheel' package", "--no-build-isolation",
                  "/usr/bin/python3", "python3-wheel"):
        if words not in message:
            print(f"FAIL: the message lacks {words!r}: {message}")
            sys.exit(1)
    print("OK:", message)
    sys.exit(0)
except ImportError as error:
    print(f"FAIL: a bare import error: {error!r}")
    sys.exit(1)
print("FAIL: setup.py ran without wheel")
sys.exit(1)
