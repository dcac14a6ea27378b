"""Local visits at the sysop's own terminal, in tmux: the name prompt of `raffle LOCAL`,
and the demo command, which sets up a door directory and starts such a visit."""

import subprocess
import time
import uuid
from pathlib import Path

import pytest

from harness import CLOCK, RAFFLE
from visit_harness import TODAY, Round, frame_faults, record

TOP = Path(__file__).resolve().parents[2]


class Tmux:
    """One tmux server of its own with one 80 x 25 window."""

    def __init__(self, command, cwd, clock=CLOCK):
        self.socket = "raffle-visit-" + uuid.uuid4().hex[:8]
        full = {"LINTEL_CLOCK_START": '"%s"' % clock} if clock else {}
        exports = " ".join("%s=%s" % item for item in full.items())
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", str(cwd),
                  "env -u LINTEL_CONSOLE TERM=xterm %s %s; echo DOOR-ENDED-$?; sleep 60" % (exports, command))

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=True, capture_output=True, text=True,
                              timeout=20).stdout

    def rows(self):
        return self.tmux("capture-pane", "-p", "-t", "0").split("\n")[:25]

    def text(self):
        return "\n".join(self.rows())

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "0", *keys)

    def wait_for(self, text, timeout=10.0):
        self.wait_until(lambda: text in self.text(), repr(text), timeout)

    def wait_until(self, predicate, what, timeout=10.0):
        end = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for %s\n%s" % (what, self.text()))
            time.sleep(0.05)

    def cursor(self):
        """The cursor's column and row, 1-based."""
        x, y = self.tmux("display-message", "-p", "-t", "0", "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


@pytest.fixture
def tmux_runs():
    started = []

    def start(*args, **kwargs):
        t = Tmux(*args, **kwargs)
        started.append(t)
        return t

    yield start
    for t in started:
        t.close()


def play_one_ticket(t):
    """From the colour question to the end of the visit, taking one ticket."""
    t.wait_for("Select [C]olor or [M]ono")
    t.keys("c")
    t.wait_for("Press (ENTER) to Continue")
    assert "release   v1.0" in t.text()
    t.keys("Enter")
    t.wait_for("Tickets you may still take ...................... : 5")
    assert frame_faults(t.rows(), True) == [], t.text()
    t.keys("g")
    t.wait_for("You Get TICKET#")
    t.keys("Enter")
    t.wait_for("Tickets you may still take ...................... : 4")
    t.wait_until(lambda: "You Get" not in t.text(), "the ticket message cleared")
    assert frame_faults(t.rows(), True) == [], t.text()
    t.keys("q")
    t.wait_for("Thanks for playing Brindle Raffle!")
    t.keys("Enter")
    t.wait_for("DOOR-ENDED-0")


@pytest.mark.parametrize("word", ["LOCAL", "local"])
def test_local_run_asks_for_the_name(tmp_path, tmux_runs, word):
    door = Round(tmp_path)
    t = tmux_runs("%s %s" % (RAFFLE, word), door.path)
    t.wait_for("Logon Name (Real Name):")
    assert t.rows()[0] == "Logon Name (Real Name):"
    # The prompt's blank, then nothing (the text may show before the cursor has moved on).
    t.wait_until(lambda: t.cursor() == (25, 1), "the cursor after the prompt")
    t.keys("  jane Q tester ", "Enter")
    play_one_ticket(t)
    held = door.file("players.dat")
    assert held == record("JANE Q TESTER", TODAY, 1, 1)
    assert door.log_entries()[0][0] == "JANE Q TESTER"
    assert door.file("tickleft.dat") == b"249\r\n"


def test_local_run_with_more_words_plays_as_the_sysop(tmp_path, tmux_runs):
    door = Round(tmp_path)
    t = tmux_runs("%s LOCAL /FD" % RAFFLE, door.path)
    play_one_ticket(t)
    assert "Logon Name" not in t.text()
    assert door.file("players.dat") == record("SYSOP", TODAY, 1, 1)


@pytest.mark.parametrize("case", [
    {"what": "the allowance used", "round": {"per_player": 1, "players": record("JOHN DOE", TODAY, 1, 1)},
     "keys": ["Enter", "g"], "shown": "No Tries Left!!", "ends": "q"},
    {"what": "the day's entries used", "round": {"entries": 0, "players": record("JOHN DOE", TODAY, 0, 1)},
     "keys": [], "shown": "Sorry, you have used all your door entries today!", "ends": None},
], ids=lambda case: case["what"])
def test_a_refusal_the_caller_sees_shows_on_the_console_through_its_pause(tmp_path, tmux_runs, case):
    """What is drawn just before a pause reaches the sysop's console at once, not only
    the screen after it."""
    door = Round(tmp_path, **case["round"])
    t = tmux_runs("%s LOCAL" % RAFFLE, door.path)
    t.wait_for("Logon Name (Real Name):")
    t.keys("John Doe", "Enter")
    t.wait_for("Select [C]olor or [M]ono")
    t.keys("c")
    if case["keys"]:
        t.wait_for("Press (ENTER) to Continue")
        t.keys(case["keys"][0])
        t.wait_for("Tickets you may still take")
        t.keys(*case["keys"][1:])
    t.wait_for(case["shown"], timeout=3)  # the pause is 4 or 5 seconds
    if case["ends"]:
        t.wait_until(lambda: case["shown"] not in t.text(), "the refusal cleared")
        t.keys(case["ends"])
        t.wait_for("Thanks for playing Brindle Raffle!")
        t.keys("Enter")
    t.wait_for("DOOR-ENDED-0")


def test_demo_command_shows_the_title_and_the_menu_with_the_rounds_values(tmp_path, tmux_runs):
    demo = tmp_path / "demo"
    # The demo's round is open for 60 days from the real today.
    t = tmux_runs("%s %s" % (TOP / "scripts" / "demo.sh", demo), TOP, clock=None)
    t.wait_for("Logon Name (Real Name):", timeout=120)  # the build is brought up to date first
    t.keys("Demo Caller", "Enter")
    t.wait_for("Select [C]olor or [M]ono")
    t.keys("c")
    t.wait_for("Press (ENTER) to Continue")
    rows = t.rows()
    assert rows[0].startswith(" " * 17 + "████")
    assert rows[5].strip() == "release   v1.0"
    t.keys("Enter")
    t.wait_for("Tickets left in this round")
    lock = (demo / "sysop.cfg").read_bytes().split(b"\r\n")[4].decode()
    t.wait_for(lock)
    values = [row[56:78].strip() for row in t.rows()[1:6]]
    assert frame_faults(t.rows(), True) == [], t.text()
    assert values == ["250", "250", "5", lock, "5"]
    assert "DEMO CALLER" in t.rows()[23]  # the sysop's status line
    t.keys("q")
    t.wait_for("Thanks for playing Brindle Raffle!")
    t.keys("Enter")
    t.wait_for("DOOR-ENDED-0")
    assert (demo / "players.dat").read_bytes()[:40].rstrip() == b"DEMO CALLER"
