#!/usr/bin/env bash
# Runs the real tools/setup with stub dpkg-query, apt-get and id first on PATH
# and checks which packages it asks apt-get to install. Setup stops after the
# stubbed install (the stubs never install anything); only the request counts.
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run_case NAME "STATUS-LINES" EXPECTED-INSTALL
# STATUS-LINES: "pkg=status" pairs the stub reports; a package not named is
# unknown to dpkg (no line, exit 1); every other package reads as installed.
run_case() {
  local name=$1 statuses=$2 expected=$3 dir=$work/$1
  mkdir -p "$dir/bin" "$dir/cache"
  cat >"$dir/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
declare -A st=()
for kv in $statuses; do st[\${kv%%=*}]=\${kv#*=}; done
rc=0
for a in "\$@"; do
  case \$a in -*) continue ;; esac
  if [ "\${st[\$a]+x}" ]; then
    [ "\${st[\$a]}" = unknown ] && { echo "dpkg-query: no packages found matching \$a" >&2; rc=1; continue; }
    printf '%s %s\n' "\${st[\$a]}" "\$a"
  else
    printf 'ii  %s\n' "\$a"
  fi
done
exit \$rc
STUB
  cat >"$dir/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$dir/apt-get.log"
exit 0
STUB
  printf '#!/bin/sh\necho 0\n' >"$dir/bin/id"
  chmod +x "$dir/bin/"*
  PATH=$dir/bin:$PATH TOLVAR_CACHE=$dir/cache bash "$top/tools/setup" >/dev/null 2>"$dir/setup.err" </dev/null
  local status=$? asked
  asked=$(grep -E '(^| )install( |$)' "$dir/apt-get.log" 2>/dev/null | head -1 |
    tr ' ' '\n' | grep -v -E '^(-|install$|DPkg::)' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$asked" != "$expected" ]; then
    echo "FAIL $name: apt-get asked to install [$asked], expected [$expected]"
    sed 's/^/  setup: /' "$dir/setup.err" | tail -5
    failures=$((failures + 1))
  elif [ -n "$expected" ] && { [ $status -eq 0 ] || ! grep -q "still not installed: $expected" "$dir/setup.err"; }; then
    echo "FAIL $name: setup did not stop naming the package still missing (exit $status)"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case unknown-package "wine=unknown" "wine"
run_case removed-and-half-installed "xvfb=rc ntfs-3g=iU" "ntfs-3g xvfb"
run_case unknown-and-removed "cmake=unknown unicode-data=rc" "cmake unicode-data"

[ $failures -eq 0 ] || exit 1
