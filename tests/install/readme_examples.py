"""Runs the shell transcripts of a README as a user would type them, in an
empty folder, with the programs taken from PATH, and compares what each
command prints (standard output and standard error together) with the
transcript.

    python3 readme_examples.py README.md

A transcript is a fenced block whose lines start with "$ " for commands.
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


def transcripts(readme):
    """[(line number, [(command, expected text)])] of each fenced block."""
    blocks, block, start, inside = [], [], 0, False
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            if inside and block:
                blocks.append((start, block))
            block, start, inside = [], number, not inside
        elif inside:
            block.append(line)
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
            failures.append(f"README line {start}: $ {command}\n--- expected\n{expected}\n"
                            f"--- printed (status {done.returncode})\n{done.stdout}")
    return failures


def main(path):
    with open(path, encoding="utf-8") as readme:
        blocks = [(s, steps) for s, steps in transcripts(readme.read())
                  if all(runnable(c) for c, _ in steps)]
    failures, commands = [], 0
    for start, steps in blocks:
        with tempfile.TemporaryDirectory() as folder:
            failures += run_block(start, steps, folder)
        commands += len(steps)
    print(f"{commands} commands in {len(blocks)} transcripts")
    print("\n".join(failures))
    if not blocks:
        failures.append("no transcript found")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
