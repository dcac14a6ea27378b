"""drawdesk on a real terminal: run inside tmux (80 x 25), keys sent with send-keys and the
screen read back with capture-pane."""

import os
import shutil
import subprocess
import time
import uuid

import pytest

from drawdesk_harness import CLOCK, DRAWDESK, files, sold_dat, sysop_cfg

pytestmark = pytest.mark.skipif(shutil.which("tmux") is None, reason="tmux is not installed")


class Tmux:
    """One tmux server of our own (its own socket) running drawdesk in a door directory."""

    def __init__(self, door):
        self.socket = "drawdesk-test-" + uuid.uuid4().hex[:8]
        # tmux does not always learn the exit status of a pane's process, so the shell
        # around drawdesk writes it to a file of its own.
        self.status_file = door / ("exit-status-" + self.socket)
        command = "env LINTEL_CLOCK_START='%s' TERM=xterm-256color %s; echo $? > '%s'" % (
            CLOCK, DRAWDESK, self.status_file)
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", str(door), command)
        self.tmux("set-option", "-g", "remain-on-exit", "on")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10).stdout.decode()

    def rows(self, colours=False):
        args = ["capture-pane", "-p"] + (["-e"] if colours else [])
        out = self.tmux(*args)
        rows = out.split("\n")
        return (rows + [""] * 25)[:25]

    def wait_for(self, text, timeout=10):
        """Waits until the screen shows `text` (capture-pane drops blanks at the ends of rows)."""
        text = text.rstrip()
        deadline = time.monotonic() + timeout
        while True:
            screen = "\n".join(self.rows())
            if text in screen:
                return self.rows()
            assert time.monotonic() < deadline, "no %r on the screen:\n%s" % (text, screen)
            time.sleep(0.05)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def dead_status(self, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            if self.status_file.exists():
                text = self.status_file.read_text().strip()
                if text:
                    return int(text)
            assert time.monotonic() < deadline, "drawdesk did not end"
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)


@pytest.fixture
def door(tmp_path):
    (tmp_path / "sysop.cfg").write_bytes(sysop_cfg(prizes="3"))
    return tmp_path


def test_menu_reset_and_quit_on_a_terminal(door):
    t = Tmux(door)
    try:
        rows = t.wait_for("Enter your selection---> ")
        assert rows[:9] == ["MAIN MENU:", "", "1.] Find the winners!!!", "2.] Setup your SYSOP.CFG file.",
                            "3.] Setup your RAFFLE.CFG file.", "4.] RESET Raffle from Scratch!", "5.] QUIT.",
                            "", "Enter your selection--->"]
        # PC colours as tmux shows them: 7 is 37, 15 is 97, 12 is 91, 11 is 96.
        coloured = t.rows(colours=True)
        assert "\x1b[97m" in coloured[0].split("MAIN MENU:")[0]
        for row, item in [(2, "1.] \x1b[91mFind the winners!!!"), (3, "2.] \x1b[91mSetup your SYSOP.CFG file."),
                          (4, "3.] \x1b[91mSetup your RAFFLE.CFG file."), (5, "4.] \x1b[91mRESET Raffle from Scratch!"),
                          (6, "5.] \x1b[96mQUIT.")]:
            assert "\x1b[37m" + item in coloured[row], coloured[row]
        assert "\x1b[97mEnter your selection--->" in coloured[8]
        t.keys("4", "Enter")
        rows = t.wait_for("Done. [ENTER]")
        assert rows[0] == "Resetting door -- please wait."
        assert rows[1] == "Done. [ENTER]"
        t.keys("Enter")
        t.wait_for("MAIN MENU:")
        t.keys("5", "Enter")
        assert t.dead_status() == 0
    finally:
        t.close()
    assert files(door)["winner.dat"] == b'"Nobody","NO Ticket"\r\n' * 3


def test_draw_screen_on_a_terminal(door):
    tickets = [("ANN", "ABCD1"), ("BOB", "EFGH2"), ("CY", "IJKL3")]
    (door / "sold.dat").write_bytes(sold_dat(tickets))
    t = Tmux(door)
    try:
        t.wait_for("Enter your selection---> ")
        t.keys("1", "Enter")
        rows = t.wait_for("Are you sure you wish to pick the winners now <Y or N>? ")
        assert rows[0] == "Are you sure you wish to pick the winners now <Y or N>?"
        t.keys("y", "Enter")
        rows = t.wait_for("Update records and reset door (Y or N): ")
        assert rows[1] == "   Counting total number of tickets:  3"
        assert rows[2] == "   Finding the winners!"
        assert [r[:3] for r in rows[4:7]] == ["   "] * 3
        assert rows[4].startswith("   First Prize Winner is ")
        assert rows[5].startswith("   Second Prize Winner is ")
        assert rows[6].startswith("   Third Prize Winner is ")
        assert rows[9] == "   Update records and reset door (Y or N):"
        coloured = t.rows(colours=True)
        assert "\x1b[92mCounting total number of tickets:" in coloured[1]    # 10
        assert "\x1b[93mFinding the winners!" in coloured[2]                 # 14
        assert "\x1b[91mFirst Prize Winner is " in coloured[4]               # 12
        assert "\x1b[37mUpdate records and reset door" in coloured[9]        # 7
        t.keys("n", "Enter")
        t.wait_for("MAIN MENU:")
        t.keys("5", "Enter")
        assert t.dead_status() == 0
    finally:
        t.close()
    assert (door / "sold.dat").read_bytes() == sold_dat(tickets)
