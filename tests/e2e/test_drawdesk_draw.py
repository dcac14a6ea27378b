"""drawdesk's draw through pipes: counting, the winners, the recording, bulletins, refusals."""

import pytest

from drawdesk_harness import (color_bulletin, crlf, files, log_block, mono_bulletin, printed_winners, run, sold_dat,
                              sysop_cfg)

TICKETS = [("ANN LEE", "ABCD1"), ("ANN LEE", "ABCD2"), ("ANN LEE", "EFGH3"), ("BOB", "ABCD1"),
           ("BOB", "XYXY29999"), ("CY", "YYYY0"), ("DEE", "ABCD2"), ("ED", "QRST77")]
PLAYERS = (b"ANN LEE".ljust(40) + b"05-01-2024" + (30000).to_bytes(8, "little") + (1).to_bytes(4, "little")) * 2
OLD_LOG = b"=" * 63 + b"\r\nANN LEE enter the game on 05-01-2024 at 11:00:00.\r\nLogon from NODE:  1 \r\n"


def round_door(door, prizes="3", tickets=TICKETS, color="color.ans", mono="mono.asc"):
    (door / "sysop.cfg").write_bytes(sysop_cfg(prizes=prizes, color=color, mono=mono))
    (door / "sold.dat").write_bytes(sold_dat(tickets))
    (door / "players.dat").write_bytes(PLAYERS)
    (door / "tickleft.dat").write_bytes(b"3\r\n")
    (door / "raffle.log").write_bytes(OLD_LOG)
    (door / "winner.dat").write_bytes(b'"Nobody","NO Ticket"\r\n' * 3)
    return door


def assert_valid_draw(winners, tickets):
    assert len({n for n, _ in winners}) == 3 and len({c for _, c in winners}) == 3, winners
    for w in winners:
        assert w in tickets, w


@pytest.mark.parametrize("prizes", [1, 2, 3])
def test_draw_and_record(tmp_path, prizes):
    (tmp_path / "bull").mkdir()
    door = round_door(tmp_path, prizes=str(prizes), color="bull/color.ans", mono="bull/MONO.ASC")
    r = run(door, "1\ny\ny\n\n5\n")
    assert r.rc == 0, r.err
    winners = printed_winners(r.out)
    assert_valid_draw(winners, TICKETS)
    names = [n for n, _ in winners]
    shown = ("Are you sure you wish to pick the winners now <Y or N>? \n"
             "Counting total number of tickets:  8 \n"
             "Finding the winners!\n"
             "First Prize Winner is %s ticket #%s\n"
             "Second Prize Winner is %s ticket #%s\n"
             "Third Prize Winner is %s ticket #%s\n"
             "Update records and reset door (Y or N): \n"
             "Updating winners files....\n"
             "Resetting sold ticket file....\n"
             "Writing bulletins....\n"
             "Appending the LOG file....\n"
             "Erasing the PLAYERS.DAT file....\n"
             "\n"
             "Prize winners have been picked, and bulletins have been written.\n"
             "Now you should reset your SYSOP.CFG for the next round!!\n"
             "[ENTER]\n"
             "MAIN MENU:") % (winners[0] + winners[1] + winners[2])
    assert shown in r.out
    got = files(door)
    assert got["winner.dat"] == crlf(*('"%s","%s"' % w for w in winners))
    assert got["tempwin.dat"] == b""
    assert got["sold.dat"] == b""
    assert got["players.dat"] == b""
    assert got["tickleft.dat"] == b"500\r\n"
    assert got["raffle.log"] == OLD_LOG + log_block(names, prizes)
    assert (door / "bull" / "color.ans").read_bytes() == color_bulletin(names, prizes)
    assert (door / "bull" / "MONO.ASC").read_bytes() == mono_bulletin(names, prizes)
    assert len((door / "bull" / "MONO.ASC").read_bytes().split(b"\r\n")) - 1 == 14 + prizes
    assert got["sysop.cfg"] == sysop_cfg(prizes=str(prizes), color="bull/color.ans", mono="bull/MONO.ASC")


def test_bulletins_replace_old_ones_found_ignoring_case(tmp_path):
    door = round_door(tmp_path)
    (door / "COLOR.ANS").write_bytes(b"x" * 5000)
    r = run(door, "1\ny\ny\n\n5\n")
    assert r.rc == 0, r.err
    names = [n for n, _ in printed_winners(r.out)]
    assert (door / "COLOR.ANS").read_bytes() == color_bulletin(names, 3)
    assert not (door / "color.ans").exists()


def test_answer_no_to_update_changes_nothing_but_tempwin(tmp_path):
    door = round_door(tmp_path)
    (door / "color.ans").write_bytes(b"old colour bulletin")
    before = files(door)
    r = run(door, "1\nY\nn\n5\n")
    assert r.rc == 0, r.err
    winners = printed_winners(r.out)
    after = files(door)
    assert after.pop("tempwin.dat") == crlf(*('"%s","%s"' % w for w in winners))
    assert after == before
    assert "Updating winners files...." not in r.out


def test_a_draw_can_be_repeated(tmp_path):
    door = round_door(tmp_path)
    before = files(door)
    r = run(door, "1\ny\nn\n1\ny\nN\n5\n")
    assert r.rc == 0, r.err
    assert r.out.count("Finding the winners!") == 2
    after = files(door)
    assert after.pop("tempwin.dat") == crlf(*('"%s","%s"' % w for w in printed_winners(r.out)))
    assert after == before


def test_confirmation(tmp_path):
    door = round_door(tmp_path)
    (door / "sold.dat").unlink()  # "N" reads nothing
    before = files(door)
    r = run(door, "1\nmaybe\nn\n5\n")
    assert r.rc == 0, r.err
    assert r.out.count("Are you sure you wish to pick the winners now <Y or N>? ") == 2
    assert "Counting" not in r.out
    assert files(door) == before


def test_name_with_a_comma_round_trips(tmp_path):
    tickets = [("SMITH, JOHN", "AAAA1"), ("ANN", "BBBB2"), ("BOB", "CCCC3")]
    door = round_door(tmp_path, tickets=tickets)
    r = run(door, "1\ny\nn\n5\n")
    assert r.rc == 0, r.err
    winners = printed_winners(r.out)
    assert sorted(winners) == sorted(tickets)
    assert (door / "tempwin.dat").read_bytes() == crlf(*('"%s","%s"' % w for w in winners))
    r = run(door, "1\ny\ny\n\n5\n")
    assert r.rc == 0, r.err
    winners = printed_winners(r.out)
    assert sorted(winners) == sorted(tickets)
    assert (door / "winner.dat").read_bytes() == crlf(*('"%s","%s"' % w for w in winners))
    assert b"SMITH, JOHN" in (door / "mono.asc").read_bytes()


def test_one_caller_holding_nearly_every_ticket(tmp_path):
    tickets = [("ANN", "AAAA%d" % i) for i in range(5000)] + [("BOB", "BBBB1"), ("CY", "CCCC1")]
    door = round_door(tmp_path, tickets=tickets)
    r = run(door, "1\ny\nn\n5\n")
    assert r.rc == 0, r.err
    assert "Counting total number of tickets:  5002 \n" in r.out
    winners = printed_winners(r.out)
    assert_valid_draw(winners, tickets)
    assert {n for n, _ in winners} == {"ANN", "BOB", "CY"}


def test_counting_line_for_120_tickets(tmp_path):
    tickets = [("CALLER %d" % (i % 7), "ABCD%d" % i) for i in range(120)]
    door = round_door(tmp_path, tickets=tickets)
    r = run(door, "1\ny\nn\n5\n")
    assert r.rc == 0, r.err
    assert "Counting total number of tickets:  120 \n" in r.out


@pytest.mark.parametrize("tickets,message", [
    ([], "No draw: sold.dat holds tickets of fewer than three different callers."),
    ([("ANN", "A1"), ("BOB", "B1"), ("ANN", "A2"), ("BOB", "B2")],
     "No draw: sold.dat holds tickets of fewer than three different callers."),
    ([("ANN", "A1"), ("BOB", "A1"), ("CY", "B1")],
     "No draw: sold.dat holds fewer than three different ticket codes."),
    ([("ANN", "X1"), ("BOB", "X1"), ("CY", "Y1"), ("CY", "Z1")],
     "No draw: no three tickets in sold.dat have three different callers and three different ticket codes."),
])
def test_refusals_change_nothing(tmp_path, tickets, message):
    door = round_door(tmp_path, tickets=tickets)
    (door / "tempwin.dat").write_bytes(b'"OLD","DRAW1"\r\n' * 3)
    before = files(door)
    r = run(door, "1\ny\n\n5\n")
    assert r.rc == 0, r.err
    assert ("Counting total number of tickets:  %d \n%s\n[ENTER]\nMAIN MENU:" % (len(tickets), message)) in r.out
    assert "Finding the winners!" not in r.out
    assert files(door) == before


@pytest.mark.parametrize("sold,message", [
    (b'"ANN","A1"\r\n"BOB","B1"\r\n"CY","C1\r\n"DEE","D1"\r\n',
     "drawdesk: sold.dat line 3: ticket code without its closing quote\n"),
    (b'"ANN","A1"\r\n"BOB,"B1"\r\n"CY","C1"\r\n"DEE","D1"\r\n', "drawdesk: sold.dat line 2: ticket code is missing\n"),
    (b'"ANN","A1"\r\n"BOB","B1"\r\n\r\n"CY","C1"\r\n"DEE","D1"\r\n',
     "drawdesk: sold.dat line 3: empty line (a ticket needs a name and a ticket code)\n"),
    (b'"ANN","A1"\r\n"BOB","B1","X"\r\n"CY","C1"\r\n', "drawdesk: sold.dat line 2: more than a name and a ticket code\n"),
    (b'"ANN","A1"\r\n"BOB","B1"\r\n"CY\r\n"DEE","D1"\r\n', "drawdesk: sold.dat line 3: name without its closing quote\n"),
    (None, "drawdesk: sold.dat: the file is missing\n"),
])
def test_broken_sold_file_ends_the_program(tmp_path, sold, message):
    door = round_door(tmp_path)
    if sold is None:
        (door / "sold.dat").unlink()
    else:
        (door / "sold.dat").write_bytes(sold)
    before = files(door)
    r = run(door, "1\ny\ny\n\n5\n")
    assert r.rc == 1
    assert r.err.startswith(message), r.err
    assert "Finding the winners!" not in r.out
    assert files(door) == before


def test_unwritable_bulletin_path_stops_before_the_round_changes(tmp_path):
    door = round_door(tmp_path, mono="no/such/dir/mono.asc")
    before = files(door)
    r = run(door, "1\ny\ny\n\n5\n")
    assert r.rc == 1
    winners = printed_winners(r.out)
    assert r.err.startswith("drawdesk: plain bulletin no/such/dir/mono.asc: "), r.err
    assert "No such file or directory" in r.err
    after = files(door)
    # The draw is kept for another try; nothing of the round moved.
    assert after.pop("tempwin.dat") == crlf(*('"%s","%s"' % w for w in winners))
    after.pop("color.ans", None)
    assert after == before
