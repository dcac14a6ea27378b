"""raffle STATUS when status.txt cannot be written: a read-only door directory or the
file-size limit. The report says so, naming the file and the reason, keeps the old
status.txt whole (no temporary file left beside it) and ends with exit code 1."""

import contextlib
import os
import subprocess

import pytest

from fault_tools import ReadOnly, as_caller, hand_over, remove_tree, shared_dir, size_limited, snapshot
from test_status_report import BANNER, RAFFLE, door


@pytest.fixture
def door_dir():
    path = shared_dir()
    door(path)
    (path / "status.txt").write_bytes(b"the last report\r\n")
    hand_over(path)
    yield path
    remove_tree(path)


@pytest.mark.parametrize("fault,reason", [("read-only", b"cannot create a temporary file: Permission denied"),
                                          ("size-limit", b"cannot write: File too large")])
def test_status_report_that_cannot_be_written(door_dir, fault, reason):
    before = snapshot(door_dir)
    env = dict(os.environ, LINTEL_CLOCK_START="2031-06-14 10:20:30")
    env.pop("LINTEL_CONSOLE", None)
    argv = as_caller([RAFFLE, "STATUS"])
    if fault == "size-limit":
        argv = size_limited(argv, 50)  # the report is longer
    with ReadOnly(door_dir) if fault == "read-only" else contextlib.nullcontext():
        r = subprocess.run(argv, cwd=door_dir, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    assert r.returncode == 1
    assert r.stdout == BANNER
    assert r.stderr == b"raffle: status.txt: " + reason + b"; status.txt left unchanged\n"
    assert snapshot(door_dir) == before
