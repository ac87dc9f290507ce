#!/usr/bin/env python3
"""Turns the start-up runs and the core benchmark into the table, the CSV and
the chart data, and says which targets the program meets. Standard library only."""

import argparse
import csv
import json
import statistics
import sys
from pathlib import Path

# The targets, each a ratio measured in the same run.
STARTUP_VS_FLOOR = 1.05
STARTUP_VS_PEER = 0.6
MEMORY_VS_FLOOR = 1.2
MEMORY_VS_PEER = 0.5
CLICK_LIMIT_MS = 20.0
CALCULATE_LIMIT_NS = 1000.0
ILL_CONDITIONED_LIMIT_NS = 100000.0


def load_runs(path):
    by_label = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line:
            continue
        try:
            run = json.loads(line)
        except json.JSONDecodeError:
            continue
        by_label.setdefault(run.get("label", "?"), []).append(run)
    return by_label


def spread(values):
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def paired_ratios(by_label, program, floor):
    """Start-up of program over floor within each round: the two ran back to back."""
    ratios = []
    for a, b in zip(by_label.get(program, []), by_label.get(floor, [])):
        if all(r.get("status") in ("ok", "noisy") for r in (a, b)) and b["complete_ms"] > 0:
            ratios.append(a["complete_ms"] / b["complete_ms"])
    return ratios


def summarise(label, runs):
    good = [r for r in runs if r.get("status") in ("ok", "noisy")]
    s = {
        "program": label,
        "runs": len(good),
        "failed": len(runs) - len(good),
        "noisy": sum(1 for r in good if r.get("status") == "noisy"),
        "mapped": spread([r["mapped_ms"] for r in good]),
        "complete": spread([r["complete_ms"] for r in good]),
        "rss_mb": spread([r["rss_kb"] / 1024 for r in good if r.get("rss_kb", -1) >= 0]),
        "hwm_mb": spread([r["hwm_kb"] / 1024 for r in good if r.get("hwm_kb", -1) >= 0]),
        "click_mapped": spread([r["click_mapped_ms"] for r in good if "click_mapped_ms" in r]),
        "click_complete": spread([r["click_complete_ms"] for r in good if "click_complete_ms" in r]),
        "size": statistics.mode([r.get("size", "") for r in good]) if good else "",
        "errors": sorted({r.get("error", "") for r in runs if r.get("status") == "error"}),
    }
    return s


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt(v, digits=1):
    return "-" if v is None else f"{v:.{digits}f}"


def med(s, key):
    return s[key][0] if s.get(key) else None


def core_results(path):
    if not path or not Path(path).exists():
        return {}
    data = json.loads(Path(path).read_text(encoding="utf-8"))
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") not in (None, "median"):
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        per_call = b.get("per_call")
        times[name] = per_call * 1e9 if per_call is not None else b["real_time"] * scale
    return times


def parse_args():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", required=True)
    ap.add_argument("--core")
    ap.add_argument("--out", required=True)
    ap.add_argument("--peers", default="")
    ap.add_argument("--floor", default="bare_window")
    ap.add_argument("--program", default="orvanta")
    return ap.parse_args()


def references(rows, peer_names, floor_name):
    """The medians the ratios divide by: the floor's, the fastest peer's start-up and the
    leanest peer's memory."""
    peers = [p for p in peer_names.split() if p in rows and rows[p]["complete"]]
    floor = rows.get(floor_name)
    fastest = min(peers, key=lambda p: med(rows[p], "complete")) if peers else None
    leanest = min(peers, key=lambda p: med(rows[p], "rss_mb") or float("inf")) if peers else None
    return {
        "floor_start": med(floor, "complete") if floor else None,
        "floor_rss": med(floor, "rss_mb") if floor else None,
        "fastest": fastest,
        "leanest": leanest,
        "peer_start": med(rows[fastest], "complete") if fastest else None,
        "peer_rss": med(rows[leanest], "rss_mb") if leanest else None,
    }


HEADER = ("program", "runs", "mapped_med_ms", "mapped_min_ms", "mapped_max_ms",
          "complete_med_ms", "complete_min_ms", "complete_max_ms", "vmrss_mb", "vmhwm_mb",
          "startup_vs_bare", "startup_vs_fastest_peer", "rss_vs_bare", "rss_vs_leanest_peer",
          "ok_click_mapped_med_ms", "ok_click_complete_med_ms", "ok_click_complete_min_ms",
          "ok_click_complete_max_ms", "window_size")


def startup_table(rows, ref, program, floor):
    """A row per program in HEADER's columns: the program, the floor and xlogo first, then
    the others from the fastest."""
    first = [p for p in (program, floor, "xlogo") if p in rows]
    others = sorted((p for p in rows if p not in first),
                    key=lambda p: med(rows[p], "complete") or float("inf"))
    table = []
    for p in first + others:
        s = rows[p]
        m = s["mapped"] or (None, None, None)
        c = s["complete"] or (None, None, None)
        cc = s["click_complete"] or (None, None, None)
        table.append((p, s["runs"], *m, *c, med(s, "rss_mb"), med(s, "hwm_mb"),
                      ratio(c[0], ref["floor_start"]), ratio(c[0], ref["peer_start"]),
                      ratio(med(s, "rss_mb"), ref["floor_rss"]),
                      ratio(med(s, "rss_mb"), ref["peer_rss"]),
                      med(s, "click_mapped"), *cc, s["size"]))
    return table


def write_csv(out, table):
    with open(out / "startup.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(HEADER)
        for row in table:
            w.writerow(["" if v is None else (f"{v:.3f}" if isinstance(v, float) else v) for v in row])


def write_chart_data(out, table, program, floor):
    """The chart: start-up to visually complete with its spread, and memory."""
    colour = {program: "0xd9822b", floor: "0x808080", "xlogo": "0xb0b0b0"}
    with open(out / "startup-chart.dat", "w", encoding="utf-8") as f:
        f.write("# program complete_med complete_min complete_max vmrss_mb colour\n")
        for row in table:
            if row[5] is not None:
                f.write(f'"{row[0]}" {row[5]:.2f} {row[6]:.2f} {row[7]:.2f} {row[8] or 0:.1f}'
                        f' {colour.get(row[0], "0x4a7bb7")}\n')


def print_table(table, ref, floor):
    print(f"{'':18} {'mapped (ms)':>23} {'visually complete (ms)':>24} {'VmRSS':>7} {'VmHWM':>7}"
          f"  {'start-up ratio':>17}  {'memory ratio':>15}")
    print(f"{'program':18} {'median':>7} {'min':>7} {'max':>7} {'median':>8} {'min':>7} {'max':>7}"
          f" {'MB':>7} {'MB':>7}  {'/bare':>7} {'/peer':>8}  {'/bare':>6} {'/peer':>7}")
    for row in table:
        print(f"{row[0]:18} {fmt(row[2]):>7} {fmt(row[3]):>7} {fmt(row[4]):>7} {fmt(row[5]):>8}"
              f" {fmt(row[6]):>7} {fmt(row[7]):>7} {fmt(row[8]):>7} {fmt(row[9]):>7}"
              f"  {fmt(row[10], 2):>7} {fmt(row[11], 2):>8}  {fmt(row[12], 2):>6} {fmt(row[13], 2):>7}")
    print(f"(/bare: to {floor}; /peer: start-up to the fastest peer, {ref['fastest'] or '-'},"
          f" memory to the leanest, {ref['leanest'] or '-'})")


def print_failures(rows, table):
    for p in (row[0] for row in table):
        s = rows[p]
        if s["failed"] or s["noisy"]:
            print(f"note: {p}: {s['failed']} failed, {s['noisy']} never quiet"
                  + (f" ({'; '.join(e for e in s['errors'] if e)})" if s["errors"] else ""))


def print_spreads(by_label, program, floor):
    """The program's and the floor's start-up quartiles, and their ratio within each round."""
    for p in (program, floor):
        good = [r["complete_ms"] for r in by_label.get(p, []) if r.get("status") in ("ok", "noisy")]
        if len(good) >= 4:
            lo, hi = quartiles(good)
            print(f"{p}: visually complete, median {statistics.median(good):.1f} ms,"
                  f" quartiles {lo:.1f} to {hi:.1f}, n = {len(good)}")
    pairs = paired_ratios(by_label, program, floor)
    if len(pairs) >= 4:
        lo, hi = quartiles(pairs)
        print(f"{program} / {floor} within each round: median {statistics.median(pairs):.3f},"
              f" quartiles {lo:.3f} to {hi:.3f}, min {min(pairs):.3f}, max {max(pairs):.3f},"
              f" n = {len(pairs)}")


def print_click(prog):
    if prog and prog["click_complete"]:
        m, lo, hi = prog["click_complete"]
        print(f"\nOK -> value conversion window visually complete: median {m:.1f} ms"
              f" (min {lo:.1f}, max {hi:.1f}); mapped after {fmt(med(prog, 'click_mapped'))} ms")


def core_cases(core):
    """The per-case calculation times and the ill-conditioned ones."""
    calc = {k: v for k, v in core.items() if k.startswith("Calculate/") and k != "Calculate/all_20"}
    ill = {k: v for k, v in core.items() if k.startswith("CalculateIllConditioned/")}
    return calc, ill


def print_core(core, calc, ill):
    if not core:
        return
    print("\ncore, median per call (ns):")
    for name in ("Calculate/all_20", "SingleToText", "IsNumericText", "TextToSingle"):
        if name in core:
            print(f"  {name:18} {core[name]:8.1f}")
    if calc:
        worst = max(calc, key=calc.get)
        print(f"  slowest case: {worst} {calc[worst]:.1f}")
    if ill:
        worst = max(ill, key=ill.get)
        print(f"  ill-conditioned, slowest case: {worst} {ill[worst]:.1f}")


def print_targets(prog, program, ref, calc, ill):
    print("\ntargets (never gating):")
    checks = []
    if prog and prog["complete"]:
        start = med(prog, "complete")
        rss = med(prog, "rss_mb")
        checks += [
            (f"start-up <= {STARTUP_VS_FLOOR} x bare window", ratio(start, ref["floor_start"]),
             STARTUP_VS_FLOOR),
            (f"start-up <= {STARTUP_VS_PEER} x fastest peer", ratio(start, ref["peer_start"]),
             STARTUP_VS_PEER),
            (f"VmRSS <= {MEMORY_VS_FLOOR} x bare window", ratio(rss, ref["floor_rss"]),
             MEMORY_VS_FLOOR),
            (f"VmRSS <= {MEMORY_VS_PEER} x leanest peer", ratio(rss, ref["peer_rss"]),
             MEMORY_VS_PEER),
        ]
        if prog["click_complete"]:
            checks.append((f"OK -> value window < {CLICK_LIMIT_MS:.0f} ms", prog["click_complete"][0],
                           CLICK_LIMIT_MS))
    else:
        print(f"  {program} was not measured")
    if calc:
        checks.append((f"Calculate < {CALCULATE_LIMIT_NS:.0f} ns per call (slowest case)",
                       max(calc.values()), CALCULATE_LIMIT_NS))
    if ill:
        checks.append((f"Calculate, ill-conditioned < {ILL_CONDITIONED_LIMIT_NS / 1000:.0f} us (slowest)",
                       max(ill.values()), ILL_CONDITIONED_LIMIT_NS))
    for what, value, limit in checks:
        state = "-" if value is None else ("met" if value <= limit else "MISSED")
        print(f"  {what:44} {fmt(value, 2):>9}  {state}")


def main():
    args = parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    by_label = load_runs(args.runs)
    rows = {label: summarise(label, runs) for label, runs in by_label.items()}
    ref = references(rows, args.peers, args.floor)
    table = startup_table(rows, ref, args.program, args.floor)
    write_csv(out, table)
    write_chart_data(out, table, args.program, args.floor)

    print_table(table, ref, args.floor)
    print_failures(rows, table)
    print_spreads(by_label, args.program, args.floor)
    prog = rows.get(args.program)
    print_click(prog)
    core = core_results(args.core)
    calc, ill = core_cases(core)
    print_core(core, calc, ill)
    print_targets(prog, args.program, ref, calc, ill)
    return 0


if __name__ == "__main__":
    sys.exit(main())
