#!/usr/bin/env node
// Runs the same operations in Orvella (its Google Benchmark programs) and in astronomy-engine (npm,
// pinned in package.json) on this machine, one after the other, and prints both with their ratio.
//
//   cd bench/peer && npm ci && node compare.js [build directory, default ../../build]
//
// Operations, each for Washington DC (38.9 N, 77.0 W) unless said:
//   sunrise   one-day sunrise search from local midnight of 2025 June 21
//   moonrise  one-day moonrise search from the same midnight
//   planets   the heliocentric planets (Mercury to Pluto, the Earth included) and the geocentric Moon at one
//             date, a new date each time
// Orvella's figures are the benchmarks' CPU time per iteration; the peer's the mean wall time per call
// over at least half a second after a warm-up.

'use strict';
const path = require('path');
const { execFileSync } = require('child_process');
const Astronomy = require('astronomy-engine');

const build = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'build'));

function orvella(program, filter) {
    const exe = path.join(build, 'bench', program.split('_')[1], program);
    const out = execFileSync(exe, ['--benchmark_filter=' + filter, '--benchmark_format=json',
                                   '--benchmark_min_time=0.5'], { encoding: 'utf8' });
    const result = JSON.parse(out).benchmarks[0];
    const perUnit = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 }[result.time_unit];
    return result.cpu_time * perUnit; // microseconds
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
    return Number(elapsed) / 1000 / count; // microseconds
}

const observer = new Astronomy.Observer(38.9, -77.0, 0);
const midnight = new Date(Date.UTC(2025, 5, 21, 4, 0, 0)); // 00:00 EDT
const planets = ['Mercury', 'Venus', 'Earth', 'Mars', 'Jupiter', 'Saturn', 'Uranus', 'Neptune', 'Pluto'];
const base = Astronomy.MakeTime(new Date(Date.UTC(2023, 1, 24, 0, 0, 0))).ut;

const rows = [
    ['sunrise (one day)', orvella('bench_sky', 'BM_SunriseSearchOneDay$'),
     peer(() => Astronomy.SearchRiseSet(Astronomy.Body.Sun, observer, +1, Astronomy.MakeTime(midnight), 1))],
    ['moonrise (one day)', orvella('bench_sky', 'BM_MoonriseSearchOneDay$'),
     peer(() => Astronomy.SearchRiseSet(Astronomy.Body.Moon, observer, +1, Astronomy.MakeTime(midnight), 1))],
    ['planets and Moon (one date)', orvella('bench_astro_orbits', 'BM_PlanetsAndMoonOneDate$'),
     peer((i) => {
         const time = Astronomy.MakeTime(base + 0.001 * i);
         for (const body of planets) Astronomy.HelioVector(body, time);
         Astronomy.GeoMoon(time);
     })],
];

console.log('astronomy-engine ' + require('./package-lock.json').packages['node_modules/astronomy-engine'].version + ', node ' + process.version);
console.log('operation'.padEnd(30) + 'Orvella (us)'.padStart(14) + 'peer (us)'.padStart(12) + 'Orvella/peer'.padStart(14));
for (const [name, ours, theirs] of rows)
    console.log(name.padEnd(30) + ours.toFixed(2).padStart(14) + theirs.toFixed(2).padStart(12) +
                (ours / theirs).toFixed(2).padStart(14));
