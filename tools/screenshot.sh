#!/usr/bin/env bash
# Takes the pictures in docs/: the main window (docs/main-window.png) from the
# real program, and the basic-strategy chart on its Pairs tab
# (docs/chart-window.png), the help window (docs/help-window.png) and the
# strategies editor with one faulty line (docs/editor-window.png), each opened
# through the real menus by the test build's quorvel_driver. Builds what is
# needed, runs everything on a virtual X server of its own with a fresh home
# folder (the first-start state: Red Seven, 8 decks, unit 10) and grabs each
# window.
#
#   tools/screenshot.sh                 write the four pictures into docs/
#   tools/screenshot.sh out-dir         write them elsewhere
#   BUILD_DIR=build-x tools/screenshot.sh
set -euo pipefail

title="Quorvel v3.1.8"

if [ "${1:-}" = "--inside-xvfb" ]; then
  # Second stage, on the virtual display: run, wait, grab, convert.
  build=$2
  out=$3
  work=$(mktemp -d)
  pid=
  stop() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    pid=
  }
  cleanup() {
    stop
    rm -rf "$work"
  }
  trap cleanup EXIT

  # The main window, from the program itself, found by its title.
  mkdir "$work/home"
  HOME="$work/home" "$build/src/app/quorvel" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 100); do
    if xwininfo -name "$title" >/dev/null 2>&1; then break; fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "screenshot: quorvel ended before showing its window:" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
    sleep 0.1
  done
  # The keys paint themselves at idle time after the window is mapped.
  sleep 1
  xwd -silent -name "$title" -out "$work/window.xwd"
  convert "xwd:$work/window.xwd" "png:$out/main-window.png"
  stop

  # The other windows: the driver opens each through the menus, prepares it
  # and prints "ready" and the window's X id once it is drawn.
  for shot in chart help editor; do
    rm -rf "$work/home" && mkdir "$work/home"
    HOME="$work/home" "$build/tests/quorvel_driver" show "$shot" >"$work/out" 2>"$work/stderr" &
    pid=$!
    id=
    for _ in $(seq 100); do
      id=$(sed -n 's/^ready //p' "$work/out")
      if [ -n "$id" ]; then break; fi
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "screenshot: quorvel_driver show $shot ended before its window was ready:" >&2
        cat "$work/stderr" >&2
        exit 1
      fi
      sleep 0.1
    done
    if [ -z "$id" ]; then
      echo "screenshot: no $shot window within 10 s" >&2
      exit 1
    fi
    xwd -silent -id "$id" -out "$work/window.xwd"
    convert "xwd:$work/window.xwd" "png:$out/$shot-window.png"
    stop
  done
  exit 0
fi

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
out=${1:-$top/docs}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

# xvfb-run comes with xvfb (and needs xauth), xwd with x11-apps, xwininfo
# with x11-utils, convert with imagemagick.
"$top/scripts/install-deps" xvfb xauth x11-apps x11-utils imagemagick
if [ ! -f "$build/CMakeCache.txt" ]; then
  # As ./run makes it: the program alone.
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build "$build" --target quorvel quorvel_driver -j "$(nproc)"

mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$build" "$out"
echo "screenshot: wrote $out/main-window.png, chart-window.png, help-window.png, editor-window.png"
