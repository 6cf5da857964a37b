#!/usr/bin/env python3
"""shipped-doubles.py <build> <program folder>: fails when a shipped binary
(an .exe or .dll of the program folder) defines a symbol of a library with
sources in a testing/ folder, or a symbol of one of the known test doubles.

The libraries come from <build>/shipped-check.txt (cmake/ZemShippedCheck.cmake).
A symbol counts as the testing code's own when no other library of the
project defines it too (inline functions and templates of shared headers are
compiled into both) and it is not the standard library's."""
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

NM = os.environ.get("ZEM_NM", "x86_64-w64-mingw32-nm")

# Doubles that once lived beside the code they stand in for.
KNOWN_DOUBLES = re.compile(
    r"MediaBackendFake|ZemMediaFake|ZemMediaBackendFakeNew|ZemPdfRendererScripted|ZemPdfScript"
    r"|ScriptedUsnJournal|AccountRightsFake")
STANDARD = re.compile(r"^(?:(?:typeinfo|typeinfo name|vtable|VTT|guard variable) for )?"
                      r"(?:std::|__gnu_cxx::|__cxxabiv1::|operator |__)")


def defined(path, demangle=False):
    """{mangled name: demangled name} of the global symbols the file defines."""
    out = subprocess.run([NM, "-g", "--defined-only", path], capture_output=True, text=True,
                         errors="replace").stdout
    names = [line.split()[-1] for line in out.splitlines() if len(line.split()) == 3]
    if not demangle or not names:
        return dict.fromkeys(names, "")
    plain = subprocess.run(["x86_64-w64-mingw32-c++filt"], input="\n".join(names), capture_output=True,
                           text=True, errors="replace").stdout.splitlines()
    return dict(zip(names, plain))


def main(build, folder):
    listing = os.path.join(build, "shipped-check.txt")
    testing, libraries = [], []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            kind, _, path = line.rstrip("\n").partition("\t")
            if path and os.path.exists(path):
                (testing if kind == "testing" else libraries).append(path)
    shipped = sorted(os.path.join(d, n) for d, _, files in os.walk(folder) for n in files
                     if n.lower().endswith((".exe", ".dll")))
    if not shipped:
        print(f"no .exe or .dll in {folder} (install the build first)")
        return 1
    with ThreadPoolExecutor(max_workers=4) as pool:
        testing_sets = list(pool.map(lambda p: defined(p, True), testing))
        library_sets = list(pool.map(defined, libraries))
        shipped_sets = list(pool.map(lambda p: defined(p, True), shipped))
    elsewhere = set().union(*library_sets) if library_sets else set()
    owned = {}
    for path, names in zip(testing, testing_sets):
        for name, plain in names.items():
            # Dotted names are the linker's (.refptr. pointers to shared data).
            if name not in elsewhere and not name.startswith(".") and not STANDARD.match(plain):
                owned[name] = (plain, path)
    failures = 0
    for path, names in zip(shipped, shipped_sets):
        found = []
        for name, plain in names.items():
            if name in owned:
                found.append(f"{plain}  (from {os.path.relpath(owned[name][1], build)})")
            elif KNOWN_DOUBLES.search(plain):
                found.append(f"{plain}  (a known test double)")
        if found:
            failures += 1
            print(f"{os.path.relpath(path, folder)}: {len(found)} symbols of test code")
            for line in sorted(found)[:20]:
                print("  " + line)
    print(f"{len(shipped)} binaries checked against {len(owned)} symbols of {len(testing)} testing libraries")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
