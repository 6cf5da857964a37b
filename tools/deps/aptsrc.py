#!/usr/bin/env python3
"""Helpers for tools/setup's private source-package apt configuration.

  aptsrc.py sources SUITE...   print a deb822 deb-src stanza for the machine's
                               own Debian archive (same URIs and Signed-By),
                               with the machine's suites plus SUITE...
  aptsrc.py pick PKG=REGEX...  read `apt-cache showsrc PKG...` on stdin; for
                               each PKG print the newest version whose upstream
                               part fully matches REGEX, tab-separated:
                               PKG, version, then name:sha256:size per file.
                               Exits 1 if any PKG has no match.
"""
import glob
import os
import re
import sys


def _deb822_stanzas(text):
    stanzas, cur, key = [], {}, None
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if cur:
                stanzas.append(cur)
            cur, key = {}, None
            continue
        if line[0] in " \t" and key:
            cur[key] += "\n" + line.strip()
            continue
        key, _, value = line.partition(":")
        key = key.strip().lower()
        cur[key] = value.strip()
    if cur:
        stanzas.append(cur)
    return stanzas


def _machine_entries():
    """Yield (types, uris, suites, signed_by) from the machine's apt sources."""
    files = ["/etc/apt/sources.list"] + sorted(
        glob.glob("/etc/apt/sources.list.d/*.list")
        + glob.glob("/etc/apt/sources.list.d/*.sources"))
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            continue
        if path.endswith(".sources"):
            for s in _deb822_stanzas(text):
                if s.get("enabled", "yes").lower() == "no":
                    continue
                yield (s.get("types", "").split(), s.get("uris", "").split(),
                       s.get("suites", "").split(), s.get("signed-by", ""))
            continue
        for line in text.splitlines():
            line = line.split("#", 1)[0].strip()
            m = re.match(r"^(deb|deb-src)\s+(?:\[([^\]]*)\]\s+)?(\S+)\s+(\S+)", line)
            if not m:
                continue
            opts = dict(o.split("=", 1) for o in (m.group(2) or "").split() if "=" in o)
            yield ([m.group(1)], [m.group(3)], [m.group(4)], opts.get("signed-by", ""))


def sources(extra_suites):
    # The main archive is the entry carrying a bare release codename
    # (bookworm), not only -security/-updates suites.
    for types, uris, suites, signed_by in _machine_entries():
        base = [s for s in suites if "-" not in s and "/" not in s]
        if "deb" not in types or not uris or not base:
            continue
        all_suites = []
        for s in suites + list(extra_suites):
            if s not in all_suites:
                all_suites.append(s)
        print("Types: deb-src")
        print("URIs: " + " ".join(uris))
        print("Suites: " + " ".join(all_suites))
        print("Components: main")
        if signed_by:
            if "\n" in signed_by:  # an inline key block
                print("Signed-By:\n " + signed_by.replace("\n", "\n "))
            else:
                print("Signed-By: " + signed_by)
        return 0
    print("no Debian archive found in the machine's apt sources", file=sys.stderr)
    return 1


def _order(c):
    if c == "~":
        return -1
    if c.isdigit():
        return 0
    if c.isalpha():
        return ord(c)
    return ord(c) + 256


def _cmp_part(a, b):
    while a or b:
        na = re.match(r"^\D*", a).group(0)
        nb = re.match(r"^\D*", b).group(0)
        for i in range(max(len(na), len(nb))):
            ca = _order(na[i]) if i < len(na) else 0
            cb = _order(nb[i]) if i < len(nb) else 0
            if ca != cb:
                return -1 if ca < cb else 1
        a, b = a[len(na):], b[len(nb):]
        da = re.match(r"^\d*", a).group(0)
        db = re.match(r"^\d*", b).group(0)
        if int(da or 0) != int(db or 0):
            return -1 if int(da or 0) < int(db or 0) else 1
        a, b = a[len(da):], b[len(db):]
    return 0


def _split(v):
    epoch, _, rest = v.rpartition(":") if ":" in v else ("0", "", v)
    up, _, rev = rest.rpartition("-") if "-" in rest else (rest, "", "0")
    return int(epoch or 0), up, rev


def compare(a, b):
    ea, ua, ra = _split(a)
    eb, ub, rb = _split(b)
    if ea != eb:
        return -1 if ea < eb else 1
    return _cmp_part(ua, ub) or _cmp_part(ra, rb)


def pick(pins):
    wanted = dict(pin.split("=", 1) for pin in pins)
    best = {}
    for s in _deb822_stanzas(sys.stdin.read()):
        pkg = s.get("package")
        if pkg not in wanted or "version" not in s:
            continue
        if not re.fullmatch(wanted[pkg], _split(s["version"])[1]):
            continue
        files = []
        for line in s.get("checksums-sha256", "").splitlines():
            parts = line.split()
            if len(parts) == 3:
                files.append("%s:%s:%s" % (parts[2], parts[0], parts[1]))
        if pkg not in best or compare(s["version"], best[pkg][0]) > 0:
            best[pkg] = (s["version"], files)
    for pkg in wanted:
        if pkg in best:
            print("\t".join([pkg, best[pkg][0]] + best[pkg][1]))
        else:
            print("no source version of %s matches %s" % (pkg, wanted[pkg]), file=sys.stderr)
    return 0 if len(best) == len(wanted) else 1


def main(argv):
    if len(argv) >= 2 and argv[1] == "sources":
        return sources(argv[2:])
    if len(argv) >= 3 and argv[1] == "pick":
        return pick(argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
