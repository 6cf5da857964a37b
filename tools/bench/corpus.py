"""Builds the benchmark corpora (see make-corpus). Deterministic: the same
inputs give the same files byte for byte."""
import argparse
import glob
import hashlib
import os
import random
import subprocess


def contents_paths(lists_dir):
    files = sorted(glob.glob(os.path.join(lists_dir, "*_dists_bookworm_main_Contents-amd64*")) +
                   glob.glob(os.path.join(lists_dir, "*_dists_bookworm_main_Contents-all*")))
    if not files:
        raise SystemExit("no bookworm main contents lists in " + lists_dir)
    paths = set()
    for f in files:
        data = subprocess.run(["/usr/lib/apt/apt-helper", "cat-file", f],
                              capture_output=True, check=True).stdout
        for line in data.split(b"\n"):
            # "path<whitespace>section/package[,...]"; paths may hold blanks.
            line = line.rstrip()
            cut = max(line.rfind(b" "), line.rfind(b"\t"))
            if cut <= 0:
                continue
            path = line[:cut].rstrip()
            try:
                text = path.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if text and "\\" not in text:
                paths.add(text)
    return paths


def sample(paths, size):
    keyed = sorted(paths, key=lambda p: hashlib.sha1(p.encode("utf-8")).digest())
    return sorted(keyed[:size])


def to_windows(path):
    return "C:\\" + path.strip("/").replace("/", "\\")


def chinese_words(dict_path):
    words = []
    body = False
    with open(dict_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("..."):
                body = True
                continue
            if not body or line.startswith("#"):
                continue
            word = line.split("\t", 1)[0].strip()
            if 2 <= len(word) <= 6 and all("\u4e00" <= c <= "\u9fff" for c in word):
                words.append(word)
    return sorted(set(words))


def chinese_paths(words, size):
    rng = random.Random(20261215)
    exts = ["docx", "xlsx", "pdf", "txt", "jpg", "png", "mp4", "zip", "pptx", "md"]
    tops = rng.sample(words, 40)
    out = set()
    while len(out) < size:
        depth = rng.randint(1, 4)
        parts = [rng.choice(tops)] + [rng.choice(words) for _ in range(depth - 1)]
        name = rng.choice(words)
        if rng.random() < 0.3:
            name += str(rng.randint(1, 2026))
        out.add("D:\\" + "\\".join(parts) + "\\" + name + "." + rng.choice(exts))
    return sorted(out)


def check_fixture(paths, words, size):
    """A small list for the benchmark's --check test: a deterministic sample
    of the real paths, topped up with paths whose names hit each search of the
    benchmark, and a few Chinese D:\\ paths."""
    import re
    keyed = sorted(paths, key=lambda p: hashlib.sha1(p.encode("utf-8")).digest())
    out = set(keyed[:size])
    wanted = [re.compile(r"wireguard"), re.compile(r"\.desktop$"), re.compile(r"readme", re.I),
              re.compile(r"\.so\.[0-9]+$"), re.compile(r"lib")]
    for rx in wanted:
        hits = [p for p in keyed if rx.search(p.rsplit("/", 1)[-1])]
        out.update(hits[:40])
    return sorted(to_windows(p) for p in out) + chinese_paths(words, 40)


def write(path, lines):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")
    os.replace(tmp, path)
    print(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lists", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", type=int, default=1000000)
    ap.add_argument("--zh-size", type=int, default=200000)
    ap.add_argument("--words", required=True)
    ap.add_argument("--check-fixture", help="write only the --check fixtures into this folder")
    a = ap.parse_args()
    if a.check_fixture:
        words = chinese_words(a.words)
        write(os.path.join(a.check_fixture, "check-paths.txt"), check_fixture(contents_paths(a.lists), words, 1500))
        write(os.path.join(a.check_fixture, "check-zh.txt"), chinese_paths(words, 400))
        return
    real = os.path.join(a.out, f"paths-{a.size}.txt")
    if not os.path.exists(real):
        write(real, [to_windows(p) for p in sample(contents_paths(a.lists), a.size)])
    else:
        print(real)
    zh = os.path.join(a.out, f"zh-{a.zh_size}.txt")
    if not os.path.exists(zh):
        write(zh, chinese_paths(chinese_words(a.words), a.zh_size))
    else:
        print(zh)


if __name__ == "__main__":
    main()
