#!/usr/bin/env python3
"""Checks that zemlok.dll exports exactly the built rows of the function table
(engine/api/functions.tsv): no static dependency leaks its symbols, no built
function is missing and no pending one is exported."""
import os
import subprocess
import sys

dll, objdump = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
built = subprocess.run([sys.executable, os.path.join(here, "gen_header.py"), "--exports"],
                       capture_output=True, text=True, check=True).stdout.split()
out = subprocess.run([objdump, "-p", dll], capture_output=True, text=True, check=True).stdout
names, in_table = [], False
for line in out.splitlines():
    if line.startswith("[Ordinal/Name Pointer] Table"):
        in_table = True
        continue
    if in_table:
        line = line.strip()
        if not line:
            break
        names.append(line.split()[-1])
extra = sorted(set(names) - set(built))
missing = sorted(set(built) - set(names))
print(f"{len(names)} exports, {len(built)} built rows, {len(extra)} not in the table, {len(missing)} missing")
for n in extra[:40]:
    print("  export not a built row:", n)
for n in missing[:40]:
    print("  built row not exported:", n)
sys.exit(1 if extra or missing else 0)
