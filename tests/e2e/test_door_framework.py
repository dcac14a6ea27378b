"""The door toolkit run for real on a pseudo-terminal: start-up from a DOOR.SYS, display
files on both screens, paging, typed answers, hang-up and the write-back. The door is
build/bin/door_probe (the toolkit without the game; see tests/e2e/door_probe.cc)."""

import re
import signal
import time

import pytest

from harness import PROBE, drop_format_names

# A colour screen drawn with PC box characters; no countless cursor movement, so it goes
# out line by line.
COLOUR_FILE = [
    b"\x1b[1;33;44m\xc9" + b"\xcd" * 20 + b"\xbb\x1b[0m",
    b"\x1b[1;33;44m\xba\x1b[1;37;44m  Brindle Raffle!   \x1b[1;33;44m\xba\x1b[0m",
    b"\x1b[1;33;44m\xc8" + b"\xcd" * 20 + b"\xbc\x1b[0m",
    b"",
    b"\x1b[0;32;40mTickets \x1b[1;32;40m\xfe\xfe\xfe\x1b[0m sold today",
]
# One that moves the cursor without counts: sent in one piece, followed by a 0.
ANIMATED_FILE = [b"\x1b[2J\x1b[1;36;40mABC\x1b[D\x1b[Dx", b"\x1b[Bdown"]
FIFTY_LINES = ["line %d of the rules" % n for n in range(1, 51)]


def prepared(door_dir, drop="door.sys", **door_sys):
    door_dir.write_door_sys(**door_sys)
    door_dir.write_config(drop)
    door_dir.write("main.ans", COLOUR_FILE)
    door_dir.write("anim.ans", ANIMATED_FILE)
    door_dir.write("rules.asc", FIFTY_LINES)
    return door_dir


def same_text_area(door, rows=22):
    """Rows 1..rows of the caller's screen and the sysop's console hold the same text."""
    return door.caller.rows()[:rows] == door.console.rows()[:rows]


@pytest.mark.parametrize("mode,argv", [("uart", ["raffle.cfg"]), ("fd", ["raffle.cfg", "/FD"])])
def test_display_file_shows_the_same_picture_on_both_screens(door_dir, start_door, mode, argv):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, *argv], mode=mode, env={"PROBE_FILES": "main.ans:anim.ans"})
    door.wait_for("Press (ENTER) to Continue")
    assert door.caller.row(2).startswith("║  Brindle Raffle!   ║")
    assert door.caller.row(5).startswith("Tickets ■■■ sold today")
    # Line by line, each line followed by 0, 13, 10.
    assert COLOUR_FILE[4] + b"\x00\r\n" in door.caller.raw
    door.wait_until(lambda: same_text_area(door), "the console to show the caller's picture")
    door.wait_until(lambda: "JOHN DOE" in door.console.row(24), "the status line naming the caller")
    assert door.caller.cell(2, 4).bg == "blue"

    sent_before = len(door.caller.raw)
    door.type("\r")
    door.wait_for_bytes(b"x\x1b[Bdown\x00", start=sent_before)
    door.wait_for("Press (ENTER) to Continue")
    assert door.caller.row(1).startswith("AxC")
    assert door.caller.row(2).startswith("  down")
    door.wait_until(lambda: same_text_area(door), "the console to show the animated picture")


def test_plain_file_pages_after_lines_21_and_42(door_dir, start_door):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"], env={"PROBE_FILES": "rules.asc"})
    door.wait_for("Press (ENTER) to Continue or (E) to Exit")
    assert door.caller.row(21).startswith("line 21 of the rules")
    assert b"line 22 " not in door.caller.raw, "the door waits at the page prompt"
    assert door.caller.row(23).strip() == "Press (ENTER) to Continue or (E) to Exit"

    door.type("\r")
    door.wait_for("line 42 of the rules")
    door.wait_for("Press (ENTER) to Continue or (E) to Exit")
    assert door.caller.row(1).startswith("line 22 of the rules"), "a new page starts on a cleared screen"
    assert b"line 43 " not in door.caller.raw

    door.type(" ")
    door.wait_for("line 50 of the rules")
    door.wait_for(" Press (ENTER) to Continue ")
    assert door.caller.row(8).startswith("line 50 of the rules")
    assert "or (E) to Exit" not in door.caller.text()


@pytest.mark.parametrize("key", ["E", "e"])
def test_e_at_the_page_prompt_stops_the_file(door_dir, start_door, key):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"], env={"PROBE_FILES": "rules.asc:main.ans"})
    door.wait_for("Press (ENTER) to Continue or (E) to Exit")
    door.type(key)
    door.wait_for(" Press (ENTER) to Continue ")
    door.type("\r")
    door.wait_for("Brindle Raffle!")
    assert b"line 22 " not in door.caller.raw


def test_typed_answer_wraps_and_comes_back_whole(door_dir, start_door):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Say something:")
    words = "the quick brown fox jumps over the lazy dog and keeps running past the old barn door"
    door.type(words + "\r")
    door.wait_for("You said: [" + words[:60])
    # The answer ran past column 80: its last word went to the next line on both screens.
    assert door.caller.row(1).rstrip().endswith("and keeps running")
    assert door.caller.row(2).startswith("past the old barn door")
    door.wait_until(lambda: same_text_area(door, 2), "the console to show the wrapped answer")


def test_backspace_reaches_the_caller_as_8_32_8(door_dir, start_door):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Say something:")
    door.type("abx")
    door.wait_for("Say something: abx")
    mark = len(door.caller.raw)
    door.type(b"\x08")
    door.wait_for_bytes(b"\x08 \x08", start=mark)
    door.type("c\r")
    door.wait_for("You said: [abc]")


def test_hang_up_ends_the_door_within_a_second_and_writes_door_sys_back(door_dir, start_door):
    prepared(door_dir, minutes_left=45, last_call="12/21/93")
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Say something:")
    door.hang_up()
    assert door.wait_exit() == 0
    assert door.ended_at - door.hung_up_at < 1.0
    lines = door_dir.drop_lines("door.sys")
    assert len(lines) == 52
    assert lines[18] == "45", "minutes left"
    assert lines[16] == "12-21-93", "the door wrote the file back in its own form"
    assert lines[9] == "JOHN DOE"
    door.wait_for("Carrier lost ... Loading Night Owl", side="console")


def test_hang_up_in_fossil_mode(door_dir, start_door):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg", "/FD"], mode="fd",
                      env={"PROBE_FILES": "rules.asc"})
    door.wait_for("Press (ENTER) to Continue or (E) to Exit")
    door.hang_up()
    assert door.wait_exit() == 0
    assert door.ended_at - door.hung_up_at < 1.0
    assert door_dir.drop_lines("door.sys")[18] == "45"


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
def test_hang_up_signal_from_the_bbs_ends_the_door_the_same_way(door_dir, start_door, sig):
    prepared(door_dir, minutes_left=33)
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Say something:")
    sent_at = time.monotonic()
    door.proc.send_signal(sig)
    assert door.wait_exit() == 0
    assert door.ended_at - sent_at < 1.0
    assert door_dir.drop_lines("door.sys")[18] == "33"
    door.wait_for("Carrier lost ... Loading Night Owl", side="console")
    assert "Thank you" not in door.caller.text()


def test_farewell_and_normal_end(door_dir, start_door):
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Say something:")
    door.type("bye\r")
    door.wait_for("You said: [bye]")
    door.type("\r")
    door.wait_for("Thank you for using Probe Door")
    door.wait_for("Please wait while Night Owl reloads.")
    assert door.wait_exit() == 0
    row = next(r for r in door.caller.rows() if "Thank you" in r)
    assert row.index("Thank") == (80 - len("Thank you for using Probe Door")) // 2 - 1
    assert door_dir.drop_lines("door.sys")[18] == "45"


def test_plain_caller_gets_no_escape_sequences_from_the_prompts(door_dir, start_door):
    prepared(door_dir, graphics="NG")
    door = start_door(door_dir, [PROBE, "raffle.cfg"], env={"PROBE_MONO": "1"})
    door.wait_for("Say something:")
    door.type("plain\r")
    door.wait_for("You said: [plain]")
    door.type("\r")
    door.wait_for("Thank you for using Probe Door")
    assert door.wait_exit() == 0
    assert b"\x1b" not in door.caller.raw
    assert (b" " * 27 + b" Press (ENTER) to Continue ") in door.caller.raw


def test_local_run_uses_the_console_only(door_dir, start_door):
    door_dir.write("main.ans", COLOUR_FILE)
    door = start_door(door_dir, [PROBE, "local"], env={"PROBE_FILES": "main.ans"})
    door.wait_for("Press (ENTER) to Continue", side="console")
    door.wait_until(lambda: "SysOp" in door.console.row(24), "the status line naming the sysop")
    door.sysop_types("\r")
    door.wait_for("Say something:", side="console")
    door.sysop_types("from the sysop\r")
    door.wait_for("You said: [from the sysop]", side="console")
    door.sysop_types("\r")
    door.wait_for("Returning you to DOS", side="console")
    assert door.wait_exit() == 0
    assert door.caller.raw == b""
    assert sorted(p.name for p in door_dir.path.iterdir() if not p.name.startswith(".")) == ["main.ans"]


def test_missing_configuration_file_is_reported_and_logged(door_dir, start_door):
    door = start_door(door_dir, [PROBE, "nothere.cfg"])
    door.wait_for("File not found", side="console")
    assert door.wait_exit() == 1
    log = (door_dir.path / "LINTEL.ERR").read_bytes()
    assert log.startswith(b"Lintel: ERROR #  53  in Line 10  ON 06-14-2031 AT 10:00:")
    assert door.caller.raw == b""


def test_empty_command_line_shows_the_error_screen(door_dir, start_door):
    door = start_door(door_dir, [PROBE])
    door.wait_for("No Configuration file has been specified!", side="console")
    door.wait_until(lambda: door.console.row(20).startswith(" " * 19 + "No Configuration"),
                    "the message at row 20, column 20")
    assert door.wait_exit() == 1
    assert not (door_dir.path / "LINTEL.ERR").exists()


def test_unknown_drop_file_kind_lists_the_kinds(door_dir, start_door):
    door_dir.write_config("/bbs/node1/EXITINFO.BBS")
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for("Configuration error!  You must specify the path to one of the following:", side="console")
    # The kinds of the door's table, in two lines, the shorter first.
    names = drop_format_names("message")
    half = len(names) // 2
    door.wait_for(", ".join(names[:half]) + ",", side="console")
    door.wait_for(", ".join(names[half:-1]) + ", or " + names[-1] + ".", side="console")
    assert door.wait_exit() == 1
    assert door.caller.raw == b""
    # Logged as a bad file name, in the configuration file's line.
    log = (door_dir.path / "LINTEL.ERR").read_bytes()
    assert re.fullmatch(rb"Lintel: ERROR #  64  in Line 10  ON 06-14-2031 AT 10:00:\d\d\r\n", log), log


def test_idle_door_keeps_waiting_without_output(door_dir, start_door):
    """Waiting for a key sends nothing to the caller; the door is still there to answer."""
    prepared(door_dir)
    door = start_door(door_dir, [PROBE, "raffle.cfg"])
    door.wait_for_bytes(b"Say something: \x1b[0m")  # the whole prompt, up to its closing reset
    mark = len(door.caller.raw)
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        door.pump(0.1)
    assert len(door.caller.raw) == mark
    door.type("still here\r")
    door.wait_for("You said: [still here]")
