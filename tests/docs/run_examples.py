"""Runs the examples of the documentation as a reader would copy them, and
checks that each prints what the page shows.

    run_examples.py --kind KIND [--bin DIR]... PAGE...

PAGE is a Markdown page (its fenced blocks) or a manual page (its .nf/.fi
blocks). The kinds of example:

  shell   a transcript: lines starting with "$ " are commands, the lines
          after one are what it prints (standard output and error together)
  python  a session of ">>>" lines, run as doctest does
  pyfile  a ```python block, saved as a file and run
  sqlite  a session of the sqlite3 shell ("sqlite>" and "...>" prompts)
  psql    a session of psql ("db=#" prompts); needs DORVEL_PSQL, the psql
          command line of a running server
  js      a ```js block, saved as a module and run by node beside the npm
          package (DORVEL_NPM_PACKAGE); a statement's comment that shows
          an object is what it returns, where its values are literals
  c       a ```c block that is a whole program, compiled against the library
          (DORVEL_INCLUDE, DORVEL_LIBRARY) and run; the comments on its
          printf lines, where it has them, are what it prints

Each page runs in an empty folder of its own, its examples in the order of
the page, whatever the kind: a "cat FILE" of a file that does not exist yet
is the listing of an input and writes FILE from the lines shown (in every
kind's run, so that any example may read it); one of a file that exists is
checked. The folder holds the SQLite extension (DORVEL_SQLITE_EXTENSION),
as a reader's folder would. A shell command is run when it is dorvel-cli, a
printf piped into dorvel or dorvel-cli, a cat, or a dialogue typed by hand
(`dorvel`, what follows each prompt typed; `echo $?` after it its status);
others (installing, say) are listed as not run. Exits 0 when every example of
the kind printed what its page shows, 1 when one did not or none was found,
and 77 (skipped) when the kind's tool is missing.
"""

import argparse
import doctest
import importlib.util
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ("dorvel", "dorvel-cli")
STANDALONE = ("dorvel-cli",)
DIALOGUE_PROMPT = r"^(input [^:]*:)(.*)$"  # the console program's, with what was typed
ROFF_ESCAPES = (("\\-", "-"), ("\\(aq", "'"), ("\\e", "\\"))
SQLITE_PROMPT = r"(sqlite|   \.\.\.)> "
PSQL_PROMPT = r"\w+[=(-]# ?"


class Example:
    def __init__(self, kind, line, text, command=""):
        self.kind, self.line, self.text, self.command = kind, line, text, command


# --- reading the pages ---------------------------------------------------


def fenced_blocks(text):
    """[(line number, language, lines)] of a Markdown page's fenced blocks."""
    blocks, block, start, language, inside = [], [], 0, "", False
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            if inside:
                blocks.append((start, language, block))
            block, start, language, inside = [], number, line[3:].strip(), not inside
        elif inside:
            block.append(line)
    return blocks


def roff_blocks(text):
    """[(line number, "", lines)] of a manual page's no-fill blocks."""
    blocks, block, start = [], None, 0
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith(".nf"):
            block, start = [], number
        elif line.startswith(".fi") and block is not None:
            blocks.append((start, "", block))
            block = None
        elif block is not None and not line.startswith("."):
            for escape, plain in ROFF_ESCAPES:
                line = line.replace(escape, plain)
            block.append(line)
    return blocks


def session_kind(command):
    """The kind of session a command starts, or None for a shell command."""
    words = shlex.split(command, comments=True)
    words = [w for w in words if not re.match(r"^\w+=", w)]  # VAR=value before it
    program = os.path.basename(words[0]) if words else ""
    if program == "sqlite3":
        return "sqlite"
    if program == "psql":
        return "psql"
    if re.fullmatch(r"python3?(\.\d+)?", program) and len(words) == 1:
        return "python"
    return None


def split_glued_prompts(lines):
    """A dialogue's output ends without a newline, so the shell's next "$ "
    follows its last number on the same line: made a line of its own."""
    result, dialogue = [], False
    for line in lines:
        if line.startswith("$ "):
            dialogue = line == "$ dorvel"
        elif dialogue and "$ " in line:
            output, command = line.split("$ ", 1)
            result += [output, "$ " + command]
            dialogue = False
            continue
        result.append(line)
    return result


def transcript_examples(start, lines):
    """The examples of a block of commands and sessions."""
    examples, current = [], None
    for offset, line in enumerate(split_glued_prompts(lines), 1):
        if line.startswith("$ "):
            command = line[2:]
            current = Example(session_kind(command) or "shell", start + offset, [], command)
            examples.append(current)
        elif current is None:
            if line.startswith(("sqlite> ", ">>> ")):
                kind = "sqlite" if line.startswith("sqlite") else "python"
                current = Example(kind, start + offset, [], "")
                examples.append(current)
            else:
                return []  # a list of commands to type, not a transcript
        if current is not None and not line.startswith("$ "):
            current.text.append(line)
    return examples


def page_examples(path):
    with open(path, encoding="utf-8") as page:
        text = page.read()
    manual = re.search(r"\.[1-9]$", path)
    examples = []
    for start, language, lines in roff_blocks(text) if manual else fenced_blocks(text):
        if language == "python":
            examples.append(Example("pyfile", start, lines))
        elif language == "js":
            examples.append(Example("js", start, lines))
        elif language == "c":
            if any(re.match(r"int main\(", line) for line in lines):
                examples.append(Example("c", start, lines))
        elif language in ("", "sh", "console"):
            examples += transcript_examples(start, lines)
    return examples


# --- running them ----------------------------------------------------------


def runnable_shell(command):
    words = shlex.split(command.replace("|", " | "))
    if words[0] == "cat":
        return True
    if words[0] == "printf":
        return "|" in words and words[words.index("|") + 1] in PROGRAMS
    if words == ["echo", "$?"]:
        return True
    return words[0] in STANDALONE or words == ["dorvel"]


def missing_modules(source):
    """The modules an example imports that this Python lacks."""
    names = re.findall(r"^(?:>>> )?(?:import|from) ([\w.]+(?:, [\w.]+)*)", source, re.M)
    modules = {n.split(".")[0] for group in names for n in group.split(", ")}
    return sorted(m for m in modules if importlib.util.find_spec(m) is None)


def compare(example, printed, expected):
    if printed.rstrip("\n") == expected.rstrip("\n"):
        return None
    return f"line {example.line}: {example.command}\n--- expected\n{expected}\n--- printed\n{printed}"


def run_dialogue(example, folder, state):
    """The dialogue typed by hand: what follows each prompt is typed, and the
    program prints the prompts and the results without the typed text."""
    typed, shown = [], []
    for line in example.text:
        found = re.match(DIALOGUE_PROMPT, line)
        if found:
            typed.append(found.group(2))
        shown.append(found.group(1) if found else line + "\n")
    done = subprocess.run(["dorvel"], input="\n".join(typed) + "\n", cwd=folder, text=True,
                          capture_output=True)
    state["status"] = done.returncode
    return compare(example, done.stdout + done.stderr, "".join(shown))


def run_shell(example, folder, state):
    words = shlex.split(example.command)
    expected = "\n".join(example.text)
    if words == ["dorvel"]:
        return run_dialogue(example, folder, state)
    if words == ["echo", "$?"]:  # the status of the dialogue before it
        return compare(example, str(state.pop("status", "")), expected)
    if words[0] == "cat" and len(words) == 2 and not os.path.exists(os.path.join(folder, words[1])):
        os.makedirs(os.path.join(folder, os.path.dirname(words[1])), exist_ok=True)
        with open(os.path.join(folder, words[1]), "w", encoding="utf-8") as listing:
            listing.write(expected + "\n")
        return None
    for flag, path in zip(words, words[1:]):
        if flag in ("--svg", "-o") and os.path.dirname(path):
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
    done = subprocess.run(["sh", "-c", example.command], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return compare(example, done.stdout, expected)


def split_session(example, prompt):
    """The typed and the shown lines of a session."""
    typed, shown = [], []
    for line in example.text:
        found = re.match(prompt, line)
        (typed if found else shown).append(line[found.end():] if found else line)
    return typed, shown


def run_sqlite(example, folder, _):
    typed, shown = split_session(example, SQLITE_PROMPT)
    command = shlex.split(example.command) or ["sqlite3"]
    run = subprocess.run(command, input="\n".join(typed) + "\n", cwd=folder, text=True,
                         capture_output=True)
    # Where the shell reads no terminal its errors name their line.
    errors = re.sub(r"^(\w+ error) near line \d+:", r"\1:", run.stderr, flags=re.M)
    return compare(example, run.stdout + errors, "\n".join(shown))


def run_psql(example, folder, _):
    typed, shown = split_session(example, PSQL_PROMPT)
    database = re.search(r"-d (\w+)", example.command).group(1)
    base = shlex.split(os.environ["DORVEL_PSQL"])
    subprocess.run(base + ["-c", f"DROP DATABASE IF EXISTS {database}"], capture_output=True)
    subprocess.run(base + ["-c", f"CREATE DATABASE {database}"], check=True, capture_output=True)
    command = shlex.split(os.environ["DORVEL_PSQL"].replace("-d postgres", f"-d {database}"))
    run = subprocess.run(command + ["-v", "ON_ERROR_STOP=1"], input="\n".join(typed) + "\n",
                         cwd=folder, text=True, capture_output=True)
    # A terminal's psql pads and spaces its tables as a pipe's does, but for
    # blanks at line ends and empty lines.
    tidy = lambda lines: "\n".join(line.rstrip() for line in lines if line.strip())
    return compare(example, tidy((run.stdout + run.stderr).splitlines()), tidy(shown))


def run_python(example, folder, state):
    namespace = state.setdefault("python", {})
    source = "\n".join(example.text)
    test = doctest.DocTestParser().get_doctest(source, namespace, "example", None, example.line)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    failures, here = [], os.getcwd()
    os.chdir(folder)
    try:
        runner.run(test, out=failures.append, clear_globs=False)
    finally:
        os.chdir(here)
    namespace.update(test.globs)  # the page's later sessions go on from here
    return f"line {example.line}:\n" + "".join(failures) if runner.failures else None


def run_file(example, folder, suffix, command, expected=None):
    path = os.path.join(folder, f"example-{example.line}{suffix}")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(example.text) + "\n")
    run = subprocess.run(command(path), cwd=folder, text=True, capture_output=True, timeout=240)
    if run.returncode != 0:
        return f"line {example.line}: exit status {run.returncode}\n{run.stdout}{run.stderr[-3000:]}"
    return compare(example, run.stdout, expected) if expected is not None else None


def run_pyfile(example, folder, _):
    return run_file(example, folder, ".py", lambda path: [sys.executable, path])


# A statement whose comment shows its value: `dorvel.solve(...);  // {status: 0, x: 0.05}`.
JS_SHOWN = re.compile(r"^(?P<code>[^/]*\S);\s*// (?P<shown>\{.*\}|\".*\")\s*$")
# A number shown by its first digits: 0.92631... is any number written so,
# or rounded so.
JS_DIGITS = re.compile(r"(-?\d+\.\d+)\.\.\.")
# The check that the module runs for such a statement: a string shown is
# what it returns; in an object, every key shown with a number, its first
# digits, a string or null holds just that. A comment that is not such a
# literal ({status, deviation}, words) is left alone.
JS_CHECK = """
function digitsOf(number, digits) {  // its first digits, or it rounded to them
  const decimals = digits.split(".")[1].length;
  return String(number).startsWith(digits) || Number(number).toFixed(decimals) === digits;
}
function shows(got, text, line, page) {
  let shown;
  try { shown = Function(`return (${text});`)(); } catch { return; }
  const entries = typeof shown === "object" ? Object.entries(shown) : [["", shown]];
  for (const [key, value] of entries) {
    const have = key === "" ? got : got?.[key];
    const same = value?.digits !== undefined ? digitsOf(have, value.digits)
               : value === null || ["number", "string"].includes(typeof value) ? Object.is(have, value)
               : true;
    if (!same) throw new Error(`line ${line}: ${key || "it"} is ${have}, the page shows ${page}`);
  }
}
"""


def run_js(example, folder, _):
    modules = os.path.join(folder, "node_modules")
    if not os.path.exists(modules):
        os.mkdir(modules)
        os.symlink(os.path.abspath(os.environ["DORVEL_NPM_PACKAGE"]), os.path.join(modules, "dorvel"))
    lines = []
    for offset, line in enumerate(example.text, 1):
        found = JS_SHOWN.match(line)
        if found and not found.group("code").lstrip().startswith(("import", "await")):
            shown = JS_DIGITS.sub(r'{digits: "\1"}', found.group("shown"))
            line = (f"shows({found.group('code')}, {shown!r}, {example.line + offset}, "
                    f"{found.group('shown')!r});")
        lines.append(line)
    checked = Example(example.kind, example.line, lines + [JS_CHECK])
    return run_file(checked, folder, ".mjs", lambda path: ["node", path])


def run_c(example, folder, _):
    library = os.environ["DORVEL_LIBRARY"]
    build = lambda path: ["sh", "-c", f'cc -std=c99 -Wall -Werror -I"$DORVEL_INCLUDE" "{path}" '
                          f'"{library}" -Wl,-rpath,"{os.path.dirname(library)}" -o app && ./app']
    shown = [re.search(r"/\* (.*) \*/", line).group(1) for line in example.text
             if "printf(" in line and "/*" in line]
    return run_file(example, folder, ".c", build, "\n".join(shown) if shown else None)


RUNNERS = {"shell": run_shell, "python": run_python, "pyfile": run_pyfile, "sqlite": run_sqlite,
           "psql": run_psql, "js": run_js, "c": run_c}


def missing_tool(kind):
    """Why the kind cannot run here, or None."""
    needs = {
        "sqlite": (shutil.which("sqlite3"), "no sqlite3 shell (Debian's sqlite3)"),
        "psql": (os.environ.get("DORVEL_PSQL"), "no PostgreSQL server to type into"),
        "js": (shutil.which("node") and os.path.isfile(os.path.join(
            os.environ.get("DORVEL_NPM_PACKAGE", "/nonexistent"), "package.json")),
               "no node, or no npm package (make web builds build-npm/)"),
        "c": (shutil.which("cc") and os.environ.get("DORVEL_LIBRARY"), "no cc or no library"),
    }
    found, reason = needs.get(kind, (True, ""))
    return None if found else reason


def why_not_run(kind, example):
    if kind == "shell" and not runnable_shell(example.command):
        return "a command that is not run here"
    if kind in ("sqlite", "pyfile") and "libdorvel_sqlite" in "\n".join(example.text):
        if not os.environ.get("DORVEL_SQLITE_EXTENSION"):
            return "no SQLite extension"
    if kind in ("python", "pyfile"):
        missing = missing_modules("\n".join(example.text))
        if missing:
            return f"no Python module {', '.join(missing)}"
    return None


def run_page(path, kind):
    """(checked, failures, not run) of the page's examples of a kind."""
    # What the page's examples leave for the next: the Python session's
    # names, the status of the last dialogue.
    checked, failures, skipped, state = 0, [], [], {}
    with tempfile.TemporaryDirectory() as folder:
        extension = os.environ.get("DORVEL_SQLITE_EXTENSION")
        if extension:
            shutil.copy(extension, os.path.join(folder, os.path.basename(extension)))
        for example in page_examples(path):
            is_cat = example.kind == "shell" and example.command.startswith("cat ")
            if example.kind != kind and not is_cat:
                continue
            reason = why_not_run(kind, example) if example.kind == kind else None
            if reason:
                skipped.append(f"{path}:{example.line}: {example.command or kind} ({reason})")
                continue
            failure = RUNNERS[example.kind](example, folder, state)
            checked += example.kind == kind
            # A listing of what an example of this kind wrote is checked too.
            if failure:
                failures.append(f"{path}: {failure}")
    return checked, failures, skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", required=True, choices=sorted(RUNNERS))
    parser.add_argument("--bin", action="append", default=[],
                        help="a folder of programs put first on the PATH")
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    for folder in args.bin:
        os.environ["PATH"] = os.path.abspath(folder) + os.pathsep + os.environ["PATH"]
    reason = missing_tool(args.kind)
    if reason:
        print(f"skipped: {reason}")
        return 77
    total, failures, skipped = 0, [], []
    for path in args.pages:
        checked, page_failures, page_skipped = run_page(path, args.kind)
        if checked:
            print(f"{path}: {checked} {args.kind} examples")
        total, failures, skipped = total + checked, failures + page_failures, skipped + page_skipped
    for line in skipped:
        print(f"not run: {line}")
    print("\n".join(failures))
    if total == 0 and skipped:
        print(f"skipped: every {args.kind} example needs what is missing here")
        return 77
    if total == 0:
        print(f"no {args.kind} example found in {' '.join(args.pages)}")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
