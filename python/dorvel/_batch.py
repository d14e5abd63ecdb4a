"""Columns through dorvel_batch_run: the one call that every many-row
function of the binding makes (the frame, estimate_many and the limit's
columns), one call per chunk of rows, and with threads=N the rows split
into N chunks solved at once (ctypes lets go of the GIL for the call).
"""

import array
import ctypes
import math
import threading

from . import _library

# The array type code of a 32-bit integer ("i" wherever C's int has 32 bits).
INT32_CODE = next(code for code in "ihl" if array.array(code).itemsize == 4)

_DOUBLE_SIZE = ctypes.sizeof(ctypes.c_double)
_INT32_SIZE = ctypes.sizeof(ctypes.c_int32)


def _place(column):
    """(address, stride in elements) of a float64 column: a 1-D numpy
    array (any stride) or an array.array of doubles."""
    if isinstance(column, array.array):
        return column.buffer_info()[0], 1
    return column.ctypes.data, column.strides[0] // _DOUBLE_SIZE


def _status_place(status):
    if isinstance(status, array.array):
        return status.buffer_info()[0], 1
    return status.ctypes.data, status.strides[0] // _INT32_SIZE


def check_threads(function, threads):
    if type(threads) is not int or threads < 1:
        raise ValueError(f"dorvel.{function}: threads must be a whole number of 1 or more, "
                         f"not {threads!r}")
    return threads


def _record(flags, inputs, outputs, status, begin, end):
    """The batch record of rows [begin, end)."""
    batch = _library.Batch(rows=end - begin, flags=flags)
    for names, kind in ((inputs, _library.Column), (outputs, _library.OutColumn)):
        for name, column in names.items():
            address, stride = _place(column)
            data = ctypes.cast(address + begin * stride * _DOUBLE_SIZE, _library.double_p)
            setattr(batch, name, kind(data, stride))
    address, stride = _status_place(status)
    batch.status = ctypes.cast(address + begin * stride * _INT32_SIZE, _library.int32_p)
    batch.status_stride = stride
    return batch


def run(flags, inputs, outputs, status, n, threads=1):
    """Runs the batch over n rows: inputs and outputs map the record's
    names to columns of n doubles (numpy or array.array), status is a
    column of n int32. The columns must stay alive for the call, which
    they do as the caller's."""
    if n == 0:
        return
    library = _library.need("dorvel_batch_run")
    threads = min(threads, n)
    bounds = [n * k // threads for k in range(threads + 1)]
    records = [_record(flags, inputs, outputs, status, bounds[k], bounds[k + 1])
               for k in range(threads)]
    if threads == 1:
        library.dorvel_batch_run(ctypes.byref(records[0]))
        return
    workers = [threading.Thread(target=library.dorvel_batch_run, args=(ctypes.byref(r),))
               for r in records]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()


def run_columns(read, flags, inputs, names, threads):
    """The batch over columns read by _arguments.columns (inputs maps the
    record's names to read.values): the named outputs and the status, as
    numpy arrays of the columns' shape when an argument was one, else as
    lists."""
    n, numpy = read.n, read.numpy
    if numpy is not None:
        outputs = {name: numpy.empty(n) for name in names}
        status = numpy.empty(n, dtype=numpy.int32)
    else:
        outputs = {name: array.array("d", [math.nan]) * n for name in names}
        status = array.array(INT32_CODE, [0]) * n
    run(flags, inputs, outputs, status, n, threads)
    if numpy is not None:
        return tuple(outputs[name].reshape(read.shape) for name in names) + (
            status.reshape(read.shape),)
    return tuple(outputs[name].tolist() for name in names) + (status.tolist(),)
