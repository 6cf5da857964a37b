"""The search box operations against tolvar.exe's windows, over REST (curl,
POST with X-Action) and MCP: set_search replacing and appending, a capsule
added with toggle_chip, a chain copied to a second window through get_chain,
a folder scope, an endless Lua filter cancelled by an empty text, and bad
tokens and sizes."""
import json
import time
from urllib.parse import quote

from agclient import PORT, TOKEN, check, finish, request, curl_post, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


def call(path, args, write=True, timeout=60):
    t0 = time.time()
    reply = curl_post(path, args, write, timeout)
    call.took = time.time() - t0
    return reply


def state(token):
    return call("/state", {"窗口": token}, write=False)


def wait_state(token, pred, seconds=20):
    t0 = time.time()
    while True:
        st, s = state(token)
        if st == 200 and pred(s):
            return s
        if time.time() - t0 > seconds:
            return s
        time.sleep(0.2)


r = wait_until(lambda: call("/search", {"条件": "alpha.txt"}, write=False),
               lambda st, r: st == 200 and r["total"] == 1,
               "the index never answered")
st, r = call("/search", {"条件": "报告", "条数": 1}, write=False)
report_total = r["total"]

st, r = call("/window", {"操作": "ensure", "名称": "AI 专用窗"})
token = (r or {}).get("令牌")
check(st == 200 and isinstance(token, int), f"ensure: {show(r)}")

# ---- set_search replaces the chain; the window's words and count follow
st, r = call("/query", {"窗口": token, "文字": "报告"})
check(st == 200 and r["语义"] == "整链替换" and r["已执行"] is True, f"set_search 报告: {show(r)}")
s = wait_state(token, lambda s: s.get("搜索词") == "报告" and s.get("结果数") == report_total)
check(s.get("搜索词") == "报告" and s.get("结果数") == report_total,
      f"the window's 搜索词 and 结果数 follow ({report_total}): {show(s)}")

# ---- toggle_chip adds 分类 视频
st, r = call("/chip", {"窗口": token, "档": "分类", "值": "视频", "增删": "加"})
print("toggle_chip:", st, show(r))
check(st == 200 and "视频" in r["现在的值"], f"toggle_chip adds 视频: {show(r)}")
st, r = call("/chip", {"窗口": token, "档": "分类", "增删": "查"})
check(st == 200 and "视频" in r["现在的值"], f"toggle_chip 查: {show(r)}")
st, chain = call("/chain", {"窗口": token}, write=False)
print("chain:", show(chain))
check(st == 200 and "视频" in chain["文本"] and "报告" in chain["文本"], f"get_chain: {show(chain)}")

# ---- the chain's text rebuilds the same chain in a second window
st, r = call("/window", {"操作": "ensure", "名称": "AI 第二窗"})
second = (r or {}).get("令牌")
check(st == 200 and isinstance(second, int) and second != token, f"a second window: {show(r)}")
st, r = call("/query", {"窗口": second, "文字": chain["文本"]})
st2, chain2 = call("/chain", {"窗口": second}, write=False)
check(st == 200 and st2 == 200 and chain2["文本"] == chain["文本"], f"the chain copied: {show(chain2)}")

# ---- append keeps the capsules
st, r = call("/query", {"窗口": second, "文字": "季度", "追加": True})
st2, chain3 = call("/chain", {"窗口": second}, write=False)
print("appended:", show(r), show(chain3))
check(st == 200 and r["语义"] == "追加" and "视频" in chain3["文本"], f"追加 keeps 视频: {show(chain3)}")

# ---- a sentence longer than the splitter's work budget: the reply and the
# chain name the clauses left as text; a sentence read whole says nothing
clauses = ["大于5MB、大于等于10MB、小于等于10MB", "2023-10-01到2023-10-31修改的pdf", "2023-10-01到2023-10-31修改的文档",
           "这个月一直没修改的文件", "不是今天修改的文档", "排除大于1K的", "不是视频类别的", "D盘里面合同", "D盘里发票",
           "不要微信", "mp3就不要了", "名字只能包含字母或数字", "内容里提到张三或李四", "文件名不带后缀", "名字是纯数字",
           "最近修改的文件"]
long_sentence = clauses[0] + "".join(("还有" if k % 2 else "，") + c for k, c in enumerate(clauses) if k)
st, r = call("/query", {"窗口": second, "文字": "@一句话:" + long_sentence})
st2, chain4 = call("/chain", {"窗口": second}, write=False)
print("long sentence:", show(r), show(chain4))
left = (r or {}).get("一句话未读完", "")
rest = left.split("，") if left else []
check(st == 200 and r["说明"].startswith("一句话太长, 只读了前一部分") and 0 < len(rest) < len(clauses) and
      rest == clauses[len(clauses) - len(rest):], f"set_search of a sentence read in part: {show(r)}")
check(st2 == 200 and chain4.get("一句话未读完") == left, f"get_chain names the text left: {show(chain4)}")
st, r = call("/query", {"窗口": second, "文字": "@一句话:大于1K的pdf"})
check(st == 200 and "一句话未读完" not in r and r["说明"].startswith("链上旧胶囊已全部摘除"), f"a sentence read whole: {show(r)}")

# ---- appended to an empty chain, a sentence is split in the same job as in
# replace mode: the search holds its conditions, and a sentence read in part
# names the clauses left (before each, a plain word of one file: the box's
# words, no capsule)
def one_file(win):
    call("/query", {"窗口": win, "文字": "alpha.txt"})
    s = wait_state(win, lambda s: s.get("搜索词") == "alpha.txt" and s.get("结果数") == 1)
    check(s.get("结果数") == 1, f"alpha.txt: {show(s)}")


short = "@一句话:大于1K的pdf"
one_file(second)
st, r = call("/query", {"窗口": second, "文字": short})
replaced = wait_state(second, lambda s: s.get("结果数") != 1).get("结果数")
one_file(second)
st, r = call("/query", {"窗口": second, "文字": short, "追加": True})
appended = wait_state(second, lambda s: s.get("结果数") == replaced).get("结果数")
st2, chain5 = call("/chain", {"窗口": second}, write=False)
print(f"a short sentence appended: {appended} results, {replaced} replaced:", show(r), show(chain5))
check(st == 200 and appended == replaced and "一句话未读完" not in r and "@扩展名:pdf" in chain5["文本"],
      f"a short sentence appended: {appended} results, {replaced} replaced: {show(r)} {show(chain5)}")
one_file(second)
st, r = call("/query", {"窗口": second, "文字": "@一句话:" + long_sentence, "追加": True})
st2, chain6 = call("/chain", {"窗口": second}, write=False)
print("a long sentence appended:", show(r), show(chain6))
check(st == 200 and r.get("一句话未读完") == left and r["说明"].startswith("一句话太长, 只读了前一部分"),
      f"a long sentence appended names the clauses left: {show(r)}")
check(st2 == 200 and chain6.get("一句话未读完") == left and chain6["文本"] == chain4["文本"],
      f"get_chain after the append: {show(chain6)}")
# a second sentence appended to the chain that holds one is refused, the
# chain left as it was
st, r = call("/query", {"窗口": second, "文字": short, "追加": True})
st2, chain7 = call("/chain", {"窗口": second}, write=False)
print("a second sentence appended:", st, show(r))
check(st == 409 and error_of(r).startswith("链上已有一句话胶囊") and chain7 == chain6,
      f"a second sentence appended: {st} {show(r)} {show(chain7)}")
# an option word the token reader refuses leaves words, not a sentence
st, r = call("/query", {"窗口": second, "文字": "@自然语言[x]:昨天的 @一句话:大于1K的pdf"})
print("an unknown option word:", st, show(r))
check(st != 409, f"an unknown option word is words: {st} {show(r)}")

# ---- the reply is built from what the window holds after the job: a table
# of texts in both modes (replace, and appended to a chain of words only),
# each row's count against the same conditions set as the user types them
def count_of(win, text, append=False, runs=True):
    one_file(win)
    st, r = call("/query", {"窗口": win, "文字": text, "追加": append})
    s = wait_state(win, lambda s: s.get("结果数") != 1, seconds=5) if runs else state(win)[1]
    return st, r, s.get("结果数")


def typed_count(text):
    st, r, n = count_of(second, text)
    check(st == 200, f"the typed conditions {text}: {st} {show(r)}")
    return n


cut_text = "@一句话:" + long_sentence
rows = [
    # text, status, the same conditions typed, a part of the refusal
    ("@一句话:大于1K的pdf", 200, "@大小:大于1K @扩展名:pdf", None),
    ("@扩展名:pdf @一句话:大于1K的", 200, "@扩展名:pdf @大小:大于1K", None),
    ("@一句话:大于1K的 @扩展名:pdf", 200, "@大小:大于1K @扩展名:pdf", None),
    ("@一句话:大于1K的pdf @一句话:昨天修改的", 409, None, "文字里有两个一句话胶囊"),
    # a sentence with options is a sentence to the window's reader
    ("@一句话[正则]:大于1K的pdf @一句话:昨天修改的", 409, None, "文字里有两个一句话胶囊"),
    ("@一句话:大于1G的，作者是张三", 422, None, "作者"),
    # a condition held but not applied (its value not read)
    ("@大小:很大很大 报告", 422, None, "很大很大"),
    (cut_text, 200, None, None),
]
cut_counts = []
for text, status, typed, says in rows:
    expected = typed_count(typed) if typed else None
    for append in (False, True):
        st, r, n = count_of(second, text, append, status != 409)
        st2, after = call("/chain", {"窗口": second}, write=False)
        print(f"door {'append' if append else 'replace'} {text[:40]}: {st} {n} results (typed {expected}):",
              show(r)[:300], show(after)[:200])
        check(st == status, f"{text[:40]} {'appended' if append else 'replaced'}: {st} {show(r)}")
        if status == 200 and typed:
            check(n == expected and "一句话未读完" not in r, f"{text}: {n} results, typed {expected}: {show(r)}")
        if status == 200 and not typed:
            check(r.get("一句话未读完") == left and after.get("一句话未读完") == left,
                  f"a cut sentence names its clauses: {show(r)} {show(after)}")
            cut_counts.append((n, after["文本"][len(text):].strip()))
        if status == 409:
            check(says in error_of(r) and after["文本"] == "alpha.txt", f"refused, nothing set: {show(r)} {show(after)}")
        if status == 422:
            named = after.get("一句话失败", {}).get("代码", 0) > 0 or says in " ".join(after.get("条件没有生效", []))
            check(says in error_of(r) and named,
                  f"a failed sentence named: {show(r)} {show(after)}")
    for n, conditions in cut_counts:
        # the capsules of the part read, typed
        check(n == typed_count(conditions), f"a cut sentence: {n} results, its conditions typed: {conditions}")
    cut_counts.clear()
    if text == "@一句话:大于1K的 @扩展名:pdf":
        # two more searches of the window keep the chain
        call("/chip", {"窗口": second, "档": "分类", "值": "视频", "增删": "加"})
        call("/chip", {"窗口": second, "档": "分类", "值": "视频", "增删": "去"})
        st, kept = call("/chain", {"窗口": second}, write=False)
        check("@扩展名:pdf" in kept["文本"] and "@大小:大于1K" in kept["文本"], f"the chain keeps both: {show(kept)}")

# a link's search text (run_url) answers as set_search does
st, r = call("/url", {"窗口": second, "命令": "search?q=" + quote("@一句话:大于1G的，作者是张三")})
print("run_url of a failed sentence:", st, show(r))
check(st == 422 and "作者" in error_of(r) and error_of(r).startswith("链接已执行, 但"), f"run_url of a failed sentence: {st} {show(r)}")
st, r = call("/url", {"窗口": second, "命令": "search?q=" + quote("@一句话:大于1K的 @扩展名:pdf")})
check(st == 200, f"run_url of a sentence and a token: {st} {show(r)}")
# a link with a chain of steps and a text: the text is compared with the chain
# the steps left, a condition not applied named
steps = quote(json.dumps([{"q": "alpha"}]))
st, r = call("/url", {"窗口": second, "命令": "search?ms=" + steps + "&q=" + quote("@大小:很大很大")})
print("run_url of steps and a text:", st, show(r))
check(st == 422 and "很大很大" in error_of(r), f"run_url of steps and a text: {st} {show(r)}")

# ---- set_scope
st, r = call("/scope", {"窗口": token, "目录": ["W:\\notes", "W:\\no-such-1", "W:\\no-such-2"]})
st2, c = call("/chain", {"窗口": token}, write=False)
print("scope:", show(r), show(c))
check(st == 200 and r["目录数"] == 3 and "W:\\notes" in c["文本"] and "no-such" not in c["文本"],
      f"set_scope with one existing folder: {show(r)} {show(c)}")
st, r = call("/scope", {"窗口": token, "目录": ["W:\\no-such-3"]})
st2, c2 = call("/chain", {"窗口": token}, write=False)
check(st == 503 and error_of(r) == "hosted.folders: 目标不存在 (窗口已关/名字没找到) (一个都不存在的目录 = 不动链)" and
      c2["文本"] == c["文本"], f"set_scope with none existing: {st} {show(r)}")

# ---- refusals and bad input
st, r = call("/query", {"窗口": token, "文字": "x", "模式": "no-such-mode"})
check(st == 503 and error_of(r) == "置链失败: 参数非法", f"an unknown mode: {st} {show(r)}")
for bad in (987654321987, -1, 0x7fffffff):
    st, r = call("/query", {"窗口": bad, "文字": "x"})
    check(st == 503 and error_of(r) == "置链失败: 目标不存在 (窗口已关/名字没找到)", f"set_search on {bad}: {st} {show(r)}")
    st, r = call("/chip", {"窗口": bad, "档": "分类", "值": "视频"})
    check(st == 503 and error_of(r).startswith("hosted.toggle: 目标不存在"), f"toggle_chip on {bad}: {st} {show(r)}")
st, r = call("/query", {"窗口": token, "文字": "y" * (1024 * 1024)}, timeout=60)
print(f"1 MiB text: {st} {error_of(r)[:120]} in {call.took:.2f} s")
check(st in (200, 400, 503) and call.took < 30, f"a 1 MiB text: {st} in {call.took:.2f} s")
st, r = state(token)
check(st == 200, "the window answers after the 1 MiB text")

# ---- an endless Lua filter in the window, cancelled by an empty text
st, r = call("/query", {"窗口": token, "文字": "return function(f) while true do end end", "模式": "lua"})
check(st == 200, f"a Lua filter that never ends: {st} {show(r)}")
time.sleep(1)
st, s = state(token)
check(st == 200 and call.took < 5, f"the window answers while the filter runs: {st} in {call.took:.2f} s")
st, r = call("/query", {"窗口": token, "文字": "", "执行": True})
check(st == 200 and r["说明"].startswith("空搜索词 = 已取消之前的搜索"), f"an empty text: {show(r)}")
st, r = call("/query", {"窗口": token, "文字": "alpha.txt", "模式": "wildcard"})
s = wait_state(token, lambda s: s.get("结果数") == 1 and s.get("搜索词") == "alpha.txt")
check(s.get("结果数") == 1, f"the window searches again after the cancel: {show(s)}")

# ---- MCP
st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                       "Accept": "application/json, text/event-stream"},
                      json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                                  "params": {"name": "set_search", "arguments": {"window": token, "text": "报告"}}},
                                 ensure_ascii=False).encode(), timeout=60)
r = json.loads(body)
check(st == 200 and not r["result"].get("isError"), f"MCP set_search: {show(r)}")

for t in (token, second):
    call("/window", {"操作": "关闭", "窗口": t})
st, r = state(0)
check(st == 200, "the main window still answers")

finish()
