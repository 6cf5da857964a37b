# Sourced by the Wine test scripts. Expects WINEPREFIX and ZEM_BUILD_DIR.
# Fixed, quiet Wine settings so every run of a test sees the same machine.
export WINEARCH=win64
export WINEDEBUG=-all
# No debugger: with one, a process whose thread faults is dumped and ended
# with exit code 0, which a test run would count as passed.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# UTC unless a test asks for another zone (ZEM_TEST_TZ), for the zone property tests.
export TZ="${ZEM_TEST_TZ:-UTC}"
# Engine and program message boxes are recorded, never shown, under tests.
export ZEM_MESSAGEBOX=record
# The recycle bin of the tests (Wine moves deleted files to $XDG_DATA_HOME/Trash),
# never the Linux user's own.
export XDG_DATA_HOME="$ZEM_BUILD_DIR/trash-home"

# zem_test_locale_build <name>: compiles glibc's locale <name> (e.g.
# zh_CN.UTF-8) once into $ZEM_BUILD_DIR/locales, without installing it.
# Wine takes the ANSI code page from the locale's name, but reads Unix file
# names in the locale's character set: a locale glibc does not know garbles
# every non-ASCII name on the mapped drives.
zem_test_locale_build() {
  local name=$1 dir="$ZEM_BUILD_DIR/locales"
  local source=${name%%.*} charmap=${name#*.}
  [ -f "$dir/$name/LC_CTYPE" ] && return 0
  if ! command -v localedef >/dev/null 2>&1 || [ ! -f "/usr/share/i18n/locales/$source" ]; then
    echo "wine-env: the test locale $name needs glibc's localedef and /usr/share/i18n/locales/$source" \
      "(Debian package \`locales\`), missing on this machine" >&2
    return 1
  fi
  mkdir -p "$dir"
  (
    flock 9
    [ -f "$dir/$name/LC_CTYPE" ] && exit 0
    rm -rf "$dir/$name.tmp"
    localedef -c -i "$source" -f "$charmap" "$dir/$name.tmp" >/dev/null 2>&1 || true
    [ -f "$dir/$name.tmp/LC_CTYPE" ] || { echo "wine-env: localedef could not compile $name" >&2; exit 1; }
    rm -rf "$dir/$name" && mv "$dir/$name.tmp" "$dir/$name"
  ) 9>"$dir/.lock"
}

# A test that runs under another locale (its ANSI code page, its file-name
# character set) names it in ZEM_TEST_LOCALE; the locale is compiled into the
# build folder when first asked for. The end-to-end runners source this file
# too, so their own wineserver and program get the same environment.
if [ -n "${ZEM_TEST_LOCALE:-}" ]; then
  zem_test_locale_build "$ZEM_TEST_LOCALE" || return 1
  export LOCPATH="$ZEM_BUILD_DIR/locales" LC_ALL="$ZEM_TEST_LOCALE" LANG="$ZEM_TEST_LOCALE"
fi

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

# zem_wine_register_fonts: in WINEPREFIX, the program's fonts replaced by one
# installed font for both text layers (GDI's replacements; Wine's DirectWrite
# takes the same names once the font is in its collection), and that font,
# its monospace face and a symbol font registered in the Windows font folder:
# DirectWrite sees only the font files the registry's font list names and it
# can open (a new prefix names the Unix fonts by the Z: drive).
zem_wine_register_fonts() {
  local face font style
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
  # Emoji and symbols the CJK font lacks (the sidebar's icons).
  font=/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
  if [ -f "$font" ]; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    DISPLAY= zem_wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v "Symbola (TrueType)" /t REG_SZ /d "Symbola_hint.ttf" /f >/dev/null 2>&1
  fi
}

# zem_wine_link_debugger: Wine's debugger under a name of its own in the
# Windows folder (zem-stackdump.exe). WINEDLLOVERRIDES disables
# winedbg.exe for every process the tests start, so the end-to-end runner's
# stack dump of a program that stopped answering runs it by this name.
zem_wine_link_debugger() {
  local link="$WINEPREFIX/drive_c/windows/zem-stackdump.exe" pe
  [ -e "$link" ] && return 0
  for pe in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/winedbg.exe /usr/lib/wine/x86_64-windows/winedbg.exe \
    /usr/lib64/wine/x86_64-windows/winedbg.exe; do
    if [ -f "$pe" ] && [ -d "$WINEPREFIX/drive_c/windows" ]; then
      ln -sfn "$pe" "$link"
      return 0
    fi
  done
}

# Creates the prefix once: no crash dialog (a crashing test would hang on it),
# no Z: drive (no test may walk the whole Linux root), and T: mapped to the
# build folder so test executables and their files have ordinary paths.
zem_wine_prepare_prefix() {
  zem_wine_link_debugger
  [ -f "$WINEPREFIX/.zem-ready" ] && [ -f "$WINEPREFIX/.zem-fonts-4" ] && return 0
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
      zem_wine_link_debugger
    fi
    # The program's fonts replaced by one installed font, so window goldens
    # are the same on every machine (also for prefixes made before this).
    # DirectWrite under Wine sees only registered fonts of the Windows font
    # folder (the Unix fonts GDI finds are not registered without a Z: drive).
    if [ ! -f "$WINEPREFIX/.zem-fonts-4" ]; then
      zem_wine_register_fonts
      # The harness's persistent wineserver must be the first one; when it
      # already runs (an older prefix updated during a run) it served these
      # calls and waiting for it would never end.
      if ! grep -q '^wineserver' "$ZEM_BUILD_DIR/harness.state" 2>/dev/null; then
        zem_wineserver -w
      fi
      touch "$WINEPREFIX/.zem-fonts-4"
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
