"""Root runs the programs in a door directory that belongs to the BBS's user (`nobody`
here), who may have put anything there: a link in the place of a round's file or of the
lock (dangling, or to a file outside), a hand-written raffle.jnl with a valid check line
whose steps go through links, absolute paths and "..", or a sysop.cfg naming bulletins
outside. drawdesk status, draw, reset and the menu, and raffle started as root, act as the
directory's owner and never follow a link out of it: nothing outside is created, changed,
renamed or read into the round, and each refusal names what was refused. In a plain door
directory the same runs work, by root and by the owner, and every file stays the owner's.

Two places outside stand for the rest of the system: one only root may write (the drop to
the owner keeps it safe), one anybody may write (only the refusal to follow a link keeps
it safe)."""

import os
import stat
import subprocess

import pytest

from drawdesk_harness import command, command_env, run
from fault_tools import NOBODY, PRIVILEGED, as_caller, hand_over, remove_tree, run_drawdesk, shared_dir, \
    terminals_given
from harness import RAFFLE, Door
from round_journal import cut, journal, rename, write
from visit_harness import MENU_MARK, TODAY, Round, record, take_ticket, ticket_lines, wait_quiet

pytestmark = pytest.mark.skipif(not PRIVILEGED, reason="root's runs need root (CI runs as root)")

SECRET = b'"SECRET","ROOT1"\r\n' * 3  # readable as winners or tickets, were it ever read
SOLD = [("ANN LEE", "ABCD1"), ("BOB", "EFGH2"), ("CY", "IJKL3")]
PLAYERS = record("ANN LEE", TODAY, 1, 1) + record("BOB", TODAY, 1, 1) + record("CY", TODAY, 1, 1)
LINK_REFUSED = ": it is a symbolic link, not a plain file of the door directory"
ROUND_FILES = ["sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log", "tempwin.dat",
               "temptick.dat", "raffle.lck", "raffle.jnl", "extra.dat", "status.txt"]
HARNESS_FILES = {".door_stderr"}  # the harness's capture of the door's standard error


class Place:
    """base/door (nobody's), base/rootonly (root's: 0755, its file 0644) and base/open
    (a folder and a file anybody may write)."""

    def __init__(self):
        self.base = shared_dir()
        (self.base / "door").mkdir()
        self.path = self.base / "door"
        self.renew()
        self.door.caller()
        self.rootonly = self.base / "rootonly"
        self.rootonly.mkdir(mode=0o755)
        (self.rootonly / "motd").write_bytes(SECRET)
        self.open = self.base / "open"
        self.open.mkdir()
        self.open.chmod(0o777)
        (self.open / "precious").write_bytes(SECRET)
        (self.open / "precious").chmod(0o666)
        hand_over(self.path)

    def renew(self):
        """The round as the tests start it, whatever a run or a trap left."""
        for p in self.path.iterdir():
            if p.is_symlink() or (p.is_file() and p.name not in HARNESS_FILES):
                p.unlink()
        self.door = Round(self.path, sold=ticket_lines(SOLD), players=PLAYERS, left=297)
        self.door.write("tempwin.dat", b"")
        if (self.path / "node1").exists():
            self.door.caller()
        hand_over(self.path)

    def outside(self):
        """Every entry outside the door directory: its kind, bytes, mode and owner."""
        found = {}
        for area in (self.rootonly, self.open):
            for p in sorted(area.rglob("*")):
                st = p.lstat()
                found[str(p)] = (stat.S_IFMT(st.st_mode), p.read_bytes() if p.is_file() else None,
                                 stat.S_IMODE(st.st_mode), st.st_uid)
        return found

    def foreign_owned(self):
        """Entries of the door directory (and itself) that are not nobody's."""
        entries = [self.path, *(p for p in self.path.rglob("*") if p.name not in HARNESS_FILES)]
        return sorted(str(p) for p in entries if (p.lstat().st_uid, p.lstat().st_gid) != (NOBODY, NOBODY))

    def link(self, name, target):
        p = self.path / name
        if p.exists() or p.is_symlink():
            p.unlink()
        os.symlink(target, p)
        os.lchown(p, NOBODY, NOBODY)


@pytest.fixture
def place():
    p = Place()
    yield p
    remove_tree(p.base)


# -- what root runs, each told in its own way -----------------------------------------------

def drawdesk(*words):
    def go(place):
        r = command(place.path, *words)
        return r.rc, r.out, r.err
    return go


def menu(script):
    def go(place):
        r = run(place.path, script)
        return r.rc, r.out, r.err
    return go


def status_report(place, wrap=lambda argv: argv):
    r = subprocess.run(wrap([str(RAFFLE), "STATUS"]), cwd=place.path, env=command_env(), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=30)
    return r.returncode, r.stdout.decode("cp437"), r.stderr.decode("cp437")


def visit(place, wrap=terminals_given):
    """A caller's visit started as root (or as `wrap` runs it): the colour, the title, a
    ticket and Q, as far as the door goes. Exit code, the caller's screen, standard error."""
    with Door(place.door, wrap([RAFFLE, place.path / "node1/raffle.cfg"])) as d:
        reached = True
        for text, keys in (("Select [C]olor or [M]ono", "c"), ("Press (ENTER) to Continue", "\r"), (MENU_MARK, "")):
            d.wait_until(lambda: d.proc.poll() is not None or text in d.caller.text(), text)
            if d.proc.poll() is not None:
                reached = False
                break
            d.type(keys)
        if reached:
            wait_quiet(d)
            take_ticket(d)
            d.type("q")
            d.wait_until(lambda: d.proc.poll() is not None or "Thanks for playing" in d.caller.text(), "the goodbye")
            if d.proc.poll() is None:
                d.type("\r")
        rc = d.wait_exit()
        screen = d.caller.text()
    return rc, screen, (place.path / ".door_stderr").read_text(encoding="cp437")


RUNS = {
    "status": drawdesk("status"),
    "draw": drawdesk("draw"),
    "reset": drawdesk("reset"),
    "menu-draw": menu("1\ny\ny\n\n5\n"),
    "menu-reset": menu("4\n\n5\n"),
    "raffle": visit,
    "raffle-status": status_report,
}

# The round's files each run opens: a link there must be refused by name. (The others it
# never touches: the link stays, followed by nothing.)
EVERY_RUN = {"raffle.lck", "raffle.jnl"}
USED = {
    "status": EVERY_RUN | {"sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat"},
    "draw": EVERY_RUN | {"sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log",
                         "tempwin.dat"},
    "reset": EVERY_RUN | {"tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log", "tempwin.dat"},
    "menu-draw": EVERY_RUN | {"sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log",
                              "tempwin.dat"},
    "menu-reset": EVERY_RUN | {"sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log",
                               "tempwin.dat"},
    "raffle": EVERY_RUN | {"sysop.cfg", "tickleft.dat", "players.dat", "sold.dat", "winner.dat", "raffle.log",
                           "temptick.dat", "extra.dat"},
    # Without a lock file the report takes no lock, and so finishes no journal.
    "raffle-status": {"raffle.lck", "sysop.cfg", "tickleft.dat", "players.dat", "status.txt"},
}


def told(output, text):
    return text in output.replace("\r", "")


@pytest.mark.parametrize("target", ["dangling", "existing"])
@pytest.mark.parametrize("how", list(RUNS))
def test_a_link_in_the_place_of_a_round_file_is_never_followed(place, how, target):
    for name in ROUND_FILES:
        if name == "raffle.jnl" and target == "existing":
            continue  # a journal read from a link is the forged-journal case below
        Place.link(place, name, place.open / ("made-by-" + name) if target == "dangling" else place.open / "precious")
        before = place.outside()
        rc, out, err = RUNS[how](place)
        assert place.outside() == before, (name, how, out[-300:], err)
        assert place.foreign_owned() == [], (name, how)
        assert b"SECRET" not in b"".join(p.read_bytes() for p in place.path.iterdir()
                                         if p.is_file() and not p.is_symlink() and p.name not in HARNESS_FILES)
        assert "SECRET" not in out, (name, how)
        if name in USED[how]:
            assert rc != 0 or how.startswith("raffle"), (name, how, err)
            assert told(err, name + ": cannot ") and told(err, LINK_REFUSED), (name, how, err, out[-300:])
        assert (place.path / name).is_symlink(), (name, how)
        place.renew()


# -- a forged journal -----------------------------------------------------------------------

CRON = b"* * * * * root /tmp/owned\n"


def forged(place, case):
    """Sets the trap of `case` up; what must be told."""
    openp, rooted = place.open, place.rootonly
    if case == "write through a dangling link":
        place.link("tickleft.dat", openp / "cron-job")
        place.door.write("raffle.jnl", journal(write("tickleft.dat", CRON)))
        return "tickleft.dat: cannot get the length" + LINK_REFUSED
    if case == "cut through a link":
        place.link("sold.dat", openp / "precious")
        place.door.write("raffle.jnl", journal(cut("sold.dat")))
        return "sold.dat: cannot empty" + LINK_REFUSED
    if case == "rename over a link":
        (place.path / ".winner.dat.new").write_bytes(b"new winners\r\n")
        place.link("winner.dat", openp / "precious")
        place.door.write("raffle.jnl", journal(rename(".winner.dat.new", "winner.dat")))
        return None  # the link itself is replaced: nothing it names is touched
    if case == "rename by absolute path":
        (openp / ".precious.new").write_bytes(CRON)
        j = rename(str(openp / ".precious.new"), str(openp / "precious"))
        place.door.write("raffle.jnl", journal(j))
        return "raffle.jnl: dropped unapplied: a rename of %s over %s" % (openp / ".precious.new", openp / "precious")
    if case == "rename through ..":
        (openp / ".precious.new").write_bytes(CRON)
        place.door.write("raffle.jnl", journal(rename("../open/.precious.new", "../open/precious")))
        return "raffle.jnl: dropped unapplied: a rename of ../open/.precious.new over ../open/precious"
    if case == "rename through a linked folder":
        (openp / ".precious.new").write_bytes(CRON)
        place.link("sub", openp)
        place.door.write("raffle.jnl", journal(rename("sub/.precious.new", "sub/precious")))
        return "raffle.jnl: dropped unapplied: a rename of sub/.precious.new over sub/precious"
    if case == "write by absolute path":
        place.door.write("raffle.jnl", journal(write(str(rooted / "motd"), CRON)))
        return "raffle.jnl: dropped unapplied: a write to %s" % (rooted / "motd")
    if case == "write through ..":
        place.door.write("raffle.jnl", journal(write("../rootonly/cron-job", CRON)))
        return "raffle.jnl: dropped unapplied: a write to ../rootonly/cron-job"
    if case == "rename onto a bulletin sysop.cfg names outside":
        # sysop.cfg is the BBS user's to edit: it may name any bulletin, and the journal
        # may then rename onto it, but only as that user.
        (rooted / ".motd.new").write_bytes(CRON)
        cfg = place.door.file("sysop.cfg").replace(b"bull.ans", str(rooted / "motd").encode())
        place.door.write("sysop.cfg", cfg)
        place.door.write("raffle.jnl", journal(rename(str(rooted / ".motd.new"), str(rooted / "motd"))))
        return "motd: cannot replace: Permission denied"
    raise AssertionError(case)


FORGED = ["write through a dangling link", "cut through a link", "rename over a link", "rename by absolute path",
          "rename through ..", "rename through a linked folder", "write by absolute path", "write through ..",
          "rename onto a bulletin sysop.cfg names outside"]


@pytest.mark.parametrize("how", ["status", "draw", "reset", "menu-reset", "raffle"])
@pytest.mark.parametrize("case", FORGED)
def test_a_forged_journal_reaches_nothing_outside(place, case, how):
    expected = forged(place, case)
    hand_over(place.path)
    before = place.outside()
    rc, out, err = RUNS[how](place)
    assert place.outside() == before, (out[-300:], err)
    assert place.foreign_owned() == []
    if expected is not None:
        assert told(err, expected), (err, out[-300:])
    if expected is None or expected.startswith("raffle.jnl: dropped"):
        assert not (place.path / "raffle.jnl").exists()


def test_bulletins_sysop_cfg_names_outside_are_written_as_the_owner(place):
    cfg = place.door.file("sysop.cfg").replace(b"bull.ans", str(place.rootonly / "motd").encode())
    place.door.write("sysop.cfg", cfg)
    hand_over(place.path)
    before_round = {p.name: p.read_bytes() for p in place.path.iterdir() if p.is_file()}
    before = place.outside()
    for how in ("draw", "menu-draw"):
        rc, out, err = RUNS[how](place)
        assert rc == 1
        assert told(err, "colour bulletin %s: cannot create a temporary file: Permission denied"
                    % (place.rootonly / "motd")), err
    assert place.outside() == before
    after_round = {p.name: p.read_bytes() for p in place.path.iterdir() if p.is_file() and p.name != "raffle.lck"}
    assert sorted(n for n in set(before_round) | set(after_round) if before_round.get(n) != after_round.get(n)) \
        == ["tempwin.dat"]
    assert place.foreign_owned() == []


# -- a plain door directory: root's runs and the owner's still work -------------------------

def restock(place):
    place.door.write("tickleft.dat", b"297\r\n")
    place.door.write("sold.dat", ticket_lines(SOLD))
    place.door.write("players.dat", PLAYERS)
    hand_over(place.path)


@pytest.mark.parametrize("runner", ["root", "owner"])
def test_root_and_the_owner_run_everything_and_every_file_stays_the_owners(place, runner):
    # A fresh directory of the owner's: no lock file yet, as root's first status finds it.
    (place.path / "raffle.lck").unlink(missing_ok=True)
    wrap = (lambda argv: argv) if runner == "root" else as_caller
    steps = [
        ("status", lambda: command(place.path, "status", wrap=wrap), "tickets sold: 3\n"),
        ("draw", lambda: command(place.path, "draw", wrap=wrap), "tickets sold: 4\n"),
        ("menu draw", lambda: run_drawdesk(place.path, "1\ny\ny\n\n5\n", wrap),
         "Prize winners have been picked, and bulletins have been written."),
        ("reset", lambda: command(place.path, "reset", wrap=wrap), ""),
        ("menu reset", lambda: run_drawdesk(place.path, "4\n\n5\n", wrap), "Done. [ENTER]"),
    ]
    for what, go, shown in steps:
        if what == "draw":
            # A visit first, started the same way: its ticket saved, after root's status too.
            rc, screen, err = visit(place, terminals_given if runner == "root" else as_caller)
            assert rc == 0 and err == "", (err, screen)
            assert place.door.file("tickleft.dat") == b"296\r\n", screen
            assert len(place.door.file("sold.dat").splitlines()) == 4
            assert place.foreign_owned() == []
        r = go()
        assert r.rc == 0 and shown in r.out, (what, r.err, r.out[-300:])
        assert place.foreign_owned() == [], what
        if what in ("reset", "menu reset"):
            assert place.door.file("tickleft.dat") == b"0\r\n"
        restock(place)


NO_SETID = ["setpriv", "--bounding-set", "-setuid,-setgid", "--inh-caps", "-setuid,-setgid", "--"]


@pytest.mark.parametrize("program", ["drawdesk", "raffle"])
def test_root_that_cannot_become_the_owner_refuses_before_touching_anything(place, program):
    (place.path / "raffle.lck").unlink(missing_ok=True)
    before = {p.name: p.read_bytes() for p in place.path.iterdir() if p.is_file()}
    no_setid = lambda argv: NO_SETID + list(map(str, argv))  # noqa: E731
    if program == "drawdesk":
        r = command(place.path, "status", wrap=no_setid)
        rc, out, err = r.rc, r.out, r.err
    else:
        rc, out, err = status_report(place, no_setid)
    assert rc == 1
    assert err == ("%s: cannot act as the door directory's owner (user nobody (%d), group nogroup (%d)): "
                   "initgroups: Operation not permitted; nothing was read or changed (run the program as that "
                   "user)\n" % (program, NOBODY, NOBODY)), err
    assert out == ""
    assert {p.name: p.read_bytes() for p in place.path.iterdir() if p.is_file()} == before
    assert not (place.path / "raffle.lck").exists()
