"""One timing deviation over many plays: the library's pool, in Python and
over data frames.

    >>> import dorvel.pool
    >>> pool = dorvel.pool.Pool()
    >>> pool.add(950, 40, 5, 5, 30, 80, 130)
    >>> pool.add(900, 80, 15, 5, 30, 80, 130)
    >>> round(pool.estimate().deviation, 6)
    18.972035

A pool holds plays taken to share one deviation and estimates it by the
sum of their likelihoods (each as dorvel.estimate forms it). Plays with the
same windows add their counts exactly, so the estimate's bits depend on the
plays alone: not on their order, on how they were split into pools, nor on
which pools were merged, saved and loaded on the way. That is what lets a
frame's groups be estimated partition by partition, on any number of
machines, with the bits of one machine:

    estimate_groups(df, by="player")      # pandas, or a Dask frame
    rolling_estimates(df, by="player", window=50)

A pool is used from one thread at a time (a lock here sees to that);
different pools from any number at once.
"""

import ctypes
import math
import threading
import zlib
from collections import namedtuple, deque

try:
    import numpy
except ImportError:  # one play at a time needs only ctypes; columns need numpy
    numpy = None

from . import _library, status_text

__all__ = ["Pool", "PoolEstimate", "PoolError", "estimate_groups", "rolling_estimates"]

_COUNTS = ("n300", "n100", "n50", "nmiss")
_WINDOWS = ("w300", "w100", "w50")
_OUT_OF_MEMORY = 5

PoolEstimate = namedtuple("PoolEstimate", [
    "deviation", "low", "high", "core", "core_low", "core_high", "core_status", "plays",
    "circles", "status", "message"])
PoolEstimate.__doc__ = """The pooled estimate (ms) and the ends of its 99%
range, the core estimate from how the 300s and 100s alone split with its
range (NaN where core_status is not 0), the plays and circles pooled, and
the status: 0, or why there is no estimate (the first refused play's, 26
for an empty pool, 28 without hits), with its words in message ("" for 0).
Where status is not 0 the figures are NaN."""


class PoolError(Exception):
    """A pool operation that the library refused: .status and .text."""

    def __init__(self, status, what):
        self.status = status
        self.text = status_text(status)
        super().__init__(f"dorvel: {what}: status {status} ({self.text})")


def _checked(status, what):
    if status == _OUT_OF_MEMORY:
        raise MemoryError(f"dorvel: {what}: no memory for the pool")
    if status != 0:
        raise PoolError(status, what)


def _column(values):
    """A float64 array as a dorvel_column (kept alive by the caller)."""
    return _library.Column(values.ctypes.data_as(_library.double_p), 1)


class Pool:
    """Plays taken to share one deviation (count_misses as for
    dorvel.estimate). Pickles as its saved state."""

    def __init__(self, count_misses=False):
        self._library = _library.need("dorvel_pool_new")
        self._handle = _library.pool_p()
        self._lock = threading.Lock()
        _checked(self._library.dorvel_pool_new(1 if count_misses else 0,
                                               ctypes.byref(self._handle)), "a new pool")
        self.count_misses = bool(count_misses)

    @classmethod
    def load(cls, state):
        """A pool from bytes that save() wrote (PoolError 33 for bytes that
        are not a pool's state)."""
        pool = cls.__new__(cls)
        pool._library = _library.need("dorvel_pool_load")
        pool._handle = _library.pool_p()
        pool._lock = threading.Lock()
        data = bytes(state)
        _checked(pool._library.dorvel_pool_load(data, len(data), ctypes.byref(pool._handle)),
                 "loading a pool")
        # The state's flags (after "DVPL" and its version, little-endian):
        # 1 where the misses are counted.
        pool.count_misses = bool(int.from_bytes(data[6:8], "little") & 1)
        return pool

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle:
            self._library.dorvel_pool_free(handle)
            self._handle = None

    def __reduce__(self):
        return (Pool.load, (self.save(),))

    def add(self, n300, n100, n50, nmiss, w300, w100, w50):
        """Adds one play. A play that dorvel.estimate refuses (its counts or
        windows) is remembered by its status, and estimate() answers it."""
        with self._lock:
            _checked(self._library.dorvel_pool_add(self._handle, n300, n100, n50, nmiss, w300,
                                                   w100, w50), "adding a play")

    def remove(self, n300, n100, n50, nmiss, w300, w100, w50):
        """Takes one play out again (a moving window's step); PoolError 32
        where the pool holds no such play."""
        with self._lock:
            _checked(self._library.dorvel_pool_remove(self._handle, n300, n100, n50, nmiss, w300,
                                                      w100, w50), "removing a play")

    def add_columns(self, n300, n100, n50, nmiss, w300, w100, w50):
        """Adds a play for each row of the arrays (or scalars, one value for
        every row); returns the number of rows the estimate refuses
        (remembered, as add() remembers them)."""
        if numpy is None:
            raise ImportError("dorvel: Pool.add_columns needs numpy")
        arrays = [numpy.ascontiguousarray(a, dtype=numpy.float64)
                  for a in numpy.broadcast_arrays(n300, n100, n50, nmiss, w300, w100, w50)]
        rows = arrays[0].size
        if rows == 0:
            return 0
        arrays = [a.reshape(-1) for a in arrays]
        status = numpy.zeros(rows, dtype=numpy.int32)
        with self._lock:
            self._library.dorvel_pool_add_columns(
                self._handle, rows, *(_column(a) for a in arrays),
                status.ctypes.data_as(_library.int32_p))
        if numpy.any(status == _OUT_OF_MEMORY):
            raise MemoryError("dorvel: adding plays: no memory for the pool")
        return int(numpy.count_nonzero(status))

    def merge(self, other):
        """Adds every play of other (which must count misses alike)."""
        if other is self:
            other = Pool.load(other.save())
        # Both locks, always in one order, so that two threads merging a
        # into b and b into a do not wait on each other.
        first, second = sorted((self, other), key=id)
        with first._lock, second._lock:
            _checked(self._library.dorvel_pool_merge(self._handle, other._handle),
                     "merging pools")

    def save(self):
        """The pool's state as bytes, the same on every platform."""
        size = ctypes.c_size_t()
        with self._lock:
            self._library.dorvel_pool_save(self._handle, None, 0, ctypes.byref(size))
            buffer = ctypes.create_string_buffer(size.value)
            _checked(self._library.dorvel_pool_save(self._handle, buffer, size.value,
                                                    ctypes.byref(size)), "saving a pool")
        return buffer.raw[:size.value]

    def _estimate_record(self):
        result = _library.PoolResult()
        with self._lock:
            status = self._library.dorvel_pool_estimate(self._handle, ctypes.byref(result))
        return status, result

    def estimate(self):
        """The pooled estimate, as a PoolEstimate (its status says why where
        there is none)."""
        status, result = self._estimate_record()
        return _estimate_of(status, result)


_NAN_FIGURES = (math.nan,) * 6


def _estimate_of(status, result):
    if status == 0:
        figures = (result.deviation, result.low, result.high, result.core, result.core_low,
                   result.core_high)
        core_status, message = result.core_status, ""
    else:
        figures, core_status, message = _NAN_FIGURES, status, status_text(status)
    return PoolEstimate(*figures, core_status, result.plays, result.circles, status, message)


# ---- Frames --------------------------------------------------------------


def _by_list(by):
    return [by] if isinstance(by, str) or not hasattr(by, "__iter__") else list(by)


def _play_columns(df, columns):
    """The frame's counts and windows as float64 arrays, found as
    dorvel.frame finds them; a cell that is not a number is NaN, which the
    pool refuses as a count or window (status 25 or 29)."""
    from . import frame

    found, counted = frame._find_columns(df, columns)
    if not counted:
        raise KeyError("dorvel.pool: the frame has no judgement counts "
                       f"({', '.join(_COUNTS)}); a pooled estimate needs them")
    unreadable = numpy.zeros(len(df), dtype=bool)
    arrays = [frame._as_doubles(df, found[role], role, unreadable) for role in _COUNTS + _WINDOWS]
    arrays[0] = numpy.where(unreadable, math.nan, arrays[0])
    return arrays


def _key(values):
    """A group's key, comparable across processes: a missing value is None
    (pandas groups NaN and None together)."""
    out = tuple(None if (isinstance(v, float) and math.isnan(v)) or v is None else v
                for v in values)
    return out if len(out) != 1 else out[0]


def _groups(df, by):
    """Each row's group number (in order of first appearance) and each
    group's key."""
    grouped = df.groupby(by, sort=False, dropna=False)
    codes = grouped.ngroup().to_numpy()
    _, first = numpy.unique(codes, return_index=True)
    keys = [_key(row) for row in df[by].iloc[first].itertuples(index=False, name=None)]
    return codes, keys


class _RawColumn(ctypes.Structure):
    """dorvel_column with its data as a plain address, so that a slice of an
    array is an addition, not a cast."""
    _fields_ = [("data", ctypes.c_void_p), ("stride", ctypes.c_ssize_t)]


class _Raw:
    """The pool's calls without the Pool object, for the many small pools of
    a frame's groups (a group costs a few microseconds of calls here
    against some thirty through Pool)."""

    def __init__(self):
        self.lib = _library.need("dorvel_pool_new", "dorvel_pool_add_columns")
        address = ctypes.cast(self.lib.dorvel_pool_add_columns, ctypes.c_void_p).value
        self.add_columns = ctypes.CFUNCTYPE(
            ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t, *[_RawColumn] * 7,
            ctypes.c_void_p)(address)
        self.handle, self.other = _library.pool_p(), _library.pool_p()
        self.size = ctypes.c_size_t()
        self.buffer = ctypes.create_string_buffer(256)
        self.columns = [_RawColumn(0, 1) for _ in range(7)]

    def saved(self, handle):
        """The pool's state as bytes; the pool is freed."""
        self.lib.dorvel_pool_save(handle, None, 0, ctypes.byref(self.size))
        if self.size.value > len(self.buffer):
            self.buffer = ctypes.create_string_buffer(2 * self.size.value)
        status = self.lib.dorvel_pool_save(handle, self.buffer, len(self.buffer),
                                           ctypes.byref(self.size))
        self.lib.dorvel_pool_free(handle)
        _checked(status, "saving a pool")
        return self.buffer.raw[:self.size.value]

    def states(self, arrays, ends, count_misses):
        """The state of the plays of rows ends[g] to ends[g + 1] of the
        (contiguous float64) arrays, for each group g."""
        addresses = [a.ctypes.data for a in arrays]
        out = []
        for g in range(len(ends) - 1):
            low, high = int(ends[g]), int(ends[g + 1])
            _checked(self.lib.dorvel_pool_new(count_misses, ctypes.byref(self.handle)),
                     "a new pool")
            for column, address in zip(self.columns, addresses):
                column.data = address + 8 * low
            status = numpy.zeros(high - low, dtype=numpy.int32)
            self.add_columns(self.handle, high - low, *self.columns, status.ctypes.data)
            if numpy.any(status == _OUT_OF_MEMORY):
                self.lib.dorvel_pool_free(self.handle)
                raise MemoryError("dorvel: adding plays: no memory for the pool")
            out.append(self.saved(self.handle))
        return out

    def load(self, state, into):
        _checked(self.lib.dorvel_pool_load(state, len(state), ctypes.byref(into)),
                 "loading a pool")

    def merged(self, state, other):
        """Two states' plays as one state."""
        self.load(state, self.handle)
        try:
            self.load(other, self.other)
        except BaseException:
            self.lib.dorvel_pool_free(self.handle)
            raise
        status = self.lib.dorvel_pool_merge(self.handle, self.other)
        self.lib.dorvel_pool_free(self.other)
        if status != 0:
            self.lib.dorvel_pool_free(self.handle)
            _checked(status, "merging pools")
        return self.saved(self.handle)

    def estimate(self, state):
        self.load(state, self.handle)
        result = _library.PoolResult()
        status = self.lib.dorvel_pool_estimate(self.handle, ctypes.byref(result))
        self.lib.dorvel_pool_free(self.handle)
        return _estimate_of(status, result)


def _group_states(df, by, count_misses, columns):
    """The keys of the frame's groups, in order of first appearance, and
    each group's pool state."""
    arrays = _play_columns(df, columns)
    codes, keys = _groups(df, _by_list(by))
    order = numpy.argsort(codes, kind="stable")
    ends = numpy.searchsorted(codes[order], numpy.arange(len(keys) + 1))
    arrays = [numpy.ascontiguousarray(a[order]) for a in arrays]
    return keys, _Raw().states(arrays, ends, 1 if count_misses else 0)


def _bucket(key, buckets):
    """A group's bucket, the same in every process (str's hash is not)."""
    return zlib.crc32(repr(key).encode("utf-8", "surrogatepass")) % buckets


def _partition_states(df, part, by, count_misses, columns, buckets):
    """A partition's groups as saved pool states, all that leaves a worker,
    split into buckets of groups: each bucket {key: ((part, first row),
    state)}, the first row placing the group among all partitions'."""
    out = [{} for _ in range(buckets)]
    keys, states = _group_states(df, by, count_misses, columns)
    for position, (key, state) in enumerate(zip(keys, states)):
        out[_bucket(key, buckets)][key] = ((part, position), state)
    return out


def _merge_states(left, right):
    """Two runs of partitions' states merged: a group's place is its first."""
    merged, raw = dict(left), _Raw()
    for key, (place, state) in right.items():
        if key in merged:
            first, mine = merged[key]
            merged[key] = (min(first, place), raw.merged(mine, state))
        else:
            merged[key] = (place, state)
    return merged


def _merge_all(*parts):
    merged = parts[0]
    for part in parts[1:]:
        merged = _merge_states(merged, part)
    return merged


def _bucket_estimates(states):
    """A merged bucket's groups, estimated where they were merged: (place,
    key, PoolEstimate) for each."""
    raw = _Raw()
    return [(place, key, tuple(raw.estimate(state))) for key, (place, state) in states.items()]


_GROUP_COLUMNS = ("plays", "circles", "estimate", "low", "high", "core", "core_low",
                  "core_high", "core_status", "status", "message")


def _estimates_frame(estimates, keys, by):
    import pandas

    if len(by) == 1:
        index = pandas.Index(keys, name=by[0])
    else:
        index = pandas.MultiIndex.from_tuples(keys, names=by)
    data = {name: [getattr(e, "deviation" if name == "estimate" else name) for e in estimates]
            for name in _GROUP_COLUMNS}
    out = pandas.DataFrame(data, index=index)
    return out.astype({"core_status": "int32", "status": "int32"})


def _is_dask(df):
    return type(df).__module__.startswith("dask.")


def estimate_groups(df, by, count_misses=False, columns=None, split_every=2):
    """The pooled estimate of each group of plays: a frame indexed by the
    groups (by: a column or a list of them; in order of first appearance,
    missing keys a group of their own) with the group's plays, circles,
    estimate, low, high, core, core_low, core_high, core_status, status and
    message. The frame needs judgement counts and windows (n300, n100, n50,
    nmiss, w300, w100, w50, found and mapped as dorvel.frame finds them).

    On a Dask frame each partition's groups become pool states in its
    worker, and the states are merged in a tree (split_every at a time):
    only states travel, and the answer's bits are those of the same rows
    in one pandas frame."""
    by = _by_list(by)
    if _is_dask(df):
        return _dask_estimate_groups(df, by, count_misses, columns, split_every)
    keys, states = _group_states(df, by, count_misses, columns)
    raw = _Raw()
    return _estimates_frame([raw.estimate(state) for state in states], keys, by)


def _dask_estimate_groups(ddf, by, count_misses, columns, split_every):
    """Each partition's groups as pool states in buckets; each bucket's
    states merged over the partitions in a tree, split_every at a time, and
    its groups estimated at the tree's top, in the workers; the client only
    puts the groups in their order of first appearance."""
    import dask

    parts = ddf.to_delayed()
    buckets = max(1, min(len(parts), 64))
    split = [dask.delayed(_partition_states)(part, i, by, count_misses, columns, buckets)
             for i, part in enumerate(parts)]
    split_every = max(2, int(split_every))
    tops = []
    for b in range(buckets):
        states = [part_states[b] for part_states in split]
        while len(states) > 1:
            states = [dask.delayed(_merge_all)(*states[i:i + split_every])
                      if len(states[i:i + split_every]) > 1 else states[i]
                      for i in range(0, len(states), split_every)]
        tops.append(dask.delayed(_bucket_estimates)(states[0]))
    results = sorted((r for bucket in dask.compute(*tops) for r in bucket),
                     key=lambda r: r[0]) if tops else []
    return _estimates_frame([PoolEstimate(*r[2]) for r in results], [r[1] for r in results], by)


_ROLLING_COLUMNS = ("plays", "circles", "estimate", "low", "high", "core", "core_low",
                    "core_high", "status")


def rolling_estimates(df, by, window, count_misses=False, columns=None):
    """A copy of df where every row has the pooled estimate of its group's
    last `window` plays up to and including it, in frame order: plays,
    circles, estimate, low, high, core, core_low, core_high and status
    (named dorvel_... where the frame has such a column already). Memory
    holds one pool per group and the window's rows."""
    from . import frame

    if _is_dask(df):
        raise TypeError("dorvel.pool: rolling_estimates takes a pandas frame (its windows run "
                        "in frame order); compute the Dask frame's rows first")
    window = int(window)
    if window < 1:
        raise ValueError("dorvel.pool: the window needs at least one play")
    by = _by_list(by)
    arrays = numpy.column_stack(_play_columns(df, columns)) if len(df) else numpy.zeros((0, 7))
    codes, _ = _groups(df, by)
    pools, recent = {}, {}
    out = numpy.full((len(df), len(_ROLLING_COLUMNS)), math.nan)
    for i, group in enumerate(codes):
        pool = pools.get(group)
        if pool is None:
            pool, recent[group] = pools.setdefault(group, Pool(count_misses)), deque()
        play = arrays[i].tolist()
        pool.add(*play)
        recent[group].append(play)
        if len(recent[group]) > window:
            pool.remove(*recent[group].popleft())
        e = pool.estimate()
        out[i] = (e.plays, e.circles, e.deviation, e.low, e.high, e.core, e.core_low,
                  e.core_high, e.status)
    result = df.copy()
    for name, added, values in zip(_ROLLING_COLUMNS, frame._added_names(df, _ROLLING_COLUMNS),
                                   out.T):
        result[added] = values.astype(numpy.int32) if name == "status" else values
    return result
