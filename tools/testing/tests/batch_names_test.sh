#!/usr/bin/env bash
# batch-names.py on a made-up build folder: one library unit of three files.
# a.cpp and b.cpp each keep an overload of Pick to themselves (in one unit b's
# Pick(1) would call a's Pick(int)); c.cpp's macro reaches b's word; d.cpp
# shares only names that are not file-local. Then the real build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../batch-names.py
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/src" "$t/build/lib/CMakeFiles/demo.dir/Unity"
cat >"$t/src/a.cpp" <<'CPP'
namespace {
int Pick(int v) { return v; }
}  // namespace
int UseA() { return Pick(1); }
CPP
cat >"$t/src/b.cpp" <<'CPP'
static int Pick(long v) { return static_cast<int>(v) + 1; }
int UseB() { return Pick(1) + LIMIT; }
CPP
cat >"$t/src/c.cpp" <<'CPP'
#define LIMIT 4
int UseC() { return LIMIT; }
CPP
cat >"$t/src/d.cpp" <<'CPP'
int UseA();
int UseD() { return UseA(); }
CPP
unit=$t/build/lib/CMakeFiles/demo.dir/Unity
printf '#include "%s"\n' "$t/src/a.cpp" "$t/src/b.cpp" "$t/src/c.cpp" >"$unit/unity_0_cxx.cxx"
printf '#include "%s"\n' "$t/src/d.cpp" "$t/src/a.cpp" >"$unit/unity_1_cxx.cxx"
printf '#include "%s"\n' "$t/src/b.cpp" >"$unit/unity_2_cxx.cxx" # an earlier configure's unit
printf 'build lib/CMakeFiles/demo.dir/Unity/unity_%s_cxx.cxx.obj: CXX\n' 0 1 >"$t/build/build.ninja"
printf 'demo\t%s\n' "$t/build/lib" >"$t/build/library-batches.txt"
set +e
out=$(python3 "$tool" "$t/build")
rc=$?
set -e
echo "$out"
fail() { echo "FAIL: $*"; exit 1; }
[ "$rc" = 1 ] || fail "exit status $rc, expected 1"
grep -q "a.cpp: Pick also in .*b.cpp" <<<"$out" || fail "a's Pick in b not found"
grep -q "b.cpp: Pick also in .*a.cpp" <<<"$out" || fail "b's Pick in a not found"
grep -q "c.cpp: LIMIT also in .*b.cpp" <<<"$out" || fail "c's macro in b not found"
! grep -q "d.cpp" <<<"$out" || fail "d.cpp shares no file-local name"
[ "$(grep '^alone: ' <<<"$out" | sed 's|.*/||')" = b.cpp ] || fail "b.cpp alone parts both pairs"
# With the clashing files apart the tool is content.
printf '#include "%s"\n' "$t/src/a.cpp" "$t/src/d.cpp" >"$unit/unity_0_cxx.cxx"
python3 "$tool" "$t/build" --quiet || fail "a.cpp and d.cpp share nothing file-local"
# Test files: a case in an anonymous namespace (TEST names a class of its own)
# and a fixture's base class are no file-local names of theirs; a helper both
# files keep to themselves is.
cat >"$t/src/e_test.cpp" <<'CPP'
namespace {
class Fixture : public Base {};
std::string U8(const std::wstring& s) { return Narrow(s); }
TEST(Suite, One) { EXPECT_EQ(U8(L"a"), "a"); }
TEST_F(Fixture, Two) {}
}  // namespace
CPP
cat >"$t/src/f_test.cpp" <<'CPP'
namespace {
class Other : public Base {};
std::string U8(const std::wstring& s) { return Narrow(s); }
TEST(Suite, Three) { EXPECT_EQ(U8(L"b"), "b"); }
TEST_F(Other, Four) {}
}  // namespace
CPP
printf '#include "%s"\n' "$t/src/e_test.cpp" "$t/src/f_test.cpp" >"$unit/unity_0_cxx.cxx"
set +e
out=$(python3 "$tool" "$t/build")
set -e
echo "$out"
grep -qE "e_test.cpp: (.*, )?U8(,.*)? also in .*f_test.cpp" <<<"$out" || fail "the copied helper U8 not found"
! grep -qE "TEST|Base" <<<"$out" || fail "a test macro or a base class taken for a file-local name"
# The build folder this test belongs to.
python3 "$tool" "$1" || fail "this build's batches share file-local names: see above"
echo ok
