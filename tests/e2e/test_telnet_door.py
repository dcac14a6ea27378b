"""tools/telnet-door.py, the listener for trying the door by hand: Debian's telnet in tmux
connects to it and plays a visit key by key, the session in character mode as the listener
set it up (a key reaches the door without Enter)."""

import os
import re
import subprocess
import sys
from pathlib import Path

from console_tmux import Pane
from harness import CLOCK, RAFFLE
from visit_harness import Round

TOOL = Path(__file__).resolve().parents[2] / "tools" / "telnet-door.py"


def test_a_visit_by_hand_over_telnet_in_character_mode(tmp_path):
    door = Round(tmp_path)
    door.write_config("unused/door32.sys")  # raffle.cfg: the listener names the drop file itself
    env = dict(os.environ, LINTEL_CLOCK_START=CLOCK)
    env.pop("LINTEL_CONSOLE", None)
    tool = subprocess.Popen([sys.executable, str(TOOL), str(door.path), "--port", "0", "--name", "Jane Tester",
                             "--raffle", str(RAFFLE)], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    try:
        port = re.search(r"listening on 127\.0\.0\.1:(\d+)", tool.stdout.readline()).group(1)
        pane = Pane(["telnet", "127.0.0.1", port], term="xterm")
        try:
            def shown(text):
                return lambda: any(text in row for row in pane.text())
            assert pane.wait_for(shown("Select [C]olor or [M]ono")), "\n".join(pane.text())
            pane.keys("c")  # no Enter: in line mode the client would keep it
            assert pane.wait_for(shown("Press (ENTER) to Continue")), "\n".join(pane.text())
            pane.keys("Enter")
            assert pane.wait_for(shown("Tickets left in this round")), "\n".join(pane.text())
            pane.keys("q")
            assert pane.wait_for(shown("Thanks for playing Brindle Raffle!")), "\n".join(pane.text())
            pane.keys("Enter")
            assert tool.stdout.readline() == "telnet-door: the door ended with status 0\n"
        finally:
            pane.close()
    finally:
        tool.terminate()
        tool.wait(timeout=10)
    assert door.file("players.dat")[:40].rstrip() == b"JANE TESTER"
    assert not (door.path / "unused").exists()
