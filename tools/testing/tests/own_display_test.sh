#!/usr/bin/env bash
# own-display: the command runs on a display that is not the caller's and
# that answers while it runs; its exit code is kept (a test run through it
# cannot pass by failing); the display and what the command started are gone
# once it ends, also when the run is stopped.
#   own_display_test.sh <own-display>
own=$1
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: nothing to check"; exit 77; }
fail() { echo "$*"; exit 1; }
seen=$(mktemp)
wrapper=
trap '[ -z "$wrapper" ] || kill "$wrapper" 2>/dev/null; rm -f "$seen"' EXIT

DISPLAY=:outer "$own" bash -c 'echo "$DISPLAY" >"$1"; [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] || exit 3; exit 7' _ "$seen"
rc=$?
display=$(cat "$seen")
[ "$rc" -eq 7 ] || fail "the command's exit code 7 came back as $rc"
[ -n "$display" ] && [ "$display" != ":outer" ] || fail "the command ran on '$display', the caller's display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] || break; sleep 0.1; done
[ ! -e "/tmp/.X11-unix/X${display#:}" ] || fail "display $display still runs after the command ended"

# A stop of the run ends the command, what it started and its display.
: >"$seen"
"$own" bash -c 'sleep 60 & echo "$DISPLAY $$ $!" >"$1"; wait' _ "$seen" &
wrapper=$!
for _ in $(seq 300); do [ -s "$seen" ] && break; sleep 0.05; done
read -r display command started <"$seen"
[ -n "$command" ] || fail "the command never started"
kill -TERM "$wrapper"
wait "$wrapper"
rc=$?
[ "$rc" -ne 0 ] || fail "a stopped run ended with exit code 0"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] || break; sleep 0.1; done
[ ! -e "/tmp/.X11-unix/X${display#:}" ] || fail "display $display still runs after the run was stopped"
wrapper=
for p in "$command" "$started"; do
  for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$p" 2>/dev/null && fail "process $p of the command still runs after the run was stopped"
done

# Killed outright, it still takes its display with it.
: >"$seen"
"$own" bash -c 'echo "$DISPLAY $$" >"$1"; exec sleep 60' _ "$seen" &
wrapper=$!
for _ in $(seq 300); do [ -s "$seen" ] && break; sleep 0.05; done
read -r display command <"$seen"
[ -n "$command" ] || fail "the command never started"
kill -KILL "$wrapper"
wait "$wrapper" 2>/dev/null
wrapper=$command # the command outlives it: ended by the exit trap
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] || break; sleep 0.1; done
[ ! -e "/tmp/.X11-unix/X${display#:}" ] || fail "display $display still runs after the run was killed"
echo "ok"
