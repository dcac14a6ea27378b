"""A test BBS that hands a door its caller the way today's packages do with DOOR32.SYS: it
listens on 127.0.0.1, accepts the caller's connection, writes DOOR32.SYS with the accepted
socket's descriptor number and starts the door with that descriptor inherited. The door's
end of a serial line (a pty's slave) can be handed over the same way.

    bbs = TestBbs()
    caller = bbs.connect()                      # a test client; or any client at bbs.port
    line = bbs.accept()
    door = Round(tmp_path)
    door.write_door32("door32.sys", comm_type=2, handle=line)
    door.write_config("door32.sys")
    with InheritedDoor(door, [RAFFLE, "raffle.cfg"], line, caller) as d:
        d.wait_for("Select [C]olor or [M]ono")
        ...
    bbs.close()

InheritedDoor is a harness.Door, so every wait, step and check of the other tests works
on it. With `telnet` the caller's side speaks telnet: what the door sends is decoded
(IAC IAC is one 0xFF; any command the door sent is kept in `caller.commands`) before the
screen sees it, and typed keys go out with 0xFF doubled and Enter as CR NUL.
"""

import fcntl
import os
import socket
import subprocess

from harness import CLOCK, DEADLINE, BbsTerminal, Door, Screen, crlf

IAC, SB, SE = 255, 250, 240
WILL, WONT, DO, DONT = 251, 252, 253, 254
ECHO, SGA, NAWS = 1, 3, 31  # options: the server echoes, no go-ahead, the window size


def door32_lines(comm_type, handle, name="JOHN DOE", minutes_left=45, node=1, emulation=1, speed="38400",
                 level=110, record=17, alias="JD", software="Night Owl BBS 2.4"):
    """The 11 lines of a DOOR32.SYS."""
    return [str(comm_type), str(handle), speed, software, str(record), name, alias, str(level),
            str(minutes_left), str(emulation), str(node)]


def write_door32(door_dir, file_name="door32.sys", **fields):
    return door_dir.write(file_name, crlf(door32_lines(**fields)))


def naws(cols, rows):
    """A window-size subnegotiation, with any 255 in it doubled."""
    body = bytes([cols >> 8, cols & 255, rows >> 8, rows & 255]).replace(b"\xff", b"\xff\xff")
    return bytes([IAC, SB, NAWS]) + body + bytes([IAC, SE])


class TestBbs:
    """The BBS's listening socket on 127.0.0.1 (a port of its own)."""

    __test__ = False  # not a test class, whatever its name

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(DEADLINE)
        self.port = self.listener.getsockname()[1]

    def connect(self):
        """A caller's connection, as a descriptor of the test's own."""
        client = socket.create_connection(("127.0.0.1", self.port), timeout=DEADLINE)
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        client.setblocking(True)
        return client.detach()

    def accept(self):
        """The next caller's connection on the BBS's side, as a descriptor."""
        conn, _ = self.listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.setblocking(True)
        return conn.detach()

    def close(self):
        self.listener.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class TelnetScreen(Screen):
    """The caller's screen behind a telnet client: `wire` holds the bytes as they came,
    `raw` the data after telnet decoding, `commands` every command the door sent."""

    def __init__(self, rows=24, encoding="cp437", kind=BbsTerminal, answer=None):
        super().__init__(rows, encoding, kind, answer)
        self.wire = bytearray()
        self.commands = []
        self._pending = b""

    def feed(self, data):
        self.wire += data
        data = self._pending + data
        self._pending = b""
        out = bytearray()
        i = 0
        while i < len(data):
            if data[i] != IAC:
                out.append(data[i])
                i += 1
                continue
            if i + 1 >= len(data):
                self._pending = data[i:]
                break
            command = data[i + 1]
            if command == IAC:
                out.append(IAC)
                i += 2
            elif command in (WILL, WONT, DO, DONT):
                if i + 2 >= len(data):
                    self._pending = data[i:]
                    break
                self.commands.append(bytes(data[i:i + 3]))
                i += 3
            elif command == SB:
                end = data.find(bytes([IAC, SE]), i + 2)
                if end < 0:
                    self._pending = data[i:]
                    break
                self.commands.append(bytes(data[i:end + 2]))
                i = end + 2
            else:
                self.commands.append(bytes(data[i:i + 2]))
                i += 2
        if out:
            super().feed(bytes(out))


class InheritedDoor(Door):
    """A door started by the test BBS with the caller's line inherited: `line` is the
    door's end (the accepted socket, or a pty's slave), `caller` the test's end (the
    client's socket, or the pty's master). Both stay open after the door ends, as the
    BBS's own; close() closes them."""

    def __init__(self, door_dir, argv, line, caller, telnet=False, env=None, console=True, clock=CLOCK):
        self.line = line
        self.telnet = telnet
        self.line_master = caller
        self.flags_found = fcntl.fcntl(line, fcntl.F_GETFL)
        # The caller's terminal answers the door's cursor-position request, as a PC one does.
        screen = (TelnetScreen(answer=self._answer) if telnet
                  else Screen(24, "cp437", BbsTerminal, answer=self._answer))
        self._launch(door_dir, argv, screen, line, {}, env, console, clock, stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, pass_fds=(line,))

    def type(self, keys):
        """The caller types `keys`; through telnet 0xFF is doubled and Enter is CR NUL."""
        data = keys if isinstance(keys, bytes) else keys.encode("cp437")
        if self.telnet:
            data = data.replace(b"\xff", b"\xff\xff").replace(b"\r", b"\r\x00")
        self.send(data)

    def send(self, data):
        """Bytes on the caller's side of the line exactly as given (telnet commands too)."""
        os.write(self.line_master, data)

    def flags_given_back(self):
        """The line's descriptor flags as the BBS had them before the door."""
        return fcntl.fcntl(self.line, fcntl.F_GETFL) == self.flags_found

