#!/usr/bin/env python3
"""check_language_keys.py <source root>: every key the program's code names
(a wide literal "<word>.<word>" whose first part holds a CJK character) is
present with a non-empty text in zh.json and en.json and present in the
other four language files. Test files are skipped."""
import json
import os
import re
import sys

KEY = re.compile(r'L"([^"\s]*[\u4e00-\u9fff][^"\s]*\.[^"\s]+)"')
CODES = ["zh", "zh-TW", "en", "ko", "th", "ms"]


def code_keys(root):
    keys = {}
    for folder, dirs, files in os.walk(os.path.join(root, "app")):
        dirs[:] = [d for d in dirs if d != "tests"]
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    for key in KEY.findall(line):
                        if key.split(".")[0] and not key.endswith((".json", ".txt", ".dat", ".css", ".md")):
                            keys.setdefault(key, "%s:%d" % (os.path.relpath(path, root), n))
    return keys


def main(root):
    tables = {}
    for code in CODES:
        path = os.path.join(root, "resources", "app", "languages", code + ".json")
        with open(path, encoding="utf-8-sig") as f:
            tables[code] = json.load(f)
    keys = code_keys(root)
    problems = []
    for key, where in sorted(keys.items()):
        for code in CODES:
            text = tables[code].get(key)
            if text is None:
                problems.append("%s (%s): missing in %s.json" % (key, where, code))
            elif code in ("zh", "en") and not text:
                problems.append("%s (%s): empty in %s.json" % (key, where, code))
    for p in problems:
        print(p)
    print("%d keys named in the code, %d problems" % (len(keys), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
