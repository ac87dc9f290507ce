# The harness of the scripts that run a program under a private X server:
# the tools checked, a work folder, every process started stopped again by
# its process id at exit (last started, first stopped), and the X server.
# Source it after `set -euo pipefail`, with harness set to the name that
# starts its messages; it sets the EXIT, INT and TERM traps.
#   require_tools tool...   exits 2 naming the first tool that is missing
#   await_line FILE PID     waits until FILE has a whole line, or PID has gone
#   start_x_server          Xvfb on a display it picks itself; exports DISPLAY
# pids holds the processes to stop; $work the folder, removed at exit.

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$harness: $tool is missing" >&2; exit 2; }
  done
}

pids=()
work=$(mktemp -d)
stop() {
  local status=$?
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do kill "${pids[k]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    # A process that is not our child (a launcher's bus) cannot be waited
    # for: poll, and force only a process that is still there.
    local alive=1
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || { alive=0; break; }
      sleep 0.05
    done
    [ $alive -eq 0 ] || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

await_line() {
  local file=$1 pid=$2
  for _ in $(seq 600); do  # up to 30 s on a loaded machine
    # A whole line: the writer may not have ended it yet.
    grep -q . "$file" 2>/dev/null && [ -z "$(tail -c1 "$file")" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$harness: no answer in $(basename "$file")" >&2
  return 1
}

start_x_server() {
  # -noreset: without it the server resets when its last client leaves (a
  # readiness probe), and a client that connects meanwhile is refused.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  await_line "$work/display" "${pids[-1]}" || { cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}
