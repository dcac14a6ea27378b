"""A system log of the test's own for a door: the door runs in a private mount namespace
whose /dev/log is a datagram socket the test listens on, so the lines it sends the system
log are read here, and nothing reaches the machine's own log. The namespace needs root
(CI runs as root); where it cannot be made the tests that need it are skipped, saying why.
"""

import os
import socket
import subprocess
from pathlib import Path

import pytest

# Run by sh in the new namespace: /dev becomes a tmpfs holding every entry of the real
# /dev (bound back in), and /dev/log the test's socket (none when the socket is ""); then
# the door is started.
_ENTER = r'''
set -e
real=$1; sock=$2; shift 2
mount --rbind /dev "$real"
mount -t tmpfs -o mode=755 testdev /dev
for e in "$real"/* "$real"/.[!.]*; do
  [ -e "$e" ] || [ -L "$e" ] || continue
  n=/dev/${e##*/}
  if [ -L "$e" ]; then cp -P "$e" "$n"
  elif [ -d "$e" ]; then mkdir "$n"; mount --rbind "$e" "$n"
  else touch "$n"; mount --bind "$e" "$n"; fi
done
rm -f /dev/log
if [ -n "$sock" ]; then touch /dev/log; mount --bind "$sock" /dev/log; fi
exec "$@"
'''


class SystemLog:
    """with SystemLog(tmp_path) as log: start log.wrap(argv); log.lines() reads what came.
    SystemLog(tmp_path, listening=False): a /dev without a log, as in many containers
    (lines() is then always empty)."""

    def __init__(self, where, listening=True):
        self.where = Path(where)
        self.listening = listening
        self.sock_path = self.where / "log.sock"
        self.real_dev = self.where / "real-dev"
        self.sock = None

    def __enter__(self):
        if os.geteuid() != 0:
            pytest.skip("a /dev of the test's own needs a mount namespace, which needs root")
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"], capture_output=True)
        if probe.returncode != 0:
            pytest.skip("no mount namespace can be made here: %s" % probe.stderr.decode().strip())
        self.real_dev.mkdir()
        if self.listening:
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
            self.sock.bind(str(self.sock_path))
            self.sock.setblocking(False)
        return self

    def __exit__(self, *exc):
        if self.sock:
            self.sock.close()

    def wrap(self, argv):
        return ["unshare", "-m", "--propagation", "private", "sh", "-c", _ENTER, "sh", str(self.real_dev),
                str(self.sock_path) if self.listening else "", *[str(a) for a in argv]]

    def lines(self):
        """Every message received so far, as (tag, text): the priority and time are taken
        off; the tag is what the program logged under, with its process id."""
        got = []
        while self.sock:
            try:
                data = self.sock.recv(65536)
            except BlockingIOError:
                return got
            text = data.decode("utf-8", "replace")
            # <PRI>Mmm dd hh:mm:ss TAG[PID]: MESSAGE
            assert text.startswith("<"), text
            rest = text[text.index(">") + 1:][16:]
            tag, _, message = rest.partition(": ")
            got.append((tag, message))
        return got


def listens():
    """Whether a system log takes messages on this machine (something at /dev/log)."""
    for kind in (socket.SOCK_DGRAM, socket.SOCK_STREAM):
        with socket.socket(socket.AF_UNIX, kind) as s:
            try:
                s.connect("/dev/log")
                return True
            except OSError:
                pass
    return False


def take_kept_end(files, program):
    """The door directory's file of fatal ends taken out of a {name: bytes} snapshot: it is
    there exactly when no system log listens on this machine. Its bytes, or None."""
    kept = files.pop(program + "-errors.log", None)
    assert (kept is not None) == (not listens()), "%s-errors.log with a system log listening: %s" % (
        program, listens())
    return kept
