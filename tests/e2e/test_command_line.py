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

from drawdesk_harness import DRAWDESK
from harness import CLOCK, RAFFLE, drop_format_names
from visit_harness import Round

TOP = Path(__file__).resolve().parents[2]
VERSION = re.search(r"project\(raffle_door VERSION ([0-9.]+)", (TOP / "CMakeLists.txt").read_text()).group(1)


# The help's one source, which the door is built with.
USAGE_SOURCE = TOP / "raffle/usage.txt"


def usage():
    """The help as the door must print it: raffle/usage.txt with the drop files of the
    door's own table, in its help order, in place of "{drop files}", and each entry the
    file writes on one line past 80 columns filled to 77, its lines indented under the first."""
    names = drop_format_names("help")
    text = USAGE_SOURCE.read_text().replace("{drop files}", ", ".join(names[:-1]) + " and " + names[-1])
    lines = []
    for line in text.splitlines():
        if len(line) > 80:
            line = textwrap.fill(line[11:], width=77, initial_indent=line[:11], subsequent_indent=" " * 11,
                                 break_long_words=False, break_on_hyphens=False)
        lines.append(line + "\n")
    return "".join(lines)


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


def help_environment(usage):
    """The variables the help's Environment section has entries for: each entry's first
    word, and for the entry of %NAME% in line 1 the variables it says an unset one of gives
    nothing."""
    section = usage.split("\nEnvironment:\n")[1]
    entries = re.findall(r"^  (\S.*(?:\n   .*)*)", section, re.M)
    names = set()
    for entry in entries:
        first = entry.split()[0]
        if first == "%NAME%":
            listed = re.search(r"unset ((?:[A-Z_]+, )*[A-Z_]+ or [A-Z_]+) gives nothing", " ".join(entry.split()))
            names.update(re.findall(r"[A-Z_]+", listed.group(1)))
        else:
            names.add(first.replace("<n>", ""))
    return sorted(names)


def man_environment(page):
    """The variables the man page's ENVIRONMENT section has an entry for: the words of each
    .TP entry's tag line."""
    source = (TOP / "man" / page).read_text()
    section = source.split("\n.SH ENVIRONMENT\n")[1].split("\n.SH ")[0]
    tags = re.findall(r"^\.TP\n(.*)$", section, re.M)
    return sorted({n for tag in tags for n in re.findall(r"[A-Z][A-Z0-9_]{2,}", tag)})


@pytest.mark.parametrize("program, page", [(RAFFLE, "raffle.6.in"), (DRAWDESK, "drawdesk.8.in")],
                         ids=["raffle", "drawdesk"])
def test_man_page_environment_is_the_helps(program, page):
    """The man page's ENVIRONMENT and the help's Environment name the same variables, both
    ways: a setting added to one and not the other fails here."""
    r = subprocess.run([str(program), "--help"], capture_output=True, timeout=30, check=True)
    in_help = help_environment(r.stdout.decode())
    assert "TERM" in in_help and "LINTEL_CLOCK_START" in in_help
    assert man_environment(page) == in_help
