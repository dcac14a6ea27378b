#!/usr/bin/env python3
"""A listener for trying the door by hand over telnet, as a BBS hands it a telnet caller:
it listens on 127.0.0.1, and for each connection sets the session up as BBS packages do
(the server echoes and suppresses go-ahead, so the client sends every key as it is typed
instead of a line it echoes itself), writes a DOOR32.SYS naming the connection's
descriptor, and runs the door in the door directory with that descriptor inherited. One
caller at a time; Ctrl-C ends it.

    tools/telnet-door.py DOOR_DIRECTORY [--port 2323] [--name "Test Caller"] [--raffle PATH]

and in another terminal: telnet 127.0.0.1 2323. The door directory needs raffle.cfg (as
raffle-setup makes it); the drop file goes to a temporary folder of its own.
"""

import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
from pathlib import Path

IAC, WILL, DO = 255, 251, 253
ECHO, SGA = 1, 3  # telnet options: the server echoes; no go-ahead
CHARACTER_MODE = bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA])


def door32(handle, name):
    """DOOR32.SYS for a telnet caller (comm type 2) on `handle`, with an hour to play."""
    lines = ["2", str(handle), "38400", "telnet-door", "1", name, name, "100", "60", "1", "1"]
    return "".join(line + "\r\n" for line in lines).encode("cp437", "replace")


def default_raffle():
    """The checkout's own build when there is one, else the installed door."""
    built = Path(__file__).resolve().parents[1] / "build" / "bin" / "raffle"
    return str(built) if built.is_file() else (shutil.which("raffle") or str(built))


def main():
    parser = argparse.ArgumentParser(description="Try the door over telnet on 127.0.0.1.")
    parser.add_argument("door", help="the door directory (with raffle.cfg)")
    parser.add_argument("--port", type=int, default=2323, help="the port to listen on (0: any free one)")
    parser.add_argument("--name", default="Test Caller", help="the caller's name")
    parser.add_argument("--raffle", default=default_raffle(), help="the door program")
    args = parser.parse_args()
    door = Path(args.door).resolve()
    if not (door / "raffle.cfg").is_file():
        sys.exit("telnet-door: %s holds no raffle.cfg (raffle-setup %s makes a door directory)" % (door, door))
    listener = socket.create_server(("127.0.0.1", args.port))
    print("telnet-door: listening on 127.0.0.1:%d (telnet 127.0.0.1 %d)" % (listener.getsockname()[1],
                                                                          listener.getsockname()[1]), flush=True)
    drop = Path(tempfile.mkdtemp(prefix="telnet-door-")) / "door32.sys"
    try:
        while True:
            conn, _ = listener.accept()
            with conn:
                conn.sendall(CHARACTER_MODE)
                drop.write_bytes(door32(conn.fileno(), args.name))
                r = subprocess.run([args.raffle, "raffle.cfg", "--drop-file", str(drop)], cwd=door,
                                   pass_fds=[conn.fileno()])
                print("telnet-door: the door ended with status %d" % r.returncode, flush=True)
    except KeyboardInterrupt:
        pass
    finally:
        shutil.rmtree(drop.parent, ignore_errors=True)


if __name__ == "__main__":
    main()
