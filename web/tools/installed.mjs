// SPDX-License-Identifier: MIT
// Checks that web/node_modules holds the packages of web/package-lock.json, each at the version
// the lock gives it (an optional package, such as the bundler's build for another system,
// may be missing). Prints what differs and exits with 1 if anything does, so that a script can run
// `npm ci` only when it is needed, and the page is never bundled from other versions than those.
//
// Usage: node web/tools/installed.mjs

import {existsSync, readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

export const kWebDir = dirname(dirname(fileURLToPath(import.meta.url)));

// What in `webDir`'s node_modules differs from its package-lock.json, one sentence each.
export function installedMismatches(webDir = kWebDir) {
    const lock = JSON.parse(readFileSync(join(webDir, 'package-lock.json'), 'utf8'));
    const mismatches = [];
    for (const [path, {version, optional}] of Object.entries(lock.packages)) {
        if (path === '') {
            continue;
        }
        const manifest = join(webDir, path, 'package.json');
        if (!existsSync(manifest)) {
            if (!optional) {
                mismatches.push(`${path} is missing (the lock has ${version})`);
            }
            continue;
        }
        const installed = JSON.parse(readFileSync(manifest, 'utf8')).version;
        if (installed !== version) {
            mismatches.push(`${path} is ${installed}, the lock has ${version}`);
        }
    }
    return mismatches;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const mismatches = installedMismatches();
    for (const mismatch of mismatches) {
        console.log(`web/${mismatch}`);
    }
    process.exitCode = mismatches.length === 0 ? 0 : 1;
}
