"""The library's pool and its 1.2 scalar functions, called through ctypes
on DORVEL_LIBRARY, for the SQL tests to compare with (the Python package
has no pool of its own yet)."""

import ctypes
import os

_lib = ctypes.CDLL(os.environ["DORVEL_LIBRARY"])
_d = ctypes.c_double


class _PoolResult(ctypes.Structure):
    _fields_ = [("deviation", _d), ("low", _d), ("high", _d), ("core", _d), ("core_low", _d),
                ("core_high", _d), ("core_status", ctypes.c_int32), ("plays", _d),
                ("circles", _d)]


class _EstimateResult(ctypes.Structure):
    _fields_ = [("deviation", _d), ("low", _d), ("high", _d), ("core", _d), ("core_low", _d),
                ("core_high", _d), ("core_status", ctypes.c_int32),
                ("fit_df", ctypes.c_int32), ("fit_statistic", _d), ("fit_p", _d)]


_lib.dorvel_pool_new.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_void_p)]
_lib.dorvel_pool_free.argtypes = [ctypes.c_void_p]
_lib.dorvel_pool_add.argtypes = [ctypes.c_void_p] + [_d] * 7
_lib.dorvel_pool_estimate.argtypes = [ctypes.c_void_p, ctypes.POINTER(_PoolResult)]
_lib.dorvel_limit.argtypes = [_d] * 5 + [ctypes.POINTER(_d)]
_lib.dorvel_estimate_fit.argtypes = [_d] * 7 + [ctypes.c_int, ctypes.POINTER(_EstimateResult)]


def pooled(plays, count_misses=False):
    """[estimate, low, high, status, core, core_low, core_high, plays,
    circles] of the pooled plays (counts and windows), None for each value
    that is missing, as the SQL functions give them."""
    pool = ctypes.c_void_p()
    assert _lib.dorvel_pool_new(int(count_misses), ctypes.byref(pool)) == 0
    try:
        for play in plays:
            assert _lib.dorvel_pool_add(pool, *play) == 0
        r = _PoolResult()
        status = _lib.dorvel_pool_estimate(pool, ctypes.byref(r))
    finally:
        _lib.dorvel_pool_free(pool)
    ok = status == 0
    core = ok and r.core_status == 0
    return [r.deviation if ok else None, r.low if ok else None, r.high if ok else None, status,
            r.core if core else None, r.core_low if core else None,
            r.core_high if core else None, r.plays, r.circles]


def limit(*row):
    """The limit, or None where the library answers a status; the status."""
    deviation = _d()
    status = _lib.dorvel_limit(*row, ctypes.byref(deviation))
    return (deviation.value if status == 0 else None), status


def fit(*play, count_misses=False):
    """[core, core_low, core_high, core_status, fit_p] as SQL gives them."""
    r = _EstimateResult()
    status = _lib.dorvel_estimate_fit(*play, int(count_misses), ctypes.byref(r))
    core = status == 0 and r.core_status == 0
    return [r.core if core else None, r.core_low if core else None,
            r.core_high if core else None, status if status != 0 else r.core_status,
            r.fit_p if status == 0 and r.fit_df != 0 else None]
