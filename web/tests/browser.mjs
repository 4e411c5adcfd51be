// SPDX-License-Identifier: MIT
// What the page's tests and its benchmark share: a headless Chromium, the page opened from disk,
// a run through the page, what the page shows, and the native string_explore for comparison.
//
// Configured by the environment (CTest sets it; see web/CMakeLists.txt):
//   EXPLORER_PAGE   the built index.html
//   STRING_EXPLORE  the native string_explore
//   CHROMIUM        the browser (default /usr/bin/chromium)

import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

export function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`${name} is not set: run the tests with ctest (the web-test preset)`);
    }
    return value;
}

// Starts Chromium with a new empty profile and no network of its own; close() also removes the
// profile.
export async function launchBrowser() {
    const profile = mkdtempSync(join(tmpdir(), 'explorer-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--lang=en-US'],
    });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, {recursive: true, force: true});
        },
    };
}

// Opens the page from disk and waits until its explorer is ready. Errors on the page's console
// fail the test that reads `errors`.
export async function openPage(browser, viewport = {width: 1200, height: 900}) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(message.text());
        }
    });
    await page.setViewport(viewport);
    await page.goto(pathToFileURL(required('EXPLORER_PAGE')).href);
    await page.waitForSelector('body[data-explorer="ready"]', {timeout: 60_000});
    return {page, errors};
}

// Replaces the text of the editor `selector` by typing `text` on the keyboard.
export async function typeInto(page, selector, text) {
    await page.focus(selector);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(text);
}

// Sets the editor `selector` to `text` without typing it (for long scripts).
export async function setEditor(page, selector, text) {
    await page.$eval(selector, (textarea, value) => {
        textarea.value = value;
        textarea.dispatchEvent(new Event('input'));
    }, text);
}

export async function chooseOrder(page, order) {
    await page.click(`input[name="order"][value="${order}"]`);
}

// Waits until the run just started has been drawn: its statements and totals, or its error.
export async function waitForResult(page, timeout = 60_000) {
    await page.waitForSelector('#result[aria-busy="false"]', {timeout});
}

// Presses Ctrl+Enter and waits for the run's result.
export async function runWithKeyboard(page) {
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
    await waitForResult(page);
}

// Shows every line of every trace view under `scope` and waits until all are drawn.
export async function showAll(page, scope) {
    for (const button of await page.$$(`${scope} .show-all`)) {
        await button.click();
    }
    await page.waitForFunction((selector) => [...document.querySelectorAll(`${selector} .lines`)]
        .every((lines) => lines.getAttribute('aria-busy') !== 'true'), {timeout: 60_000}, scope);
}

// The statements as the page shows them: line, source, kind, cost figures (as numbers, 0 when
// not shown), order note, and the trace text drawn so far.
export function shownStatements(page) {
    return page.$$eval('#result .statement', (items) => items.map((item) => {
        const figures = {};
        for (const entry of item.querySelectorAll('.cost-item')) {
            figures[entry.dataset.key] = Number(entry.querySelector('data').value);
        }
        return {
            line: Number(item.dataset.line),
            kind: item.dataset.kind,
            source: item.querySelector('code.source')?.textContent ?? '',
            figures,
            orderNote: item.querySelector('.order-note')?.textContent,
            trace: item.querySelector('.blocks').textContent,
        };
    }));
}

// The values of a cost table under `scope`, by row key, one array per row (one entry a column).
export function shownTable(page, scope) {
    return page.$$eval(`${scope} table.costs tbody tr`, (rows) => Object.fromEntries(rows.map((row) => [
        row.dataset.key, [...row.querySelectorAll('td data')].map((value) => Number(value.value)),
    ])));
}

// A cost of the explorer's JSON as figures keyed like the page's.
export function figuresOf(cost) {
    return {traceLines: cost.traceLines, allocations: cost.allocations, allocatedBytes: cost.allocatedBytes,
            ...cost.calls};
}

// Runs the native string_explore on `script` (given on standard input) with `args`; returns its
// status, standard output (bytes) and standard error.
export function runNative(script, args) {
    const run = spawnSync(required('STRING_EXPLORE'), [...args, '-'], {input: script, maxBuffer: 1 << 30});
    if (run.error) {
        throw run.error;
    }
    return {status: run.status, stdout: run.stdout, stderr: run.stderr.toString()};
}

export function nativeJson(script, order = 'left-first') {
    return JSON.parse(runNative(script, ['--json', `--order=${order}`]).stdout.toString());
}
