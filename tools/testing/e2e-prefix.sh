# Sourced by the end-to-end runners (app/shell/tests/e2e/run-e2e.sh and
# plugins/agentgate/tests/e2e/run.sh). Expects root, build, WINEPREFIX (the
# tests' prefix) and wine-env.sh sourced.
#
# The worker is the "e2e" slot ctest gave the case (CTEST_RESOURCE_GROUP_0_E2E,
# id:N), 0 when run by hand: cases of different workers share no prefix,
# drives or display, so they run at the same time.

# zem_e2e_copy_prefix <from> <to>: a copy of a Wine prefix in which the
# Windows folder's programs and fonts (DLLs, EXEs, fonts: most of its size,
# rewritten only when wineboot updates the prefix) are hard links to the
# original's; every other file is a copy of its own, since Wine writes some
# (the registry, ini files) in place.
zem_e2e_copy_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to"
  find "$to" -type f ! \( -path "$to/drive_c/windows/*" -a \( -iname '*.dll' -o -iname '*.exe' \
    -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' \
    -o -iname '*.ttf' -o -iname '*.ttc' -o -iname '*.otf' \) \) -print0 |
    while IFS= read -r -d '' file; do
      cp -p "$file" "$file.zem-copy" && mv -f "$file.zem-copy" "$file"
    done
}

# zem_e2e_prefix: leaves WINEPREFIX at build/e2eprefix-<worker>, made once
# from a copy of the tests' prefix: no Z: and no T:, X: the indexing tests'
# NTFS fixture image, Y: a small removable folder. W: is marked removable too
# but linked only by a runner that wants it (agentgate's content folder), so
# every other case meets the same drives. Exports ZEM_E2E_WORKER.
zem_e2e_prefix() {
  zem_wine_prepare_prefix
  local worker=0
  if [[ "${CTEST_RESOURCE_GROUP_0_E2E:-}" =~ id:([0-9]+) ]]; then worker=${BASH_REMATCH[1]}; fi
  export ZEM_E2E_WORKER=$worker
  local e2e="$build/e2eprefix-$worker"
  local drives="$build/e2e-drives-$worker"
  (
    flock 9
    if [ ! -f "$e2e/.zem-e2e-ready-2" ]; then
      rm -rf "$e2e" "$drives"
      zem_e2e_copy_prefix "$WINEPREFIX" "$e2e"
      find "$e2e/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
      mkdir -p "$drives/y"
      xz -dc "$root/engine/indexing/tests/fixtures/ntfs-c4096.img.xz" >"$drives/x.img"
      mkdir -p "$drives/x"
      python3 "$root/tools/demo/fill-tree" "$root/tools/demo/y-drive.manifest" "$drives/y"
      # Y: removable from the first case on: set by a case itself, the key
      # could come after the mount manager of the case's new wineserver read it.
      for letter in y w; do
        WINEPREFIX="$e2e" DISPLAY= zem_wine reg add 'HKLM\Software\Wine\Drives' /v $letter: /t REG_SZ /d floppy \
          /f >/dev/null 2>&1
      done
      WINEPREFIX="$e2e" zem_wineserver -w
      touch "$e2e/.zem-e2e-ready-2"
    fi
  ) 9>"$e2e.lock"
  export WINEPREFIX="$e2e"
  zem_wine_link_debugger
  ln -sfn "$drives/x.img" "$e2e/dosdevices/x::"
  ln -sfn "$drives/x" "$e2e/dosdevices/x:"
  ln -sfn "$drives/y" "$e2e/dosdevices/y:"
  rm -f "$e2e/dosdevices/w:"
}

# zem_e2e_case_dir <case name>: a fresh build/e2e/<name> holding a copy of the
# installed program folder without what a run left behind, linked as
# C:\e2e\<name>. Prints the folder.
zem_e2e_case_dir() {
  local dir="$build/e2e/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$build/Tolvar" "$dir/Tolvar"
  # What a run of the program folder left behind (tools/run uses it too): the
  # index, logs, the screenshot and the user's configuration.
  rm -f "$dir/Tolvar/zem_db.dat" "$dir/Tolvar/run.log" "$dir/Tolvar/startup_stack.txt" "$dir/Tolvar/tolvar-run.png"
  rm -f "$dir/Tolvar/Config/zem_config.json" "$dir/Tolvar/Config/zem_config.json.bad"
  mkdir -p "$WINEPREFIX/drive_c/e2e"
  ln -sfn "$dir" "$WINEPREFIX/drive_c/e2e/$1"
  echo "$dir"
}

# zem_e2e_display <case folder>: the case's own Xvfb display (the first free
# number, written by Xvfb); sets DISPLAY and zem_e2e_xvfb (the caller's exit
# trap ends it).
zem_e2e_xvfb=
zem_e2e_display() {
  local dir=$1 number
  rm -f "$dir.display"
  command -v Xvfb >/dev/null 2>&1 || return 0
  Xvfb -displayfd 8 -screen 0 1600x1000x24 -nolisten tcp -noreset 8>"$dir.display" >/dev/null 2>&1 &
  zem_e2e_xvfb=$!
  for _ in $(seq 100); do [ -s "$dir.display" ] && break; sleep 0.05; done
  number=$(tr -dc 0-9 <"$dir.display")
  [ -n "$number" ] || { echo "e2e: Xvfb gave no display" >&2; return 1; }
  export DISPLAY=":$number"
  python3 "$root/tools/testing/x-resources.py" "$number" || true
}

# zem_e2e_walked_y <case dir> <type> <folders>: the case's Y: becomes a copy
# of its own with that many bulk folders of four empty files, of the Wine
# drive type given (network: walked again aside after every load). Run it
# before the case's wineserver reads the drive types; the caller sets the
# type back when the case ends.
zem_e2e_walked_y() {
  local dir=$1 type=$2 count=$3
  cp -r "$(readlink "$WINEPREFIX/dosdevices/y:")" "$dir/y"
  python3 - "$dir/y/bulk" "$count" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    d = os.path.join(root, "b%02d" % (i % 50), "d%05d" % i)
    os.makedirs(d)
    for j in range(4):
        open(os.path.join(d, "f%d.bin" % j), "wb").close()
PY
  ln -sfn "$dir/y" "$WINEPREFIX/dosdevices/y:"
  # Y: is removable already: only another type is written (and waited for).
  [ "$type" != floppy ] || return 0
  DISPLAY= zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d "$type" /f >/dev/null 2>&1
  zem_wineserver -w 2>/dev/null || true
}
