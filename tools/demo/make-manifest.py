#!/usr/bin/env python3
"""Writes the demonstration drives' manifests (deterministic): x-drive.manifest
(a few thousand files) and y-drive.manifest (a smaller tree).

Line format, tab-separated: type (d or f), size in bytes, modification time
(Unix seconds), path relative to the drive root with "/" between names, and
for text files the content (with "\\n" for line breaks); the size of a text
file is its content's UTF-8 length."""
import os
import random
import sys

ZH_TOPICS = ["报告", "会议纪要", "预算", "合同", "计划书", "周报", "总结", "方案", "清单", "发票",
             "简历", "手册", "说明", "日程", "名单", "笔记", "草稿", "备忘录", "统计表", "申请书"]
ZH_PREFIX = ["年度", "季度", "项目", "部门", "市场", "财务", "技术", "销售", "培训", "客户",
             "产品", "运营", "人事", "采购", "设计"]
EN_TOPICS = ["report", "minutes", "budget", "contract", "plan", "weekly", "summary", "proposal",
             "checklist", "invoice", "resume", "manual", "notes", "draft", "schedule", "roadmap"]
EN_PREFIX = ["annual", "q1", "q2", "q3", "q4", "project", "team", "market", "finance", "design",
             "sales", "client", "product", "travel", "garden"]
DOC_EXT = ["docx", "xlsx", "pptx", "pdf", "txt", "md", "csv"]
MEDIA = [("照片", ["jpg", "png", "heic"]), ("音乐", ["mp3", "flac"]), ("视频", ["mp4", "mkv"])]
MEDIA_EN = [("Photos", ["jpg", "png"]), ("Music", ["mp3", "ogg"]), ("Videos", ["mp4", "mov"])]
PLACES = ["杭州", "成都", "厦门", "青岛", "桂林", "Lisbon", "Kyoto", "Oslo", "Quebec", "Hobart"]
WORDS_ZH = ["本季度", "收入", "增长", "客户", "反馈", "进度", "风险", "预算", "计划", "完成", "需要", "确认",
            "会议", "讨论", "下一步", "负责人", "截止", "日期", "结论", "数据"]
WORDS_EN = ["quarter", "revenue", "growth", "customer", "feedback", "progress", "risk", "budget",
            "plan", "done", "needs", "review", "meeting", "next", "owner", "deadline", "result", "data"]
START = 1546300800  # 2019-01-01
END = 1735603200    # 2024-12-31


def text_content(rng, zh):
    words = WORDS_ZH if zh else WORDS_EN
    lines = []
    for _ in range(rng.randint(1, 4)):
        n = rng.randint(4, 10)
        sep = "" if zh else " "
        lines.append(sep.join(rng.choice(words) for _ in range(n)))
    if rng.random() < 0.3:
        lines.append("报告编号 R-%04d" % rng.randint(1, 9999) if zh else "report id R-%04d" % rng.randint(1, 9999))
    return "\\n".join(lines) + "\\n"


def build(seed, years, depth_topics):
    rng = random.Random(seed)
    entries = {}

    def add_dir(path, t):
        parts = path.split("/")
        for i in range(1, len(parts) + 1):
            p = "/".join(parts[:i])
            if p not in entries:
                entries[p] = ("d", 0, t, p, "")

    def add_file(path, t, zh):
        add_dir(path.rsplit("/", 1)[0], t) if "/" in path else None
        ext = path.rsplit(".", 1)[-1]
        if ext in ("txt", "md", "csv"):
            content = text_content(rng, zh)
            size = len(content.replace("\\n", "\n").encode("utf-8"))
            entries[path] = ("f", size, t, path, content)
        else:
            size = rng.choice([0, 1] + [rng.randint(2, 4096) * 1024 for _ in range(4)] + [rng.randint(1, 2048) * 4096])
            entries[path] = ("f", size, t, path, "")

    for year in years:
        for quarter in range(depth_topics):
            t0 = START + (year - 2019) * 31536000 + quarter * 7884000
            zh = quarter % 2 == 0
            base = ("工作/%d年/第%d季度" % (year, quarter + 1)) if zh else ("Work/%d/Q%d" % (year, quarter + 1))
            for _ in range(rng.randint(34, 56)):
                t = t0 + rng.randint(0, 7884000)
                if zh:
                    name = rng.choice(ZH_PREFIX) + rng.choice(ZH_TOPICS)
                    if rng.random() < 0.4:
                        name += "_%d%02d%02d" % (year, rng.randint(1, 12), rng.randint(1, 28))
                else:
                    name = rng.choice(EN_PREFIX) + "-" + rng.choice(EN_TOPICS)
                    if rng.random() < 0.4:
                        name += "-v%d" % rng.randint(1, 5)
                sub = rng.choice(["", "", "归档/" if zh else "archive/", "草稿/" if zh else "drafts/"])
                add_file("%s/%s%s.%s" % (base, sub, name, rng.choice(DOC_EXT)), t, zh)
        for (folder, exts), (folder_en, exts_en) in zip(MEDIA, MEDIA_EN):
            zh = year % 2 == 0
            f = folder if zh else folder_en
            place = rng.choice(PLACES)
            for i in range(rng.randint(12, 24)):
                t = START + (year - 2019) * 31536000 + rng.randint(0, 31536000)
                ext = rng.choice(exts if zh else exts_en)
                stem = ("%s_%d_%03d" % (place, year, i + 1)) if zh else ("%s-%d-%03d" % (place.lower(), year, i + 1))
                add_file("%s/%d/%s/%s.%s" % (f, year, place, stem, ext), t, zh)
    return [entries[k] for k in sorted(entries)]


def write(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        for r in rows:
            f.write("%s\t%d\t%d\t%s\t%s\n" % r)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    x = build(53, range(2019, 2025), 4)
    # Folders with many small files, like a project checkout.
    rng = random.Random(7)
    extra = []
    for p in range(6):
        proj = "项目/%s" % ["星河", "青松", "远帆", "晨光", "Aurora", "Falcon"][p]
        for i in range(rng.randint(160, 260)):
            t = START + rng.randint(0, END - START)
            sub = rng.choice(["src", "docs", "tests", "资料", "资料/会议"])
            ext = rng.choice(["c", "h", "py", "md", "txt", "json", "png"])
            name = rng.choice(["main", "util", "config", "报告", "说明", "readme", "schema", "图表", "数据"])
            extra.append(("f", rng.randint(100, 30000), t, "%s/%s/%s_%03d.%s" % (proj, sub, name, i, ext), ""))
    rows = {r[3]: r for r in x}
    for r in extra:
        parts = r[3].split("/")
        for i in range(1, len(parts)):
            d = "/".join(parts[:i])
            rows.setdefault(d, ("d", 0, r[2], d, ""))
        rows[r[3]] = r
    write(os.path.join(here, "x-drive.manifest"), [rows[k] for k in sorted(rows)])
    y = build(54, range(2023, 2025), 2)
    write(os.path.join(here, "y-drive.manifest"), y)


if __name__ == "__main__":
    sys.exit(main())
