"""raffle STATUS run for real in prepared door directories; status.txt checked byte for byte."""
import os
import re
import stat
import subprocess
from pathlib import Path

import pytest

BUILD = Path(os.environ.get("RAFFLE_BUILD", Path(__file__).resolve().parents[2] / "build"))
RAFFLE = BUILD / "bin" / "raffle"

BANNER = b"Brindle Raffle v1.0\nSTATUS Utility Program\n\nPlease Wait -- Generating Status Report.\n"


def sysop_cfg(lock_date, total=300, eol=b"\r\n"):
    lines = [str(total), "10", r"C:\BBS\BULL7.ANS", "/bbs/bull7.asc", lock_date, "3", "2",
             "  A modem, boxed", "", "", "Lunch, on us", "", "", "", "", ""]
    return eol.join(l.encode() for l in lines) + eol


def door(tmp_path, tickleft=b"250\r\n", lock_date="06-15-2031", players=b"", names=None):
    names = names or {}
    if tickleft is not None:
        (tmp_path / names.get("tickleft", "tickleft.dat")).write_bytes(tickleft)
    if lock_date is not None:
        (tmp_path / names.get("sysop", "sysop.cfg")).write_bytes(sysop_cfg(lock_date))
    if players is not None:
        (tmp_path / names.get("players", "players.dat")).write_bytes(players)
    return tmp_path


def run(directory, *args, clock="2031-06-14 10:20:30"):
    env = dict(os.environ, LINTEL_CLOCK_START=clock)
    env.pop("LINTEL_CONSOLE", None)
    return subprocess.run([str(RAFFLE), *args], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=20)


def report_lines(directory):
    data = (directory / "status.txt").read_bytes()
    assert data.endswith(b"\r\n")
    return data[:-2].split(b"\r\n")


def heading_ok(line, date, hour_minute, seconds):
    m = re.fullmatch(rb"Brindle Raffle STATUS REPORT for (\d\d-\d\d-\d\d\d\d) and (\d\d:\d\d):(\d\d)", line)
    return bool(m) and m.group(1) == date and m.group(2) == hour_minute and int(m.group(3)) in seconds


def test_report_byte_exact_and_banner(tmp_path):
    record = b"JOHN DOE".ljust(40) + b"06-14-2031" + bytes(12)
    d = door(tmp_path, players=record * 2 + b"partial")
    r = run(d, "STATUS")
    assert r.returncode == 0
    assert r.stdout == BANNER
    assert r.stderr == b""
    lines = report_lines(d)
    assert len(lines) == 4
    assert heading_ok(lines[0], b"06-14-2031", b"10:20", range(30, 33))
    assert lines[1:] == [b"DATE CHECK: Door is OPEN", b"TICKETS LEFT:  250 ", b"PLAYERS:  2 "]


@pytest.mark.parametrize("clock,check", [
    ("2031-06-15 00:00:00", b"DATE CHECK: Door is LOCKED"),   # the lock date itself
    ("2031-06-14 23:59:58", b"DATE CHECK: Door is OPEN"),     # the day before
    ("2032-01-01 12:00:00", b"DATE CHECK: Door is LOCKED"),
])
def test_lock_date_check(tmp_path, clock, check):
    d = door(tmp_path)
    run(d, "STATUS", clock=clock)
    assert report_lines(d)[1] == check


def test_lock_date_with_slashes(tmp_path):
    d = door(tmp_path, lock_date="06/15/2031")
    run(d, "STATUS", clock="2031-06-15 08:00:00")
    assert report_lines(d)[1] == b"DATE CHECK: Door is LOCKED"


@pytest.mark.parametrize("args", [["status"], ["  STATUS"], ["StAtUs"]])
def test_status_word_in_any_case_or_after_blanks(tmp_path, args):
    d = door(tmp_path)
    r = run(d, *args)
    assert r.returncode == 0
    assert r.stdout == BANNER
    assert (d / "status.txt").exists()


@pytest.mark.parametrize("args", [["STATUS "], ["STATUS", "NOW"], ["STATUS", ""]])
def test_more_than_the_word_starts_a_visit_instead(tmp_path, args):
    d = door(tmp_path)
    r = run(d, *args)
    assert r.returncode == 1
    assert not (d / "status.txt").exists()
    assert BANNER not in r.stdout


def test_missing_players_file_is_created_and_counts_none(tmp_path):
    d = door(tmp_path, tickleft=b"0\r\n", players=None)
    run(d, "STATUS")
    assert (d / "players.dat").read_bytes() == b""
    assert report_lines(d)[2:] == [b"TICKETS LEFT:  0 ", b"PLAYERS:  0 "]


def test_tickets_left_above_the_total_reported_unchanged(tmp_path):
    d = door(tmp_path, tickleft=b"500\r\n")
    run(d, "STATUS")
    assert report_lines(d)[2] == b"TICKETS LEFT:  500 "


def test_upper_case_names_and_bare_line_ends(tmp_path):
    names = {"tickleft": "TICKLEFT.DAT", "sysop": "SYSOP.CFG", "players": "PLAYERS.DAT"}
    d = door(tmp_path, tickleft=b"17\n", names=names)
    (d / "SYSOP.CFG").write_bytes(sysop_cfg("06-15-2031", eol=b"\n"))
    (d / "PLAYERS.DAT").write_bytes(bytes(62))
    (d / "STATUS.TXT").write_bytes(b"old")
    run(d, "STATUS")
    assert sorted(p.name for p in d.iterdir()) == ["PLAYERS.DAT", "STATUS.TXT", "SYSOP.CFG", "TICKLEFT.DAT"]
    lines = (d / "STATUS.TXT").read_bytes().split(b"\r\n")
    assert lines[1:] == [b"DATE CHECK: Door is OPEN", b"TICKETS LEFT:  17 ", b"PLAYERS:  1 ", b""]


def test_replaces_the_old_report_keeping_its_mode(tmp_path):
    d = door(tmp_path)
    old = d / "status.txt"
    old.write_bytes(b"x" * 500)
    old.chmod(0o644)
    run(d, "STATUS")
    assert len(report_lines(d)) == 4
    assert stat.S_IMODE(old.stat().st_mode) == 0o644
    assert sorted(p.name for p in d.iterdir()) == ["players.dat", "status.txt", "sysop.cfg", "tickleft.dat"]


@pytest.mark.parametrize("missing,message", [
    ("tickleft", b"raffle: tickleft.dat: the file is missing; status.txt left unchanged\n"),
    ("sysop", b"raffle: sysop.cfg: the file is missing; status.txt left unchanged\n"),
])
def test_missing_inputs_are_named_and_the_old_report_stays(tmp_path, missing, message):
    d = door(tmp_path, tickleft=None if missing == "tickleft" else b"5\r\n",
             lock_date=None if missing == "sysop" else "06-15-2031")
    (d / "status.txt").write_bytes(b"previous\r\n")
    r = run(d, "STATUS")
    assert r.returncode == 1
    assert r.stdout == BANNER
    assert r.stderr == message
    assert (d / "status.txt").read_bytes() == b"previous\r\n"


def test_a_value_the_round_cannot_run_with_is_named_with_its_line(tmp_path):
    d = door(tmp_path, lock_date="06-15-2031")
    lines = (d / "sysop.cfg").read_bytes().split(b"\r\n")
    lines[1] = b"-5"
    (d / "sysop.cfg").write_bytes(b"\r\n".join(lines))
    r = run(d, "STATUS")
    assert r.returncode == 1
    assert r.stderr == b"raffle: sysop.cfg line 2: tickets per player -5 must be 1 or more; status.txt left unchanged\n"
    assert not (d / "status.txt").exists()


def test_a_lock_date_that_is_not_a_date_is_named(tmp_path):
    d = door(tmp_path, lock_date="June 15th")
    r = run(d, "STATUS")
    assert r.stderr == (b'raffle: sysop.cfg line 5: lock date "June 15th" is not a date (MM-DD-YYYY); '
                        b"status.txt left unchanged\n")
    assert not (d / "status.txt").exists()
