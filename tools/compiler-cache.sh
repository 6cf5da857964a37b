# Sourced by tools/test and tools/run (and by hand before configuring a build
# folder of one's own; $root defaults to this clone). Puts ccache in front of
# the compilers when it works, with its cache beside the dependency prefix, so a
# second clean clone compiles only what changed. Paths are hashed relative to
# the clone, so clones in other folders share the cache. A missing or broken
# ccache leaves the compilers as they are: zem_launcher_args is then empty, and
# a build folder configured with ccache before is set back.
zem_launcher_args=()
: "${root:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
zem_ccache_dir=${TOLVAR_CACHE:-/var/cache/tolvar}/ccache
if command -v ccache >/dev/null 2>&1 && ccache --version >/dev/null 2>&1 &&
  mkdir -p "$zem_ccache_dir" 2>/dev/null && [ -w "$zem_ccache_dir" ]; then
  zem_launch="/usr/bin/env;CCACHE_DIR=$zem_ccache_dir;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=1"
  zem_launch+=";CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime;CCACHE_MAXSIZE=20G"
  zem_launch+=";$(command -v ccache)"
  zem_launcher_args=("-DCMAKE_C_COMPILER_LAUNCHER=$zem_launch" "-DCMAKE_CXX_COMPILER_LAUNCHER=$zem_launch")
else
  echo "== ccache not usable: compiling without a compiler cache" >&2
  zem_launcher_args=("-UCMAKE_C_COMPILER_LAUNCHER" "-UCMAKE_CXX_COMPILER_LAUNCHER")
fi
