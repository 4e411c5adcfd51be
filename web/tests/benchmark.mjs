// SPDX-License-Identifier: MIT
// Times the page, opened from disk, in a headless Chromium:
//   - opening it: from the start of the navigation to the first frame drawn after the editor is
//     usable (its text, #source, editable in the document, holding the first example), and to
//     the explorer ready (the WebAssembly compiled in its worker, so that Run runs), each time in
//     a new browser context;
//   - running it, against the native program on the same script, the append of a
//     32768-character String to a 32767-character one (163 843 trace lines): in the page, from
//     the Run button to the summary drawn (every statement's cost and the totals, with the frame
//     after them); natively, the whole process `string_explore --summary`, the two in turns.
// Prints the page's size, each time, the medians and the ratio of the runs' medians.
//
// Environment as browser.mjs describes; `cmake --build --preset web-test --target
// explorer_page_benchmark` sets it and runs this.

import {spawnSync} from 'node:child_process';
import {statSync} from 'node:fs';
import {pathToFileURL} from 'node:url';

import {launchBrowser, openPage, required, setEditor} from './browser.mjs';

const kScript = 'String a(32767);\nString b(32768);\na += b;\n';
const kRepetitions = 11;
const kOpenings = 7;

function median(values) {
    const sorted = [...values].sort((x, y) => x - y);
    return sorted[Math.floor(sorted.length / 2)];
}

function timeNative() {
    const started = process.hrtime.bigint();
    const run = spawnSync(required('STRING_EXPLORE'), ['--summary', '-'], {input: kScript, maxBuffer: 1 << 30});
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    if (run.status !== 0) {
        throw new Error(`string_explore failed: ${run.stderr}`);
    }
    return elapsed;
}

// One opening of the page in a new context: {editor, explorer}, milliseconds from the start of
// the navigation (performance's time origin) to the frame after the editor is usable, and to the
// explorer ready. Watched from a script that runs before any of the page's.
async function timeOpening(browser) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(() => {
            window.openingTimes = new Promise((resolve) => {
                const times = {};
                const observer = new MutationObserver(() => {
                    const editor = document.getElementById('source');
                    if (times.editor === undefined && editor?.isContentEditable && editor.textContent !== '') {
                        times.editor = null;
                        requestAnimationFrame(() => setTimeout(() => {
                            times.editor = performance.now();
                            done();
                        }));
                    }
                    if (times.explorer === undefined && document.body?.dataset.explorer === 'ready') {
                        times.explorer = performance.now();
                        done();
                    }
                });
                const done = () => {
                    if (times.editor && times.explorer) {
                        observer.disconnect();
                        resolve(times);
                    }
                };
                observer.observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
            });
        });
        await page.goto(pathToFileURL(required('EXPLORER_PAGE')).href);
        return await page.evaluate(() => window.openingTimes);
    } finally {
        await context.close();
    }
}

// One run in the page: milliseconds from the click on Run to the frame after the summary.
function timePage(page) {
    return page.evaluate(() => new Promise((resolve) => {
        const result = document.getElementById('result');
        const observer = new MutationObserver(() => {
            if (result.getAttribute('aria-busy') === 'false' && result.querySelector('.totals')) {
                observer.disconnect();
                requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started)));
            }
        });
        observer.observe(result, {attributes: true, attributeFilter: ['aria-busy']});
        const started = performance.now();
        document.getElementById('run').click();
    }));
}

const format = (times) => times.map((time) => time.toFixed(1)).join(' ');
const chromium = await launchBrowser();
try {
    console.log(`page: ${required('EXPLORER_PAGE')}, ${statSync(required('EXPLORER_PAGE')).size} bytes`);
    const openings = [];
    for (let opening = 0; opening < kOpenings; ++opening) {
        openings.push(await timeOpening(chromium.browser));
    }
    const editorTimes = openings.map(({editor}) => editor);
    const explorerTimes = openings.map(({explorer}) => explorer);
    console.log(`opening, to the editor usable (ms):   ${format(editorTimes)}`);
    console.log(`opening, to the explorer ready (ms):  ${format(explorerTimes)}`);
    console.log(`medians: editor ${median(editorTimes).toFixed(1)} ms, explorer ${median(explorerTimes).toFixed(1)} ms`);

    const {page} = await openPage(chromium.browser);
    await setEditor(page, 'source', kScript);
    const firstRun = await timePage(page);  // a first run warms the worker up, as a reader's first Run would
    const pageTimes = [];
    const nativeTimes = [];
    for (let repetition = 0; repetition < kRepetitions; ++repetition) {
        pageTimes.push(await timePage(page));
        nativeTimes.push(timeNative());
    }
    console.log(`script: ${JSON.stringify(kScript)}`);
    console.log(`page, the first Run to summary (ms): ${firstRun.toFixed(1)}`);
    console.log(`page, Run to summary (ms):            ${format(pageTimes)}`);
    console.log(`native string_explore --summary (ms): ${format(nativeTimes)}`);
    const [pageMedian, nativeMedian] = [median(pageTimes), median(nativeTimes)];
    console.log(`medians: page ${pageMedian.toFixed(1)} ms, native ${nativeMedian.toFixed(1)} ms, ` +
                `ratio ${(pageMedian / nativeMedian).toFixed(2)}`);
} finally {
    await chromium.close();
}
