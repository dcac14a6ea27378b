"""tools/setup-demo.sh prepares a door directory that the real door reads."""
import datetime
import os
import subprocess
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
SETUP = TOP / "tools" / "setup-demo.sh"
BUILD = Path(os.environ.get("RAFFLE_BUILD", TOP / "build"))

ART = sorted(p.name for p in (TOP / "doorfiles").iterdir() if p.suffix in (".ans", ".asc"))
FILES = sorted(["extra.dat", "players.dat", "raffle.cfg", "raffle.log", "sold.dat", "sysop.cfg", "tickleft.dat",
                "winner.dat"] + ART)


def prepare(directory, *flags):
    subprocess.run([str(SETUP), *flags, str(directory)], check=True, capture_output=True, timeout=20)


def test_every_file_of_a_fresh_round(tmp_path):
    d = tmp_path / "door"
    prepare(d)
    assert sorted(p.name for p in d.iterdir()) == FILES
    for empty in ["extra.dat", "players.dat", "raffle.log", "sold.dat"]:
        assert (d / empty).read_bytes() == b""
    assert (d / "tickleft.dat").read_bytes() == b"250\r\n"
    assert (d / "winner.dat").read_bytes() == b'"Nobody","NO Ticket"\r\n' * 3
    assert (d / "raffle.cfg").read_bytes() == b"DOOR.SYS\r\nBrindle Demo BBS\r\nDemo\r\nSysop\r\n"
    lines = (d / "sysop.cfg").read_bytes().split(b"\r\n")
    assert len(lines) == 17 and lines[16] == b""
    lock = datetime.datetime.strptime(lines[4].decode(), "%m-%d-%Y").date()
    assert lock - datetime.date.today() == datetime.timedelta(days=60)
    assert lines[:4] == [b"250", b"5", b"bulletin.ans", b"bulletin.asc"]
    assert lines[5:7] == [b"3", b"3"]


def test_the_door_reads_it(tmp_path):
    d = tmp_path / "door"
    prepare(d)
    r = subprocess.run([str(BUILD / "bin" / "raffle"), "STATUS"], cwd=d, capture_output=True, timeout=20)
    assert r.stderr == b""
    assert (d / "status.txt").read_bytes().split(b"\r\n")[1:] == [
        b"DATE CHECK: Door is OPEN", b"TICKETS LEFT:  250 ", b"PLAYERS:  0 ", b""]


def test_keeps_a_played_round_unless_reset(tmp_path):
    d = tmp_path / "door"
    prepare(d)
    (d / "tickleft.dat").write_bytes(b"249\r\n")
    (d / "sold.dat").write_bytes(b'"JOHN","ABCD1"\r\n')
    prepare(d)
    assert (d / "tickleft.dat").read_bytes() == b"249\r\n"
    assert (d / "sold.dat").read_bytes() == b'"JOHN","ABCD1"\r\n'
    prepare(d, "--reset")
    assert (d / "tickleft.dat").read_bytes() == b"250\r\n"
    assert (d / "sold.dat").read_bytes() == b""
