#!/usr/bin/env python3
"""Builds the engine's two built-in Chinese tables from the Unihan database.

pinyin table (RCDATA 500): one 42-byte record per ideograph U+4E00..U+9FA5,
six 7-byte reading slots of lower-case ASCII letters without tones, padded
with NUL; u-umlaut is written v. The matcher tries readings in slot order and
never comes back to another one, so the most common reading (kMandarin) comes
first, then the others by how often the dictionaries give them.

variant groups (RCDATA 505): UTF-8 text, one group of 2..4 interchangeable
simplified/traditional characters per line, lines joined by CR LF, no final
line break.

Usage: make_pinyin_tables.py UNIHAN_DIR PINYIN_OUT VARIANTS_OUT
UNIHAN_DIR holds Unihan_Readings.txt and Unihan_Variants.txt, plain or .bz2.
"""
import bz2
import os
import sys
import unicodedata

FIRST, LAST = 0x4E00, 0x9FA5
SLOTS, SLOT_LEN = 6, 7
# Dictionary fields in the order their readings are taken after kMandarin.
READING_FIELDS = ("kMandarin", "kHanyuPinlu", "kTGHZ2013", "kXHC1983", "kHanyuPinyin")


def open_unihan(folder, name):
    plain = os.path.join(folder, name)
    if os.path.exists(plain):
        return open(plain, encoding="utf-8")
    packed = plain + ".bz2"
    if os.path.exists(packed):
        return bz2.open(packed, "rt", encoding="utf-8")
    sys.exit(f"make_pinyin_tables: neither {plain} nor {packed} exists (install unicode-data)")


def records(folder, name, fields):
    with open_unihan(folder, name) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in fields:
                yield int(code[2:], 16), field, value


def plain_syllable(text):
    """zhōng -> zhong, nǚ -> nv, ê̄ -> e, ḿ -> m; None when nothing is left."""
    out = []
    decomposed = unicodedata.normalize("NFD", text.lower())
    for i, ch in enumerate(decomposed):
        if "a" <= ch <= "z":
            if ch == "u" and decomposed[i + 1:i + 2] == "\u0308":
                out.append("v")
            else:
                out.append(ch)
        elif unicodedata.combining(ch):
            continue
        else:
            return None  # not a pinyin syllable: drop it
    word = "".join(out)
    return word if 0 < len(word) <= SLOT_LEN else None


def syllables_of(field, value):
    """The readings one field gives, in the field's own order."""
    if field in ("kMandarin",):
        return value.split()
    if field == "kHanyuPinlu":
        # "zhǎng(1879) cháng(1179)": order by the frequency count, highest first.
        items = []
        for part in value.split():
            word, _, count = part.partition("(")
            items.append((-int(count.rstrip(")") or 0), len(items), word))
        return [w for _, _, w in sorted(items)]
    if field in ("kTGHZ2013", "kXHC1983"):
        return [part.split(":", 1)[1] for part in value.split() if ":" in part]
    if field == "kHanyuPinyin":
        words = []
        for part in value.split():
            if ":" in part:
                words.extend(part.split(":", 1)[1].split(","))
        return words
    return []


def build_pinyin(folder):
    readings = {}
    for code, field, value in records(folder, "Unihan_Readings.txt", READING_FIELDS):
        if FIRST <= code <= LAST:
            readings.setdefault(code, {})[field] = value
    table = bytearray((LAST - FIRST + 1) * SLOTS * SLOT_LEN)
    for code, fields in readings.items():
        ordered = []
        for field in READING_FIELDS:
            for word in syllables_of(field, fields.get(field, "")):
                plain = plain_syllable(word)
                if plain and plain not in ordered:
                    ordered.append(plain)
        base = (code - FIRST) * SLOTS * SLOT_LEN
        for slot, word in enumerate(ordered[:SLOTS]):
            at = base + slot * SLOT_LEN
            table[at:at + len(word)] = word.encode("ascii")
    return bytes(table)


def build_variants(folder):
    """Groups of one simplified character and its traditional forms, plus the
    pairs that only the traditional side names."""
    trad_of, simp_of = {}, {}
    fields = ("kTraditionalVariant", "kSimplifiedVariant")
    for code, field, value in records(folder, "Unihan_Variants.txt", fields):
        targets = [int(v[2:], 16) for v in value.split() if v.startswith("U+")]
        targets = [t for t in targets if t != code]
        if not targets:
            continue
        (trad_of if field == "kTraditionalVariant" else simp_of).setdefault(code, []).extend(targets)

    groups, pairs = [], set()

    def add(group):
        members = []
        for ch in group:
            if ch not in members:
                members.append(ch)
        if len(members) < 2:
            return
        groups.append(members)
        for a in members:
            for b in members:
                if a != b:
                    pairs.add((a, b))

    for simp in sorted(trad_of):
        trads = trad_of[simp]
        add([simp] + trads[:3])
        for extra in trads[3:]:
            add([simp, extra])
    for trad in sorted(simp_of):
        for simp in simp_of[trad]:
            if (simp, trad) not in pairs:
                add([simp, trad])
    groups.sort(key=lambda g: g[0])
    text = "\r\n".join("".join(chr(c) for c in g) for g in groups)
    return text.encode("utf-8")


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    folder, pinyin_out, variants_out = argv[1:]
    write_if_changed(pinyin_out, build_pinyin(folder))
    write_if_changed(variants_out, build_variants(folder))


if __name__ == "__main__":
    main(sys.argv)
