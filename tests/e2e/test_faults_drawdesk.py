"""drawdesk when the disk cannot take what it writes: a read-only door directory, a full
disk (the file-size limit, and a bulletin sent to a full device), in the middle of a draw's
recording and of a reset. Each stops with exit code 1 and a message naming the file and
the reason, and leaves every file of the round byte for byte as it was (no temporary file
left behind); the same step run again once the fault is gone completes. And a caller who
buys a ticket while the sysop looks at the drawn winners: the recording is refused."""

import os
import re
import stat

import pytest

from drawdesk_harness import Session, command, command_winners, crlf, printed_winners, sold_dat, sysop_cfg
from fault_tools import ReadOnly, as_caller, changed, hand_over, remove_tree, run_drawdesk, shared_dir, size_limited, snapshot
from visit_harness import Round, enter, quit_visit, take_ticket

TICKETS = [("ANN LEE", "ABCD1"), ("BOB", "EFGH2"), ("CY", "IJKL3"), ("DEE", "MNOP4"), ("ANN LEE", "QRST5")]
PLAYERS = b"".join(name.ljust(40).encode() + b"05-01-2024" + (20000).to_bytes(8, "little") + (1).to_bytes(4, "little")
                   for name in ("ANN LEE", "BOB"))
OLD_LOG = b"=" * 63 + b"\r\nANN LEE enter the game on 05-01-2024 at 11:00:00.\r\nLogon from NODE:  1 \r\n"
OLD_WINNERS = crlf('"ZED","ZZZZ1"', '"YAN","YYYY2"', '"XAVI","XXXX3"')

DRAW = "1\ny\ny\n\n5\n"
RESET = "4\n\n5\n"


@pytest.fixture
def door():
    path = shared_dir()
    (path / "bull").mkdir()
    (path / "sysop.cfg").write_bytes(sysop_cfg(color="bull/color.ans", mono="bull/mono.asc"))
    (path / "sold.dat").write_bytes(sold_dat(TICKETS))
    (path / "players.dat").write_bytes(PLAYERS)
    (path / "tickleft.dat").write_bytes(b"495\r\n")
    (path / "raffle.log").write_bytes(OLD_LOG)
    (path / "winner.dat").write_bytes(OLD_WINNERS)
    (path / "tempwin.dat").write_bytes(b"")
    (path / "bull" / "color.ans").write_bytes(b"last round's colour bulletin\r\n")
    (path / "bull" / "mono.asc").write_bytes(b"last round's plain bulletin\r\n")
    (path / "raffle.lck").write_bytes(b"")  # left by earlier runs
    yield path
    remove_tree(path)


def failed_with(run, file, reason):
    """drawdesk stopped with 1 and one line naming `file` and the system's `reason`."""
    assert run.rc == 1, (run.rc, run.err, run.out[-400:])
    assert re.fullmatch(r"drawdesk: %s: cannot [a-z ]+: %s\n" % (re.escape(file), re.escape(reason)), run.err), run.err


def shown_winners_kept(before, after, run):
    """Only tempwin.dat changed: it holds the three winners the screen showed (the draw's
    scratch file, written before the question)."""
    assert changed(before, after) == ["tempwin.dat"]
    assert after["tempwin.dat"] == crlf(*('"%s","%s"' % w for w in printed_winners(run.out)))


def recorded(door, run, log=OLD_LOG):
    """The draw of `run` recorded in full."""
    assert run.rc == 0, run.err
    got = snapshot(door)
    assert got["winner.dat"] == crlf(*('"%s","%s"' % w for w in printed_winners(run.out)))
    assert (got["sold.dat"], got["players.dat"], (door / "tempwin.dat").read_bytes()) == (b"", b"", b"")
    assert got["tickleft.dat"] == b"500\r\n"
    assert got["raffle.log"].startswith(log + b"****  Prizes Winners Were Picked!\r\n")
    assert b"Winner Listing" in got["bull/color.ans"] and b"Winner Listing" in got["bull/mono.asc"]


def reset_done(door, run):
    assert run.rc == 0, run.err
    got = snapshot(door)
    assert [got[n] for n in ("raffle.log", "tempwin.dat", "players.dat", "sold.dat", "tickleft.dat")] == \
        [b"", b"", b"", b"", b"0\r\n"]
    assert got["winner.dat"] == crlf(*['"Nobody","NO Ticket"'] * 3)


# A folder read-only with its files writable meets the first new file (the lock file is
# there from earlier runs); with the files read-only too, the lock file cannot be opened.
READ_ONLY = pytest.mark.parametrize("files_too,first", [(False, "winner.dat"), (True, "raffle.lck")],
                                    ids=["folder", "folder-and-files"])


@READ_ONLY
def test_read_only_door_directory_stops_the_reset_changing_nothing(door, files_too, first):
    before = snapshot(door)
    with ReadOnly(door, files=files_too):
        r = run_drawdesk(door, RESET, as_caller)
    failed_with(r, first, "Permission denied")
    assert "Resetting door -- please wait." in r.out and "Done. [ENTER]" not in r.out
    assert snapshot(door) == before
    reset_done(door, run_drawdesk(door, RESET, as_caller))


@pytest.mark.parametrize("files_too", [False, True], ids=["folder", "folder-and-files"])
def test_read_only_door_directory_stops_the_draw_before_any_winner_is_kept(door, files_too):
    """The draw keeps its winners in tempwin.dat before it asks; that is where it stops."""
    before = snapshot(door)
    with ReadOnly(door, files=files_too):
        r = run_drawdesk(door, DRAW, as_caller)
    failed_with(r, "tempwin.dat", "Permission denied")
    assert "Finding the winners!" in r.out and "Update records" not in r.out
    assert snapshot(door) == before
    recorded(door, run_drawdesk(door, DRAW, as_caller))


def test_read_only_door_directory_stops_the_recording_changing_nothing(door):
    """The winners are drawn and kept in tempwin.dat, then the door directory turns
    read-only while the sysop looks at them: the recording meets it. (Started by root in
    the directory of `nobody`, drawdesk acts as `nobody`, whom the bits hold.)"""
    hand_over(door)
    with Session(door) as s:
        s.send("1\ny\n")
        s.expect("Update records and reset door (Y or N): ")
        before = snapshot(door)
        assert before["tempwin.dat"] == crlf(*('"%s","%s"' % w for w in printed_winners(s.out)))
        with ReadOnly(door):
            s.send("y\n\n5\n")
            s.rc = s.wait()
        failed_with(s, "winner.dat", "Permission denied")
    assert "Updating winners files...." in s.out and "Prize winners have been picked" not in s.out
    assert changed(before, snapshot(door)) == []
    recorded(door, run_drawdesk(door, DRAW, as_caller))


BIG_LOG = OLD_LOG * 60  # larger than any file the recording writes


@pytest.mark.parametrize("log,limit,file", [
    (OLD_LOG, 300, "colour bulletin bull/color.ans"),  # the bulletins are larger than the limit
    (BIG_LOG, len(BIG_LOG) + 20, "raffle.log"),  # the log is full: the last step that can fail
], ids=["bulletin", "log"])
def test_size_limit_in_the_middle_of_the_recording_changes_no_file_of_the_round(door, log, limit, file):
    (door / "raffle.log").write_bytes(log)
    before = snapshot(door)
    r = run_drawdesk(door, DRAW, lambda argv: size_limited(argv, limit))
    failed_with(r, file, "File too large")
    assert "Updating winners files...." in r.out
    shown_winners_kept(before, snapshot(door), r)
    recorded(door, run_drawdesk(door, DRAW), log)


def test_size_limit_in_the_middle_of_the_reset_changes_nothing(door):
    before = snapshot(door)
    r = run_drawdesk(door, RESET, lambda argv: size_limited(argv, 30))
    failed_with(r, "winner.dat", "File too large")
    assert snapshot(door) == before
    reset_done(door, run_drawdesk(door, RESET))


def test_bulletin_on_a_full_device(door):
    """The plain bulletin's path names a full device (a node of the test's own where that
    is allowed, else a link to /dev/full): the draw stops there and the device stays."""
    device = door / "bull" / "full.asc"
    try:
        os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        shown_path = "bull/full.asc"
    except PermissionError:
        os.symlink("/dev/full", device)
        shown_path = "/dev/full"  # the path the link leads to
    (door / "sysop.cfg").write_bytes(sysop_cfg(color="bull/color.ans", mono="bull/full.asc"))
    before = snapshot(door)
    r = run_drawdesk(door, DRAW)
    failed_with(r, "plain bulletin " + shown_path, "No space left on device")
    shown_winners_kept(before, snapshot(door), r)
    assert device.is_char_device()


def test_ticket_sold_between_the_draw_and_the_recording_is_not_lost(tmp_path):
    """A caller saves a ticket while the sysop looks at the winners: the draw did not
    include it, so the recording must not empty it away with the drawn round."""
    door = Round(tmp_path, sold=sold_dat(TICKETS), left=295)
    with Session(door.path) as s:
        s.send("1\ny\n")
        s.expect("Update records and reset door (Y or N): ")
        with door.start() as d:
            enter(d)
            code = take_ticket(d)
            quit_visit(d)
        before = snapshot(door.path)
        assert before["sold.dat"] == sold_dat(TICKETS + [("JOHN DOE", code)])
        s.send("y\n")
        s.expect("[ENTER]")
        s.send("\n5\n")
        assert s.wait() == 0
    assert "sold.dat has changed since the winners were drawn" in s.out, s.out
    assert "Prize winners have been picked" not in s.out
    assert changed(before, snapshot(door.path)) == []


def command_as_caller(door, *words):
    return command(door, *words, wrap=as_caller)


@READ_ONLY
@pytest.mark.parametrize("words", [["draw"], ["reset"]])
def test_read_only_door_directory_stops_the_commands_changing_nothing(door, files_too, first, words):
    """The commands of a cron job meet the read-only door directory: exit 1, the file and the
    reason, every file as it was (the bulletins' own folder stays writable); once it is
    writable again the same command completes."""
    before = snapshot(door)
    with ReadOnly(door, files=files_too):
        r = command_as_caller(door, *words)
    failed_with(r, first, "Permission denied")
    assert r.out == ""
    assert snapshot(door) == before
    r = command_as_caller(door, *words)
    assert (r.rc, r.err) == (0, "")
    if words == ["reset"]:
        reset_done(door, r)
    else:
        got = snapshot(door)
        assert got["winner.dat"] == crlf(*('"%s","%s"' % w for w in command_winners(r.out)))
        assert (got["sold.dat"], got["players.dat"], got["tickleft.dat"]) == (b"", b"", b"500\r\n")


def test_status_in_a_read_only_door_directory(door):
    """A look changes nothing, so a read-only folder is no obstacle while the lock file is
    there to be taken; with the lock file read-only too, the command says so."""
    expected = command(door, "status").out
    assert expected.startswith("tickets in the round: 500\ntickets sold: 5\n")
    before = snapshot(door)
    with ReadOnly(door):
        r = command_as_caller(door, "status")
    assert (r.rc, r.out, r.err) == (0, expected, "")
    with ReadOnly(door, files=True):
        r = command_as_caller(door, "status")
    failed_with(r, "raffle.lck", "Permission denied")
    assert r.out == ""
    assert snapshot(door) == before
