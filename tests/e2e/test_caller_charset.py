"""The caller's character set, end to end: the door asks the caller's terminal with a
cursor-position request once the caller has typed, the test playing terminals that
answer as a UTF-8 one, as a CP437 one, and not at all; LINTEL_CHARSET sets it instead.
Screens drawn after a clear on a VT-family terminal (plain pyte, whose erase leaves the
cursor where it was) look as they do on a PC BBS terminal, in both character sets."""

import re

import pyte
import pytest

from harness import PROBE, BbsTerminal, SilentTerminal
from visit_harness import MENU_MARK, Round, answer_colour, menu_values, quit_visit, wait_quiet, TOMORROW

PROBE_REQUEST = b"\r\xc2\xa2\x1b[6n"
BOX_FILE = [b"\xc9\xcd\xcd\xcd\xbb", b"\xba \xfe \xba  \xb0\xb1\xb2\xdb", b"\xc8\xcd\xcd\xcd\xbc"]
BOX_ROWS = ["╔═══╗", "║ ■ ║  ░▒▓█", "╚═══╝"]

# name: (the terminal's encoding, its pyte class, the set the door should find)
TERMINALS = {
    "UTF-8 terminal": ("utf-8", pyte.Screen, "utf8"),
    "CP437 BBS terminal": ("cp437", BbsTerminal, "cp437"),
    "CP437 on a VT-family terminal": ("cp437", pyte.Screen, "cp437"),
    "terminal that does not answer": ("cp437", SilentTerminal, "cp437"),
}


def probe_door(door_dir, start_door, terminal, env=None):
    door_dir.write_door_sys()
    door_dir.write_config("door.sys")
    door_dir.write("box.ans", BOX_FILE)
    return start_door(door_dir, [PROBE, "raffle.cfg"], terminal=terminal,
                      env={"PROBE_FILES": "box.ans", **(env or {})})


def after(door, mark):
    return bytes(door.caller.raw[door.caller.raw.find(mark) + len(mark):])


@pytest.mark.parametrize("name", TERMINALS)
def test_the_probe_tells_the_terminals_set_and_leaves_the_keys_alone(door_dir, start_door, name):
    encoding, kind, charset = TERMINALS[name]
    door = probe_door(door_dir, start_door, (encoding, kind))
    door.wait_for("Press (ENTER) to Continue")
    assert PROBE_REQUEST not in door.caller.raw  # not before the caller has typed
    # Enter and the start of an answer at once: "hi" arrives while the door waits for
    # the terminal's report, and must still reach the answer, without the report.
    door.type("\rhi")
    door.wait_for("Say something: hi")
    door.type("!\r")
    door.wait_for("You said: [hi!]")
    assert door.caller.raw.count(PROBE_REQUEST) == 1
    # The clear came after the probe and wiped its test character; the prompt is at the
    # top even on a terminal whose erase leaves the cursor.
    assert door.caller.row(1) == "Say something: hi!".ljust(80)
    assert door.caller.row(2) == "You said: [hi!]".ljust(80)
    door.type("\r")
    assert door.wait_exit() == 0
    told = after(door, PROBE_REQUEST)
    if charset == "utf8":
        told.decode("utf-8")  # everything after the probe is UTF-8
        assert "You said: [hi!]".encode() in told
    else:
        assert b"You said: [hi!]" in told
    assert b"\x1b[2J\x1b[H" in told


@pytest.mark.parametrize("value,encoding,rows", [
    ("UTF-8", "utf-8", BOX_ROWS),
    ("utf8", "utf-8", BOX_ROWS),
    ("Cp437", "cp437", BOX_ROWS),
])
def test_lintel_charset_sets_it_from_the_start_without_a_probe(door_dir, start_door, value, encoding, rows):
    door = probe_door(door_dir, start_door, (encoding, pyte.Screen), env={"LINTEL_CHARSET": value})
    door.wait_for("Press (ENTER) to Continue")
    assert door.caller.rows()[:3] == [r.ljust(80) for r in rows]
    door.type("\r")
    door.wait_for("Say something: ")
    door.type("ok\r")
    door.wait_for("You said: [ok]")
    door.type("\r")
    assert door.wait_exit() == 0
    assert b"\x1b[6n" not in door.caller.raw
    if encoding == "utf-8":
        bytes(door.caller.raw).decode("utf-8")
    else:
        assert BOX_FILE[0] + b"\x00\r\n" in door.caller.raw


def test_a_wrong_lintel_charset_ends_the_door_before_the_caller_gets_a_byte(door_dir, start_door):
    door = probe_door(door_dir, start_door, ("cp437", BbsTerminal), env={"LINTEL_CHARSET": "latin1"})
    door.wait_for("Type Mismatch", side="console")
    assert door.wait_exit() == 1
    assert door.caller.raw == b""
    assert door.stderr_path.read_text() == (
        'door_probe: LINTEL_CHARSET is "latin1": it must be utf8 (or utf-8) or cp437, or unset to ask the '
        "caller's terminal (error 13); logged in LINTEL.ERR\n")
    log = (door_dir.path / "LINTEL.ERR").read_bytes()
    assert log.startswith(b"Lintel: ERROR #  13  in Line 0  ON ") and log.endswith(b"\r\n") and log.count(b"\r\n") == 1


# -- the game's screens on each terminal ------------------------------------------------------

# The end of what the door sends for its pause: the prompt, then the answer's placing.
PAUSE_WAITS = re.compile(rb"to Continue \x1b\[0m\x1b\[\d+;\d+f(?:\x1b\[[0-9;]*m)*\Z")


def wait_for_pause(d):
    """Until the door waits at its pause with all of its screen sent."""
    d.wait_for("Press (ENTER) to Continue")
    d.wait_until(lambda: PAUSE_WAITS.search(bytes(d.caller.raw[-48:])), "the pause waiting for Enter")


def snapshot(d):
    """The caller's screen: each row's text, and each cell's colours."""
    buffer = d.caller.screen.buffer
    colours = [[(c.fg, c.bg, c.bold, c.reverse) for c in (buffer[r][x] for x in range(80))] for r in range(24)]
    return d.caller.rows(), colours


def back(d):
    d.type("\r")
    d.wait_for(MENU_MARK)
    wait_quiet(d)


def screens_of_a_visit(round_dir, terminal):
    """The screens of a visit (title, menu, winners, prizes, help), each taken once the
    door waits for the caller's key, and every byte the caller received."""
    shots = []
    with round_dir.start(terminal=terminal) as d:
        answer_colour(d)
        wait_for_pause(d)
        shots.append(snapshot(d))
        back(d)
        assert menu_values(d) == ["250", "300", "5", TOMORROW, "5"]
        shots.append(snapshot(d))
        for key, title in (("l", "Winners of the Last Round"), ("v", "Prizes of This Round"), ("h", "Press")):
            d.type(key)
            d.wait_for(title)
            wait_for_pause(d)
            shots.append(snapshot(d))
            back(d)
        quit_visit(d)
        raw = bytes(d.caller.raw)
    return shots, raw


@pytest.mark.parametrize("encoding,charset", [("utf-8", "utf8"), ("cp437", "cp437")])
def test_screens_after_a_clear_on_a_vt_family_terminal_look_as_on_a_bbs_terminal(tmp_path, encoding, charset):
    (tmp_path / "bbs").mkdir()
    (tmp_path / "vt").mkdir()
    expected, bbs_raw = screens_of_a_visit(Round(tmp_path / "bbs"), ("cp437", BbsTerminal))
    shown, vt_raw = screens_of_a_visit(Round(tmp_path / "vt"), (encoding, pyte.Screen))
    assert len(shown) == len(expected) == 5
    for number, (got, want) in enumerate(zip(shown, expected)):
        assert got[0] == want[0], "screen %d:\n%s\n---\n%s" % (number, "\n".join(got[0]), "\n".join(want[0]))
        assert got[1] == want[1], "colours of screen %d" % number
    # The title's box lines and the menu's frame are there as the PC glyphs.
    assert any("═" in row for row in expected[0][0]) and any("║" in row for row in expected[1][0])
    if charset == "utf8":
        after_probe = vt_raw[vt_raw.find(PROBE_REQUEST):]
        assert "═".encode() in after_probe and b"\xcd" not in after_probe.replace("═".encode(), b"")
        after_probe.decode("utf-8")
    else:
        # A CP437 caller's bytes are the PC terminal's: the same visit, byte for byte.
        assert vt_raw == bbs_raw


# -- a terminal far away: its answer comes after the door stopped waiting for it ----------------

# name: (the terminal's encoding, its late answer, whether the door should go over to UTF-8)
LATE_ANSWERS = {
    "UTF-8 terminal": ("utf-8", b"\x1b[24;2R", True),
    "CP437 terminal": ("cp437", b"\x1b[24;3R", False),
}


@pytest.mark.parametrize("name", LATE_ANSWERS)
def test_a_late_answer_is_no_key_and_tells_the_set_from_the_next_screen(tmp_path, name):
    encoding, report, utf8 = LATE_ANSWERS[name]
    with Round(tmp_path).start(terminal=(encoding, SilentTerminal)) as d:
        answer_colour(d)
        # The title waits at its pause: the probe has given up, and the title went as CP437.
        wait_for_pause(d)
        title = bytes(d.caller.raw)
        assert title.count(PROBE_REQUEST) == 1 and b"\xcd" in title[title.find(PROBE_REQUEST):]
        # The answer arrives now, then the caller's "v". Taken as keys, the answer would end
        # the title and the "v" would show the prizes; it is to end the title instead.
        d.type(report)
        d.type("v")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        d.type("l")
        d.wait_for("Winners of the Last Round")
        wait_for_pause(d)
        after_title = bytes(d.caller.raw)[len(title):]
        assert b"Prizes of This Round" not in after_title
        assert after_title.count(b"\x1b[2J") == 2  # the menu's clear, then the winners'
        back(d)
        assert menu_values(d) == ["250", "300", "5", TOMORROW, "5"]
        assert any("║" in row for row in d.caller.rows())
        if utf8:
            after_title.decode("utf-8")
            assert "║".encode() in after_title
        else:
            assert b"\xba" in after_title
        quit_visit(d)
    assert bytes(d.caller.raw).count(PROBE_REQUEST) == 1
