"""The pages of zerkon's help, in Japanese and English: one per return code,
the list of codes, and the hand-written pages wrapped with the navigation
that every page shares.
"""

import html
import re

import code_sources

LANGUAGES = ("ja", "en")

# The hand-written pages, in the order of the contents. "codes" is made here.
PAGES = ("index", "codes", "formula", "zerkon-menu", "zerkon-batch", "zerkon-window",
         "zerkon-report", "zerkon", "roots", "library")
PROGRAM_PAGES = ("zerkon-menu", "zerkon-batch", "zerkon-window", "zerkon-report", "zerkon")

# The page that the help opens on: the one the programs' error lines send
# the user to.
FIRST_PAGE = "ja/codes.html"

TEXTS = {
    "ja": {
        "help": "zerkon ヘルプ",
        "index": "目次", "codes": "リターンコード", "formula": "数式",
        "roots": "解の探索", "library": "ライブラリ",
        "other": "English",
        "code_title": "リターンコード {code}",
        "class": "種類", "message": "メッセージ", "meaning": "意味（英語）",
        "warning": "警告", "fatal": "致命的エラー",
        "warning_long": "警告（1～{last_warning}）", "fatal_long": "致命的エラー（{first_fatal} 以上）",
        "box": "ライブラリのメッセージボックス",
        "cause": "原因", "action": "対処", "example": "例",
        "about_warning": "警告について", "about_fatal": "致命的エラーについて",
        "about_code": "このコードについて",
        "no_example": "この番号を返す数式はありません。",
        "previous": "前のコード", "next": "次のコード",
        "list_intro": "<p>ライブラリ libOstrel.so の関数は、結果をリターンコード（復帰コード）で返します。"
                      "0 は正常終了、1 から {last_warning} は警告、{first_fatal} 以上は致命的エラーです。"
                      "プログラムの「復帰コード＝」の行に出た番号を下の表から選んでください。</p>",
        "number": "コード",
    },
    "en": {
        "help": "zerkon help",
        "index": "Contents", "codes": "Return codes", "formula": "Formulas",
        "roots": "Root searches", "library": "Library",
        "other": "日本語",
        "code_title": "Return code {code}",
        "class": "Class", "message": "Message", "meaning": "Meaning",
        "warning": "warning", "fatal": "fatal",
        "warning_long": "warning (1 to {last_warning})", "fatal_long": "fatal ({first_fatal} and above)",
        "box": "The library's message box",
        "cause": "Cause", "action": "What to do", "example": "Example",
        "about_warning": "About warnings", "about_fatal": "About fatal errors",
        "about_code": "About this code",
        "no_example": "No formula gives this code.",
        "previous": "previous code", "next": "next code",
        "list_intro": "<p>The functions of the library libOstrel.so report their outcome as a "
                      "return code: 0 for success, 1 to {last_warning} for a warning, {first_fatal} and above for a "
                      "fatal error. Pick the number that a program showed after "
                      "復帰コード＝ in the table below.</p>",
        "number": "code",
    },
}

# What each class means wherever a code of it comes from.
CLASS_NOTES = {
    ("ja", "warning"): "<p>警告は、数式に誤りはないものの、ある点で式に値がないことを表します。"
                       "計算は代わりの値を使って続きます。解の探索はそのような点を黙って飛ばし、"
                       "最後に計算した点（上限を一刻み超えた点）に値がないときだけこのコードを返します。"
                       "見つかった解は使えます。zerkon-menu と zerkon-window は解を表示し"
                       "（結果のフォームには「警告的終了」）、zerkon-batch と zerkon-report は誤りの行だけを表示します。</p>",
    ("en", "warning"): "<p>A warning means that the formula is well formed but has no value at some "
                       "point; the evaluation goes on with a fallback value. A root search skips such "
                       "points silently and returns this code only when its last point (one step "
                       "beyond the upper bound) has no value; the roots it found stand. zerkon-menu "
                       "and zerkon-window show the roots (the result form says 警告的終了, warning "
                       "end); zerkon-batch and zerkon-report show their error line only.</p>",
    ("ja", "fatal"): "<p>致命的エラーでは何も計算されません。ライブラリは「致命的エラー」という題の"
                     "メッセージボックスでコードとメッセージを示し、プログラムは「何らかの誤りがあります。」の行を表示します。</p>",
    ("en", "fatal"): "<p>With a fatal error nothing is computed. The library shows the code and its "
                     "message in a box titled 致命的エラー (fatal error), and the programs show their "
                     "line 何らかの誤りがあります。 (there is an error).</p>",
}

STYLE = """body { font-family: "IPAPGothic", "MS PGothic", sans-serif; margin: 12px; }
p.nav { background-color: #e8e8e8; padding: 4px; }
h1 { font-size: x-large; }
h2 { font-size: large; margin-top: 16px; }
code, pre { font-family: "IPAGothic", "MS Gothic", monospace; }
pre { background-color: #f4f4f4; padding: 6px; }
table.box { background-color: #f0f0f0; }
th { background-color: #e8e8e8; text-align: left; }
"""


# ---- Examples ---------------------------------------------------------------

def number(value):
    return f"{value:g}"


def shown_formula(example, lang):
    """The formula as a page shows it: repeated pieces are written once with their count."""
    if example.text == "":
        return "空の数式" if lang == "ja" else "an empty formula"
    m = code_sources.REPEAT.search(example.formula)
    if m is None:
        return f"<code>{html.escape(example.formula)}</code>"
    piece, count = m.group(1), int(m.group(2))
    short = code_sources.REPEAT.sub(lambda m: m.group(1) * 2 + "…" + m.group(1), example.formula)
    length = len(example.text.encode("cp932"))
    if lang == "ja":
        return (f"<code>{html.escape(short)}</code>（<code>{html.escape(piece)}</code> を {count} 回、"
                f"全体で {length} バイト）")
    return (f"<code>{html.escape(short)}</code> (<code>{html.escape(piece)}</code> written {count} "
            f"times, {length} bytes in all)")


def at_x(example, lang):
    if example.x is None:
        return ""
    return f" <i>x</i> = {number(example.x)} で" if lang == "ja" else f" at <i>x</i> = {number(example.x)}"


def example_sentence(example, code, lang):
    f = shown_formula(example, lang)
    e = f"<code>{example.entry}</code>"
    lo, hi = number(example.xlow), number(example.xhigh)
    if lang == "ja":
        how = {
            "Num_Form_Calc": f"{f}を{at_x(example, 'ja')}計算すると（{e}）",
            "Brent": f"{f} = 0 の解を下限 {lo}、上限 {hi} で探すと（{e}）",
            "BrentEx": f"{f} = 0 の解を {lo} から {hi} まで区間の数 {example.intervals} で探すと（{e}）",
            "BrentAll": f"{f} = 0 の解を {lo} から {hi} まで、{example.room} 個の解の入れ物で探すと（{e}）",
        }[example.entry]
        return f"<p>{how}、コード {code} が返ります。</p>"
    how = {
        "Num_Form_Calc": f"Evaluating {f}{at_x(example, 'en')} with {e}",
        "Brent": f"Searching the roots of {f} = 0 with {e} between the lower bound {lo} and the upper bound {hi}",
        "BrentEx": f"Searching the roots of {f} = 0 with {e} from {lo} to {hi} in {example.intervals} intervals",
        "BrentAll": f"Searching the roots of {f} = 0 with {e} from {lo} to {hi} with room for {example.room} roots",
    }[example.entry]
    return f"<p>{how} gives code {code}.</p>"


# ---- Pages ----------------------------------------------------------------

def paragraphs(text):
    """A value of the sources as HTML: a blank line starts a new paragraph."""
    blocks = [b.strip() for b in re.split(r"\n\s*\n", text.strip()) if b.strip()]
    return "\n".join(b if b.startswith("<ul>") else f"<p>{b}</p>" for b in blocks)


def navigation(lang, page):
    t = TEXTS[lang]
    other = "en" if lang == "ja" else "ja"
    items = [("index.html", t["index"]), ("codes.html", t["codes"]), ("formula.html", t["formula"])]
    items += [(f"{p}.html", p) for p in PROGRAM_PAGES]
    items += [("roots.html", t["roots"]), ("library.html", t["library"]),
              (f"../{other}/{page}", t["other"])]
    return " | ".join(f'<a href="{href}">{html.escape(label)}</a>' for href, label in items)


def wrap(lang, page, title, body):
    t = TEXTS[lang]
    return (
        "<!DOCTYPE html>\n"
        f'<html lang="{lang}">\n<head>\n'
        '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n'
        f"<title>{html.escape(title)} - {t['help']}</title>\n"
        '<link rel="stylesheet" type="text/css" href="../style.css">\n'
        "</head>\n<body>\n"
        f'<p class="nav">{navigation(lang, page)}</p>\n'
        f"{body}\n</body>\n</html>\n")


def box_text(code):
    """The text of the library's box, its blanks kept as the box shows them."""
    return html.escape(f"エラーコード＝{code.code}{code.message}").replace(" ", "&nbsp;")


def classes(code):
    """The bounds of the classes, for the texts that name them."""
    return {"last_warning": code.first_fatal - 1, "first_fatal": code.first_fatal}


def class_name(code, lang):
    return TEXTS[lang]["fatal" if code.kind == "fatal" else "warning"]


def code_page(code, section, lang, previous, following):
    t = TEXTS[lang]
    message = code.message.strip()
    box_title = "致命的エラー" if code.kind == "fatal" else "警告エラー"  # the library's own titles
    rows = [(t["class"], t[f"{code.kind}_long"].format(**classes(code))), (t["message"], html.escape(message))]
    if lang == "en":
        rows.append((t["meaning"], html.escape(code.meaning)))
    if code.name:
        rows.append(("name" if lang == "en" else "名前", f"<code>{html.escape(code.name)}</code>"))
    facts = "\n".join(f"<tr><th>{k}</th><td>{v}</td></tr>" for k, v in rows)
    body = [f"<h1>{html.escape(t['code_title'].format(code=code.code))}</h1>",
            f'<table border="1" cellpadding="4" cellspacing="0">\n{facts}\n</table>',
            f"<h2>{t['box']}</h2>",
            '<table class="box" border="1" cellpadding="6" cellspacing="0">'
            f"<tr><th>{box_title}</th></tr>"
            f"<tr><td>{box_text(code)}</td></tr></table>"]
    if section is not None:
        for part in ("cause", "action"):
            key = f"{part}.{lang}"
            if key in section:
                body += [f"<h2>{t[part]}</h2>", paragraphs(section[key])]
    example = code_sources.example_of(section)
    body += [f"<h2>{t['example']}</h2>",
             example_sentence(example, code.code, lang) if example else f"<p>{t['no_example']}</p>"]
    own_note = section.get(f"about.{lang}") if section is not None else None
    if own_note:
        body += [f"<h2>{t['about_code']}</h2>", paragraphs(own_note)]
    else:
        body += [f"<h2>{t[f'about_{code.kind}']}</h2>", CLASS_NOTES[(lang, code.kind)]]
    links = []
    if previous:
        links.append(f'<a href="{previous.page}">{t["previous"]} {previous.code}</a>')
    links.append(f'<a href="codes.html">{t["codes"]}</a>')
    if following:
        links.append(f'<a href="{following.page}">{t["next"]} {following.code}</a>')
    body.append(f'<p class="nav">{" | ".join(links)}</p>')
    return wrap(lang, code.page, t["code_title"].format(code=code.code), "\n".join(body))


def codes_page(codes, lang):
    t = TEXTS[lang]
    head = [t["number"], t["class"], t["message"]] + ([t["meaning"]] if lang == "en" else [])
    rows = ["<tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>"]
    for c in codes:
        cells = [f'<a href="{c.page}">{c.code}</a>', class_name(c, lang), html.escape(c.message.strip())]
        if lang == "en":
            cells.append(html.escape(c.meaning))
        rows.append("<tr>" + "".join(f"<td>{cell}</td>" for cell in cells) + "</tr>")
    body = (f"<h1>{t['codes']}</h1>\n{t['list_intro'].format(**classes(codes[0]))}\n"
            '<table border="1" cellpadding="4" cellspacing="0">\n' + "\n".join(rows) + "\n</table>")
    return wrap(lang, "codes.html", t["codes"], body)


H1 = re.compile(r"<h1>(.*?)</h1>", re.S)
SHARED = re.compile(r"<!-- shared: ([\w.-]+) -->")


def with_shared_pieces(body, folder):
    """Puts in the pieces that the pages of both languages show alike (screens, a program):
    <!-- shared: NAME --> becomes the file NAME of the folder, as preformatted text."""
    return SHARED.sub(lambda m: "<pre>\n" + html.escape((folder / m.group(1)).read_text(encoding="utf-8"), quote=False)
                      + "</pre>", body)


def hand_written_page(path, lang, page):
    body = with_shared_pieces(path.read_text(encoding="utf-8").strip(), path.parent.parent / "shared")
    m = H1.search(body)
    if m is None:
        raise SystemExit(f"{path}: the page has no <h1> title")
    return wrap(lang, page, html.unescape(m.group(1)), body), html.unescape(m.group(1))
