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
# /dev (bound back in), and /dev/log the test's socket; then the door is started.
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
touch /dev/log
mount --bind "$sock" /dev/log
exec "$@"
'''


class SystemLog:
    """with SystemLog(tmp_path) as log: start log.wrap(argv); log.lines() reads what came."""

    def __init__(self, where):
        self.where = Path(where)
        self.sock_path = self.where / "log.sock"
        self.real_dev = self.where / "real-dev"

    def __enter__(self):
        if os.geteuid() != 0:
            pytest.skip("a private /dev/log needs a mount namespace, which needs root")
        probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"], capture_output=True)
        if probe.returncode != 0:
            pytest.skip("no mount namespace can be made here: %s" % probe.stderr.decode().strip())
        self.real_dev.mkdir()
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(str(self.sock_path))
        self.sock.setblocking(False)
        return self

    def __exit__(self, *exc):
        self.sock.close()

    def wrap(self, argv):
        return ["unshare", "-m", "--propagation", "private", "sh", "-c", _ENTER, "sh", str(self.real_dev),
                str(self.sock_path), *[str(a) for a in argv]]

    def lines(self):
        """Every message received so far, as (tag, text): the priority and time are taken
        off; the tag is what the program logged under, with its process id."""
        got = []
        while True:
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
