"""Helpers for driving the real drawdesk through pipes in a temporary door directory."""

import os
import re
import select
import subprocess
import time
from pathlib import Path

from process_wait import waits_for_lock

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


ESC = "\x1b"
LINE = b"\xc4".decode("cp437") * 42  # code 196, the PC horizontal line


def color_bulletin(names, prizes):
    rows = [ESC + "[40m" + ESC + "[2J",
            ESC + "[2H" + ESC + "[4C" + ESC + "[0;1;36mBrindle Raffle's Winner Listing for " + DATE,
            ESC + "[3H    " + LINE,
            ESC + "[4H",
            ESC + "[5H    " + ESC + "[32mThe " + ESC + "[31mWINNERS " + ESC + "[32mfor this round were:",
            ESC + "[6H" + ESC + "[7H",
            ESC + "[8H    " + ESC + "[33mFIRST Prize Winner was: " + ESC + "[37m" + names[0],
            ESC + "[9H"]
    if prizes >= 2:
        rows += [ESC + "[10H    " + ESC + "[33mSECOND Prize Winner was: " + ESC + "[37m" + names[1],
                 ESC + "[11H"]
    if prizes >= 3:
        rows += [ESC + "[12H    " + ESC + "[33mTHIRD Prize Winner was: " + ESC + "[37m" + names[2],
                 ESC + "[13H" + ESC + "[14H"]
    rows += [ESC + "[15H    " + ESC + "[32mCheck with the SYSOP to claim your prize, and thanks for your",
             ESC + "[16H    participation in Brindle Raffle!",
             ESC + "[17H" + ESC + "[0m"]
    return crlf(*rows)


def mono_bulletin(names, prizes):
    rows = ["", "    Brindle Raffle's Winner Listing for " + DATE, "    " + "-" * 42, "",
            "    The WINNERS for this round were:", "", "", "    FIRST Prize Winner was: " + names[0], ""]
    if prizes >= 2:
        rows.append("    SECOND Prize Winner was: " + names[1])
    rows.append("")
    if prizes >= 3:
        rows.append("    THIRD Prize Winner was: " + names[2])
    rows += ["", "", "    Check with the SYSOP to claim your prize, and thanks for your",
             "    participation in Brindle Raffle!", ""]
    return crlf(*rows)


def log_block(names, prizes):
    rows = ["****  Prizes Winners Were Picked!", "****  DATE: " + DATE, "****  1st: " + names[0]]
    if prizes >= 2:
        rows.append("****  2nd: " + names[1])
    if prizes >= 3:
        rows.append("****  3rd: " + names[2])
    return crlf(*rows)


class Run:
    def __init__(self, proc):
        self.rc = proc.returncode
        self.out = proc.stdout.decode("cp437")
        self.err = proc.stderr.decode("cp437")


def command_env(env_extra=None):
    """The environment drawdesk runs in: the tests' clock, no console named."""
    env = dict(os.environ)
    env["LINTEL_CLOCK_START"] = CLOCK
    env.pop("LINTEL_CONSOLE", None)
    if env_extra:
        env.update(env_extra)
    return env


def run(door, script, env_extra=None):
    """Runs drawdesk in `door` with `script` as its whole standard input."""
    proc = subprocess.run([str(DRAWDESK)], input=script.encode("cp437"), cwd=str(door), env=command_env(env_extra),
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
        self.proc = subprocess.Popen([str(DRAWDESK)], cwd=str(door), env=command_env(), stdin=subprocess.PIPE,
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


def command(cwd, *args, env_extra=None, wrap=lambda argv: argv, timeout=30):
    """drawdesk run with the words `args` in `cwd`, its standard input a pipe that stays
    open: a run that asked a question would wait on it until the timeout fails the test."""
    read_end, write_end = os.pipe()
    try:
        proc = subprocess.run(wrap([str(DRAWDESK), *map(str, args)]), stdin=read_end, cwd=str(cwd),
                              env=command_env(env_extra), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout)
    finally:
        os.close(read_end)
        os.close(write_end)
    return Run(proc)


class Started(Session):
    """drawdesk run with the words `args` in `cwd`, left to run (standard input /dev/null)."""

    def __init__(self, cwd, *args):
        self.proc = subprocess.Popen([str(DRAWDESK), *map(str, args)], cwd=str(cwd), env=command_env(),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_for_the_lock(self, timeout=10):
        """Returns once the program waits for a lock held by another (the kernel lists its
        request as blocked in /proc/locks)."""
        deadline = time.monotonic() + timeout
        while not waits_for_lock(self.proc.pid):
            assert self.proc.poll() is None, "drawdesk ended without waiting: %r" % (self.proc.communicate(),)
            assert time.monotonic() < deadline, "drawdesk never waited for the lock"
            time.sleep(0.01)

    def finish(self, timeout=10):
        out, err = self.proc.communicate(timeout=timeout)
        self.out, self.err = out.decode("cp437"), err.decode("cp437")
        return self.proc.returncode


WINNER_LINES = re.compile(r"winner 1: (.*)\nticket 1: (.*)\nwinner 2: (.*)\nticket 2: (.*)\n"
                          r"winner 3: (.*)\nticket 3: (.*)\n")


def command_winners(out):
    """The (name, code) pairs of the winner lines of drawdesk draw or status."""
    m = WINNER_LINES.search(out)
    assert m, out
    return [(m.group(1), m.group(2)), (m.group(3), m.group(4)), (m.group(5), m.group(6))]
