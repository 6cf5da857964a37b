"""get_file, list_children and set_alias against the real program's index of
the content drive W: (tests/e2e/content), over REST (curl) and MCP: lookups
by id and path, the full field list, folder pages and their ends, and an
alias that search_files then finds."""
import base64
import json

from agclient import PORT, TOKEN, check, finish, request, curl_post, error_of, show, wait_until

URL = f"http://127.0.0.1:{PORT}"


def call(path, args, write=False, timeout=60):
    return curl_post(path, args, write, timeout)


# The program indexes W: at start-up.
r = wait_until(lambda: call("/file", {"路径": "W:\\notes\\alpha.txt"}),
               lambda st, r: st == 200,
               "W: was never indexed")

# ---- get_file: the full field list, in order; fields switched off are null
f = r["文件"]
check(list(f) == ["id", "path", "name", "ext", "size", "mtime", "mtime_epoch", "ctime", "atime", "attrs", "dir",
                  "type_code", "type", "alias", "rating", "drive", "parent", "children_files", "children_dirs",
                  "subtree_files", "subtree_dirs", "exists", "broken"], f"get_file keys: {show(r)}")
check(f["path"] == "W:\\notes\\alpha.txt" and f["name"] == "alpha.txt" and f["ext"] == "txt" and f["size"] == 65 and
      f["dir"] is False and f["drive"] == 87 and f["parent"].rstrip("\\") == "W:\\notes" and f["exists"] is True and
      f["alias"] is None and f["ctime"] is None and f["attrs"] is None and f["children_files"] == 0 and
      r["字段未开启"] == ["创建时间", "访问时间", "文件属性"] and r["字段不认识"] == [] and "图标32_png_base64" not in r,
      f"get_file values: {show(r)}")
alpha = f["id"]

# Another case finds it; the id wins over a path; a trailing backslash is no lookup of the folder.
st, r = call("/file", {"路径": "w:\\NOTES\\ALPHA.TXT", "字段": "path"})
check(st == 200 and r["文件"] == {"id": alpha, "path": "W:\\notes\\alpha.txt"}, f"path in other case: {show(r)}")
st, r = call("/file", {"文件ID": alpha, "路径": "W:\\notes\\beta.md", "字段": "name"})
check(st == 200 and r["文件"]["name"] == "alpha.txt", f"the id wins: {show(r)}")
st, r = call("/file", {"路径": "W:\\notes", "字段": "size,no_such_field,children,subtree"})
check(st == 200 and list(r["文件"])[:3] == ["id", "size", "no_such_field"] and r["文件"]["no_such_field"] is None and
      r["字段不认识"] == ["no_such_field"] and r["文件"]["children_files"] == 3 and r["文件"]["children_dirs"] == 0,
      f"chosen fields of a folder: {show(r)}")
st, r = call("/file", {"路径": "W:\\kids", "字段": "children,subtree,dir"})
check(st == 200 and r["文件"]["dir"] is True and r["文件"]["children_files"] == 3 and r["文件"]["children_dirs"] == 1 and
      r["文件"]["subtree_files"] == 5 and r["文件"]["subtree_dirs"] == 1, f"a folder's counts: {show(r)}")
# The path goes to the engine unchanged; the engine's own lookup takes a
# trailing backslash as the folder itself.
st, r = call("/file", {"路径": "W:\\notes\\", "字段": "path"})
print("a trailing backslash:", st, show(r))
check((st == 200 and r["文件"]["path"] == "W:\\notes") or
      (st == 400 and error_of(r) == "这个路径不在索引里: W:\\notes\\"), f"a trailing backslash: {st} {show(r)}")
for args, text in [({"路径": "W:/notes/alpha.txt"}, "这个路径不在索引里: W:/notes/alpha.txt"),
                   ({"路径": "W:\\" + "a" * 40000}, "这个路径不在索引里: W:\\" + "a" * 40000),
                   ({}, "要给 文件ID 或 路径"),
                   ({"文件ID": 2000000000}, "文件ID 无效 (库变了? 重新 search_files 拿新 ID)"),
                   ({"文件ID": 2**40}, "文件ID 无效 (库变了? 重新 search_files 拿新 ID)")]:
    st, r = call("/file", args)
    check(st == 400 and error_of(r) == text, f"get_file refused {show(args)[:60]}: {st} {error_of(r)[:80]}")

# The icon member is there, null or a PNG.
st, r = call("/file", {"文件ID": alpha, "字段": "path", "图标": True})
icon = (r or {}).get("图标32_png_base64", "missing")
check(st == 200 and (icon is None or (isinstance(icon, str) and base64.b64decode(icon)[:8] == b"\x89PNG\r\n\x1a\n")),
      f"图标 true: {st} {str(icon)[:60]}")
print("icon:", "null" if icon is None else f"{len(icon)} base64 characters")

# ---- list_children: W:\kids holds one.txt, sub\ (s1.txt, s2.txt), three.txt, two.txt
st, r = call("/children", {"路径": "W:\\kids"})
names = [i["name"] for i in r["items"]]
check(st == 200 and r["目录"] == "W:\\kids" and r["递归"] is False and r["取到"] == 4 and r["还有更多"] is False and
      sorted(names) == ["one.txt", "sub", "three.txt", "two.txt"] and
      list(r["items"][0]) == ["id", "name", "dir", "size", "mtime", "mtime_epoch", "ext"] and
      list(r)[:6] == ["目录", "递归", "取到", "还有更多", "字段未开启", "字段不认识"] and "limit_clamped" not in r,
      f"list_children: {show(r)}")
for limit, offset, fetched, more in [(2, 2, 2, False), (2, 1, 2, True), (3, 0, 3, True), (4, 0, 4, False),
                                     (2, 4, 0, False), (2, 2**31, 0, False), (2, 2**62, 0, False)]:
    st, r = call("/children", {"路径": "W:\\kids", "条数": limit, "偏移": offset})
    check(st == 200 and r["取到"] == fetched and len(r["items"]) == fetched and r["还有更多"] is more and
          (fetched or (r["字段未开启"] == [] and r["字段不认识"] == [])) and
          [i["name"] for i in r["items"]] == names[offset:offset + limit],
          f"list_children 条数 {limit} 偏移 {offset}: {show(r)}")
st, r = call("/children", {"路径": "W:\\kids", "条数": 0})
check(st == 200 and r["取到"] == 1 and r["还有更多"] is True and r["limit_clamped"]["requested"] == 0 and
      r["limit_clamped"]["applied"] == 1, f"list_children 条数 0: {show(r)}")
st, r = call("/children", {"路径": "W:\\kids", "递归": True, "字段": "path"})
paths = [i["path"] for i in r["items"]]
sub = paths.index("W:\\kids\\sub") if "W:\\kids\\sub" in paths else -1
check(st == 200 and r["递归"] is True and r["取到"] == 6 and sub >= 0 and
      sorted(paths[sub + 1:sub + 3]) == ["W:\\kids\\sub\\s1.txt", "W:\\kids\\sub\\s2.txt"],
      f"list_children 递归 (depth first): {show(r)}")
st, r = call("/children", {"路径": "W:\\deep", "递归": True, "字段": "path,ctime"})
check(st == 200 and [i["path"] for i in r["items"]] == ["W:\\deep\\a", "W:\\deep\\a\\b", "W:\\deep\\a\\b\\leaf.txt"]
      and r["字段未开启"] == ["创建时间"], f"list_children of a chain of folders: {show(r)}")
for args, text in [({"路径": "W:\\kids\\one.txt"}, "这个条目不是目录"),
                   ({"文件ID": alpha}, "这个条目不是目录"),
                   ({"文件ID": 2**40}, "这个条目不是目录"),
                   ({"路径": "W:\\kids", "偏移": -1}, "偏移 不能为负"),
                   ({"路径": "W:\\no-such"}, "要给 文件ID 或 路径"),
                   ({}, "要给 文件ID 或 路径")]:
    st, r = call("/children", args)
    check(st == 400 and error_of(r) == text, f"list_children refused {show(args)}: {st} {error_of(r)}")

# ---- set_alias: written, found by search_files and read back; deleted; deleting none fails
st, r = call("/alias", {"路径": "W:\\notes\\gamma.txt", "别名": "qorvath工作区"})
check(st == 403, f"set_alias without X-Action: {st} {show(r)}")
st, r = call("/alias", {"路径": "W:\\notes\\gamma.txt", "别名": "qorvath工作区"}, write=True)
gamma = (r or {}).get("文件ID")
check(st == 200 and r["ok"] is True and r["别名"] == "qorvath工作区" and isinstance(gamma, int) and
      r["说明"].startswith("空 别名 = 删掉这条"), f"set_alias: {st} {show(r)}")
st, r = call("/file", {"文件ID": gamma, "字段": "alias,path"})
check(st == 200 and r["文件"]["alias"] == "qorvath工作区", f"the alias read back: {show(r)}")
st, r = call("/search", {"条件": "qorvath", "字段": "path,alias"})
print("search for the alias:", show(r))
check(st == 200 and r["total"] == 1 and r["items"][0]["path"] == "W:\\notes\\gamma.txt", f"alias found: {show(r)}")
st, r = call("/alias", {"文件ID": gamma, "别名": ""}, write=True)
check(st == 200 and r["别名"] is None, f"alias deleted: {st} {show(r)}")
st, r = call("/search", {"条件": "qorvath"})
check(st == 200 and r["total"] == 0, f"the deleted alias is not found: {show(r)}")
st, r = call("/alias", {"文件ID": gamma, "别名": ""}, write=True)
print("deleting an alias that is not there:", show(r))
check(st == 503 and error_of(r).startswith("写别名失败: ") and len(error_of(r)) > len("写别名失败: "),
      f"deleting no alias: {st} {show(r)}")
for args in ({"别名": "x"}, {"路径": "W:\\no-such", "别名": "x"}):
    st, r = call("/alias", args, write=True)
    check(st == 400 and error_of(r) == "要给 文件ID 或 路径", f"set_alias refused {show(args)}: {st} {show(r)}")
st, r = call("/alias", {"文件ID": 2000000000, "别名": "x"}, write=True)
check(st == 503 and error_of(r).startswith("写别名失败: "), f"set_alias of an invalid id: {st} {show(r)}")


# ---- MCP: the English argument names and translated keys
def mcp(msg, timeout=60):
    st, body, _ = request("POST", "/mcp", {"X-Token": TOKEN, "Content-Type": "application/json",
                                           "Accept": "application/json, text/event-stream"},
                          json.dumps(msg, ensure_ascii=False).encode(), timeout=timeout)
    return st, (json.loads(body) if body else None)


def tool(name, arguments, id_=1):
    st, r = mcp({"jsonrpc": "2.0", "id": id_, "method": "tools/call", "params": {"name": name, "arguments": arguments}})
    res = (r or {}).get("result", {})
    text = res["content"][0]["text"] if res.get("content") else ""
    try:
        return st, res, json.loads(text)
    except ValueError:
        return st, res, text


st, res, body = tool("get_file", {"path": "W:\\notes\\beta.md", "fields": "name,size"})
check(st == 200 and not res.get("isError") and "beta.md" in json.dumps(body, ensure_ascii=False),
      f"MCP get_file: {json.dumps(res, ensure_ascii=False)[:400]}")
st, res, body = tool("list_children", {"path": "W:\\kids", "recursive": True, "limit": 2})
text = json.dumps(body, ensure_ascii=False)
check(st == 200 and not res.get("isError") and '"has_more": true' in text and '"fetched": 2' in text,
      f"MCP list_children: {text[:400]}")
st, res, body = tool("set_alias", {"path": "W:\\notes\\beta.md", "alias": "mcp别名"})
check(st == 200 and not res.get("isError") and "mcp别名" in json.dumps(body, ensure_ascii=False),
      f"MCP set_alias: {json.dumps(res, ensure_ascii=False)[:400]}")
st, res, body = tool("get_file", {})
check(st == 200 and res.get("isError") is True and "要给 文件ID 或 路径" in json.dumps(res, ensure_ascii=False),
      f"MCP get_file without a target: {json.dumps(res, ensure_ascii=False)[:300]}")

finish()
