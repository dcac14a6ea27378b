"""A change of the round is one commit. strace stops the program with SIGKILL at the n-th
call of one kind that changes a file (every kind, every n until the program ends by
itself): a caller's save at Q, drawdesk's draw and its reset, each beginning with no
journal, with a journal of saves made, and (the save) with one past its bound, so that the
save's checkpoint is stopped too. After each kill the next program to take the round's
lock (drawdesk status) finds the round all old or all new, never a part of it, no staged
file, and nothing of the journal but records of changes made:

- sold.dat's lines = the tickets players.dat holds = the round's total less tickleft.dat,
  and every name of sold.dat has its record;
- the visit's tickets are all in sold.dat or none of them;
- a draw or a reset is there whole (winner.dat, the bulletins, the standings page, the log block, the emptied
  files, the tickets left) or not at all.

A save waits for the disk once (strace counts its syncs). After a power cut (the next
program run with another boot id, the saves' unsynced writes lost in part or whole) every
save that said goodbye is there.

strace counts each kind of call on its own; the kill is a signal, so nothing here depends
on time."""

import collections
import os
import random
import re
import shutil
import struct
import subprocess
from pathlib import Path

import pytest

from drawdesk_harness import command, command_winners, crlf, sold_dat, sysop_cfg
from harness import RAFFLE, Door
from round_journal import journal, unfinished, write
from visit_harness import TODAY, Round, enter, record, take_ticket, ticket_lines, wait_quiet

STRACE = shutil.which("strace")
pytestmark = pytest.mark.skipif(STRACE is None, reason="strace is not installed (scripts/setup.sh installs it)")

# The calls that change a file or make it durable. The door writes its screens with write
# too, so its sweep leaves write out: every call of this set comes from the save on.
CHANGES = ["pwrite64", "ftruncate", "fsync", "fdatasync", "rename", "renameat", "renameat2", "unlink", "unlinkat"]
MOST = 40  # far more calls of one kind than any of these programs makes


def traced(*strace_args):
    """strace's command line with `strace_args`. LeakSanitizer cannot run under ptrace: a
    sanitized program is traced with the other checks only."""
    sanitized = ["env", "ASAN_OPTIONS=%s:detect_leaks=0" % os.environ["ASAN_OPTIONS"]] \
        if "ASAN_OPTIONS" in os.environ else []
    return [*sanitized, STRACE, *strace_args]


def killed_at(call, n):
    return lambda argv: [*traced("-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                 "-e", "inject=%s:signal=KILL:when=%d" % (call, n), "--"), *map(str, argv)]


def sweep(calls, run_once, most=MOST):
    """run_once(call, n) for every kind of call and n = 1, 2, ... until it says the program
    got through; the number of runs that were stopped."""
    kills = 0
    for call in calls:
        for n in range(1, most):
            if run_once(call, n):
                break
            kills += 1
        else:
            raise AssertionError("%s: the program never got through" % call)
    return kills


def left_over(path):
    """What of a change is left unfinished: the staged files of the round, in the door
    directory and beside the bulletins (a node's drop file is the BBS's, not the round's),
    and whatever of the journal is not a change made (a journal of saves all made stays)."""
    return sorted(str(p.relative_to(path)) for p in [*Path(path).glob("*"), *Path(path).glob("bull/*"),
                                                      *Path(path).glob("web/.*")]
                  if p.name.endswith(".new") or p.name.endswith(".tmp")) + \
        ["raffle.jnl: " + u for u in unfinished(path)]


def holdings(data):
    assert len(data) % 62 == 0
    found = {}
    for i in range(0, len(data), 62):
        name = data[i:i + 40].decode("cp437").rstrip()
        assert name not in found, name + " holds two records"
        found[name] = struct.unpack("<q", data[i + 50:i + 58])[0] // 10000
    return found


def round_invariant(path, total):
    """sold lines = tickets held = total - tickets left; every sold name has its record."""
    sold = re.findall(rb'"([^"]*)","([^"]*)"\r\n', (path / "sold.dat").read_bytes())
    assert b"".join(b'"%s","%s"\r\n' % t for t in sold) == (path / "sold.dat").read_bytes()
    held = holdings((path / "players.dat").read_bytes())
    left = int((path / "tickleft.dat").read_bytes())
    assert len(sold) == sum(held.values()) == total - left
    assert {n.decode("cp437") for n, _ in sold} <= set(held)
    return sold


# -- the save -------------------------------------------------------------------------------

TOTAL = 300
OLD_SOLD = [("MARY", "QQQQ1"), ("JOHN DOE", "ABCD1"), ("JOHN DOE", "ABCD2"), ("CY", "CCCC9")]
OLD_PLAYERS = record("MARY", TODAY, 1, 1) + record("JOHN DOE", TODAY, 2, 1) + record("CY", TODAY, 1, 1)


def saves_made(tickets_left, players, past_bound=False):
    """A journal of saves made in this boot, as earlier saves leave it: records marked done
    that write what the files hold (tickleft.dat, the first record of players.dat); with
    `past_bound`, more of them than the journal keeps before its checkpoint."""
    made = journal(write("tickleft.dat", tickets_left), write("players.dat", players[:62], cut=False),
                   generation="00000000000000aa", done=True)
    return made * ((40 * 1024) // len(made) + 1 if past_bound else 2)


# The journal a save or a draw begins with: none (the first change), saves made, or saves
# made past the journal's bound (the save begins with the checkpoint).
JOURNALS = ["no journal", "saves made", "past the bound"]


def begin_journal(path, kind, tickets_left, players):
    if kind != "no journal":
        (path / "raffle.jnl").write_bytes(saves_made(tickets_left, players, kind == "past the bound"))


@pytest.mark.parametrize("kind", JOURNALS)
def test_a_kill_at_any_step_of_the_save_leaves_the_visit_all_there_or_none(tmp_path, kind):
    old = [tuple(t.encode() for t in s) for s in OLD_SOLD]

    def run_once(call, n):
        path = tmp_path / ("%s-%d" % (call, n))
        path.mkdir()
        door = Round(path, total=TOTAL, left=TOTAL - len(OLD_SOLD), per_player=10, players=OLD_PLAYERS,
                     sold=ticket_lines(OLD_SOLD))
        begin_journal(path, kind, b"%d\r\n" % (TOTAL - len(OLD_SOLD)), OLD_PLAYERS)
        with Door(door, killed_at(call, n)([RAFFLE, door.caller()])) as d:
            enter(d)
            codes = [take_ticket(d), take_ticket(d)]
            d.type("q")
            d.wait_until(lambda: d.proc.poll() is not None or "Thanks for playing" in d.caller.text(),
                         "the goodbye or the kill")
            if d.proc.poll() is None:
                d.type("\r")
            rc = d.wait_exit()
        status = command(path, "status")
        assert status.rc == 0, status.err
        sold = round_invariant(path, TOTAL)
        assert sold in (old, old + [(b"JOHN DOE", c.encode()) for c in codes]), "%s %d" % (call, n)
        assert left_over(path) == [], "%s %d" % (call, n)
        return rc == 0

    # At least the record's write and sync, the three files' writes, two cuts and the done line.
    assert sweep(CHANGES, run_once) >= 8, "the save was never stopped in the middle"


SYNCS = ["fsync", "fdatasync", "sync_file_range", "syncfs", "sync", "msync"]


def syncs_of_a_visit(door, out):
    """The calls that wait for the disk in a visit taking two tickets, as (call, file) for
    the door directory and its files (the node's drop file, written back at the end, is
    the BBS's)."""
    argv = [*traced("-f", "-qq", "-y", "-o", str(out), "-e", "trace=" + ",".join(SYNCS), "--"), RAFFLE, door.caller()]
    with Door(door, argv) as d:
        enter(d)
        take_ticket(d)
        take_ticket(d)
        d.type("q")
        d.wait_for("Thanks for playing")
        d.type("\r")
        assert d.wait_exit() == 0
    found = []
    for line in out.read_text().splitlines():
        m = re.search(r"(\w+)\(\d+<([^>]*)>", line)
        if m and m.group(1) in SYNCS and (m.group(2) == str(door.path) or Path(m.group(2)).parent == door.path):
            found.append((m.group(1), Path(m.group(2)).name if m.group(2) != str(door.path) else "."))
    return found


def test_a_save_waits_for_the_disk_once(tmp_path):
    """The save syncs its journal record alone (and the folder once, as it makes the
    journal): the tickets, the record and the tickets left reach the disk later."""
    (tmp_path / "round").mkdir()
    door = Round(tmp_path / "round", total=TOTAL, left=TOTAL - len(OLD_SOLD), per_player=10, players=OLD_PLAYERS,
                 sold=ticket_lines(OLD_SOLD))
    assert syncs_of_a_visit(door, tmp_path / "first") == [("fdatasync", "raffle.jnl"), ("fsync", ".")]
    for n in range(2):
        assert syncs_of_a_visit(door, tmp_path / ("next%d" % n)) == [("fdatasync", "raffle.jnl")]
    round_invariant(door.path, TOTAL)


# -- a power cut ------------------------------------------------------------------------------

UNSHARE = shutil.which("unshare")


def in_another_boot(boot_file):
    """The program run as after the machine was started again: in a mount namespace of its
    own, the kernel's boot id file covered by one naming another boot."""
    return lambda argv: [UNSHARE, "-m", "sh", "-c", 'mount --bind "$0" /proc/sys/kernel/random/boot_id && exec "$@"',
                         str(boot_file), *map(str, argv)]


@pytest.mark.skipif(os.geteuid() != 0 or UNSHARE is None, reason="a mount namespace needs root and unshare")
@pytest.mark.parametrize("lost,torn", [
    (["sold.dat", "players.dat", "tickleft.dat"], False),  # none of the saves' writes reached the disk
    ([], False),                                           # all of them did
    (["players.dat", "tickleft.dat"], False),              # the tickets did, the records did not
    (["sold.dat"], True),                                  # and a fourth save's record was cut short
], ids=["none", "all", "tickets-only", "record-cut-short"])
def test_after_a_power_cut_every_save_that_said_goodbye_is_there(tmp_path, lost, torn):
    """Three callers save and are told goodbye; the power goes: the saves' writes to the
    files, never synced, may be lost in any part, while the journal's records, synced
    before each goodbye, are there. The first program of the next boot brings every
    ticket back; a record cut short (its caller never got the goodbye) is dropped."""
    path = tmp_path / "round"
    path.mkdir()
    door = Round(path, total=TOTAL, left=TOTAL - len(OLD_SOLD), per_player=10, players=OLD_PLAYERS,
                 sold=ticket_lines(OLD_SOLD))
    door.caller()
    durable = {name: door.file(name) for name in ("sold.dat", "players.dat", "tickleft.dat")}
    saved = []
    for name in ("JOHN DOE", "NEW CALLER", "MARY"):
        codes, rc = visit(door, name, 2, lambda argv: argv)
        assert rc == 0 and len(codes) == 2
        saved += [(name.encode(), c.encode()) for c in codes]
    whole = {name: door.file(name) for name in durable}
    for name in lost:
        (path / name).write_bytes(durable[name])
    if torn:
        made = journal(write("sold.dat", b'"CY","LOST1"\r\n', offset=len(whole["sold.dat"])),
                       generation=door.file("raffle.jnl").split(b"\n")[1].split(b" ")[1].decode())
        with open(path / "raffle.jnl", "ab") as f:
            f.write(made[:len(made) // 2])
    (tmp_path / "boot_id").write_text("11111111-2222-3333-4444-555555555555\n")
    status = command(path, "status", wrap=in_another_boot(tmp_path / "boot_id"))
    assert status.rc == 0, status.err
    assert {name: door.file(name) for name in durable} == whole
    assert round_invariant(path, TOTAL) == [tuple(t.encode() for t in s) for s in OLD_SOLD] + saved
    assert not (path / "raffle.jnl").exists()
    assert left_over(path) == []


# -- the draw and the reset -----------------------------------------------------------------

DRAW_SOLD = [("ANN", "AAAA1"), ("BOB", "BBBB2"), ("CY", "CCCC3"), ("ANN", "AAAA4"), ("DEE", "DDDD5")]
DRAW_PLAYERS = record("ANN", "05-01-2024", 2, 1) + record("BOB", "05-01-2024", 1, 1) + \
    record("CY", "05-01-2024", 1, 1) + record("DEE", "05-01-2024", 1, 1)
OLD_LOG = crlf("=" * 63, "ANN enter the game on 05-01-2024 at 11:00:00.", "Logon from NODE:  1 ")


def draw_round(path):
    path.mkdir()
    (path / "bull").mkdir()
    (path / "sysop.cfg").write_bytes(sysop_cfg(total="500", color="bull/color.ans", mono="bull/mono.asc"))
    (path / "sold.dat").write_bytes(sold_dat(DRAW_SOLD))
    (path / "players.dat").write_bytes(DRAW_PLAYERS)
    (path / "tickleft.dat").write_bytes(b"495\r\n")
    (path / "winner.dat").write_bytes(crlf(*['"Nobody","NO Ticket"'] * 3))
    (path / "raffle.log").write_bytes(OLD_LOG)
    (path / "tempwin.dat").write_bytes(b"")
    (path / "bull" / "color.ans").write_bytes(b"old colour bulletin")
    (path / "bull" / "mono.asc").write_bytes(b"old plain bulletin")
    # The standings page, rewritten in the same commit.
    (path / "web").mkdir()
    (path / "standings.cfg").write_bytes(crlf("web/index.html"))
    (path / "web" / "index.html").write_bytes(b"old page")


def contents(path):
    """The round's files (the journal's leftovers are left_over's to tell)."""
    return {str(p.relative_to(path)): p.read_bytes() for p in sorted(path.rglob("*"))
            if p.is_file() and p.name not in ("raffle.lck", "raffle.jnl")}


def draw_whole(before, after):
    """The draw recorded in full: winners of the round, the files of a new round."""
    winners = re.findall(rb'"([^"]*)","([^"]*)"\r\n', after["winner.dat"])
    assert len(winners) == 3 and set(winners) <= {(n.encode(), c.encode()) for n, c in DRAW_SOLD}
    names = [w[0] for w in winners]
    assert (after["sold.dat"], after["players.dat"], after["tempwin.dat"], after["tickleft.dat"]) == \
        (b"", b"", b"", b"500\r\n")
    assert after["raffle.log"] == OLD_LOG + b"****  Prizes Winners Were Picked!\r\n****  DATE: 05-01-2024\r\n" + \
        b"".join(b"****  %s: %s\r\n" % (p, n) for p, n in zip([b"1st", b"2nd", b"3rd"], names))
    for bulletin in ("bull/color.ans", "bull/mono.asc"):
        assert all(n in after[bulletin] for n in names), bulletin
    page = after["web/index.html"]
    assert all(b'<span class="winner">%s</span>' % n in page for n in names) and page.endswith(b"</html>\n")
    assert set(after) == set(before)


@pytest.mark.parametrize("kind", JOURNALS[:2])
@pytest.mark.parametrize("words", [["draw"], ["reset"]], ids=["draw", "reset"])
def test_a_kill_at_any_step_of_the_draw_or_the_reset_leaves_the_round_all_old_or_all_new(tmp_path, words, kind):
    def run_once(call, n):
        path = tmp_path / ("%s-%d" % (call, n))
        draw_round(path)
        begin_journal(path, kind, b"495\r\n", DRAW_PLAYERS)
        before = contents(path)
        run = command(path, *words, wrap=killed_at(call, n))
        status = command(path, "status")
        assert status.rc == 0, status.err
        after = contents(path)
        assert left_over(path) == [], "%s %d" % (call, n)
        if after == before:
            assert run.rc != 0, "%s %d: a run that got through changed nothing" % (call, n)
        elif words == ["draw"]:
            draw_whole(before, after)
            assert command_winners(status.out) == [(a.decode(), b.decode()) for a, b in
                                                   re.findall(rb'"([^"]*)","([^"]*)"\r\n', after["winner.dat"])]
        else:
            page = after.pop("web/index.html")
            assert b"<dt>Tickets left</dt><dd>0</dd>" in page and page.endswith(b"</html>\n"), "%s %d" % (call, n)
            before.pop("web/index.html")
            assert after == {**before, "raffle.log": b"", "tempwin.dat": b"", "players.dat": b"",
                             "sold.dat": b"", "tickleft.dat": b"0\r\n",
                             "winner.dat": crlf(*['"Nobody","NO Ticket"'] * 3)}, "%s %d" % (call, n)
        return run.rc == 0

    # write too: the journal and the staged files are written with it (drawdesk prints
    # only once the change is made).
    assert sweep(CHANGES + ["write"], run_once) > 8, "the change was never stopped in the middle"


# -- a round of 10^5 callers under random kills ------------------------------------------------

BIG = 100_000


def big_round(path):
    """10^5 callers holding a ticket each; 10^6 tickets in the round."""
    path.mkdir()
    door = Round(path, total=BIG * 10, left=BIG * 9, per_player=5, entries=1000, lock="12-31-2031",
                 players=b"".join(record("CALLER %06d" % n, TODAY, 1, 1) for n in range(BIG)),
                 sold=b"".join(b'"CALLER %06d","ABCD%d"\r\n' % (n, n % 30000) for n in range(BIG)))
    return door


def visit(door, name, tickets, wrap):
    """A visit of `name` taking `tickets` and quitting, maybe stopped; its codes and the
    door's exit code."""
    door.write_door_sys("node1/door.sys", name=name, node=1)
    with Door(door, wrap([RAFFLE, door.path / "node1/raffle.cfg"])) as d:
        d.wait_for("Select [C]olor or [M]ono")
        d.type("c")
        d.wait_until(lambda: "Press (ENTER) to Continue" in d.caller.text(), "the title")
        refused = "there are no tickets left" in d.caller.text()
        d.type("\r")
        codes = []
        if not refused:
            d.wait_for("Tickets left in this round")
            wait_quiet(d)
            codes = [take_ticket(d) for _ in range(tickets)]
            d.type("q")
            d.wait_until(lambda: d.proc.poll() is not None or "Thanks for playing" in d.caller.text(),
                         "the goodbye or the kill")
            if d.proc.poll() is None:
                d.type("\r")
        rc = d.wait_exit()
    return codes, rc


def test_a_round_of_a_hundred_thousand_callers_under_random_kills(tmp_path):
    """Visits of known and new callers, a draw and a reset, each run whole or stopped at a
    random step: after every one the round holds together."""
    rng = random.Random(2031)
    door = big_round(tmp_path / "round")
    door.caller()
    start = BIG * 10  # the round's tickets: sold + left

    def maybe_killed():
        if rng.random() < 0.5:
            return lambda argv: argv
        return killed_at(rng.choice(["pwrite64", "ftruncate", "fsync", "rename", "unlink"]), rng.randint(1, 5))

    def holds(step):
        round_invariant(door.path, start)
        assert left_over(door.path) == [], step

    steps = ["visit"] * 16 + ["draw"] + ["visit"] * 8 + ["reset"] + ["visit"] * 3
    kinds = collections.Counter()
    for step in steps:
        if step == "visit":
            before = door.file("sold.dat")
            name = "CALLER %06d" % rng.randrange(BIG) if rng.random() < 0.7 else "NEW CALLER %d" % rng.randrange(99)
            codes, rc = visit(door, name, rng.randint(1, 2), maybe_killed())
            kinds["visit stopped" if rc != 0 else "visit whole"] += 1
            status = command(door.path, "status")
            assert status.rc == 0, status.err
            after = door.file("sold.dat")
            # The visit's tickets all, or none.
            added = after[len(before):] if after.startswith(before) else None
            assert added in (b"", b"".join(b'"%s","%s"\r\n' % (name.encode(), c.encode()) for c in codes)), step
            kinds["visit saved" if added else "visit not saved"] += 1
            holds(step)
            continue
        # The sysop runs it again until it is made; the last try is not stopped.
        for attempt in range(4):
            run = command(door.path, step, wrap=maybe_killed() if attempt < 3 else (lambda argv: argv))
            status = command(door.path, "status")
            assert status.rc == 0, status.err
            made = door.file("sold.dat") == b""  # the round had tickets sold: only the change empties it
            if made:
                start = BIG * 10 if step == "draw" else 0
            kinds["%s %s" % (step, "made" if made else "not made")] += 1
            assert made or run.rc != 0, step
            holds(step)
            if made:
                break
    print(dict(kinds))
    assert kinds["visit saved"] > 0 and kinds["visit not saved"] > 0 and kinds["visit stopped"] > 3 and kinds["draw made"] == 1
