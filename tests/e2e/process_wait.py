"""What a test may ask of a process it started about where it waits, through interfaces the
kernel keeps stable: the number of the system call it is blocked in (/proc/PID/syscall) and
the lock requests it has blocked (/proc/locks). Never the kernel's own function names, which
change from one kernel to the next."""
import platform
from pathlib import Path

# ppoll and poll (and the 32-bit ppoll_time64) in each architecture's system-call table.
_WAIT_CALLS = {
    "x86_64": {7, 271},
    "aarch64": {73},
    "armv7l": {168, 336, 414},
    "armv6l": {168, 336, 414},
    "i686": {168, 309, 414},
    "i386": {168, 309, 414},
}


def blocked_call(pid):
    """The number of the system call the process is blocked in, or None while it runs (or is gone)."""
    try:
        first = Path("/proc/%d/syscall" % pid).read_text().split()
    except OSError:
        return None
    if not first or first[0] == "running":
        return None
    number = int(first[0])
    return number if number >= 0 else None


def in_poll(pid):
    """True while the process sleeps in poll() or ppoll()."""
    calls = _WAIT_CALLS.get(platform.machine())
    assert calls is not None, "no poll numbers known for %s" % platform.machine()
    return blocked_call(pid) in calls


def waits_for_lock(pid):
    """True while the process has a lock request that another holder blocks."""
    mark = " %d " % pid
    try:
        lines = Path("/proc/locks").read_text().splitlines()
    except OSError:
        return False
    return any("->" in line and mark in line for line in lines)
