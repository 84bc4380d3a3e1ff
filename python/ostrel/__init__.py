"""Formulas in x, y and z: evaluation and every real root, from Python.

The module calls the shared library Ostrel (libOstrel.so.1) through ctypes;
nothing needs compiling. It looks for the library, in this order:

* the file named by the environment variable OSTREL_LIBRARY;
* the installed tree the module was installed with (its lib folder);
* the system's ordinary library search path.

Example::

    >>> import ostrel
    >>> f = ostrel.compile("x^2 - 2")
    >>> f(3.0)
    7.0
    >>> [r.x for r in ostrel.roots("x^2 - 2", -3, 3)]
    [-1.4142135623730951, 1.4142135623730951]

A point where the formula has no value (the logarithm of a negative number,
a division by zero) gives NaN; ``Formula.eval(..., codes=True)`` tells which
warning applied. A text that does not compile raises :class:`Error` with
the code, the message and the place in the text.
"""

from ._binding import Error, Formula, Root, compile, roots, version, CROSSING, TOUCHING

__all__ = ["Error", "Formula", "Root", "compile", "roots", "version", "CROSSING", "TOUCHING"]
