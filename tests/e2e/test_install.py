"""The installed door: `cmake --install` into a temporary prefix and the programs run from
there, the man pages as man renders them, and the Debian package CPack makes of the same
build (its files, its fields, and, as root, apt-get installing and removing it).

The package is made from the plain build, as scripts/package.sh makes it; against the
sanitized programs only the install tree is tested."""
import fnmatch
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from fault_tools import NOBODY, as_caller, remove_tree, shared_dir

from package_checks import (INSTALLED, MAN_PAGES, PACKAGE, SCREENS, TOP, VERSION, check_files_and_fields,
                            check_licence_and_changelog, check_lintian, extract, package_files)

BUILD = Path(os.environ.get("RAFFLE_BUILD", TOP / "build"))
ROUND_FILES = ["extra.dat", "players.dat", "raffle.cfg", "raffle.log", "sold.dat", "sysop.cfg", "tickleft.dat",
               "winner.dat"]


def setup_warning(door):
    """What raffle-setup tells on standard error when run as root without --owner."""
    if os.geteuid() != 0:
        return ""
    return ("raffle-setup: %s and its files belong to root: the BBS's user must be able to write there"
            " (--owner USER[:GROUP] gives them to that user)\n" % door)


def cache_value(name):
    cache = BUILD / "CMakeCache.txt"
    found = re.search(r"^%s:\w+=(.*)$" % name, cache.read_text(), re.M) if cache.exists() else None
    return found.group(1) if found else None


def run(argv, **kwargs):
    env = dict(os.environ)
    env.pop("LINTEL_CONSOLE", None)
    return subprocess.run([str(a) for a in argv], capture_output=True, timeout=60, env=env, **kwargs)


def tree(root):
    """Every file and link under root, relative to it."""
    return sorted(str(p.relative_to(root)) for p in Path(root).rglob("*") if p.is_symlink() or p.is_file())


@pytest.fixture(scope="module")
def prefix():
    """An install of RAFFLE_BUILD, where an unprivileged user can run it too."""
    if cache_value("CMAKE_HOME_DIRECTORY") is None:
        pytest.skip("RAFFLE_BUILD (%s) is not a CMake build folder, so there is nothing to install" % BUILD)
    top = shared_dir("raffle-install-")
    prefix = top / "prefix"
    r = run(["cmake", "--install", BUILD, "--prefix", prefix])
    assert r.returncode == 0, r.stderr.decode()
    yield prefix
    remove_tree(top)


def test_install_puts_the_programs_screens_tool_and_man_pages_under_the_prefix(prefix):
    assert tree(prefix) == INSTALLED
    for screen in SCREENS:
        assert (prefix / "share/brindle-raffle/doorfiles" / screen).read_bytes() == \
            (TOP / "doorfiles" / screen).read_bytes()
    assert (prefix / "share/brindle-raffle/raffle-setup").read_bytes() == (TOP / "tools/setup-demo.sh").read_bytes()
    link = prefix / "bin/raffle-setup"
    assert link.is_symlink() and os.readlink(link) == "../share/brindle-raffle/raffle-setup"
    for program in ["bin/raffle", "bin/drawdesk", "share/brindle-raffle/raffle-setup"]:
        assert os.access(prefix / program, os.X_OK), program


def test_installed_programs_make_and_run_a_door_directory(prefix, tmp_path):
    door = tmp_path / "door"
    r = run([prefix / "bin/raffle-setup", door])
    assert (r.returncode, r.stderr.decode()) == (0, setup_warning(door))
    assert r.stdout.decode() == "Door directory ready: %s\n" % door
    assert sorted(p.name for p in door.iterdir()) == sorted(ROUND_FILES + SCREENS)
    for screen in SCREENS:
        assert (door / screen).read_bytes() == (prefix / "share/brindle-raffle/doorfiles" / screen).read_bytes()
    assert (door / "tickleft.dat").read_bytes() == b"250\r\n"

    r = run([prefix / "bin/raffle", "STATUS"], cwd=door)
    assert (r.returncode, r.stderr) == (0, b"")
    assert (door / "status.txt").read_bytes().split(b"\r\n")[1:] == [
        b"DATE CHECK: Door is OPEN", b"TICKETS LEFT:  250 ", b"PLAYERS:  0 ", b""]

    r = run([prefix / "bin/drawdesk"], cwd=door, input=b"4\n\n5\n")
    assert (r.returncode, r.stderr) == (0, b""), r.stderr.decode()
    assert "RESET Raffle from Scratch!" in r.stdout.decode("cp437")
    assert (door / "tickleft.dat").read_bytes() == b"0\r\n"
    assert (door / "winner.dat").read_bytes() == b'"Nobody","NO Ticket"\r\n' * 3


def test_installed_setup_keeps_a_round_in_play(prefix, tmp_path):
    door = tmp_path / "door"
    assert run([prefix / "bin/raffle-setup", door]).returncode == 0
    (door / "sold.dat").write_bytes(b'"JOHN","ABCD1"\r\n')
    (door / "tickleft.dat").write_bytes(b"249\r\n")
    (door / "main.ans").write_bytes(b"the sysop's own screen\r\n")
    (door / "help.asc").unlink()
    r = run([prefix / "bin/raffle-setup", door])
    assert (r.returncode, r.stderr.decode()) == (0, setup_warning(door))
    assert r.stdout.decode() == (
        "Kept what was there: sysop.cfg tickleft.dat winner.dat raffle.cfg players.dat sold.dat extra.dat"
        " raffle.log (--reset writes a fresh round)\nDoor directory ready: %s\n" % door)
    assert (door / "sold.dat").read_bytes() == b'"JOHN","ABCD1"\r\n'
    assert (door / "tickleft.dat").read_bytes() == b"249\r\n"
    assert (door / "main.ans").read_bytes() == b"the sysop's own screen\r\n"
    assert (door / "help.asc").read_bytes() == (TOP / "doorfiles/help.asc").read_bytes()

    r = run([prefix / "bin/raffle-setup", "--reset", door])
    assert (r.returncode, r.stderr.decode()) == (0, setup_warning(door))
    assert (door / "sold.dat").read_bytes() == b""
    assert (door / "main.ans").read_bytes() == (TOP / "doorfiles/main.ans").read_bytes()


@pytest.mark.parametrize("args, code, out, err", [
    (["--help"], 0, "Usage: raffle-setup [--reset] [--owner USER[:GROUP]] DIRECTORY\n", ""),
    (["-h"], 0, "Usage: raffle-setup [--reset] [--owner USER[:GROUP]] DIRECTORY\n", ""),
    ([], 1, "", "raffle-setup: name the door directory to prepare (see raffle-setup --help)\n"),
    (["--force", "d"], 1, "", "raffle-setup: unknown option --force (see raffle-setup --help)\n"),
    (["d", "e"], 1, "", "raffle-setup: one directory only (see raffle-setup --help)\n"),
    (["--owner"], 1, "", "raffle-setup: --owner needs USER[:GROUP] (see raffle-setup --help)\n"),
    (["--owner", "", "d"], 1, "", "raffle-setup: --owner needs USER[:GROUP] (see raffle-setup --help)\n"),
    (["--owner", "no-such-user-here", "d"], 1, "",
     "raffle-setup: no such user: no-such-user-here (--owner USER[:GROUP])\n"),
    (["--owner=nobody:no-such-group-here", "d"], 1, "",
     "raffle-setup: no such group: no-such-group-here (--owner USER[:GROUP])\n"),
])
def test_installed_setup_command_line(prefix, tmp_path, args, code, out, err):
    before = tree(prefix)
    r = run([prefix / "bin/raffle-setup", *args], cwd=tmp_path)
    assert r.returncode == code
    if out:
        assert r.stdout.decode().startswith(out)
    else:
        assert r.stdout == b""
    assert r.stderr.decode() == err
    assert list(tmp_path.iterdir()) == [] and tree(prefix) == before


def test_installed_setup_tells_of_a_directory_it_cannot_write(prefix):
    top = shared_dir()
    door = top / "door"
    door.mkdir()
    door.chmod(0o555)
    try:
        r = run(as_caller([prefix / "bin/raffle-setup", door]))
        assert (r.returncode, r.stdout) == (1, b"")
        assert r.stderr.decode() == "raffle-setup: cannot write in %s\n" % door
        assert list(door.iterdir()) == []
    finally:
        remove_tree(top)


root_only = pytest.mark.skipif(os.geteuid() != 0, reason="giving files to another user needs root")


@pytest.fixture
def shared():
    """A folder the unprivileged user can reach, owned by root and closed to that user's writes."""
    top = shared_dir("raffle-setup-")
    yield top
    remove_tree(top)


def owners(door):
    """The owner and group of the door directory ("." here) and of everything directly in it."""
    found = {".": (door.lstat().st_uid, door.lstat().st_gid)}
    for entry in door.iterdir():
        found[entry.name] = (entry.lstat().st_uid, entry.lstat().st_gid)
    return found


@root_only
@pytest.mark.parametrize("args", [["--owner", "nobody"], ["--owner", "nobody:nogroup"], ["--owner", "65534:65534"],
                                  ["--owner=nobody"], ["--reset", "--owner", "nobody"]])
def test_setup_gives_the_door_directory_to_the_bbs_user(prefix, shared, args):
    door = shared / "door"
    r = run([prefix / "bin/raffle-setup", *args, door])
    assert (r.returncode, r.stderr.decode()) == (0, "")
    assert r.stdout.decode() == "Door directory ready: %s\n" % door
    assert sorted(p.name for p in door.iterdir()) == sorted(ROUND_FILES + SCREENS)
    assert set(owners(door).values()) == {(NOBODY, NOBODY)}
    # The BBS's user runs the door and the utility there.
    r = run(as_caller([prefix / "bin/raffle", "STATUS"]), cwd=door)
    assert (r.returncode, r.stderr) == (0, b"")
    assert (door / "status.txt").stat().st_uid == NOBODY
    r = run(as_caller([prefix / "bin/drawdesk"]), cwd=door, input=b"4\n\n5\n")
    assert (r.returncode, r.stderr) == (0, b""), r.stderr.decode()
    assert (door / "tickleft.dat").read_bytes() == b"0\r\n"


@root_only
def test_setup_hands_over_a_directory_made_as_root_but_nothing_outside_it(prefix, shared):
    door = shared / "door"
    assert run([prefix / "bin/raffle-setup", door]).returncode == 0
    (door / "tickleft.dat").write_bytes(b"249\r\n")
    (door / "node1").mkdir()
    (door / "node1/door.sys").write_bytes(b"COM1:\r\n")
    outside = shared / "outside.txt"
    outside.write_bytes(b"root's own\n")
    (door / "link.txt").symlink_to(outside)
    os.link(outside, door / "second-name.txt")
    r = run([prefix / "bin/raffle-setup", "--owner", "nobody", door])
    assert (r.returncode, r.stderr.decode()) == (0, "")
    assert (door / "tickleft.dat").read_bytes() == b"249\r\n"
    left_alone = {"node1", "link.txt", "second-name.txt"}
    assert {name: who for name, who in owners(door).items() if name not in left_alone} == \
        {name: (NOBODY, NOBODY) for name in [".", *ROUND_FILES, *SCREENS]}
    assert {name: owners(door)[name] for name in left_alone} == {name: (0, 0) for name in left_alone}
    assert (door / "node1/door.sys").stat().st_uid == 0
    assert (outside.stat().st_uid, outside.read_bytes()) == (0, b"root's own\n")


@root_only
@pytest.mark.parametrize("args", [[], ["--reset"]])
def test_setup_run_by_root_follows_no_link_of_the_bbs_user_out_of_the_directory(prefix, shared, args):
    door = shared / "door"
    assert run([prefix / "bin/raffle-setup", "--owner", "nobody", door]).returncode == 0
    # What the BBS's user could put there: links to a file of root's and to a file not made yet,
    # both in a folder that user cannot write.
    root_file = shared / "root-only.txt"
    root_file.write_bytes(b"root's own\n")
    not_made = shared / "not-made.txt"
    for name, target in [("sold.dat", root_file), ("extra.dat", not_made)]:
        (door / name).unlink()
        (door / name).symlink_to(target)
        os.lchown(door / name, NOBODY, NOBODY)
    r = run([prefix / "bin/raffle-setup", *args, "--owner", "nobody", door])
    assert r.returncode == 1 and b"Permission denied" in r.stderr, r.stderr.decode()
    assert (root_file.stat().st_uid, root_file.read_bytes()) == (0, b"root's own\n")
    assert not os.path.lexists(not_made)


@root_only
def test_setup_by_another_user_cannot_give_the_directory_away(prefix, shared):
    hand_out = shared / "bbs"
    hand_out.mkdir()
    os.chown(hand_out, NOBODY, NOBODY)
    door = hand_out / "door"
    r = run(as_caller([prefix / "bin/raffle-setup", "--owner", "root", door]))
    assert (r.returncode, r.stdout) == (1, b"")
    assert r.stderr.decode() == \
        "raffle-setup: cannot give %s to root:root (only root can give it to another user)\n" % door
    assert list(door.iterdir()) == []


@root_only
def test_setup_by_the_bbs_user_itself_warns_of_nothing(prefix, shared):
    hand_out = shared / "bbs"
    hand_out.mkdir()
    os.chown(hand_out, NOBODY, NOBODY)
    for args in [[], ["--owner", "nobody"]]:
        door = hand_out / ("door%d" % len(args))
        r = run(as_caller([prefix / "bin/raffle-setup", *args, door]))
        assert (r.returncode, r.stderr.decode()) == (0, ""), args
        assert set(owners(door).values()) == {(NOBODY, NOBODY)}, args


# What each page must tell its reader.
MUST_NAME = {
    "raffle": ["STATUS", "LOCAL", "/FD", "/%IRQ%", "--help", "--version", "DOOR.SYS", "DOOR32.SYS", "PCBOARD.SYS",
               "LINTEL_COMn", "LINTEL_CONSOLE", "LINTEL_CHARSET", "utf8", "cp437", "PCBDAT", "PCBDRIVE", "PCBDIR",
               "PCBNODE", "WCNODEID", "IRQ", "SHELL", "LINTEL.ERR", "EXIT STATUS", "drawdesk(8)"],
    "drawdesk": ["draw", "reset", "status", "--dir", "--help", "--version", "raffle.lck", "EXIT STATUS",
                 "raffle(6)"],
    "raffle-setup": ["--reset", "--owner", "user[:group]", "--help", "sysop.cfg", "raffle.cfg", "EXIT STATUS",
                     "drawdesk(8)"],
}


@pytest.mark.parametrize("program", sorted(MAN_PAGES))
def test_man_pages_render_cleanly(prefix, program, tmp_path):
    page = prefix / MAN_PAGES[program]
    env = dict(os.environ, MANWIDTH="80")
    env.pop("MAN_KEEP_FORMATTING", None)
    r = subprocess.run(["man", "-l", str(page)], capture_output=True, env=env, timeout=60)
    assert (r.returncode, r.stderr) == (0, b""), r.stderr.decode()
    text = r.stdout.decode()
    lines = text.splitlines()
    title = "%s(%s)" % (program.upper(), page.name.split(".")[1])
    assert lines[0].startswith(title + " ") and lines[0].endswith(" " + title)
    assert lines[-1].split()[:2] == [PACKAGE, VERSION]
    assert lines[lines.index("NAME") + 1].startswith("       %s - " % program)
    assert max(len(l) for l in lines) <= 80
    missing = [word for word in MUST_NAME[program] if word not in text]
    assert missing == []
    source = tmp_path / program
    source.write_bytes(subprocess.run(["gzip", "-dc", str(page)], capture_output=True, check=True).stdout)
    r = subprocess.run(["groff", "-man", "-ww", "-z", str(source)], capture_output=True, timeout=60)
    assert (r.returncode, r.stderr) == (0, b""), r.stderr.decode()


@pytest.mark.parametrize("program", ["raffle", "drawdesk"])
def test_installed_programs_report_the_project_version(prefix, program, tmp_path):
    r = run([prefix / "bin" / program, "--version"], cwd=tmp_path)
    assert (r.returncode, r.stderr) == (0, b"")
    out = r.stdout.decode()
    assert out.startswith(program + " ") and out.endswith(" %s\n" % VERSION) and out.count("\n") == 1
    assert list(tmp_path.iterdir()) == []


def usage_names(program, usage):
    """What a usage text names: its command words, options and switches, and its environment
    settings (LINTEL_COM<n> as the man page writes it, LINTEL_COMn)."""
    names = set(re.findall(r"(?<![\w/%-])(--?[a-z][a-z-]*|/[A-Z]+)\b", usage))
    names.update(re.findall(r"^(?:Usage:)? +%s ([A-Z]+)\b" % program, usage, re.M))
    for alternatives in re.findall(r"\[([a-z]+(?: \| [a-z]+)+)\]", usage):
        names.update(alternatives.split(" | "))
    environment = usage.split("\nEnvironment:\n")[1]
    for line in environment.splitlines():
        if line.startswith("  ") and not line.startswith("   "):
            names.update(re.findall(r"[A-Z][A-Z0-9_]+(?:<n>)?", line.split("  ")[1]))
    return sorted(n.replace("<n>", "n") for n in names)


@pytest.mark.parametrize("program", ["raffle", "drawdesk"])
def test_man_page_names_all_the_usage_names(prefix, program, tmp_path):
    usage = run([prefix / "bin" / program, "--help"], cwd=tmp_path)
    assert usage.returncode == 0
    names = usage_names(program, usage.stdout.decode())
    assert "--version" in names and len(names) > 5
    env = dict(os.environ, MANWIDTH="200")
    page = subprocess.run(["man", "-l", str(prefix / MAN_PAGES[program])], capture_output=True, env=env,
                          check=True).stdout.decode()
    # Placeholders (CONFIG, /N) the man page writes in lower case.
    assert [n for n in names if n not in page and n.lower() not in page] == []


@pytest.fixture(scope="module")
def package(prefix, tmp_path_factory):
    if cache_value("RAFFLE_SANITIZE") == "ON":
        pytest.skip("the package is made from the plain build (scripts/package.sh); sanitized programs never ship")
    out = tmp_path_factory.mktemp("package")
    r = run(["cpack", "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", out])
    assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
    debs = list(out.glob("*.deb"))
    assert [d.name for d in debs] == ["%s_%s-1_amd64.deb" % (PACKAGE, VERSION)]
    return debs[0]


def test_package_holds_the_install_under_usr_with_its_dependencies(package):
    check_files_and_fields(package, "amd64")


def test_package_carries_the_licence_and_its_changelog(package, tmp_path):
    check_licence_and_changelog(extract(package, tmp_path))


def test_package_passes_lintian(package):
    check_lintian(package)


def dpkg_filter():
    """Whether dpkg installs a path, by the path-exclude/path-include settings of the machine
    (minimal images leave out man pages); the last setting that matches decides."""
    rules = []
    for conf in sorted(Path("/etc/dpkg/dpkg.cfg.d").glob("*")) + [Path("/etc/dpkg/dpkg.cfg")]:
        if conf.is_file():
            rules += re.findall(r"^(path-exclude|path-include)[= ]\s*(\S+)", conf.read_text(errors="replace"), re.M)

    def installs(path):
        keep = True
        for kind, pattern in rules:
            if fnmatch.fnmatchcase(path, pattern):
                keep = kind == "path-include"
        return keep
    return installs


def installed_package_status():
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", PACKAGE], capture_output=True)
    return r.stdout.decode() if r.returncode == 0 else None


@pytest.mark.alone
def test_package_installs_with_apt_and_removes_leaving_nothing(package, tmp_path):
    if os.geteuid() != 0:
        pytest.skip("installing a package needs root")
    if shutil.which("apt-get") is None:
        pytest.skip("no apt-get on this machine")
    if installed_package_status() not in (None, "unknown ok not-installed"):
        pytest.skip("%s is already installed here; the test would remove it" % PACKAGE)
    files = package_files(package)
    assert [f for f in files if os.path.lexists(f)] == []
    installs = dpkg_filter()
    folders = sorted({str(Path(f).parent) for f in files})
    new_folders = [d for d in folders if not os.path.exists(d)]
    apt = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    try:
        r = subprocess.run([*apt, "install", str(package)], capture_output=True, env=env, timeout=300)
        assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
        assert installed_package_status() == "install ok installed"
        assert [f for f in files if installs(f) and not os.path.lexists(f)] == []

        door = tmp_path / "door"
        assert run(["/usr/bin/raffle-setup", door]).returncode == 0
        assert (door / "main.ans").read_bytes() == (TOP / "doorfiles/main.ans").read_bytes()
        r = run(["/usr/bin/raffle", "STATUS"], cwd=door)
        assert (r.returncode, r.stderr) == (0, b"")
        assert (door / "status.txt").read_bytes().split(b"\r\n")[2] == b"TICKETS LEFT:  250 "
        if installs("/usr/share/man/man6/raffle.6.gz"):
            where = subprocess.run(["man", "-w", "raffle"], capture_output=True).stdout.decode().strip()
            assert where == "/usr/share/man/man6/raffle.6.gz"
    finally:
        r = subprocess.run([*apt, "purge", PACKAGE], capture_output=True, env=env, timeout=300)
    assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
    assert installed_package_status() in (None, "unknown ok not-installed")
    assert [f for f in files if os.path.lexists(f)] == []
    assert [d for d in new_folders if os.path.exists(d)] == []
