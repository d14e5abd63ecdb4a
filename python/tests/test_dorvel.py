"""The Python binding: answers, failures, columns and numpy arrays, the
search for the library. Run with PYTHONPATH=python (DORVEL_LIBRARY may name
the library to test)."""

import math
import os
import subprocess
import sys
import tempfile
import threading
import unittest
from fractions import Fraction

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

    def test_wrong_types_name_the_argument(self):
        for function, position, name in [(dorvel.solve, 0, "accuracy"), (dorvel.solve, 3, "w100"),
                                         (dorvel.accuracy, 0, "x"), (dorvel.accuracy, 1, "circles")]:
            for wrong, kind in [("0.95", "str"), (None, "NoneType"), (1 + 2j, "complex"),
                                ([0.95], "list"), (b"1", "bytes")]:
                arguments = list(TYPICAL)
                arguments[position] = wrong
                with self.subTest(function=function.__name__, name=name, wrong=wrong):
                    with self.assertRaisesRegex(
                            TypeError, rf"^dorvel\.{function.__name__}: {name} must be a number, "
                            rf"not {kind}$"):
                        function(*arguments)

    def test_numbers_beyond_a_double_name_the_argument(self):
        for function, position, name in [(dorvel.solve, 0, "accuracy"),
                                         (dorvel.accuracy, 2, "w300"), (dorvel.bound, 1, "circles"),
                                         (dorvel.limit, 4, "w50")]:
            for huge in (10**400, -10**400, Fraction(10**400)):
                arguments = list(TYPICAL)
                arguments[position] = huge
                with self.subTest(function=function.__name__, huge=type(huge).__name__):
                    with self.assertRaisesRegex(
                            OverflowError,
                            rf"^dorvel\.{function.__name__}: {name} is too large for a double$"):
                        function(*arguments)
        for function, arguments, name in [
                (dorvel.counts_accuracy, (10**400, 0, 0, 0), "n300"),
                (dorvel.estimate, (950, 40, 5, 5, 30, 80, 10**400), "w50"),
                (dorvel.solve_many, ([0.95, 10**400], 1000, 30, 80, 130), r"accuracy\[1\]")]:
            with self.assertRaisesRegex(OverflowError, rf"{name} is too large for a double"):
                function(*arguments)

    def test_a_target_above_1_is_told_what_it_likely_means(self):
        # The words of every other front end (text/src/hints.cpp).
        for target, hint in [(95, "95% is 0.95"), (95.5, "95.5% is 0.955"),
                             (97.3294916953, "97.3294916953% is 0.973294916953"),
                             (100.00000000000001, "100.00000000000001 is above 1"),
                             (150, "150 is above 1"), (1e300, "1e+300 is above 1")]:
            for function in (dorvel.solve, dorvel.bound):
                with self.subTest(target=target, function=function.__name__):
                    with self.assertRaises(dorvel.SolveError) as caught:
                        function(target, 1000, 30, 80, 130)
                    words = "the target accuracy is a fraction between 0 and 1: " + hint
                    self.assertEqual(caught.exception.hint, words)
                    self.assertTrue(str(caught.exception).endswith("; " + words))
        with self.assertRaises(dorvel.SolveError) as caught:
            dorvel.solve(-0.5, 1000, 30, 80, 130)
        self.assertIsNone(caught.exception.hint)

    def test_other_real_numbers_are_numbers(self):
        x = dorvel.solve(*TYPICAL)
        self.assertEqual(dorvel.solve(Fraction(95, 100), 1000, True * 30, 80, 130), x)
        if numpy is not None:
            self.assertEqual(dorvel.solve(numpy.float64(0.95), numpy.int32(1000), 30, 80, 130), x)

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
        expected_x, expected_status = self.expected()
        for threads in (1, 4, 100):
            x, status = dorvel.solve_many(*columns(self.ROWS), threads=threads)
            self.assertIsInstance(x, list)
            self.assertEqual(status, expected_status)
            self.assert_same_answers(x, expected_x)

    def test_any_sequences_and_no_rows(self):
        x, status = dorvel.solve_many(*(tuple(c) for c in columns(self.ROWS[:2])))
        self.assertEqual(status, [0, 24])
        self.assertEqual(dorvel.solve_many([], [], [], [], []), ([], []))
        x, status = dorvel.solve_many(*(iter(c) for c in columns(self.ROWS[:2])))
        self.assertEqual(status, [0, 24])

    def test_single_numbers_stand_for_whole_columns(self):
        accuracies = [0.9, 0.95, 0]
        x, status = dorvel.solve_many(accuracies, 1000, 30, 80, 130)
        self.assertEqual(status, [0, 0, 24])
        self.assert_same_answers(x[:2], [dorvel.solve(a, 1000, 30, 80, 130) for a in accuracies[:2]])
        self.assertEqual(dorvel.solve_many(*TYPICAL), ([dorvel.solve(*TYPICAL)], [0]))

    # (arguments of solve_many with one column swapped in, the error, the
    # text it must hold); the list path and the numpy path alike.
    def refusals(self):
        cases = [
            ((["0.95", 0.9], 1000, 30, 80, 130), TypeError,
             r"solve_many: accuracy\[0\] must be a number, not str"),
            (([0.95, None], 1000, 30, 80, 130), TypeError,
             r"solve_many: accuracy\[1\] must be a number, not NoneType"),
            ((0.95, [1000, 1 + 1j], 30, 80, 130), TypeError,
             r"solve_many: circles\[1\] must be a number, not complex"),
            ((0.95, 1000, "30", 80, 130), TypeError, r"solve_many: w300 must be a number, not str"),
            ((0.95, 1000, 30, None, 130), TypeError, r"solve_many: w100 must be a number"),
            (([0.95, 0.9], [1000], 30, 80, 130), ValueError,
             r"solve_many: the columns differ in shape: accuracy \(2,\), circles \(1,\)"),
            (([[0.95]], 1000, 30, 80, 130), TypeError, r"solve_many: accuracy\[0\] must be a number"),
        ]
        if numpy is not None:
            cases += [
                ((numpy.array(["0.95"]), 1000, 30, 80, 130), TypeError,
                 r"solve_many: accuracy must be a column of numbers, not an array of <U4"),
                ((numpy.array([0.95, None], dtype=object), 1000, 30, 80, 130), TypeError,
                 r"solve_many: accuracy\[1\] must be a number, not NoneType"),
                ((0.95, numpy.array([1000 + 1j]), 30, 80, 130), TypeError,
                 r"solve_many: circles must be a column of numbers, not an array of complex128"),
                ((0.95, [numpy.complex128(1000 + 1j)], numpy.array([30.0]), 80, 130), TypeError,
                 r"solve_many: circles\[0\] must be a number, not complex128"),
                ((numpy.ma.masked_array([0.95, 2.0], mask=[False, True]), 1000, 30, 80, 130),
                 TypeError, r"solve_many: accuracy is a masked array"),
                ((numpy.full((2, 3), 0.95), numpy.full((3, 2), 1000.0), 30, 80, 130), ValueError,
                 r"differ in shape: accuracy \(2, 3\), circles \(3, 2\)"),
                ((numpy.full((2, 3), 0.95), [1000.0] * 6, 30, 80, 130), ValueError,
                 r"differ in shape: accuracy \(2, 3\), circles \(6,\)"),
            ]
        return cases

    def test_what_is_no_column_of_numbers_is_refused_by_name(self):
        for arguments, error, text in self.refusals():
            with self.subTest(arguments=arguments):
                with self.assertRaisesRegex(error, text):
                    dorvel.solve_many(*arguments)

    def test_columns_of_different_lengths(self):
        a, n, w3, w1, w5 = columns(self.ROWS)
        with self.assertRaisesRegex(ValueError, r"circles \(8,\)"):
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

    @unittest.skipIf(numpy is None, "numpy is not installed for this interpreter")
    def test_numpy_shapes_and_single_numbers(self):
        grid = numpy.array([[0.9, 0.95, 0.0], [0.8, 0.85, 0.99]])
        x, status = dorvel.solve_many(grid, 1000, numpy.float64(30), 80, numpy.array(130.0))
        self.assertEqual((x.shape, status.shape), ((2, 3), (2, 3)))
        expected_x, expected_status = dorvel.solve_many(grid.reshape(-1).tolist(), 1000, 30, 80,
                                                        130)
        self.assertEqual(status.reshape(-1).tolist(), expected_status)
        self.assert_same_answers(x.reshape(-1).tolist(), expected_x)
        # A column of Python numbers held as objects reads as the list does.
        x, status = dorvel.solve_many(numpy.array([0.95, 0], dtype=object), 1000, 30, 80, 130)
        self.assertEqual(status.tolist(), [0, 24])


class LibrarySearchTest(unittest.TestCase):
    def run_python(self, code, cwd=None, **environment):
        return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                              env={**os.environ, **environment}, cwd=cwd)

    def test_dorvel_library_names_the_file(self):
        loaded = dorvel.library_path()
        run = self.run_python("import dorvel; print(dorvel.library_path())",
                              DORVEL_LIBRARY=loaded)
        self.assertEqual(run.stdout.strip(), loaded)

    def test_a_missing_file_is_a_clear_error(self):
        run = self.run_python("import dorvel; dorvel.solve(0.95, 1000, 30, 80, 130)",
                              DORVEL_LIBRARY="/nonexistent/libdorvel.so.1")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("dorvel.LibraryError: dorvel: DORVEL_LIBRARY names "
                      "'/nonexistent/libdorvel.so.1', which is not a file", run.stderr)

    def test_a_bare_name_is_a_file_in_the_current_folder(self):
        loaded = dorvel.library_path()
        folder, name = os.path.split(loaded)
        code = "import dorvel; print(dorvel.library_path(), dorvel.solve(0.95, 1000, 30, 80, 130))"
        # Run where the file is, the name is that file: the one checked.
        run = self.run_python(code, DORVEL_LIBRARY=name, cwd=folder)
        self.assertEqual(run.stdout.split(), [loaded, repr(dorvel.solve(*TYPICAL))], run.stderr)
        # Elsewhere it is missing, even where the loader would find the name.
        with tempfile.TemporaryDirectory() as empty:
            run = self.run_python(code, DORVEL_LIBRARY=name, LD_LIBRARY_PATH=folder, cwd=empty)
        self.assertIn(f"LibraryError: dorvel: DORVEL_LIBRARY names {name!r}, which is not a file",
                      run.stderr)

    def test_a_file_that_is_not_libdorvel_is_a_library_error(self):
        import _ctypes  # a shared object of Python's own, without dorvel's functions

        with tempfile.TemporaryDirectory() as folder:
            text = os.path.join(folder, "libdorvel.so.1")
            with open(text, "w") as file:
                file.write("not a library\n")
            for path, message in [(_ctypes.__file__, "is not libdorvel: "),
                                  (text, "could not be loaded: ")]:
                with self.subTest(path=path):
                    run = self.run_python("import dorvel; dorvel.version()", DORVEL_LIBRARY=path)
                    self.assertIn("dorvel.LibraryError: dorvel: ", run.stderr)
                    self.assertIn(message, run.stderr)
                    self.assertNotIn("AttributeError", run.stderr)


if __name__ == "__main__":
    unittest.main()
