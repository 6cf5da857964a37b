#!/usr/bin/env python3
"""The builder's five string-table sources: one {"Sg": {...}} object each,
the same 119 keys in the same order, every value a non-empty string, two
spaces per level and one pair per line, and the product named in Hint,
FooterTip and StatusRun."""
import json
import sys
from pathlib import Path

KEYS = """Title Close SecSelect Mode ModeStar ModeCols ModeAgg Agg GroupBy GroupNone GroupFileType GroupExt
GroupIsDir GroupParent GroupFName HavingPh SecWhere AddCond SecOrder Order OrderSize OrderModTime OrderFName OrderExt
OrderPath OrderFileType Desc Asc Secondary None LimitPh NoSH Hint PreviewTitle TplPlaceholder Run Copy FooterTip Del
And Contains NotContains IgnoreCase Exact Exclude IncSub PhPath PhExt PhParentName PhParentPath PhAnyParent PhScore
PhFileNumber IsOneOf Regex RegexIgnoreCase NotIgnoreCase PhKw TimePreset TimeAfter TimeBefore TimeBetween PhContent
AttrExclude AttrMatch AttrExcludeIgnore AttrMatchIgnore IsDir1 IsDir0 PhCustom StatusTpl StatusEmpty StatusRun
StatusCopied StatusCopyFailed StatusRunFailed StatusRowInvalid TipBadDate TipNoSuchDay TipTwoDates TipTwoSizes
TipNoExt StatusInit WTFileType WTSize WTPath WTExt WTFName WTModTime WTContent WTAttr WTIsDir WTParentName
WTParentPath WTAnyParent WTScore WTFileNumber WTCustom TPToday TP7d TP30d TP90d TP180d TP1y TplTop50 TplBigVideo
TplRecent30 TplByType TplByExtTop TplTopDirs TplDupName TplDupMd5 TplEmptyDir TplTempFiles TplColdData TplArchives
TplDocsInDir TplFNameRegex TplDirSize""".split()


def pairs_no_duplicates(pairs):
    keys = [k for k, _ in pairs]
    dup = {k for k in keys if keys.count(k) > 1}
    if dup:
        raise ValueError("repeated keys: %s" % sorted(dup))
    return dict(pairs)


def main(folder):
    errors = []
    assert len(KEYS) == 119
    for name in ["zh-CN", "zh-TW", "en", "ko", "th"]:
        path = Path(folder) / (name + ".json")
        text = path.read_text(encoding="utf-8")
        try:
            doc = json.loads(text, object_pairs_hook=pairs_no_duplicates)
        except ValueError as e:
            errors.append("%s: %s" % (name, e))
            continue
        if list(doc) != ["Sg"] or not isinstance(doc["Sg"], dict):
            errors.append("%s: not one Sg object" % name)
            continue
        sg = doc["Sg"]
        if list(sg) != KEYS:
            missing = [k for k in KEYS if k not in sg]
            extra = [k for k in sg if k not in KEYS]
            errors.append("%s: keys differ (missing %s, extra %s, or out of order)" % (name, missing, extra))
        for k, v in sg.items():
            if not isinstance(v, str) or not v:
                errors.append("%s: %s is not a non-empty string" % (name, k))
        for k in ["Hint", "FooterTip", "StatusRun"]:
            if "Tolvar" not in sg.get(k, ""):
                errors.append("%s: %s does not name Tolvar" % (name, k))
        lines = text.splitlines()
        if lines[:2] != ["{", '  "Sg": {'] or lines[-2:] != ["  }", "}"] or len(lines) != 119 + 4:
            errors.append("%s: not laid out one pair per line" % name)
        for line in lines[2:-2]:
            if not line.startswith('    "') or line.startswith('     '):
                errors.append("%s: bad indentation: %s" % (name, line[:40]))
                break
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
