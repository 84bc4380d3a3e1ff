"""The Python module against the library: compiling, evaluating points and
arrays, errors with their places, and roots of texts and of functions."""

import math
import os
import sys
import threading
import unittest
import warnings

import ostrel

try:
    import numpy
except ImportError:
    numpy = None


class CompileAndEvaluate(unittest.TestCase):
    def test_points(self):
        cases = [
            ("x^2-2", (3.0,), 7.0),
            ("y-sin(x+1)-x/2", (1.0, 2.0, 3.0), 2.0 - math.sin(2.0) - 0.5),
            ("X * Z + Y", (2, 3, 4), 11.0),
            ("2^3^2", (0.0,), 64.0),  # left-associative
            ("\u03c0 * x", (1.0,), 3.1416),
        ]
        for text, point, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(ostrel.compile(text)(*point), expected)

    def test_no_value_is_nan_with_its_warning(self):
        f = ostrel.compile("log(x)")
        self.assertTrue(math.isnan(f(-1.0)))
        value, code = f.eval(-1.0, codes=True)
        self.assertTrue(math.isnan(value))
        self.assertEqual(code, 25)

    def test_code_page_932_bytes(self):
        text = "\u03c0\u3000* x".encode("cp932")
        self.assertEqual(ostrel.compile(text)(2.0), 3.1416 * 2.0)

    def test_sequences(self):
        f = ostrel.compile("x*y + z")
        values = f.eval([1.0, 2.0, -1.0], [2.0, 3.0, 4.0], 1.0)
        self.assertEqual(list(values), [3.0, 7.0, -3.0])
        values, codes = ostrel.compile("1/x").eval([0.0, 2.0], codes=True)
        self.assertTrue(math.isnan(values[0]))
        self.assertEqual(list(codes), [26, 0])

    @unittest.skipIf(numpy is None, "NumPy is not installed")
    def test_numpy_arrays_broadcast(self):
        f = ostrel.compile("sin(x) * y")
        x = numpy.linspace(-3.0, 3.0, 7).reshape(7, 1)
        y = numpy.array([1.0, 2.0])
        values = f(x, y)
        self.assertIsInstance(values, numpy.ndarray)
        self.assertEqual(values.shape, (7, 2))
        for i in range(7):
            for j in range(2):
                self.assertEqual(values[i, j], f(float(x[i, 0]), float(y[j])))

    def test_threads_share_a_formula(self):
        f = ostrel.compile("x^3 - 2*x")
        expected = [f(i / 7.0) for i in range(200)]
        results = {}

        def work(k):
            results[k] = [f(i / 7.0) for i in range(200)]

        threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for k in range(4):
            self.assertEqual(results[k], expected)


class Errors(unittest.TestCase):
    def test_code_message_and_place(self):
        cases = [
            ("x + q", "en", 100, 4, 1),
            ("sin (x", "en", 103, 4, 1),
            ("x + rnd(2)", "en", 100, 4, 3),
            ("\u3042 + x", "en", 100, 0, 3),  # three bytes of UTF-8
            ("", "en", 109, -1, 0),
        ]
        for text, language, code, offset, length in cases:
            with self.subTest(text=text):
                with self.assertRaises(ostrel.Error) as caught:
                    ostrel.compile(text, language)
                error = caught.exception
                self.assertEqual((error.code, error.offset, error.length), (code, offset, length))
                self.assertTrue(error.message)
                self.assertTrue(error.name.startswith("OSTREL_"))

    def test_message_language(self):
        with self.assertRaises(ostrel.Error) as english:
            ostrel.compile("x+", "en")
        with self.assertRaises(ostrel.Error) as japanese:
            ostrel.compile("x+")
        self.assertNotEqual(english.exception.message, japanese.exception.message)
        self.assertTrue(english.exception.message.isascii())

    def test_not_a_text(self):
        with self.assertRaises(TypeError):
            ostrel.compile(3.0)


class Roots(unittest.TestCase):
    def test_roots_of_texts(self):
        found = ostrel.roots("x^2-2", -3, 3)
        self.assertEqual([r.kind for r in found], [ostrel.CROSSING, ostrel.CROSSING])
        self.assertAlmostEqual(found[0].x, -math.sqrt(2.0), delta=1e-15)
        self.assertAlmostEqual(found[1].x, math.sqrt(2.0), delta=1e-15)
        touching = ostrel.roots("(x-1)^2", -3, 3)
        self.assertEqual(len(touching), 1)
        self.assertEqual(touching[0].kind, ostrel.TOUCHING)
        self.assertEqual(ostrel.roots("sin(x*y)-z", -1, 1, y=2, z=0.5)[0].x,
                         ostrel.compile("sin(x*y)-z").roots(-1, 1, 2, 0.5)[0].x)

    def test_many_roots_get_room(self):
        found = ostrel.roots("sin(x)", -200, 200)
        self.assertEqual(len(found), 127)  # k*pi for k = -63..63
        self.assertEqual(found, sorted(found))

    def test_roots_of_a_function(self):
        found = ostrel.roots(lambda x: (x - 0.25) * (x + 3.0), -10, 10)
        self.assertEqual([r.x for r in found], [-3.0, 0.25])
        no_value_left_of_zero = ostrel.roots(lambda x: None if x < 0 else math.sqrt(x) - 1.0, -4, 4)
        self.assertEqual(len(no_value_left_of_zero), 1)
        self.assertAlmostEqual(no_value_left_of_zero[0].x, 1.0, delta=1e-12)

    def test_exception_in_the_function_ends_the_search(self):
        calls = []

        def failing(x):
            calls.append(x)
            if len(calls) > 5:
                raise KeyError("stop")
            return x

        with self.assertRaises(KeyError):
            ostrel.roots(failing, -1, 1)
        self.assertEqual(len(calls), 6)

    def test_bad_bounds(self):
        for low, high in [(1, -1), (0, math.inf), (math.nan, 1)]:
            with self.subTest(low=low, high=high):
                with self.assertRaises(ostrel.Error) as caught:
                    ostrel.roots("x", low, high)
                self.assertEqual(caught.exception.code, 101)


class Module(unittest.TestCase):
    def test_version_and_docstrings(self):
        self.assertRegex(ostrel.version(), r"^\d+\.\d+\.\d+$")
        for thing in (ostrel, ostrel.compile, ostrel.roots, ostrel.Formula, ostrel.Formula.eval, ostrel.Error):
            self.assertTrue(thing.__doc__, thing)

    def test_library_the_module_loaded(self):
        expected = os.environ.get("OSTREL_EXPECTED_LIBRARY")
        if not expected:
            self.skipTest("no library named")
        loaded = ostrel._binding._lib._name
        self.assertEqual(os.path.realpath(loaded) if os.path.exists(loaded) else loaded,
                         os.path.realpath(expected))


if __name__ == "__main__":
    unittest.main()
