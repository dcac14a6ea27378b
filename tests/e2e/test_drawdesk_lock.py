"""drawdesk's reset and recording wait for the round's lock (raffle.lck), which a door
holds while it saves a caller's visit."""

import fcntl
import os

from drawdesk_harness import Session, files, sold_dat, sysop_cfg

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
