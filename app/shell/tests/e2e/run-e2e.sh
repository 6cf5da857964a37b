#!/usr/bin/env bash
# run-e2e.sh <build> <driver.exe> <gtest filter> [<file>...]: runs end-to-end cases of
# tolvar.exe in a Wine prefix of their own (build/e2eprefix, made once from
# a copy of the tests' prefix): no Z: and no T:, X: the indexing tests'
# NTFS fixture image, Y: a small removable folder, and C:\e2e\<case> a fresh
# copy of the program folder with the driver, the goldens and the extra files
# beside it.
set -euo pipefail
build=$(cd "$1" && pwd)
driver=$2
filter=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export ZEM_BUILD_DIR="$build" WINEPREFIX="$build/wineprefix"
. "$root/tools/testing/wine-env.sh"
zem_wine_prepare_prefix
e2e="$build/e2eprefix"
(
  flock 9
  if [ ! -f "$e2e/.zem-e2e-ready" ]; then
    rm -rf "$e2e"
    cp -a "$WINEPREFIX" "$e2e"
    find "$e2e/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
    mkdir -p "$build/e2e-drives/y"
    xz -dc "$root/engine/indexing/tests/fixtures/ntfs-c4096.img.xz" >"$build/e2e-drives/x.img"
    mkdir -p "$build/e2e-drives/x"
    python3 "$root/tools/demo/fill-tree" "$root/tools/demo/y-drive.manifest" "$build/e2e-drives/y"
    touch "$e2e/.zem-e2e-ready"
  fi
) 9>"$build/e2eprefix.lock"
export WINEPREFIX="$e2e"
ln -sfn "$build/e2e-drives/x.img" "$e2e/dosdevices/x::"
ln -sfn "$build/e2e-drives/x" "$e2e/dosdevices/x:"
ln -sfn "$build/e2e-drives/y" "$e2e/dosdevices/y:"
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
zem_wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'zem_wineserver -k 2>/dev/null || true' EXIT
zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d floppy /f >/dev/null 2>&1
# The goldens are GDI+ pictures. The first-run guide would take the typing.
export ZEM_DEBUG_DRAWING=gdiplus ZEM_DEBUG_NO_GUIDE=1
export ZEM_E2E_DIR="C:\\e2e\\$case_name"
# A trash of the case's own (Wine's recycle bin), seen as its trash folder.
export XDG_DATA_HOME="$dir/trash"
mkdir -p "$XDG_DATA_HOME"
zem_wine "C:\\e2e\\$case_name\\$(basename "$driver")" --gtest_filter="$filter"
