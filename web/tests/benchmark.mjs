// SPDX-License-Identifier: MIT
// Times the page against the native program on the same script, the append of a 32768-character
// String to a 32767-character one (163 843 trace lines): in the page, from the Run button to the
// summary drawn (every statement's cost and the totals, with the frame after them); natively, the
// whole process `string_explore --summary`. Prints each time, the medians and their ratio.
//
// Environment as browser.mjs describes; `cmake --build --preset web-test --target
// explorer_page_benchmark` sets it and runs this.

import {spawnSync} from 'node:child_process';

import {launchBrowser, openPage, required, setEditor} from './browser.mjs';

const kScript = 'String a(32767);\nString b(32768);\na += b;\n';
const kRepetitions = 7;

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

const chromium = await launchBrowser();
try {
    const {page} = await openPage(chromium.browser);
    await setEditor(page, '#source', kScript);
    await timePage(page);  // a first run warms the worker up, as a reader's first Run would
    const pageTimes = [];
    const nativeTimes = [];
    for (let repetition = 0; repetition < kRepetitions; ++repetition) {
        pageTimes.push(await timePage(page));
        nativeTimes.push(timeNative());
    }
    const format = (times) => times.map((time) => time.toFixed(1)).join(' ');
    console.log(`script: ${JSON.stringify(kScript)}`);
    console.log(`page, Run to summary (ms):        ${format(pageTimes)}`);
    console.log(`native string_explore --summary (ms): ${format(nativeTimes)}`);
    const [pageMedian, nativeMedian] = [median(pageTimes), median(nativeTimes)];
    console.log(`medians: page ${pageMedian.toFixed(1)} ms, native ${nativeMedian.toFixed(1)} ms, ` +
                `ratio ${(pageMedian / nativeMedian).toFixed(2)}`);
} finally {
    await chromium.close();
}
