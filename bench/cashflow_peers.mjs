// The peers' rate of return on the flows that cashflow_bench wrote, run side
// by side: each peer's time for its one answer, and whether that answer is a
// root at all (a sign change of NPV within 10^-6 relative of it, or a
// residual of 10^-12 of the amounts' present size, in double)
// and one of the rates Orvanta proved.
//
//   node cashflow_peers.mjs FLOWS.json CORE.json [MODULES_DIR]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [flowsPath, corePath, modules = process.cwd()] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(modules), 'node_modules', 'x.js'));
const formulajs = require('@formulajs/formulajs');
const financial = require('financial');
const nodeIrr = require('node-irr');

const peers = {
  'formulajs IRR': (v) => formulajs.IRR(v),
  'financial irr': (v) => financial.irr(v),
  'node-irr irr': (v) => nodeIrr.irr(v),
};

function npv(c, r) {
  let s = 0, w = 1;
  const v = 1 / (1 + r);
  for (const a of c) { s += a * w; w *= v; }
  return s;
}

function isRoot(c, r) {
  if (typeof r !== 'number' || !Number.isFinite(r) || r <= -1) return false;
  const h = Math.max(1e-12, Math.abs(r) * 1e-6);
  const lo = npv(c, r - h), hi = npv(c, r + h);
  if (lo === 0 || hi === 0 || (lo < 0) !== (hi < 0)) return true;
  // A double root has no sign change: a residual at rounding level.
  let size = 0, w = 1;
  for (const a of c) { size += Math.abs(a) * w; w /= 1 + r; }
  return Number.isFinite(size) && Math.abs(npv(c, r)) <= 1e-12 * size;
}

function matchesProven(rates, r) {
  return rates.some((t) => {
    const p = Number.parseFloat(t);
    return Math.abs(p - r) <= 1e-6 * Math.max(1, Math.abs(p));
  });
}

// Median time of repeated calls within about 0.3 s (at least 5).
function time(fn, v) {
  const runs = [];
  let answer;
  const end = process.hrtime.bigint() + 300_000_000n;
  while (runs.length < 5 || (process.hrtime.bigint() < end && runs.length < 10000)) {
    const t0 = process.hrtime.bigint();
    try { answer = fn(v); } catch (e) { answer = e; }
    runs.push(Number(process.hrtime.bigint() - t0) / 1000);
  }
  runs.sort((a, b) => a - b);
  return { us: runs[runs.length >> 1], answer };
}

const flows = JSON.parse(readFileSync(flowsPath, 'utf8'));
const core = JSON.parse(readFileSync(corePath, 'utf8'));
const orvanta = {};
for (const b of core.benchmarks) {
  if (b.aggregate_name && b.aggregate_name !== 'median') continue;
  orvanta[b.run_name.replace('Evaluate/', '')] = b.real_time;
}

const fmt = (x) => (x < 10 ? x.toFixed(2) : x < 1000 ? x.toFixed(1) : x.toFixed(0));
console.log('flow | N | Orvanta µs (all rates proven) | rates | ' +
            Object.keys(peers).map((p) => `${p} µs / answer / root? / proven?`).join(' | '));
for (const f of flows.flows) {
  const cells = [f.name, f.n, fmt(orvanta[f.name] ?? NaN),
                 f.unproven ? 'unproven' : (f.rates.join(' ') || 'none')];
  for (const fn of Object.values(peers)) {
    const { us, answer } = time(fn, f.amounts);
    const shown = typeof answer === 'number' ? answer.toPrecision(7) : String(answer?.message ?? answer);
    const root = isRoot(f.amounts, answer);
    cells.push(`${fmt(us)} / ${shown} / ${root ? 'root' : 'NOT A ROOT'} / ${
      root && matchesProven(f.rates, answer) ? 'yes' : 'no'}`);
  }
  console.log(cells.join(' | '));
}
console.log(`memory: RSS ${flows.rss_kib_before} KiB before, ${flows.rss_kib_after_10000} KiB ` +
            'after 10,000 calculations');
console.log(`node ${process.version}`);
