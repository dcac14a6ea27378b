"""Helpers for checking the sysop's local console in a real terminal: a program runs in a
detached tmux session of a given size, and the pane is read back with capture-pane,
text and colours, as PC cells."""

import os
import re
import shlex
import subprocess
import time
import uuid
from pathlib import Path

BUILD = Path(os.environ.get("RAFFLE_BUILD", Path(__file__).resolve().parents[2] / "build"))

# ANSI colour index (SGR 30-37) to PC colour number (blue 1, red 4, ...).
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class Cell:
    def __init__(self, ch, fg, bg, blink):
        self.ch, self.fg, self.bg, self.blink = ch, fg, bg, blink

    def __repr__(self):
        return "Cell(%r, fg=%d, bg=%d, blink=%s)" % (self.ch, self.fg, self.bg, self.blink)


def parse_capture(text):
    """capture-pane -e output as rows of Cells with PC colours. tmux writes only changes of
    attributes, carried across lines; bright colours come as 90-97 or as bold."""
    rows = []
    fg, bg, bold, blink = None, None, False, False
    for line in text.split("\n"):
        row = []
        for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
            if m.group(2) is not None:
                ansi_fg = 7 if fg is None else fg
                bright = ansi_fg >= 8 or bold
                pc_fg = ANSI_TO_PC[ansi_fg & 7] + (8 if bright else 0)
                pc_bg = 0 if bg is None else ANSI_TO_PC[bg & 7]
                row.append(Cell(m.group(2), pc_fg, pc_bg, blink))
                continue
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, bold, blink = None, None, False, False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
                elif c == 5:
                    blink = True
                elif c == 25:
                    blink = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif c == 39:
                    fg = None
                elif 40 <= c <= 47:
                    bg = c - 40
                elif c == 49:
                    bg = None
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
        rows.append(row)
    return rows


class Pane:
    """A program running alone in a detached tmux session, on a tmux server of its own (so
    that tests running side by side never touch each other's sessions)."""

    def __init__(self, argv, cols=80, rows=25, term=None, env=None):
        self.session = "console-" + uuid.uuid4().hex[:10]
        self.socket = "raffle-test-" + self.session
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if term:
            environment["TERM"] = term
        environment.update(env or {})
        command = "env %s %s" % (
            " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in environment.items()),
            " ".join(shlex.quote(str(a)) for a in argv))
        subprocess.run(self.tmux("-u", "new-session", "-d", "-s", self.session, "-x", str(cols),
                        "-y", str(rows), command), check=True)

    def tmux(self, *args):
        return ["tmux", "-L", self.socket, *args]

    def alive(self):
        return subprocess.run(self.tmux("has-session", "-t", self.session),
                              capture_output=True).returncode == 0

    def text(self):
        out = subprocess.run(self.tmux("capture-pane", "-p", "-t", self.session),
                             capture_output=True, check=True)
        return out.stdout.decode("utf-8").split("\n")[:-1]  # every line ends with a newline

    def cells(self):
        out = subprocess.run(self.tmux("capture-pane", "-p", "-e", "-t", self.session),
                             capture_output=True, check=True)
        return parse_capture(out.stdout.decode("utf-8"))[:-1]

    def cursor(self):
        out = subprocess.run(self.tmux("display-message", "-p", "-t", self.session,
                                        "#{cursor_y} #{cursor_x} #{cursor_flag}"),
                             capture_output=True, check=True)
        y, x, flag = out.stdout.decode().split()
        return int(y) + 1, int(x) + 1, flag == "1"

    def keys(self, *keys):
        subprocess.run(self.tmux("send-keys", "-t", self.session, *keys), check=True)

    def wait_for(self, predicate, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return True
            time.sleep(0.05)
        return False

    def wait_text(self, needle, timeout=10.0):
        return self.wait_for(lambda: self.alive() and any(needle in line for line in self.text()), timeout)

    def wait_gone(self, timeout=10.0):
        return self.wait_for(lambda: not self.alive(), timeout)

    def close(self):
        subprocess.run(self.tmux("kill-session", "-t", self.session), capture_output=True)
        # The server goes with its last session but leaves its socket file behind.
        self.wait_for(lambda: not self.alive(), 5.0)
        socket_dir = Path(os.environ.get("TMUX_TMPDIR", "/tmp")) / ("tmux-%d" % os.getuid())
        (socket_dir / self.socket).unlink(missing_ok=True)
