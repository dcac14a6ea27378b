"""drawdesk's command line and its commands for events (draw, reset, status, --dir), run as
a cron job or a BBS's event runs them: no questions, plain lines out, exit codes 0, 1, 2."""

import os
import pty
import shutil
import subprocess

import pytest

from drawdesk_harness import (DATE, DRAWDESK, color_bulletin, command, command_env, command_winners, crlf,
                              log_block, mono_bulletin, printed_winners, run, sold_dat, sysop_cfg)
from fault_tools import snapshot

TICKETS = [("ANN LEE", "ABCD1"), ("ANN LEE", "ABCD2"), ("ANN LEE", "EFGH3"), ("BOB", "ABCD1"),
           ("BOB", "XYXY29999"), ("CY", "YYYY0"), ("DEE", "ABCD2"), ("SMITH, JO", "QRST77")]
PLAYERS = b"".join(name.ljust(40).encode() + b"05-01-2024" + (20000).to_bytes(8, "little") + (1).to_bytes(4, "little")
                   for name in ("ANN LEE", "BOB", "CY"))
OLD_LOG = b"=" * 63 + b"\r\nANN LEE enter the game on 05-01-2024 at 11:00:00.\r\nLogon from NODE:  1 \r\n"
OLD_WINNERS = crlf('"ZED","ZZZZ1"', '"YAN","YYYY2"', '"XAVI","XXXX3"')


def round_door(door, tickets=TICKETS, prizes="3"):
    """A round in progress, its bulletins in a folder of their own."""
    door.mkdir(exist_ok=True)
    (door / "bull").mkdir(exist_ok=True)
    (door / "sysop.cfg").write_bytes(sysop_cfg(prizes=prizes, color="bull/color.ans", mono="bull/mono.asc"))
    (door / "sold.dat").write_bytes(sold_dat(tickets))
    (door / "players.dat").write_bytes(PLAYERS)
    (door / "tickleft.dat").write_bytes(b"492\r\n")
    (door / "raffle.log").write_bytes(OLD_LOG)
    (door / "winner.dat").write_bytes(OLD_WINNERS)
    (door / "bull" / "color.ans").write_bytes(b"last round's colour bulletin\r\n")
    return door


def winner_lines(winners):
    return "".join("winner %d: %s\nticket %d: %s\n" % (i + 1, n, i + 1, c) for i, (n, c) in enumerate(winners))


def draw_lines(sold, winners):
    return "tickets sold: %d\n" % sold + winner_lines(winners)


# ---- the command line -------------------------------------------------------------------

HELP_PARTS = ["Usage: drawdesk [--dir DIR] [draw | reset | status | page]\n", "\n  draw ", "\n  reset ", "\n  status ",
              "\n  page ",
              "\n  --dir DIR ", "\n  -h, --help ", "\n  --version ", "\nExit status:\n", "\nEnvironment:\n",
              "\n  TERM ", "\n  LINTEL_CLOCK_START "]


@pytest.mark.parametrize("words", [["--help"], ["-h"], ["draw", "--help"], ["drwa", "-h"], ["--version"]])
def test_help_and_version_touch_nothing(tmp_path, words):
    """Printed on standard output, exit 0, in a folder that is no door directory at all:
    no file is read, made or changed."""
    (tmp_path / "sysop.cfg").write_bytes(b"not a configuration\r\n")
    before = snapshot(tmp_path)
    r = command(tmp_path, *words)
    assert (r.rc, r.err) == (0, "")
    if words == ["--version"]:
        assert r.out == "drawdesk (Brindle Raffle) 1.0.0\n"
    else:
        assert r.out == command(tmp_path, "--help").out
        for part in HELP_PARTS:
            assert part in r.out
    assert snapshot(tmp_path) == before
    assert sorted(os.listdir(tmp_path)) == ["sysop.cfg"]


def test_help_on_a_terminal_opens_no_console(tmp_path):
    """Run on a terminal (where the menu would take the screen over): the plain help text
    and nothing else, not a single escape sequence."""
    master, slave = pty.openpty()
    env = command_env({"TERM": "xterm"})
    proc = subprocess.Popen([str(DRAWDESK), "--help"], stdin=slave, stdout=slave, stderr=slave, cwd=str(tmp_path),
                            env=env)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the program ended and the terminal went with it
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    assert proc.wait(timeout=10) == 0
    expected = command(tmp_path, "--help").out
    assert shown.decode() == expected.replace("\n", "\r\n")
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("words,error", [
    (["drwa"], "unknown command 'drwa'"),
    (["draw", "now"], "unknown command 'now'"),
    (["DRAW"], "unknown command 'DRAW'"),
    (["--force", "draw"], "unknown option '--force'"),
    (["draw", "--dir"], "--dir needs a directory"),
    (["draw", "reset"], "one command at a time, not both draw and reset"),
])
def test_wrong_words_are_a_usage_error(tmp_path, words, error):
    """Never the menu (which would wait on a cron job's input): the error, the usage, exit 1,
    the round untouched."""
    door = round_door(tmp_path / "door")
    before = snapshot(door)
    r = command(door, *words)
    assert r.rc == 1
    assert r.out == ""
    assert r.err == ("drawdesk: %s\nUsage: drawdesk [--dir DIR] [draw | reset | status | page]\n"
                     "Run 'drawdesk --help' for more.\n" % error)
    assert snapshot(door) == before
    assert not (door / "raffle.lck").exists()


# ---- draw -------------------------------------------------------------------------------

def test_draw_writes_what_the_menu_draw_writes(tmp_path):
    """The menu's draw answered Y, and the command, from the same round: every file byte for
    byte the same once the command has drawn the same winners in the same order (one of
    the six orders of the round's only three callers; each try on a fresh copy)."""
    tickets = [("ANN LEE", "ABCD1"), ("BOB", "EFGH2"), ("SMITH, JO", "IJKL3")]
    by_menu = round_door(tmp_path / "menu", tickets)
    r = run(by_menu, "1\ny\ny\n\n5\n")
    assert r.rc == 0, r.err
    menu_winners = printed_winners(r.out)
    for attempt in range(300):
        by_command = tmp_path / ("command%d" % attempt)
        round_door(by_command, tickets)
        c = command(by_command, "draw")
        assert (c.rc, c.err) == (0, ""), c.err
        if command_winners(c.out) == menu_winners:
            break
        shutil.rmtree(by_command)
    else:
        pytest.fail("300 draws never gave the menu's order")
    assert c.out == draw_lines(3, menu_winners)
    assert snapshot(by_command) == snapshot(by_menu)


@pytest.mark.parametrize("prizes", [1, 2, 3])
def test_draw_records_every_file(tmp_path, prizes):
    door = round_door(tmp_path, prizes=str(prizes))
    r = command(door, "draw")
    assert (r.rc, r.err) == (0, "")
    winners = command_winners(r.out)
    assert r.out == draw_lines(len(TICKETS), winners)
    assert len({n for n, _ in winners}) == 3 and len({c for _, c in winners}) == 3
    assert all(w in TICKETS for w in winners)
    names = [n for n, _ in winners]
    got = snapshot(door)
    assert got.pop("winner.dat") == crlf(*('"%s","%s"' % w for w in winners))
    assert got.pop("bull/color.ans") == color_bulletin(names, prizes)
    assert got.pop("bull/mono.asc") == mono_bulletin(names, prizes)
    assert got.pop("raffle.log") == OLD_LOG + log_block(names, prizes)
    assert got == {"sysop.cfg": sysop_cfg(prizes=str(prizes), color="bull/color.ans", mono="bull/mono.asc"),
                   "sold.dat": b"", "players.dat": b"", "tempwin.dat": b"", "tickleft.dat": b"500\r\n"}


@pytest.mark.parametrize("tickets,reason", [
    ([], "No draw: sold.dat holds tickets of fewer than three different callers."),
    ([("ANN", "A1"), ("BOB", "B1"), ("ANN", "A2"), ("BOB", "B2")],
     "No draw: sold.dat holds tickets of fewer than three different callers."),
    ([("ANN", "A1"), ("BOB", "A1"), ("CY", "B1")], "No draw: sold.dat holds fewer than three different ticket codes."),
    ([("ANN", "X1"), ("BOB", "X1"), ("CY", "Y1"), ("CY", "Z1")],
     "No draw: no three tickets in sold.dat have three different callers and three different ticket codes."),
])
def test_refused_draw_exits_2_changing_nothing(tmp_path, tickets, reason):
    door = round_door(tmp_path, tickets)
    (door / "tempwin.dat").write_bytes(b'"OLD","DRAW1"\r\n' * 3)  # a menu draw never recorded
    before = snapshot(door)
    r = command(door, "draw")
    assert (r.rc, r.out, r.err) == (2, "", "drawdesk: %s\n" % reason)
    assert snapshot(door) == before


@pytest.mark.parametrize("words", [["draw"], ["status"]])
@pytest.mark.parametrize("name,content,message", [
    ("sold.dat", b'"ANN","A1"\r\n"BOB","B1"\r\n"CY","C1\r\n"DEE","D1"\r\n',
     "drawdesk: sold.dat line 3: ticket code without its closing quote\n"),
    ("sold.dat", None, "drawdesk: sold.dat: the file is missing\n"),
    ("sysop.cfg", None, "drawdesk: sysop.cfg: the file is missing, so {dir} is no door directory; nothing was"
                        " changed (raffle-setup {dir} makes one)\n"),
    ("sysop.cfg", b"500\r\n10\r\n", "drawdesk: sysop.cfg line 3: colour bulletin path is missing\n"),
], ids=["sold-malformed", "sold-missing", "config-missing", "config-short"])
def test_missing_or_malformed_file_exits_1_changing_nothing(tmp_path, words, name, content, message):
    door = round_door(tmp_path)
    if content is None:
        (door / name).unlink()
    else:
        (door / name).write_bytes(content)
    before = snapshot(door)
    r = command(door, *words)
    assert (r.rc, r.out, r.err) == (1, "", message.format(dir=door))
    assert snapshot(door) == before


@pytest.mark.parametrize("words", [[], ["draw"], ["reset"], ["status"], ["page"]], ids=lambda w: w[0] if w else "menu")
@pytest.mark.parametrize("where", ["working directory", "--dir"])
def test_a_folder_without_sysop_cfg_is_refused_and_left_empty(tmp_path, words, where):
    folder = tmp_path / "not-a-door"
    folder.mkdir()
    if where == "--dir":
        r = command(tmp_path, "--dir", str(folder), *words)
    else:
        r = command(folder, *words)
    assert r.rc == 1
    assert r.out == ""
    assert r.err == ("drawdesk: sysop.cfg: the file is missing, so %s is no door directory; nothing was changed"
                     " (raffle-setup %s makes one)\n" % (folder, folder))
    assert list(folder.iterdir()) == []


def test_draw_with_an_unwritable_bulletin_path_exits_1_changing_nothing(tmp_path):
    door = round_door(tmp_path)
    (door / "sysop.cfg").write_bytes(sysop_cfg(color="bull/color.ans", mono="no/such/dir/mono.asc"))
    before = snapshot(door)
    r = command(door, "draw")
    assert (r.rc, r.out) == (1, "")
    assert r.err == ("drawdesk: plain bulletin no/such/dir/mono.asc: cannot create a temporary file: "
                     "No such file or directory\n")
    assert snapshot(door) == before  # not even tempwin.dat holds the draw


# ---- reset and status -------------------------------------------------------------------

def test_reset_puts_the_round_back_to_its_start(tmp_path):
    door = round_door(tmp_path)
    (door / "tempwin.dat").write_bytes(b'"OLD","DRAW1"\r\n' * 3)
    r = command(door, "reset")
    assert (r.rc, r.out, r.err) == (0, "", "")
    assert snapshot(door) == {
        "sysop.cfg": sysop_cfg(color="bull/color.ans", mono="bull/mono.asc"),
        "bull/color.ans": b"last round's colour bulletin\r\n",
        "raffle.log": b"", "tempwin.dat": b"", "players.dat": b"", "sold.dat": b"",
        "winner.dat": crlf(*['"Nobody","NO Ticket"'] * 3), "tickleft.dat": b"0\r\n"}


def test_reset_writes_what_the_menu_reset_writes(tmp_path):
    by_menu, by_command = round_door(tmp_path / "menu"), round_door(tmp_path / "command")
    assert run(by_menu, "4\n\n5\n").rc == 0
    assert command(by_command, "reset").rc == 0
    assert snapshot(by_command) == snapshot(by_menu)


STATUS = ("tickets in the round: 500\n"
          "tickets sold: 8\n"
          "tickets left: 492\n"
          "players: 3\n"
          "lock date: 12-31-2024\n"
          "locked: %s\n"
          "winner 1: ZED\n"
          "ticket 1: ZZZZ1\n"
          "winner 2: YAN\n"
          "ticket 2: YYYY2\n"
          "winner 3: XAVI\n"
          "ticket 3: XXXX3\n")


@pytest.mark.parametrize("clock,locked", [("2024-05-01 12:00:00", "no"), ("2024-12-30 23:59:59", "no"),
                                          ("2024-12-31 00:00:00", "yes")])
def test_status_prints_the_round_and_changes_nothing(tmp_path, clock, locked):
    door = round_door(tmp_path)
    before = snapshot(door)
    r = command(door, "status", env_extra={"LINTEL_CLOCK_START": clock})
    assert (r.rc, r.err) == (0, "")
    assert r.out == STATUS % locked
    assert snapshot(door) == before


def test_status_after_a_draw_shows_the_new_round(tmp_path):
    door = round_door(tmp_path)
    drawn = command(door, "draw")
    assert drawn.rc == 0
    r = command(door, "status")
    assert (r.rc, r.err) == (0, "")
    winners = command_winners(drawn.out)
    assert r.out == ("tickets in the round: 500\ntickets sold: 0\ntickets left: 500\nplayers: 0\n"
                     "lock date: 12-31-2024\nlocked: no\n") + winner_lines(winners)


# ---- --dir ------------------------------------------------------------------------------

@pytest.mark.parametrize("words", [["--dir", "{door}", "draw"], ["draw", "--dir", "{door}"],
                                   ["--dir={door}", "draw"], ["draw", "--dir", "door"]])
def test_dir_runs_in_another_door_directory(tmp_path, words):
    """From elsewhere: every file, the bulletins' relative paths too, in the door directory
    (a relative DIR is taken from where drawdesk was started)."""
    door = round_door(tmp_path / "door")
    elsewhere = tmp_path
    r = command(elsewhere, *[w.format(door=door) for w in words])
    assert (r.rc, r.err) == (0, "")
    assert r.out == draw_lines(len(TICKETS), command_winners(r.out))
    assert (door / "sold.dat").read_bytes() == b""
    assert b"Winner Listing" in (door / "bull" / "mono.asc").read_bytes()
    assert sorted(os.listdir(elsewhere)) == ["door"]


def test_dir_alone_runs_the_menu_there(tmp_path):
    door = round_door(tmp_path / "door")
    proc = subprocess.run([str(DRAWDESK), "--dir", str(door)], input=b"4\n\n5\n", cwd=str(tmp_path),
                          env=command_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    assert (proc.returncode, proc.stderr) == (0, b"")
    assert proc.stdout.startswith(b"Reading SYSOP.CFG file....\nMAIN MENU:\n")
    assert b"Resetting door -- please wait.\nDone. [ENTER]\n" in proc.stdout
    assert (door / "tickleft.dat").read_bytes() == b"0\r\n"
    assert sorted(os.listdir(tmp_path)) == ["door"]


@pytest.mark.parametrize("words", [["status"], ["draw"], []])
def test_dir_that_cannot_be_entered(tmp_path, words):
    (tmp_path / "a-file").write_bytes(b"")
    for target, reason in [(tmp_path / "none", "No such file or directory"), (tmp_path / "a-file", "Not a directory")]:
        r = command(tmp_path, "--dir", target, *words)
        assert (r.rc, r.out) == (1, "")
        assert r.err == "drawdesk: %s: cannot enter the door directory: %s\n" % (target, reason)
    assert sorted(os.listdir(tmp_path)) == ["a-file"]

