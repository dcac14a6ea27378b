"""Fixtures of the end-to-end tests: a door directory per test, and doors that are
stopped whatever the test's outcome; the markers that place a test in the parallel run
(docs/testing.md, "Running in parallel")."""

import pytest

import harness

MARKERS = {
    "alone": "needs the machine to itself (many programs at once, or state the whole machine "
             "shares such as the installed packages): run after the parallel run, one at a time",
    "clock_wait": "its length is a wait on the real clock (a time limit, a time-out); dealt out "
                  "first in the parallel run, and left out of the sanitized pass",
}


def pytest_configure(config):
    for name, text in MARKERS.items():
        config.addinivalue_line("markers", "%s: %s" % (name, text))


def pytest_collection_modifyitems(items):
    # The long waits start first, each on a worker of its own (scripts/e2e.sh deals the
    # tests out one at a time), so that they run beside the rest instead of after it.
    items.sort(key=lambda item: item.get_closest_marker("clock_wait") is None)


@pytest.fixture
def door_dir(tmp_path):
    return harness.DoorDir(tmp_path)


@pytest.fixture
def start_door():
    """start_door(door_dir, argv, **options) -> harness.Door, closed after the test."""
    doors = []

    def start(*args, **kwargs):
        door = harness.Door(*args, **kwargs)
        doors.append(door)
        return door

    yield start
    for door in doors:
        door.close()
