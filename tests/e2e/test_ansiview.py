"""ansiview on a real terminal (tmux): the PC screen rendered with the right glyphs and
colours, the cursor, a key to quit, and the terminal given back as it was."""

import subprocess

import pytest

from console_tmux import BUILD, Pane

ANSIVIEW = BUILD / "bin" / "ansiview"

ESC = b"\x1b"

# A display file in the PC character set with ANSI colours.
PICTURE = b"".join([
    ESC + b"[2J",
    ESC + b"[1;33;44mHello" + ESC + b"[0m \x18\x19\x1a \x01\x02\x03 \xc4\xc4\xc4 \x7f\xdb\xb0\xb1\xb2\xcd\xba\x82\r\n",
    ESC + b"[5;31mBlink" + ESC + b"[0;32m green " + ESC + b"[1;30mgrey" + ESC + b"[0m\r\n",
    ESC + b"[0;37;41mwhite on red" + ESC + b"[0m " + ESC + b"[1;37;45mbright on magenta" + ESC + b"[0m\r\n",
    ESC + b"[10;20H" + ESC + b"[0;36mplaced at 10,20",
    ESC + b"[25;1H" + ESC + b"[0;34;47m" + b"=" * 79 + b"#",
])

ROW1 = "Hello ↑↓→ ☺☻♥ ─── ⌂█░▒▓═║é"


@pytest.fixture
def picture(tmp_path):
    path = tmp_path / "screen.ans"
    path.write_bytes(PICTURE)
    return path


def start(path, **kw):
    pane = Pane([ANSIVIEW, path], **kw)
    assert pane.wait_text("placed at 10,20"), "\n".join(pane.text())
    return pane


# tmux-256color takes 16 colours; screen has 8 and shows the bright ones as bold.
@pytest.mark.parametrize("term", ["tmux-256color", "screen"])
def test_glyphs_and_colours(picture, term):
    pane = start(picture, term=term)
    try:
        text = pane.text()
        assert text[0].rstrip() == ROW1
        assert text[1].rstrip() == "Blink green grey"
        assert text[2].rstrip() == "white on red bright on magenta"
        assert text[9] == " " * 19 + "placed at 10,20"
        assert text[24] == "=" * 79 + "#", "row 25 filled to the last cell without scrolling"

        cells = pane.cells()
        hello = cells[0][0]
        assert (hello.ch, hello.fg, hello.bg, hello.blink) == ("H", 14, 1, False)
        arrow = cells[0][6]
        assert (arrow.ch, arrow.fg, arrow.bg) == ("↑", 7, 0)
        blink = cells[1][0]
        assert (blink.ch, blink.fg, blink.bg, blink.blink) == ("B", 4, 0, True)
        green = cells[1][6]
        assert (green.ch, green.fg, green.blink) == ("g", 2, False)
        grey = cells[1][12]
        assert (grey.ch, grey.fg) == ("g", 8)
        red = cells[2][0]
        assert (red.ch, red.fg, red.bg) == ("w", 7, 4)
        magenta = cells[2][13]
        assert (magenta.ch, magenta.fg, magenta.bg) == ("b", 15, 5)
        placed = cells[9][19]
        assert (placed.ch, placed.fg, placed.bg) == ("p", 3, 0)
        bottom = cells[24][79]
        assert (bottom.ch, bottom.fg, bottom.bg) == ("#", 1, 7)
    finally:
        pane.close()


def test_cursor_hidden_while_viewing(picture):
    pane = start(picture)
    try:
        assert pane.cursor()[2] is False
    finally:
        pane.close()


@pytest.mark.parametrize("key", ["q", "Escape", "Up", "F1", "Enter"])
def test_a_key_quits_and_the_terminal_is_given_back(picture, tmp_path, key):
    after = tmp_path / "after.txt"
    # The shell runs ansiview, then records its exit code and the terminal's modes.
    script = "%s %s; echo rc=$? > %s; stty -a >> %s" % (ANSIVIEW, picture, after, after)
    pane = Pane(["sh", "-c", script])
    try:
        assert pane.wait_text("placed at 10,20")
        pane.keys(key)
        assert pane.wait_gone(), "\n".join(pane.text())
    finally:
        pane.close()
    report = after.read_text()
    assert report.startswith("rc=0\n")
    modes = report.split()
    assert "icanon" in modes and "echo" in modes and "-icanon" not in modes


def test_smaller_terminal_shows_the_top_left_part(picture):
    pane = Pane([ANSIVIEW, picture], cols=30, rows=10)
    try:
        assert pane.wait_text("placed at 1")
        text = pane.text()
        assert len(text) == 10
        assert text[0].rstrip() == ROW1
        assert text[9] == " " * 19 + "placed at 1"
        pane.keys("x")
        assert pane.wait_gone()
    finally:
        pane.close()


def test_without_a_terminal_the_screen_is_printed(picture):
    out = subprocess.run([ANSIVIEW, picture], capture_output=True, stdin=subprocess.DEVNULL, check=True)
    lines = out.stdout.decode("utf-8").split("\n")
    assert lines[0] == ROW1
    assert lines[9] == " " * 19 + "placed at 10,20"
    assert lines[24] == "=" * 79 + "#"
    assert len(lines) == 26 and lines[25] == ""


def test_sauce_record_is_not_shown(tmp_path):
    sauce = b"SAUCE00" + b"Title".ljust(121, b" ")
    path = tmp_path / "art.ans"
    path.write_bytes(b"art \x1a arrow\r\n\x1a" + sauce)
    out = subprocess.run([ANSIVIEW, path], capture_output=True, stdin=subprocess.DEVNULL, check=True)
    lines = out.stdout.decode("utf-8").split("\n")
    assert lines[0] == "art → arrow"
    assert "SAUCE" not in out.stdout.decode("utf-8")


def test_plain_file_with_bare_line_feeds(tmp_path):
    path = tmp_path / "help.asc"
    path.write_bytes(b"first\nsecond\rthird\r\n")
    out = subprocess.run([ANSIVIEW, path], capture_output=True, stdin=subprocess.DEVNULL, check=True)
    assert out.stdout.decode("utf-8").split("\n")[:4] == ["first", "second", "third", ""]


def test_missing_file(tmp_path):
    missing = tmp_path / "nothere.ans"
    out = subprocess.run([ANSIVIEW, missing], capture_output=True, stdin=subprocess.DEVNULL)
    assert out.returncode == 1
    assert out.stderr.decode() == "ansiview: %s: cannot open for reading: No such file or directory\n" % missing
    assert out.stdout == b""


def test_usage():
    out = subprocess.run([ANSIVIEW], capture_output=True, stdin=subprocess.DEVNULL)
    assert out.returncode == 2
    assert out.stderr.decode() == "usage: ansiview FILE\nShows a display file on the console; any key quits.\n"
