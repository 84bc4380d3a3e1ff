#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/.

The seeds are committed; run this again only to change them. Each seed is
named after what it holds. An input of the evaluation and root-search
harnesses is the formula, then a zero byte and the parameters: a byte below
0x80 picks one of the harness's table values, 0x80 and the eight bytes that
follow give a double's bits (see fuzz_support.h).
"""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PI = b"\x83\xce"           # π in code page 932
WIDE_BLANK = b"\x81\x40"   # full-width blank


def function_names():
    """The names of the formula language's functions, read from the engine's table."""
    table = os.path.join(HERE, "..", "lib", "engine", "function_table.h")
    with open(table, encoding="utf-8") as f:
        text = f.read()
    rows = text[text.index("kFunctions[] = {"):text.index("kFunctionCount")]
    names = re.findall(r'\{"(\w+)", \d+, k\w+, Finding::', rows)
    if len(names) != 30:
        sys.exit(f"{table}: expected the 30 functions, read {len(names)}")
    return names


FUNCTIONS = function_names()


def number(value):
    return b"\x80" + struct.pack("<d", value)


def write(harness, name, data):
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def formulas():
    plain = {
        "cubic": b"x^3-3*x+1", "power_chain": b"2^3^2", "negative_square": b"-2^2",
        "signed_exponent": b"2^-1", "two_signs": b"2^--3", "sign_after_product": b"2*-3",
        "cube_root": b"(-8)^(1/3)", "no_product": b"2x", "adjacent_pairs": b"(x)(y)",
        "division_by_zero": b"1/0", "int_large": b"int(x*1e10)", "all_variables": b"x*y-z/2",
        "upper_case": b"SIN(X)+Cos(Y)", "pi": b"2" + PI + b"*x", "wide_blank": b"x" + WIDE_BLANK + b"+1",
        "empty_pair": b"()", "blanks": b"   ", "unbalanced_open": b"(x+1", "unbalanced_close": b"x+1)",
        "lone_lead_byte": b"x+\x83", "wide_letter": b"x\x82\x60+1", "literal_43": b"1" * 43,
        "literal_44": b"1" * 44, "exponent_literal": b"1.5e3*x", "nested": b"sin(cos(tan(x)))",
        "exp_large": b"exp(710)", "exp_small": b"exp(-709)", "log_zero": b"log(0)",
        "default_formula": b"y-sin(x+1)-x/2", "unknown_word": b"foo(x)",
    }
    for name, text in plain.items():
        write("fuzz-evaluate", name, text)
    for f in FUNCTIONS:
        write("fuzz-evaluate", "function_" + f, f.encode() + b"(x)")
    write("fuzz-evaluate", "length_999", b"1+" * 499 + b"1")
    write("fuzz-evaluate", "length_1000", b"1+" * 499 + b"1+")
    write("fuzz-evaluate", "pi_grows_past_limit", b"1+" * 496 + PI)
    write("fuzz-evaluate", "pairs_256", b"(" * 256 + b"x" + b")" * 256)
    write("fuzz-evaluate", "pairs_257", b"(" * 257 + b"x" + b")" * 257)
    write("fuzz-evaluate", "values_300", b"+".join([b"x"] * 150))
    write("fuzz-evaluate", "values_301", b"+".join([b"x"] * 151))
    write("fuzz-evaluate", "points_nan", b"sqrt(x)\0" + bytes([29, 29, 29, 29, 1]))
    write("fuzz-evaluate", "points_bits", b"x/y+z\0" + number(1e-310) + number(-0.0) + number(3e300) + number(7.5))


def roots():
    # search: 0 Brent, 1 BrentEx, 2 Brent_VB, 3 BrentAll, 4 Secant, 5 Secant1
    cases = {
        "brent_cubic": (b"x^3-3*x+1", bytes([0]) + number(-2.0) + bytes([0]) + number(1.9) + number(0.0) + number(0.0)),
        "brent_sine": (b"sin(10*x)", bytes([0]) + number(-1.0) + bytes([0]) + number(2.0)),
        "brent_reversed": (b"x", bytes([0]) + number(1.0) + bytes([2]) + number(0.5)),
        "brent_nan_bound": (b"x-1", bytes([0]) + number(0.0) + bytes([3]) + number(float("nan"))),
        "brent_huge_bound": (b"x-1", bytes([0]) + number(1e300) + bytes([3]) + number(1.7e308)),
        "brent_empty": (b"", bytes([0])),
        "brent_fatal": (b"x+(", bytes([0]) + number(-1.0) + bytes([0]) + number(1.0)),
        "brent_warning_end": (b"sqrt(x)", bytes([0]) + number(-1.0) + bytes([0]) + number(1.5)),
        "brentex_cubic": (b"x^3-3*x+1", bytes([1]) + number(-10.0) + number(10.0) + number(0.0) + number(0.0) + struct.pack("<I", 2000)),
        "brentex_high_half": (b"x", bytes([1]) + number(-1.0) + number(1.0) + number(0.0) + number(0.0) + struct.pack("<I", 0x12340064)),
        "brentex_negative": (b"x", bytes([1]) + number(-1.0) + number(1.0) + number(0.0) + number(0.0) + struct.pack("<I", 0xFFFF)),
        "brentex_tan": (b"tan(x)", bytes([1]) + number(1.0) + number(4.0) + number(0.0) + number(0.0) + struct.pack("<I", 300)),
        "brentvb_cubic": (b"x^3-3*x+1", bytes([2]) + number(-1.0) + bytes([0]) + number(1.9)),
        "brentall_cubic": (b"x^3-3*x+1", bytes([3]) + number(-10.0) + number(10.0) + number(0.0) + number(0.0) + bytes([10, 1])),
        "brentall_touching": (b"cos(x)+1", bytes([3]) + number(-10.0) + number(10.0) + number(0.0) + number(0.0) + bytes([2, 1])),
        "brentall_domain_edge": (b"sqrt(1-x*x)", bytes([3]) + number(-1.3) + number(1.7) + number(0.0) + number(0.0) + bytes([5, 0])),
        "brentall_negative_capacity": (b"x", bytes([3]) + number(-1.0) + number(1.0) + number(0.0) + number(0.0) + bytes([0xFF, 1])),
        "brentall_multiple": (b"x^4-4.4*x^3+7.26*x^2-5.324*x+1.4641", bytes([3]) + number(0.0) + number(2.0) + number(0.0) + number(0.0) + bytes([17, 1])),
        "secant_cubic": (b"x^3-3*x+1", bytes([4]) + number(0.0) + number(1.0) + number(0.01) + number(0.0) + number(0.0)),
        "secant_mirror": (b"x*x-2", bytes([4]) + number(1.0) + number(2.0) + number(0.01)),
        "secant_sqrt": (b"sqrt(x)-1", bytes([4]) + number(-1.0) + number(2.0) + number(0.1)),
        "secant1_y": (b"y^2-x", bytes([5]) + number(1.0) + number(2.0) + number(0.01) + number(4.0) + number(0.0)),
    }
    for name, (formula, parameters) in cases.items():
        write("fuzz-roots", name, formula + b"\0" + parameters)


def number_format():
    for name, value in {"zero": 0.0, "negative_zero": -0.0, "pi": 3.141592653589793, "million": 1e6,
                        "small": 1e-6, "round_up": 999999.5, "largest": 1.7976931348623157e308,
                        "subnormal": 5e-324, "negative": -123.456, "infinity": float("inf"),
                        "nan": float("nan"), "negative_nan": -float("nan")}.items():
        write("fuzz-numberformat", "bits_" + name, struct.pack("<d", value))
    for name, text in {"text_exponent": b"1.5e-7", "text_round": b"0.0000999995", "text_huge": b"1e400"}.items():
        write("fuzz-numberformat", name, text)


def number_pattern():
    cases = {
        "pattern": (b"####.#####", 1.0000123),
        "negative_rounds_to_zero": (b"####.#####", -0.000001),
        "half_up": (b"####.#####", 2.5e-6),
        "overflow": (b"####.#####", 12345.678),
        "negative_overflow": (b"####.#####", -1000.0),
        "no_point": (b"###", 999.5),
        "widest": (b"#" * 30 + b"." + b"#" * 30, 1e29),
        "too_wide": (b"#" * 31, 1.0),
        "bare_point": (b"###.", 1.0),
        "other_shape": (b"##0.00", 1.0),
        "infinity": (b"####.#####", float("inf")),
        "nan": (b"####.#####", float("nan")),
    }
    for name, (pattern, value) in cases.items():
        write("fuzz-numberpattern", name, pattern + b"\0" + number(value))


def list_file():
    cases = {
        "plain": b"x^3-3*x+1\r\nsin(x)\r\n",
        "quoted": b"\"a,b:c\"\r\n\" lead\"\r\n\"trail \"\r\n",
        "separators": b"a,b:c\r\nd",
        "bare_lf": b"a\nb\r\n",
        "cp932": b"x" + WIDE_BLANK + b"+" + PI + b"\r\n",
        "unclosed_quote": b"\"abc",
        "empty_lines": b"\r\n\r\n",
        "through_file": b"#x+1\r\n\"a,b\"\r\n",
        "quote_inside": b"a\"b\r\n\"c\"d,\r\n",
    }
    for name, data in cases.items():
        write("fuzz-listfile", name, data)


def console_input():
    # First byte: bit i set reads line i as an equation, else as an entry.
    long_utf8 = "\u03c0".encode() * 600
    cases = {
        "menu_dialogue": bytes([0b00000010]) + b"1\nx^3-3*x+1\n2\n-10\n3\n10\n4\n",
        "long_entry": bytes([0]) + b"1" * 80 + b"\n2\n",
        "long_equation_cut_in_character": bytes([0xFF]) + long_utf8 + b"\nx\n",
        "no_last_newline": bytes([0b01]) + b"sin(x)\n3",
        "not_cp932": bytes([0xFF]) + "\U0001F600x".encode() + b"\n",
        "invalid_utf8": bytes([0xFF]) + b"\xff\xfe\x83\n",
        "choices": bytes([0]) + b"65537\n-1e30\nnan\n 4abc\n",
    }
    for name, data in cases.items():
        write("fuzz-console", name, data)


def bound_value():
    cases = {"minus_ten": b"-10", "ten": b"10", "hex": b"&H10", "octal": b"&o17", "exponent": b"1.5e3",
             "d_exponent": b"1D2", "trailing_letters": b" 12abc", "bare_exponent": b"1e",
             "overflow": b"1e999", "underflow": b"-1e-999", "point_only": b".", "hex_long": b"&HFFFFFFFFFFFFFFFFFFFF",
             "blank_inside": b"1 2", "tab": b"\t-.5", "bad_radix": b"&X1", "cp932": b"\x82\x50\x82\x4f"}
    for name, data in cases.items():
        write("fuzz-boundvalue", name, data)


if __name__ == "__main__":
    formulas()
    roots()
    number_format()
    number_pattern()
    list_file()
    bound_value()
    console_input()
    sys.exit(0)
