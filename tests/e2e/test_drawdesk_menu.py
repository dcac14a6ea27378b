"""drawdesk through pipes: start, main menu, the two editors, the reset, bad files."""

from drawdesk_harness import DRAWDESK, Session, crlf, files, run, sysop_cfg

NOBODY = b'"Nobody","NO Ticket"\r\n' * 3

MENU = ("MAIN MENU:\n\n1.] Find the winners!!!\n2.] Setup your SYSOP.CFG file.\n"
        "3.] Setup your RAFFLE.CFG file.\n4.] RESET Raffle from Scratch!\n5.] QUIT.\n\n"
        "Enter your selection---> ")


def door_with_config(tmp_path, **kw):
    (tmp_path / "sysop.cfg").write_bytes(sysop_cfg(**kw))
    return tmp_path


def test_program_exists():
    assert DRAWDESK.is_file(), "build drawdesk first: scripts/build.sh build"


def test_start_line_menu_and_quit(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "5\n")
    assert r.rc == 0, r.err
    assert r.out == "Reading SYSOP.CFG file....\n" + MENU + "\n"
    assert "\x1b" not in r.out
    assert set(files(door)) == {"sysop.cfg"}


def test_end_of_input_ends_cleanly(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "")
    assert r.rc == 0, r.err
    assert r.out.startswith("Reading SYSOP.CFG file....\n" + MENU)
    assert r.err == ""


def test_menu_answers_that_are_not_choices(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "abc\n0\n6\n2.5\n1,2\n5\n")
    assert r.rc == 0, r.err
    # Letters and two values are refused on the spot; 0, 6 and 2.5 show the menu again.
    assert r.out.count("Redo from start") == 2
    assert r.out.count("MAIN MENU:") == 4
    assert ("Enter your selection---> abc" not in r.out)
    assert "Enter your selection---> \nRedo from start\nEnter your selection---> \n" in r.out


def test_reset_in_a_directory_without_data_files(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "4\n\n5\n")
    assert r.rc == 0, r.err
    assert "Resetting door -- please wait.\nDone. [ENTER]\n" in r.out
    got = files(door)
    assert got == {
        "sysop.cfg": sysop_cfg(),
        "raffle.log": b"",
        "tempwin.dat": b"",
        "players.dat": b"",
        "sold.dat": b"",
        "winner.dat": NOBODY,
        "tickleft.dat": b"0\r\n",
    }


def test_reset_empties_what_is_there_and_twice_is_once(tmp_path):
    door = door_with_config(tmp_path)
    (door / "raffle.log").write_bytes(b"=" * 63 + b"\r\nold history\r\n")
    (door / "sold.dat").write_bytes(b'"ANN","ABCD1"\r\n')
    (door / "players.dat").write_bytes(b"x" * 62)
    (door / "tempwin.dat").write_bytes(b'"ANN","ABCD1"\r\n' * 3)
    (door / "winner.dat").write_bytes(b'"ANN","ABCD1"\r\n' * 3)
    (door / "tickleft.dat").write_bytes(b"77\r\n")
    (door / "color.ans").write_bytes(b"old bulletin")
    (door / "raffle.cfg").write_bytes(crlf("DOOR.SYS", "BBS", "A", "B"))
    r = run(door, "4\n\n5\n")
    assert r.rc == 0, r.err
    once = files(door)
    r = run(door, "4\n\n4\n\n5\n")
    assert r.rc == 0, r.err
    assert files(door) == once
    assert once["raffle.log"] == b"" and once["sold.dat"] == b"" and once["players.dat"] == b""
    assert once["tempwin.dat"] == b"" and once["winner.dat"] == NOBODY and once["tickleft.dat"] == b"0\r\n"
    # Not the reset's files.
    assert once["color.ans"] == b"old bulletin"
    assert once["raffle.cfg"] == crlf("DOOR.SYS", "BBS", "A", "B")
    assert once["sysop.cfg"] == sysop_cfg()


def test_raffle_config_shown(tmp_path):
    door = door_with_config(tmp_path, prizes="2")
    r = run(door, "2\n12\n5\n")
    assert r.rc == 0, r.err
    screen = ("\n 1.] Total Tickets:  500 \n 2.] Tickets per Player:  10 \n"
              " 3.] PATH/FILENAME for COLOR bulletin: color.ans\n"
              " 4.] PATH/FILENAME for MONO bulletin: mono.asc\n"
              " 5.] Date of the Door Locking: 12-31-2024\n"
              " 6.] Door Entries per Day per Player:  3 \n"
              " 7.] Number of Prize Winners:  2 \n"
              " 8.] Prize #1\n    A new modem\n      with cable, and box\n    \n"
              " 9.] Prize #2\n    A mouse pad\n    \n    \n"
              "10.] Prize #3\n    A sticker\n    \n    \n"
              "11.] Quit and Save\n12.] Quit and NO Save\n\nWhat number item to change ---> \n")
    assert screen in r.out
    assert files(door) == {"sysop.cfg": sysop_cfg(prizes="2")}


def test_raffle_config_edited_and_saved(tmp_path):
    door = door_with_config(tmp_path)
    (door / "tickleft.dat").write_bytes(b"42\r\n")
    script = "\n".join([
        "2",
        "1", "750",
        "2", "2.5",
        "3", "  /bbs/bull/raffle.ans",
        "4", '"/bbs/bull/raffle, plain.asc"',
        "5", "6/30/2025", "06/30/2025",  # the door reads two-digit months only
        "6", "4",
        "7", "7", "2",
        "8", '"  Grand prize, a ship"', "second line", "",
        "10", "third", "", "x",
        "oops",
        "13",
        "11", "N",
        "5", ""])
    r = run(door, script)
    assert r.rc == 0, r.err
    assert (door / "sysop.cfg").read_bytes() == crlf(
        "750", "2.5", "/bbs/bull/raffle.ans", "/bbs/bull/raffle, plain.asc", "06/30/2025", "4", "2",
        "  Grand prize, a ship", "second line", "",
        "A mouse pad", "", "",
        "third", "", "x")
    assert (door / "tickleft.dat").read_bytes() == b"42\r\n"
    assert "Redo from start" in r.out  # "oops" as an item number
    assert ("Enter the FIRST PLACE PRIZE (you have three lines).\n1: \n2: \n3: \n") in r.out
    assert "Enter the THIRD PLACE PRIZE (you have three lines).\n" in r.out
    assert "Total tickets any one person may have during this round: \n" in r.out
    assert "The number of prizes must be 1, 2 or 3.\n" in r.out  # 7 asked again
    assert " 7.] Number of Prize Winners:  2 \n" in r.out
    assert " 2.] Tickets per Player:  2.5 \n" in r.out
    question = ("Reset to number of tickets left to the total number of tickets\n"
                "you have selected?\n\n"
                "Answer 'Y' if this is the first time you are setting up the door,\n"
                "or 'Y' if you are resetting the door from picking winners. If you\n"
                "are simply browsing, and a game is currently in session, then \n"
                "select 'N'.\n\nSelection (Y or N)--> \n")
    assert question + MENU in r.out


# (item, answers refused, the answer taken, what the refusal says, the question)
REFUSED = [
    ("1", ["-1", "-.5"], "500", "The tickets in the round must be 0 or more.",
     "Enter the total number of tickets available: "),
    ("2", ["-5", "0", ".5"], "10", "The tickets per caller must be 1 or more.",
     "Total tickets any one person may have during this round: "),
    ("5", ["13-45-2027", "02-29-2023", "someday"], "12-31-2024",
     "The lock date must be a date of the calendar, MM-DD-YYYY.",
     "Enter the date the door will lock (MM-DD-YYYY): "),
    ("6", ["-1"], "3", "The entries per day must be 0 or more.",
     "How many times may somebody enter the door per day: "),
    ("7", ["9", "0", "2.5", "-1"], "3", "The number of prizes must be 1, 2 or 3.",
     "How many prizes are you giving away? (1, 2, or 3): "),
]


def test_values_the_round_cannot_run_with_are_asked_again(tmp_path):
    door = door_with_config(tmp_path)
    before = files(door)
    script = ["2"]  # the SYSOP.CFG editor
    for item, bad, good, _, _ in REFUSED:
        script += [item, *bad, good]
    r = run(door, "\n".join(script + ["11", "N", "5", ""]))
    assert r.rc == 0, r.err
    for item, bad, good, told, question in REFUSED:
        assert ((question + "\n" + told + "\n") * len(bad) + question + "\n") in r.out, item
    assert files(door) == before  # saved with the values it had: nothing refused reached it


def test_tickets_left_question(tmp_path):
    for answer, left in [("y", b"500\r\n"), ("Y", b"500\r\n"), ("N", b"42\r\n"), ("yes", b"42\r\n"),
                         ("", b"42\r\n")]:
        door = tmp_path / ("door_" + (answer or "empty"))
        door.mkdir()
        door_with_config(door)
        (door / "tickleft.dat").write_bytes(b"42\r\n")
        r = run(door, "2\n11\n%s\n5\n" % answer)
        assert r.rc == 0, r.err
        assert (door / "tickleft.dat").read_bytes() == left, answer
        assert (door / "sysop.cfg").read_bytes() == sysop_cfg()


def test_tickets_left_created_when_missing(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "2\n1\n120\n11\ny\n5\n")
    assert r.rc == 0, r.err
    assert (door / "tickleft.dat").read_bytes() == b"120\r\n"


def test_no_save_writes_nothing(tmp_path):
    door = door_with_config(tmp_path)
    r = run(door, "2\n1\n999\n12\n5\n")
    assert r.rc == 0, r.err
    assert files(door) == {"sysop.cfg": sysop_cfg()}


def test_door_config_saved_with_four_lines(tmp_path):
    door = door_with_config(tmp_path)
    (door / "raffle.cfg").write_bytes(crlf("/bbs/node1/door.sys", "  Old BBS  ", "Jo", "Sysop", "2", "7"))
    r = run(door, "3\n2\nMy, BBS\n\"My, BBS\"\n4\n  Smith  \n7\n5\n3\n6\n5\n")
    assert r.rc == 0, r.err
    assert (door / "raffle.cfg").read_bytes() == crlf("/bbs/node1/door.sys", "My, BBS", "Jo", "Smith")
    first = ("1.] PATH/CALLER info file: /bbs/node1/door.sys\n"
             "2.]              BBS Name:   Old BBS  \n"
             "3.]      Sysop First Name: Jo\n"
             "4.]       Sysop Last Name: Sysop\n"
             "5.] Quit and Save\n6.] Quit and NO Save\n\nWhat number to change ---> \n")
    assert first in r.out
    # Unquoted with a comma: refused; in quotes: kept whole.
    assert "BBS Name: \nRedo from start\nBBS Name: \n" in r.out
    again = ("1.] PATH/CALLER info file: /bbs/node1/door.sys\n"
             "2.]              BBS Name: My, BBS\n"
             "3.]      Sysop First Name: Jo\n"
             "4.]       Sysop Last Name: Smith\n")
    assert r.out.count(again) == 3  # after the two changes, then when opened again


def test_door_config_no_save(tmp_path):
    door = door_with_config(tmp_path)
    original = crlf("DOOR.SYS", "BBS", "A", "B", "1")
    (door / "raffle.cfg").write_bytes(original)
    r = run(door, "3\n1\nX\n6\n5\n")
    assert r.rc == 0, r.err
    assert (door / "raffle.cfg").read_bytes() == original
    assert "PATH/FILENAME of caller drop file: \n" in r.out


def test_bad_files_end_the_program(tmp_path):
    cases = [
        ("no sysop.cfg", {}, "5\n", "sysop.cfg"),
        ("short sysop.cfg", {"sysop.cfg": crlf("500", "10", "c", "m")}, "5\n", "sysop.cfg"),
        ("no raffle.cfg", {"sysop.cfg": sysop_cfg()}, "3\n", "raffle.cfg"),
        ("short raffle.cfg", {"sysop.cfg": sysop_cfg(), "raffle.cfg": crlf("DOOR.SYS", "BBS")}, "3\n",
         "raffle.cfg"),
    ]
    for what, content, script, named in cases:
        door = tmp_path / what.replace(" ", "_")
        door.mkdir()
        for name, data in content.items():
            (door / name).write_bytes(data)
        r = run(door, script)
        assert r.rc == 1, what
        assert named in r.err, (what, r.err)
        assert r.err.startswith("drawdesk: "), r.err


def test_error_messages_say_what_is_missing(tmp_path):
    r = run(tmp_path, "5\n")
    assert r.rc == 1
    assert r.err == ("drawdesk: sysop.cfg: the file is missing, so %s is no door directory; nothing was changed"
                     " (raffle-setup %s makes one)\n" % (tmp_path, tmp_path))
    assert r.out == ""  # refused before the menu starts
    (tmp_path / "sysop.cfg").write_bytes(sysop_cfg())
    (tmp_path / "raffle.cfg").write_bytes(crlf("DOOR.SYS", "BBS"))
    r = run(tmp_path, "3\n")
    assert r.rc == 1
    assert r.err == "drawdesk: raffle.cfg line 3: the sysop's first name is missing (4 lines are needed)\n"


def test_sysop_cfg_is_read_afresh_by_the_editor(tmp_path):
    door = door_with_config(tmp_path)
    with Session(door) as s:
        s.expect("Enter your selection---> ")
        (door / "sysop.cfg").write_bytes(crlf("500", "10"))
        s.send("2\n")
        rc = s.wait()
    assert rc == 1
    assert s.err.startswith("drawdesk: sysop.cfg line 3"), s.err
