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

from fault_tools import as_caller, remove_tree, shared_dir

TOP = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("RAFFLE_BUILD", TOP / "build"))
PACKAGE = "brindle-raffle"
VERSION = re.search(r"project\(\w+ VERSION (\d+\.\d+\.\d+)", (TOP / "CMakeLists.txt").read_text()).group(1)
SCREENS = sorted(p.name for p in (TOP / "doorfiles").iterdir() if p.suffix in (".ans", ".asc"))
MAN_PAGES = {"raffle": "share/man/man6/raffle.6.gz", "drawdesk": "share/man/man8/drawdesk.8.gz",
             "raffle-setup": "share/man/man8/raffle-setup.8.gz"}
# Every file and link of an install, relative to the prefix.
INSTALLED = sorted(["bin/raffle", "bin/drawdesk", "bin/raffle-setup", "share/brindle-raffle/raffle-setup",
                    *MAN_PAGES.values(), *("share/brindle-raffle/doorfiles/" + s for s in SCREENS)])
ROUND_FILES = ["extra.dat", "players.dat", "raffle.cfg", "raffle.log", "sold.dat", "sysop.cfg", "tickleft.dat",
               "winner.dat"]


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
    assert (r.returncode, r.stderr) == (0, b""), r.stderr.decode()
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
    assert (r.returncode, r.stderr) == (0, b"")
    assert r.stdout.decode() == (
        "Kept what was there: sysop.cfg tickleft.dat winner.dat raffle.cfg players.dat sold.dat extra.dat"
        " raffle.log (--reset writes a fresh round)\nDoor directory ready: %s\n" % door)
    assert (door / "sold.dat").read_bytes() == b'"JOHN","ABCD1"\r\n'
    assert (door / "tickleft.dat").read_bytes() == b"249\r\n"
    assert (door / "main.ans").read_bytes() == b"the sysop's own screen\r\n"
    assert (door / "help.asc").read_bytes() == (TOP / "doorfiles/help.asc").read_bytes()

    r = run([prefix / "bin/raffle-setup", "--reset", door])
    assert (r.returncode, r.stderr) == (0, b"")
    assert (door / "sold.dat").read_bytes() == b""
    assert (door / "main.ans").read_bytes() == (TOP / "doorfiles/main.ans").read_bytes()


@pytest.mark.parametrize("args, code, out, err", [
    (["--help"], 0, "Usage: raffle-setup [--reset] DIRECTORY\n", ""),
    (["-h"], 0, "Usage: raffle-setup [--reset] DIRECTORY\n", ""),
    ([], 1, "", "raffle-setup: name the door directory to prepare (see raffle-setup --help)\n"),
    (["--force", "d"], 1, "", "raffle-setup: unknown option --force (see raffle-setup --help)\n"),
    (["d", "e"], 1, "", "raffle-setup: one directory only (see raffle-setup --help)\n"),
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


# What each page must tell its reader.
MUST_NAME = {
    "raffle": ["STATUS", "LOCAL", "/FD", "/%IRQ%", "--help", "--version", "DOOR.SYS", "DOOR32.SYS", "PCBOARD.SYS",
               "LINTEL_COMn", "LINTEL_CONSOLE", "LINTEL_CHARSET", "utf8", "cp437", "PCBDAT", "PCBDRIVE", "PCBDIR",
               "PCBNODE", "WCNODEID", "IRQ", "SHELL", "LINTEL.ERR", "EXIT STATUS", "drawdesk(8)"],
    "drawdesk": ["draw", "reset", "status", "--dir", "--help", "--version", "raffle.lck", "EXIT STATUS",
                 "raffle(6)"],
    "raffle-setup": ["--reset", "--help", "sysop.cfg", "raffle.cfg", "EXIT STATUS", "drawdesk(8)"],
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
    assert [d.name for d in debs] == ["%s_%s_amd64.deb" % (PACKAGE, VERSION)]
    return debs[0]


def package_files(deb):
    """The package's files and links as absolute paths (directories left out)."""
    listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], capture_output=True, check=True).stdout
    names = subprocess.run(["tar", "-tv"], input=listing, capture_output=True, check=True).stdout.decode()
    return sorted(line.split(None, 5)[5].split(" -> ")[0].lstrip(".")
                  for line in names.splitlines() if not line.startswith("d"))


def test_package_holds_the_install_under_usr_with_its_dependencies(package):
    assert package_files(package) == ["/usr/" + f for f in INSTALLED]
    field = lambda name: subprocess.run(["dpkg-deb", "-f", str(package), name], capture_output=True,
                                        check=True).stdout.decode().strip()
    assert (field("Package"), field("Version"), field("Architecture")) == (PACKAGE, VERSION, "amd64")
    assert field("Section") == "games"
    assert re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", field("Maintainer"))
    description = field("Description").splitlines()
    assert description[0] == "raffle door game for BBSes, with its sysop utility" and len(description) > 2
    depends = [d.split()[0] for d in field("Depends").split(", ")]
    for library in ["libc6", "libncursesw6", "libstdc++6"]:
        assert library in depends
    # The programs are stripped: no debugging sections in the package.
    contents = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(package)], capture_output=True, check=True).stdout
    assert b".debug_info" not in contents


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
