"""Runs the shell transcripts of a README and of manual pages as a user would
type them, in an empty folder, with the programs taken from PATH, and
compares what each command prints (standard output and standard error
together) with the transcript.

    python3 readme_examples.py README.md [PAGE.1...]

A transcript is a fenced block (in a manual page, a .nf/.fi block) whose
lines start with "$ " for commands.
Only blocks whose every command is dorvel-cli, a printf piped into dorvel
or dorvel-cli, or a cat are run (a bare dorvel is a dialogue typed by hand); a "cat FILE" of a file that does
not exist yet is the listing of an input, and writes FILE from the lines
shown. Output folders named after --svg or -o are made first.
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

PROGRAMS = ("dorvel", "dorvel-cli")
# Run without a pipe into it: the dialogue needs its numbers typed.
STANDALONE = ("dorvel-cli",)


# The roff escapes that the manual pages' examples use, as the shell reads them.
ROFF_ESCAPES = (("\\-", "-"), ("\\(aq", "'"), ("\\e", "\\"))


def fenced_blocks(readme):
    """[(line number, lines)] of each fenced block of a README."""
    blocks, block, start, inside = [], [], 0, False
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            if inside and block:
                blocks.append((start, block))
            block, start, inside = [], number, not inside
        elif inside:
            block.append(line)
    return blocks


def roff_blocks(page):
    """[(line number, lines)] of each no-fill (.nf ... .fi) block of a manual page."""
    blocks, block, start = [], None, 0
    for number, line in enumerate(page.splitlines(), 1):
        if line.startswith(".nf"):
            block, start = [], number
        elif line.startswith(".fi") and block is not None:
            blocks.append((start, block))
            block = None
        elif block is not None and not line.startswith("."):
            for escape, text in ROFF_ESCAPES:
                line = line.replace(escape, text)
            block.append(line)
    return blocks


def transcripts(blocks):
    """[(line number, [(command, expected text)])] of the blocks with commands."""
    result = []
    for start, lines in blocks:
        steps = []
        for line in lines:
            if line.startswith("$ "):
                steps.append([line[2:], []])
            elif steps:
                steps[-1][1].append(line)
        if steps:
            result.append((start, [(c, "\n".join(out)) for c, out in steps]))
    return result


def runnable(command):
    words = shlex.split(command.replace("|", " | "))
    if words[0] == "cat" and len(words) == 2:
        return True
    if words[0] == "printf":
        return "|" in words and words[words.index("|") + 1] in PROGRAMS
    return words[0] in STANDALONE


def run_block(start, steps, folder):
    failures = []
    for command, expected in steps:
        words = shlex.split(command)
        if words[0] == "cat" and not os.path.exists(os.path.join(folder, words[1])):
            with open(os.path.join(folder, words[1]), "w") as listing:
                listing.write(expected + "\n")
            continue
        for flag, path in zip(words, words[1:]):
            if flag in ("--svg", "-o") and os.path.dirname(path):
                os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
        done = subprocess.run(["sh", "-c", command], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.stdout.rstrip("\n") != expected.rstrip("\n"):
            failures.append(f"line {start}: $ {command}\n--- expected\n{expected}\n"
                            f"--- printed (status {done.returncode})\n{done.stdout}")
    return failures


def check_file(path):
    """The failures of the file's runnable transcripts."""
    with open(path, encoding="utf-8") as document:
        text = document.read()
    found = roff_blocks(text) if re.search(r"\.[1-9]$", path) else fenced_blocks(text)
    blocks = [(s, steps) for s, steps in transcripts(found) if all(runnable(c) for c, _ in steps)]
    failures, commands = [], 0
    for start, steps in blocks:
        with tempfile.TemporaryDirectory() as folder:
            failures += [f"{path}: {f}" for f in run_block(start, steps, folder)]
        commands += len(steps)
    print(f"{path}: {commands} commands in {len(blocks)} transcripts")
    if not blocks:
        failures.append(f"{path}: no transcript found")
    return failures


def main(paths):
    failures = [failure for path in paths for failure in check_file(path)]
    print("\n".join(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
