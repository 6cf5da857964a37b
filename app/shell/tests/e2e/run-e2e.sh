#!/usr/bin/env bash
# run-e2e.sh <build> <driver.exe> <gtest filter> [<file>...]: runs end-to-end cases of
# tolvar.exe in a Wine prefix of their own (build/e2eprefix-<worker>, made once from
# a copy of the tests' prefix): no Z: and no T:, X: the indexing tests'
# NTFS fixture image, Y: a small removable folder (a network drive with a bulk of
# folders, or a removable one with a smaller bulk, for the cases named below), and C:\e2e\<case> a fresh
# copy of the program folder with the driver, the goldens and the extra files
# beside it. Each case gets an Xvfb display of its own. The worker is the
# "e2e" slot ctest gave the case (CTEST_RESOURCE_GROUP_0_E2E, id:N), 0 when
# run by hand: cases of different workers share no prefix, drives or display,
# so they run at the same time.
set -eEuo pipefail
# A step before the driver that failed says so: the case has no output then.
# The failed command's file and line, and the calls that led to it.
trap 'failed_line="${BASH_SOURCE[0]##*/}:$LINENO"
      for ((zem_i = 1; zem_i < ${#BASH_SOURCE[@]}; zem_i++)); do
        failed_line+=" <- ${BASH_SOURCE[zem_i]##*/}:${BASH_LINENO[zem_i - 1]}"
      done
      failed_command=$BASH_COMMAND' ERR
say_failed_step() {
  if [ "$1" != 0 ] && [ -z "${driver_started:-}" ]; then
    echo "run-e2e: exit code $1 before the driver ran, at ${failed_line:-?}: ${failed_command:-?}" >&2
  fi
}
trap 'say_failed_step $?' EXIT
build=$(cd "$1" && pwd)
driver=$2
filter=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export ZEM_BUILD_DIR="$build" WINEPREFIX="$build/wineprefix"
. "$root/tools/testing/wine-env.sh"
. "$root/tools/testing/e2e-prefix.sh"
zem_e2e_prefix
case_name=$(echo "$filter" | tr -c 'A-Za-z0-9\n' '_')
if [ -n "${ZEM_E2E_NEW_PREFIX_FONTS:-}" ]; then
  # The worker's prefix copied for the case, without the fonts registered in
  # its font folder (the case writes a new prefix's font list itself).
  rm -rf "$build/e2e/$case_name.prefix"
  mkdir -p "$build/e2e"
  zem_e2e_copy_prefix "$WINEPREFIX" "$build/e2e/$case_name.prefix"
  export WINEPREFIX="$build/e2e/$case_name.prefix"
  rm -f "$WINEPREFIX/drive_c/windows/Fonts/"*
fi
dir=$(zem_e2e_case_dir "$case_name")
cp "$driver" "$dir/"
for extra in "${@:4}"; do cp "$extra" "$dir/"; done
ln -sfn "$here/goldens" "$dir/goldens"
stop_case() {
  local rc=$?
  say_failed_step "$rc"
  # Stacks the driver took of a program that stopped answering, with names.
  local stacks
  for stacks in "$dir"/stacks-*.txt; do
    [ -f "$stacks" ] || continue
    echo "run-e2e: $(basename "$stacks"):"
    python3 "$root/tools/testing/name-stacks.py" "$stacks" "$dir/Tolvar" || cat "$stacks"
  done
  zem_wineserver -k 2>/dev/null || true
  if [ "${y_type:-floppy}" != floppy ]; then
    zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d floppy /f >/dev/null 2>&1 || true
    zem_wineserver -w 2>/dev/null || true
  fi
  [ -z "$zem_e2e_xvfb" ] || kill "$zem_e2e_xvfb" 2>/dev/null || true
  # A passed case leaves no copy of the program folder behind (a failed one
  # keeps it to be looked at).
  if [ "$rc" = 0 ]; then rm -rf "$dir" "$dir.display" "$WINEPREFIX/drive_c/e2e/$case_name" "$dir.prefix"; fi
}
trap stop_case EXIT
zem_e2e_display "$dir"
# A case that needs a drive walked again after every load (a load queues no
# walk of a removable drive) gets Y: as a network drive: a copy of its own
# with a bulk of folders, so that the walk lasts long enough to exit during
# it. The type is set before the case's wineserver reads it, and set back
# before the next case starts. A case that exits during a build gets a
# removable Y: with a smaller bulk.
y_type=floppy y_bulk=
case "$filter" in
  E2E.FirstStartBuildsTheIndexTypingNarrowsAndTheSavedIndexLoadsNextTime) y_type=network y_bulk=${ZEM_E2E_Y_BULK:-3000} ;;
  E2E.ASavedIndexThatDoesNotLoadIsBuiltAgainAndReplaced) y_bulk=500 ;;
esac
if [ -n "$y_bulk" ]; then
  zem_e2e_walked_y "$dir" "$y_type" "$y_bulk"
fi
zem_wineserver -p </dev/null >/dev/null 2>&1 || true
zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d "$y_type" /f >/dev/null 2>&1
# The goldens are GDI+ pictures (the new-prefix case draws with the default
# back end). The first-run guide would take the typing.
[ -n "${ZEM_E2E_NEW_PREFIX_FONTS:-}" ] || export ZEM_DEBUG_DRAWING=gdiplus
export ZEM_DEBUG_NO_GUIDE=1
export ZEM_E2E_DIR="C:\\e2e\\$case_name"
# A trash of the case's own (Wine's recycle bin), seen as its trash folder.
export XDG_DATA_HOME="$dir/trash"
mkdir -p "$XDG_DATA_HOME"
driver_started=1
zem_wine "C:\\e2e\\$case_name\\$(basename "$driver")" --gtest_filter="$filter"
