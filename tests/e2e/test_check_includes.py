"""scripts/check-includes.py: the product's includes point down, from the programs to the
OS; an include from a lower folder to a higher one (or from the programs beside the door
into the toolkit or the door), or from a lower room of lintel/ to a higher one, fails the
run and is named with its file and line; so does a file of lintel/ in no room, and a loop
of modules inside lintel/."""
import subprocess
import sys
from pathlib import Path

import pytest

TOP = Path(__file__).resolve().parents[2]
SCRIPT = TOP / "scripts/check-includes.py"


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True, timeout=60)


def tree(root, files):
    for name, includes in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join('#include "%s"\n' % i for i in includes) + "#include <string>\n")


# Each case: the files and what they include; the includes that break the order, as the
# script names them.
CASES = [
    ("every folder on those below", {
        "term/screen.h": [],
        "platform/files.h": ["term/screen.h"],
        "common/data_file.cc": ["common/data_file.h", "platform/files.h", "term/screen.h"],
        "common/data_file.h": [],
        "dropfiles/drop_files.cc": ["dropfiles/drop_files.h", "common/data_file.h", "platform/files.h"],
        "dropfiles/drop_files.h": [],
        "lintel/lifecycle/door_init.cc": ["lintel/lifecycle/door_init.h", "lintel/output/text_output.h",
                                          "lintel/state/door_state.h", "dropfiles/drop_files.h",
                                          "common/data_file.h"],
        "lintel/lifecycle/door_init.h": [],
        "lintel/output/text_output.h": ["lintel/state/door_state.h"],
        "lintel/state/door_state.h": [],
        "raffle/game.cc": ["raffle/game.h", "lintel/lifecycle/door_init.h", "dropfiles/drop_files.h"],
        "raffle/game.h": [],
        "drawdesk/draw.cc": ["common/data_file.h", "platform/files.h", "term/screen.h"],
        "tools/ansiview.cc": ["platform/files.h"],
    }, []),
    ("the league between the round's files and the drop files", {
        "league/packet.cc": ["league/packet.h", "common/data_file.h", "platform/files.h"],
        "league/packet.h": [],
        "dropfiles/drop_files.cc": ["league/packet.h"],
        "drawdesk/exchange.cc": ["league/packet.h"],
        "common/round_commit.cc": ["league/packet.h"],
        "league/state.cc": ["dropfiles/drop_files.h", "lintel/lifecycle/door_init.h"],
        "dropfiles/drop_files.h": [],
        "lintel/lifecycle/door_init.h": [],
    }, ["common/round_commit.cc:1: includes league/packet.h: common/ sits below league/",
        "league/state.cc:1: includes dropfiles/drop_files.h: league/ sits below dropfiles/",
        "league/state.cc:2: includes lintel/lifecycle/door_init.h: league/ sits below lintel/"]),
    ("the drop-file folder reaching up into the toolkit", {
        "dropfiles/drop_files.cc": ["dropfiles/drop_files.h", "lintel/errors/error_trap.h"],
        "lintel/errors/error_trap.h": [],
    }, ["dropfiles/drop_files.cc:2: includes lintel/errors/error_trap.h: dropfiles/ sits below lintel/"]),
    ("the terminal code on the OS, the OS on the round's files", {
        "term/screen.cc": ["term/screen.h", "platform/files.h"],
        "platform/files.cc": ["platform/files.h", "common/text.h"],
    }, ["platform/files.cc:2: includes common/text.h: platform/ sits below common/",
        "term/screen.cc:2: includes platform/files.h: term/ sits below platform/"]),
    ("a header of the toolkit on the door", {
        "lintel/state/door_state.h": ["raffle/game.h"],
    }, ["lintel/state/door_state.h:1: includes raffle/game.h: lintel/ sits below raffle/"]),
    ("the sysop's utility on the toolkit and the door", {
        "drawdesk/draw.cc": ["lintel/state/door_state.h", "raffle/game.h", "dropfiles/drop_files.h"],
        "tools/ansiview.cc": ["raffle/screens.h"],
    }, ["drawdesk/draw.cc:1: includes lintel/state/door_state.h: drawdesk/ never includes lintel/",
        "drawdesk/draw.cc:2: includes raffle/game.h: drawdesk/ never includes raffle/",
        "tools/ansiview.cc:1: includes raffle/screens.h: tools/ never includes raffle/"]),
    ("the door on the sysop's utility", {
        "raffle/game.cc": ["drawdesk/draw.h"],
    }, ["raffle/game.cc:1: includes drawdesk/draw.h: raffle/ never includes drawdesk/"]),
    ("lower rooms of the toolkit on higher ones", {
        "lintel/input/read_input.cc": ["lintel/input/read_input.h", "lintel/sysop/sysop_keys.h"],
        "lintel/input/read_input.h": [],
        "lintel/sysop/sysop_keys.h": [],
        "lintel/state/door_state.h": ["lintel/errors/fatal_end.h", "lintel/state/door_command.h"],
        "lintel/state/door_command.h": [],
        "lintel/errors/fatal_end.h": [],
    }, ["lintel/input/read_input.cc:2: includes lintel/sysop/sysop_keys.h: lintel/input/ sits below lintel/sysop/",
        "lintel/state/door_state.h:1: includes lintel/errors/fatal_end.h: lintel/state/ sits below lintel/errors/"]),
    ("toolkit files in no room", {
        "lintel/door_init.h": [],
        "lintel/extras/tune.cc": ["lintel/extras/tune.h"],
        "lintel/extras/tune.h": [],
    }, ["lintel/door_init.h: sits in no room of lintel/ (state, errors, output, lifecycle, input, sysop)",
        "lintel/extras/tune.cc: extras/ is no room of lintel/ (state, errors, output, lifecycle, input, sysop)",
        "lintel/extras/tune.h: extras/ is no room of lintel/ (state, errors, output, lifecycle, input, sysop)"]),
]


@pytest.mark.parametrize("files,broken", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_includes_against_the_order_fail_and_are_named(tmp_path, files, broken):
    tree(tmp_path, files)
    r = run(tmp_path)
    lines = r.stdout.splitlines()
    if broken:
        assert r.returncode == 1, r.stdout + r.stderr
        assert sorted(lines[:-1]) == sorted(broken)
        assert lines[-1] == "check-includes: %d include(s) against the layering" % len(broken)
    else:
        assert r.returncode == 0, r.stdout + r.stderr
        assert lines == ["check-includes: every include points down"]


def test_the_checkout_itself_keeps_the_order():
    r = run(TOP)
    assert r.returncode == 0, r.stdout + r.stderr


# A loop of modules outside lintel/ is listed (with --loops) without failing; one inside a
# room of lintel/ fails.
LOOPS = [
    ("outside the toolkit, listed", ["--loops"], {
        # common/b.cc implements b.h and reaches back to a, whose source includes b.
        "common/a.h": [], "common/a.cc": ["common/a.h", "common/b.h"],
        "common/b.h": [], "common/b_posix.cc": ["common/a.h", "common/b.h"],
        "common/c.h": [], "common/c.cc": ["common/c.h", "common/a.h"],
    }, 0, [
        "a loop of 2 modules (common/a, common/b) through 2 includes:",
        "  common/a.cc:2: includes common/b.h",
        "  common/b_posix.cc:1: includes common/a.h",
        "check-includes: every include points down",
    ]),
    ("inside a room of the toolkit, failing", [], {
        # The exit shows the start-up's error screen while the start-up arms the exit.
        "lintel/lifecycle/door_init.h": [],
        "lintel/lifecycle/door_init.cc": ["lintel/lifecycle/door_init.h", "lintel/lifecycle/door_exit.h"],
        "lintel/lifecycle/door_exit.h": [],
        "lintel/lifecycle/door_exit.cc": ["lintel/lifecycle/door_exit.h", "lintel/lifecycle/door_init.h"],
    }, 1, [
        "a loop of 2 modules (lintel/lifecycle/door_exit, lintel/lifecycle/door_init) through 2 includes:",
        "  lintel/lifecycle/door_exit.cc:2: includes lintel/lifecycle/door_init.h",
        "  lintel/lifecycle/door_init.cc:2: includes lintel/lifecycle/door_exit.h",
        "check-includes: 1 loop(s) of modules inside lintel/",
    ]),
]


@pytest.mark.parametrize("args,files,code,told", [c[1:] for c in LOOPS], ids=[c[0] for c in LOOPS])
def test_loops_of_modules(tmp_path, args, files, code, told):
    tree(tmp_path, files)
    r = subprocess.run([sys.executable, str(SCRIPT), *args, str(tmp_path)], capture_output=True, text=True,
                       timeout=60)
    assert r.returncode == code, r.stdout + r.stderr
    assert r.stdout.splitlines() == told
