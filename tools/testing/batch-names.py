#!/usr/bin/env python3
"""batch-names.py BUILD_DIR [--tests] [--quiet]: file-local names shared within a batch.

Library files compile in batches (cmake/ZemBatches.cmake): each generated
unit includes several source files, so what one file keeps to itself (a
function, variable or type in an anonymous namespace, a static function, a
macro it defines) is visible to the files after it. Two such names collide at
best; at worst a call in one file silently picks the other file's overload.

For each batch of the libraries listed in BUILD_DIR/library-batches.txt (and of
every test executable with --tests) this lists each name one file declares
file-locally that another file of the same batch mentions, and exits 1 if
there is any. A file named here goes into ZEM_LIBRARY_FILES_ALONE (or gets
names of its own). The reading is lexical and errs on the side of reporting.
"""
import os
import re
import sys

KEYWORDS = set("""
alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class
const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept nullptr
operator private protected public register reinterpret_cast requires return short
signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual
void volatile wchar_t while final override
""".split())

# GoogleTest's declaring macros: each names a class of its own (suite and case).
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE",
               "TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_SUITE_P",
               "INSTANTIATE_TYPED_TEST_SUITE_P", "GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST"}

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\S")


def strip(text):
    """Source without comments and literals; preprocessor lines apart."""
    out = []
    pre = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            directive = re.sub(r"//.*|/\*.*?\*/", " ", text[i:k].replace("\\\n", " "))
            pre.append(directive)
            out.append("\n")
            i = k
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if c in " \t\r":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
            continue
        if text.startswith("/*", i):
            k = text.find("*/", i + 2)
            i = n if k < 0 else k + 2
            out.append(" ")
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if m:
            end = text.find(")" + m.group(1) + '"', i + m.end())
            i = n if end < 0 else end + len(m.group(1)) + 2
            out.append(' "" ')
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum():  # 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(' "" ' if c == '"' else " 0 ")
            continue
        out.append(c)
        i += 1
    return "".join(out), pre


def macros(pre):
    defined = {}
    for d in pre:
        m = re.match(r"#\s*(define|undef)\s+([A-Za-z_]\w*)", d)
        if m:
            if m.group(1) == "define":
                defined[m.group(2)] = True
            else:
                defined.pop(m.group(2), None)
    return set(defined)


def skip_group(tokens, i, open_, close):
    depth = 0
    while i < len(tokens):
        if tokens[i] == open_:
            depth += 1
        elif tokens[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def declared(tokens, i, local, names, usings, ns=None, path=()):
    """Reads the declarations of one scope from tokens[i] (after its '{')."""
    n = len(tokens)
    while i < n:
        t = tokens[i]
        if t == "}":
            return i + 1
        if t == ";":
            i += 1
            continue
        if t == "namespace":
            j = i + 1
            named = []
            while j < n and tokens[j] not in ("{", ";", "="):
                if tokens[j] != "::" and tokens[j] != "inline":
                    named.append(tokens[j])
                j += 1
            if j < n and tokens[j] == "{":
                i = declared(tokens, j + 1, local or not named, names, usings, ns, path + tuple(named))
                continue
            i = j + 1  # namespace alias
            continue
        if t == "extern" and i + 2 < n and tokens[i + 1] == '""' and tokens[i + 2] == "{":
            i = declared(tokens, i + 3, local, names, usings, ns, path)
            continue
        if t == "using" and i + 1 < n and tokens[i + 1] == "namespace":
            j = i
            while j < n and tokens[j] != ";":
                j += 1
            usings.append(tokens[j - 1])
            i = j + 1
            continue
        # One declaration: up to ';' or a body at this level.
        j = i
        decl_local = local
        candidates = []
        class_key = None
        defines = []  # types with a body, variables with a value, aliases
        bases_end = -1
        while j < n:
            u = tokens[j]
            if u == "static" and j == i or (u == "static" and tokens[i] in ("template", "[", "inline", "constexpr")):
                decl_local = True
            if u == "template" and j + 1 < n and tokens[j + 1] == "<":
                j = skip_group(tokens, j + 1, "<", ">")
                continue
            if u in ("struct", "class", "union", "enum"):
                if u == "enum":
                    class_key = "enum"
                    if j + 1 < n and tokens[j + 1] in ("class", "struct"):
                        class_key = "enum class"
                        j += 1
                elif class_key is None:
                    class_key = u
                if j + 1 < n and re.match(r"[A-Za-z_]", tokens[j + 1]) and tokens[j + 1] not in KEYWORDS:
                    candidates.append(tokens[j + 1])
                j += 1
                continue
            if u == ":" and class_key in ("struct", "class", "union") and candidates:
                while j < n and tokens[j] not in ("{", ";"):  # base classes: names of others
                    j += 1
                bases_end = j
                continue
            if u == "<" and j > i and re.match(r"[A-Za-z_]\w*$", tokens[j - 1]) and tokens[j - 1] != "operator":
                j = skip_group(tokens, j, "<", ">")
                continue
            if u == "using" and j == i and not (j + 2 < n and tokens[j + 2] == "="):
                while j < n and tokens[j] != ";":  # a using-declaration: not a name of this file's
                    j += 1
                break
            if u == "(" and j + 2 < n and tokens[j + 1] == "*" and re.match(r"[A-Za-z_]", tokens[j + 2]):
                candidates.append(tokens[j + 2])  # a pointer to a function
            if u == "(":
                if j > i and re.match(r"[A-Za-z_]\w*$", tokens[j - 1]) and tokens[j - 1] not in KEYWORDS \
                        and (j < i + 2 or tokens[j - 2] != "::"):
                    candidates.append(tokens[j - 1])
                j = skip_group(tokens, j, "(", ")")
                continue
            if u == "[":
                if j > i and re.match(r"[A-Za-z_]\w*$", tokens[j - 1]) and tokens[j - 1] not in KEYWORDS:
                    candidates.append(tokens[j - 1])
                j = skip_group(tokens, j, "[", "]")
                continue
            if u in ("=", ";", ",", "{", ":") and j > i and j != bases_end and re.match(r"[A-Za-z_]\w*$", tokens[j - 1]) \
                    and tokens[j - 1] not in KEYWORDS:
                candidates.append(tokens[j - 1])
            if u == "=":  # initializer: skip to the end of the declaration
                if candidates and candidates[-1] == tokens[j - 1]:
                    defines.append(candidates[-1])
                depth = 0
                while j < n:
                    if tokens[j] in ("(", "{", "["):
                        depth += 1
                    elif tokens[j] in (")", "}", "]"):
                        if depth == 0:
                            break
                        depth -= 1
                    elif tokens[j] == ";" and depth == 0:
                        break
                    elif tokens[j] == "," and depth == 0 and j + 2 < n and tokens[j + 2] in ("=", ",", ";", "{", "["):
                        candidates.append(tokens[j + 1])  # the next declarator
                    j += 1
                break
            if u == "{":
                if class_key and candidates and class_key != "body":
                    defines.append(candidates[0])
                    class_key = class_key if class_key.startswith("enum") else "body"
                if class_key == "enum":
                    k = j + 1
                    while k < n and tokens[k] != "}":
                        if re.match(r"[A-Za-z_]\w*$", tokens[k]) and tokens[k + 1] in (",", "=", "}"):
                            candidates.append(tokens[k])
                        k += 1
                j = skip_group(tokens, j, "{", "}")
                if class_key is None:  # a function body ends the declaration
                    break
                continue
            if u in (";", "}"):
                break
            j += 1
        if decl_local:
            names.update(c for c in candidates
                         if not c.startswith("operator") and not c.endswith("_t") and c not in TEST_MACROS)
        if ns is not None and path:
            ns.setdefault(path[-1], set()).update(candidates)
        if ns is not None and not local and not decl_local:
            ns.setdefault("", set()).update("::".join(path + (d,)) for d in defines if not d.endswith("_t"))
        i = j + 1 if j < n and tokens[j] == ";" else max(j, i + 1)
        if j < n and tokens[j] == "}" and j >= i:
            return j + 1
    return i


def file_facts(path, cache={}):
    if path in cache:
        return cache[path]
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        cache[path] = None
        return None
    code, pre = strip(text)
    tokens = TOKEN.findall(code)
    names, usings, ns = set(), [], {}
    declared(tokens + ["}"], 0, False, names, usings, ns)
    words = set(t for t in tokens if re.match(r"[A-Za-z_]", t))
    for d in pre:
        words.update(re.findall(r"[A-Za-z_]\w*", d))
    facts = {"local": names, "macros": macros(pre), "usings": usings, "words": words, "ns": ns, "pre": pre}
    cache[path] = facts
    return facts


def project_includes(path, root, cache={}):
    """The project headers path reads, directly or through others."""
    if path in cache:
        return cache[path]
    cache[path] = set()
    facts = file_facts(path)
    found = set()
    for d in (facts or {}).get("pre", []):
        m = re.match(r'#\s*include\s*"([^"]+)"', d)
        if not m:
            continue
        for base in (os.path.dirname(path), root, os.path.join(root, "engine", "include")):
            full = os.path.normpath(os.path.join(base, m.group(1)))
            if os.path.isfile(full):
                found.add(full)
                found |= project_includes(full, root)
                break
    cache[path] = found
    return found


def header_clashes(headers, root):
    """Names two project headers define apart (a type, a constant, an alias)."""
    owners = {}
    for h in headers:
        for name in (file_facts(h) or {}).get("ns", {}).get("", ()):
            owners.setdefault(name, set()).add(h)
    return {name: hs for name, hs in owners.items() if len(hs) > 1}


def namespace_names(root):
    """Names each namespace declares in the project's headers."""
    found = {}
    for top in ("engine", "app", "plugins", "sdk", "tools", "bench"):
        for base, subdirs, files in os.walk(os.path.join(root, top)):
            subdirs[:] = [d for d in subdirs if d != "deps"]
            for name in files:
                if name.endswith((".h", ".hpp")):
                    facts = file_facts(os.path.join(base, name))
                    for space, names in (facts or {}).get("ns", {}).items():
                        found.setdefault(space, set()).update(names)
    return found


def units(build, tests):
    listed = os.path.join(build, "library-batches.txt")
    dirs = []
    if tests:
        for root, subdirs, files in os.walk(build):
            if os.path.basename(root) == "Unity":
                dirs.append(root)
            subdirs[:] = [d for d in subdirs if not d.startswith(("_", "e2eprefix", "wineprefix", "Tolvar"))]
    else:
        with open(listed, encoding="utf-8") as f:
            for line in f:
                target, binary = line.rstrip("\n").split("\t")
                dirs.append(os.path.join(binary, "CMakeFiles", target + ".dir", "Unity"))
    # The units the build compiles now (a folder keeps the units of earlier configures).
    with open(os.path.join(build, "build.ninja"), encoding="utf-8", errors="replace") as f:
        current = set(re.findall(r"(\S+/Unity/unity_\d+_c(?:xx)?\.c(?:xx)?)\.obj:", f.read()))
    current = {os.path.normpath(os.path.join(build, c)) for c in current}
    for d in sorted(set(dirs)):
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            path = os.path.normpath(os.path.join(d, name))
            if path not in current:
                continue
            with open(path, encoding="utf-8") as f:
                sources = re.findall(r'^#include "([^"]+)"', f.read(), re.M)
            yield path, sources


def conflicts(sources, spaces, clashes, root):
    """Pairs (a, b, names) of one unit: a's file-local names that b mentions,
    and the names a using-directive of a brings to a file-local name of b."""
    facts = [(s, file_facts(s)) for s in sources]
    for x, (a, fa) in enumerate(facts):
        if not fa:
            continue
        for y, (b, fb) in enumerate(facts):
            if a == b or not fb:
                continue
            shared = (fa["local"] | fa["macros"]) & fb["words"]
            if y > x:
                for space in fa["usings"]:
                    brought = set(spaces.get(space, ())) | set(fa["ns"].get(space, ()))
                    shared |= {f"{space}::{name}" for name in brought & fb["local"]}
            if y > x and clashes:
                ha, hb = project_includes(a, root), project_includes(b, root)
                for name, owners in clashes.items():
                    one, other = owners & ha, owners & hb
                    if one and other and not (one & other) and \
                            not any(o in project_includes(p, root) or p in project_includes(o, root)
                                    for o in one for p in other):
                        shared.add(f"{name} (of {', '.join(sorted(os.path.relpath(h, root) for h in one | other))})")
            if shared:
                yield a, b, sorted(shared)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    tests = "--tests" in sys.argv
    quiet = "--quiet" in sys.argv
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    spaces = namespace_names(root)
    headers = [p for p in list(file_facts.__defaults__[0]) if p.endswith((".h", ".hpp"))]
    clashes = header_clashes(headers, root)
    alone = set()
    for unit, sources in units(build, tests):
        edges = list(conflicts(sources, spaces, clashes, root))
        for a, b, shared in edges:
            if not quiet:
                print(f"{os.path.relpath(a, root)}: {', '.join(shared)} also in {os.path.relpath(b, root)}")
        # The fewest files that, taken out, leave the rest of the unit clean.
        pairs = {frozenset((a, b)) for a, b, _ in edges}
        while pairs:
            count = {}
            for p in pairs:
                for f in p:
                    count[f] = count.get(f, 0) + 1
            worst = max(sorted(count), key=lambda f: count[f])
            alone.add(os.path.relpath(worst, root))
            pairs = {p for p in pairs if worst not in p}
    for f in sorted(alone):
        print(f"alone: {f}")
    return 1 if alone else 0


if __name__ == "__main__":
    sys.exit(main())
