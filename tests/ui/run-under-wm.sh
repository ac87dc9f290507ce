#!/usr/bin/env bash
# Runs a GUI test program under a private X server with a real window manager
# (Openbox), so that minimizing, activation and the close box go through it.
#   run-under-wm.sh <test-program> [its arguments]
# Every process it starts is stopped again by its process id.
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <test-program> [arguments]" >&2
  exit 2
fi
harness=wm
source "$(dirname "$0")/../common/private-x.sh"
require_tools Xvfb openbox xprop wmctrl

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

start_x_server
for _ in $(seq 600); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done
xprop -root >/dev/null 2>&1 || { echo "wm: the X server does not answer" >&2; exit 1; }

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The manager is ready once it names itself on the root window.
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "wm: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

set +e
QT_QPA_PLATFORM=xcb "$@" &
test_pid=$!
pids+=("$test_pid")
wait "$test_pid"
result=$?
set -e
[ $result -eq 0 ] || { echo "--- openbox output" >&2; cat "$work/openbox.log" >&2; }
exit $result
