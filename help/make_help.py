#!/usr/bin/env python3
"""Builds zerkon's help from the library's table of return codes.

  make_help.py site --table CODES --sources DIR --pictures DIR --site OUT --pages OUT2
                    --chmcmd CHMCMD --chm FILE
      Writes every page in Japanese and English (one per return code, the
      list of codes, and the hand-written pages of DIR/pages with the pieces
      of DIR/pages/shared that both languages show alike), the style
      sheet and the pictures into OUT together with the project files, has
      CHMCMD compile them there into FILE, and writes the pages alone also
      into OUT2, the folder of the windowed solver's help window.

  make_help.py readme --table CODES --readme README.md [--check]
      Rewrites the README's table of return codes, or with --check says
      whether it is up to date (exit status 1 when it is not).

CODES is what zerkon-code-table prints: one line per code with its class,
name, message and one-line English meaning. What the pages say about each
code beyond that (cause, what to do, an example) comes from DIR/codes.ini.
"""

import argparse
import html
import pathlib
import shutil
import subprocess
import sys

import code_sources
import pages
from pages import FIRST_PAGE, LANGUAGES, PAGES, TEXTS

PICTURES = ("window-main.png", "window-result.png", "window-plot.png")


# ---- Project files of the compiled help ----------------------------------

def sitemap_item(name, local):
    return ('<LI><OBJECT type="text/sitemap">'
            f'<param name="Name" value="{html.escape(name)}">'
            f'<param name="Local" value="{html.escape(local)}"></OBJECT>')


def sitemap(items):
    return ('<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<HTML>\n<BODY>\n<UL>\n'
            + "\n".join(items) + "\n</UL>\n</BODY>\n</HTML>\n")


def contents(codes, titles):
    items = []
    for lang in LANGUAGES:
        t = TEXTS[lang]
        items.append(sitemap_item(t["help"], f"{lang}/index.html"))
        items.append("<UL>")
        for page in PAGES[1:]:
            items.append(sitemap_item(titles[(lang, page)], f"{lang}/{page}.html"))
            if page == "codes":
                items.append("<UL>")
                items += [sitemap_item(f"{c.code} {c.message.strip() if lang == 'ja' else c.meaning}",
                                       f"{lang}/{c.page}") for c in codes]
                items.append("</UL>")
        items.append("</UL>")
    return sitemap(items)


def keyword_index(codes):
    items = []
    for c in codes:
        items.append(sitemap_item(f"{c.code} {c.message.strip()}", f"ja/{c.page}"))
        items.append(sitemap_item(f"{c.code} {c.meaning}", f"en/{c.page}"))
    return sitemap(items)


def project(files):
    return ("[OPTIONS]\n"
            "Compatibility=1.1 or later\n"
            "Compiled file=zerkon.chm\n"
            "Contents file=contents.hhc\n"
            "Index file=index.hhk\n"
            f"Default topic={FIRST_PAGE}\n"
            "Display compile progress=No\n"
            "Language=0x411 Japanese\n"
            f"Title={TEXTS['ja']['help']}\n\n"
            "[FILES]\n" + "\n".join(files) + "\n")


# The project files are read with the code page of the help's language.
def write_cp932(path, text):
    path.write_bytes(text.encode("cp932"))


# ---- Commands ---------------------------------------------------------------

def build_site(args):
    codes = code_sources.read_table(args.table)
    sources = code_sources.read_sources(pathlib.Path(args.sources) / "codes.ini")
    site, window_pages = pathlib.Path(args.site), pathlib.Path(args.pages)
    written = {}   # relative path -> text
    titles = {}
    for lang in LANGUAGES:
        for page in PAGES:
            if page == "codes":
                written[f"{lang}/codes.html"] = pages.codes_page(codes, lang)
                titles[(lang, page)] = TEXTS[lang]["codes"]
                continue
            source = pathlib.Path(args.sources) / "pages" / lang / f"{page}.html"
            written[f"{lang}/{page}.html"], titles[(lang, page)] = pages.hand_written_page(
                source, lang, f"{page}.html")
        for i, code in enumerate(codes):
            section = sources[str(code.code)] if sources.has_section(str(code.code)) else None
            previous = codes[i - 1] if i > 0 else None
            following = codes[i + 1] if i + 1 < len(codes) else None
            written[f"{lang}/{code.page}"] = pages.code_page(code, section, lang, previous, following)
    written["style.css"] = pages.STYLE

    files = sorted(written) + [f"images/{p}" for p in PICTURES]
    for folder in (site, window_pages):
        if folder.exists():
            shutil.rmtree(folder)
        for relative, text in written.items():
            target = folder / relative
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text, encoding="utf-8")
        (folder / "images").mkdir(exist_ok=True)
        for picture in PICTURES:
            shutil.copyfile(pathlib.Path(args.pictures) / picture, folder / "images" / picture)
    write_cp932(site / "zerkon.hhp", project(files))
    write_cp932(site / "contents.hhc", contents(codes, titles))
    write_cp932(site / "index.hhk", keyword_index(codes))
    compile_help(args.chmcmd, site, pathlib.Path(args.chm))


def compile_help(chmcmd, site, target):
    run = subprocess.run([chmcmd, "--no-html-scan", "zerkon.hhp"], cwd=site,
                         capture_output=True, text=True)
    compiled = site / "zerkon.chm"
    if run.returncode != 0 or not compiled.is_file():
        raise SystemExit(f"{chmcmd} could not compile the help:\n{run.stdout}{run.stderr}")
    shutil.copyfile(compiled, target)


README_BEGIN = "<!-- The table of return codes below is made by help/make_help.py from the library's table. -->"
README_END = "<!-- End of the table of return codes. -->"


def readme_table(codes):
    lines = [README_BEGIN, "| code | class | meaning |", "|---|---|---|"]
    lines += [f"| {c.code} | {c.kind} | {c.meaning.replace('|', chr(92) + '|')} |" for c in codes]
    lines.append(README_END)
    return "\n".join(lines)


def update_readme(args):
    codes = code_sources.read_table(args.table)
    readme = pathlib.Path(args.readme)
    text = readme.read_text(encoding="utf-8")
    start, end = text.find(README_BEGIN), text.find(README_END)
    if start < 0 or end < start:
        raise SystemExit(f"{readme}: the table of return codes has no markers")
    updated = text[:start] + readme_table(codes) + text[end + len(README_END):]
    if args.check:
        if updated != text:
            print(f"{readme}: the table of return codes is not the library's; "
                  "run help/make_help.py readme", file=sys.stderr)
            return 1
        return 0
    readme.write_text(updated, encoding="utf-8")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    site = commands.add_parser("site")
    site.add_argument("--table", required=True)
    site.add_argument("--sources", required=True)
    site.add_argument("--pictures", required=True)
    site.add_argument("--site", required=True)
    site.add_argument("--pages", required=True)
    site.add_argument("--chmcmd", required=True)
    site.add_argument("--chm", required=True)
    readme = commands.add_parser("readme")
    readme.add_argument("--table", required=True)
    readme.add_argument("--readme", required=True)
    readme.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.command == "site":
        build_site(args)
        return 0
    return update_readme(args)


if __name__ == "__main__":
    sys.exit(main())
