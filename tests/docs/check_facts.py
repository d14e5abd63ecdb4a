"""The facts that are written down in more than one place, held to their one
source:

- the table of statuses in docs/console.md against the library's own words
  (dorvel_status_text), every status the library knows and no other;
- the command line of dorvel-cli: every subcommand and option that its
  parser knows (its --help) appears in the man page and in docs/cli.md,
  and they name no other;
- the SQL functions: those that the SQLite extension registers and the
  PostgreSQL scripts create, the list at the head of each extension's
  source and the table of docs/sql.md;
- the library's exported functions (lib/dorvel.map), each shown with its
  arguments in docs/library.md;
- the version that a page gives as the current one, the library's;
- the pages themselves: every page of docs/ is linked from README.md,
  every link between the pages reaches a file and a heading that exist,
  and every file of the source tree that a page names is there.

    check_facts.py SOURCE_DIR DORVEL_CLI [SQLITE_EXTENSION]

with PYTHONPATH naming python/ and DORVEL_LIBRARY the library.
"""

import glob
import os
import re
import sqlite3
import subprocess
import sys
import unittest

import dorvel

SOURCE = CLI = EXTENSION = None
UNKNOWN = dorvel.status_text(-1)


def read(*path):
    with open(os.path.join(SOURCE, *path), encoding="utf-8") as file:
        return file.read()


def markdown_table(text, header):
    """The rows (lists of cells) of the Markdown table under HEADER."""
    lines = text[text.index(header):].splitlines()[2:]
    rows = []
    for line in lines:
        if not line.startswith("|"):
            break
        rows.append([cell.strip() for cell in line.strip("|").split("|")])
    return rows


class StatusTableTest(unittest.TestCase):
    def test_the_console_pages_table_is_the_librarys(self):
        table = markdown_table(read("docs", "console.md"), "| Status | WHAT |")
        documented = {int(status): text for status, text in table}
        known = {s: dorvel.status_text(s) for s in range(1, 1000)
                 if dorvel.status_text(s) != UNKNOWN}
        self.assertEqual(sorted(documented), sorted(known),
                         "docs/console.md's statuses are not the library's")
        for status, text in known.items():
            self.assertEqual(documented[status], text, f"status {status}")


def parser_words():
    """The subcommands of dorvel-cli and every option of its parser."""
    def run(*arguments):
        return subprocess.run([CLI, *arguments], capture_output=True, text=True,
                              check=True).stdout

    def options(help_text):
        found = set()
        for line in help_text.splitlines():
            if line.startswith("  -"):
                found |= set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", line.split("  ")[1]))
        return found

    top = run("--help")
    listed = top[top.index("Subcommands:"):]
    subcommands = set(re.findall(r"^  ([a-z][a-z-]*) ", listed, re.M))
    words = options(top)
    for subcommand in subcommands:
        words |= options(run(subcommand, "--help"))
    return subcommands, words


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.subcommands, self.options = parser_words()
        self.assertIn("solve", self.subcommands)
        self.assertIn("--exact", self.options)

    def test_the_man_page_names_every_option_and_no_other(self):
        page = re.sub(r"\\f[BIRP]", "", read("docs", "man", "dorvel-cli.1").replace("\\-", "-"))
        self.assertEqual(set(re.findall(r"^\.SS (\S+)", page, re.M)), self.subcommands)
        named = set(re.findall(r"(?<![\w-])(--?[a-z][a-z]*(?:-[a-z]+)*)", page))
        self.assertEqual({w for w in named if w.startswith("--")},
                         {w for w in self.options if w.startswith("--")})
        self.assertLessEqual({w for w in self.options if not w.startswith("--")} - {"-h"}, named)

    def test_the_cli_page_names_every_option_and_no_other(self):
        page = read("docs", "cli.md")
        self.assertEqual(set(re.findall(r"^## (\S+)$", page, re.M)), self.subcommands)
        code = " ".join(re.findall(r"`([^`\n]+)`", page) +
                        re.findall(r"^\$ dorvel-cli (.*)$", page, re.M))
        named = set(re.findall(r"(?<![\w-])(--[a-z]+(?:-[a-z]+)*)", code))
        self.assertEqual(named, {w for w in self.options if w.startswith("--")})


def head_comment_functions(path):
    """The functions listed at the head of an extension's source."""
    head = re.match(r"(\s*(//|/\*| \*).*\n)+", read(path)).group(0)
    return set(re.findall(r"\b(dorvel_\w+)\(", head))


def documented_functions():
    """{database: functions} from the table of docs/sql.md."""
    rows = markdown_table(read("docs", "sql.md"), "| Function | What it gives |")
    found = {"SQLite": set(), "PostgreSQL": set()}
    for function, meaning in rows:
        names = set(re.findall(r"`(dorvel_\w+)\(", function))
        only = re.match(r"\((SQLite|PostgreSQL) only\)", meaning)
        for database in [only.group(1)] if only else found:
            found[database] |= names
    return found


class SqlFunctionsTest(unittest.TestCase):
    def test_postgresql_scripts_head_and_page_agree(self):
        scripts = "".join(read(p) for p in sorted(glob.glob(
            os.path.join(SOURCE, "sql", "postgres", "*.sql"))))
        # Functions of an aggregate's internal state are its machinery, not for calls.
        created = {name for name, arguments in re.findall(
            r"^CREATE (?:FUNCTION|AGGREGATE) (dorvel_\w+)\(([^)]*)\)", scripts, re.M)
            if "internal" not in arguments}
        self.assertIn("dorvel_x", created)
        self.assertEqual(head_comment_functions(os.path.join("sql", "postgres", "dorvel_pg.c")),
                         created, "the head of sql/postgres/dorvel_pg.c")
        self.assertEqual(documented_functions()["PostgreSQL"], created, "docs/sql.md")

    def test_sqlite_registrations_head_and_page_agree(self):
        if EXTENSION is None:
            self.skipTest("no SQLite extension built")
        db = sqlite3.connect(":memory:")
        db.enable_load_extension(True)
        db.load_extension(EXTENSION)
        registered = {name for (name,) in db.execute(
            "SELECT DISTINCT name FROM pragma_function_list WHERE name LIKE 'dorvel%'")}
        self.assertIn("dorvel_x", registered)
        self.assertEqual(head_comment_functions(os.path.join("sql", "sqlite", "dorvel_sqlite.cpp")),
                         registered, "the head of sql/sqlite/dorvel_sqlite.cpp")
        self.assertEqual(documented_functions()["SQLite"], registered, "docs/sql.md")


def anchor(heading):
    """The fragment that a Markdown heading is reached by, as GitHub makes it."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def pages():
    return ["README.md", "CONTRIBUTING.md"] + sorted(
        os.path.relpath(p, SOURCE) for p in glob.glob(os.path.join(SOURCE, "docs", "*.md")))


class LinksTest(unittest.TestCase):
    def test_every_page_of_docs_is_linked_from_the_readme(self):
        linked = set(re.findall(r"\]\((docs/[\w.-]+\.md)[#)]", read("README.md")))
        self.assertEqual({p for p in pages() if p.startswith("docs/")} - linked, set())

    def test_every_link_reaches_a_page_and_a_heading(self):
        broken = []
        for page in pages():
            text = read(page)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"\w+:", target):
                    continue  # another site
                path, _, fragment = target.partition("#")
                path = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(os.path.join(SOURCE, path)):
                    broken.append(f"{page}: {target} (no {path})")
                elif fragment and path.endswith(".md"):
                    headings = re.findall(r"^#+ (.*)$", read(path), re.M)
                    if fragment not in {anchor(h) for h in headings}:
                        broken.append(f"{page}: {target} (no such heading)")
        self.assertEqual(broken, [])


class LibraryApiTest(unittest.TestCase):
    def test_every_exported_function_is_on_the_library_page(self):
        exported = set(re.findall(r"^\s+(dorvel_\w+);", read("lib", "dorvel.map"), re.M))
        self.assertIn("dorvel_solve", exported)
        named = set(re.findall(r"\b(dorvel_\w+)\(", read("docs", "library.md")))
        self.assertEqual(exported - named, set(), "functions docs/library.md does not show")


class VersionTest(unittest.TestCase):
    def test_every_version_a_page_gives_is_the_librarys(self):
        version = dorvel.version()
        for page in pages():
            text = read(page)
            given = re.findall(r'"(\d+\.\d+\.\d+)"', text) + re.findall(
                r"libdorvel\.so\.(\d+\.\d+\.\d+)", text)
            self.assertEqual({v for v in given if v != version}, set(), page)


# The source tree's top folders, and the names under them that are an
# install's layout or made by a build, not files of the source tree.
TOP_FOLDERS = ("runtime", "solver", "lib", "text", "console", "table", "platform", "cli", "python",
               "web", "sql", "bench", "fuzz", "tests", "packaging", "docs", "cmake", ".ci")
NOT_SOURCE = re.compile(r"^lib/(lib|cmake/|pkgconfig/|python)|VERSION|node_modules|<")


class NamedFilesTest(unittest.TestCase):
    def test_every_file_a_page_names_is_in_the_tree(self):
        missing = []
        for page in pages():
            for name in re.findall(r"`([^`\s]+)`", read(page)):
                name = name.rstrip(",.:")
                if name.split("/")[0] not in TOP_FOLDERS or "/" not in name:
                    continue
                if NOT_SOURCE.search(name) or glob.glob(os.path.join(SOURCE, name)):
                    continue
                missing.append(f"{page}: {name}")
        self.assertEqual(missing, [])


if __name__ == "__main__":
    SOURCE, CLI = sys.argv[1], sys.argv[2]
    EXTENSION = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    del sys.argv[1:]
    unittest.main(verbosity=2)
