"""The build of the wheel: libdorvel compiled with CMake from the source tree
around this folder and copied into the package, with the licence beside it.
The version is the C header's (DORVEL_VERSION_STRING), the one place that
the library, this package and the JavaScript module all take it from.

CMAKE names the cmake program (default: cmake on the PATH);
CMAKE_BUILD_PARALLEL_LEVEL the number of compile jobs."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

try:
    from setuptools.command.bdist_wheel import bdist_wheel  # setuptools 70.1 and later
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel
    except ImportError:
        # Offline (--no-build-isolation) the build uses the interpreter's own
        # packages: say which one lacks what, and where both are.
        sys.exit(f"dorvel: {sys.executable} has no 'wheel' package, which building dorvel "
                 "needs beside setuptools: `pip install --no-build-isolation` builds with the "
                 "interpreter's own packages. Run it with an interpreter that has both (Debian's "
                 "/usr/bin/python3 with python3-setuptools and python3-wheel), or install wheel "
                 "into this one; with internet access, leave out --no-build-isolation and pip "
                 "fetches them.")

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
HEADER = ROOT / "lib" / "include" / "dorvel" / "dorvel.h"


def header_version():
    found = re.search(r'^#define DORVEL_VERSION_STRING "([0-9.]+)"', HEADER.read_text(), re.M)
    if not found:
        raise RuntimeError(f"no DORVEL_VERSION_STRING in {HEADER}")
    return found.group(1)


class BuildWithLibrary(build_py):
    """build_py, then libdorvel built with CMake into the package's folder."""

    def run(self):
        super().run()
        cmake = os.environ.get("CMAKE", "cmake")
        tree = Path(self.build_lib).resolve().parent / "cmake-libdorvel"
        subprocess.run([cmake, "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                        "-DBUILD_TESTING=OFF", "-DDORVEL_BENCH=OFF"], check=True)
        subprocess.run([cmake, "--build", str(tree), "--target", "dorvel_shared"], check=True)
        package = Path(self.build_lib) / "dorvel"
        for built in (tree / "lib").glob("libdorvel.so.*.*.*"):
            # Under the name the package loads (the SONAME), as one real file.
            shutil.copyfile(built, package / "libdorvel.so.1")
        for built in (tree / "lib").glob("dorvel.dll"):
            shutil.copyfile(built, package / "dorvel.dll")
        shutil.copyfile(ROOT / "LICENSE", package / "LICENSE")


class WithLibrary(Distribution):
    """A distribution for this platform only: it holds a compiled library."""

    def has_ext_modules(self):
        return True


class AnyPythonWheel(bdist_wheel):
    """The wheel's tag: this platform, but any Python 3, since the package
    loads the library through ctypes and has no extension module."""

    def get_tag(self):
        return ("py3", "none", super().get_tag()[2])


setup(
    version=header_version(),
    distclass=WithLibrary,
    cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": AnyPythonWheel},
)
