// The catalogue's JSON Lines export loaded by DuckDB: two generated sample cards are indexed
// and exported, the statements and queries of docs/catalogue.md's DuckDB section run on the
// export, and their answers must equal what `korvane-tool query` answers on the SQLite file.
//
// Usage: node catalogue_duckdb_test.mjs KORVANE_TOOL MAKE_SAMPLE_CARD DOCS_CATALOGUE_MD
// Exit status 0 when every answer agrees; the differences are printed otherwise.

import { DuckDBInstance } from '@duckdb/node-api';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [tool, makeSampleCard, document] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'korvane-duckdb-'));
let failures = 0;

function run(program, args) {
    return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function query(args) {
    return JSON.parse(run(tool, ['query', '--db', join(work, 'cards.db'), ...args, '--json']));
}

function expectEqual(what, actual, expected) {
    const a = JSON.stringify(actual, null, 1);
    const e = JSON.stringify(expected, null, 1);
    if (a !== e) {
        failures++;
        console.error(`${what}: DuckDB answered\n${a}\nkorvane-tool query answered\n${e}`);
    } else {
        console.log(`${what}: ${actual.length} rows agree`);
    }
}

// The ```sql blocks of the document's DuckDB section, in order.
function duckdbStatements() {
    const text = readFileSync(document, 'utf8');
    const section = text.split(/^## /m).find((part) => part.startsWith('DuckDB'));
    return [...section.matchAll(/```sql\n([\s\S]*?)```/g)].map((match) => match[1]);
}

try {
    const db = join(work, 'cards.db');
    for (const [camera, options] of [['alpha', ['--count', '8', '--seed', '3']],
                                     ['bravo', ['--count', '6', '--seed', '9']]]) {
        const card = join(work, camera);
        run(makeSampleCard, [...options, '--duration', '4', '--resolution', '64x48',
                             '--no-extras', card]);
        run(tool, ['index', card, '--db', db, '--camera', camera]);
    }
    run(tool, ['export', '--db', db, '--jsonl', join(work, 'fleet', 'cards')]);

    const [load, perDay, near, byDistance] = duckdbStatements();
    process.chdir(work);  // the document's paths are relative to the fleet's folder
    const connection = await (await DuckDBInstance.create(':memory:')).connect();
    await connection.run(load);
    const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJson();

    // Events at least 0.5 g above the median, per camera and day.
    const counts = new Map();
    for (const event of query(['events', '--min-g', '0.5'])) {
        const key = `${event.camera}\t${event.time.slice(0, 10)}`;
        counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    const expectedPerDay = [...counts.entries()].sort().map(([key, events]) => {
        const [camera, day] = key.split('\t');
        return { camera, day, events: String(events) };
    });
    if (expectedPerDay.length === 0) {
        throw new Error('the sample cards hold no event of 0.5 g');
    }
    expectEqual('events per camera and day', await rows(perDay), expectedPerDay);

    // Recordings within 20 m of the crossing.
    const all = query(['recordings']).length;
    const nearby = query(['recordings', '--near', '37.5759,126.9768', '--radius', '20'])
        .map((recording) => ({ path: recording.path }))
        .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    if (nearby.length === 0 || nearby.length === all) {
        throw new Error(`${nearby.length} of ${all} recordings near the crossing: no test`);
    }
    expectEqual('recordings near the crossing', await rows(near), nearby);

    // Trips by distance.
    const trips = [];
    for (const camera of ['alpha', 'bravo']) {
        for (const trip of query(['trips', '--camera', camera])) {
            trips.push({ camera, start: trip.start, distanceMeters: trip.distanceMeters });
        }
    }
    trips.sort((a, b) => b.distanceMeters - a.distanceMeters ||
                         a.start.localeCompare(b.start) || a.camera.localeCompare(b.camera));
    expectEqual('trips by distance', await rows(byDistance), trips);
} catch (error) {
    failures++;
    console.error(error.stderr ?? error.message ?? error);
} finally {
    process.chdir(tmpdir());
    rmSync(work, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
