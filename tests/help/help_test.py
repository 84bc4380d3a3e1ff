"""The help of zerkon, as built: its pages against the library's table of
return codes, the examples through the library itself, zerkon.chm read back
by another reader than the one that wrote it, the README's table and the
installed tree.

CTest passes the places of what was built in ZERKON_* variables.
"""

import ctypes
import html
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ["ZERKON_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "help"))
# The generator's own reading of the table and the sources.
import code_sources  # noqa: E402
import make_help  # noqa: E402
import pages  # noqa: E402

SITE = pathlib.Path(os.environ["ZERKON_HELP_SITE"])
WINDOW_PAGES = pathlib.Path(os.environ["ZERKON_HELP_PAGES"])
HELP_FILE = pathlib.Path(os.environ["ZERKON_HELP_FILE"])
CODES = code_sources.read_table(os.environ["ZERKON_CODE_TABLE"])
SOURCES = code_sources.read_sources(SOURCE / "help" / "codes.ini")


def code_pages():
    """Every page of a code, as (code, language, relative path)."""
    return [(c, lang, f"{lang}/{c.page}") for c in CODES for lang in pages.LANGUAGES]


def tool(variable, package):
    path = os.environ.get(variable, "")
    if not path or not os.access(path, os.X_OK):
        raise AssertionError(f"{variable} is not set to a program; install Debian's {package}")
    return path


class CodePages(unittest.TestCase):
    def test_every_code_has_a_meaning_a_cause_and_what_to_do_in_both_languages(self):
        for code in CODES:
            with self.subTest(code=code.code):
                self.assertTrue(code.meaning, "no English meaning in the table")
                self.assertTrue(SOURCES.has_section(str(code.code)), "no section in help/codes.ini")
                section = SOURCES[str(code.code)]
                for key in ("cause.ja", "cause.en", "action.ja", "action.en"):
                    self.assertTrue(section.get(key, "").strip(), f"no {key}")

    def test_each_page_shows_the_message_of_the_library(self):
        for code, lang, page in code_pages():
            with self.subTest(page=page):
                text = (SITE / page).read_text(encoding="utf-8")
                box = f"エラーコード＝{code.code}{code.message}"
                self.assertIn(html.escape(box).replace(" ", "&nbsp;"), text)
                if lang == "en":
                    self.assertIn(html.escape(code.meaning), text)

    def test_each_page_names_the_code_as_the_header_does(self):
        for code, lang, page in code_pages():
            with self.subTest(page=page):
                self.assertRegex(code.name, r"^OSTREL_[A-Z_]+$")
                text = (SITE / page).read_text(encoding="utf-8")
                self.assertIn(f"<code>{code.name}</code>", text)

    def test_each_page_gives_the_class_with_the_library_s_bounds(self):
        for code, lang, page in code_pages():
            with self.subTest(page=page):
                text = (SITE / page).read_text(encoding="utf-8")
                bounds = pages.TEXTS[lang][f"{code.kind}_long"].format(**pages.classes(code))
                self.assertIn(bounds, text)
                self.assertNotIn("{", bounds)

    def test_the_list_links_every_code_in_the_order_of_the_table(self):
        for lang in pages.LANGUAGES:
            with self.subTest(lang=lang):
                text = (SITE / lang / "codes.html").read_text(encoding="utf-8")
                linked = re.findall(r'href="code-(\d+)\.html"', text)
                self.assertEqual([int(n) for n in linked], [c.code for c in CODES])

    def test_every_link_and_picture_of_every_page_is_there(self):
        for page in sorted(WINDOW_PAGES.rglob("*.html")):
            text = page.read_text(encoding="utf-8")
            for target in re.findall(r'(?:href|src)="([^"#]+)', text):
                with self.subTest(page=str(page.relative_to(WINDOW_PAGES)), target=target):
                    self.assertTrue((page.parent / target).is_file())

    def test_the_help_window_gets_the_same_pages(self):
        for page in sorted(SITE.rglob("*.html")):
            relative = page.relative_to(SITE)
            with self.subTest(page=str(relative)):
                self.assertEqual((WINDOW_PAGES / relative).read_bytes(), page.read_bytes())


class Examples(unittest.TestCase):
    """Each example of the pages gives its code through the library."""

    @classmethod
    def setUpClass(cls):
        lib = ctypes.CDLL(os.environ["ZERKON_LIBRARY"])
        handler_type = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int)
        cls.boxes = []
        # The library's boxes are recorded here instead of reaching a terminal.
        cls.handler = handler_type(lambda title, text, icon: cls.boxes.append(text))
        lib.Num_Form_SetMessageBox.restype = ctypes.c_void_p
        lib.Num_Form_SetMessageBox(cls.handler)
        d, i32 = ctypes.c_double, ctypes.c_int32
        pd, pi = ctypes.POINTER(d), ctypes.POINTER(i32)
        lib.Num_Form_Calc.argtypes = [ctypes.c_char_p, d, d, d, pd]
        lib.Brent.argtypes = [ctypes.c_char_p, d, d, d, d, pi, pd]
        lib.BrentEx.argtypes = [ctypes.c_char_p, i32, d, d, d, d, pi, pd]
        lib.BrentAll.argtypes = [ctypes.c_char_p, d, d, d, d, i32, pi, pd, pi]
        cls.lib = lib

    def run_example(self, example):
        formula = example.text.encode("cp932")
        count = ctypes.c_int32(0)
        roots = (ctypes.c_double * 16)()
        value = ctypes.c_double(0)
        lo, hi = example.xlow, example.xhigh
        if example.entry == "Num_Form_Calc":
            x = 0.0 if example.x is None else example.x
            return self.lib.Num_Form_Calc(formula, x, 0.0, 0.0, ctypes.byref(value))
        if example.entry == "Brent":
            return self.lib.Brent(formula, lo, hi, 0.0, 0.0, ctypes.byref(count), roots)
        if example.entry == "BrentEx":
            return self.lib.BrentEx(formula, example.intervals, lo, hi, 0.0, 0.0, ctypes.byref(count), roots)
        if example.entry == "BrentAll":
            self.assertLessEqual(example.room, len(roots))
            return self.lib.BrentAll(formula, lo, hi, 0.0, 0.0, example.room, ctypes.byref(count), roots, None)
        self.fail(f"unknown entry {example.entry}")

    def test_each_example_gives_its_code(self):
        examples = 0
        for code in CODES:
            section = SOURCES[str(code.code)] if SOURCES.has_section(str(code.code)) else None
            example = code_sources.example_of(section)
            if example is None:
                continue
            examples += 1
            with self.subTest(code=code.code, formula=example.formula):
                self.assertEqual(self.run_example(example), code.code)
        # Most codes have an example; losing them all would pass silently.
        self.assertGreater(examples, len(CODES) // 2)

    def test_repeated_pieces_are_written_out(self):
        self.assertEqual(code_sources.expand("x[[+1]]*3"), "x+1+1+1")
        self.assertEqual(code_sources.expand("[[(x)]]*2[[1]]*2"), "(x)(x)11")
        self.assertEqual(code_sources.expand("sqrt(x)"), "sqrt(x)")


class CompiledHelp(unittest.TestCase):
    """zerkon.chm, read back with libchm's tools."""

    @classmethod
    def setUpClass(cls):
        listing = subprocess.run([tool("ZERKON_ENUM_CHM", "libchm-bin"), str(HELP_FILE)],
                                 capture_output=True, text=True, check=True).stdout
        cls.names = {line.split()[-1] for line in listing.splitlines() if line.split()}
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([tool("ZERKON_EXTRACT_CHM", "libchm-bin"), str(HELP_FILE), cls.folder.name],
                       capture_output=True, check=True)
        cls.extracted = pathlib.Path(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_code_has_its_pages(self):
        for _, _, page in code_pages():
            with self.subTest(page=page):
                self.assertIn(f"/{page}", self.names)

    def test_every_page_reads_back_as_written(self):
        for page in sorted(SITE.rglob("*")):
            if page.suffix not in (".html", ".css", ".png"):
                continue
            relative = page.relative_to(SITE)
            with self.subTest(page=str(relative)):
                self.assertEqual((self.extracted / relative).read_bytes(), page.read_bytes())

    def test_contents_and_index_lead_to_every_code(self):
        for name in ("contents.hhc", "index.hhk"):
            text = (self.extracted / name).read_bytes().decode("cp932")
            for _, _, page in code_pages():
                with self.subTest(file=name, page=page):
                    self.assertIn(f'value="{page}"', text)

    def test_it_opens_on_the_list_of_codes(self):
        # The compiled file's system header names the page a viewer shows first.
        self.assertIn(pages.FIRST_PAGE.encode(), (self.extracted / "#SYSTEM").read_bytes())


class Readme(unittest.TestCase):
    def test_the_readme_lists_every_code_of_the_library(self):
        run = subprocess.run([sys.executable, str(SOURCE / "help" / "make_help.py"), "readme",
                              "--table", os.environ["ZERKON_CODE_TABLE"],
                              "--readme", str(SOURCE / "README.md"), "--check"],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_the_readme_points_to_the_help(self):
        text = (SOURCE / "README.md").read_text(encoding="utf-8")
        start = text.index(make_help.README_BEGIN)
        section = text[text.rindex("\n## ", 0, start):start]
        self.assertIn("zerkon.chm", section)


class InstalledTree(unittest.TestCase):
    """cmake --install puts the help and its pages in the data folder, where
    the programs look for them, and the manual pages where the system's
    tools look for them."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.TemporaryDirectory()
        subprocess.run([os.environ["ZERKON_CMAKE"], "--install", os.environ["ZERKON_BINARY_DIR"],
                        "--prefix", cls.prefix.name], capture_output=True, check=True)
        cls.root = pathlib.Path(cls.prefix.name)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.cleanup()

    def test_the_compiled_help_is_in_the_data_folder(self):
        self.assertEqual((self.root / "share" / "zerkon" / "zerkon.chm").read_bytes(),
                         HELP_FILE.read_bytes())
        self.assertFalse((self.root / "bin" / "zerkon.chm").exists())

    def test_the_pages_are_in_the_data_folder(self):
        installed = self.root / "share" / "zerkon" / "help"
        for _, _, page in code_pages():
            with self.subTest(page=page):
                self.assertTrue((installed / page).is_file())
        self.assertTrue((installed / "ja" / "codes.html").is_file())
        self.assertTrue((installed / "images" / "window-main.png").is_file())

    def test_every_manual_page_is_installed_in_its_section(self):
        pages = sorted((SOURCE / "man").glob("*.[0-9]"))
        self.assertGreaterEqual(len(pages), 6)
        for page in pages:
            with self.subTest(page=page.name):
                installed = self.root / "share" / "man" / f"man{page.suffix[1:]}" / page.name
                self.assertEqual(installed.read_bytes(), page.read_bytes())

    def test_the_header_page_leads_to_the_library_page(self):
        link = (self.root / "share" / "man" / "man3" / "ostrel.h.3").read_text().strip()
        self.assertEqual(link, ".so man3/libOstrel.3")


if __name__ == "__main__":
    unittest.main()
