#!/usr/bin/env bash
# property_frame_screenshot.sh: the registered page in the system property frame on a real X
# server (Xvfb) with Wine's own desktop, photographed while it is up; the click on its second
# button must write the bitmap file.
#
#   property_frame_screenshot.sh PROGRAM MODULE OUTPUT_FOLDER
#
# Uses a Wine prefix of its own under OUTPUT_FOLDER, since the tests' prefix runs the null
# graphics driver. Leaves OUTPUT_FOLDER/property_frame.png behind as the test's artifact.
set -u
program=$(realpath "$1")
module=$(realpath "$2")
out=$(realpath -m "$3")
mkdir -p "$out"
export WINEPREFIX="$out/wineprefix-x11" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' PATH="/usr/lib/wine:$PATH"
handshake="$out/handshake"
rm -rf "$handshake" "$out/property_frame.png" "$out/frame.bmp"
mkdir -p "$handshake"

winpath() { echo "Z:${1//\//\\}"; }

fail() {
  echo "property_frame_screenshot: $*" >&2
  exit 1
}

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine64 wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d none /f \
    </dev/null >/dev/null 2>&1
fi
cp "$module" "$out/znsshot.ax"
wine64 regsvr32 /s "$(winpath "$out/znsshot.ax")" </dev/null >/dev/null 2>&1 || fail "regsvr32 failed: $?"

wine64 explorer /desktop=ZNSShot,800x600 "$(winpath "$program")" "$(winpath "$handshake")" \
  "$(winpath "$out/frame.bmp")" </dev/null >/dev/null 2>&1 &
for _ in $(seq 600); do [ -f "$handshake/frame-up" ] && break; sleep 0.1; done
[ -f "$handshake/frame-up" ] || fail "the property frame never showed"
sleep 1  # let the frame paint
import -display "$display" -window root "$out/property_frame.png" || fail "no screenshot"
touch "$handshake/shot-taken"
for _ in $(seq 600); do [ -f "$handshake/result" ] && break; sleep 0.1; done
wine64 regsvr32 /s /u "$(winpath "$out/znsshot.ax")" </dev/null >/dev/null 2>&1

[ -f "$handshake/result" ] || fail "the program gave no result"
result=$(cat "$handshake/result")
[ "$result" = "ok" ] || fail "$result"
[ -s "$out/property_frame.png" ] || fail "the screenshot is empty"
echo "property frame shown (tab \"$(cat "$handshake/frame-up")\"); screenshot $out/property_frame.png"
