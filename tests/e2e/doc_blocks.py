"""The blocks of a documentation page that the end-to-end tests follow word for word: a
fenced block right after a line `<!-- e2e: NAME -->` (invisible on the rendered page)."""

import re
from pathlib import Path

DOCS = Path(__file__).resolve().parents[2] / "docs"
_BLOCK = re.compile(r"^<!-- e2e: (.+?) -->\n```[^\n]*\n(.*?)^```$", re.M | re.S)


def doc_blocks(page):
    """{NAME: the block's text} of docs/`page`; a name given twice is an error."""
    found = {}
    for name, text in _BLOCK.findall((DOCS / page).read_text()):
        assert name not in found, f"{page}: block {name!r} twice"
        found[name] = text
    return found
