"""The sysop's keys during a real raffle visit: the door in a tmux pane as its console,
the caller on a pseudo-terminal. The keys work at the game's own questions, and the game
goes on afterwards as if nothing had happened."""

from harness import RAFFLE
from sysop_console import ConsoleDoor
from test_sysop_keys import ended_cleanly, minutes_left, normalised, status_shown
from visit_harness import MENU_MARK, Round, enter, quit_visit, take_ticket, wait_quiet


def visit(tmp_path, **round_values):
    door = Round(tmp_path, **round_values)
    return door, ConsoleDoor(door, [RAFFLE, door.caller()])


def at_menu(d):
    enter(d)
    d.wait_console(lambda rows: status_shown(rows) and MENU_MARK in "".join(rows), "the menu on the console")


def test_more_time_at_the_menu_is_written_back(tmp_path):
    door, d = visit(tmp_path)
    with d:
        at_menu(d)
        d.sysop("Up", "Up")
        d.wait_console(lambda rows: minutes_left(rows) == " 55", "ten more minutes")
        take_ticket(d)
        quit_visit(d)
        assert d.terminal_given_back()
    assert door.drop_lines("node1/door.sys")[18] == "55"


def test_chat_at_the_menu_and_the_game_goes_on(tmp_path):
    door, d = visit(tmp_path, left=250)
    with d:
        at_menu(d)
        before = normalised(d.caller)
        d.sysop("F10")
        d.wait_caller("Sysop CHAT active at 10:00")
        d.chat_lines("can I have more tickets?", "no :)")
        d.sysop("Escape")
        d.wait_caller("Sysop CHAT ended at 10:00")
        d.wait_caller("Press (ENTER) to Continue")
        d.type("\r")
        d.wait_until(lambda: normalised(d.caller) == before, "the menu back as it was")
        take_ticket(d)
        quit_visit(d)
    assert door.file("tickleft.dat") == b"249\r\n", "the ticket after the chat counts"


def test_shell_at_the_menu_and_back(tmp_path):
    door, d = visit(tmp_path)
    with d:
        at_menu(d)
        before = normalised(d.caller)
        d.sysop("F5")
        d.wait_caller("Sysop has exited to DOS ...")
        d.wait_console("sysop$", "the shell's prompt")
        d.sysop_types("exit")
        d.sysop("Enter")
        d.wait_caller("I'm back. Thanks for waiting!")
        d.type("\r")
        d.wait_until(lambda: normalised(d.caller) == before, "the menu back as it was")
        wait_quiet(d)
        quit_visit(d)


def test_f8_throws_the_caller_out_of_the_game(tmp_path):
    door, d = visit(tmp_path)
    with d:
        at_menu(d)
        d.sysop("F8")
        d.wait_caller("Thank you for using Brindle Raffle!")
        ended_cleanly(d)
    assert len(door.drop_lines("node1/door.sys")) == 52
    assert door.file("players.dat") == b"", "the visit was not saved"
