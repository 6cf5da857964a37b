#!/usr/bin/env bash
# run-e2e.sh <build> <driver.exe> <gtest filter> [<file>...]: runs end-to-end cases of
# tolvar.exe in a Wine prefix of their own (build/e2eprefix-<worker>, made once from
# a copy of the tests' prefix): no Z: and no T:, X: the indexing tests'
# NTFS fixture image, Y: a small removable folder, and C:\e2e\<case> a fresh
# copy of the program folder with the driver, the goldens and the extra files
# beside it. Each case gets an Xvfb display of its own. The worker is the
# "e2e" slot ctest gave the case (CTEST_RESOURCE_GROUP_0_E2E, id:N), 0 when
# run by hand: cases of different workers share no prefix, drives or display,
# so they run at the same time.
set -euo pipefail
build=$(cd "$1" && pwd)
driver=$2
filter=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export ZEM_BUILD_DIR="$build" WINEPREFIX="$build/wineprefix"
. "$root/tools/testing/wine-env.sh"
zem_wine_prepare_prefix
worker=0
if [[ "${CTEST_RESOURCE_GROUP_0_E2E:-}" =~ id:([0-9]+) ]]; then worker=${BASH_REMATCH[1]}; fi
export ZEM_E2E_WORKER=$worker
e2e="$build/e2eprefix-$worker"
drives="$build/e2e-drives-$worker"
(
  flock 9
  if [ ! -f "$e2e/.zem-e2e-ready" ]; then
    rm -rf "$e2e" "$drives"
    cp -a "$WINEPREFIX" "$e2e"
    find "$e2e/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
    mkdir -p "$drives/y"
    xz -dc "$root/engine/indexing/tests/fixtures/ntfs-c4096.img.xz" >"$drives/x.img"
    mkdir -p "$drives/x"
    python3 "$root/tools/demo/fill-tree" "$root/tools/demo/y-drive.manifest" "$drives/y"
    # Y: removable from the first case on: set by a case itself, the key
    # could come after the mount manager of the case's new wineserver read it.
    WINEPREFIX="$e2e" DISPLAY= zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d floppy /f \
      >/dev/null 2>&1
    WINEPREFIX="$e2e" zem_wineserver -w
    touch "$e2e/.zem-e2e-ready"
  fi
) 9>"$e2e.lock"
export WINEPREFIX="$e2e"
ln -sfn "$drives/x.img" "$e2e/dosdevices/x::"
ln -sfn "$drives/x" "$e2e/dosdevices/x:"
ln -sfn "$drives/y" "$e2e/dosdevices/y:"
case_name=$(echo "$filter" | tr -c 'A-Za-z0-9\n' '_')
dir="$build/e2e/$case_name"
rm -rf "$dir"
mkdir -p "$dir"
cp -r "$build/Tolvar" "$dir/Tolvar"
# What a run of the program folder left behind (tools/run uses it too): the
# index, logs, the screenshot and the user's configuration.
rm -f "$dir/Tolvar/zem_db.dat" "$dir/Tolvar/run.log" "$dir/Tolvar/startup_stack.txt" "$dir/Tolvar/tolvar-run.png"
rm -f "$dir/Tolvar/Config/zem_config.json" "$dir/Tolvar/Config/zem_config.json.bad"
cp "$driver" "$dir/"
for extra in "${@:4}"; do cp "$extra" "$dir/"; done
ln -sfn "$here/goldens" "$dir/goldens"
mkdir -p "$e2e/drive_c/e2e"
ln -sfn "$dir" "$e2e/drive_c/e2e/$case_name"
# The case's own display: Xvfb takes the first free number and writes it.
xvfb_pid=
stop_case() {
  zem_wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap stop_case EXIT
rm -f "$dir.display"
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 8 -screen 0 1600x1000x24 -nolisten tcp -noreset 8>"$dir.display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$dir.display" ] && break; sleep 0.05; done
  number=$(tr -dc 0-9 <"$dir.display")
  [ -n "$number" ] || { echo "run-e2e: Xvfb gave no display" >&2; exit 1; }
  export DISPLAY=":$number"
  python3 "$root/tools/testing/x-resources.py" "$number" || true
fi
zem_wineserver -p </dev/null >/dev/null 2>&1 || true
zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d floppy /f >/dev/null 2>&1
# The goldens are GDI+ pictures. The first-run guide would take the typing.
export ZEM_DEBUG_DRAWING=gdiplus ZEM_DEBUG_NO_GUIDE=1
export ZEM_E2E_DIR="C:\\e2e\\$case_name"
# A trash of the case's own (Wine's recycle bin), seen as its trash folder.
export XDG_DATA_HOME="$dir/trash"
mkdir -p "$XDG_DATA_HOME"
zem_wine "C:\\e2e\\$case_name\\$(basename "$driver")" --gtest_filter="$filter"
