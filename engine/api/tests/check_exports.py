#!/usr/bin/env python3
"""Checks that a DLL exports only the engine's own functions (names starting
with zem_ or Zem), so that no static dependency leaks its symbols."""
import subprocess
import sys

dll, objdump = sys.argv[1], sys.argv[2]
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
bad = [n for n in names if not (n.startswith("zem_") or n.startswith("Zem"))]
print(f"{len(names)} exports, {len(bad)} foreign")
for n in bad[:40]:
    print("  foreign export:", n)
sys.exit(1 if bad else 0)
