"""The league over Debian's binkd, set up word for word as docs/league-binkd.md says (its
`e2e:` blocks, with /bbs/ under a folder of each board's own and the hub's host name its
address): a hub and two members in network namespaces, each with its own binkd. The mailer's
printed lines are the page's, both ends of a link make the same session password, and the
self-test tells each way a link fails: a refused session, a hub that is down, a stale .bsy."""

import os
import re
import subprocess
import time
from pathlib import Path

import pytest

from binkd_net import BINKD, Net, run, wait_until
from doc_blocks import doc_blocks
from drawdesk_harness import DRAWDESK, command_env

DOC = doc_blocks("league-binkd.md")
SETUP = Path(__file__).resolve().parents[2] / "tools" / "setup-demo.sh"
HOSTILE = "<script>alert(1)</script>"


def keygen(path):
    """A board key file as drawdesk keeps it ("raffle board key 1", the secret key's 128 hex
    digits), made with openssl; returns the public key's hex."""
    der = subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-outform", "DER"], capture_output=True,
                         check=True, timeout=30).stdout
    pub = subprocess.run(["openssl", "pkey", "-inform", "DER", "-pubout", "-outform", "DER"], input=der,
                         capture_output=True, check=True, timeout=30).stdout
    seed, public = der[-32:], pub[-32:]
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    os.write(fd, b"raffle board key 1\n" + (seed + public).hex().encode() + b"\n")
    os.close(fd)
    return public.hex()


class Board:
    def __init__(self, net, name, root):
        self.net, self.name, self.root = net, name, root
        self.door = root / "bbs" / "doors" / "raffle"
        for d in ("bbs/doors", "bbs/binkd/outbound", "bbs/binkd/inbound", "bbs/binkd/insecure"):
            (root / d).mkdir(parents=True, exist_ok=True)
        subprocess.run([str(SETUP), str(self.door)], check=True, capture_output=True, timeout=30)
        self.key = keygen(self.door / "board.key")

    def local(self, text):
        """The page's text for this board: its /bbs/ folder, the hub's address on its link,
        the programs of this build; a member's names for m2."""
        if self.name == "m2":
            text = text.replace("m1", "m2").replace("1:100/2", "1:100/3")
        member = self.name if self.name != "hub" else "m1"
        return (text.replace("/bbs/", f"{self.root}/bbs/")
                .replace("hub.example.org", self.net.address("hub", member))
                .replace("/usr/bin/drawdesk", str(DRAWDESK)).replace("/usr/sbin/binkd", BINKD))

    def folder(self, path):
        path = self.root / "bbs" / path
        path.mkdir(parents=True, exist_ok=True)
        return path

    def drawdesk(self, *words, timeout=60):
        return run(self.net.in_ns(self.name, [str(DRAWDESK), "--dir", str(self.door), *words]), check=False,
                   timeout=timeout, env=command_env())

    @property
    def log(self):
        return self.root / "bbs" / "binkd" / "binkd.log"


def league_cfg(board, links):
    """league.cfg as drawdesk's league commands leave it, then the page's mailer lines."""
    role = "hub" if board.name == "hub" else "member"
    lines = ["raffle league 1", "league raffnet", f"board {board.name}", f"role {role}"]
    for other in links:
        lines += [f"{'member' if role == 'hub' else 'hub'} {other.name} {other.key}",
                  f"inbound {other.name} {board.folder('league/in/' + other.name)}",
                  f"outbound {other.name} {board.folder('league/out/' + other.name)}"]
    extra = board.local(DOC["hub league.cfg" if role == "hub" else "member league.cfg"])
    if role == "hub":
        extra += "mail m2 1:100/3\n"
    (board.door / "league.cfg").write_text("\n".join(lines) + "\n" + extra)


@pytest.fixture
def league(tmp_path):
    with Net(["hub", "m1", "m2"]) as net:
        boards = {n: Board(net, n, tmp_path / n) for n in ("hub", "m1", "m2")}
        hub, m1, m2 = boards["hub"], boards["m1"], boards["m2"]
        league_cfg(hub, [m1, m2])
        league_cfg(m1, [hub])
        league_cfg(m2, [hub])
        for b in boards.values():
            (b.root / "bbs" / "binkd" / "binkd.cfg").write_text(b.local(DOC[("hub" if b is hub else "member") + " binkd.cfg"]))
            printed = b.drawdesk("league", "mailer")
            assert printed.returncode == 0, printed.stderr.decode()
            (b.root / "bbs" / "binkd" / "league.inc").write_bytes(printed.stdout)
        started = run(net.in_ns("hub", hub.local(DOC["hub start"]).split()))
        pid_file = hub.root / "bbs" / "binkd" / "binkd.pid"
        try:
            wait_until("the hub's binkd listening", lambda: hub.log.exists() and "listen on" in hub.log.read_text())
            yield net, hub, m1, m2
        finally:
            # The daemon the page's line started, stopped by the process id it wrote.
            if pid_file.exists():
                pid = int(pid_file.read_text().split()[0])
                os.kill(pid, 15)
                wait_until("the hub's binkd gone", lambda: not os.path.exists(f"/proc/{pid}"))
        assert started.returncode == 0


def password_of(printed, address):
    line = next(l for l in printed.splitlines() if l.startswith(f"node {address} "))
    return line.split()[4]


def test_printed_lines_are_the_pages_and_both_ends_share_the_password(league):
    net, hub, m1, m2 = league
    at_hub = (hub.root / "bbs" / "binkd" / "league.inc").read_text()
    at_m1 = (m1.root / "bbs" / "binkd" / "league.inc").read_text()
    at_m2 = (m2.root / "bbs" / "binkd" / "league.inc").read_text()
    pw1, pw2 = password_of(at_hub, "1:100/2"), password_of(at_hub, "1:100/3")
    assert pw1 == password_of(at_m1, "1:100/1") and pw2 == password_of(at_m2, "1:100/1") and pw1 != pw2
    assert at_m1 == m1.local(DOC["member mailer"]).replace("PASSWORD", pw1)
    # The hub's lines for m1 are the page's; m2's node and exec lines follow them the same way.
    page = hub.local(DOC["hub mailer"]).replace("PASSWORD", pw1)
    for line in page.splitlines():
        assert line in at_hub.splitlines(), line


def test_self_test_tells_a_refused_session_a_hub_down_and_a_stale_busy_flag(league):
    net, hub, m1, m2 = league
    # m2's key at the hub is not m2's own: the two ends make different passwords.
    cfg = hub.door / "league.cfg"
    cfg.write_text(cfg.read_text().replace(m2.key, keygen(hub.root / "stray.key")))
    printed = hub.drawdesk("league", "mailer")
    (hub.root / "bbs" / "binkd" / "league.inc").write_bytes(printed.stdout)
    os.kill(int((hub.root / "bbs" / "binkd" / "binkd.pid").read_text().split()[0]), 1)  # SIGHUP: read it again
    r = m2.drawdesk("league", "mailer", "--test", "--wait", "2")
    assert r.returncode == 2, r.stderr.decode()
    out = r.stdout.decode()
    assert out.startswith("self-test: the hub refused the session: wrong password (binkd's log: "), out
    assert "Bad password" in out
    assert os.listdir(m2.folder("league/out/hub")) == [], "the unsent ping is taken back"

    # The member's link down: the ping never leaves.
    net.link("m1", up=False)
    r = m1.drawdesk("league", "mailer", "--test", "--wait", "1")
    assert r.returncode == 2
    assert r.stdout.decode().startswith("self-test: the ping was never sent: binkd did not reach hub (binkd's log: ")
    net.link("m1", up=True)

    # A .bsy two hours old: binkd polls nobody, silently; the self-test names the flag.
    busy = m1.root / "bbs" / "binkd" / "outbound" / "00640001.bsy"
    busy.write_text("4242\n")
    old = time.time() - 7200
    os.utime(busy, (old, old))
    r = m1.drawdesk("league", "mailer", "--test", "--wait", "1")
    out = r.stdout.decode().splitlines()
    assert r.returncode == 2
    assert out[0] == (f"warning: binkd busy flag {busy} is 120 minutes old: a session was cut short, and binkd "
                      "polls nobody of that address until it is removed")
    assert out[1].startswith("self-test: the ping was never sent: binkd did not reach hub"), out


def test_self_test_answered_through_the_exec_hook_and_a_wrong_key_told(league):
    """The ping goes with the member's poll, the hub's binkd runs the exchange (its exec
    line), which answers; the member's next poll brings the pong, checked with the hub's key.
    With another key for the hub in league.cfg (binkd's lines printed before), the pong comes
    but does not check: the self-test says so."""
    net, hub, m1, m2 = league
    r = m1.drawdesk("league", "mailer", "--test", "--wait", "20")
    out = r.stdout.decode()
    assert r.returncode == 0, (out, r.stderr.decode(), hub.log.read_text()[-3000:])
    assert out.startswith("self-test: the hub answered: its pong checked with the hub's key ("), out
    assert os.listdir(m1.folder("league/in/hub")) == [] and os.listdir(hub.folder("league/in/m1")) == []

    cfg = m1.door / "league.cfg"
    cfg.write_text(cfg.read_text().replace(hub.key, keygen(m1.root / "stray.key")))
    r = m1.drawdesk("league", "mailer", "--test", "--wait", "20")
    assert r.returncode == 2
    assert r.stdout.decode() == ("self-test: wrong key: a pong came back, but its signature does not check with the "
                                 "key league.cfg gives for hub (the hub line)\n")


# ---- a whole league round over binkd ------------------------------------------------------

from datetime import datetime, timedelta  # noqa: E402

from browser import render_dom  # noqa: E402
from league_sim import SELLER  # noqa: E402
from visit_harness import MENU_MARK, Round, enter, quit_visit, take_ticket, wait_quiet  # noqa: E402

T0 = datetime(2031, 6, 14, 12, 0, 0)
CLOSE = T0 + timedelta(hours=1)


def stamp(t):
    return t.strftime("%Y-%m-%d %H:%M:%S")


def at(t):
    return dict(command_env(), TZ="UTC", LINTEL_CLOCK_START=stamp(t))


class RoundBoard(Board):
    """A board set up with drawdesk's own league commands and the page's mailer lines."""

    def __init__(self, net, name, root):
        self.net, self.name, self.root = net, name, root
        self.door = root / "bbs" / "doors" / "raffle"
        for d in ("bbs/doors", "bbs/binkd/outbound", "bbs/binkd/inbound", "bbs/binkd/insecure", "bbs/web"):
            (root / d).mkdir(parents=True, exist_ok=True)
        subprocess.run([str(SETUP), str(self.door)], check=True, capture_output=True, timeout=30)
        (self.door / "standings.cfg").write_text(f"{root}/bbs/web/index.html\r\n")
        self.key = self.run(T0, "league", "keygen").split()[-1]

    def run(self, t, *words, check=True):
        done = subprocess.run(self.net.in_ns(self.name, [str(DRAWDESK), "--dir", str(self.door), *words]),
                              capture_output=True, timeout=120, env=at(t))
        out = done.stdout.decode("latin-1")
        assert not check or done.returncode == 0, f"{self.name}: {words}: {done.returncode} {out} {done.stderr}"
        return out

    def sell(self, t, *sales):
        args = [str(x) for s in sales for x in s]
        done = subprocess.run([str(SELLER), *args], cwd=self.door, env=at(t), capture_output=True, timeout=60)
        assert done.returncode == 0, done.stderr

    def cron_run(self, t, block, what):
        """The page's cron line of `block` whose command ends with `what`, run as cron would
        (its five time fields left out) at `t`: the finished process."""
        line = next(l for l in self.local(DOC[block]).splitlines() if l.endswith(" " + what))
        return subprocess.run(self.net.in_ns(self.name, line.split()[5:]), capture_output=True, timeout=120, env=at(t))

    def cron(self, t, block, what, check=True):
        """cron_run's standard output, its exit status checked unless `check` is false."""
        done = self.cron_run(t, block, what)
        out = done.stdout.decode("latin-1")
        assert not check or done.returncode == 0, f"{self.name}: {line}: {done.returncode} {out} {done.stderr}"
        return out

    def status(self, t):
        return dict(line.split(": ", 1) for line in self.run(t, "league", "status").splitlines() if ": " in line)


def exchanges(t, members, hub=None, times=2):
    """What cron runs at `t`, `times` over: each member's exchange, then the hub's."""
    for _ in range(times):
        for m in members:
            m.cron(t, "member cron", "league exchange")
        if hub:
            hub.cron(t, "hub cron", "league exchange")


def start_binkd(hub, t):
    """The hub's binkd as the page starts it, its exec hook's exchange on the clock `t`."""
    pid_file = hub.root / "bbs" / "binkd" / "binkd.pid"
    mark = len(hub.log.read_text()) if hub.log.exists() else 0
    subprocess.run(hub.net.in_ns("hub", hub.local(DOC["hub start"]).split()), env=at(t), check=True, timeout=30)
    try:
        wait_until("the hub's binkd listening", lambda: "listen on" in hub.log.read_text()[mark:])
    except AssertionError:
        if pid_file.exists():  # the daemon the line started, stopped by the id it wrote
            os.kill(int(pid_file.read_text().split()[0]), 15)
        raise
    return int(pid_file.read_text().split()[0])


def stop_binkd(pid):
    os.kill(pid, 15)
    wait_until("the hub's binkd gone", lambda: not os.path.exists(f"/proc/{pid}"))


def set_up_round(net, tmp_path):
    """Three boards set up with drawdesk's league commands and the page's lines."""
    hub, m1, m2 = (RoundBoard(net, n, tmp_path / n) for n in ("hub", "m1", "m2"))
    hub.run(T0, "league", "create", "raffnet", "hub")
    for m in (m1, m2):
        hub.run(T0, "league", "add", m.name, m.key, str(hub.folder(f"league/in/{m.name}")),
                str(hub.folder(f"league/out/{m.name}")))
        m.run(T0, "league", "join", "raffnet", m.name, "hub", hub.key, str(m.folder("league/in/hub")),
              str(m.folder("league/out/hub")))
    with open(hub.door / "league.cfg", "a") as f:
        f.write(hub.local(DOC["hub league.cfg"]) + "mail m2 1:100/3\n")
    for m in (m1, m2):
        with open(m.door / "league.cfg", "a") as f:
            f.write(m.local(DOC["member league.cfg"]))
    for b in (hub, m1, m2):
        (b.root / "bbs" / "binkd" / "binkd.cfg").write_text(b.local(DOC[("hub" if b is hub else "member") + " binkd.cfg"]))
        (b.root / "bbs" / "binkd" / "league.inc").write_text(b.run(T0, "league", "mailer"))
    return hub, m1, m2


def test_a_league_round_over_binkd_from_open_to_every_board_holding_the_result(tmp_path):
    """Set up with drawdesk's league commands and the page's lines; a round opened, sales on
    every board, members' exchanges from cron (each polls the hub, league.cfg's poll line),
    the hub's exchange run by binkd's exec hook and by cron, the close, the finals, the draw,
    the result: every board holds the same checked winners, the hub counted every ticket
    once, and each board's standings page, L screen and both bulletins show them; every
    member's page lists every board's count as the hub counted it, before the close and
    after the draw."""
    with Net(["hub", "m1", "m2"]) as net:
        hub, m1, m2 = set_up_round(net, tmp_path)
        pid = start_binkd(hub, T0)
        try:
            assert m1.run(T0, "league", "mailer", "--test", "--wait", "20").startswith("self-test: the hub answered")

            hub.run(T0, "league", "open", "300", "5", stamp(CLOSE))
            t = T0 + timedelta(minutes=1)
            exchanges(t, (m1, m2))
            assert m1.status(t)["state"] == "open" and m2.status(t)["state"] == "open"
            # A caller's real visit on every board, over a pty: tickets from the board's block.
            doors = {b.name: Round(b.door, left=0) for b in (hub, m1, m2)}
            for name, caller, count in (("m1", "EVE", 2), ("m2", "FAY", 1), ("hub", "GUS", 1)):
                with doors[name].start(caller, env={"TZ": "UTC"}, clock=stamp(t)) as d:
                    enter(d)
                    for _ in range(count):
                        take_ticket(d)
                    quit_visit(d)
            m1.sell(t, (HOSTILE, 3), ("ANN LEE", 2))
            m2.sell(t, ("BOB", 4))
            hub.sell(t, ("CY", 3))
            t += timedelta(minutes=5)
            exchanges(t, (m1, m2), hub)
            # Before the close: each member's page lists every board's count as the hub counted it.
            before = counted(hub, t)
            assert before == {"hub": 4, "m1": 7, "m2": 5}, before
            for m in (m1, m2):
                assert counts_shown(render_dom(m.root / "bbs" / "web" / "index.html", tmp_path)) == before, m.name
            stop_binkd(pid)
            t = CLOSE + timedelta(minutes=1)
            pid = start_binkd(hub, t)
            for _ in range(3):
                for m in (m1, m2):
                    m.cron(t, "member cron", "league exchange")
                hub.cron(t, "hub cron", "league exchange")
                if hub.cron(t, "hub cron", "league draw", check=False).find("tickets drawn from: ") >= 0:
                    break
            status = hub.status(t)
            assert status["last result"] == "round 1", status
            exchanges(t + timedelta(minutes=2), (m1, m2))
            hub.cron(t, "hub cron", "page")
        finally:
            stop_binkd(pid)

        t += timedelta(minutes=3)
        results = {b.name: [v for k, v in sorted(b.status(t).items()) if k.startswith("winner ")] for b in (hub, m1, m2)}
        assert results["hub"] and results["m1"] == results["hub"] and results["m2"] == results["hub"], results
        assert counted(hub, t) == before, "every ticket counted once"
        # Every board's page: the league's winners with their boards, every board's row as the
        # hub counted it.
        for b in (hub, m1, m2):
            dom = render_dom(b.root / "bbs" / "web" / "index.html", tmp_path)
            assert dom.all("script") == []
            shown = [f"{w} ({f[3:]}) {c[7:]}" for w, f, c in zip(dom.texts("winner"), dom.texts("from"), dom.texts("code"))]
            assert shown == results["hub"], (b.name, shown)
            assert counts_shown(dom) == before, b.name
        # The next round opens (between rounds the door lets nobody in); every board's callers
        # see the last one's winners with their boards at L; both bulletins sysop.cfg names hold
        # them on every board.
        callers = {"hub": "GUS", "m1": "EVE", "m2": "FAY"}
        pid = start_binkd(hub, t)
        try:
            hub.run(t, "league", "open", "300", "5", stamp(t + timedelta(days=1)))
            exchanges(t, (m1, m2))
        finally:
            stop_binkd(pid)
        for b in (hub, m1, m2):
            assert last_round_screen(doors[b.name], callers[b.name], t) == results["hub"], b.name
            assert bulletin_winners(b.door) == [w.rsplit(" ", 1)[0] for w in results["hub"]], b.name


def counts_shown(dom):
    """{board: tickets} of a standings page as the browser rendered it."""
    return {n: int(c) for n, c in zip(dom.texts("board"), dom.texts("sold"))}


def last_round_screen(door, caller, t):
    """A visit of `caller` to the door at `t`: the winners its L screen shows, as league
    status gives them (NAME (BOARD) CODE), once it has said which round they are of."""
    with door.start(caller, env={"TZ": "UTC"}, clock=stamp(t)) as d:
        enter(d)
        d.type("l")
        d.wait_for("Winners of the Last Round")
        d.wait_for("Press (ENTER) to Continue")
        assert d.caller.row(4).strip() == "League round 1"
        rows = [d.caller.row(r).strip() for r in (8, 14, 20)]
        d.type("\r")
        d.wait_for(MENU_MARK)
        wait_quiet(d)
        quit_visit(d)
    return [r.replace("Winner was: ", "").replace(" with ticket # ", " ") for r in rows]


def bulletin_winners(door):
    """The winners (NAME (BOARD)) of both bulletins sysop.cfg names, colour and plain, once
    each says it is of league round 1; the two must agree."""
    colour, plain = (door / "sysop.cfg").read_bytes().decode("cp437").splitlines()[2:4]
    found = []
    for name in (colour, plain):
        text = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", (door / name).read_bytes().decode("cp437"))
        assert "The WINNERS of league round 1 were:" in text, (name, text)
        found.append([l.split(" Prize Winner was: ")[1] for l in text.splitlines() if " Prize Winner was: " in l])
    assert found[0] == found[1], found
    return found[0]


def counted(hub, t):
    return {line.split()[1][:-1]: int(line.split()[2]) for line in hub.run(t, "league", "status").splitlines()
            if line.startswith("board ") and " counted" in line}


BULK = os.urandom(1 << 20)


def kill_mid_file(net, hub, m1):
    """m1's poll (league.cfg's poll line) killed, every process of it at once, while binkd
    sends a 1 MiB file to the hub at 1 Mbit/s (8 s): the hub holds its first bytes, m1's
    binkd outbound its .bsy and .csy."""
    (m1.folder("league/out/hub") / "bulk.dat").write_bytes(BULK)
    poll = next(l for l in m1.local(DOC["member league.cfg"]).splitlines() if l.startswith("poll "))
    inbox = hub.folder("league/in/m1")
    flags = m1.root / "bbs" / "binkd" / "outbound"
    net.slow("m1", "1mbit")
    session = subprocess.Popen(net.in_ns("m1", poll.split()[1:]), start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_until("m1's session mid-file", lambda: {"00640001.bsy", "00640001.csy"} <= set(os.listdir(flags)) and any(
            p.suffix == ".dt" and p.stat().st_size > 0 for p in inbox.iterdir()))
    finally:
        os.killpg(session.pid, 9)
        session.wait()
        net.slow("m1", None)
    wait_until("the hub's session end", lambda: "receiving of bulk.dat interrupted" in hub.log.read_text())
    cut = [p.stat().st_size for p in inbox.iterdir() if p.suffix == ".dt"]
    assert "bulk.dat" not in os.listdir(inbox) and cut and 0 < max(cut) < len(BULK), cut


def test_a_round_over_binkd_with_faults(tmp_path):
    """The same round with faults: a wrong password on m2's link for a while, a packet forged
    in the name of m2 dropped in the hub's box, a packet of m1 delivered again after the hub
    took it, a poll of m1 killed mid-file (its .bsy and .csy left behind: later polls do
    nothing until the sysop removes them), and m1 down across the close. Nothing is counted
    twice or lost that reached the hub, every board ends with the same winners, and every
    fault is told: the self-test, binkd's and the league's logs, the exchange's warning."""
    with Net(["hub", "m1", "m2"]) as net:
        hub, m1, m2 = set_up_round(net, tmp_path)
        inc = hub.root / "bbs" / "binkd" / "league.inc"
        good = inc.read_text()
        pw2 = password_of(good, "1:100/3")
        inc.write_text(good.replace(pw2, "notthepassword"))
        pid = start_binkd(hub, T0)
        try:
            hub.run(T0, "league", "open", "300", "5", stamp(CLOSE))
            t = T0 + timedelta(minutes=1)
            out = m2.run(t, "league", "mailer", "--test", "--wait", "1", check=False)
            assert out.startswith("self-test: the hub refused the session: wrong password (binkd's log: "), out
            assert "Bad password" in out.splitlines()[0] and "incorrect password" in hub.log.read_text()
            exchanges(t, (m1, m2))
            assert m1.status(t)["state"] == "open" and m2.status(t)["round"] == "0", "m2 refused, m1 not"
            inc.write_text(good)
            os.kill(pid, 1)  # binkd reads its configuration again
            wait_until("binkd's reload", lambda: m2.run(t, "league", "mailer", "--test", "--wait", "5",
                                                         check=False).startswith("self-test: the hub answered"))
            for _ in range(2):
                m2.cron(t, "member cron", "league exchange")
            assert m2.status(t)["state"] == "open"

            m1.sell(t, ("ANN LEE", 3))
            m2.sell(t, ("BOB", 4))
            hub.sell(t, ("CY", 2))
            t += timedelta(minutes=5)
            m1.cron(t, "member cron", "league exchange")
            kept = sorted((m1.door / "leaguesent").rglob("*"))
            again = next(p.read_bytes() for p in reversed(kept) if p.is_file())
            exchanges(t, (m1, m2), hub)
            before = counted(hub, t)
            assert before == {"hub": 2, "m1": 3, "m2": 4}, before

            # A copy of a packet the hub has taken, sent again; a forgery in m2's name.
            (m1.folder("league/out/hub") / "again.lpk").write_bytes(again)
            forged = again.replace(b"from m1\n", b"from m2\n")
            (hub.folder("league/in/m2") / "forged.lpk").write_bytes(forged)
            m1.cron(t, "member cron", "league exchange")
            hub.cron(t, "hub cron", "league exchange")
            assert counted(hub, t) == before
            log = (hub.door / "league.log").read_text()
            assert "refused " + str(hub.folder("league/in/m2") / "forged.lpk") + ": " in log, log
            assert (hub.door / "leaguerefused" / "forged.lpk").read_bytes() == forged
            seq = again.split(b"\nseq ")[1].split(b"\n")[0].decode()
            assert (f"dropped {hub.folder('league/in/m1') / 'again.lpk'}: a copy of seq {seq} of m1 (round 1), "
                    "taken before") in log, log
            assert os.listdir(hub.folder("league/in/m1")) == []

            # A session of m1 killed mid-file: a file too big to go in one block, sent over a link
            # slowed to 1 Mbit/s, and the poll's binkd killed once the hub has its first bytes.
            kill_mid_file(net, hub, m1)
            m1.sell(t, ("DEE", 2))
            assert os.listdir(m1.folder("league/out/hub")) == ["bulk.dat"], "binkd sent nothing whole"
            mark = len(m1.log.read_text())
            quiet = m1.cron_run(t, "member cron", "league exchange")
            said = m1.log.read_text()[mark:]
            assert "the queue is empty, quitting" in said and ".bsy" not in said and "sending" not in said, said
            assert quiet.returncode == 0 and quiet.stderr == b"", quiet.stderr
            assert counted(hub, t) == before, "the poll went nowhere, silently"
            box = sorted(os.listdir(m1.folder("league/out/hub")))
            assert len(box) == 2 and "bulk.dat" in box, "DEE's packet waits beside it"
            # Two hours on, the flags are older than busy-minutes: the exchange says so.
            flags = [m1.root / "bbs" / "binkd" / "outbound" / f"00640001.{x}" for x in ("bsy", "csy")]
            old = time.time() - 7200
            for f in flags:
                os.utime(f, (old, old))
            err = m1.cron_run(t, "member cron", "league exchange").stderr.decode()
            told = [f"warning: binkd busy flag {f} is 120 minutes old: a session was cut short, and binkd polls nobody "
                    "of that address until it is removed" for f in flags]
            assert err.splitlines() == ["drawdesk: " + w for w in told], err
            log = (m1.door / "league.log").read_text()
            assert all(w in log for w in told), log
            assert counted(hub, t) == before and sorted(os.listdir(m1.folder("league/out/hub"))) == box
            # The page's remedy: no binkd of the board runs, the flags go; the next poll sends all.
            assert net.pids("m1") == []
            for f in flags:
                f.unlink()
            m1.cron(t, "member cron", "league exchange")
            hub.cron(t, "hub cron", "league exchange")
            m1.cron(t, "member cron", "league exchange")
            assert counted(hub, t) == dict(before, m1=5), "DEE's tickets counted once"
            assert (hub.door / "leaguerefused" / "bulk.dat").read_bytes() == BULK, "the cut file came whole"
            assert f"refused {hub.folder('league/in/m1') / 'bulk.dat'}: " in (hub.door / "league.log").read_text()
            left = os.listdir(hub.folder("league/in/m1"))
            assert not [n for n in left if n == "bulk.dat" or n.endswith((".dt", ".hr"))], left
            assert "bulk.dat" not in os.listdir(m1.folder("league/out/hub"))
            m1.sell(t, ("FLO", 2))

            # m1 vanishes before the close and stays away past the grace: the hub draws without
            # its final; m1's later sales are void, and m1 gets the result when it is back.
            net.link("m1", up=False)
            stop_binkd(pid)
            t = CLOSE + timedelta(minutes=61)
            pid = start_binkd(hub, t)
            exchanges(t, (m2,), hub)
            assert "tickets drawn from: 11\n" in hub.cron(t, "hub cron", "league draw")
            m2.cron(t, "member cron", "league exchange")
            net.link("m1", up=True)
            for _ in range(2):
                m1.cron(t, "member cron", "league exchange")
        finally:
            stop_binkd(pid)
        winners = {b.name: [v for k, v in sorted(b.status(t).items()) if k.startswith("winner ")] for b in (hub, m1, m2)}
        assert winners["hub"] and winners["m1"] == winners["hub"] == winners["m2"], winners
        assert counted(hub, t) == {"hub": 2, "m1": 5, "m2": 4}, "m1's late tickets void, nothing counted twice"
        assert "m1's final is missing at the draw: drawn without its late sales" in (hub.door / "league.log").read_text()
        assert "2 ticket(s) of this board came too late for the draw of round 1" in (m1.door / "league.log").read_text()
        # m1 sold 7: 5 counted, FLO's 2 void (its callers are told), none lost.
        void = re.findall(rb'"([^"]*)","[^"]*"\r\n', (m1.door / "leaguevoid.dat").read_bytes())
        assert void == [b"FLO", b"FLO"], void
