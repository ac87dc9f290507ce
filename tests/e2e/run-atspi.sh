#!/usr/bin/env bash
# Runs the program under a private X server and D-Bus session with its
# accessibility bridge on, and drives it through AT-SPI from atspi_test.py.
#   run-atspi.sh <path-to-orvanta>
# Every process it starts is stopped again by its process id.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-orvanta>" >&2
  exit 2
fi
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
harness=atspi
source "$here/../common/private-x.sh"
require_tools Xvfb dbus-daemon "$launcher" "$python"

export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0

start_x_server

# A session bus of our own, with the accessibility bus launched on it.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
  --print-address=3 3>"$work/bus" 2>"$work/dbus.log" &
pids+=($!)
await_line "$work/bus" "${pids[-1]}"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

"$launcher" --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
launcher_pid=$!
pids+=("$launcher_pid")
for _ in $(seq 200); do
  a11y_bus=$(pgrep -P "$launcher_pid" dbus-daemon || true)
  [ -n "$a11y_bus" ] && break
  sleep 0.05
done
[ -n "$a11y_bus" ] || { echo "atspi: the accessibility bus did not start" >&2; cat "$work/launcher.log" >&2; exit 1; }
pids+=("$a11y_bus")

# The program, with Qt's AT-SPI bridge on, in a folder of its own.
mkdir "$work/cwd"
(cd "$work/cwd" && QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  LC_ALL=C.UTF-8 exec "$program" >"$work/orvanta.log" 2>&1) &
program_pid=$!
pids+=("$program_pid")

# In the background, so that an interrupt is handled at once, not after it.
"$python" "$here/atspi_test.py" --pid "$program_pid" &
client_pid=$!
pids+=("$client_pid")
set +e
wait "$client_pid"
result=$?
set -e
if [ $result -ne 0 ]; then
  echo "--- program output" >&2
  cat "$work/orvanta.log" >&2
fi
exit $result
