"""Fixtures of the end-to-end tests: a door directory per test, and doors that are
stopped whatever the test's outcome."""

import pytest

import harness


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
