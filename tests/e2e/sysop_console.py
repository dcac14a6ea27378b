"""A door run the way a node with a sysop at it runs one: the door in a tmux pane, whose
terminal is the door's local console (keys sent with send-keys, the screen read with
capture-pane), and the caller's modem a pseudo-terminal named by LINTEL_COM1 whose master
the test holds, rendered with pyte.

    with ConsoleDoor(door_dir, [PROBE, "raffle.cfg"]) as d:
        d.wait_caller("Say something:")
        d.sysop("Up", "Up")
        d.wait_console(lambda rows: rows[24][70:73] == " 55", "ten more minutes")
        d.hang_up()
        d.wait_end()

The pane runs the door from a small sh script that records the terminal's settings
before and after it and its exit code, so a test can check the console was given back.
"""

import fcntl
import os
import select
import struct
import termios
import time
import tty

import harness
from console_tmux import Pane

DEADLINE = harness.DEADLINE

# In the pane: remember the terminal, run the door, record how it ended and the terminal
# as it was left.
SCRIPT = ('cd "$1" && shift && stty -g > .stty_before && "$@"; echo $? > .door_rc; '
          'stty -g > .stty_after')


class ConsoleDoor:
    def __init__(self, door_dir, argv, env=None, clock=harness.CLOCK, shell="/bin/sh"):
        self.dir = door_dir.path if isinstance(door_dir, harness.DoorDir) else door_dir
        self.line_master, self.line_slave = os.openpty()
        self.caller = harness.Screen(24, "cp437", harness.BbsTerminal, answer=self._answer)
        fcntl.ioctl(self.line_master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        tty.setraw(self.line_slave)
        environment = {"LINTEL_COM1": os.ttyname(self.line_slave), "LINTEL_CLOCK_START": clock,
                       "SHELL": shell, "PS1": "sysop$ ", "ENV": ""}
        environment.update(env or {})
        self.pane = Pane(["sh", "-c", SCRIPT, "sh", str(self.dir), *[str(a) for a in argv]], env=environment)

    # -- the caller's side -------------------------------------------------------------

    def pump(self, timeout=0.05):
        if self.line_master is None:
            time.sleep(timeout)
            return
        ready, _, _ = select.select([self.line_master], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.line_master, harness.READ_CHUNK)
        except OSError:
            data = b""
        if data:
            self.caller.feed(data)

    def type(self, keys):
        """The caller types `keys` (text in CP437 or bytes)."""
        os.write(self.line_master, keys if isinstance(keys, bytes) else keys.encode("cp437"))

    def _answer(self, data):
        """The caller's terminal answers a request of the door."""
        if self.line_master is not None:
            os.write(self.line_master, data)

    def hang_up(self):
        os.close(self.line_master)
        self.line_master = None

    # -- the sysop's side --------------------------------------------------------------

    def sysop(self, *keys):
        """tmux key names (Up, F3, M-x, Escape, Enter ...), one after another."""
        for key in keys:
            self.pane.keys(key)

    def sysop_types(self, text):
        self.pane.keys("-l", text)

    def chat_lines(self, caller_line, sysop_line):
        """In a chat from its start: the caller types a line on row 3, then the sysop one
        on row 4; both shown on both screens."""
        self.type(caller_line + "\r")
        self.wait_console(caller_line, "the caller's line on the console")
        self.wait_until(lambda: self.pane.cursor()[:2] == (4, 1), "the chat on its next line")
        self.sysop_types(sysop_line)
        self.sysop("Enter")
        self.wait_caller(sysop_line)
        assert self.caller.row(3).startswith(caller_line) and self.caller.row(4).startswith(sysop_line)
        self.wait_console(lambda rows: rows[2].startswith(caller_line) and rows[3].startswith(sysop_line),
                          "both lines on the console")

    def console(self):
        """The console's 25 rows as text, each 80 wide."""
        rows = [r.ljust(80) for r in self.pane.text()]
        return rows + [" " * 80] * (25 - len(rows))

    # -- waiting -----------------------------------------------------------------------

    def wait_until(self, predicate, what, timeout=DEADLINE):
        end = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for %s\n%s" % (what, self.describe()))
            self.pump()

    def wait_caller(self, text, timeout=DEADLINE):
        self.wait_until(lambda: text in self.caller.text(), "%r on the caller's screen" % text, timeout)

    def wait_console(self, check, what, timeout=DEADLINE):
        """Waits until check(rows) holds for the console's rows; a text means "shown"."""
        if isinstance(check, str):
            text = check
            check = lambda rows: any(text in r for r in rows)
        self.wait_until(lambda: self.pane.alive() and check(self.console()), what, timeout)

    # The names harness.Door has, so the steps of a visit (visit_harness) work here too.
    def wait_for(self, text, timeout=DEADLINE):
        self.wait_caller(text, timeout)

    def wait_exit(self, timeout=DEADLINE):
        return self.wait_end(timeout)

    def wait_end(self, timeout=DEADLINE):
        """Waits for the door to end; returns its exit code."""
        rc = self.dir / ".door_rc"
        self.wait_until(lambda: rc.exists() and not self.pane.alive(), "the door to end", timeout)
        for _ in range(20):
            self.pump(0)
        return int(rc.read_text())

    def terminal_given_back(self):
        return (self.dir / ".stty_before").read_text() == (self.dir / ".stty_after").read_text()

    def describe(self):
        parts = ["caller:\n" + self.caller.dump()]
        try:
            parts.append("console:\n" + "\n".join("%2d|%s|" % (i + 1, r) for i, r in enumerate(self.console())))
        except Exception as e:  # the pane may be gone
            parts.append("console: %s" % e)
        return "\n".join(parts)

    def close(self):
        self.pane.close()
        for fd in (self.line_master, self.line_slave):
            if fd is not None:
                os.close(fd)
        self.line_master = self.line_slave = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
