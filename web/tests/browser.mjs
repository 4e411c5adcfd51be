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

// Opens the page from disk, with `fragment` after its address, and waits until its explorer is
// ready and the page has opened its link or its kept script. Each page has a browser context of its
// own, so that what one test keeps in the browser's storage no other test sees, unless `context`
// names the context of an earlier page. Errors on the page's console fail the test that reads
// `errors`; close() closes the page, and the context if it was made for it.
export async function openPage(browser, viewport = {width: 1200, height: 900}, {context, fragment = ''} = {}) {
    const owned = context ? null : await browser.createBrowserContext();
    const page = await (context ?? owned).newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(message.text());
        }
    });
    await page.setViewport(viewport);
    await page.goto(pathToFileURL(required('EXPLORER_PAGE')).href + fragment);
    await page.waitForSelector('body[data-explorer="ready"][data-opened="true"]', {timeout: 60_000});
    return {
        page,
        errors,
        context: context ?? owned,
        async close() {
            await page.close();
            await owned?.close();
        },
    };
}

// Replaces the text of the editor whose text has the id `id` by typing `text` on the keyboard,
// as a reader would. The editor indents each new line as it sees fit: after each Enter that
// indentation is selected (Shift+Home), so that the line's own replaces it. Resolves to the text
// the editor then holds.
export async function typeInto(page, id, text) {
    await page.focus(`#${id}`);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    const lines = text.split('\n');
    for (const [index, line] of lines.entries()) {
        if (index > 0) {
            await page.keyboard.press('Enter');
            await page.keyboard.down('Shift');
            await page.keyboard.press('Home');
            await page.keyboard.up('Shift');
        }
        await page.keyboard.type(line);
    }
    // A last empty line keeps no indentation; Delete at the end removes only what is selected.
    await page.keyboard.press('Delete');
    return editorText(page, id);
}

// Sets the editor whose text has the id `id` to `text` without typing it (for long scripts):
// through the page's hook for its tests, as one edit of the reader's, as a paste would be.
export async function setEditor(page, id, text) {
    await page.evaluate((editor, value) => window.explorerEditors[editor].edit(value), id, text);
}

// The text of the editor whose text has the id `id`.
export function editorText(page, id) {
    return page.evaluate((editor) => window.explorerEditors[editor].text, id);
}

// The offset of the caret in the text of that editor.
export function editorCaret(page, id) {
    return page.evaluate((editor) => window.explorerEditors[editor].caret, id);
}

// What the editor whose text has the id `id` shows of refusals: where each mark begins (by its
// data-refusal, in order), as the line number beside it and the column, in characters, of its
// start in that line; and the line numbers marked. Only lines the editor has drawn are seen.
export function editorMarks(page, id) {
    return page.$eval(`#${id}`, (content) => {
        const numbers = [...content.closest('.cm-editor').querySelectorAll('.cm-lineNumbers .cm-gutterElement')]
            .filter((number) => number.offsetHeight > 0);
        const lineNumber = (line) => {
            const top = line.getBoundingClientRect().top;
            const beside = numbers.find((number) => Math.abs(number.getBoundingClientRect().top - top) < 1);
            return beside ? Number(beside.textContent) : null;
        };
        const marks = [];
        for (const mark of content.querySelectorAll('[data-refusal]')) {
            const index = Number(mark.dataset.refusal);
            const line = mark.closest('.cm-line');
            const before = document.createRange();
            before.setStart(line, 0);
            before.setEndBefore(mark);
            const column = [...before.toString()].length + 1;
            // A mark split by another begins where its first part does.
            marks[index] ??= {line: lineNumber(line), column};
        }
        return {marks, lines: numbers.filter((number) => number.classList.contains('cm-refused'))
            .map((number) => Number(number.textContent))};
    });
}

export async function chooseOrder(page, order) {
    await page.click(`input[name="order"][value="${order}"]`);
}

// Waits until the run just started has been drawn: its statements, totals and first trace lines, or
// its error.
export async function waitForResult(page, timeout = 60_000) {
    await page.waitForSelector('#result[aria-busy="false"]', {timeout});
    await page.waitForFunction(() => !document.querySelector('#result .lines[aria-busy="true"]'), {timeout});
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

// Shows every entry of the statements' list `list`, clicking "Show more" until it is gone.
export async function showEveryEntry(page, list = '#result .run-list') {
    for (let more = await page.$(`${list} > .show-more`); more; more = await page.$(`${list} > .show-more`)) {
        await more.click();
        await page.waitForSelector(`${list}[aria-busy="false"]`, {timeout: 60_000});
    }
}

// The entries of the statements' list `list` as the page shows them. For a statement's run: its
// index among the runs, kind, line, source, where it ran (frame, function, iteration, whether it
// resumed after a call, and the words that say so), its cost figures (as numbers, 0 when not
// shown), order note, notes, the trace text drawn so far, and its rows (each trace line with its
// index among the run's, label and gloss; each printed line with its mark). For runs folded into one entry:
// the index of the first, how many, the line of the first, and the figures of their cost.
export function shownEntries(page, list = '#result .run-list') {
    return page.$$eval(`${list} > ol > li`, (items) => items.map((item) => {
        const details = item.querySelector(':scope > details');
        const summary = details.querySelector(':scope > summary');
        const figures = {};
        for (const entry of summary.querySelectorAll('.cost-item')) {
            figures[entry.dataset.key] = Number(entry.querySelector('data').value);
        }
        const entry = {index: Number(item.dataset.index), kind: item.dataset.kind, line: Number(item.dataset.line),
                       figures};
        if (item.dataset.kind === 'folded') {
            return {...entry, runs: Number(item.dataset.runs), label: summary.querySelector('.folded-runs').textContent};
        }
        return {
            ...entry,
            source: summary.querySelector('code.source')?.textContent ?? '',
            frame: Number(item.dataset.frame),
            function: item.dataset.function,
            iteration: Number(item.dataset.iteration),
            resumed: item.dataset.resumed === 'true',
            context: summary.querySelector('.context')?.textContent ?? '',
            orderNote: details.querySelector(':scope > .order-note')?.textContent,
            notes: [...details.querySelectorAll(':scope > .note')].map((note) => note.textContent),
            trace: [...details.querySelectorAll(':scope > .lines .blocks .row > .text')]
                .map((text) => text.textContent).join(''),
            rows: [...details.querySelectorAll(':scope > .lines .blocks .row')].map((row) => ({
                printed: row.classList.contains('printed'),
                mark: row.querySelector('.mark')?.textContent ?? null,
                text: row.querySelector('.text').textContent,
                label: row.querySelector('.label')?.textContent ?? null,
                gloss: row.querySelector('.gloss')?.textContent ?? null,
                line: row.dataset.line === undefined ? null : Number(row.dataset.line),
            })),
        };
    }));
}

// The values of a cost table under `scope`, by row key, one array per row (one entry a column).
export function shownTable(page, scope) {
    return page.$$eval(`${scope} table.costs tbody tr`, (rows) => Object.fromEntries(rows.map((row) => [
        row.dataset.key, [...row.querySelectorAll('td data')].map((value) => Number(value.value)),
    ])));
}

// A cost of the explorer's JSON as figures keyed like the page's, with a figure for each of
// `operations` (the JSON's), whose "calls" name only the operations called, and one for each
// operation of the program's classes it called ("class Box copy constructor").
export function figuresOf(cost, operations) {
    return {traceLines: cost.traceLines, allocations: cost.allocations, allocatedBytes: cost.allocatedBytes,
            ...Object.fromEntries(operations.map(({key}) => [key, cost.calls[key] ?? 0])),
            ...Object.fromEntries((cost.classCalls ?? []).map((made) => [`class ${made.class} ${made.operation}`,
                                                                         made.calls]))};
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

// The native --json of `script`, each statement's source, which the document gives at its
// first run only, copied to every run of it.
export function nativeJson(script, order = 'left-first') {
    const document = JSON.parse(runNative(script, ['--json', `--order=${order}`]).stdout.toString());
    const sources = new Map();
    for (const statement of document.statements ?? []) {
        if ('source' in statement) {
            sources.set(statement.id, statement.source);
        }
        statement.source = sources.get(statement.id);
    }
    return document;
}

// The rows of folded runs in the native annotated view of `script`, in order: [{runs, line}].
export function nativeFolds(script, order = 'left-first') {
    const {status, stdout, stderr} = runNative(script, [`--order=${order}`]);
    if (status !== 0) {
        throw new Error(`string_explore refused the script: ${stderr}`);
    }
    const rows = stdout.toString().matchAll(/ ~ (\d+) more statement runs? in later iterations, folded \(from line (\d+)\)/g);
    return [...rows].map(([, runs, line]) => ({runs: Number(runs), line: Number(line)}));
}
