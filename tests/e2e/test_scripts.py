"""The test scripts fail a run in which no test ran."""
import os
import subprocess
from pathlib import Path

import pytest

TOP = Path(__file__).resolve().parents[2]


@pytest.mark.parametrize("script", ["scripts/test-sanitized-e2e.sh", "scripts/e2e.sh"])
def test_suite_fails_when_no_test_is_collected(script):
    # A -k that matches nothing: pytest collects no test (in the parallel run nor in the
    # one of the tests run alone) and answers 5, which must not pass.
    env = dict(os.environ, SKIP_BUILD="1")
    r = subprocess.run([str(TOP / script), "-k", "no_test_has_this_name"],
                       cwd=TOP, env=env, capture_output=True, timeout=120)
    assert r.returncode == 5, r.stdout.decode() + r.stderr.decode()
    assert r.stderr.decode().endswith("no end-to-end test ran\n")
