"""A round file the door cannot use, or a missing display file: the caller is told only that
the raffle cannot open, the sysop exactly what is wrong (local screen, standard error,
LINTEL.ERR), the drop file is written back and nothing of the round is written."""

import os
import re

import pytest

from harness import crlf

from visit_harness import TOMORROW, Round, answer_colour, record

SYSOP_CFG = ["300", "5", "bull.ans", "bull.asc", TOMORROW, "3", "3"] + ["prize"] * 9


def sysop(**changes):
    lines = list(SYSOP_CFG)
    for index, value in changes.items():
        lines[int(index[1:]) - 1] = value
    return crlf(lines)


# (file, content (None: removed), what the sysop is told, error number, line; the
# colour question comes first unless the file is needed before it)
CASES = [
    ("sysop.cfg", sysop(l6="abc"), 'sysop.cfg line 6: entries per day "abc" is not a number', 13, 6, False),
    ("sysop.cfg", crlf(SYSOP_CFG[:4]), "sysop.cfg line 5: lock date is missing", 62, 5, False),
    ("sysop.cfg", sysop(l2="-5"), "sysop.cfg line 2: tickets per player -5 must be 1 or more", 13, 2, False),
    ("sysop.cfg", sysop(l7="9"), "sysop.cfg line 7: number of prizes 9 must be 1, 2 or 3", 13, 7, False),
    ("sysop.cfg", None, "sysop.cfg: the file is missing", 53, 0, False),
    ("main1.asc", None, "display file main1.asc is missing from the door directory", 53, 0, False),
    ("prize-3.ans", None, "display file prize-3.ans is missing from the door directory", 53, 0, False),
    ("sysop.cfg", sysop(l5="someday"), 'sysop.cfg line 5: lock date "someday" is not a date (MM-DD-YYYY)', 13, 5,
     True),
    ("tickleft.dat", b"lots\r\n", 'tickleft.dat line 1: tickets left "lots" is not a number', 13, 1, True),
    ("tickleft.dat", b"", "tickleft.dat line 1: tickets left is missing", 62, 1, True),
    ("winner.dat", crlf(['"A","B"', '"C","D"']), "winner.dat line 3: third place's name is missing", 62, 3, True),
    ("extra.dat", b"BOB,5\r\nALICE,lots\r\n", 'extra.dat line 2: allowance "lots" is not a number', 13, 2, True),
]


@pytest.mark.parametrize("name,content,story,number,line,asked", CASES)
def test_bad_file_ends_the_visit_telling_the_sysop(tmp_path, name, content, story, number, line, asked):
    door = Round(tmp_path, players=record("JOHN DOE", "06-10-2031", 2, 1))
    if content is None:
        os.remove(door.path / name)
    else:
        door.write(name, content)
    before = door.snapshot()
    door.caller()
    os.utime(door.path / "node1/door.sys", (0, 0))
    with door.start(drop_written=True) as d:
        if asked:
            answer_colour(d)
        d.wait_for("The SysOp has been told.")
        rows = [r.strip() for r in d.caller.rows()]
        said = rows.index("Sorry, the raffle cannot open right now.")
        assert rows[said + 1] == "The SysOp has been told."
        assert asked is False or said == 9  # row 10 once the caller has ANSI
        d.wait_for("SysOp: the raffle cannot run:", side="console")
        d.wait_for(story, side="console")  # drawn after the heading, maybe in a later write
        assert d.wait_exit() == 1  # a visit that could not be: the BBS's scripts can tell
    assert "Thank you for using" not in d.caller.text()
    assert story not in d.caller.text() and name not in d.caller.text()
    assert door.snapshot() == before
    assert (d.stderr_path).read_text() == "raffle: the raffle cannot open: %s (error %d); logged in LINTEL.ERR\n" % (
        story, number)
    err = door.file("LINTEL.ERR").decode()
    assert re.fullmatch(r"Lintel: ERROR #  %d  in Line %d  ON 06-14-2031 AT 10:00:(0[5-9]|1\d)\r\n" % (number, line),
                        err), err
    assert os.stat(door.path / "node1/door.sys").st_mtime > 0  # written back
