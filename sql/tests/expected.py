"""The library's answers, through the Python binding, for the SQL tests to
compare with: a value or None where the binding raises, and an estimate's
status."""

import dorvel


def answer(function, *args, **options):
    """What a function of the binding returns, or None where it raises."""
    try:
        return function(*args, **options)
    except dorvel.SolveError:
        return None


def estimate_status(row, count_misses):
    """The status of the estimate of a row of counts and windows, 0 where
    there is one."""
    try:
        dorvel.estimate(*row, count_misses=count_misses)
        return 0
    except dorvel.CountsError as error:
        return error.status
