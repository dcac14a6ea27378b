"""Drives a real door program the way a BBS runs it, for the end-to-end tests.

The caller's modem is a pseudo-terminal: the door gets its slave side (as LINTEL_COM1 in
UART mode, or as standard input and output with /FD), the test holds the master, types
keys into it and renders everything the door sends, decoded as CP437, with pyte on an
80 x 24 screen. The sysop's console is a second pseudo-terminal named by LINTEL_CONSOLE;
the door draws on it with ncurses and the test renders it on an 80 x 25 pyte screen.
Closing the caller's master is a hang-up.

    door = DoorDir(tmp_path)
    door.write_door_sys(name="JOHN DOE", minutes_left=45)
    door.write_config("door.sys")
    with Door(door, [PROBE, "raffle.cfg"], env={"PROBE_FILES": "main.ans"}) as d:
        d.wait_for("Press (ENTER)")
        d.type("\\r")
        d.hang_up()
        assert d.wait_exit() == 0
    door.drop_lines("door.sys")   # written back

Every wait has a deadline and fails with both screens in the message; nothing sleeps a
fixed time.
"""

import codecs
import fcntl
import os
import select
import struct
import subprocess
import termios
import time
import tty
from pathlib import Path

import pyte

BUILD = Path(os.environ.get("RAFFLE_BUILD", Path(__file__).resolve().parents[2] / "build"))
RAFFLE = BUILD / "bin" / "raffle"
PROBE = BUILD / "bin" / "door_probe"
DROP_FORMAT_TABLE = BUILD / "bin" / "drop_format_table"
# The most bytes one read takes from the door. A small value (E2E_READ_CHUNK=16) fills the
# screens in small steps, as a slow machine may, and so shows a test that reads a row the
# door has not drawn yet.
READ_CHUNK = int(os.environ.get("E2E_READ_CHUNK", "65536"))

# The moment the door's clock starts at (it then runs at real speed).
CLOCK = "2031-06-14 10:00:05"
DEADLINE = 10.0


def drop_format_names(listing):
    """The drop-file formats' names as the door's table orders them for `listing`: "message"
    (the start-up's list of the kinds it knows) or "help" (raffle --help)."""
    out = subprocess.run([str(DROP_FORMAT_TABLE)], capture_output=True, text=True, check=True, timeout=30).stdout
    rows = [line.split("\t") for line in out.splitlines()]
    column = {"message": 4, "help": 5}[listing]
    return [row[1] for row in sorted(rows, key=lambda row: int(row[column]))]


def crlf(lines):
    """Text lines as a file's bytes: CP437, each line ended CR LF."""
    return b"".join((l if isinstance(l, bytes) else l.encode("cp437")) + b"\r\n" for l in lines)


def door_sys_lines(name="JOHN DOE", com="COM1:", minutes_left=45, node=1, local_screen="Y",
                   graphics="GR", last_call="12/21/93"):
    """The 52 lines of a DOOR.SYS for one caller."""
    lines = [""] * 52
    values = {1: com, 2: "38400", 3: "8", 4: str(node), 5: "38400", 6: local_screen, 7: "N", 8: "N", 9: "N",
              10: name, 11: "Springfield", 12: "217-555-1212", 13: "217-555-3434", 14: "SECRET", 15: "110",
              16: "42", 17: last_call, 18: str(minutes_left * 60), 19: str(minutes_left), 20: graphics,
              21: "24", 22: "N", 23: "1,2,3", 24: "2", 25: "12/31/99", 26: "17", 27: "Z", 28: "5", 29: "12",
              30: "100", 31: "1000", 32: "01/15/60", 33: "C:\\BBS\\MAIN", 34: "C:\\BBS\\GEN",
              35: "Sam Sysop", 36: "JQP", 37: "02:30", 38: "Y", 39: "Y", 40: "Y", 41: "7", 42: "0",
              43: "12/20/93", 44: "09:30", 45: "09:30", 46: "50", 47: "3", 48: "512", 49: "2048",
              50: "Likes raffles", 51: "4", 52: "9"}
    for number, value in values.items():
        lines[number - 1] = value
    return lines


class DoorDir:
    """A door directory: the drop file, the door configuration file, display files."""

    def __init__(self, path):
        self.path = Path(path)

    def write(self, name, data):
        (self.path / name).write_bytes(data if isinstance(data, bytes) else crlf(data))
        return self.path / name

    def write_door_sys(self, file_name="door.sys", **fields):
        return self.write(file_name, door_sys_lines(**fields))

    def write_config(self, drop_path, bbs="Night Owl", sysop=("Jane", "Doe"), extra=(), name="raffle.cfg"):
        return self.write(name, [drop_path, bbs, sysop[0], sysop[1], *extra])

    def drop_lines(self, name):
        """A written-back text drop file as its lines (CR LF checked)."""
        data = (self.path / name).read_bytes()
        assert data.endswith(b"\r\n"), data[-20:]
        return data[:-2].decode("cp437").split("\r\n")


class BbsTerminal(pyte.Screen):
    """A caller's BBS terminal: as on a PC's ANSI driver, erasing the display also puts
    the cursor home (xterm, and so pyte, leave it where it was)."""

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()


class SilentTerminal(BbsTerminal):
    """A BBS terminal that answers no request (pyte answers the cursor-position one)."""

    def report_device_status(self, mode):
        pass


class Screen:
    """One side's picture: bytes in, pyte cells out. `answer(bytes)`, when given, takes
    what the terminal answers to requests (the cursor position asked by ESC [ 6 n), encoded
    as the screen decodes."""

    def __init__(self, rows, encoding, kind=pyte.Screen, answer=None):
        self.screen = kind(80, rows)
        self.stream = pyte.Stream(self.screen)
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.raw = bytearray()
        if answer is not None:
            self.screen.write_process_input = lambda text: answer(text.encode(encoding))

    def feed(self, data):
        self.raw += data
        self.stream.feed(self.decoder.decode(data))

    def rows(self):
        return list(self.screen.display)

    def row(self, number):
        """Row `number` (1-based) as text, 80 characters."""
        return self.screen.display[number - 1]

    def text(self):
        return "\n".join(self.rows())

    def cell(self, row, col):
        return self.screen.buffer[row - 1][col - 1]

    def dump(self):
        return "\n".join("%2d|%s|" % (i + 1, r) for i, r in enumerate(self.rows()))


def _pty(rows):
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
    return master, slave


class Door:
    """A door program running for one caller on a pseudo-terminal.

    mode "uart": the line is LINTEL_COM1 (the tail's port must be 1); standard input and
    output are /dev/null. mode "fd": the line is standard input/output (add "/FD" to the
    arguments). console: render the sysop's console from a pty named by LINTEL_CONSOLE.
    terminal: the caller's terminal as (encoding, pyte screen class); by default a PC BBS
    terminal speaking CP437, which answers the door's cursor-position request as such a
    terminal does. Standard error goes to the file stderr_path, or with stderr_to_line to
    the caller's line.
    """

    def __init__(self, door_dir, argv, mode="uart", env=None, console=True, clock=CLOCK,
                 terminal=("cp437", BbsTerminal), stderr_to_line=False):
        self.line_master, line_slave = _pty(24)
        tty.setraw(line_slave)  # a BBS hands over a raw line
        if mode == "uart":
            line_env = {"LINTEL_COM1": os.ttyname(line_slave)}
            stdin = stdout = subprocess.DEVNULL
        else:
            line_env = {}
            stdin = stdout = line_slave
        self._launch(door_dir, argv, Screen(24, terminal[0], terminal[1], answer=self._answer), line_slave,
                     line_env, env, console, clock, stdin=stdin, stdout=stdout, stderr_to_line=stderr_to_line)

    def _launch(self, door_dir, argv, caller, line_end, line_env, env, console, clock, stdin, stdout, pass_fds=(),
                stderr_to_line=False):
        """Starts the door with the caller's screen `caller` and the door's end of the line
        `line_end` (kept open here, closed at close()); the sysop's console when asked."""
        self.dir = Path(door_dir.path if isinstance(door_dir, DoorDir) else door_dir)
        self.caller = caller
        self.console = Screen(25, "utf-8") if console else None
        full_env = dict(os.environ)
        full_env.pop("LINTEL_CONSOLE", None)
        full_env.update({"LINTEL_CLOCK_START": clock, "TERM": "xterm"})
        opened = [line_end]
        self.console_master = None
        if console:
            self.console_master, console_slave = _pty(25)
            full_env["LINTEL_CONSOLE"] = os.ttyname(console_slave)
            opened.append(console_slave)
        full_env.update(line_env)
        full_env.update(env or {})
        self.stderr_path = self.dir / ".door_stderr"
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([str(a) for a in argv], cwd=self.dir, env=full_env, stdin=stdin,
                                         stdout=stdout, stderr=line_end if stderr_to_line else err,
                                         start_new_session=True, pass_fds=pass_fds)
        self.started = time.monotonic()
        # The door opens the slaves by name: they stay open here too, because a pty slave
        # that nobody holds open cannot be opened again.
        self.slaves = opened
        self.exit_code = None

    # -- reading ---------------------------------------------------------------------------

    def _fds(self):
        fds = {}
        if self.line_master is not None:
            fds[self.line_master] = self.caller
        if self.console_master is not None:
            fds[self.console_master] = self.console
        return fds

    def pump(self, timeout=0.05):
        """Takes whatever both sides sent within `timeout` seconds into the screens."""
        fds = self._fds()
        if not fds:
            time.sleep(timeout)
            return
        ready, _, _ = select.select(list(fds), [], [], timeout)
        for fd in ready:
            try:
                data = os.read(fd, READ_CHUNK)
            except OSError:  # the other end is gone (EIO)
                data = b""
            if data:
                fds[fd].feed(data)
                continue
            # The door closed its side and exited: nothing more will come from there.
            os.close(fd)
            if fd == self.console_master:
                self.console_master = None
            else:
                self.line_master = None

    def wait_until(self, predicate, what, timeout=DEADLINE):
        end = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for %s\n%s" % (what, self.describe()))
            if self.proc.poll() is not None and not self._data_waiting():
                if predicate():
                    return
                raise AssertionError("door ended (%s) while waiting for %s\n%s"
                                     % (self.proc.returncode, what, self.describe()))
            self.pump()

    def _data_waiting(self):
        fds = list(self._fds())
        return bool(fds) and bool(select.select(fds, [], [], 0)[0])

    def wait_for(self, text, side="caller", timeout=DEADLINE):
        """Waits until `text` shows on the caller's (or the console's) screen."""
        screen = self.caller if side == "caller" else self.console
        self.wait_until(lambda: text in screen.text(), "%r on the %s screen" % (text, side), timeout)

    def wait_for_bytes(self, data, timeout=DEADLINE, start=0):
        """Waits until the caller has received `data` (after offset `start`)."""
        self.wait_until(lambda: self.caller.raw.find(data, start) >= 0, "%r from the door" % data, timeout)

    def describe(self):
        parts = ["caller:\n" + self.caller.dump()]
        if self.console is not None:
            parts.append("console:\n" + self.console.dump())
        try:
            parts.append("stderr: " + self.stderr_path.read_text(errors="replace"))
        except OSError:
            pass
        return "\n".join(parts)

    def _answer(self, data):
        """The caller's terminal answers a request of the door."""
        if self.line_master is not None:
            os.write(self.line_master, data)

    # -- acting ----------------------------------------------------------------------------

    def type(self, keys):
        """The caller types `keys` (text in CP437 or bytes)."""
        os.write(self.line_master, keys if isinstance(keys, bytes) else keys.encode("cp437"))

    def sysop_types(self, keys):
        """The sysop types `keys` at the local console (as a terminal sends them)."""
        os.write(self.console_master, keys if isinstance(keys, bytes) else keys.encode("utf-8"))

    def hang_up(self):
        """The caller's modem drops: the line's master is closed."""
        if self.line_master is not None:
            os.close(self.line_master)
            self.line_master = None
        self.hung_up_at = time.monotonic()

    def wait_exit(self, timeout=DEADLINE):
        """Waits for the door to end (reading the console meanwhile); its exit code."""
        end = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > end:
                raise AssertionError("door still running after %.1f s\n%s" % (timeout, self.describe()))
            self.pump(0.02)
        self.ended_at = time.monotonic()
        while self._data_waiting():
            self.pump(0)
        self.exit_code = self.proc.returncode
        return self.exit_code

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.line_master, self.console_master, *self.slaves):
            if fd is not None:
                os.close(fd)
        self.line_master = self.console_master = None
        self.slaves = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
