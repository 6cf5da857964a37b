#!/usr/bin/env python3
"""stage-times.py STAGES NINJA_LOG OFFSET CTEST_OUTPUT: the summary tools/test prints at the end.

STAGES holds "<name> <seconds>" lines in the order the stages ran. The build's
own jobs are the lines NINJA_LOG gained after byte OFFSET (the whole log when
ninja rewrote it shorter): compiles, links and other steps with their job
time. CTEST_OUTPUT is ctest's output: the end-to-end cases' and the other
tests' time, and the ten slowest tests.
"""
import os
import re
import sys


def ninja_jobs(path, offset):
    try:
        size = os.path.getsize(path)
        with open(path, encoding="utf-8", errors="replace") as f:
            if offset <= size:
                f.seek(offset)
            lines = f.read().splitlines()
    except OSError:
        return None
    kinds = {"compile": [0, 0.0], "link": [0, 0.0], "other": [0, 0.0]}
    for line in lines:
        parts = line.split("\t")
        if len(parts) < 4 or line.startswith("#"):
            continue
        try:
            seconds = (int(parts[1]) - int(parts[0])) / 1000.0
        except ValueError:
            continue
        out = parts[3]
        kind = "compile" if out.endswith((".obj", ".o", ".res")) else \
            "link" if out.endswith((".exe", ".dll")) else "other"
        kinds[kind][0] += 1
        kinds[kind][1] += seconds
    return kinds


TEST_LINE = re.compile(r"Test\s+#\d+:\s+(\S+)\s+\.*\s*(?:\*+)?(\S[^\d]*?)\s+([\d.]+) sec")


def tests(path):
    times = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = TEST_LINE.search(line)
                if m:
                    name, seconds = m.group(1), float(m.group(3))
                    times[name] = times.get(name, 0.0) + seconds  # a repeated test counts twice
    except OSError:
        pass
    return times


def main():
    stages_path, ninja_log, offset, ctest_output = sys.argv[1:5]
    print("== time by stage (s)")
    total = 0
    try:
        with open(stages_path) as f:
            for line in f:
                name, seconds = line.rsplit(None, 1)
                total += int(seconds)
                print(f"   {name:<28} {int(seconds):>6}")
    except OSError:
        pass
    print(f"   {'all':<28} {total:>6}")
    kinds = ninja_jobs(ninja_log, int(offset))
    if kinds:
        print("== build jobs (job time in s, summed over parallel jobs)")
        for kind, (count, seconds) in kinds.items():
            if count:
                print(f"   {kind:<10} {count:>5} jobs {seconds:>9.0f}")
    times = tests(ctest_output)
    if times:
        e2e = {n: t for n, t in times.items() if ".E2E." in n}
        print("== test time (s, summed over parallel tests)")
        print(f"   end-to-end cases {len(e2e):>5} {sum(e2e.values()):>9.0f}")
        print(f"   other tests      {len(times) - len(e2e):>5} {sum(times.values()) - sum(e2e.values()):>9.0f}")
        print("== ten slowest tests (s)")
        for name, seconds in sorted(times.items(), key=lambda kv: -kv[1])[:10]:
            print(f"   {seconds:>7.1f}  {name}")


if __name__ == "__main__":
    main()
