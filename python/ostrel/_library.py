"""Finding and loading libOstrel.so.1, and the ctypes types of its entries."""

import ctypes
import os

_SONAME = "libOstrel.so.1"


def _installed_path():
    """The library in the tree this module was installed with, or None."""
    try:
        from . import _installed  # written by cmake --install
    except ImportError:
        return None
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, _installed.LIBRARY_FROM_PACKAGE, _SONAME))


def load():
    """Loads the library: OSTREL_LIBRARY, the installed tree, the search path."""
    candidates = []
    named = os.environ.get("OSTREL_LIBRARY")
    if named:
        candidates.append(named)
    installed = _installed_path()
    if installed and os.path.exists(installed):
        candidates.append(installed)
    candidates.append(_SONAME)
    errors = []
    for path in candidates:
        try:
            return _declare(ctypes.CDLL(path))
        except OSError as error:
            errors.append(str(error))
    raise ImportError("libOstrel.so.1 not found: " + "; ".join(errors))


class ErrorStruct(ctypes.Structure):
    """ostrel_error of ostrel.h."""

    _fields_ = [
        ("code", ctypes.c_int32),
        ("language", ctypes.c_int32),
        ("offset", ctypes.c_int32),
        ("length", ctypes.c_int32),
        ("message", ctypes.c_char * 256),
    ]


FUNCTION = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double, ctypes.c_void_p,
                            ctypes.POINTER(ctypes.c_int32))

_double_p = ctypes.POINTER(ctypes.c_double)
_int32_p = ctypes.POINTER(ctypes.c_int32)


def _declare(lib):
    lib.ostrel_compile.restype = ctypes.c_void_p
    lib.ostrel_compile.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.POINTER(ErrorStruct)]
    lib.ostrel_free.restype = None
    lib.ostrel_free.argtypes = [ctypes.c_void_p]
    lib.ostrel_eval.restype = ctypes.c_int32
    lib.ostrel_eval.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_double,
                                _double_p]
    lib.ostrel_eval_array.restype = ctypes.c_int32
    lib.ostrel_eval_array.argtypes = [ctypes.c_void_p, ctypes.c_int64, _double_p, _double_p, _double_p,
                                      ctypes.c_double, ctypes.c_double, _double_p, _int32_p]
    lib.ostrel_roots.restype = ctypes.c_int32
    lib.ostrel_roots.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_double,
                                 ctypes.c_double, ctypes.c_int32, _int32_p, _double_p, _int32_p]
    lib.ostrel_roots_of.restype = ctypes.c_int32
    lib.ostrel_roots_of.argtypes = [FUNCTION, ctypes.c_void_p, ctypes.c_double, ctypes.c_double,
                                    ctypes.c_int32, _int32_p, _double_p, _int32_p]
    lib.ostrel_code_name.restype = ctypes.c_char_p
    lib.ostrel_code_name.argtypes = [ctypes.c_int32]
    lib.ostrel_code_message.restype = ctypes.c_char_p
    lib.ostrel_code_message.argtypes = [ctypes.c_int32, ctypes.c_int32]
    lib.ostrel_version.restype = ctypes.c_char_p
    lib.ostrel_version.argtypes = []
    return lib
