# Sourced by scripts/run.sh and scripts/test.sh (after scripts/deps.sh installed ccache):
# their builds compile through ccache, whose cache lives outside the clone, so that a
# second run and any other clone on the machine take the objects already compiled.
# Sets ccache_launcher to the CMake options that turn it on (empty without ccache, so a
# build still works where it is missing). A user's own cmake call uses no cache.
ccache_launcher=()
if command -v ccache >/dev/null; then
  # Fixed before check-start gives run.sh a scratch HOME, where the cache would be lost.
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  # Paths inside the clone are hashed relative to it, and the build folder's path (kept in
  # the debugging information) is left out, so that a clone in another folder hits.
  CCACHE_BASEDIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  CCACHE_NOHASHDIR=1
  # Needed for hits on sources compiled with a precompiled header.
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
  ccache_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
