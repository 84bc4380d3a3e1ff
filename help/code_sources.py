"""The library's table of return codes as zerkon-code-table prints it, and
what help/codes.ini says about each code, with the examples that give a
code through the library. Read by the help's generator and by its tests.
"""

import configparser
import dataclasses
import pathlib
import re


@dataclasses.dataclass
class Code:
    code: int
    kind: str      # "warning" or "fatal"
    name: str      # the code's name in the library's header, "" when it has none
    message: str   # as the library's table holds it, two leading blanks included
    meaning: str   # one line of English
    first_fatal: int  # the library's threshold: codes from it up are fatal

    @property
    def page(self):
        return f"code-{self.code:03d}.html"


FIRST_FATAL = "#first-fatal\t"


def read_table(path):
    codes = []
    first_fatal = None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith(FIRST_FATAL):
            first_fatal = int(line[len(FIRST_FATAL):])
            continue
        if not line:
            continue
        code, kind, name, message, meaning = line.split("\t")
        codes.append([int(code), kind, name, message, meaning])
    if not codes or first_fatal is None:
        raise SystemExit(f"{path}: no return codes, or no first fatal code")
    return [Code(*fields, first_fatal) for fields in codes]


def read_sources(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.read(path, encoding="utf-8")
    return parser


REPEAT = re.compile(r"\[\[(.*?)\]\]\*(\d+)")


def expand(formula):
    """The example formula as the library gets it: [[text]]*N becomes text N times."""
    return REPEAT.sub(lambda m: m.group(1) * int(m.group(2)), formula)


@dataclasses.dataclass
class Example:
    formula: str       # as written in the sources
    entry: str
    x: float | None    # None: the point does not matter (evaluated at 0)
    xlow: float
    xhigh: float
    intervals: int
    room: int

    @property
    def text(self):
        return expand(self.formula)


def example_of(section):
    """The example of a code's sources, or None when the code has none."""
    if section is None or "formula" not in section:
        return None
    return Example(section["formula"], section.get("entry", "Num_Form_Calc"),
                   float(section["x"]) if "x" in section else None, float(section.get("xlow", "-10")),
                   float(section.get("xhigh", "10")), int(section.get("intervals", "0")),
                   int(section.get("room", "0")))
