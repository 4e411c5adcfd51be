// SPDX-License-Identifier: MIT
// The explorer's page in a real headless Chromium, opened from disk, against the native
// string_explore: the demonstration's raw output byte for byte, typed scripts statement by
// statement in both orders, errors, the comparison, a 300 000-line statement, and text that looks
// like markup. Saves a screenshot of the demonstration's run (SCREENSHOT).
//
// Run by CTest (the web-test preset), which sets the environment browser.mjs describes, and
// DEMO_OUTPUT (the demonstration's recorded output) and SCREENSHOT (where to save the picture).

import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {chooseOrder, figuresOf, launchBrowser, nativeJson, openPage, required, runNative, runWithKeyboard,
        setEditor, showAll, shownStatements, shownTable, typeInto, waitForResult} from './browser.mjs';

let chromium;
before(async () => {
    chromium = await launchBrowser();
});
after(async () => {
    await chromium?.close();
});

// Opens the page for one test and checks, at its end, that the page logged no error.
async function withPage(body, viewport) {
    const {page, errors} = await openPage(chromium.browser, viewport);
    try {
        await body(page);
        assert.deepEqual(errors, [], 'the page logged errors');
    } finally {
        await page.close();
    }
}

// The file the raw view's "Save the bytes" link saves, as Chromium downloads it.
async function savedBytes(page) {
    const folder = mkdtempSync(join(tmpdir(), 'explorer-download-'));
    try {
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
        const completed = new Promise((resolve) => session.on('Browser.downloadProgress', (event) => {
            if (event.state === 'completed') {
                resolve();
            }
        }));
        await page.click('.raw button[data-file]');
        await completed;
        const name = await page.$eval('.raw button[data-file]', (button) => button.dataset.file);
        return readFileSync(join(folder, name));
    } finally {
        rmSync(folder, {recursive: true, force: true});
    }
}

// What the page shows for each statement, against the native --json of the same script.
function assertStatementsMatch(shown, native) {
    assert.equal(shown.length, native.statements.length, 'number of statements');
    shown.forEach((statement, index) => {
        const expected = native.statements[index];
        const where = `statement ${index} (line ${expected.line})`;
        assert.equal(statement.line, expected.line, `${where}: line`);
        assert.equal(statement.kind, expected.kind, `${where}: kind`);
        if (expected.kind !== 'script-end') {
            assert.equal(statement.source, expected.source, `${where}: source`);
        }
        assert.equal(statement.trace, expected.output, `${where}: trace`);
        const figures = figuresOf(expected.cost);
        for (const key of Object.keys(figures)) {
            assert.equal(statement.figures[key] ?? 0, figures[key], `${where}: ${key}`);
        }
        assert.equal(statement.orderNote, expected.orderNote, `${where}: order note`);
    });
}

function assertTotalsMatch(table, column, totals) {
    for (const [key, value] of Object.entries(figuresOf(totals))) {
        assert.equal(table[key][column], value, `total ${key}`);
    }
}

test('the demonstration example shows the recorded output byte for byte, and a screenshot is saved', async () => {
    const recorded = readFileSync(required('DEMO_OUTPUT'));
    await withPage(async (page) => {
        const first = await page.$eval('#examples option', (option) => option.value);
        await page.select('#examples', first);
        await page.click('#run');
        await waitForResult(page);
        await showAll(page, '.raw');
        const rawText = await page.$eval('.raw .blocks', (blocks) => blocks.textContent);
        assert.ok(Buffer.from(rawText, 'utf8').equals(recorded), 'the raw view differs from demo_output.txt');
        assert.ok((await savedBytes(page)).equals(recorded), 'the saved bytes differ from demo_output.txt');
        await page.screenshot({path: required('SCREENSHOT'), fullPage: true});
    });
});

test('Copy puts the raw output of the demonstration on the clipboard', async () => {
    const recorded = readFileSync(required('DEMO_OUTPUT'), 'utf8');
    await withPage(async (page) => {
        const session = await page.createCDPSession();
        await session.send('Browser.grantPermissions', {permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
        await page.click('#run');
        await waitForResult(page);
        await page.click('.raw button.copy');
        await page.waitForFunction(() => document.querySelector('.raw [role="status"]').textContent !== '');
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), recorded);
    });
});

test('output that is not UTF-8 is saved byte for byte, and the page says it is not', async () => {
    const script = 'String a("\\xff\\xfe");\nstd::cout << a << std::endl;\n';
    const expected = runNative(script, ['--raw']);
    assert.equal(expected.status, 0, expected.stderr);
    await withPage(async (page) => {
        await setEditor(page, '#source', script);
        await runWithKeyboard(page);
        await page.waitForSelector('.raw .encoding-note:not([hidden])');
        assert.ok((await savedBytes(page)).equals(expected.stdout), 'the saved bytes differ from string_explore --raw');
    });
});

test('valid UTF-8 output carries no note about its encoding', async () => {
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        // The check comes after the result.
        await page.waitForSelector('.raw[data-utf8]');
        assert.equal(await page.$eval('.raw', (section) => section.dataset.utf8), 'true');
        assert.equal(await page.$eval('.raw .encoding-note', (note) => note.hidden), true);
    });
});

// Scripts typed on the keyboard and run with Ctrl+Enter, in both orders of the operands of +:
// temporaries in chains (whose trace depends on the order), a const String's subscript, a
// block's end, printing, and text that looks like markup.
const kTypedScripts = [
    'String s1("aaa");\nString s2("bbb");\ns1 += s2;\nstd::cout << "s1+s2=" << s1 << std::endl;\n',
    'String a("ab");\nString b = a + "c";\n{\n    const String c(b);\n    std::cout << c[1] << a.getLength() << \'\\n\';\n' +
        '    a = a + b + "yz";\n}\na[0] = b[1];\n',
    '// <script>document.title = "taken"</script>\nString a("<img src=x onerror=alert(1)>");\n' +
        'std::cout << a << "<b>&amp;</b>" << std::endl;\n',
];

for (const [index, script] of kTypedScripts.entries()) {
    for (const order of ['left-first', 'right-first']) {
        test(`typed script ${index}, ${order}: each statement as string_explore --json shows it`, async () => {
            const native = nativeJson(script, order);
            assert.ok(native.statements, `string_explore refused the script: ${JSON.stringify(native.error)}`);
            await withPage(async (page) => {
                await chooseOrder(page, order);
                await typeInto(page, '#source', script);
                await runWithKeyboard(page);
                await showAll(page, '#result');
                assertStatementsMatch(await shownStatements(page), native);
                assertTotalsMatch(await shownTable(page, '#result .totals'), 0, native.totals);
                const rawText = await page.$eval('.raw .blocks', (blocks) => blocks.textContent);
                assert.equal(rawText, native.raw);
                // Text in the script and its output stays text.
                assert.equal(await page.$$eval('#result img, #result b, #result script', (found) => found.length), 0);
                assert.notEqual(await page.title(), 'taken');
            });
        });
    }
}

test('the order note appears on a statement whose trace depends on the order', async () => {
    // Checked apart from the table above so that a lost note cannot pass as "no note on either".
    const native = nativeJson(kTypedScripts[1]);
    assert.ok(native.statements.some((statement) => statement.orderNote), 'the script has an order-dependent statement');
    await withPage(async (page) => {
        await setEditor(page, '#source', kTypedScripts[1]);
        await runWithKeyboard(page);
        const notes = (await shownStatements(page)).filter((statement) => statement.orderNote);
        assert.equal(notes.length, native.statements.filter((statement) => statement.orderNote).length);
    });
});

const kErrorScripts = [
    {name: 'an unknown name', script: 'String a("x");\n\na += b;\n'},
    {name: 'a syntax error after valid statements', script: 'String a("x");\na += a;\nString b(;\n'},
    {name: 'an integer converted to a String', script: '{\n    String a = 5;\n}\n'},
];

for (const {name, script} of kErrorScripts) {
    test(`${name}: the message shows at its line and nothing runs`, async () => {
        const {error} = nativeJson(script);
        assert.ok(error, 'string_explore refuses the script');
        await withPage(async (page) => {
            await setEditor(page, '#source', script);
            await runWithKeyboard(page);
            const shown = await page.$eval('#result .diagnostic', (diagnostic) => ({
                line: Number(diagnostic.dataset.line),
                column: Number(diagnostic.dataset.column),
                message: diagnostic.querySelector('.message').textContent,
                text: diagnostic.querySelector('.diagnostic-text').textContent,
            }));
            assert.equal(shown.line, error.line);
            assert.equal(shown.column, error.column);
            assert.equal(shown.message, error.message);
            assert.equal(shown.text, error.text.replace(/^-:/, 'script:'));
            const marked = await page.$$eval('#view-explore .gutter .error', (marks) => marks.map((mark) => mark.textContent));
            assert.deepEqual(marked, [String(error.line)]);
            assert.equal(await page.$$eval('#result .statement, #result .raw', (found) => found.length), 0,
                         'a refused script shows no statement and no output');
        });
    });
}

test('the comparison shows the totals of s1 += s2 against s1 = s1 + s2 and their difference', async () => {
    const scriptA = 'String s1("aaa");\nString s2("bbb");\ns1 += s2;\n';
    const scriptB = 'String s1("aaa");\nString s2("bbb");\ns1 = s1 + s2;\n';
    const [totalsA, totalsB] = [nativeJson(scriptA).totals, nativeJson(scriptB).totals];
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await setEditor(page, '#source-a', scriptA);
        await setEditor(page, '#source-b', scriptB);
        await page.click('#compare');
        await page.waitForSelector('#comparison table.costs');
        const table = await shownTable(page, '#comparison');
        assertTotalsMatch(table, 0, totalsA);
        assertTotalsMatch(table, 1, totalsB);
        const differences = await page.$$eval('#comparison td[data-column="difference"] data',
                                              (cells) => cells.map((cell) => Number(cell.value)));
        const expected = figuresOf(totalsB);
        const expectedA = figuresOf(totalsA);
        assert.deepEqual(differences, Object.keys(table).map((key) => expected[key] - expectedA[key]));
        assert.ok(expected.traceLines > expectedA.traceLines, 's1 = s1 + s2 writes more than s1 += s2');
        assert.match(await page.$eval('#comparison .verdict', (verdict) => verdict.textContent),
                     new RegExp(`^B writes ${expected.traceLines - expectedA.traceLines} more trace lines than A`));
    });
});

test('a statement on a 65535-character String shows its cost at once, its first lines, and all on request', async () => {
    const script = 'String a(65535);\na = a + a + a;\n';
    const native = nativeJson(script);
    const big = native.statements[1];
    assert.ok(big.cost.traceLines > 300_000, 'the statement writes over 300 000 lines');
    await withPage(async (page) => {
        await setEditor(page, '#source', script);
        const started = Date.now();
        await page.click('#run');
        await waitForResult(page, 10_000);
        const seconds = (Date.now() - started) / 1000;
        assert.ok(seconds < 5, `the cost took ${seconds} s to show`);
        let [, shown] = await shownStatements(page);
        assert.equal(shown.figures.traceLines, big.cost.traceLines);
        const firstLines = big.output.split('\n').slice(0, 1000).join('\n') + '\n';
        assert.equal(shown.trace, firstLines, 'the first thousand lines');

        // While every line is drawn, the page keeps answering: no task holds it for long.
        await page.evaluate(() => {
            window.longestTask = 0;
            new PerformanceObserver((list) => {
                for (const entry of list.getEntries()) {
                    window.longestTask = Math.max(window.longestTask, entry.duration);
                }
            }).observe({type: 'longtask'});
        });
        await page.$$eval('#result .statement[data-index="1"] .show-all', (buttons) => buttons[0].focus());
        await page.keyboard.press('Enter');
        await showAll(page, '#result .statement[data-index="1"]');
        [, shown] = await shownStatements(page);
        assert.equal(shown.trace, big.output, 'every line');
        const longestTask = await page.evaluate(() => window.longestTask);
        assert.ok(longestTask < 500, `a task held the page for ${longestTask} ms`);
    });
});

test('at 200% zoom (half the width) the page does not scroll sideways', async () => {
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        for (const tab of ['#tab-explore', '#tab-compare']) {
            await page.click(tab);
            const {scrollWidth, clientWidth} = await page.evaluate(() => ({
                scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
            }));
            assert.ok(scrollWidth <= clientWidth, `${tab}: ${scrollWidth} px of content in ${clientWidth} px`);
        }
    }, {width: 600, height: 800});
});

test('every control has a label', async () => {
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        const unlabelled = await page.$$eval('button, select, textarea, input', (controls) =>
            controls.filter((control) => !(control.labels?.length || control.getAttribute('aria-label') ||
                                           (control.tagName === 'BUTTON' && control.textContent.trim())))
                .map((control) => control.outerHTML));
        assert.deepEqual(unlabelled, []);
    });
});
