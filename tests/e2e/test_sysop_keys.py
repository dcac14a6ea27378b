"""The sysop's keys at a real console: the door runs in a tmux pane (its local console),
the keys come from tmux send-keys, the console is read with capture-pane, and the caller
sits on a pseudo-terminal rendered with pyte. The door is build/bin/door_probe: it shows
its display files (each with a "Press (ENTER)" pause), asks "Say something: " and shows
the answer."""

import contextlib
from pathlib import Path

import pytest

import harness
from harness import PROBE
from sysop_console import ConsoleDoor

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "drop"

# A picture in several colours, one cell blinking. Each line sets its intensity, as the
# door's own display files do, so both screens show it alike.
PICTURE = [
    b"\x1b[1;33;44m Brindle \x1b[0;31;47mRaffle\x1b[0m",
    b"",
    b"\x1b[0;32;40mTickets: \x1b[1;37;41m 12 \x1b[0;37;40m left",
    b"\x1b[0;5;35;40mBlink\x1b[0;36;40m plain cyan \xfe\xfe\xfe",
]


def door_sys(door_dir, **fields):
    door_dir.write_door_sys(**fields)
    door_dir.write_config("door.sys")
    return door_dir


def pcboard(door_dir):
    """PCBOARD.SYS (on COM1), PCBOARD.DAT beside it naming the user file, the user file."""
    record = bytearray((FIXTURES / "pcboard.sys").read_bytes())
    record[125] = ord("1")
    (door_dir.path / "PCBOARD.SYS").write_bytes(bytes(record))
    (door_dir.path / "USERS").write_bytes((FIXTURES / "users").read_bytes())
    dat = ["x"] * 119
    dat[28] = str(door_dir.path / "USERS")
    door_dir.write("PCBOARD.DAT", dat)
    door_dir.write_config("PCBOARD.SYS")
    return door_dir


def start(door_dir, **kw):
    return ConsoleDoor(door_dir, [PROBE, "raffle.cfg"], **kw)


@contextlib.contextmanager
def asked(door_dir, **kw):
    """The door at its question, "Say something: ", with the status line on the console."""
    with start(door_dir, **kw) as d:
        d.wait_caller("Say something:")
        d.wait_console(status_shown, "the status line")
        yield d


def minutes_left(rows):
    return rows[24][70:73]


def status_shown(rows):
    return "JOHN" in rows[23] and "HOME=Help" in rows[24]


def normalised(screen):
    """The caller's rows 1-23 as they look: (character, colour, bold, background) cells.
    The terminal's default colours count as white on black, which is what they show, and
    a blank shows only its background."""
    out = []
    for y in range(23):
        line = screen.screen.buffer[y]
        row = []
        for x in range(80):
            c = line[x]
            bg = "black" if c.bg == "default" else c.bg
            if c.data == " ":
                row.append((" ", None, None, bg))
            else:
                row.append((c.data, "white" if c.fg == "default" else c.fg, c.bold, bg))
        out.append(row)
    return out


def console_look(cells):
    """The console's rows 1-23 as (character, colour, background, blink) cells."""
    return [[(c.ch, c.fg, c.bg, c.blink) for c in row] for row in cells[:23]]


@contextlib.contextmanager
def at_picture(door_dir):
    """The door pausing after PICTURE, shown on both screens."""
    door_sys(door_dir)
    door_dir.write("main.ans", PICTURE)
    with start(door_dir, env={"PROBE_FILES": "main.ans"}) as d:
        d.wait_caller("Press (ENTER) to Continue")
        d.wait_console("Press (ENTER) to Continue", "the picture on the console")
        yield d


def ended_cleanly(d):
    assert d.wait_end() == 0
    assert d.terminal_given_back(), "the console's terminal settings are restored"


def hang_up(d):
    """The caller hangs up and the door ends as it should."""
    d.hang_up()
    ended_cleanly(d)


def test_two_up_arrows_give_ten_more_minutes(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        d.wait_console(lambda rows: status_shown(rows) and minutes_left(rows) == " 45", "the status line")
        d.sysop("Up", "Up")
        d.wait_console(lambda rows: minutes_left(rows) == " 55", "55 minutes left")
        d.sysop("Right")
        d.wait_console(lambda rows: "Sec(0)=111 " in rows[24], "the level one up")
        hang_up(d)
    lines = door_dir.drop_lines("door.sys")
    assert lines[18] == "55", "minutes left written back"
    assert lines[14] == "111", "security level written back"


def test_down_arrow_takes_five_minutes(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        d.sysop("Down", "Left")
        d.wait_console(lambda rows: minutes_left(rows) == " 40" and "Sec(0)=109 " in rows[24], "40 minutes left")
        hang_up(d)
    assert door_dir.drop_lines("door.sys")[18] == "40"


def test_f3_shows_the_help_line_with_the_new_printer_mark(door_dir):
    door_sys(door_dir)
    with asked(door_dir) as d:
        d.sysop("F3")
        d.wait_console(lambda rows: "F3=Print[Y]" in rows[24], "the help line with Print[Y]")
        rows = d.console()
        assert rows[23] == "1  \u2191 = Add Time     \u2193 = Subtract Time     \u2192 = Add Level     " \
                           "\u2190 = Subtract Level  "
        assert rows[24] == "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat "
        d.sysop("F7", "F4")
        d.wait_console(lambda rows: "F4=Page[Y]" in rows[24] and "F7=Alarm[Y]" in rows[24], "all marks on")
        d.sysop("Home")
        d.wait_console(status_shown, "the status line again")
        hang_up(d)
    lines = door_dir.drop_lines("door.sys")
    assert (lines[6], lines[7], lines[8]) == ("Y", "Y", "Y"), "printer, page bell and alarm written back"


@pytest.mark.parametrize("keys,flag", [(["M-x"], "X"), (["M-x", "M-x"], " "), (["M-x", "M-n"], "N"),
                                       (["M-n", "M-n", "M-x"], "X")])
def test_exit_flag_keys_on_a_pcboard_call(door_dir, keys, flag):
    pcboard(door_dir)
    with asked(door_dir) as d:
        d.wait_console(lambda rows: "JOHN PUBLIC" in rows[23], "the status line")
        for key in keys:
            d.sysop(key)
        d.sysop("Home")  # every key so far has been carried out once the help line is up
        d.wait_console(lambda rows: "ALT-X = DOS" in rows[23], "the help line")
        d.sysop("Home")
        d.wait_console(lambda rows: "JOHN PUBLIC" in rows[23], "the status line again")
        assert d.console()[23][73] == flag, "the flag on the status line"
        d.type("ok\r")
        d.wait_caller("You said: [ok]")
        hang_up(d)
    assert (door_dir.path / "PCBOARD.SYS").read_bytes()[8:9] == flag.encode()


def test_exit_flag_keys_do_nothing_on_other_kinds(door_dir):
    door_sys(door_dir)
    with asked(door_dir) as d:
        before = d.console()[23:]
        d.sysop("M-x", "M-n", "Home")
        d.wait_console(lambda rows: "Add Time" in rows[23], "the help line")
        d.sysop("Home")
        d.wait_console(status_shown, "the status line again")
        assert d.console()[23:] == before
        d.type("ok\r")
        d.wait_caller("You said: [ok]")
        hang_up(d)


def test_f9_twice_leaves_the_console_blank_above_a_fresh_status_line(door_dir):
    door_sys(door_dir)
    with asked(door_dir) as d:
        d.wait_console(lambda rows: status_shown(rows) and "Say something:" in rows[0], "the mirror")
        d.sysop("F9")
        d.wait_console(lambda rows: all(r.strip() == "" for r in rows), "a blank console")
        d.type("ab")
        d.wait_caller("Say something: ab")
        caller_before = d.caller.rows()
        assert all(r.strip() == "" for r in d.console()), "nothing is mirrored while off"
        d.sysop("F9")
        d.wait_console(status_shown, "the status line back")
        rows = d.console()
        assert all(r.strip() == "" for r in rows[:23]), "the text area is not redrawn"
        assert d.caller.rows() == caller_before, "the caller's screen is unaffected"
        d.type("c\r")
        d.wait_console("You said: [abc]", "the mirror on again")
        d.wait_caller("You said: [abc]")
        hang_up(d)


def test_f8_throws_the_caller_back_with_the_farewell(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        d.sysop("F8")
        d.wait_caller("Thank you for using Probe Door")
        d.wait_caller("Please wait while Night Owl reloads.")
        ended_cleanly(d)
    assert door_dir.drop_lines("door.sys")[18] == "45"


def test_chat_gives_the_callers_picture_back(door_dir):
    with at_picture(door_dir) as d:
        before = normalised(d.caller)
        console_before = d.console()[:23]
        console_cells = d.pane.cells()[:23]
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active at 10:00")
        d.wait_console("Sysop CHAT active at 10:00", "the chat on the console")
        d.chat_lines("hello there sysop", "hi caller, one moment")
        d.sysop("Escape")
        d.wait_caller("Sysop CHAT ended at 10:00")
        d.wait_caller("Press (ENTER) to Continue")
        d.type("\r")
        d.wait_until(lambda: normalised(d.caller) == before, "the caller's picture back")
        d.wait_console(lambda rows: rows[:23] == console_before, "the console's picture back")
        assert console_look(d.pane.cells()) == console_look(console_cells), "same colours on the console"
        assert d.pane.cells()[3][0].blink, "the blinking cell still blinks"
        # The picture's pause goes on: Enter leaves it for the question.
        d.type("\r")
        d.wait_caller("Say something:")
        hang_up(d)


def test_console_keeps_dark_blinking_colours_after_a_chat(door_dir):
    with at_picture(door_dir) as d:
        console_cells = d.pane.cells()
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active")
        d.sysop("Escape")
        d.wait_caller("Sysop CHAT ended")
        d.type("\r")
        d.wait_console(lambda rows: rows[0].startswith(" Brindle Raffle") and "CHAT" not in "".join(rows),
                       "the picture back")
        d.wait_console("Press (ENTER) to Continue", "the pause back")
        assert console_look(d.pane.cells()) == console_look(console_cells)


@pytest.mark.parametrize("key,started", [("F10", "Sysop CHAT active"), ("F5", "Sysop has exited to DOS")])
def test_with_the_console_off_a_chat_or_shell_gives_the_picture_back(door_dir, key, started):
    with at_picture(door_dir) as d:
        before = normalised(d.caller)
        d.sysop("F9")
        d.wait_console(lambda rows: all(r.strip() == "" for r in rows), "a blank console")
        d.sysop(key)
        d.wait_caller(started)
        if key == "F10":
            d.sysop("Escape")
            d.wait_caller("Sysop CHAT ended")
        else:
            d.wait_console("sysop$", "the shell's prompt")
            d.sysop_types("exit")
            d.sysop("Enter")
            d.wait_caller("I'm back. Thanks for waiting!")
        d.type("\r")
        d.wait_until(lambda: normalised(d.caller) == before, "the caller's picture back")
        d.wait_console(lambda rows: all(r.strip() == "" for r in rows), "the console blank again")
        hang_up(d)


def test_chat_keeps_the_interrupted_answer(door_dir):
    door_sys(door_dir)
    with asked(door_dir) as d:
        d.type("abc")
        d.wait_caller("Say something: abc")
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active")
        d.type("a line from the caller\r")
        d.wait_caller("a line from the caller")
        d.sysop("Escape")
        d.wait_caller("Press (ENTER) to Continue")
        d.type(" ")
        # The row comes back before the cursor is put after it: wait for both.
        d.wait_until(lambda: d.caller.row(1).startswith("Say something: abc") and "CHAT" not in d.caller.text()
                     and (d.caller.screen.cursor.y, d.caller.screen.cursor.x) == (0, len("Say something: abc")),
                     "the question back, the cursor after it")
        d.type("def\r")
        d.wait_caller("You said: [abcdef]")
        d.wait_console("You said: [abcdef]", "the answer on the console")
        hang_up(d)


def test_chat_across_midnight_credits_its_minute(door_dir):
    # The clock starts seconds before midnight and runs at real speed.
    door_sys(door_dir, minutes_left=45)
    with start(door_dir, clock="2031-06-14 23:59:55") as d:
        d.wait_caller("Say something:")
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active at 23:59")
        # The status line is redrawn at the 30-second mark of midnight: one minute in the door.
        d.wait_console(lambda rows: rows[24][74:79] == "00:00" and minutes_left(rows) == " 44",
                       "midnight on the status line")
        d.sysop("Escape")
        d.wait_caller("Sysop CHAT ended at 00:00")
        d.wait_console(lambda rows: minutes_left(rows) == " 45", "the chat's minute given back")
        hang_up(d)
    assert door_dir.drop_lines("door.sys")[18] == "45"


def test_shell_started_and_left(door_dir):
    door_sys(door_dir)
    with asked(door_dir) as d:
        d.type("abc")
        d.wait_caller("Say something: abc")
        d.sysop("F5")
        d.wait_caller("Sysop has exited to DOS ...")
        d.wait_console("sysop$", "the shell's prompt")
        d.sysop_types("echo shell=$((6*7)) in $PWD")
        d.sysop("Enter")
        # The door directory's path may be longer than the console's row: read the rows
        # as the one stream of text they wrap.
        d.wait_console(lambda rows: "shell=42 in %s" % door_dir.path in "".join(rows), "the command's output")
        d.sysop_types("exit")
        d.sysop("Enter")
        d.wait_caller("I'm back. Thanks for waiting!")
        row = next(r for r in d.caller.rows() if "I'm back" in r)
        assert row.index("I'm back") == 24, "centred"
        d.wait_console(lambda rows: "I'm back. Thanks for waiting!" in rows[2] and status_shown(rows),
                       "the door back on the console")
        d.type("\r")
        d.wait_until(lambda: d.caller.row(1).startswith("Say something: abc")
                     and "back" not in d.caller.text(), "the question back")
        d.type("d\r")
        d.wait_caller("You said: [abcd]")
        hang_up(d)


def test_hang_up_in_a_chat_ends_the_door(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active")
        hang_up(d)
    assert door_dir.drop_lines("door.sys")[18] == "45"


def test_hang_up_in_the_shell_ends_the_door_once_the_shell_is_left(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        d.sysop("F5")
        d.wait_console("sysop$", "the shell's prompt")
        d.hang_up()
        # The sysop's shell is not cut short.
        d.sysop_types("echo still=here")
        d.sysop("Enter")
        d.wait_console("still=here", "the shell still running")
        d.sysop_types("exit")
        d.sysop("Enter")
        ended_cleanly(d)
    assert door_dir.drop_lines("door.sys")[18] == "45"


def test_caller_sending_function_key_bytes_only_types(door_dir):
    door_sys(door_dir, minutes_left=45)
    with asked(door_dir) as d:
        status = d.console()[23:]
        # xterm's up arrow, F3, F5, F8 and F10, and the PC form of up arrow and F10.
        d.type(b"\x1b[A\x1bOR\x1b[15~\x1b[19~\x1b[21~\x00H\x00D\r")
        d.wait_caller("You said: [[AOR[15~[19~[21~HD]")
        assert d.console()[23:] == status
        assert "CHAT" not in d.caller.text() and "DOS" not in d.caller.text()
        d.type("\r")
        d.wait_caller("Thank you for using Probe Door")
        ended_cleanly(d)
    assert door_dir.drop_lines("door.sys")[18] == "45"
