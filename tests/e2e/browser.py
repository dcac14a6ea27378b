"""Debian's headless Chromium as the tests' web browser: the DOM a page renders to, a
screenshot, and the layout of the page in a window of a given size.

    dom = render_dom(page, tmp_path)                    # the page as the browser built it
    dom.texts("winner")                                 # every text of class "winner"
    shot = screenshot(page, tmp_path / "phone.png", (390, 844), tmp_path)
    layout = measure(page, (390, 844), tmp_path)        # widths, font sizes, boxes

Each run starts Chromium with a new empty profile, no network services and a bounded
time; --no-sandbox only when running as root (its sandbox refuses root).
"""

import json
import os
import shutil
import struct
import subprocess
import zlib
from html.parser import HTMLParser
from pathlib import Path

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
TIMEOUT = 60


def _run(args, tmp, name):
    profile = Path(tmp) / f"chromium-profile-{name}"
    shutil.rmtree(profile, ignore_errors=True)
    profile.mkdir(parents=True)
    command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    done = subprocess.run(command + args, capture_output=True, timeout=TIMEOUT)
    shutil.rmtree(profile, ignore_errors=True)
    assert done.returncode == 0, f"chromium failed ({done.returncode}): {done.stderr.decode(errors='replace')[-2000:]}"
    return done.stdout


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent = tag, dict(attrs), parent
        self.children = []  # elements and text pieces in order

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def walk(self):
        yield self
        for c in self.children:
            if isinstance(c, Element):
                yield from c.walk()


class Dom:
    """The serialized DOM Chromium prints, read back into elements."""

    VOID = {"meta", "link", "br", "img", "hr", "input"}

    def __init__(self, html):
        self.html = html
        self.root = Element("#document", [], None)
        dom = self

        class Reader(HTMLParser):
            def __init__(self):
                super().__init__(convert_charrefs=True)
                self.at = dom.root

            def handle_starttag(self, tag, attrs):
                e = Element(tag, attrs, self.at)
                self.at.children.append(e)
                if tag not in Dom.VOID:
                    self.at = e

            def handle_endtag(self, tag):
                at = self.at
                while at is not None and at.tag != tag:
                    at = at.parent
                if at is not None and at.parent is not None:
                    self.at = at.parent

            def handle_data(self, data):
                self.at.children.append(data)

        Reader().feed(html)

    def all(self, tag=None, cls=None):
        return [e for e in self.root.walk() if (tag is None or e.tag == tag) and (cls is None or cls in e.classes())]

    def texts(self, cls, tag=None):
        return [e.text() for e in self.all(tag, cls)]


def render_dom(page, tmp):
    """The page's DOM after Chromium loaded and laid it out."""
    return Dom(_run(["--dump-dom", Path(page).resolve().as_uri()], tmp, "dom").decode("utf-8"))


def png_size(path):
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", data[16:24])


def png_rows(path, limit=None):
    """The PNG's first `limit` (all) pixel rows as lists of (r, g, b) (8-bit RGB or RGBA)."""
    data = Path(path).read_bytes()
    width, height = png_size(path)
    depth, colour = data[24], data[25]
    assert depth == 8 and colour in (2, 6), f"{path}: colour type {colour} depth {depth}"
    step = 3 if colour == 2 else 4
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * step
    rows, prev = [], bytearray(stride)
    for y in range(height if limit is None else min(limit, height)):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        prev = line
    return rows


def screenshot(page, out, size, tmp):
    """A screenshot of the page's first screen in a window of `size` (width, height)."""
    width, height = size
    _run([f"--screenshot={out}", f"--window-size={width},{height}", "--hide-scrollbars", Path(page).resolve().as_uri()],
         tmp, "shot")
    assert png_size(out) == (width, height), f"screenshot {out} is {png_size(out)}, not {size}"
    return out


# Measures the page inside a frame of the window's size (a frame, because headless
# Chromium lays a dumped page out in a window of its own minimum size): its widths, the
# smallest font of any text, and the box of every element of the classes asked for.
_MEASURE = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="f" src="%(src)s" style="border:0;width:%(w)dpx;height:%(h)dpx"></iframe>
<script>
document.getElementById("f").addEventListener("load", function () {
  var d = this.contentDocument, w = this.contentWindow, smallest = 1000, boxes = {};
  d.querySelectorAll("body *").forEach(function (e) {
    var own = Array.prototype.some.call(e.childNodes, function (n) { return n.nodeType == 3 && n.data.trim(); });
    if (own) smallest = Math.min(smallest, parseFloat(w.getComputedStyle(e).fontSize));
  });
  %(classes)s.forEach(function (c) {
    boxes[c] = Array.prototype.map.call(d.getElementsByClassName(c), function (e) {
      var r = e.getBoundingClientRect();
      return [r.left, r.top + w.scrollY, r.right, r.bottom + w.scrollY];
    });
  });
  document.body.setAttribute("data-measure", JSON.stringify({
    viewport: w.innerWidth, scrollWidth: d.documentElement.scrollWidth,
    scrollHeight: d.documentElement.scrollHeight, smallestFont: smallest, boxes: boxes}));
});
</script></body></html>
"""


def measure(page, size, tmp, classes=()):
    """The page's layout in a window of `size`: viewport, scrollWidth, scrollHeight,
    smallestFont (px) and boxes[class] = [left, top, right, bottom] of each element."""
    page = Path(page).resolve()
    wrapper = Path(tmp) / f"measure-{size[0]}x{size[1]}-{page.stem}.html"
    wrapper.write_text(_MEASURE % {"src": page.as_uri(), "w": size[0], "h": size[1],
                                   "classes": json.dumps(list(classes))})
    out = _run(["--allow-file-access-from-files", "--virtual-time-budget=5000", "--dump-dom", wrapper.as_uri()],
               tmp, "measure")
    found = [e for e in Dom(out.decode("utf-8")).all("body") if "data-measure" in e.attrs]
    assert found, f"the page did not load in its frame: {out[-500:]!r}"
    return json.loads(found[0].attrs["data-measure"])
