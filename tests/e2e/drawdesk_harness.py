"""Helpers for driving the real drawdesk through pipes in a temporary door directory."""

import os
import re
import select
import subprocess
import time
from pathlib import Path

BUILD = Path(os.environ.get("RAFFLE_BUILD", Path(__file__).resolve().parents[2] / "build"))
DRAWDESK = BUILD / "bin" / "drawdesk"

# The clock the programs see (the bulletins and the log carry the date).
CLOCK = "2024-05-01 12:00:00"
DATE = "05-01-2024"


def crlf(*lines):
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def sysop_cfg(total="500", per_player="10", color="color.ans", mono="mono.asc", lock="12-31-2024",
              entries="3", prizes="3", prize_lines=None):
    prize_lines = prize_lines or ["A new modem", "  with cable, and box", "",
                                  "A mouse pad", "", "",
                                  "A sticker", "", ""]
    return crlf(total, per_player, color, mono, lock, entries, prizes, *prize_lines)


def sold_dat(tickets):
    return crlf(*('"%s","%s"' % (name, code) for name, code in tickets))


class Run:
    def __init__(self, proc):
        self.rc = proc.returncode
        self.out = proc.stdout.decode("cp437")
        self.err = proc.stderr.decode("cp437")


def run(door, script, env_extra=None):
    """Runs drawdesk in `door` with `script` as its whole standard input."""
    env = dict(os.environ)
    env["LINTEL_CLOCK_START"] = CLOCK
    env.pop("LINTEL_CONSOLE", None)
    if env_extra:
        env.update(env_extra)
    proc = subprocess.run([str(DRAWDESK)], input=script.encode("cp437"), cwd=str(door), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return Run(proc)


def files(door):
    """Every file of the door directory and its bytes (the lock file left out)."""
    return {p.name: p.read_bytes() for p in Path(door).iterdir() if p.is_file() and p.name != "raffle.lck"}


WINNER_LINE = re.compile(r"(First|Second|Third) Prize Winner is (.*) ticket #(\S+)")


def printed_winners(out):
    """The (name, code) pairs the program showed, in place order."""
    found = WINNER_LINE.findall(out)
    assert [f[0] for f in found[-3:]] == ["First", "Second", "Third"], out
    return [(name, code) for _, name, code in found[-3:]]


class Session:
    """drawdesk kept running, so a test can act between its prompts."""

    def __init__(self, door):
        env = dict(os.environ)
        env["LINTEL_CLOCK_START"] = CLOCK
        env.pop("LINTEL_CONSOLE", None)
        self.proc = subprocess.Popen([str(DRAWDESK)], cwd=str(door), env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.out = ""
        self.err = ""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def expect(self, text, timeout=10):
        """Reads the output until it holds `text`."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while text not in self.out:
            left = deadline - time.monotonic()
            assert left > 0, "no %r in %r" % (text, self.out)
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                assert chunk, "output ended without %r: %r" % (text, self.out)
                self.out += chunk.decode("cp437")

    def quiet_for(self, seconds):
        """Reads whatever comes within `seconds` (to show that the program is held up)."""
        deadline = time.monotonic() + seconds
        fd = self.proc.stdout.fileno()
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                self.out += chunk.decode("cp437")
        return self.out

    def send(self, text):
        self.proc.stdin.write(text.encode("cp437"))
        self.proc.stdin.flush()

    def wait(self, timeout=10):
        rest, err = self.proc.communicate(timeout=timeout)
        self.out += rest.decode("cp437")
        self.err = err.decode("cp437")
        return self.proc.returncode
