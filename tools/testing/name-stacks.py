#!/usr/bin/env python3
# name-stacks.py <stacks file> <program folder>: prints winedbg's stacks with
# the nearest symbol after each frame of a module of the program folder
# ("in zemlok (+0x1234)" gets "<function+0x10>"), from the module's symbol table.
import bisect
import os
import re
import subprocess
import sys

stacks, folder = sys.argv[1], sys.argv[2]
modules = {}


def module_path(name):
    for candidate in (name + '.dll', name + '.exe'):
        if os.path.exists(os.path.join(folder, candidate)):
            return os.path.join(folder, candidate)
    for root, _, files in os.walk(folder):
        for f in files:
            if f.lower() in (name.lower() + '.dll', name.lower() + '.exe'):
                return os.path.join(root, f)
    return None


def symbols(name):
    if name in modules:
        return modules[name]
    modules[name] = None
    path = module_path(name)
    if not path:
        return None
    try:
        headers = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', path], capture_output=True, text=True).stdout
        table = subprocess.run(['x86_64-w64-mingw32-nm', '-C', '--defined-only', path], capture_output=True,
                               text=True).stdout
    except OSError:
        return None
    base = next((int(l.split()[1], 16) for l in headers.splitlines() if l.startswith('ImageBase')), None)
    if base is None:
        return None
    found = []
    for line in table.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[1] in 'tTwW':
            found.append((int(parts[0], 16) - base, parts[2]))
    found.sort()
    modules[name] = ([a for a, _ in found], [n for _, n in found])
    return modules[name]


for line in open(stacks, errors='replace'):
    m = re.search(r' in (\w+) \(\+0x([0-9a-f]+)\)', line)
    table = symbols(m.group(1)) if m else None
    if table:
        offset = int(m.group(2), 16)
        i = bisect.bisect_right(table[0], offset) - 1
        if i >= 0:
            line = line.rstrip('\n') + '   <%s+0x%x>\n' % (table[1][i][:160], offset - table[0][i])
    sys.stdout.write(line)
