"""Writes RELEASE_FOLDER/sudoku-VERSION.buildinfo: what made the release, in the fields of
Debian's .buildinfo files, so that anyone can make it again and compare.

    python3 cmake/buildinfo.py RELEASE_FOLDER VERSION PACKAGE...

It names the commit, the date every packed file bears, the Debian release and architecture,
every installed package that the named ones need, directly or through their dependencies, with
its version, and each package of the release with its sum, as SHA256SUMS gives it, and its size.
Nothing else of the machine: no host, user, folder or time of the release, so that the same
commit made with the same Debian packages gives the same file.
"""

import json
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
QUERY = "${db:Status-Status}\t${Package}\t${Architecture}\t${Multi-Arch}\t${Version}\t"
QUERY += "${Provides}\t${Pre-Depends},${Depends}\n"


def output(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()


def names(relations):
    """The package names in a list of relations, each alternative's, without versions."""
    return re.findall(r"(?:^|[,|])\s*([^\s,|:(]+)", relations)


def needed(roots, native):
    """The installed packages that the roots need, each as its name and version, the name
    qualified by an architecture other than the machine's. Every installed alternative counts;
    a package of another architecture, only where it may stand in for one of the machine's."""
    # The packages that answer to a name, from a package of an architecture or of any ("*").
    answers, dependencies = {}, {}
    for line in output("dpkg-query", "--show", "--showformat=" + QUERY).splitlines():
        status, name, architecture, multi_arch, version, provides, depends = line.split("\t")
        if status == "installed":
            own = architecture in (native, "all")
            package = (name if own else f"{name}:{architecture}", version)
            dependencies[package] = names(depends)
            serves = "*" if architecture == "all" or multi_arch == "foreign" else architecture
            for provided in [name, *names(provides)]:
                answers.setdefault((provided, serves), []).append(package)
    found, wanted = set(), [(root, native) for root in roots]
    while wanted:
        name, architecture = wanted.pop()
        for package in answers.get((name, architecture), []) + answers.get((name, "*"), []):
            if package not in found:
                found.add(package)
                of = package[0].partition(":")[2] or native
                wanted += [(dependency, of) for dependency in dependencies[package]]
    return sorted(found)


def main(folder, version, *roots):
    folder = Path(folder)
    presets = json.loads((ROOT / "CMakePresets.json").read_text())["packagePresets"]
    epoch = next(p["environment"] for p in presets if "environment" in p)["SOURCE_DATE_EPOCH"]
    origin = re.search(r'^PRETTY_NAME="(.*)"$', Path("/etc/os-release").read_text(), re.M)[1]
    native = output("dpkg", "--print-architecture")
    sums = [
        f" {digest} {(folder / name).stat().st_size} {name}"
        for digest, name in map(str.split, (folder / "SHA256SUMS").read_text().splitlines())
    ]
    lines = [
        "Format: 1.0",
        "Source: sudoku",
        f"Version: {version}",
        f"Git-Commit: {output('git', '-C', ROOT, 'rev-parse', 'HEAD')}",
        "Checksums-Sha256:",
        *sums,
        f"Build-Origin: {origin}",
        f"Build-Architecture: {native}",
        "Installed-Build-Depends:",
        ",\n".join(f" {name} (= {number})" for name, number in needed(roots, native)),
        "Environment:",
        f' SOURCE_DATE_EPOCH="{epoch}"',
    ]
    (folder / f"sudoku-{version}.buildinfo").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
