"""A session of the README's, as a test types it: the lines after a prompt
are what is typed, the others what the program shows."""

import os
import re

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "sql.md")


def session(command, prompt):
    """The typed and the shown lines of the README's code block that starts
    with `$ COMMAND`; PROMPT is a pattern of the program's prompts."""
    with open(README, encoding="utf-8") as readme:
        block = re.search(r"^\$ " + re.escape(command) + r"\n(.*?)^```$", readme.read(),
                          re.M | re.S)
    if block is None:
        raise AssertionError(f"the README has no session of {command!r}")
    typed, shown = [], []
    for line in block.group(1).splitlines():
        found = re.match(prompt, line)
        (typed if found else shown).append(line[found.end():] if found else line)
    return typed, shown
