"""drawdesk's reset and recording, and its commands draw, reset and status, wait for the
round's lock (raffle.lck), which a door holds while it saves a caller's visit."""

import fcntl
import os

from drawdesk_harness import Session, Started, command_winners, files, sold_dat, sysop_cfg

TICKETS = [("ANN", "ABCD1"), ("BOB", "EFGH2"), ("CY", "IJKL3")]


class HeldLock:
    """The lock as a door holds it: fcntl on the whole of raffle.lck."""

    def __init__(self, door):
        self.fd = os.open(str(door / "raffle.lck"), os.O_RDWR | os.O_CREAT)
        fcntl.lockf(self.fd, fcntl.LOCK_EX)

    def release(self):
        os.close(self.fd)


def test_reset_waits_for_the_lock(tmp_path):
    (tmp_path / "sysop.cfg").write_bytes(sysop_cfg())
    (tmp_path / "sold.dat").write_bytes(sold_dat(TICKETS))
    lock = HeldLock(tmp_path)
    with Session(tmp_path) as s:
        s.expect("Enter your selection---> ")
        s.send("4\n")
        s.expect("Resetting door -- please wait.")
        # Held up while the lock is taken: nothing reset, no closing prompt.
        assert "Done. [ENTER]" not in s.quiet_for(0.5)
        assert (tmp_path / "sold.dat").read_bytes() == sold_dat(TICKETS)
        assert not (tmp_path / "winner.dat").exists()
        lock.release()
        s.expect("Done. [ENTER]")
        s.send("\n5\n")
        assert s.wait() == 0
    assert files(tmp_path)["sold.dat"] == b""
    assert files(tmp_path)["tickleft.dat"] == b"0\r\n"


def test_recording_waits_for_the_lock(tmp_path):
    (tmp_path / "sysop.cfg").write_bytes(sysop_cfg())
    (tmp_path / "sold.dat").write_bytes(sold_dat(TICKETS))
    lock = HeldLock(tmp_path)
    with Session(tmp_path) as s:
        s.expect("Enter your selection---> ")
        s.send("1\ny\n")
        s.expect("Update records and reset door (Y or N): ")
        s.send("y\n")
        s.expect("Updating winners files....")
        assert "Resetting sold ticket file...." not in s.quiet_for(0.5)
        assert (tmp_path / "sold.dat").read_bytes() == sold_dat(TICKETS)
        assert not (tmp_path / "winner.dat").exists()
        lock.release()
        s.expect("[ENTER]")
        s.send("\n5\n")
        assert s.wait() == 0
    assert files(tmp_path)["sold.dat"] == b""
    assert files(tmp_path)["tickleft.dat"] == b"500\r\n"


def command_round(door):
    (door / "sysop.cfg").write_bytes(sysop_cfg())
    (door / "sold.dat").write_bytes(sold_dat(TICKETS))
    (door / "tickleft.dat").write_bytes(b"497\r\n")
    (door / "winner.dat").write_bytes(b'"Nobody","NO Ticket"\r\n' * 3)
    return door


LATE = ("DEE", "MNOP4")  # saved by a door while the command waited


def test_draw_command_waits_for_the_lock_and_draws_from_what_the_door_saved(tmp_path):
    """The command takes the lock before it reads sold.dat: the ticket a door saves while it
    waits is in the draw, and emptied with the round only because it was."""
    door = command_round(tmp_path)
    lock = HeldLock(door)
    with Started(door, "draw") as d:
        d.wait_for_the_lock()
        assert (door / "sold.dat").read_bytes() == sold_dat(TICKETS)
        assert not (door / "tempwin.dat").exists()
        with open(door / "sold.dat", "ab") as sold:  # the door's save, under its lock
            sold.write(sold_dat([LATE]))
        lock.release()
        assert d.finish() == 0, d.err
    assert d.out.startswith("tickets sold: 4\nwinner 1: ")
    assert all(w in TICKETS + [LATE] for w in command_winners(d.out))
    assert files(door)["sold.dat"] == b""
    assert files(door)["tickleft.dat"] == b"500\r\n"


def test_status_command_waits_for_the_lock(tmp_path):
    door = command_round(tmp_path)
    lock = HeldLock(door)
    with Started(door, "status") as s:
        s.wait_for_the_lock()
        with open(door / "sold.dat", "ab") as sold:
            sold.write(sold_dat([LATE]))
        (door / "tickleft.dat").write_bytes(b"496\r\n")
        lock.release()
        assert s.finish() == 0, s.err
    assert s.out.startswith("tickets in the round: 500\ntickets sold: 4\ntickets left: 496\n"), s.out


def test_reset_command_waits_for_the_lock(tmp_path):
    door = command_round(tmp_path)
    lock = HeldLock(door)
    with Started(door, "reset") as r:
        r.wait_for_the_lock()
        assert (door / "sold.dat").read_bytes() == sold_dat(TICKETS)
        assert (door / "tickleft.dat").read_bytes() == b"497\r\n"
        lock.release()
        assert r.finish() == 0, r.err
    assert (r.out, r.err) == ("", "")
    assert files(door)["sold.dat"] == b""
    assert files(door)["tickleft.dat"] == b"0\r\n"
