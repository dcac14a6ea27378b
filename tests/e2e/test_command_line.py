"""raffle --help, -h and --version, run for real: the text on standard output, exit code 0,
and nothing else: no file of the door directory written (no LINTEL.ERR), no console drawn.
Only the word alone is a request for help; a path that starts with a dash stays a path."""

import os
import pty
import re
import subprocess
import textwrap
from pathlib import Path

import pytest

from harness import CLOCK, RAFFLE, drop_format_names
from visit_harness import Round

TOP = Path(__file__).resolve().parents[2]
VERSION = re.search(r"project\(raffle_door VERSION ([0-9.]+)", (TOP / "CMakeLists.txt").read_text()).group(1)


def config_entry():
    """The help's CONFIG entry: the drop files of the door's own table, in its help order,
    the entry filled to 77 columns with its lines indented under the first."""
    names = drop_format_names("help")
    text = ("the door configuration file (e.g. raffle.cfg): line 1 the path of the drop file the BBS writes for "
            "the call, line 2 the BBS's name, lines 3 and 4 the sysop's first and last name. Drop files read: "
            + ", ".join(names[:-1]) + " and " + names[-1] + "; most are written back when the caller leaves. Given as "
            "one argument, a path with blanks is taken whole; when the current folder has no sysop.cfg and CONFIG's "
            "folder has one, the door works in CONFIG's folder")
    return textwrap.fill(text, width=77, initial_indent="  CONFIG   ", subsequent_indent=" " * 11,
                         break_long_words=False, break_on_hyphens=False) + "\n"


# The help around its CONFIG entry, which comes from the door's table (config_entry).
USAGE_BEFORE_CONFIG = (
    "Usage: raffle CONFIG [/FD] [/N] [--drop-file PATH]\n"
    "                                  a caller's visit, as the BBS starts it\n"
    "       raffle LOCAL               a test visit at the sysop's own keyboard\n"
    "       raffle STATUS              write status.txt (for a bulletin) and end\n"
    "       raffle --help | -h         show this help\n"
    "       raffle --version           show the version\n"
    "\n"
    "Brindle Raffle, a raffle door. Run it in the door directory (the folder of\n"
    "sysop.cfg and the round's files); drawdesk sets the round up and draws it.\n"
    "\n"
)
USAGE_AFTER_CONFIG = (
    "  --drop-file PATH  the call's drop file, instead of the one line 1 names\n"
    "  /FD      the caller is on standard input and output (the BBS's own driver)\n"
    "  /N       an IRQ number such as /5: accepted, changes nothing on Linux\n"
    "  LOCAL    no drop file and no line; the door asks for the name to play under\n"
    "  STATUS   the date check, the tickets left and the players, to status.txt\n"
    "\n"
    "The words are taken in any case; /FD and LOCAL count only as words of their\n"
    "own. The exit status is 0 when a visit ends, 1 after a fatal problem, which\n"
    "is shown on the console, logged in LINTEL.ERR in the door directory and in\n"
    "the system log (journalctl -t raffle), and told in one line on standard\n"
    "error (not when that is the caller's connection, as under /FD). SIGHUP and\n"
    "SIGTERM end any visit as a hang-up does: a save under way is finished first.\n"
    "\n"
    "Environment:\n"
    "  LINTEL_COM<n>     COM port n's tty (else /dev/ttyS<n-1>; needed above 15)\n"
    "  LINTEL_CONSOLE    the terminal of the sysop's console when standard input and\n"
    "                    output are not one, e.g. /dev/pts/3 to watch a /FD call\n"
    "  LINTEL_CHARSET    the caller's character set: cp437, utf8 or utf-8 (else the\n"
    "                    door asks the caller's terminal once colour is chosen)\n"
    "  LINTEL_NAME       real (the default) or alias: the name played under; the\n"
    "                    alias is played whenever the real name is empty\n"
    "  %NAME% in line 1 of CONFIG is replaced by the variable NAME, every time\n"
    "                    (PCBNODE, WCNODEID, a node number the BBS sets...); an\n"
    "                    unset PCBDRIVE, PCBDIR, PCBNODE or WCNODEID gives nothing\n"
    "  PCBDAT            the path of PCBOARD.DAT (else beside the drop file)\n"
    "  IRQ               the IRQ number when the command line holds %IRQ%\n"
    "  SHELL             the sysop's shell for F5 (else /bin/sh)\n"
    "  TERM              the type of the console's terminal (else xterm)\n"
    "  LINTEL_CLOCK_START  for tests only: the date and time the clock starts at\n"
)


def usage():
    return USAGE_BEFORE_CONFIG + config_entry() + USAGE_AFTER_CONFIG


def version():
    return "raffle (Brindle Raffle) %s\n" % VERSION


def snapshot(path):
    return {p.name: p.read_bytes() for p in Path(path).iterdir()}


def run(door, args, **kw):
    env = dict(os.environ, LINTEL_CLOCK_START=CLOCK)
    env.pop("LINTEL_CONSOLE", None)
    return subprocess.run([str(RAFFLE), *args], cwd=door.path, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=30, **kw)


@pytest.mark.parametrize("args,out", [(["--help"], usage), (["-h"], usage), (["--version"], version)],
                         ids=["help", "h", "version"])
def test_help_and_version_print_and_touch_nothing(tmp_path, args, out):
    door = Round(tmp_path)
    before = snapshot(door.path)
    console_master, console_slave = pty.openpty()
    try:
        env_console = {"LINTEL_CONSOLE": os.ttyname(console_slave)}
        r = subprocess.run([str(RAFFLE), *args], cwd=door.path, env=dict(os.environ, **env_console),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        os.set_blocking(console_master, False)
        with pytest.raises(BlockingIOError):
            os.read(console_master, 100)  # nothing drawn on the console named
    finally:
        os.close(console_master)
        os.close(console_slave)
    assert (r.returncode, r.stdout.decode(), r.stderr) == (0, out(), b"")
    assert snapshot(door.path) == before


def test_help_on_a_terminal_is_the_plain_text(tmp_path):
    """On the sysop's terminal too: the text alone, no screen of the console."""
    door = Round(tmp_path)
    master, slave = pty.openpty()
    try:
        proc = subprocess.Popen([str(RAFFLE), "--help"], cwd=door.path, stdin=slave, stdout=slave,
                                stderr=slave, env=dict(os.environ, TERM="xterm"))
        os.close(slave)
        slave = None
        received = b""
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:  # the program ended and closed the terminal
                break
            if not data:
                break
            received += data
        assert proc.wait(timeout=30) == 0
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)
    assert received.decode() == usage().replace("\n", "\r\n")


# Not the word alone: each is the door's configuration path, or one with more words.
@pytest.mark.parametrize("args,shown", [(["--HELP"], "--HELP"), (["-H"], "-H"), (["-nothere.cfg"], "-nothere.cfg"),
                                        (["--help", "LOCAL5"], "--help"), (["--version", "/5"], "--version")])
def test_a_path_that_starts_with_a_dash_stays_a_path(tmp_path, args, shown):
    door = Round(tmp_path)
    r = run(door, args)
    assert r.returncode == 1
    assert r.stdout == b""
    assert r.stderr.decode() == ("raffle: cannot read the door configuration file %s: File not found (error 53); "
                                 "logged in LINTEL.ERR\n" % shown)
    assert (door.path / "LINTEL.ERR").read_bytes().startswith(b"Lintel: ERROR #  53  in Line 10  ON 06-14-2031")
