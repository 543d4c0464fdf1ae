# Shared by scripts/test and scripts/run: build trees and the virtual display with Wine.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${CORVELLA_BUILD:-$root/build}
jobs=${CORVELLA_JOBS:-$(nproc)}

configure_and_build() { # name, target (empty: all), then cmake arguments
  local name=$1 target=$2; shift 2
  local dir=$build/$name
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs" ${target:+--target "$target"}
}

build_native() {
  configure_and_build native "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_SANITIZE=ON
}

build_windows() { # [target]: the whole tree, or one target of it (scripts/run: the program)
  configure_and_build windows "${1:-}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
}

build_fuzz() {
  # Only the fuzz targets and what they link: the rest of the tree is built by g++ above.
  [ -d "$root/fuzz" ] || return 0
  local dir=$build/fuzz
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_FUZZ=ON \
      -DCORVELLA_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  fi
  local targets
  ninja -C "$dir" build.ninja >/dev/null  # a target added since the tree was configured
  targets=$(ninja -C "$dir" -t targets all | sed -n -E 's/^([A-Za-z0-9_]+_fuzz): .*/\1/p' | sort -u)
  [ -z "$targets" ] || cmake --build "$dir" -j "$jobs" --target $targets
}

free_display() { # the first display number from $1 up with no X server
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}

xvfb_pids=()
start_xvfb() { # display number, then the screen arguments; waits until it answers
  local n=$1; shift
  Xvfb ":$n" -nolisten tcp "$@" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 1 100); do
    xdpyinfo -display ":$n" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb :$n did not start" >&2
  return 1
}

wine_prefix() { # creates a private prefix once; mono and gecko are not wanted
  local prefix=$1
  if [ ! -f "$prefix/system.reg" ]; then
    WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w
  fi
}

start_desktops() {
  # One screen for most tests; a second display with two screens for the monitor tests.
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local d1 d2
  d1=$(free_display 90)
  start_xvfb "$d1" -screen 0 1920x1080x24
  d2=$(free_display $((d1 + 1)))
  start_xvfb "$d2" +xinerama -extension RANDR -screen 0 1920x1080x24 -screen 1 1280x1024x24
  export DISPLAY=":$d1" CORVELLA_TWO_MONITOR_DISPLAY=":$d2"
  export WINEPREFIX="$build/wine/prefix"
  mkdir -p "$build/wine"
  wine_prefix "$WINEPREFIX"
  wine_prefix "$WINEPREFIX-2mon"
}

stop_desktops() {
  for p in "${WINEPREFIX:-}" "${WINEPREFIX:-}-2mon"; do
    [ -n "$p" ] && [ -d "$p" ] && WINEPREFIX="$p" wineserver -k 2>/dev/null || true
  done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  xvfb_pids=()
}
