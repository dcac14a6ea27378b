"""What every Debian package of the door must be, whatever its architecture: the files it
holds, its control fields, its licence and changelog, and Debian's own checker (lintian)
finding nothing. test_install.py applies these to the package of the build under test,
test_packages.py to the packages scripts/package.sh makes for each architecture."""
import gzip
import re
import subprocess
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
PACKAGE = "brindle-raffle"
VERSION = re.search(r"project\(\w+ VERSION (\d+\.\d+\.\d+)", (TOP / "CMakeLists.txt").read_text()).group(1)
DEB_VERSION = VERSION + "-1"
SCREENS = sorted(p.name for p in (TOP / "doorfiles").iterdir() if p.suffix in (".ans", ".asc"))
MAN_PAGES = {"raffle": "share/man/man6/raffle.6.gz", "drawdesk": "share/man/man8/drawdesk.8.gz",
             "raffle-setup": "share/man/man8/raffle-setup.8.gz"}
DOCS = ["share/doc/brindle-raffle/changelog.Debian.gz", "share/doc/brindle-raffle/copyright"]
# Every file and link of an install, relative to the prefix.
INSTALLED = sorted(["bin/raffle", "bin/drawdesk", "bin/raffle-setup", "share/brindle-raffle/raffle-setup",
                    *MAN_PAGES.values(), *DOCS, "share/lintian/overrides/brindle-raffle",
                    *("share/brindle-raffle/doorfiles/" + s for s in SCREENS)])
# The shared libraries the programs link, each a package of the package's own architecture.
LIBRARIES = ["libc6", "libgcc-s1", "libncursesw6", "libsodium23", "libstdc++6", "libtinfo6"]


def package_files(deb):
    """The package's files and links as absolute paths (directories left out)."""
    listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], capture_output=True, check=True).stdout
    names = subprocess.run(["tar", "-tv"], input=listing, capture_output=True, check=True).stdout.decode()
    return sorted(line.split(None, 5)[5].split(" -> ")[0].lstrip(".")
                  for line in names.splitlines() if not line.startswith("d"))


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", str(deb), name], capture_output=True,
                          check=True).stdout.decode().strip()


def extract(deb, root):
    """The package's files unpacked under root (as dpkg would lay them under /)."""
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return root


def check_files_and_fields(deb, architecture):
    assert package_files(deb) == ["/usr/" + f for f in INSTALLED]
    assert (field(deb, "Package"), field(deb, "Version"), field(deb, "Architecture")) == \
        (PACKAGE, DEB_VERSION, architecture)
    assert (field(deb, "Section"), field(deb, "Priority")) == ("misc", "optional")
    assert re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", field(deb, "Maintainer"))
    description = field(deb, "Description").splitlines()
    assert description[0] == "raffle door game for BBSes, with its sysop utility" and len(description) > 2
    assert max(len(line) for line in description) <= 80
    # As dpkg-shlibdeps found them among the libraries of that architecture.
    depends = field(deb, "Depends").split(", ")
    assert sorted(d.split()[0] for d in depends) == LIBRARIES
    assert all(re.fullmatch(r"[a-z0-9.+-]+ \(>= [0-9][\w.~+-]*\)", d) for d in depends), depends
    # The programs are stripped: no debugging sections in the package.
    contents = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], capture_output=True, check=True).stdout
    assert b".debug_info" not in contents


def licence_text():
    """LICENSE without its title and copyright line: the licence's own words."""
    lines = (TOP / "LICENSE").read_text().splitlines()
    assert lines[0] == "MIT License" and lines[2] == "Copyright (c) 2026 The Brindle Raffle authors"
    return "\n".join(lines[4:]).strip("\n")


def check_licence_and_changelog(root):
    """The copyright file (machine-readable, the MIT licence under Debian's name for it, Expat)
    and the changelog of an unpacked package."""
    doc = Path(root) / "usr/share/doc" / PACKAGE
    paragraphs = [p for p in (doc / "copyright").read_text().split("\n\n") if p.strip()]
    header = dict(line.split(": ", 1) for line in paragraphs[0].splitlines())
    assert header["Format"] == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    assert header["Upstream-Name"] == PACKAGE
    files = dict(line.split(": ", 1) for line in paragraphs[1].splitlines())
    assert files == {"Files": "*", "Copyright": "2026 The Brindle Raffle authors", "License": "Expat"}
    licence = paragraphs[2].splitlines()
    assert licence[0] == "License: Expat"
    text = "\n".join("" if line == " ." else line[1:] for line in licence[1:])
    assert text == licence_text()

    packed = (doc / "changelog.Debian.gz").read_bytes()
    # gzip -n: no file name and no time stamp, so that the package's bytes depend on its sources only.
    assert packed[3] & 0x08 == 0 and packed[4:8] == b"\0\0\0\0"
    changelog = gzip.decompress(packed).decode().splitlines()
    assert changelog[0] == "%s (%s) unstable; urgency=medium" % (PACKAGE, DEB_VERSION)
    assert re.fullmatch(r" -- [^<>]+ <[^<>@\s]+@[^<>@\s]+>  \w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}",
                        next(line for line in changelog if line.startswith(" -- ")))
    for page in MAN_PAGES.values():
        assert (Path(root) / "usr" / page).read_bytes()[:2] == b"\x1f\x8b", page


def check_lintian(deb):
    """Debian's package checker: no error and no warning, but for what the package's own
    overrides explain."""
    r = subprocess.run(["lintian", "--fail-on", "error,warning", "--no-tag-display-limit", str(deb)],
                       capture_output=True, timeout=300)
    out = r.stdout.decode()
    assert r.returncode == 0, out + r.stderr.decode()
    assert [line for line in out.splitlines() if re.match(r"[EW]: ", line)] == []
