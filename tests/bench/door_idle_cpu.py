#!/usr/bin/python3
"""CPU a door costs while it waits for the caller's key: the real input loop of
build/bin/door_probe on a pseudo-terminal, with the console rendered on a second one,
measured from /proc over a number of seconds (default 10). Prints the figure; an idle
door should stay well under 1 % of a core.

    tests/bench/door_idle_cpu.py [seconds]
"""
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import harness  # noqa: E402


def cpu_seconds(pid):
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def wakeups(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    return 0


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    with tempfile.TemporaryDirectory() as tmp:
        door_dir = harness.DoorDir(tmp)
        door_dir.write_door_sys()
        door_dir.write_config("door.sys")
        with harness.Door(door_dir, [harness.PROBE, "raffle.cfg"]) as door:
            door.wait_for("Say something:")
            pid = door.proc.pid
            start_cpu, start_wakeups, start = cpu_seconds(pid), wakeups(pid), time.monotonic()
            while time.monotonic() - start < seconds:
                door.pump(0.5)
            used, elapsed = cpu_seconds(pid) - start_cpu, time.monotonic() - start
            woken = wakeups(pid) - start_wakeups
    print("idle door waiting for a key: %.3f s of CPU in %.1f s = %.2f %% of a core"
          % (used, elapsed, 100.0 * used / elapsed))
    print("wake-ups of the input loop: %.1f per second" % (woken / elapsed))


if __name__ == "__main__":
    main()
