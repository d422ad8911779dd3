#!/usr/bin/env node
// Runs the same operations in Orvella (its Google Benchmark programs) and in astronomy-engine (npm,
// pinned in package.json) on this machine and prints both with their ratio.
//
//   cd bench/peer && npm ci && node compare.js [build directory, default ../../build] [--core N]
//                                              [--repeat R]
//
// Operations, each for Washington DC (38.9 N, 77.0 W) unless said:
//   sunrise   one-day sunrise search from local midnight of 2025 June 21
//   moonrise  one-day moonrise search from the same midnight
//   planets   the heliocentric planets (Mercury to Pluto, the Earth included) and the geocentric Moon at one
//             date, a new date each time
//
// How it measures, so that the two sides are alike:
// - both run on one core: the script pins itself (and so the benchmark programs it starts) to core N
//   (default: the machine's last core) with taskset, and the two sides take turns, never at once;
// - both figures are wall time per call: Orvella's the benchmark's real time per iteration (over at
//   least 0.5 s), the peer's the elapsed time per call over at least 0.5 s after a warm-up;
// - each operation is measured R times (default 5), the two sides interleaved, and the medians are
//   compared; the range of the R runs is printed beside each median.

'use strict';
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

const args = process.argv.slice(2);
function option(name, fallback) {
    const i = args.indexOf(name);
    if (i < 0) return fallback;
    const value = args[i + 1];
    args.splice(i, 2);
    return value;
}
const core = Number(option('--core', String(os.cpus().length - 1)));
const repeat = Math.max(1, Number(option('--repeat', '5')));
const build = path.resolve(args[0] || path.join(__dirname, '..', '..', 'build'));

// Pin the whole comparison to one core, once: the benchmark programs inherit the affinity.
if (process.env.ORVELLA_PEER_PINNED !== String(core)) {
    const run = spawnSync('taskset', ['-c', String(core), process.execPath, __filename, build, '--core', String(core),
                                      '--repeat', String(repeat)],
                          { stdio: 'inherit', env: { ...process.env, ORVELLA_PEER_PINNED: String(core) } });
    if (run.error) {
        console.error('compare.js: cannot pin to core ' + core + ' with taskset: ' + run.error.message);
        process.exit(1);
    }
    process.exit(run.status === null ? 1 : run.status);
}

const Astronomy = require('astronomy-engine');

function orvella(program, filter) {
    const exe = path.join(build, 'bench', program.split('_')[1], program);
    const out = execFileSync(exe, ['--benchmark_filter=' + filter, '--benchmark_format=json',
                                   '--benchmark_min_time=0.5'], { encoding: 'utf8' });
    const result = JSON.parse(out).benchmarks[0];
    const perUnit = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[result.time_unit];
    return result.real_time * perUnit; // microseconds of wall time per iteration
}

function peer(operation) {
    for (let i = 0; i < 200; ++i) operation(i);
    let count = 0;
    const begin = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 500000000n) {
        for (let i = 0; i < 100; ++i) operation(count++);
        elapsed = process.hrtime.bigint() - begin;
    }
    return Number(elapsed) / 1000 / count; // microseconds of wall time per call
}

const observer = new Astronomy.Observer(38.9, -77.0, 0);
const midnight = new Date(Date.UTC(2025, 5, 21, 4, 0, 0)); // 00:00 EDT
const planets = ['Mercury', 'Venus', 'Earth', 'Mars', 'Jupiter', 'Saturn', 'Uranus', 'Neptune', 'Pluto'];
const base = Astronomy.MakeTime(new Date(Date.UTC(2023, 1, 24, 0, 0, 0))).ut;

const operations = [
    ['sunrise (one day)', () => orvella('bench_sky', 'BM_SunriseSearchOneDay$'),
     () => peer(() => Astronomy.SearchRiseSet(Astronomy.Body.Sun, observer, +1, Astronomy.MakeTime(midnight), 1))],
    ['moonrise (one day)', () => orvella('bench_sky', 'BM_MoonriseSearchOneDay$'),
     () => peer(() => Astronomy.SearchRiseSet(Astronomy.Body.Moon, observer, +1, Astronomy.MakeTime(midnight), 1))],
    ['planets and Moon (one date)', () => orvella('bench_astro_orbits', 'BM_PlanetsAndMoonOneDate$'),
     () => peer((i) => {
         const time = Astronomy.MakeTime(base + 0.001 * i);
         for (const body of planets) Astronomy.HelioVector(body, time);
         Astronomy.GeoMoon(time);
     })],
];

function median(values) {
    const v = [...values].sort((a, b) => a - b);
    const m = Math.floor(v.length / 2);
    return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
const range = (values) => Math.min(...values).toFixed(2) + '-' + Math.max(...values).toFixed(2);

// Interleaved: each round measures every operation on both sides, ours first on odd rounds and the
// peer's first on even ones.
const ours = operations.map(() => []), theirs = operations.map(() => []);
for (let r = 0; r < repeat; ++r)
    operations.forEach(([, orvellaRun, peerRun], k) => {
        if (r % 2 === 0) {
            ours[k].push(orvellaRun());
            theirs[k].push(peerRun());
        } else {
            theirs[k].push(peerRun());
            ours[k].push(orvellaRun());
        }
    });

console.log('astronomy-engine ' + require('./package-lock.json').packages['node_modules/astronomy-engine'].version +
            ', node ' + process.version + '; both on core ' + core + ', wall time per call, median of ' + repeat +
            ' interleaved runs (range in brackets); load ' + os.loadavg().map((l) => l.toFixed(2)).join(' '));
console.log('operation'.padEnd(30) + 'Orvella (us)'.padStart(26) + 'peer (us)'.padStart(26) + 'Orvella/peer'.padStart(14));
operations.forEach(([name], k) => {
    const a = median(ours[k]), b = median(theirs[k]);
    console.log(name.padEnd(30) + (a.toFixed(2) + ' [' + range(ours[k]) + ']').padStart(26) +
                (b.toFixed(2) + ' [' + range(theirs[k]) + ']').padStart(26) + (a / b).toFixed(2).padStart(14));
});
