"""The end of a file a visit appends to, as a sysop's editor or a copy cut short may leave
it: a last ticket without its line end gets one and the round stays readable and drawable;
a last line cut short in a ticket refuses the save, with the round as it was and the sysop
told which line; the text logs get the line end their last line lacks."""

import re

from drawdesk_harness import command, command_winners
from visit_harness import TODAY, Round, enter, quit_visit, record, take_ticket, ticket_lines

OLD_SOLD = ticket_lines([("MARY", "QQQQ1"), ("CY", "CCCC9"), ("JOHN DOE", "ABCD1")])
NOT_SAVED = "Sorry, this visit's tickets could not be saved."


def test_a_last_ticket_without_its_line_end_is_saved_after_it_and_drawable(tmp_path):
    door = Round(tmp_path, players=record("JOHN DOE", TODAY, 1, 1), sold=OLD_SOLD[:-2])
    door.write("raffle.log", b"a sysop's note, no line end")
    status = command(door.path, "status")
    assert (status.rc, status.err) == (0, "")
    assert "tickets sold: 3\n" in status.out, "readable as it is"
    with door.start() as d:
        enter(d)
        code = take_ticket(d)
        quit_visit(d)
    assert door.file("sold.dat") == OLD_SOLD + ticket_lines([("JOHN DOE", code)])
    assert door.file("tickleft.dat") == b"249\r\n"
    assert door.file("raffle.log").startswith(b"a sysop's note, no line end\r\n" + b"=" * 63 + b"\r\n")
    status = command(door.path, "status")
    assert (status.rc, status.err) == (0, "")
    assert "tickets sold: 4\n" in status.out
    drawn = command(door.path, "draw")
    assert (drawn.rc, drawn.err) == (0, ""), drawn.out
    winners = command_winners(drawn.out)
    tickets = {("MARY", "QQQQ1"), ("CY", "CCCC9"), ("JOHN DOE", "ABCD1"), ("JOHN DOE", code)}
    assert set(winners) <= tickets and len(set(winners)) == 3
    assert door.file("sold.dat") == b""


def test_a_last_line_cut_short_refuses_the_save_and_tells_the_sysop(tmp_path):
    cut = OLD_SOLD[:-4]  # "JOHN DOE","ABC
    door = Round(tmp_path, players=record("JOHN DOE", TODAY, 1, 1), sold=cut)
    door.write("LINTEL.ERR", b"Lintel: ERROR #  53  in Line 0  ON 06-01-2031 AT 09:00:00")
    before = door.snapshot()
    story = ("sold.dat line 3: the last line, without its line end, is cut short: ticket code without its "
             "closing quote")
    with door.start() as d:
        enter(d)
        take_ticket(d)
        d.type("q")
        d.wait_for("SysOp: the raffle cannot run:", side="console")
        # The story is wrapped onto the console's rows from 15 on, maybe in a later write.
        d.wait_until(lambda: " ".join(d.console.row(r).strip() for r in (15, 16)) == story, "the story")
        d.wait_for(NOT_SAVED)
        assert d.wait_exit() == 1  # the visit's tickets were not saved
    assert story not in d.caller.text()
    assert door.snapshot() == before, "nothing of the round written"
    assert d.stderr_path.read_text() == (
        "raffle: the visit's tickets could not be saved: %s (error 13); logged in LINTEL.ERR\n" % story)
    err = door.file("LINTEL.ERR").decode()
    assert re.fullmatch(r"Lintel: ERROR #  53  in Line 0  ON 06-01-2031 AT 09:00:00\r\n"
                        r"Lintel: ERROR #  13  in Line 3  ON 06-14-2031 AT 10:00:\d\d\r\n", err), err
