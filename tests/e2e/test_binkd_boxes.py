"""How Debian's binkd really moves a link's files, which the league's exchange is built on:
three boards in network namespaces (a hub and two members behind it), per-link file boxes,
members polling the hub as cron does. Each test shows one behaviour the exchange relies on."""

import pytest

from binkd_net import Net, wait_until


@pytest.fixture
def net(tmp_path):
    with Net(["hub", "m1", "m2"]) as net:
        hub = net.board("hub", "1:100/1", tmp_path / "hub")
        m1 = net.board("m1", "1:100/2", tmp_path / "m1")
        m2 = net.board("m2", "1:100/3", tmp_path / "m2")
        hub.config(nodes=[hub.node_line(m1, password="pw-m1", hold=True), hub.node_line(m2, password="pw-m2", hold=True)],
                   extra=["skip unsecure !0 *"])
        m1.config(nodes=[m1.node_line(hub, password="pw-m1", host=net.address("hub", "m1"))],
                  extra=["skip unsecure !0 *"])
        m2.config(nodes=[m2.node_line(hub, password="pw-m2", host=net.address("hub", "m2"))],
                  extra=["skip unsecure !0 *"])
        hub.serve()
        yield net, hub, m1, m2


def names(folder):
    return sorted(p.name for p in folder.iterdir())


def test_boxes_both_ways_on_a_members_poll(net):
    """A member's poll sends its box to the hub's box of that link and takes what the hub
    holds for it; a dot-file stays unsent; the other member's box is not touched."""
    net, hub, m1, m2 = net
    (m1.box(hub, "out") / "m1-1.lpk").write_bytes(b"from m1\n")
    (m1.box(hub, "out") / ".m1-2.lpk").write_bytes(b"half written\n")
    (hub.box(m1, "out") / "hub-1.lpk").write_bytes(b"for m1\n")
    (hub.box(m2, "out") / "hub-2.lpk").write_bytes(b"for m2\n")
    assert m1.poll(hub) == 0
    assert (hub.box(m1, "in") / "m1-1.lpk").read_bytes() == b"from m1\n"
    assert names(m1.box(hub, "out")) == [".m1-2.lpk"]
    assert (m1.box(hub, "in") / "hub-1.lpk").read_bytes() == b"for m1\n"
    assert names(hub.box(m1, "out")) == []
    assert names(hub.box(m2, "out")) == ["hub-2.lpk"], "held for m2 until m2 polls"
    assert names(hub.box(m2, "in")) == [] and names(hub.root / "inbound") == []
    assert m2.poll(hub) == 0
    assert names(m2.box(hub, "in")) == ["hub-2.lpk"]


def test_same_name_arrives_as_a_copy_and_again_after_consumption(net):
    """A file of a name already waiting in the box arrives as name.1; once the receiver has
    taken the first away, the same name arrives again under its own name."""
    net, hub, m1, _ = net
    box = m1.box(hub, "out")
    (box / "p.lpk").write_bytes(b"first\n")
    m1.poll(hub)
    (box / "p.lpk").write_bytes(b"second\n")
    m1.poll(hub)
    inbox = hub.box(m1, "in")
    assert names(inbox) == ["p.lpk", "p.lpk.1"]
    assert (inbox / "p.lpk.1").read_bytes() == b"second\n"
    for p in inbox.iterdir():
        p.unlink()
    (box / "p.lpk").write_bytes(b"first\n")
    m1.poll(hub)
    assert names(inbox) == ["p.lpk"]


def test_wrong_password_refused_yet_exit_status_zero(net):
    """A session with the wrong password is refused (both logs say so, nothing moves), and
    binkd -p still ends with 0: only the log and what arrived tell."""
    net, hub, m1, _ = net
    m1.config(nodes=[m1.node_line(hub, password="not-the-one", host=net.address("hub", "m1"))])
    (m1.box(hub, "out") / "x.lpk").write_bytes(b"x\n")
    assert m1.poll(hub) == 0
    assert names(m1.box(hub, "out")) == ["x.lpk"]
    assert names(hub.box(m1, "in")) == []
    assert "Bad password" in m1.log_text()
    assert "incorrect password" in hub.log_text()


def test_unlisted_node_without_password_gets_nothing_in(net, tmp_path):
    """A node the hub does not list, calling without a password, lands in the non-secure
    inbound, where `skip unsecure !0 *` destroys every file: nothing reaches a link's box."""
    net, hub, m1, _ = net
    stranger = net.board("stranger", "1:100/99", tmp_path / "stranger", ns="m1")
    stranger.config(nodes=[f"node 1:100/1@fidonet {net.address('hub', 'm1')} - c {stranger.box(hub, 'out')} "
                           f"{stranger.box(hub, 'in')}"])
    (stranger.box(hub, "out") / "forged.lpk").write_bytes(b"forged\n")
    stranger.poll(hub)
    assert names(hub.root / "insecure") == [] and names(hub.root / "inbound") == []
    assert all(names(hub.box(m, "in")) == [] for m in (m1,))
    assert "forged.lpk" in hub.log_text() and "skip" in hub.log_text().lower()


def test_stale_busy_file_stops_polls_silently(net):
    """A .bsy left by a session killed mid-file: the next poll does nothing, says nothing
    of it at this log level, and still ends with 0; gone, the poll works again."""
    net, hub, m1, _ = net
    busy = m1.root / "outb" / "00640001.bsy"  # net 100, node 1 in hex
    busy.write_text("12345\n")
    (m1.box(hub, "out") / "y.lpk").write_bytes(b"y\n")
    assert m1.poll(hub) == 0
    assert names(m1.box(hub, "out")) == ["y.lpk"]
    busy.unlink()
    m1.poll(hub)
    assert names(hub.box(m1, "in")) == ["y.lpk"]


def test_exec_hook_runs_for_each_file_received(net):
    """binkd's exec line runs a command after a session that received a file of its mask,
    with the file's path: the hub can run its exchange when a packet arrives."""
    net, hub, m1, _ = net
    ran = hub.root / "ran.txt"
    hub.stop()
    hub.config(nodes=[hub.node_line(m1, password="pw-m1", hold=True)],
               extra=["skip unsecure !0 *", f"exec \"/bin/sh -c 'echo *F >> {ran}'\" {hub.box(m1, 'in')}/*.lpk"])
    hub.serve()
    (m1.box(hub, "out") / "z.lpk").write_bytes(b"z\n")
    m1.poll(hub)
    wait_until("the exec hook's line", lambda: ran.exists() and ran.read_text().strip())
    assert ran.read_text() == f"{hub.box(m1, 'in')}/z.lpk\n"
