"""Faults the fault tests put the real programs into, and what they look at afterwards.

- size_limited(argv, limit): the program runs with RLIMIT_FSIZE at `limit` bytes and
  SIGXFSZ at its default action, as a BBS or a shell would start it: a write past the
  limit is the file-size form of a full disk.
- A read-only door directory: ReadOnly(door).lock(...) takes the write bit off the
  directory (and, when asked, off its files). A process of root ignores those bits, so
  as_caller(argv) runs the program as the unprivileged user `nobody` when the tests run
  as root (the door directory and the terminals it opens by name are handed to that user
  first); otherwise as the test's own user.
- snapshot(dir): every file of a directory tree with its bytes (hidden ones too, so that a
  temporary file left behind shows), for comparing before and after.
- Terminal modes: modes(fd) and the modes a fresh pseudo-terminal starts with.
"""

import os
import pty
import shutil
import stat
import tempfile
import termios
import tty
from pathlib import Path

NOBODY = 65534
PRIVILEGED = os.geteuid() == 0

# Files a run may leave that are not the door's data: the round's lock file, and the
# harness's capture of the door's standard error.
NOT_DATA = {"raffle.lck", ".door_stderr"}


def size_limited(argv, limit):
    """argv run with its files limited to `limit` bytes."""
    return ["prlimit", "--fsize=%d" % limit, "--", *map(str, argv)]


_GIVE_TERMINALS = 'for t in "$LINTEL_COM1" "$LINTEL_CONSOLE"; do [ -n "$t" ] && chown %d "$t"; done; ' % NOBODY


def terminals_given(argv):
    """argv run (as it is) once the terminals named by LINTEL_COM1 and LINTEL_CONSOLE are
    given to the unprivileged user, as a BBS gives a node's terminals to the user its doors
    run as: a door root starts in that user's directory acts as that user."""
    if not PRIVILEGED:
        return list(map(str, argv))
    return ["/bin/sh", "-c", _GIVE_TERMINALS + 'exec "$@"', "sh", *map(str, argv)]


def as_caller(argv):
    """argv run as an unprivileged user (only a change when the tests run as root), the
    terminals given to that user first (terminals_given)."""
    if not PRIVILEGED:
        return list(map(str, argv))
    return ["/bin/sh", "-c", _GIVE_TERMINALS + 'exec setpriv --reuid=%d --regid=%d --clear-groups -- "$@"'
            % (NOBODY, NOBODY), "sh", *map(str, argv)]


def shared_dir(prefix="raffle-fault-"):
    """A fresh directory that the unprivileged user can reach (pytest's own temporary
    folders are closed to other users). The caller removes it (remove_tree)."""
    path = Path(tempfile.mkdtemp(prefix=prefix))
    path.chmod(0o755)
    return path


def remove_tree(path):
    for root, dirs, _ in os.walk(path):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
    os.chmod(path, 0o755)
    shutil.rmtree(path, ignore_errors=True)


def hand_over(path):
    """Gives the tree to the user as_caller runs programs as."""
    if not PRIVILEGED:
        return
    for root, dirs, files in os.walk(path):
        for name in dirs + files:
            os.lchown(os.path.join(root, name), NOBODY, NOBODY)
    os.chown(path, NOBODY, NOBODY)


class ReadOnly:
    """A directory made read-only for the program's run: no file can be created, renamed
    or removed there; with files=True its files cannot be written either. The directory
    is handed to the user as_caller runs programs as (hand over the rest of the door
    directory with hand_over)."""

    def __init__(self, path, files=False):
        self.path = Path(path)
        self.files = files
        self.modes = {}

    def __enter__(self):
        # The harness's capture of a door's standard error stays writable.
        (self.path / ".door_stderr").touch()
        hand_over(self.path)
        if self.files:
            for p in self.path.iterdir():
                if p.is_file() and not p.is_symlink() and p.name != ".door_stderr":
                    self.modes[p] = p.stat().st_mode
                    p.chmod(0o444)
        self.path.chmod(0o555)
        return self

    def __exit__(self, *exc):
        self.path.chmod(0o755)
        for p, mode in self.modes.items():
            p.chmod(stat.S_IMODE(mode))


def snapshot(path):
    """{relative path: bytes} of every file below `path` (links as their target's text)."""
    path = Path(path)
    found = {}
    for p in sorted(path.rglob("*")):
        name = str(p.relative_to(path))
        if p.name in NOT_DATA:
            continue
        if p.is_symlink():
            found[name] = ("link", os.readlink(p))
        elif p.is_file():
            found[name] = p.read_bytes()
    return found


def changed(before, after):
    """The names whose bytes differ (or that came or went) between two snapshots."""
    return sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))


def modes(fd):
    return termios.tcgetattr(fd)


def fresh_modes(raw=False):
    """The modes of a new pseudo-terminal's slave (put in raw mode, as a BBS hands a line
    over, when `raw`)."""
    master, slave = pty.openpty()
    try:
        if raw:
            tty.setraw(slave)
        return termios.tcgetattr(slave)
    finally:
        os.close(master)
        os.close(slave)


def run_drawdesk(door, script, wrap=lambda argv: argv, timeout=30):
    """drawdesk run in `door` with `script` as its whole standard input, its command line
    passed through `wrap` (size_limited, as_caller)."""
    import subprocess

    from drawdesk_harness import CLOCK, DRAWDESK, Run

    env = dict(os.environ, LINTEL_CLOCK_START=CLOCK)
    env.pop("LINTEL_CONSOLE", None)
    proc = subprocess.run(wrap([str(DRAWDESK)]), input=script.encode("cp437"), cwd=str(door), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return Run(proc)
