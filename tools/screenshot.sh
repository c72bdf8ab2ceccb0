#!/usr/bin/env bash
# Takes the picture of the main window in docs/main-window.png: builds quorvel
# when needed, starts it on a virtual X server of its own with a fresh home
# folder (so it shows the first-start state: Red Seven, 8 decks, unit 10),
# waits for its window and grabs it.
#
#   tools/screenshot.sh                 write docs/main-window.png
#   tools/screenshot.sh out.png         write elsewhere
#   BUILD_DIR=build-x tools/screenshot.sh
set -euo pipefail

title="Quorvel v3.1.8"

if [ "${1:-}" = "--inside-xvfb" ]; then
  # Second stage, on the virtual display: run, wait, grab, convert.
  quorvel=$2
  out=$3
  work=$(mktemp -d)
  pid=
  cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  mkdir "$work/home"
  HOME="$work/home" "$quorvel" 2>"$work/stderr" &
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
  convert "xwd:$work/window.xwd" "png:$out"
  exit 0
fi

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
out=${1:-$top/docs/main-window.png}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

# xvfb-run comes with xvfb (and needs xauth), xwd with x11-apps, xwininfo
# with x11-utils, convert with imagemagick.
"$top/scripts/install-deps" xvfb xauth x11-apps x11-utils imagemagick
if [ ! -f "$build/CMakeCache.txt" ]; then
  # As ./run makes it: the program alone.
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
fi
cmake --build "$build" --target quorvel -j "$(nproc)"

mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside-xvfb "$build/src/app/quorvel" "$out"
echo "screenshot: wrote $out"
