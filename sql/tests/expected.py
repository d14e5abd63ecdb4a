"""The library's answers, through the Python binding, for the SQL tests to
compare with: a value or None where the binding raises, an estimate's
status, and the 1.2 figures (the pool, the limit, the fit check) as the SQL
functions give them, None for each that is missing."""

import math

import dorvel
import dorvel.pool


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


def pooled(plays, count_misses=False):
    """[estimate, low, high, status, core, core_low, core_high, plays,
    circles] of the plays (counts and windows) pooled."""
    pool = dorvel.pool.Pool(count_misses)
    for play in plays:
        pool.add(*play)
    r = pool.estimate()
    ok = r.status == 0
    core = ok and r.core_status == 0
    return [r.deviation if ok else None, r.low if ok else None, r.high if ok else None, r.status,
            r.core if core else None, r.core_low if core else None,
            r.core_high if core else None, r.plays, r.circles]


def limit(*row):
    """The limit, or None where the library answers a status; the status."""
    try:
        return dorvel.limit(*row), 0
    except dorvel.SolveError as error:
        return None, error.status


def fit(*play, count_misses=False):
    """[core, core_low, core_high, core_status, fit_p]: the core status is
    the estimate's where that fails."""
    try:
        r = dorvel.estimate_fit(*play, count_misses=count_misses)
    except dorvel.CountsError as error:
        return [None, None, None, error.status, None]
    core = r.core_status == 0
    return [r.core if core else None, r.core_low if core else None,
            r.core_high if core else None, r.core_status,
            None if math.isnan(r.fit_p) else r.fit_p]
