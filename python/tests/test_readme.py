"""The Python page's session, run as typed: each `>>>` line of the fenced
blocks before "pandas and Dask" must print what the page shows."""

import doctest
import os
import re
import unittest

README = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "python.md")


def python_blocks(text):
    """The fenced blocks of the Python section, one after another."""
    section = re.search(r"\A(.*?)^## pandas", text, re.S | re.M)
    return re.findall(r"^```\n(.*?)^```", section.group(1), re.S | re.M) if section else []


@unittest.skipUnless(os.path.exists(README), "the README is not beside this source tree")
class ReadmeSessionTest(unittest.TestCase):
    def test_every_example_prints_what_the_readme_shows(self):
        with open(README, encoding="utf-8") as readme:
            blocks = python_blocks(readme.read())
        examples = "\n".join(blocks)
        self.assertIn(">>> import dorvel", examples)
        test = doctest.DocTestParser().get_doctest(examples, {}, "README", README, 0)
        runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
        failures = []
        runner.run(test, out=failures.append)
        self.assertEqual(runner.failures, 0, "".join(failures))


if __name__ == "__main__":
    unittest.main()
