"""The module's classes and functions over the library's compiled formulas."""

import collections
import ctypes
import math
import warnings

from . import _library

try:
    import numpy
except ImportError:  # arrays then come back as lists
    numpy = None

_lib = _library.load()

_TEXT_UTF8 = 0
_TEXT_CP932 = 1
_LANGUAGES = {"ja": 0, "en": 1}
_FIRST_FATAL = 100
_MORE_ROOTS_THAN_ROOM = 30
_BUDGET_REACHED = 31
_STOPPED_BY_HOST = 125
_FIRST_ROOM = 64

#: Kind of a root where the function changes sign (simple or odd multiplicity).
CROSSING = "crossing"
#: Kind of a root where the function touches zero without changing sign.
TOUCHING = "touching"
_KINDS = {1: CROSSING, 2: TOUCHING}


def version():
    """The version of the library that was loaded, "major.minor.patch"."""
    return _lib.ostrel_version().decode("ascii")


def _message(code, language):
    text = _lib.ostrel_code_message(code, _LANGUAGES.get(language, 1))
    return text.decode("utf-8") if text else ""


class Error(Exception):
    """A code of the library that is fatal: the formula or the arguments are wrong.

    Attributes: ``code`` (the library's return code), ``name`` (such as
    "OSTREL_BAD_WORD"), ``message``, and ``offset`` and ``length``: the bytes
    of the text as it was given (UTF-8 for a str, the bytes themselves for
    bytes) that the code is about, or -1 and 0 when it names no place.
    """

    def __init__(self, code, message, offset=-1, length=0):
        super().__init__(code, message, offset, length)
        self.code = code
        self.message = message
        self.offset = offset
        self.length = length
        name = _lib.ostrel_code_name(code)
        self.name = name.decode("ascii") if name else None

    def __str__(self):
        where = "" if self.offset < 0 else " at byte %d (%d bytes)" % (self.offset, self.length)
        return "%s (%d)%s: %s" % (self.name, self.code, where, self.message)


Root = collections.namedtuple("Root", ["x", "kind"])
Root.__doc__ = "A root: its x, and its kind, CROSSING or TOUCHING."


def _encode(text):
    if isinstance(text, bytes):
        return text, _TEXT_CP932
    if isinstance(text, str):
        return text.encode("utf-8", "surrogatepass"), _TEXT_UTF8
    raise TypeError("a formula is a str (or code page 932 bytes), not %s" % type(text).__name__)


class Formula:
    """A compiled formula in x, y and z; make one with :func:`compile`.

    Calling it evaluates it: ``f(x, y=0, z=0)`` with numbers gives a float,
    with arrays (or sequences) an array of values (a NumPy array when NumPy
    is there, else a list), NaN wherever the formula has no value. The answer
    at every point is the library's Num_Form_Calc's for the same text. A
    formula may be used from any number of threads at once.
    """

    def __init__(self, text, language="ja"):
        data, encoding = _encode(text)
        error = _library.ErrorStruct()
        error.language = _LANGUAGES.get(language, 1)
        handle = _lib.ostrel_compile(data, encoding, ctypes.byref(error))
        if not handle:
            raise Error(error.code, error.message.decode("utf-8", "replace"), error.offset, error.length)
        self._handle = handle
        self.text = text

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle and _lib is not None:  # the module may be gone at interpreter exit
            _lib.ostrel_free(handle)
            self._handle = None

    def __repr__(self):
        return "ostrel.Formula(%r)" % (self.text,)

    def __call__(self, x, y=0.0, z=0.0):
        return self.eval(x, y, z)

    def eval(self, x, y=0.0, z=0.0, codes=False):
        """The value at (x, y, z), or the values at arrays of points.

        x, y and z are numbers or arrays of one shape (numbers stand for every
        point). With codes=True the result is (values, codes): each point's
        code, 0 where it has a value, else the warning that applied.
        """
        if _is_number(x) and _is_number(y) and _is_number(z):
            value = ctypes.c_double()
            code = _lib.ostrel_eval(self._handle, float(x), float(y), float(z), ctypes.byref(value))
            return (value.value, code) if codes else value.value
        if numpy is not None:
            values, point_codes = self._eval_numpy(x, y, z)
        else:
            values, point_codes = self._eval_lists(x, y, z)
        return (values, point_codes) if codes else values

    def _eval_numpy(self, x, y, z):
        xs, ys, zs = (numpy.ascontiguousarray(a, dtype=numpy.float64) for a in numpy.broadcast_arrays(x, y, z))
        values = numpy.empty(xs.shape, dtype=numpy.float64)
        point_codes = numpy.empty(xs.shape, dtype=numpy.int32)
        _lib.ostrel_eval_array(self._handle, xs.size, _doubles(xs), _doubles(ys), _doubles(zs), 0.0, 0.0,
                               _doubles(values), point_codes.ctypes.data_as(ctypes.POINTER(ctypes.c_int32)))
        return values, point_codes

    def _eval_lists(self, x, y, z):
        columns = [list(a) if not _is_number(a) else None for a in (x, y, z)]
        count = max(len(c) for c in columns if c is not None)
        if any(c is not None and len(c) != count for c in columns):
            raise ValueError("x, y and z must have the same length")
        arrays = []
        for column, fixed in zip(columns, (x, y, z)):
            values = column if column is not None else [fixed] * count
            arrays.append((ctypes.c_double * count)(*[float(v) for v in values]))
        out = (ctypes.c_double * count)()
        out_codes = (ctypes.c_int32 * count)()
        _lib.ostrel_eval_array(self._handle, count, arrays[0], arrays[1], arrays[2], 0.0, 0.0, out, out_codes)
        return list(out), list(out_codes)

    def roots(self, low, high, y=0.0, z=0.0):
        """Every root of formula = 0 for x in [low, high], y and z fixed: see :func:`roots`."""
        return _search(lambda room, count, found, kinds: _lib.ostrel_roots(
            self._handle, float(low), float(high), float(y), float(z), room, count, found, kinds))


def _is_number(value):
    return isinstance(value, (int, float)) or (numpy is not None and numpy.isscalar(value)
                                                and numpy.issubdtype(type(value), numpy.number))


def _doubles(array):
    return array.ctypes.data_as(ctypes.POINTER(ctypes.c_double))


def compile(text, language="ja"):
    """Compiles a formula text (str, or code page 932 bytes) into a :class:`Formula`.

    Raises :class:`Error` when the text is not a formula; its message is in
    Japanese (language="ja") or English ("en").
    """
    return Formula(text, language)


def _search(call, language="ja"):
    """Runs a search with room for the roots, again with more room when needed."""
    room = _FIRST_ROOM
    while True:
        count = ctypes.c_int32()
        found = (ctypes.c_double * room)()
        kinds = (ctypes.c_int32 * room)()
        code = call(room, ctypes.byref(count), found, kinds)
        if code >= _FIRST_FATAL:
            raise Error(code, _message(code, language))
        if code == _MORE_ROOTS_THAN_ROOM or count.value > room:
            room = count.value
            continue
        if code == _BUDGET_REACHED:
            warnings.warn(_message(code, "en"), RuntimeWarning, stacklevel=3)
        return [Root(found[i], _KINDS.get(kinds[i], CROSSING)) for i in range(count.value)]


def roots(text_or_callable, low, high, y=0.0, z=0.0, language="ja"):
    """Every root of f(x) = 0 for x in [low, high], in ascending order.

    text_or_callable is a formula text (y and z then fixed at the given
    values), a compiled :class:`Formula`, or any Python function of x that
    returns a float (None or NaN where it has no value). The search is the
    library's all-roots search (BrentAll's): each root polished to a few
    units in the last place and returned as a :class:`Root` with its kind,
    CROSSING or TOUCHING. A RuntimeWarning says when the search used up its
    evaluations and may have missed roots. Raises :class:`Error` for bounds
    that are not finite or not in order, and for a text that is not a
    formula; an exception raised by the function ends the search and is
    raised again.
    """
    if isinstance(text_or_callable, Formula):
        return text_or_callable.roots(low, high, y, z)
    if isinstance(text_or_callable, (str, bytes)):
        return Formula(text_or_callable, language).roots(low, high, y, z)
    if not callable(text_or_callable):
        raise TypeError("roots() takes a formula text, a Formula or a function of x")
    return _roots_of(text_or_callable, low, high, language)


def _roots_of(function, low, high, language):
    raised = []

    def evaluate(x, _context, code):
        if raised:
            code[0] = _STOPPED_BY_HOST
            return 0.0
        try:
            value = function(x)
        except BaseException as error:  # ends the search; raised again below
            raised.append(error)
            code[0] = _STOPPED_BY_HOST
            return 0.0
        if value is None:
            return math.nan
        return float(value)

    callback = _library.FUNCTION(evaluate)
    try:
        return _search(lambda room, count, found, kinds: _lib.ostrel_roots_of(
            callback, None, float(low), float(high), room, count, found, kinds), language)
    except Error:
        if raised:
            raise raised[0]
        raise
