"""Prints where an install under PREFIX puts the Python package, relative to
PREFIX, as the interpreter running this script lays out its paths.

    python3 python_install_dir.py PREFIX [windows]
    python3 python_install_dir.py PREFIX check

With "check", prints instead a warning when this interpreter would not
find the package there as it runs now (a pyenv python3 under /usr/local
has its own site folder): nothing when it would.

For the interpreter's own prefixes (sys.prefix, and /usr/local on Debian)
it is the default scheme's purelib, where that interpreter already looks.
For any other prefix it is the user scheme's, with PREFIX as the user base,
so that PYTHONUSERBASE=PREFIX finds the package (for PREFIX=~/.local, the
user site itself). For a Windows install it is the Windows user scheme's.
"""

import os
import site
import sys
import sysconfig


def _relative(path, prefix):
    return os.path.relpath(path, prefix).replace(os.sep, "/")


def install_dir(prefix, windows=False):
    if windows:
        # The layout of a Windows user base: PREFIX/PythonXY/site-packages.
        version = f"{sys.version_info[0]}{sys.version_info[1]}"
        return f"Python{version}/site-packages"
    prefix = os.path.abspath(prefix)
    own = {os.path.abspath(p) for p in (sys.prefix, sys.base_prefix)}
    scheme = sysconfig.get_default_scheme()
    if scheme == "posix_local":  # Debian: /usr/local is the interpreter's too
        own.add("/usr/local")
    if prefix in own:
        purelib = sysconfig.get_path("purelib", scheme)
        if scheme == "posix_local" and prefix == "/usr":
            purelib = sysconfig.get_path("purelib", "deb_system")
        return _relative(purelib, prefix)
    user_scheme = "nt_user" if os.name == "nt" else "posix_user"
    purelib = sysconfig.get_path("purelib", user_scheme, vars={"userbase": prefix})
    return _relative(purelib, prefix)


def where_not_found(prefix):
    """The warning for an install under PREFIX that this interpreter would
    not import, or None."""
    target = os.path.abspath(os.path.join(prefix, install_dir(prefix)))
    looked_in = {os.path.abspath(p) for p in sys.path if p}
    looked_in.add(os.path.abspath(site.getusersitepackages()))
    for name in ("purelib", "platlib"):
        looked_in.add(os.path.abspath(sysconfig.get_path(name)))
    if target in looked_in:
        return None
    return (f"{sys.executable} does not look in {target}, where the Python package goes: "
            f"import dorvel there with PYTHONUSERBASE={os.path.abspath(prefix)} (or "
            f"PYTHONPATH={target}), or install with PYTHON=<the python3 that should import it>, "
            f"or with a PREFIX that this python3 looks in (its own is {sys.prefix})")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "check":
        print(where_not_found(sys.argv[1]) or "")
    else:
        print(install_dir(sys.argv[1], len(sys.argv) > 2 and sys.argv[2] == "windows"))
