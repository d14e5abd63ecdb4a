"""The Python binding: answers, failures, columns and numpy arrays, the
search for the library. Run with PYTHONPATH=python (DORVEL_LIBRARY may name
the library to test)."""

import math
import os
import subprocess
import sys
import threading
import unittest

import dorvel

try:
    import numpy
except ImportError:
    numpy = None

TYPICAL = (0.95, 1000, 30, 80, 130)
NAN, INF = math.nan, math.inf

# (inputs, the answer or the status of the failure)
CASES = [
    (TYPICAL, 0.05583960591663185),
    ((0, 1000, 30, 80, 130), 24),
    ((0.95, 1e-300, 30, 80, 130), 24),
    ((0.95, INF, 30, 80, 130), 0.06001882167701411),
    ((-0.5, 1000, 30, 80, 130), 21),
    ((1.5, 1000, 10, 20, 30), 22),
    ((0.95, 1000, 30, 80, NAN), 23),
    ((NAN, 1000, 30, 80, 130), 23),
    ((0.95, 0, 30, 80, 130), 23),
]


def columns(rows):
    return [list(column) for column in zip(*rows)]


class SolveTest(unittest.TestCase):
    def test_cases(self):
        for inputs, expected in CASES:
            with self.subTest(inputs=inputs):
                if isinstance(expected, float):
                    self.assertEqual(dorvel.solve(*inputs).hex(), expected.hex())
                    continue
                with self.assertRaises(dorvel.SolveError) as caught:
                    dorvel.solve(*inputs)
                error = caught.exception
                self.assertEqual(error.status, expected)
                self.assertEqual(error.text, dorvel.status_text(expected))
                self.assertIn(f"status {expected} ({error.text})", str(error))

    def test_accuracy_is_the_model_the_solve_meets(self):
        x = dorvel.solve(*TYPICAL)
        self.assertAlmostEqual(dorvel.accuracy(x, *TYPICAL[1:]), 0.95, delta=1e-5)
        self.assertLess(dorvel.accuracy(x / 2, *TYPICAL[1:]), 0.95)
        self.assertTrue(math.isnan(dorvel.accuracy(x, 1000, 30, 80, NAN)))

    def test_version(self):
        self.assertRegex(dorvel.version(), r"^\d+\.\d+\.\d+$")

    def test_threads_answer_alike(self):
        expected = [dorvel.solve(0.9 + i / 1000, 1000, 30, 80, 130) for i in range(50)]
        results = {}

        def work(t):
            results[t] = [dorvel.solve(0.9 + i / 1000, 1000, 30, 80, 130) for i in range(50)]

        threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(results, {t: expected for t in range(4)})


class SolveManyTest(unittest.TestCase):
    ROWS = [inputs for inputs, _ in CASES]

    def expected(self):
        x, status = [], []
        for inputs, answer in CASES:
            x.append(answer if isinstance(answer, float) else NAN)
            status.append(0 if isinstance(answer, float) else answer)
        return x, status

    def assert_same_answers(self, x, expected):
        self.assertEqual([v.hex() for v in x], [v.hex() for v in expected])

    def test_lists(self):
        x, status = dorvel.solve_many(*columns(self.ROWS))
        expected_x, expected_status = self.expected()
        self.assertIsInstance(x, list)
        self.assertEqual(status, expected_status)
        self.assert_same_answers(x, expected_x)

    def test_any_sequences_and_no_rows(self):
        x, status = dorvel.solve_many(*(tuple(c) for c in columns(self.ROWS[:2])))
        self.assertEqual(status, [0, 24])
        self.assertEqual(dorvel.solve_many([], [], [], [], []), ([], []))

    def test_columns_of_different_lengths(self):
        a, n, w3, w1, w5 = columns(self.ROWS)
        with self.assertRaises(ValueError):
            dorvel.solve_many(a, n[:-1], w3, w1, w5)

    @unittest.skipIf(numpy is None, "numpy is not installed for this interpreter")
    def test_numpy_arrays(self):
        expected_x, expected_status = self.expected()
        a, n, w3, w1, w5 = (numpy.array(c) for c in columns(self.ROWS))
        # A strided view, integer windows and a list beside the arrays.
        a_wide = numpy.repeat(a, 2)[::2]
        x, status = dorvel.solve_many(a_wide, n, w3.astype(numpy.int64), list(w1), w5)
        self.assertEqual((x.dtype, status.dtype), (numpy.float64, numpy.int32))
        self.assertEqual(status.tolist(), expected_status)
        self.assert_same_answers(x.tolist(), expected_x)
        with self.assertRaises(ValueError):
            dorvel.solve_many(a, n[:-1], w3, w1, w5)


class LibrarySearchTest(unittest.TestCase):
    def run_python(self, code, **environment):
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                              env={**os.environ, **environment})

    def test_dorvel_library_names_the_file(self):
        loaded = dorvel.library_path()
        run = self.run_python("import dorvel; print(dorvel.library_path())",
                              DORVEL_LIBRARY=loaded)
        self.assertEqual(run.stdout.strip(), loaded)

    def test_a_missing_file_is_a_clear_error(self):
        run = self.run_python("import dorvel; dorvel.solve(0.95, 1000, 30, 80, 130)",
                              DORVEL_LIBRARY="/nonexistent/libdorvel.so.1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("DORVEL_LIBRARY names '/nonexistent/libdorvel.so.1'", run.stderr)


if __name__ == "__main__":
    unittest.main()
