"""The standings page for the board's web site, as a browser shows it: drawdesk writes it
(page, draw), Debian's headless Chromium renders it, and the tests read the rendered DOM,
its layout in a phone's and a desktop's window, and screenshots of both. A league's page of
40 and 1000 boards comes from build/bin/standings_probe (the page's renderer fed any list
of boards)."""

import os
import shutil
import subprocess

import pytest

from browser import measure, png_rows, render_dom, screenshot
from drawdesk_harness import BUILD, command, crlf, sold_dat, sysop_cfg

PROBE = BUILD / "bin" / "standings_probe"
PHONE = (390, 844)
DESKTOP = (1280, 900)
HOSTILE = "<script>alert('x')</script>"

# Set to a folder to keep the screenshots there, for a look at them.
KEEP_SHOTS = os.environ.get("STANDINGS_SHOTS")


def keep(shot):
    if KEEP_SHOTS:
        os.makedirs(KEEP_SHOTS, exist_ok=True)
        shutil.copy(shot, os.path.join(KEEP_SHOTS, shot.name))


def facts(dom):
    """The page's facts as {label: value}, as the browser shows them."""
    return dict(zip(dom.texts(None, "dt"), dom.texts(None, "dd")))


def readable(page, tmp, size, lists):
    """The page fits the window's width (no sideways scrolling), no text is smaller than
    12 px, and every item of `lists` lies inside the window's width. Returns the layout."""
    layout = measure(page, size, tmp, classes=lists)
    assert layout["viewport"] == size[0]
    assert layout["scrollWidth"] <= size[0], layout["scrollWidth"]
    assert layout["smallestFont"] >= 12, layout["smallestFont"]
    for cls in lists:
        for left, top, right, bottom in layout["boxes"][cls]:
            assert 0 <= left < right <= size[0] and bottom > top, (cls, left, right)
    return layout


def has_ink(shot, rows=120):
    """Some dark pixels (text) in the top rows of a screenshot."""
    return any(sum(px) < 200 for row in png_rows(shot, rows) for px in row)


def board_door(door):
    door.mkdir()
    (door / "web").mkdir()
    (door / "sysop.cfg").write_bytes(sysop_cfg(total="500", lock="12-31-2099", prizes="2",
                                               prize_lines=["A modem <b>boxed</b>", "", "", "A mouse pad", "", "",
                                                            "", "", ""]))
    (door / "raffle.cfg").write_bytes(crlf("door.sys", "Ye Olde <Board> & Co", "SY", "SOP"))
    (door / "tickleft.dat").write_bytes(b"496\r\n")
    (door / "players.dat").write_bytes(b"")
    (door / "winner.dat").write_bytes(crlf('"Nobody","NO Ticket"', '"Nobody","NO Ticket"', '"Nobody","NO Ticket"'))
    # Three callers: a draw takes all three, the hostile name among them.
    tickets = [(HOSTILE, "AAAA1"), ("J\x94RG", "BBBB2"), ("CY & DEE", "CCCC3"), ("CY & DEE", "DDDD4")]
    (door / "sold.dat").write_bytes(b"".join('"{}","{}"\r\n'.format(n, c).encode("latin-1") for n, c in tickets))
    (door / "standings.cfg").write_bytes(crlf("web/index.html"))
    return door


def test_board_page_from_drawdesk(tmp_path):
    """The board's own round: drawdesk page, then drawdesk draw rewriting it; the rendered
    page shows the facts, the winners drawn (a caller named <script> as text, a CP437 name
    as its letters), and fits a phone and a desktop."""
    door = board_door(tmp_path / "door")
    r = command(door, "page")
    assert (r.rc, r.out, r.err) == (0, "page: web/index.html\n", "")
    page = door / "web" / "index.html"
    dom = render_dom(page, tmp_path)
    assert dom.texts(None, "h1") == ["Ye Olde <Board> & Co raffle"]
    assert facts(dom) == {"Tickets sold": "4", "Tickets left": "496", "Tickets in the round": "500",
                          "Locked from": "12-31-2099", "State": "open"}
    assert dom.texts("winner") == []
    assert [t for t in dom.texts(None, "li")] == ["1stA modem <b>boxed</b>", "2ndA mouse pad"]

    r = command(door, "draw")
    assert r.rc == 0, r.err
    drawn = [line.split(": ", 1)[1] for line in r.out.splitlines() if line.startswith("winner ")]
    dom = render_dom(page, tmp_path)
    assert dom.texts("winner") == drawn
    assert sorted(drawn) == sorted([HOSTILE, "J\u00f6RG", "CY & DEE"])
    assert dom.all("script") == []
    assert facts(dom)["Tickets sold"] == "0" and facts(dom)["Tickets left"] == "500"
    assert sorted(p.name for p in (door / "web").iterdir()) == ["index.html"]

    for size in (PHONE, DESKTOP):
        readable(page, tmp_path, size, ["winner", "place"])
        shot = screenshot(page, tmp_path / f"board-{size[0]}x{size[1]}.png", size, tmp_path)
        assert has_ink(shot)
        keep(shot)


def league_input(boards):
    """The probe's lines for a league page of `boards` boards, with hostile and CP437 board
    and caller names among them, and the sold counts of every board."""
    names = [f"Board {i:04d} BBS" for i in range(boards)]
    names[1] = HOSTILE
    names[2] = "K\x84seb\x94rse & \"Friends\""
    names[3] = "A board with a very long name that goes on and on past any phone's width"
    sold = [(i * 37) % 500 + 1 for i in range(boards)]
    lines = ["board\tYe Olde <Board>", "league\tFidoRaffle <League>", "round\t2027-01", "total\t1000000",
             f"sold\t{sum(sold)}", f"left\t{1000000 - sum(sold)}", "closes\t2027-01-31 18:00", "state\tdrawn",
             "written\t01-31-2027 19:00:00", "prize\tA modem", "prize\tA mouse pad", "prize\tA sticker",
             "asof\tOther boards as of the hub's last report, 2027-01-31 18:55:00 UTC; this board's own as of this page."]
    lines += [f"row\t{n}\t{s}" + ("\there" if i == 5 else "") for i, (n, s) in enumerate(zip(names, sold))]
    winners = [(HOSTILE, "AAAA1", names[2]), ("J\x94RG", "BBBB2", names[1]), ("CY & DEE", "CCCC3", names[0])]
    lines += [f"winner\t{n}\t{c}\t{b}" for n, c, b in winners]
    return "\n".join(lines).encode("latin-1") + b"\n", names, sold, winners


def cp437(text):
    return text.encode("latin-1").decode("cp437")


@pytest.mark.parametrize("boards", [40, 1000])
def test_league_page_every_board_and_winner(tmp_path, boards):
    """A league's page: every board's row with its tickets (most first), the winners with
    their boards, the hostile names as text, and readable on a phone and a desktop."""
    data, names, sold, winners = league_input(boards)
    page = tmp_path / "index.html"
    page.write_bytes(subprocess.run([str(PROBE)], input=data, capture_output=True, check=True, timeout=30).stdout)
    dom = render_dom(page, tmp_path)
    assert dom.all("script") == [] and dom.all("img") == []
    rows = [e for e in dom.all("li") if e.parent.classes() == ["boards"]]
    shown = [(b, int(s)) for b, s in zip(dom.texts("board"), dom.texts("sold"))]
    assert len(rows) == boards
    expected = sorted(zip(map(cp437, names), sold), key=lambda r: -r[1])
    assert shown == expected
    assert dom.texts("rank") == [f"{i + 1}." for i in range(boards)]
    assert [e.text() for e in dom.all("li", "here")][0].endswith(cp437(names[5]) + str(sold[5]))
    assert dom.texts("winner") == [cp437(n) for n, _, _ in winners]
    assert dom.texts("from") == ["of " + cp437(b) for _, _, b in winners]
    assert facts(dom)["Tickets sold"] == str(sum(sold))
    assert facts(dom)["Closes (UTC)"] == "2027-01-31 18:00"
    assert dom.texts("round") == ["League FidoRaffle <League>, round 2027-01"]
    assert dom.texts("asof") == ["Other boards as of the hub's last report, 2027-01-31 18:55:00 UTC; this board's own "
                                 "as of this page."]

    phone = readable(page, tmp_path, PHONE, ["board", "winner", "asof"])
    desktop = readable(page, tmp_path, DESKTOP, ["board", "winner", "asof"])
    columns = lambda layout: len({round(box[0] / 50) for box in layout["boxes"]["board"]})
    assert columns(phone) == 1
    assert columns(desktop) >= 3
    # The desktop's columns make the list of boards a third as long or less.
    height = lambda layout: max(b[3] for b in layout["boxes"]["board"]) - min(b[1] for b in layout["boxes"]["board"])
    assert height(desktop) <= height(phone) / 3
    for size in (PHONE, DESKTOP):
        shot = screenshot(page, tmp_path / f"league{boards}-{size[0]}x{size[1]}.png", size, tmp_path)
        assert has_ink(shot)
        keep(shot)
