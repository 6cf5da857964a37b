# Sourced by the Wine test scripts. Expects WINEPREFIX and ZEM_BUILD_DIR.
# Fixed, quiet Wine settings so every run of a test sees the same machine.
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# UTC unless a test asks for another zone (ZEM_TEST_TZ), for the zone property tests.
export TZ="${ZEM_TEST_TZ:-UTC}"
# Engine and program message boxes are recorded, never shown, under tests.
export ZEM_MESSAGEBOX=record
# The recycle bin of the tests (Wine moves deleted files to $XDG_DATA_HOME/Trash),
# never the Linux user's own.
export XDG_DATA_HOME="$ZEM_BUILD_DIR/trash-home"

zem_wine() {
  if [ -x /usr/lib/wine/wine64 ]; then
    /usr/lib/wine/wine64 "$@"
  else
    wine "$@"
  fi
}

zem_wineserver() {
  if [ -x /usr/lib/wine/wineserver64 ]; then /usr/lib/wine/wineserver64 "$@"; else wineserver "$@"; fi
}

# Creates the prefix once: no crash dialog (a crashing test would hang on it),
# no Z: drive (no test may walk the whole Linux root), and T: mapped to the
# build folder so test executables and their files have ordinary paths.
zem_wine_prepare_prefix() {
  [ -f "$WINEPREFIX/.zem-ready" ] && [ -f "$WINEPREFIX/.zem-fonts-3" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.zem-ready" ]; then
      rm -rf "$WINEPREFIX"
      echo "wine-exec: creating Wine prefix $WINEPREFIX" >&2
      DISPLAY= zem_wine wineboot --init >/dev/null 2>&1 || true
      zem_wineserver -w
      DISPLAY= zem_wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      zem_wineserver -w
      rm -f "$WINEPREFIX/dosdevices/z:"
      ln -sfn "$ZEM_BUILD_DIR" "$WINEPREFIX/dosdevices/t:"
      touch "$WINEPREFIX/.zem-ready"
    fi
    # The program's fonts replaced by one installed font, so window goldens
    # are the same on every machine (also for prefixes made before this).
    # DirectWrite under Wine sees only registered fonts of the Windows font
    # folder (the Unix fonts GDI finds are not registered without a Z: drive).
    if [ ! -f "$WINEPREFIX/.zem-fonts-3" ]; then
      for face in "Segoe UI" "Segoe UI Semibold" "Microsoft YaHei UI"; do
        DISPLAY= zem_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
          /d "Noto Sans CJK SC" /f >/dev/null 2>&1
      done
      # The monospace face of the same font files.
      DISPLAY= zem_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Consolas" /t REG_SZ \
        /d "Noto Sans Mono CJK SC" /f >/dev/null 2>&1
      for style in Regular Bold; do
        font=/usr/share/fonts/opentype/noto/NotoSansCJK-$style.ttc
        [ -f "$font" ] || continue
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
        DISPLAY= zem_wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
          /v "Noto Sans CJK $style (TrueType)" /t REG_SZ /d "NotoSansCJK-$style.ttc" /f >/dev/null 2>&1
      done
      # The harness's persistent wineserver must be the first one; when it
      # already runs (an older prefix updated during a run) it served these
      # calls and waiting for it would never end.
      if ! grep -q '^wineserver' "$ZEM_BUILD_DIR/harness.state" 2>/dev/null; then
        zem_wineserver -w
      fi
      touch "$WINEPREFIX/.zem-fonts-3"
    fi
  ) 9>"$WINEPREFIX.lock"
}

# The harness (tools/testing/harness start) leaves DISPLAY here for the run.
if [ -z "${DISPLAY:-}" ] && [ -f "$ZEM_BUILD_DIR/harness.env" ]; then
  . "$ZEM_BUILD_DIR/harness.env"
fi

# Starts the prefix's wineserver and background services again, as the harness
# starts them (persistent, detached from the caller's output). Wine's mount
# manager reads a drive's link and its removable mark only when its service
# starts: a fixture drive mapped under a running server stays fixed. Only a
# test that runs alone may call this.
zem_wine_restart_server() {
  zem_wineserver -k </dev/null >/dev/null 2>&1 || true
  zem_wineserver -w </dev/null >/dev/null 2>&1 || true
  zem_wineserver -p </dev/null >/dev/null 2>&1
  zem_wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
