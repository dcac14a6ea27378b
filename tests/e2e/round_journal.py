"""raffle.jnl's bytes (common/round_journal.h): records written by hand for the tests that
forge or leave a journal, and a reading of what a program left."""

import re
from pathlib import Path

BOOT_ID = Path("/proc/sys/kernel/random/boot_id")


def boot_id():
    return BOOT_ID.read_text().strip()


def fnv1a(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def field(path):
    return b"%d %s" % (len(path), path.encode())


def journal(*steps, generation=None, boot=None, done=False):
    """One record; with a generation it carries the log line (the boot: this one's)."""
    text = b"raffle journal\n"
    if generation is not None:
        text += b"log %s %s\n" % (generation.encode(), (boot or boot_id()).encode())
    text += b"".join(steps)
    return text + b"commit %016x\n" % fnv1a(text) + (b"done\n" if done else b"")


def write(path, data, offset=0, cut=True):
    return b"write %s %d %d %d\n%s\n" % (field(path), offset, 1 if cut else 0, len(data), data)


def rename(temp, path):
    return b"rename %s %s\n" % (field(temp), field(path))


def cut(path):
    return b"cut %s 0\n" % field(path)


def records(data):
    """The complete records from the start: (boot or None, done) each, and where they end."""
    found, at = [], 0
    path = rb"(\d+) "
    while True:
        start = at
        if not data.startswith(b"raffle journal\n", at):
            break
        at += len(b"raffle journal\n")
        boot = None
        m = re.compile(rb"log ([0-9a-f]{16}) (\S+)\n").match(data, at)
        if m:
            boot, at = m.group(2).decode(), m.end()
        while True:
            m = re.compile(rb"write " + path).match(data, at)
            if m:
                n = int(m.group(1))
                m = re.compile(rb" \d+ [01] (\d+)\n").match(data, m.end() + n)
                at = m.end() + int(m.group(1)) + 1 if m else -1
            elif data.startswith(b"rename ", at) or data.startswith(b"cut ", at):
                at = data.index(b"\n", at) + 1
            else:
                break
            if at < 0:
                return found, start
        m = re.compile(rb"commit ([0-9a-f]{16})\n").match(data, at)
        if not m or int(m.group(1), 16) != fnv1a(data[start:at]):
            return found, start
        at = m.end()
        done = data.startswith(b"done\n", at)
        at += 5 if done else 0
        found.append((boot, done))
    return found, start


def unfinished(path):
    """What of raffle.jnl in the door directory `path` is not a change made: a record not
    marked done, or bytes after the records ([] when there is no journal)."""
    jnl = Path(path) / "raffle.jnl"
    if not jnl.exists():
        return []
    data = jnl.read_bytes()
    found, end = records(data)
    left = ["record %d not done" % i for i, (_, done) in enumerate(found) if not done]
    if end != len(data):
        left.append("%d bytes after the records" % (len(data) - end))
    return left
