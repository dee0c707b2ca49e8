"""Checks the release that `cmake -P cmake/release.cmake` left in build/release.

    python3 tests/release_test.py

As root: the packed x86-64 program runs in a root of its own, entered with chroot.
"""

import html
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
RELEASE = ROOT / "build" / "release"
# The version the release was built with, which names its packages.
CACHE = (ROOT / "build/linux-x86_64/CMakeCache.txt").read_text()
VERSION = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", CACHE, re.MULTILINE)[1]
# How each packed Linux program runs with nothing of this system: the arm64 one under an emulator
# given no library path, the x86-64 one in a root that holds it alone, its own folder.
LINUX = {
    f"sudoku-{VERSION}-linux-aarch64": ["--emulator=qemu-aarch64", "{bin}/sudoku"],
    f"sudoku-{VERSION}-linux-x86_64": ["--emulator=chroot", "--emulator={bin}", "/sudoku"],
}
PACKAGES = [f"{top}.tar.gz" for top in LINUX] + [f"sudoku-{VERSION}-win32.zip"]
BUILDINFO = f"sudoku-{VERSION}.buildinfo"
# Each compiler the release builds with, and the C library it links in beside its C++ library.
COMPILERS = {
    "g++": "libc.a",
    "aarch64-linux-gnu-g++": "libc.a",
    "i686-w64-mingw32-g++": "libmsvcrt.a",
}
LISTING = ["", "/bin", "/bin/sudoku", "/share", "/share/man", "/share/man/man6"]
MANUAL = "/share/man/man6/sudoku.6"


def output(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def recorded(field):
    """The value of a field of the record of what made the release, its lines after the first
    each begun with a space."""
    text = (RELEASE / BUILDINFO).read_text()
    return re.search(rf"^{field}:(.*\n(?: .*\n)*)", text, re.M)[1]


# The zip's Unix owner field, 11 bytes long: version 1, then root's user and group, 4 bytes each.
ROOT_OWNS = b"ux\x0b\0\x01\x04\0\0\0\0\x04\0\0\0\0"


class Release(unittest.TestCase):
    def test_zip_holds_the_built_executable_and_the_manual_page(self):
        with zipfile.ZipFile(RELEASE / PACKAGES[-1]) as archive:
            # Dated the program's own day at midnight UTC, whatever the packer's time zone.
            entries = [(e.filename, e.date_time, ROOT_OWNS in e.extra) for e in archive.infolist()]
            dated = (2006, 2, 11, 0, 0, 0)
            self.assertEqual(entries, [("sudoku.exe", dated, True), ("sudoku.html", dated, True)])
            executable, page = archive.read("sudoku.exe"), archive.read("sudoku.html").decode()
        self.assertEqual(executable, (ROOT / "build/win32/sudoku.exe").read_bytes())
        # Every word of the page as a terminal shows it, but for its bullets, header and footer,
        # is shown by a browser in turn; the footer names the version.
        terminal = output("mandoc", "-T", "ascii", ROOT / "build/win32/sudoku.6")
        lines = re.sub(r"^ +o ", "", re.sub(".\b", "", terminal), flags=re.M).splitlines()
        body = re.search(r'<div class="manual-text">(.*)</div>', page, re.S)[1]
        shown = html.unescape(re.sub(r"<[^>]*>", "", body)).split()
        self.assertEqual(shown, " ".join(lines[1:-1]).split())
        self.assertIn(f">sudoku {VERSION}<", page)

    def test_tarballs_hold_a_program_that_needs_nothing_of_the_system(self):
        for top, words in LINUX.items():
            with self.subTest(top), tempfile.TemporaryDirectory() as unpacked:
                with tarfile.open(RELEASE / f"{top}.tar.gz") as tarball:
                    # The filter Python 3.14 applies by default, named so that 3.12 and 3.13 do
                    # not warn of the change; a Python without filters ignores the attribute.
                    tarball.extraction_filter = getattr(tarfile, "data_filter", None)
                    owned = [(e.name, oct(e.mode), e.uid, e.gid) for e in tarball.getmembers()]
                    tarball.extractall(unpacked)
                # Whoever packs and whatever his umask, root owns each entry, and each folder is
                # rwxr-xr-x, as the program is: the top one too, which tar would make otherwise.
                # Each folder's entries come by name, on any file system.
                modes = dict.fromkeys(LISTING, "0o755") | {MANUAL: "0o644"}
                self.assertEqual(owned, [(top + n, m, 0, 0) for n, m in modes.items()])
                arguments = [word.format(bin=f"{unpacked}/{top}/bin") for word in words]
                dialogue_test = [sys.executable, ROOT / "tests/dialogue_test.py", *arguments]
                no_libraries = {k: v for k, v in os.environ.items() if k != "QEMU_LD_PREFIX"}
                subprocess.run([*dialogue_test, "Transcripts"], check=True, env=no_libraries)
                lint = ["mandoc", "-T", "lint", f"{unpacked}/{top}{MANUAL}"]
                done = subprocess.run(lint, capture_output=True)
                self.assertEqual((done.returncode, done.stdout + done.stderr), (0, b""))

    def test_sums_check_every_package(self):
        sums = (RELEASE / "SHA256SUMS").read_text().splitlines()
        self.assertEqual([line.split("  ")[1] for line in sums], PACKAGES)
        subprocess.run(["sha256sum", "--check", "--quiet", "SHA256SUMS"], cwd=RELEASE, check=True)
        # The record of what made the release gives them too, with each package's size.
        sized = [
            f" {d} {(RELEASE / name).stat().st_size} {name}\n" for d, name in map(str.split, sums)
        ]
        self.assertEqual(recorded("Checksums-Sha256"), "\n" + "".join(sized))

    def test_record_names_the_commit_and_each_package_of_the_toolchains_as_installed(self):
        self.assertEqual(
            recorded("Git-Commit"), " " + output("git", "-C", ROOT, "rev-parse", "HEAD")
        )
        packages = dict(
            re.findall(r"^ (\S+) \(= (\S+)\),?$", recorded("Installed-Build-Depends"), re.M)
        )
        # Each at the version installed, its name qualified by any architecture but the machine's.
        native = output("dpkg", "--print-architecture").strip()
        query = output("dpkg-query", "--show", "--showformat=${binary:Package} ${Version}\n")
        installed = dict(line.split() for line in query.replace(f":{native} ", " ").splitlines())
        self.assertEqual({name: installed.get(name) for name in packages}, packages)
        # Among them, those that hold each compiler and its C and C++ libraries.
        for compiler, c_library in COMPILERS.items():
            for asked in "prog-name=cc1plus", f"file-name={c_library}", "file-name=libstdc++.a":
                path = os.path.realpath(output(compiler, f"--print-{asked}").strip())
                with self.subTest(path):
                    self.assertIn(output("dpkg-query", "--search", path).split(":")[0], packages)

    def test_release_by_another_user_elsewhere_is_refused_or_the_same(self):
        elsewhere = Path(self.enterContext(tempfile.TemporaryDirectory()))
        clone, sources = elsewhere / "clone", elsewhere / "sources"
        subprocess.run(["git", "clone", "--quiet", ROOT, clone], check=True)
        # A change to a tracked file, staged or not, that the release must refuse.
        for name in "README.md", "doc/sudoku.6.in":
            with open(clone / name, "a") as changed:
                changed.write("\n")
        subprocess.run(["git", "add", "doc/sudoku.6.in"], cwd=clone, check=True)
        sources.mkdir()
        subprocess.run(["chown", "-R", "nobody:nogroup", elsewhere], check=True)
        # The clone as a file system that lists each folder the other way round.
        reverse = ["disorderfs", "--quiet", "--reverse-dirents=yes", "--multi-user=yes"]
        subprocess.run([*reverse, clone, sources], check=True)
        self.addCleanup(subprocess.run, ["umount", sources], check=True)
        # Packed by nobody, in Tokyo's time, written out to need no time-zone data, under a
        # umask that keeps new files to himself.
        nobody = dict(user="nobody", group="nogroup", extra_groups=[], umask=0o077)
        packer = dict(cwd=sources, env=dict(os.environ, TZ="JST-9", HOME=elsewhere), **nobody)
        # Before it builds anything, a release names every package the machine lacks, and
        # every tracked file that differs from the commit.
        release = [shutil.which("cmake"), "-P", "cmake/release.cmake"]
        for path, named in [
            (
                "/nowhere",
                "install git fakeroot ninja-build g++ g++-aarch64-linux-gnu g++-mingw-w64-i686 "
                "mandoc python3",
            ),
            (os.environ["PATH"], "undo them: M README.md M doc/sudoku.6.in"),
        ]:
            refused = dict(packer, env=dict(packer["env"], PATH=path))
            done = subprocess.run(release, capture_output=True, text=True, **refused)
            self.assertEqual((done.returncode, done.stdout), (1, ""))
            # Read as words: CMake folds the lines of its messages.
            self.assertIn(named, " ".join(done.stderr.split()))
            self.assertFalse((sources / "build").exists())
        subprocess.run(["git", "reset", "--quiet", "--hard"], **packer, check=True)
        subprocess.run(release, **packer, check=True)
        for name in [*PACKAGES, "SHA256SUMS", BUILDINFO]:
            with self.subTest(name):
                again = (sources / "build/release" / name).read_bytes()
                self.assertEqual(again, (RELEASE / name).read_bytes())


if __name__ == "__main__":
    unittest.main()
