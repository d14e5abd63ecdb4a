"""The end of `make test` (.ci/skip-summary.py): each skipped test's reason,
as GoogleTest and the test scripts give it, read from ctest's JUnit file."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci",
                      "skip-summary.py")

# As ctest --output-junit writes them: a GoogleTest case skipped with a
# message, one skipped without, a script that says why, and a test that ran.
JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="4" failures="0" disabled="0" skipped="3">
 <testcase name="LibraryThreads.UnderWine" classname="LibraryThreads.UnderWine" status="notrun">
  <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
  <system-out>Running main() from gtest_main.cc
Note: Google Test filter = LibraryThreads.UnderWine
[==========] Running 1 test from 1 test suite.
[ RUN      ] LibraryThreads.UnderWine
/work/lib/tests/thread_test.cpp:40: Skipped
no wine64 on the PATH
(needs the wine64 package)

[  SKIPPED ] LibraryThreads.UnderWine (0 ms)
[==========] 1 test from 1 test suite ran. (0 ms total)
[  PASSED  ] 0 tests.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] LibraryThreads.UnderWine
</system-out>
 </testcase>
 <testcase name="Plain.Skip" classname="Plain.Skip" status="notrun">
  <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
  <system-out>[ RUN      ] Plain.Skip
/work/x_test.cpp:9: Skipped

[  SKIPPED ] Plain.Skip (0 ms)
</system-out>
 </testcase>
 <testcase name="sql_postgres" classname="sql_postgres" status="notrun">
  <skipped message="Disabled"/>
  <system-out>skipped: no /usr/lib/postgresql/15/bin/initdb (postgresql-15)
</system-out>
 </testcase>
 <testcase name="solve_e2e" classname="solve_e2e" status="run">
  <system-out>ok</system-out>
 </testcase>
</testsuite>
"""


class SkipSummaryTest(unittest.TestCase):
    def summary(self, missing=""):
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "build")
            os.mkdir(tree)
            with open(os.path.join(tree, "ctest-junit.xml"), "w") as junit:
                junit.write(JUNIT)
            return subprocess.run([sys.executable, SCRIPT, missing,
                                   os.path.join(tree, "ctest-junit.xml"),
                                   os.path.join(folder, "absent", "ctest-junit.xml")],
                                  capture_output=True, text=True, check=True).stdout

    def test_each_skipped_test_with_its_reason(self):
        self.assertEqual(self.summary().splitlines(), [
            "make test: 3 tests reported themselves skipped:",
            "  build/LibraryThreads.UnderWine: no wine64 on the PATH (needs the wine64 package)",
            "  build/Plain.Skip: /work/x_test.cpp:9: Skipped",
            "  build/sql_postgres: skipped: no /usr/lib/postgresql/15/bin/initdb (postgresql-15)",
            "  (every package that .ci/install-deps lists is installed)",
        ])

    def test_the_command_that_installs_what_is_missing(self):
        self.assertIn("  install them with: sudo apt-get install wine64 postgresql-15",
                      self.summary("wine64 postgresql-15 ").splitlines())


if __name__ == "__main__":
    unittest.main(verbosity=2)
