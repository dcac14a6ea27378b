"""A door directory with a round in it, and the steps of a caller's visit, for the
end-to-end tests of the raffle door (driven through harness.Door)."""

import re
import shutil
import struct
from pathlib import Path

from harness import CLOCK, RAFFLE, Door, DoorDir, crlf

TOP = Path(__file__).resolve().parents[2]
DOORFILES = TOP / "doorfiles"
TODAY = "06-14-2031"      # the date of harness.CLOCK
TOMORROW = "06-15-2031"
ESC = b"\x1b"

ROUND_FILES = ["tickleft.dat", "players.dat", "sold.dat", "winner.dat", "sysop.cfg", "extra.dat"]
PRIZE_LINES = ["A 33.6k modem", "  boxed, with its cable", "",
               "A year of BBS time", "", "on the house",
               "The sysop's keyboard", "(a little worn)", "clicky, too"]


def record(name, date, held, entries):
    """A players.dat record written out by hand."""
    return (name.encode("cp437")[:40].ljust(40) + date.encode().ljust(10)
            + struct.pack("<qi", held * 10000, entries))


def ticket_lines(tickets):
    return b"".join(b'"%s","%s"\r\n' % (n.encode("cp437"), c.encode()) for n, c in tickets)


class Round(DoorDir):
    """A door directory with the round's files, the display files and callers' drop files."""

    def __init__(self, path, total=300, per_player=5, lock=TOMORROW, entries=3, prizes=3, prize_lines=None,
                 left=250, players=b"", sold=b"", winners=None, extra=b""):
        super().__init__(path)
        self.write("sysop.cfg", [str(total), str(per_player), "bull.ans", "bull.asc", lock, str(entries),
                                 str(prizes), *(prize_lines or PRIZE_LINES)])
        self.write("tickleft.dat", [str(left)] if isinstance(left, int) else left)
        self.write("players.dat", players)
        self.write("sold.dat", sold)
        winners = winners or [("Nobody", "NO Ticket")] * 3
        self.write("winner.dat", ['"%s","%s"' % w for w in winners])
        self.write("extra.dat", extra)
        self.write("raffle.log", b"")
        for art in DOORFILES.iterdir():
            if art.suffix in (".ans", ".asc"):
                shutil.copy(art, self.path / art.name)

    def file(self, name):
        return (self.path / name).read_bytes()

    def snapshot(self):
        return {name: self.file(name) for name in ROUND_FILES if (self.path / name).exists()}

    def caller(self, name="JOHN DOE", node=1, graphics="GR"):
        """Drop file and door configuration file of node `node`; the configuration's path."""
        (self.path / f"node{node}").mkdir(exist_ok=True)
        self.write_door_sys(f"node{node}/door.sys", name=name, node=node, graphics=graphics)
        return self.write_config(f"node{node}/door.sys", name=f"node{node}/raffle.cfg")

    def start(self, name="JOHN DOE", node=1, clock=CLOCK, args=None, drop_written=False, **kw):
        """The door for caller `name` on node `node` (drop files written unless already)."""
        config = self.path / f"node{node}/raffle.cfg" if drop_written else self.caller(name, node)
        return Door(self, [RAFFLE, *(args or [config])], clock=clock, **kw)

    def log_entries(self):
        """raffle.log as (name, date, time, node) per visit, each entry's form checked."""
        text = self.file("raffle.log").decode("cp437")
        assert text.endswith("\r\n")
        lines = text[:-2].split("\r\n")
        assert len(lines) % 3 == 0, lines
        entries = []
        for i in range(0, len(lines), 3):
            assert lines[i] == "=" * 63
            m = re.fullmatch(r"(.*) enter the game on (\d\d-\d\d-\d\d\d\d) at (\d\d:\d\d:\d\d)\.", lines[i + 1])
            assert m, lines[i + 1]
            n = re.fullmatch(r"Logon from NODE:  (\d+) ", lines[i + 2])
            assert n, lines[i + 2]
            entries.append((m.group(1), m.group(2), m.group(3), int(n.group(1))))
        return entries


# -- steps of a visit -----------------------------------------------------------------------

MENU_MARK = "Tickets left in this round"


def answer_colour(d, key="c"):
    d.wait_for("Select [C]olor or [M]ono")
    d.type(key)


def enter(d, colour="c"):
    """Colour question and title: the caller is at the main menu."""
    answer_colour(d, colour)
    d.wait_for("Press (ENTER) to Continue")
    d.type("\r")
    d.wait_for(MENU_MARK)
    wait_quiet(d)


# The cursor put at row 22 by an empty text, the last thing the main menu sends (the key
# reading's prompt, or the placing after a chat or shell gave the menu back).
MENU_WAITS = re.compile(rb"\x1b\[22;1f(?:\x1b\[[0-9;]*m)?\x1b\[0m\Z")


def wait_quiet(d):
    """Until the door waits for a key at the main menu: its values are all written and the
    key reading's prompt has been sent."""
    d.wait_until(lambda: menu_value(d, 6) != "" and MENU_WAITS.search(bytes(d.caller.raw[-32:])),
                 "the menu waiting for a key")


def menu_value(d, row):
    """The value in its field, columns 57-78 (the frame's border is at column 79)."""
    return d.caller.row(row)[56:78].rstrip()


# The main menu's frame, rows 1-7, columns 2 and 79: the corners and the sides, in the PC's
# double lines and in their plain stand-ins.
FRAME = {True: ("╔╗", "║║", "╚╝"), False: ("++", "||", "++")}


def frame_faults(rows, colour):
    """Where the menu's frame of screen rows 1-7 is broken: (row, column, what is there)."""
    top, side, bottom = FRAME[colour]
    want = [top] + [side] * 5 + [bottom]
    faults = []
    for row, (line, ends) in enumerate(zip(rows[:7], want), 1):
        line = line.ljust(80)
        for col, ch in ((2, ends[0]), (79, ends[1])):
            if line[col - 1] != ch:
                faults.append((row, col, line[col - 1]))
    across = "═" if colour else "="
    if rows[6][2:78] != across * 76:
        faults.append((7, "3-78", rows[6][2:78]))
    return faults


def menu_values(d):
    return [menu_value(d, row) for row in range(2, 7)]


TICKET = re.compile(r"You Get TICKET# ([A-Y]{4}(?:0|[1-9][0-9]{0,4}))")


def take_ticket(d):
    """G, the ticket message, Enter, the menu's counts rewritten; the ticket's code."""
    before, still_before = menu_value(d, 2), menu_value(d, 6)
    d.type("g")
    # The pause comes after the whole message: a code read sooner may be cut short.
    d.wait_for("Press (ENTER) to Continue")
    found = TICKET.search(d.caller.row(20))
    assert found, "a ticket message\n" + d.describe()
    assert d.caller.row(20).index("You Get") == 45
    code = found.group(1)
    d.type("\r")
    d.wait_until(lambda: "You Get" not in d.caller.row(20) and menu_value(d, 2) not in ("", before)
                 and menu_value(d, 6) not in ("", still_before), "the menu's counts after a ticket")
    return code


def quit_visit(d):
    """Q, the goodbye screen, Enter, the farewell; the door has ended with 0."""
    d.type("q")
    d.wait_for("Thanks for playing Brindle Raffle!")
    d.type("\r")
    d.wait_for("Thank you for using Brindle Raffle!")
    assert d.wait_exit() == 0


def position(row, col):
    return ESC + b"[%d;%df" % (row, col)
