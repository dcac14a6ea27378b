"""The packages scripts/package.sh makes for amd64, arm64 and armhf (the folder RAFFLE_PACKAGES
names; scripts/test-cross.sh makes them): each holds the same files and fields for its own
architecture, passes lintian, resolves its dependencies among that architecture's packages,
and its programs run, the ARM ones under qemu-user: --version, a door directory's status, and
a caller's short visit over a pseudo-terminal."""
import os
import re
import shutil
import struct
import subprocess
from pathlib import Path

import pytest

from harness import Door
from package_checks import (DEB_VERSION, PACKAGE, VERSION, check_files_and_fields, check_licence_and_changelog,
                            check_lintian, extract)
from visit_harness import Round, enter, quit_visit, take_ticket

PACKAGES = os.environ.get("RAFFLE_PACKAGES")
pytestmark = pytest.mark.skipif(not PACKAGES, reason="RAFFLE_PACKAGES names no folder of packages")

# Per architecture: how its programs are run here, the ELF class and machine of its
# programs, and the dynamic loader they name.
ARCHITECTURES = {
    "amd64": {"run": [], "elf": (2, 62), "loader": "/lib64/ld-linux-x86-64.so.2"},
    "arm64": {"run": ["qemu-aarch64"], "elf": (2, 183), "loader": "/lib/ld-linux-aarch64.so.1"},
    "armhf": {"run": ["qemu-arm"], "elf": (1, 40), "loader": "/lib/ld-linux-armhf.so.3"},
}
ARCH = pytest.mark.parametrize("arch", sorted(ARCHITECTURES))


def package(arch):
    deb = Path(PACKAGES) / ("%s_%s_%s.deb" % (PACKAGE, DEB_VERSION, arch))
    assert deb.is_file(), "scripts/package.sh %s %s makes it" % (arch, PACKAGES)
    return deb


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    """Each architecture's package unpacked once, as dpkg would lay it under /."""
    roots = {}

    def root(arch):
        if arch not in roots:
            roots[arch] = extract(package(arch), tmp_path_factory.mktemp(arch))
        return roots[arch]
    return root


def elf_facts(path):
    """The ELF class, machine and program interpreter of a program."""
    data = path.read_bytes()
    assert data[:4] == b"\x7fELF"
    elf_class = data[4]
    machine = struct.unpack_from("<H", data, 18)[0]
    if elf_class == 2:
        phoff, = struct.unpack_from("<Q", data, 32)
        phentsize, phnum = struct.unpack_from("<HH", data, 54)
    else:
        phoff, = struct.unpack_from("<I", data, 28)
        phentsize, phnum = struct.unpack_from("<HH", data, 42)
    loader = None
    for i in range(phnum):
        at = phoff + i * phentsize
        if struct.unpack_from("<I", data, at)[0] == 3:  # PT_INTERP
            offset, size = (struct.unpack_from("<QxxxxxxxxxxxxxxxxQ", data, at + 8) if elf_class == 2
                            else struct.unpack_from("<IxxxxxxxxI", data, at + 4))
            loader = data[offset:offset + size].rstrip(b"\0").decode()
    return (elf_class, machine), loader


def run(argv, **kwargs):
    env = dict(os.environ)
    env.pop("LINTEL_CONSOLE", None)
    return subprocess.run([str(a) for a in argv], capture_output=True, timeout=120, env=env, **kwargs)


@ARCH
def test_package_files_and_fields(arch):
    check_files_and_fields(package(arch), arch)


@ARCH
def test_package_carries_the_licence_and_its_changelog(arch, unpacked):
    check_licence_and_changelog(unpacked(arch))


@ARCH
def test_package_passes_lintian(arch):
    check_lintian(package(arch))


@ARCH
def test_programs_are_built_for_the_architecture(arch, unpacked):
    for program in ["raffle", "drawdesk"]:
        assert elf_facts(unpacked(arch) / "usr/bin" / program) == \
            (ARCHITECTURES[arch]["elf"], ARCHITECTURES[arch]["loader"]), program


def status_as_if(deb, installed, where):
    """dpkg's status as it is here, for apt's eyes only, with the door's package (of any
    architecture) taken out, and `deb` put in as installed when `installed`: a machine where
    the package is absent, or installed already (a sysop's or a developer's), whatever this
    machine holds."""
    here = Path("/var/lib/dpkg/status").read_text().strip("\n").split("\n\n")
    stanzas = [s for s in here if not s.startswith("Package: %s\n" % PACKAGE)]
    if installed:
        fields = subprocess.run(["dpkg-deb", "-f", str(deb)], capture_output=True, check=True).stdout.decode()
        lines = fields.strip().split("\n")
        stanzas.append("\n".join([lines[0], "Status: install ok installed", *lines[1:]]))
    status = where / "status"
    status.write_text("\n\n".join(stanzas) + "\n")
    return status


@ARCH
@pytest.mark.parametrize("installed", [False, True], ids=["not-installed", "installed"])
def test_apt_finds_every_dependency_among_the_architectures_packages(arch, installed, tmp_path):
    foreign = subprocess.run(["dpkg", "--print-foreign-architectures"], capture_output=True,
                             check=True).stdout.decode().split()
    native = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, check=True).stdout.decode().strip()
    if arch != native and arch not in foreign:
        pytest.skip("dpkg here knows no %s packages (scripts/setup.sh --cross adds them)" % arch)
    # --reinstall: where this version is installed already (a sysop's or a developer's
    # machine), apt still lays out the install it would make instead of saying so.
    state = ["-o", "Dir::State::status=%s" % status_as_if(package(arch), installed, tmp_path)]
    r = run(["apt-get", "install", "--simulate", "--reinstall", "-q", "-o", "Debug::NoLocking=1", *state,
             package(arch)])
    assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
    # "Inst NAME[:ARCH] (VERSION SOURCE [ARCH])" per package it would install: the door's
    # package, and whatever of its dependencies is missing here, all of the same architecture.
    installs = re.findall(r"^Inst (\S+?)(?::\w+)? (?:\[[^]]*\] )?\((\S+) .*\[(\w+)\]\)$", r.stdout.decode(), re.M)
    assert (PACKAGE, DEB_VERSION, arch) in installs, r.stdout.decode()
    assert [i for i in installs if i[2] not in (arch, "all")] == []


def emulated(arch):
    emulator = ARCHITECTURES[arch]["run"]
    if emulator and shutil.which(emulator[0]) is None:
        pytest.skip("%s is not installed (scripts/setup.sh --cross installs it)" % emulator[0])
    return emulator


@ARCH
def test_programs_run_and_report_the_status_of_a_door_directory(arch, unpacked, tmp_path):
    root = unpacked(arch)
    for program in ["raffle", "drawdesk"]:
        r = run([*emulated(arch), root / "usr/bin" / program, "--version"], cwd=tmp_path)
        assert (r.returncode, r.stderr) == (0, b""), program
        assert r.stdout.decode().startswith(program + " ") and r.stdout.decode().endswith(" %s\n" % VERSION)
    door = tmp_path / "door"
    r = run([root / "usr/bin/raffle-setup", door])
    assert r.returncode == 0, r.stderr.decode()
    r = run([*emulated(arch), root / "usr/bin/raffle", "STATUS"], cwd=door)
    assert (r.returncode, r.stderr) == (0, b"")
    assert (door / "status.txt").read_bytes().split(b"\r\n")[1:] == [
        b"DATE CHECK: Door is OPEN", b"TICKETS LEFT:  250 ", b"PLAYERS:  0 ", b""]


@ARCH
def test_a_callers_short_visit(arch, unpacked, tmp_path):
    round_ = Round(tmp_path, left=250)
    config = round_.caller("JOHN DOE")
    with Door(round_, [*emulated(arch), unpacked(arch) / "usr/bin/raffle", config]) as d:
        enter(d)
        code = take_ticket(d)
        quit_visit(d)
    assert round_.file("sold.dat") == b'"JOHN DOE","%s"\r\n' % code.encode()
    assert round_.file("tickleft.dat") == b"249\r\n"
