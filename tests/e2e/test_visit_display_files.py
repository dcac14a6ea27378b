"""The door's own display files: the forms the door's display rules need, and blank cells
wherever the door writes its own texts over a screen."""

import glob
import os
import re
import subprocess

import pyte
import pytest

from visit_harness import frame_faults

DOORFILES = os.path.join(os.path.dirname(__file__), "..", "..", "doorfiles")
SCREENS = ["main", "main1", "prize1", "prize2", "prize3", "prize-1", "prize-2", "prize-3", "goodbye"]
FILES = [s + ext for s in SCREENS for ext in (".ans", ".asc")] + ["help.asc"]

# Where the door writes over each screen: (row, first column, last column).
WHOLE = (1, 80)
WRITTEN = {
    "main": [(6, 37, 80)],
    "main1": [(r, 57, 78) for r in range(2, 7)] + [(20, 46, 80), (22, *WHOLE)],
    "prize1": [(8, *WHOLE)],
    "prize2": [(8, *WHOLE), (14, *WHOLE)],
    "prize3": [(8, *WHOLE), (14, *WHOLE), (20, *WHOLE)],
    "prize-1": [(r, *WHOLE) for r in (7, 8, 9)],
    "prize-2": [(r, *WHOLE) for r in (7, 8, 9, 13, 14, 15)],
    "prize-3": [(r, *WHOLE) for r in (7, 8, 9, 13, 14, 15, 19, 20, 21)],
    "goodbye": [],
}

SGR = re.compile(rb"\x1b\[[0-9;]*m")


def read(name):
    with open(os.path.join(DOORFILES, name), "rb") as f:
        return f.read()


def lines_of(data):
    assert data.endswith(b"\r\n")
    body = data[:-2].split(b"\r\n")
    for line in body:
        assert b"\r" not in line and b"\n" not in line
    return body


def render(data):
    screen = pyte.Screen(80, 25)
    pyte.Stream(screen).feed(data.decode("cp437"))
    return screen


@pytest.mark.parametrize("name", FILES)
def test_file_fits_one_page_of_79_columns_with_crlf(name):
    lines = lines_of(read(name))
    # 21 lines would make the door stop for a page before the screen is complete.
    assert 1 <= len(lines) <= 20
    for line in lines:
        visible = SGR.sub(b"", line)
        assert b"\x1b" not in visible, "only colour sequences; no cursor movement"
        assert len(visible) <= 79
        assert all(b >= 32 for b in visible)


@pytest.mark.parametrize("name", [f for f in FILES if f.endswith(".asc")])
def test_plain_files_are_plain_ascii(name):
    assert all(32 <= b <= 126 or b in (13, 10) for b in read(name))


@pytest.mark.parametrize("name", sorted(os.path.basename(p) for p in glob.glob(os.path.join(DOORFILES, "*.asc"))))
def test_every_asc_file_holds_only_ascii_text_bytes(name):
    allowed = {0x09, 0x0A, 0x0D, *range(0x20, 0x7F)}
    assert [(i, b) for i, b in enumerate(read(name)) if b not in allowed] == []


@pytest.mark.parametrize("ext, colour", [(".ans", True), (".asc", False)])
def test_menu_files_draw_the_whole_frame(ext, colour):
    assert frame_faults(render(read("main1" + ext)).display, colour) == []


@pytest.mark.parametrize("screen", SCREENS)
def test_colour_files_use_colour_and_pc_drawing_characters(screen):
    data = read(screen + ".ans")
    assert SGR.search(data)
    assert any(b >= 0xB0 for b in data), "box or block characters of the PC set"


@pytest.mark.parametrize("screen", SCREENS)
@pytest.mark.parametrize("ext", [".ans", ".asc"])
def test_cells_the_door_writes_are_left_blank(screen, ext):
    shown = render(read(screen + ext))
    for row, first, last in WRITTEN[screen]:
        for col in range(first, last + 1):
            cell = shown.buffer[row - 1][col - 1]
            assert (cell.data, cell.bg) == (" ", "default"), f"{screen}{ext} row {row} column {col}"


@pytest.mark.parametrize("screen", SCREENS)
def test_both_versions_carry_the_same_words(screen):
    words = lambda data: re.findall(r"[A-Za-z']{3,}", "\n".join(render(data).display))
    assert words(read(screen + ".ans")) == words(read(screen + ".asc"))


def test_help_explains_every_key_and_rule():
    text = read("help.asc").decode("ascii")
    for key in "GLVHTQ":
        assert re.search(rf"^  {key}  \S", text, re.M), key
    for rule in ("Tickets per caller", "Entries per day", "Lock date", "Tickets left"):
        assert rule in text


def test_committed_files_are_the_generators_drawing():
    result = subprocess.run(["/usr/bin/python3", os.path.join(DOORFILES, "make_art.py"), "--check"],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def test_demo_setup_copies_the_display_files(tmp_path):
    setup = os.path.join(DOORFILES, "..", "tools", "setup-demo.sh")
    door = tmp_path / "door"
    subprocess.run([setup, str(door)], check=True, capture_output=True, timeout=20)
    for name in FILES:
        assert (door / name).read_bytes() == read(name), name
    (door / "main1.ans").write_bytes(b"the sysop's own menu\r\n")
    subprocess.run([setup, str(door)], check=True, capture_output=True, timeout=20)
    assert (door / "main1.ans").read_bytes() == b"the sysop's own menu\r\n"
    subprocess.run([setup, "--reset", str(door)], check=True, capture_output=True, timeout=20)
    assert (door / "main1.ans").read_bytes() == read("main1.ans")
