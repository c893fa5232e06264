// DuckDB over a fleet's exported catalogue against SQLite over the catalogue itself: the load
// of every table with docs/catalogue.md's statements, and the question "events of 0.5 g or more
// per camera and day" asked of both (the document's query in DuckDB, its equivalent on the
// catalogue's tables in the sqlite3 shell), each the best of ROUNDS runs.
// Usage: node fleet_benchmark.mjs FLEET_PARENT DOCS_CATALOGUE_MD CATALOGUE_DB ROUNDS
// FLEET_PARENT holds fleet/*/...jsonl. Prints one line of figures.

import { DuckDBInstance } from '@duckdb/node-api';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

const [parent, document, database, roundsText] = process.argv.slice(2);
const rounds = Math.max(1, Number(roundsText) || 5);

const section = readFileSync(document, 'utf8').split(/^## /m).find((p) => p.startsWith('DuckDB'));
const [load, perDay] = [...section.matchAll(/```sql\n([\s\S]*?)```/g)].map((m) => m[1]);

process.chdir(parent);
const connection = await (await DuckDBInstance.create(':memory:')).connect();
let started = performance.now();
await connection.run(load);
const loadSeconds = (performance.now() - started) / 1000;

let duckdbBest = Infinity;
let duckdbRows = 0;
for (let round = 0; round < rounds; round++) {
    started = performance.now();
    duckdbRows = (await connection.runAndReadAll(perDay)).getRows().length;
    duckdbBest = Math.min(duckdbBest, performance.now() - started);
}

const sqlitePerDay =
    'SELECT r.camera, date(e.time, \'unixepoch\') AS day, count(*) FROM events e ' +
    'JOIN recordings r ON r.id = e.recording WHERE e.above_median_g >= 0.5 ' +
    'GROUP BY r.camera, day ORDER BY r.camera, day;';
const shell = execFileSync('sqlite3', ['-readonly', database],
                           { input: '.timer on\n' + `${sqlitePerDay}\n`.repeat(rounds),
                             encoding: 'utf8', maxBuffer: 1 << 28 });
const times = [...shell.matchAll(/Run Time: real ([0-9.]+)/g)].map((m) => Number(m[1]) * 1000);
const sqliteRows = shell.split('\n').filter((line) => line.includes('|')).length / rounds;
if (sqliteRows !== duckdbRows) {
    console.error(`DuckDB answered ${duckdbRows} rows, SQLite ${sqliteRows}`);
    process.exit(1);
}
const events = (await connection.runAndReadAll('SELECT count(*) FROM events')).getRows()[0][0];
console.log(`events=${events} duckdb_load_s=${loadSeconds.toFixed(2)} ` +
            `duckdb_query_ms=${duckdbBest.toFixed(2)} sqlite_query_ms=${Math.min(...times).toFixed(2)}`);
