#!/usr/bin/env bash
# run.sh <build> <case.py> [<config members>] [echo] [switches]: one Linux-side end-to-end case
# of agentgate. The real tolvar.exe runs under Wine in the end-to-end prefix
# of the case's worker, on a display of its own, with the plug-in enabled and configured (a port that is free on Linux, a
# token, the gates); once /ping answers from Linux the case runs with
# python3, as an agent's client would talk to the program. The program is
# ended as a log-off does (wineboot --end-session), as tools/run does.
#
# W: is the content drive (tests/e2e/content plus a text over the read limit).
# The case gets AG_PORT, AG_TOKEN, AG_CASE_DIR (the program folder's copy)
# AG_PID (the Linux process of tolvar.exe) and AG_CONTENT (the W: folder).
# <config members> is the
# inside of a JSON object merged into the plug-in's configuration. With echo
# the echo test plug-in is enabled in the case's program folder twice:
# plugins\echo (with configuration items) and plugins\echo-bare (none).
# With switches the program folder gets the agentgate.dll of the test build
# that reads its debug switches (testing/CMakeLists.txt).
# AG_WINE and AG_EXE let a case end the program as a log-off does and start
# it again (agclient.restart_program); AG_PROBE is deskprobe.exe in the case
# folder (agclient.deskprobe, agclient.helper).
set -euo pipefail
build=$(cd "$1" && pwd)
case_py=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
extra=${3:-}
with_plugins=${4:-}
with_dll=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
export ZEM_BUILD_DIR="$build" WINEPREFIX="$build/wineprefix"
. "$root/tools/testing/wine-env.sh"
. "$root/tools/testing/e2e-prefix.sh"
zem_e2e_prefix
name=agentgate_$(basename "$case_py" .py)
dir=$(zem_e2e_case_dir "$name")
folder="$dir/Tolvar"
[ -f "$folder/plugins/agentgate/agentgate.dll" ] || { echo "run.sh: agentgate is not installed in $build/Tolvar" >&2; exit 1; }

if [ "$with_dll" = switches ]; then
  switches="$build/testing/agentgate/switches/agentgate.dll"
  [ -f "$switches" ] || { echo "run.sh: the test build of agentgate is not built ($switches)" >&2; exit 1; }
  cp "$switches" "$folder/plugins/agentgate/agentgate.dll"
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
token=tok-$RANDOM$RANDOM
# Content reading: up to 1 MiB, never a *.secret file (the content drive holds
# one of each with the search word).
plugins='{"标识":"agentgate","启用":true}'
if [ "$with_plugins" = echo ]; then
  echo_build="$build/testing/agentgate"
  [ -f "$echo_build/echo.dll" ] || { echo "run.sh: the echo test plug-in is not built ($echo_build)" >&2; exit 1; }
  mkdir -p "$folder/plugins/echo" "$folder/plugins/echo-bare"
  cp "$echo_build/echo.dll" "$echo_build/manifest.json" "$folder/plugins/echo/"
  cp "$echo_build/echo.dll" "$folder/plugins/echo-bare/"
  cp "$echo_build/manifest-bare.json" "$folder/plugins/echo-bare/manifest.json"
  plugins+=',{"标识":"echo","启用":true},{"标识":"echo-bare","启用":true}'
fi
printf '{"插件":[%s],"文件内容读取限制":{"读取大小限制":1,"黑名单":[{"通配符":"*.secret","说明":"agentgate 测试"}]}}\n' \
  "$plugins" >"$folder/Config/zem_config.json"
# W: the content drive: known texts (content/), one over the read limit, one
# black-listed; linked for this case only (beside the case folder, which C: sees).
content="$dir.content"
rm -rf "$content"
cp -r "$here/content" "$content"
python3 - "$content" <<'PY'
import os, sys
os.makedirs(sys.argv[1] + "/big", exist_ok=True)
with open(sys.argv[1] + "/big/large.txt", "w") as f:
    f.write(("padding line without the word\n" * 38000) + "zephyrword at the end\n")
PY
ln -sfn "$content" "$WINEPREFIX/dosdevices/w:"
# deskprobe (testing/deskprobe), run by a case under this wineserver.
[ -f "$build/testing/agentgate/deskprobe.exe" ] && cp "$build/testing/agentgate/deskprobe.exe" "$dir/"
# The case's own fixture (<case>.setup.sh, sourced with content, dir and build set).
setup=${case_py%.py}.setup.sh
[ ! -f "$setup" ] || . "$setup"
mkdir -p "$folder/plugins/agentgate/data"
printf '{"端口":"%s","令牌":"%s"%s}\n' "$port" "$token" "${extra:+,$extra}" >"$folder/plugins/agentgate/data/配置"

program=
end_program() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    zem_wine wineboot --end-session >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill "$program" 2>/dev/null || true
  fi
  zem_wineserver -k 2>/dev/null || true
  # A setup that changed Y:'s type sets it back for the worker's next case.
  if [ -n "${ag_y_type:-}" ]; then
    DISPLAY= zem_wine reg add 'HKLM\Software\Wine\Drives' /v y: /t REG_SZ /d floppy /f >/dev/null 2>&1 || true
    zem_wineserver -w 2>/dev/null || true
  fi
  [ -z "$zem_e2e_xvfb" ] || kill "$zem_e2e_xvfb" 2>/dev/null || true
}
trap end_program EXIT
zem_e2e_display "$dir"
zem_wineserver -p </dev/null >/dev/null 2>&1 || true
export ZEM_NOELEVATE=1 ZEM_DEBUG_NO_GUIDE=1 ZEM_DEBUG_DRAWING=gdiplus
export ZEM_DEBUG_LOG="C:\\e2e\\$name\\Tolvar\\run.log"
export XDG_DATA_HOME="$dir/trash"
mkdir -p "$XDG_DATA_HOME"
zem_wine "C:\\e2e\\$name\\Tolvar\\tolvar.exe" >"$dir/wine.out" 2>&1 &
program=$!

ready=
for _ in $(seq 600); do
  if curl -s -m 2 "http://127.0.0.1:$port/ping" >/dev/null 2>&1; then ready=1; break; fi
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "run.sh: /ping did not answer on 127.0.0.1:$port" >&2
  tail -20 "$folder/run.log" 2>/dev/null >&2 || true
  exit 1
fi
# The Linux process that runs tolvar.exe (the one whose command line names it).
pid=$(pgrep -f "e2e.$name.Tolvar.tolvar.exe" | tail -1 || true)
wine_binary=wine
[ -x /usr/lib/wine/wine64 ] && wine_binary=/usr/lib/wine/wine64
export AG_PORT=$port AG_TOKEN=$token AG_CASE_DIR=$folder AG_PID=${pid:-0} AG_CONTENT=$content
export AG_WINE=$wine_binary AG_EXE="C:\\e2e\\$name\\Tolvar\\tolvar.exe" AG_WINE_OUT="$dir/wine.out" \
  AG_PROBE="C:\\e2e\\$name\\deskprobe.exe"
python3 -u "$case_py"
