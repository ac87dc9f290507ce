#!/usr/bin/env bash
# Start-up, memory and core benchmarks: builds Release, measures the program,
# the bare toolkit window and the peer calculators interleaved on one private
# X server, and writes the table, a CSV and a chart. Never part of the tests;
# it reports the targets and does not fail on them.
#
#   tools/bench.sh                 everything, results in bench/results/
#   BENCH_RUNS=41 tools/bench.sh   more runs after the warm-up (at least 21)
#
# BENCH_BUILD_DIR (build) holds bench-release/ and bench/; BENCH_OUT_DIR
# (bench/results) the results; BENCH_PROGRAMS limits what is measured (and
# installed); BENCH_JOBS (all cores) the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${BENCH_RUNS:-21}
(( runs >= 21 )) || { echo "BENCH_RUNS must be at least 21" >&2; exit 2; }
build=$(realpath -m "${BENCH_BUILD_DIR:-build}")
out=$(realpath -m "${BENCH_OUT_DIR:-bench/results}")
read -r -a programs <<<"${BENCH_PROGRAMS:-orvanta bare_window xlogo speedcrunch galculator kcalc gnome-calculator}"
peers=(speedcrunch galculator kcalc gnome-calculator)

say() { printf '\n==== %s\n' "$*"; }

# ---- packages ---------------------------------------------------------------
say "packages"
tools/deps.sh run
bench_pkgs=(xvfb x11-apps libx11-dev libxdamage-dev libxfixes-dev libxtst-dev libbenchmark-dev
            dbus libglib2.0-bin dconf-gsettings-backend util-linux python3 gnuplot-nox
            nodejs npm)
# Only the peers that this run measures.
for p in "${peers[@]}"; do
  [[ " ${programs[*]} " == *" $p "* ]] && bench_pkgs+=("$p")
done
missing=()
for p in "${bench_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if (( ${#missing[@]} )); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# ---- builds -----------------------------------------------------------------
say "build (Release)"
jobs=${BENCH_JOBS:-$(nproc)}
orvanta="$build/bench-release/ui/orvanta"
if cmake -S . -B "$build/bench-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
     -DORVANTA_BUILD_TESTS=OFF >"$build/bench-release.log" 2>&1 &&
   cmake --build "$build/bench-release" -j "$jobs" --target orvanta orvanta_window_pixels_h \
     >>"$build/bench-release.log" 2>&1; then
  echo "orvanta: $orvanta"
else
  echo "orvanta did not build (see $build/bench-release.log); measuring the others"
  orvanta=""
fi
# The bare window is built from the program's generated window pixels.
pixels="$build/bench-release/generated/WindowPixels.h"
cmake -S bench -B "$build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORVANTA_WINDOW_PIXELS_DIR="$(dirname "$pixels")" >/dev/null
cmake --build "$build/bench" -j "$jobs"
bin="$build/bench"

# ---- a private desktop: X server, session bus, home -------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-bench.XXXXXX")
tag="ORVANTA_BENCH_RUN=$(basename "$work")"
xvfb_pid=""
bus_pid=""
cleanup() {
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  # Services the session bus started carry our tag in their environment.
  for e in /proc/[0-9]*/environ; do
    pid=${e#/proc/}; pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    { tr '\0' '\n' <"$e" | grep -qxF "$tag" && kill "$pid"; } 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home/.config/gtk-3.0" "$work/home/.config/gtk-4.0" "$work/run" "$out"
chmod 700 "$work/run"
# A blinking text cursor is no part of start-up; the peers that have one stop it here.
for v in 3.0 4.0; do printf '[Settings]\ngtk-cursor-blink=false\n' >"$work/home/.config/gtk-$v/settings.ini"; done

say "X server"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"
echo "Xvfb on $display"

# Every program sees the same small environment: no inherited toolkit settings.
base_env=(env -i "$tag" PATH="/usr/local/bin:/usr/bin:/bin" HOME="$work/home"
          XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
          XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
          DISPLAY="$display" LANG=C.UTF-8
          DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
          NO_AT_BRIDGE=1 GTK_A11Y=none)
"${base_env[@]}" dbus-daemon --session --address="unix:path=$work/run/bus" --nofork --nopidfile \
  >"$work/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do [ -S "$work/run/bus" ] && break; sleep 0.05; done

# GNOME Calculator fetches currency rates; its own setting turns that off.
"${base_env[@]}" gsettings set org.gnome.calculator refresh-interval 0 2>/dev/null || true
echo "gnome-calculator refresh-interval: $("${base_env[@]}" gsettings get org.gnome.calculator refresh-interval 2>/dev/null || echo unknown)"

command_of() {
  case $1 in
    orvanta) echo "$orvanta" ;;
    bare_window) echo "$bin/bare_window" ;;
    *) command -v "$1" || true ;;
  esac
}

measured=()
for p in "${programs[@]}"; do
  if [ -n "$(command_of "$p")" ]; then measured+=("$p"); else echo "skipping $p: not available"; fi
done

# ---- start-up, interleaved ---------------------------------------------------
source tools/window-pixels.sh
ok_at=$(control_centre "$pixels" frmForm1 cmdOK)
say "start-up: 1 warm-up and $runs runs of ${measured[*]}"
raw="$out/startup-runs.jsonl"
: >"$bin/programs.log"
: >"$raw"
for ((round = 0; round <= runs; round++)); do
  n=${#measured[@]}
  for ((k = 0; k < n; k++)); do
    p=${measured[$(((k + round) % n))]}  # a new order each round
    extra=()
    # OK opens the value conversion window.
    [ "$p" = orvanta ] && extra=(--click "${ok_at/ /,}" --click-title "価値変換")
    line=$("${base_env[@]}" "$bin/xstartup" --label "$p" --netns "${extra[@]}" \
             -- "$(command_of "$p")" 2>>"$bin/programs.log") || true
    [ -n "$line" ] || line="{\"label\":\"$p\",\"status\":\"error\",\"error\":\"no result\"}"
    if (( round == 0 )); then
      printf 'warm-up  %s\n' "$line"
    else
      printf 'run %2d   %s\n' "$round" "$line"
      printf '%s\n' "$line" >>"$raw"
    fi
  done
done

kill "$bus_pid" "$xvfb_pid" 2>/dev/null || true
wait "$bus_pid" "$xvfb_pid" 2>/dev/null || true
bus_pid=""
xvfb_pid=""

# ---- core --------------------------------------------------------------------
say "core"
"$bin/core_bench" --benchmark_out="$bin/core.json" --benchmark_out_format=json \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true >"$out/core.txt"
echo "core_bench: $out/core.txt"
# The slowest inputs of a fixed search (seed and budget in the program), warm and
# as the first call of a fresh process.
"$bin/core_worst" 2000 >"$out/core-worst.txt"
echo "core_worst: $out/core-worst.txt"

# ---- cash flows: Orvanta and the peers' rate of return on the same flows ---------
say "cash flows"
npm install --prefix "$bin" --no-audit --no-fund --silent @formulajs/formulajs financial node-irr
"$bin/cashflow_bench" --flows="$bin/flows.json" --benchmark_out="$bin/cashflow.json" \
  --benchmark_out_format=json --benchmark_min_time=0.1 >"$out/cashflow-core.txt"
node bench/cashflow_peers.mjs "$bin/flows.json" "$bin/cashflow.json" "$bin" >"$out/cashflow.txt"
echo "cash flows: $out/cashflow.txt"

# ---- environment, table, chart -------------------------------------------------
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) threads)"
  echo "runs: $runs after 1 warm-up, interleaved; quiet period 1000 ms"
  for p in xvfb qt6-base-dev libqt5widgets5 libgtk-3-0 libgtk-4-1 "${peers[@]}"; do
    echo "$p: $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo -)"
  done
} >"$out/environment.txt"

say "results"
python3 bench/report.py --runs "$raw" --core "$bin/core.json" --out "$out" \
  --peers "${peers[*]}" --floor bare_window --program orvanta
if command -v gnuplot >/dev/null; then
  gnuplot -e "datafile='$out/startup-chart.dat'; outfile='$out/startup.png'" bench/startup.gp
  echo "chart: $out/startup.png"
fi
