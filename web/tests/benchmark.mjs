// SPDX-License-Identifier: MIT
// Times the page, opened from disk, in a headless Chromium:
//   - opening it: from the start of the navigation to the first frame drawn after the editor is
//     usable (its text, #source, editable in the document, holding the first example), and to
//     the explorer ready (the WebAssembly compiled in its worker, so that Run runs), each time in
//     a new browser context;
//   - running it, against the native program on the same script, the append of a
//     32768-character String to a 32767-character one (163 843 trace lines): in the page, from
//     the Run button to the summary drawn (every statement's cost and the totals), both to the
//     paint of the totals and, as this benchmark timed it before, to a turn of the event loop
//     after the frame that follows them (which also counts what the page does meanwhile, such as
//     drawing the first trace lines); natively, the whole process `string_explore --summary`, the
//     two in turns.
//   - the longest task on the page's thread (as Chromium reports tasks of 50 ms or more): over the
//     first Run of that append and over every later one, each to its summary drawn (the
//     lifelines drawn with it), and while the lifelines are scrolled from their first row to their last, a frame
//     at each of kScrollSteps places.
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
const kScrollSteps = 40;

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

// One run in the page, from the click on Run: {painted, settled}, milliseconds to the paint of the
// totals' heading (as the browser's Element Timing reports it), and to the frame after the
// summary, a turn of the event loop later, which also counts the work the page does meanwhile.
function timePage(page) {
    return page.evaluate(() => new Promise((resolve) => {
        const times = {};
        const done = () => {
            if (times.painted !== undefined && times.settled !== undefined) {
                resolve(times);
            }
        };
        const result = document.getElementById('result');
        const observer = new MutationObserver(() => {
            if (result.getAttribute('aria-busy') === 'false' && result.querySelector('.totals')) {
                observer.disconnect();
                requestAnimationFrame(() => setTimeout(() => {
                    times.settled = performance.now() - started;
                    done();
                }));
            }
        });
        observer.observe(result, {attributes: true, attributeFilter: ['aria-busy']});
        const paints = new PerformanceObserver((list) => {
            const totals = list.getEntries().find(({identifier, renderTime}) => identifier === 'totals' &&
                                                   renderTime > started);
            if (totals) {
                paints.disconnect();
                times.painted = totals.renderTime - started;
                done();
            }
        });
        paints.observe({type: 'element'});
        const started = performance.now();
        document.getElementById('run').click();
    }));
}

// Starts keeping the durations of the page's long tasks; longestTask() then gives the longest
// since the last call, 0 if none.
function watchLongTasks(page) {
    return page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map(({duration}) => duration)))
            .observe({type: 'longtask'});
    });
}

async function longestTask(page) {
    // Entries are reported after their task: a frame and a turn later, every one is in.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
    return page.evaluate(() => Math.max(0, ...window.longTasks.splice(0)));
}

// Scrolls the run's lifelines from their first row to their last, a frame at each step.
function scrollLifelines(page) {
    return page.evaluate((steps) => new Promise((resolve) => {
        const view = document.querySelector('.lifelines-view');
        let step = 0;
        const next = () => {
            view.scrollTop = (view.scrollHeight - view.clientHeight) * step / steps;
            if (++step > steps) {
                requestAnimationFrame(() => resolve(view.querySelectorAll('text.number').length));
            } else {
                requestAnimationFrame(next);
            }
        };
        next();
    }), kScrollSteps);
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
    await watchLongTasks(page);
    const firstRun = await timePage(page);  // a first run warms the worker up, as a reader's first Run would
    const firstRunTask = await longestTask(page);
    const paintTimes = [];
    const settledTimes = [];
    const nativeTimes = [];
    let laterRunTask = 0;
    for (let repetition = 0; repetition < kRepetitions; ++repetition) {
        const {painted, settled} = await timePage(page);
        paintTimes.push(painted);
        settledTimes.push(settled);
        laterRunTask = Math.max(laterRunTask, await longestTask(page));
        nativeTimes.push(timeNative());
    }
    await page.$eval('.lifelines-view', (view) => view.scrollIntoView());
    await longestTask(page);
    const rowsDrawn = await scrollLifelines(page);
    const scrollTask = await longestTask(page);
    console.log(`script: ${JSON.stringify(kScript)}`);
    console.log(`page, the first Run to summary (ms): painted ${firstRun.painted.toFixed(1)}, ` +
                `settled ${firstRun.settled.toFixed(1)}`);
    console.log(`page, Run to summary painted (ms):    ${format(paintTimes)}`);
    console.log(`page, Run to summary settled (ms):    ${format(settledTimes)}`);
    console.log(`native string_explore --summary (ms): ${format(nativeTimes)}`);
    const nativeMedian = median(nativeTimes);
    for (const [name, times] of [['painted', paintTimes], ['settled', settledTimes]]) {
        console.log(`medians: page ${name} ${median(times).toFixed(1)} ms, native ${nativeMedian.toFixed(1)} ms, ` +
                    `ratio ${(median(times) / nativeMedian).toFixed(2)}`);
    }
    console.log(`longest task (ms; 0 for none of 50 ms or more): the first Run ${firstRunTask.toFixed(0)}, ` +
                `the later Runs ${laterRunTask.toFixed(0)}, scrolling the lifelines in ${kScrollSteps} steps ` +
                `${scrollTask.toFixed(0)} (${rowsDrawn} rows drawn at the end)`);
} finally {
    await chromium.close();
}
