// SPDX-License-Identifier: MIT
// The explorer's page in a real headless Chromium, opened from disk, against the native
// string_explore: the demonstration's raw output byte for byte, typed scripts statement by
// statement in both orders (each trace line with the String it acted on and its gloss, printed
// text marked apart), pointing at a trace line (its code marked in the editor, its String's
// lifeline in the diagram), the lifelines of the demonstration and of a long run in both
// schemes, every example lesson (the menu, each run with where each statement ran, its notes and
// the loops' folded runs, and a whole program's saved bytes), refusals (every one at its place,
// an endless loop, calls nested too deep), the comparison, a 300 000-line statement, a loop of
// many passes, and text that looks like markup. Saves a screenshot of the demonstration's run
// (SCREENSHOT).
//
// Run by CTest (the web-test preset), which sets the environment browser.mjs describes, and
// DEMO_OUTPUT (the demonstration's recorded output) and SCREENSHOT (where to save the picture).

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {after, before, test} from 'node:test';

import {chooseOrder, editorCaret, editorMarks, editorText, figuresOf, launchBrowser, nativeFolds, nativeJson,
        openPage, required, runNative, runWithKeyboard, setEditor, showAll, showEveryEntry, shownEntries, shownTable,
        typeInto, waitForResult} from './browser.mjs';

// The example lessons the page's menu offers, in the order of their files.
const kExamplesDir = fileURLToPath(new URL('../../explore/examples/', import.meta.url));
const kExamples = readdirSync(kExamplesDir).filter((name) => name.endsWith('.cpp')).sort()
    .map((name) => ({name, source: readFileSync(join(kExamplesDir, name), 'utf8')}));

let chromium;
before(async () => {
    chromium = await launchBrowser();
});
after(async () => {
    await chromium?.close();
});

// Opens the page for one test and checks, at its end, that the page logged no error.
async function withPage(body, viewport, options) {
    const opened = await openPage(chromium.browser, viewport, options);
    try {
        await body(opened.page, opened.context);
        assert.deepEqual(opened.errors, [], 'the page logged errors');
    } finally {
        await opened.close();
    }
}

// The file the raw view's "Save the bytes" link saves, as Chromium downloads it.
async function savedBytes(page) {
    const folder = mkdtempSync(join(tmpdir(), 'explorer-download-'));
    try {
        const session = await page.createCDPSession();
        // Each page has a browser context of its own (see openPage), where downloads are allowed.
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true,
                                                           browserContextId: page.browserContext().id});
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

// The figures of the runs [first, end) of the native --json's statements, added up.
function nativeFigures(native, first, end) {
    const sum = {};
    for (const statement of native.statements.slice(first, end)) {
        for (const [key, value] of Object.entries(figuresOf(statement.cost, native.operations))) {
            sum[key] = (sum[key] ?? 0) + value;
        }
    }
    return sum;
}

function assertFiguresMatch(shown, expected, where) {
    for (const [key, value] of Object.entries(expected)) {
        assert.equal(shown[key] ?? 0, value, `${where}: ${key}`);
    }
}

// The rows of a statement's trace as the page shows them, against the native --json's "lines" and
// "objects": each trace line in order, with its index among the run's trace lines, the label of
// the String it acted on and the gloss of its operation, its text one whole trace line; the rows
// between them printed text, marked ">".
function assertRowsMatch(rows, expected, native, where) {
    const traced = rows.filter((row) => !row.printed);
    assert.equal(traced.length, expected.lines.length, `${where}: trace lines shown as such`);
    traced.forEach((row, at) => {
        const line = expected.lines[at];
        const gloss = native.operations.find(({key}) => key === line.operation).gloss;
        assert.deepEqual({line: row.line, label: row.label, gloss: row.gloss},
                         {line: line.index, label: native.objects[line.object].label, gloss},
                         `${where}: trace line ${at}`);
        assert.match(row.text, /^[^\n]+\n$/, `${where}: trace line ${at} is one line`);
    });
    for (const row of rows.filter(({printed}) => printed)) {
        assert.equal(row.mark, '>', `${where}: printed text is marked`);
    }
}

// One run of a statement as the page shows it, against the native --json's (`native`, whose
// objects name the Strings).
function assertRunMatches(shown, expected, where, native) {
    assert.equal(shown.line, expected.line, `${where}: line`);
    assert.equal(shown.kind, expected.kind, `${where}: kind`);
    assert.equal(shown.source, expected.source, `${where}: source`);
    assert.equal(shown.trace, expected.output, `${where}: trace`);
    assertRowsMatch(shown.rows, expected, native, where);
    assertFiguresMatch(shown.figures, figuresOf(expected.cost, native.operations), where);
    // The page says it in its own words, without the command line's option.
    assert.equal(shown.orderNote !== undefined, expected.orderNote !== undefined, `${where}: order note`);
    if (shown.orderNote !== undefined) {
        assert.doesNotMatch(shown.orderNote, /--order/, `${where}: order note`);
    }
    assert.deepEqual(shown.notes, expected.notes, `${where}: notes`);
    assert.equal(shown.frame, expected.frame, `${where}: frame`);
    assert.equal(shown.function, expected.function, `${where}: function`);
    assert.equal(shown.iteration, expected.iteration, `${where}: iteration`);
    assert.equal(shown.resumed, expected.resumed, `${where}: resumed`);
    const context = [];
    if (expected.frame !== 0) {
        context.push(`in ${expected.function}, called from line ${expected.calledFrom}`);
    }
    if (expected.iteration > 0) {
        context.push(`iteration ${expected.iteration}`);
    }
    assert.equal(shown.context, context.join('; '), `${where}: where it ran`);
}

// The entries of a list the page shows for the runs from `first` on, against the native --json's
// statements and the rows the native annotated view folds (`folds`, or null in a list that does
// not fold): each run in order, and each row of folded runs with its count, line and cost.
// Returns the index past the last run shown.
function assertEntriesMatch(entries, native, folds, first = 0) {
    let next = first;
    let fold = 0;
    for (const entry of entries) {
        const where = `run ${next} (line ${native.statements[next]?.line})`;
        assert.equal(entry.index, next, `${where}: index`);
        if (entry.kind === 'folded') {
            assert.ok(folds, `${where}: folded in a list that does not fold`);
            assert.deepEqual({runs: entry.runs, line: entry.line}, folds[fold], `${where}: folded row ${fold}`);
            assert.match(entry.label, new RegExp(`^${entry.runs.toLocaleString('en')} more statement runs? in later ` +
                                                 `iterations, folded \\(from line ${entry.line}\\)$`));
            assertFiguresMatch(entry.figures, nativeFigures(native, next, next + entry.runs), `${where}: folded`);
            next += entry.runs;
            ++fold;
        } else {
            assertRunMatches(entry, native.statements[next], where, native);
            ++next;
        }
    }
    if (folds) {
        assert.equal(fold, folds.length, 'folded rows');
    }
    return next;
}

// Every run of a script the page shows, with every entry listed, against the native explorer.
async function assertRunShown(page, script, order = 'left-first') {
    const native = nativeJson(script, order);
    assert.ok(native.statements, `string_explore refused the script: ${JSON.stringify(native.error)}`);
    await showEveryEntry(page);
    await showAll(page, '#result');
    const shownUpTo = assertEntriesMatch(await shownEntries(page), native, nativeFolds(script, order));
    assert.equal(shownUpTo, native.statements.length, 'runs shown');
    assertTotalsMatch(await shownTable(page, '#result .totals'), 0, native);
    return native;
}

// The totals a cost table shows in `column`, against those of the native --json (`native`).
function assertTotalsMatch(table, column, native) {
    for (const [key, value] of Object.entries(figuresOf(native.totals, native.operations))) {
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
        await session.send('Browser.grantPermissions', {permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
                                                       browserContextId: page.browserContext().id});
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
        await setEditor(page, 'source', script);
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
            await withPage(async (page) => {
                await chooseOrder(page, order);
                assert.equal(await typeInto(page, 'source', script), script, 'the editor holds what was typed');
                await runWithKeyboard(page);
                const native = await assertRunShown(page, script, order);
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
        await setEditor(page, 'source', kTypedScripts[1]);
        await runWithKeyboard(page);
        const notes = (await shownEntries(page)).filter((statement) => statement.orderNote);
        assert.equal(notes.length, native.statements.filter((statement) => statement.orderNote).length);
    });
});

// ---- The editor

async function press(page, key, modifiers = []) {
    for (const modifier of modifiers) {
        await page.keyboard.down(modifier);
    }
    await page.keyboard.press(key);
    for (const modifier of [...modifiers].reverse()) {
        await page.keyboard.up(modifier);
    }
}

function focusedId(page) {
    return page.evaluate(() => document.activeElement?.id ?? '');
}

// ---- Who wrote each line

// Scrolls the run's lifelines into view and waits until they are drawn.
async function showLifelines(page) {
    await page.$eval('.lifelines-view', (view) => view.scrollIntoView());
    await page.waitForSelector('.lifelines-drawing text.lane-name');
}

// The text of `script` within `span` ({line, column, endLine, endColumn}, columns counted in
// characters, the end exclusive), as the explorer gives a trace line's span.
function textOfSpan(script, span) {
    const offset = (line, column) => {
        const lines = script.split('\n');
        const before = lines.slice(0, line - 1).reduce((sum, text) => sum + text.length + 1, 0);
        return before + [...(lines[line - 1] ?? '')].slice(0, column - 1).join('').length;
    };
    return script.slice(offset(span.line, span.column), offset(span.endLine, span.endColumn));
}

// What the page marks in the editor and the lifelines for the trace line pointed at: the text marked,
// whether an empty span is marked, the String and the name of its lane marked in the lifelines.
// The lifelines are drawn again at the next frame.
function pointedAt(page) {
    return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
        marked: [...document.querySelectorAll('#view-explore .cm-traced')].map((mark) => mark.textContent).join(''),
        point: document.querySelectorAll('#view-explore .cm-traced-point').length,
        object: document.querySelector('.lifelines').dataset.pointedObject,
        lane: document.querySelector('.lifelines-drawing text.lane-name.current')?.lastChild.textContent ?? null,
    }))));
}

// The name heading the lane of the native --json's object `object`: its label if short, else the
// number the diagram gives long labels in the order their lanes first appear.
function laneNameOf(native, object) {
    const long = [];
    for (const {label} of native.objects) {
        if ([...label].length > 6 && !long.includes(label)) {
            long.push(label);
        }
    }
    const {label} = native.objects[object];
    return long.includes(label) ? `#${long.indexOf(label) + 1}` : label;
}

// Temporaries in a chain, printed text on the line of a trace, a block's end and the script's.
const kPointedScript = 'String a("x");\nString b("y");\nString c = a + b + "z";\n' +
    'std::cout << "sum=" << a + b << std::endl;\n{\n    String d(c);\n}\n';

test('printed text is marked apart from the trace lines it shares a line with', async () => {
    await withPage(async (page) => {
        await setEditor(page, 'source', kPointedScript);
        await runWithKeyboard(page);
        const printing = (await shownEntries(page)).find(({source}) => source.startsWith('std::cout'));
        const native = nativeJson(kPointedScript).statements.find(({source}) => source.startsWith('std::cout'));
        assert.equal(printing.trace, native.output);
        assert.match(native.output, /^sum=operator\+/, 'the output shares a line between "sum=" and a trace line');
        assert.deepEqual(printing.rows[0], {printed: true, mark: '>', text: 'sum=', label: null, gloss: null, line: null});
        assert.equal(printing.rows[1].printed, false);
        assert.equal(printing.rows[1].label, 'a', 'the + of a + b acts on a');
        assert.equal(printing.rows.filter(({printed}) => printed).map(({text}) => text).join(''), 'sum=xy\n');
    });
});

test('pointing at a trace line marks the code that wrote it in the editor and its String\'s lifeline', async () => {
    const native = nativeJson(kPointedScript);
    const lines = native.statements.flatMap(({lines: those}) => those);
    assert.ok(lines.length > 20, 'the script writes trace lines of many spans');
    await withPage(async (page) => {
        await setEditor(page, 'source', kPointedScript);
        await runWithKeyboard(page);
        await showLifelines(page);
        for (const line of lines) {
            await page.hover(`.lines.trace .row.traced[data-line="${line.index}"]`);
            const expected = textOfSpan(kPointedScript, line.span);
            const shown = await pointedAt(page);
            assert.deepEqual(shown, {marked: expected, point: expected === '' ? 1 : 0, object: String(line.object),
                                     lane: laneNameOf(native, line.object)},
                             `trace line ${line.index} (${line.operation})`);
        }
        await page.mouse.move(1, 1);
        assert.deepEqual(await pointedAt(page), {marked: '', point: 0, object: '-1', lane: null}, 'pointing at nothing');

        // By keyboard: the trace is one stop of Tab; the arrows, Home and End move within it.
        const third = native.statements[2];
        await page.focus('.statement[data-index="2"] .row.traced[tabindex="0"]');
        const focused = () => page.evaluate(() => Number(document.activeElement.dataset.line));
        assert.equal(await focused(), third.lines[0].index);
        await page.keyboard.press('ArrowDown');
        assert.equal(await focused(), third.lines[1].index);
        assert.equal((await pointedAt(page)).marked, textOfSpan(kPointedScript, third.lines[1].span));
        await page.keyboard.press('End');
        assert.equal(await focused(), third.lines.at(-1).index);
        await page.keyboard.press('ArrowUp');
        assert.equal(await focused(), third.lines.at(-2).index);
        assert.equal(await page.$$eval('.statement[data-index="2"] .row.traced[tabindex="0"]', (rows) => rows.length), 1,
                     'one stop of Tab in the trace');

        // In the lifelines too: a row pointed at there marks the same.
        await showLifelines(page);
        const mark = await page.$(`.lifelines-drawing .mark[data-line="${third.lines[1].index}"]`);
        await mark.hover();
        assert.equal((await pointedAt(page)).marked, textOfSpan(kPointedScript, third.lines[1].span));
        // The mouse pointing at nothing, the trace line with the focus is pointed at again.
        await page.mouse.move(1, 1);
        assert.equal((await pointedAt(page)).marked, textOfSpan(kPointedScript, third.lines.at(-2).span));

        // Once the script is edited, the trace is another script's: nothing is marked in it.
        await setEditor(page, 'source', `// edited\n${kPointedScript}`);
        await page.hover(`.lines.trace .row.traced[data-line="${third.lines[0].index}"]`);
        assert.deepEqual((await pointedAt(page)).marked, '');
    });
});

test('the lifelines of the demonstration name s1, s2 and the working String, and mark each line', async () => {
    const native = nativeJson(kExamples[0].source);
    const lines = native.statements.flatMap(({lines: those}) => those);
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        await showLifelines(page);
        const drawn = await page.evaluate(() => {
            const drawing = document.querySelector('.lifelines-drawing');
            const laneNames = Object.fromEntries([...drawing.querySelectorAll('text.lane-name')].map(
                (name) => [name.dataset.lane, name.lastChild.textContent]));
            return {
                laneNames: Object.values(laneNames),
                titles: [...drawing.querySelectorAll('text.lane-name title')].map((title) => title.textContent),
                names: [...document.querySelectorAll('.lane-names li')].map((item) => item.textContent),
                marks: [...drawing.querySelectorAll('.mark[data-line]')].map((mark) => ({
                    line: Number(mark.dataset.line), kind: ['made', 'called', 'ended'].find((kind) => mark.classList.contains(kind)),
                    lane: laneNames[mark.dataset.lane]})),
                rows: [...drawing.querySelectorAll('text.heading, text.printed')].map((text) => text.textContent),
                numbers: [...drawing.querySelectorAll('text.number')].map((text) => text.textContent),
            };
        });
        assert.deepEqual(drawn.laneNames, ['s1', 's2', '#1']);
        assert.deepEqual(drawn.titles, ['s1', 's2', 'working String of s1 += s2']);
        assert.deepEqual(drawn.names, ['#1 working String of s1 += s2']);
        assert.deepEqual(drawn.numbers, lines.map(({index}) => String(index + 1)));
        assert.deepEqual(drawn.marks, lines.map(({index, object}) => ({
            line: index, lane: laneNameOf(native, object),
            kind: native.objects[object].constructed === index ? 'made' :
                native.objects[object].destroyed === index ? 'ended' : 'called',
        })));
        assert.deepEqual(drawn.rows, ['line 3: String s1("aaa");', 'line 4: String s2("bbb");', 'line 5: s1 += s2;',
                                      'line 6: std::cout << "s1+s2=" << s1 << std::endl;', '> s1+s2=aaabbb',
                                      'line 7: end of the script']);
    }, {width: 1200, height: 1400});
});

test('the lifelines of a run of 163 847 trace lines draw the rows in view, to its last', async () => {
    const script = 'String a(32767);\nString b(32768);\na += b;\n';
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        await showLifelines(page);
        // Drawn at the frame after a scroll.
        const shown = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
            const drawing = document.querySelector('.lifelines-drawing');
            resolve({numbers: [...drawing.querySelectorAll('text.number')].map((text) => Number(text.textContent.replace(/,/g, ''))),
                     elements: drawing.querySelectorAll('*').length});
        }))));
        const top = await shown();
        assert.equal(top.numbers[0], 1);
        assert.ok(top.elements < 400, `${top.elements} elements drawn`);
        await page.$eval('.lifelines-view', (view) => {
            view.scrollTop = view.scrollHeight;
        });
        const bottom = await shown();
        assert.equal(bottom.numbers.at(-1), 163_847, 'the last trace line is drawn at the end');
        assert.ok(bottom.elements < 400, `${bottom.elements} elements drawn`);
        assert.deepEqual(await page.$$eval('.lifelines-drawing .mark.ended', (marks) => marks.map((mark) => mark.dataset.line)),
                         ['163844', '163845', '163846'], 'the working String, then b and a, destroyed');
    });
});

// Runs the demonstration in the colour scheme `scheme`, its lifelines drawn, its first trace line
// focused and its eighth (s2's first read) pointed at with the mouse.
async function runThePointedDemonstration(page, scheme) {
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
    await page.click('#run');
    await waitForResult(page);
    await showLifelines(page);
    await page.focus('.lines.trace .row.traced[tabindex="0"]');
    await page.hover('.lines.trace .row.traced[data-line="7"]');
    await page.waitForSelector('.lifelines-drawing .band.pointed');
}

// The contrast of two CSS colours (rgb() or rgba() over the first), as WCAG computes it.
function contrast(foreground, background) {
    const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    }).reduce((sum, c, at) => sum + c * [0.2126, 0.7152, 0.0722][at], 0);
    const [light, dark] = [luminance(channels(foreground)), luminance(channels(background))].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
}

test('the lifelines are readable in the light and the dark scheme: text 4.5:1, marks and lines 3:1', async () => {
    for (const scheme of ['light', 'dark']) {
        await withPage(async (page) => {
            await runThePointedDemonstration(page, scheme);
            const colours = await page.evaluate(() => {
                const drawing = document.querySelector('.lifelines-drawing');
                const style = (selector, property) => getComputedStyle(drawing.querySelector(selector))[property];
                const background = getComputedStyle(document.querySelector('.lifelines-view')).backgroundColor;
                return {
                    text: [['text.number', '.band.header', 'fill'], ['text.operation', null, 'fill'],
                           ['text.lane-name', '.band.header', 'fill'], ['text.lane-name.current', '.band.header', 'fill'],
                           ['text.heading', '.band.heading', 'fill'], ['text.printed', '.band.printed', 'fill'],
                           ['text.operation', '.band.pointed', 'fill'], ['text.number', '.band.pointed', 'fill']]
                        .map(([selector, band, property]) => [selector, style(selector, property),
                                                              band ? style(band, 'fill') : background]),
                    marks: [['.mark.made', 'fill'], ['.mark.called', 'stroke'], ['.mark.ended', 'stroke'],
                            ['.life', 'stroke'], ['.life.current', 'stroke']]
                        .map(([selector, property]) => [selector, style(selector, property), background]),
                };
            });
            for (const [selector, foreground, background] of colours.text) {
                assert.ok(contrast(foreground, background) >= 4.5, `${scheme}: ${selector} ${foreground} on ${background}`);
            }
            for (const [selector, foreground, background] of colours.marks) {
                assert.ok(contrast(foreground, background) >= 3, `${scheme}: ${selector} ${foreground} on ${background}`);
            }
        }, {width: 1200, height: 1400});
    }
});

test('Tab indents a line in the editor, Escape then Tab leaves it, and the page says so', async () => {
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        const line = 'String a("x");';
        assert.equal(await typeInto(page, 'source', line), line);
        await press(page, 'Tab');
        assert.equal(await editorText(page, 'source'), `    ${line}`, 'Tab indents the line');
        assert.equal(await focusedId(page), 'source', 'the focus stays in the editor');
        await press(page, 'Tab', ['Shift']);
        assert.equal(await editorText(page, 'source'), line, 'Shift+Tab takes the indentation away');
        // Out of the editor forward, to the first control of the run (its search), and back, to Run.
        await press(page, 'Escape');
        await press(page, 'Tab');
        assert.equal(await focusedId(page), 'find');
        await page.focus('#source');
        await press(page, 'Escape');
        await press(page, 'Tab', ['Shift']);
        assert.equal(await focusedId(page), 'run');
        assert.equal(await editorText(page, 'source'), line, 'leaving changed nothing');
        // From one script to the other in a comparison.
        await page.click('#tab-compare');
        await page.focus('#source-a');
        await press(page, 'Escape');
        await press(page, 'Tab');
        assert.equal(await focusedId(page), 'source-b');
        // Each editor's description says how to leave it.
        const descriptions = await page.$$eval('[contenteditable="true"]', (editors) => editors.map((editor) =>
            editor.getAttribute('aria-describedby').split(' ').map((id) => document.getElementById(id).textContent)
                .join(' ')));
        assert.equal(descriptions.length, 3);
        for (const description of descriptions) {
            assert.match(description.replace(/\s+/g, ' '), /Tab indents the line; to leave (the|an) editor by keyboard, press Escape, then Tab/);
        }
    });
});

test('the editor undoes and redoes edits, and the menu follows the text back to the example', async () => {
    await withPage(async (page) => {
        const pasted = 'String a("x");\n';
        await setEditor(page, 'source', pasted);
        assert.equal(await page.$eval('#examples', (menu) => menu.value), 'own');
        await page.focus('#source');
        await press(page, 'End', ['Control']);
        await page.keyboard.type('a += a;');
        assert.equal(await editorText(page, 'source'), `${pasted}a += a;`);
        await press(page, 'KeyZ', ['Control']);
        assert.equal(await editorText(page, 'source'), pasted, 'the typing undone');
        await press(page, 'KeyZ', ['Control', 'Shift']);
        assert.equal(await editorText(page, 'source'), `${pasted}a += a;`, 'and redone');
        await press(page, 'KeyZ', ['Control']);
        await press(page, 'KeyZ', ['Control']);
        assert.equal(await editorText(page, 'source'), kExamples[0].source, 'the paste undone too');
        assert.equal(await page.$eval('#examples', (menu) => menu.value), '0');
    });
});

test('the editor highlights C++ in both schemes and matches brackets', async () => {
    const script = '#include <iostream>\nint main() {\n    // count\n    for (int i = 0; i < 3; ++i) {\n' +
        '        String s("text");\n    }\n    return 0;\n}\n';
    for (const scheme of ['light', 'dark']) {
        await withPage(async (page) => {
            await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
            await setEditor(page, 'source', script);
            const tokens = await page.$$eval('#source [class^="tok-"]', (spans) => {
                const byClass = {};
                for (const span of spans) {
                    (byClass[span.className] ??= []).push(span.textContent);
                }
                return byClass;
            });
            assert.deepEqual(tokens['tok-keyword'], ['for', 'return'], scheme);
            assert.deepEqual(tokens['tok-typeName'], ['int', 'int', 'String'], scheme);
            assert.deepEqual(tokens['tok-string'], ['"text"'], scheme);
            assert.deepEqual(tokens['tok-number'], ['0', '3', '0'], scheme);
            assert.deepEqual(tokens['tok-comment'], ['// count'], scheme);
            assert.deepEqual(tokens['tok-meta'], ['#include'], scheme);
            const colours = await page.$eval('#source', (content) => Object.fromEntries(
                ['tok-keyword', 'tok-typeName', 'tok-string', 'tok-number', 'tok-comment', 'cm-line'].map((name) => [
                    name, getComputedStyle(content.querySelector(`.${name}`)).color])));
            assert.equal(new Set(Object.values(colours)).size, 6, `${scheme}: each kind of token has its colour`);
            // The caret after main's opening brace, at the end of line 2, marks it and its closing one.
            await page.focus('#source');
            await press(page, 'Home', ['Control']);
            await press(page, 'ArrowDown');
            await press(page, 'End');
            assert.equal(await editorCaret(page, 'source'), script.indexOf('{') + 1);
            await page.waitForFunction(() => document.querySelectorAll('#source .cm-matchingBracket').length === 2);
            assert.deepEqual(await page.$$eval('#source .cm-matchingBracket', (marks) => marks.map((mark) => mark.textContent)),
                             ['{', '}'], `${scheme}: brackets`);
        });
    }
});

// The refusals the page shows under `scope`, and the marks in the editor whose text has the id
// `editor`: where each begins, and the lines marked.
async function shownRefusals(page, scope = '#result', editor = 'source') {
    const errors = await page.$$eval(`${scope} .diagnostic`, (diagnostics) => diagnostics.map((diagnostic) => ({
        line: Number(diagnostic.dataset.line),
        column: Number(diagnostic.dataset.column),
        where: diagnostic.querySelector('.where').textContent,
        message: diagnostic.querySelector('.message').textContent,
        text: diagnostic.querySelector('.diagnostic-text').textContent,
    })));
    const {marks, lines} = await editorMarks(page, editor);
    return {errors, marks, marked: lines};
}

// Every refusal of the native --json (run on standard input, so named "-"), as the page shows
// those of a script it names `name`.
function assertRefusalsMatch(shown, native, name = 'script') {
    assert.ok(native.errors?.length > 0, 'string_explore refuses the script');
    assert.equal(shown.errors.length, native.errors.length, 'refusals shown');
    shown.errors.forEach((error, index) => {
        const expected = native.errors[index];
        const where = `refusal ${index}`;
        assert.equal(error.line, expected.line, `${where}: line`);
        assert.equal(error.column, expected.column, `${where}: column`);
        assert.match(error.where, new RegExp(`[Ll]ine ${expected.line}, column ${expected.column}$`), `${where}: place`);
        assert.equal(error.message, expected.message, `${where}: message`);
        assert.equal(error.text, expected.text.replace(/^-:/, `${name}:`), `${where}: text`);
    });
    assert.deepEqual(shown.marks, native.errors.map(({line, column}) => ({line, column})), 'marks in the editor');
    assert.deepEqual(shown.marked, [...new Set(native.errors.map(({line}) => line))].sort((a, b) => a - b),
                     'lines marked in the editor');
}

const kErrorScripts = [
    {name: 'an unknown name', script: 'String a("x");\n\na += b;\n'},
    {name: 'a syntax error after valid statements', script: 'String a("x");\na += a;\nString b(;\n'},
    {name: 'an integer converted to a String', script: '{\n    String a = 5;\n}\n'},
    {name: 'four errors in four statements',
     script: 'String a("x");\na += b;\nint d = "x";\nc += zz;\nString e = 5;\n'},
    {name: 'a statement cut short at the end of the script, marked on the empty last line',
     script: 'String a("x")\n'},
    {name: 'three errors on one line, after characters beyond ASCII',
     script: 'String s("é😀"); s += b; String c = 5; int d = "x";\n'},
    {name: 'syntax errors in a whole program',
     script: '#include <traced_string/String.h>\nvoid f() {\n    String a(;\n}\nint main() {\n    String b(;\n' +
         '    f();\n}\n'},
];

for (const {name, script} of kErrorScripts) {
    test(`${name}: every refusal shows at its line and column, and nothing runs`, async () => {
        const native = nativeJson(script);
        await withPage(async (page) => {
            await setEditor(page, 'source', script);
            await runWithKeyboard(page);
            assertRefusalsMatch(await shownRefusals(page), native);
            assert.equal(await page.$$eval('#result .statement, #result .raw', (found) => found.length), 0,
                         'a refused script shows no statement and no output');
        });
    });
}

test('the place of a refusal, clicked, puts the caret there', async () => {
    const script = kErrorScripts[3].script;
    const {errors} = nativeJson(script);
    assert.ok(errors.length > 1, 'the script has several refusals');
    const last = errors[errors.length - 1];
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        // The first refusal holds the caret at first.
        const offset = (line, column) => script.split('\n').slice(0, line - 1).reduce((sum, text) => sum + text.length + 1, 0) +
            column - 1;
        assert.equal(await editorCaret(page, 'source'), offset(errors[0].line, errors[0].column));
        const places = await page.$$('#result .diagnostic .where');
        await places[places.length - 1].click();
        assert.equal(await editorCaret(page, 'source'), offset(last.line, last.column));
        assert.equal(await page.evaluate(() => document.activeElement.id), 'source');
    });
});

test('the comparison shows every refusal of each script at its place', async () => {
    const scriptA = kErrorScripts[3].script;
    const scriptB = kErrorScripts[2].script;
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await setEditor(page, 'source-a', scriptA);
        await setEditor(page, 'source-b', scriptB);
        await page.click('#compare');
        await page.waitForSelector('#comparison .diagnostics');
        const views = await page.$$eval('#comparison .diagnostics', (found) => found.map((view) => view.id));
        assert.deepEqual(views, ['source-a-error', 'source-b-error']);
        assertRefusalsMatch(await shownRefusals(page, '#source-a-error', 'source-a'),
                            nativeJson(scriptA), 'A');
        assertRefusalsMatch(await shownRefusals(page, '#source-b-error', 'source-b'),
                            nativeJson(scriptB), 'B');
    });
});

test('the examples menu offers every lesson, in the order of its files, titled by its opening comment', async () => {
    await withPage(async (page) => {
        const options = await page.$$eval('#examples option[data-name]', (found) => found.map((option) => ({
            value: option.value, name: option.dataset.name, title: option.textContent,
        })));
        assert.deepEqual(options.map(({name}) => name), kExamples.map(({name}) => name));
        for (const [index, {name, source}] of kExamples.entries()) {
            const {title, value} = options[index];
            // The title is the start of the lesson's opening comment, whose lines wrap one paragraph.
            const comment = source.split('\n').filter((line, at, lines) => lines.slice(0, at + 1).every((text) => text.startsWith('//')))
                .map((line) => line.replace(/^\/\/\s?/, '').trim()).join(' ');
            assert.ok(title.length > 0 && [...title].length <= 80, `${name}: title "${title}"`);
            assert.ok(comment.startsWith(title.replace(/…$/, '')), `${name}: "${title}" does not open its comment`);
            await page.select('#examples', value);
            assert.equal(await editorText(page, 'source'), source, `${name}: the editor`);
        }
        assert.equal(new Set(options.map(({title}) => title)).size, options.length, 'titles differ');
    });
});

test('every example runs in the page as string_explore runs it: statements, functions, loops, notes, totals', async () => {
    await withPage(async (page) => {
        const values = await page.$$eval('#examples option', (found) => found.map((option) => option.value));
        for (const [index, {name, source}] of kExamples.entries()) {
            await page.select('#examples', values[index]);
            await page.click('#run');
            await waitForResult(page);
            const native = await assertRunShown(page, source).catch((error) => {
                error.message = `${name}: ${error.message}`;
                throw error;
            });
            const rawText = await page.$eval('.raw .blocks', (blocks) => blocks.textContent);
            assert.equal(rawText, native.raw, `${name}: raw`);
            const leaks = await page.$$eval('#result .leaks .note', (notes) => notes.map((note) => note.textContent));
            assert.equal(leaks.length, native.leaks.length, `${name}: the objects never deleted`);
            for (const [i, made] of native.leaks.entries()) {
                assert.ok(leaks[i].includes(textOfSpan(source, made)), `${name}: never deleted: ${leaks[i]}`);
            }
        }
    });
});

test('a whole-program lesson saves the bytes string_explore --raw writes', async () => {
    const {source} = kExamples.find(({name}) => name === '16-whole-program.cpp');
    const expected = runNative(source, ['--raw']);
    assert.equal(expected.status, 0, expected.stderr);
    assert.ok(expected.stdout.length > 0, 'the lesson prints');
    await withPage(async (page) => {
        const value = await page.$eval('#examples option[data-name="16-whole-program.cpp"]', (option) => option.value);
        await page.select('#examples', value);
        await page.click('#run');
        await waitForResult(page);
        assert.ok((await savedBytes(page)).equals(expected.stdout), 'the saved bytes differ from string_explore --raw');
        // Its function's statement says where it ran.
        const entries = await shownEntries(page);
        assert.ok(entries.some((entry) => entry.function === 'greet' && /^in greet, called from line \d+$/.test(entry.context)));
    });
});

// A script the page runs after one that was refused or failed: the explorer must still answer.
const kNextScript = kTypedScripts[0];

test('an endless loop is refused after a million steps, and the page then runs the next script', async () => {
    const script = '#include <traced_string/String.h>\nint main() { int i = 0; while (true) { ++i; } }\n';
    const native = nativeJson(script);
    assert.match(native.error?.message ?? '', /more than 1000000 steps/);
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await page.click('#run');
        await waitForResult(page);
        assertRefusalsMatch(await shownRefusals(page), native);
        // Refused by the explorer, not lost with its worker.
        assert.equal(await page.$eval('body', (body) => body.dataset.explorer), 'ready');
        assert.doesNotMatch(await page.$eval('#status', (status) => status.textContent), /restarted/);
        await setEditor(page, 'source', kNextScript);
        await runWithKeyboard(page);
        await assertRunShown(page, kNextScript);
    });
});

// Calls of down nested `depth` deep, each within `blocks` blocks and `operators` operators.
function recursion(depth, blocks = 0, operators = 0) {
    const opening = 'if (n >= 0) {\n'.repeat(blocks);
    const closing = '}\n'.repeat(blocks);
    const value = `${'(1 + '.repeat(operators)}(n == 0 ? 0 : down(n - 1) + 1)${')'.repeat(operators)}`;
    return `#include <traced_string/String.h>\n#include <iostream>\nint down(int n) {\n${opening}return ${value};\n${closing}return 0;\n}\n` +
        `int main() {\n    int r = down(${depth});\n    std::cout << r << std::endl;\n}\n`;
}

test('calls nested as deep as the explorer allows run, one deeper is refused, and the page goes on', async () => {
    // main and down(198) to down(0): 200 calls, the most.
    const deepest = recursion(198);
    const tooDeep = recursion(199);
    assert.match(nativeJson(tooDeep).error?.message ?? '', /calls nest more than 200 deep/);
    await withPage(async (page) => {
        await setEditor(page, 'source', deepest);
        await runWithKeyboard(page);
        const native = await assertRunShown(page, deepest);
        assert.equal(native.frames.length, 200);
        await setEditor(page, 'source', tooDeep);
        await runWithKeyboard(page);
        assertRefusalsMatch(await shownRefusals(page), nativeJson(tooDeep));
        assert.equal(await page.$eval('body', (body) => body.dataset.explorer), 'ready');
        await setEditor(page, 'source', kNextScript);
        await runWithKeyboard(page);
        await assertRunShown(page, kNextScript);
    });
});

test('a script nesting deeper than the explorer allows is refused as on the command line, and the page goes on', async () => {
    // 200 calls each within 49 blocks: each nesting within its own limit, all of them
    // together past the explorer's budget, which keeps it within the stack a worker has.
    const script = recursion(198, 49);
    const native = nativeJson(script);
    assert.match(native.error?.message ?? '', /nest more than 1500 levels deep here, together/);
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        assertRefusalsMatch(await shownRefusals(page), native);
        assert.equal(await page.$eval('body', (body) => body.dataset.explorer), 'ready');
        await setEditor(page, 'source', kNextScript);
        await runWithKeyboard(page);
        await assertRunShown(page, kNextScript);
    });
});

test('a loop of 10 000 passes shows at once: its first passes listed, the rest folded and listed on request', async () => {
    const script = 'String s;\nint total = 0;\nfor (int i = 0; i < 10000; ++i) {\n    total += i % 7;\n' +
        '    if (i % 2500 == 0) {\n        s += "x";\n    }\n}\nstd::cout << total << s << std::endl;\n';
    const native = nativeJson(script);
    const folds = nativeFolds(script);
    assert.equal(folds.length, 1);
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        const started = Date.now();
        await page.click('#run');
        await waitForResult(page, 10_000);
        const seconds = (Date.now() - started) / 1000;
        assert.ok(seconds < 5, `the run took ${seconds} s to show`);
        const entries = await shownEntries(page);
        assert.ok(entries.length < 40, `${entries.length} entries`);
        assert.equal(assertEntriesMatch(entries, native, folds), native.statements.length);
        assertTotalsMatch(await shownTable(page, '#result .totals'), 0, native);
        assert.equal(await page.$eval('.raw .blocks', (blocks) => blocks.textContent), native.raw);

        // The folded runs, opened, are listed a part at a time.
        const folded = entries.find((entry) => entry.kind === 'folded');
        const item = `#result .run-list > ol > li[data-index="${folded.index}"]`;
        await page.click(`${item} > details > summary`);
        const list = `${item} .run-list`;
        await page.waitForSelector(`${list}[aria-busy="false"]`);
        let runs = await shownEntries(page, list);
        assert.ok(runs.length < folded.runs, 'a part of the folded runs');
        assert.equal(assertEntriesMatch(runs, native, null, folded.index), folded.index + runs.length);
        assert.match(await page.$eval(`${list} > .show-more`, (button) => button.textContent),
                     new RegExp(`^Show more \\(${(folded.runs - runs.length).toLocaleString('en')} runs left\\)$`));
        await page.click(`${list} > .show-more`);
        await page.waitForSelector(`${list}[aria-busy="false"]`);
        const more = await shownEntries(page, list);
        assert.ok(more.length > runs.length, 'the next part');
        runs = more;
        assert.equal(assertEntriesMatch(runs, native, null, folded.index), folded.index + runs.length);
    });
});

test('a run of more statements than a part lists the rest on request', async () => {
    const script = `int x = 0;\n${'x += 1;\n'.repeat(700)}std::cout << x << std::endl;\n`;
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        assert.equal((await shownEntries(page)).length, 500);
        await assertRunShown(page, script);
    });
});

test('the comparison shows the totals of s1 += s2 against s1 = s1 + s2 and their difference', async () => {
    const scriptA = 'String s1("aaa");\nString s2("bbb");\ns1 += s2;\n';
    const scriptB = 'String s1("aaa");\nString s2("bbb");\ns1 = s1 + s2;\n';
    const [nativeA, nativeB] = [nativeJson(scriptA), nativeJson(scriptB)];
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await setEditor(page, 'source-a', scriptA);
        await setEditor(page, 'source-b', scriptB);
        await page.click('#compare');
        await page.waitForSelector('#comparison table.costs');
        const table = await shownTable(page, '#comparison');
        assertTotalsMatch(table, 0, nativeA);
        assertTotalsMatch(table, 1, nativeB);
        const differences = await page.$$eval('#comparison td[data-column="difference"] data',
                                              (cells) => cells.map((cell) => Number(cell.value)));
        const expected = figuresOf(nativeB.totals, nativeB.operations);
        const expectedA = figuresOf(nativeA.totals, nativeA.operations);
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
        await setEditor(page, 'source', script);
        const started = Date.now();
        await page.click('#run');
        await waitForResult(page, 10_000);
        const seconds = (Date.now() - started) / 1000;
        assert.ok(seconds < 5, `the cost took ${seconds} s to show`);
        let [, shown] = await shownEntries(page);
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
        [, shown] = await shownEntries(page);
        assert.equal(shown.trace, big.output, 'every line');
        const longestTask = await page.evaluate(() => window.longestTask);
        assert.ok(longestTask < 500, `a task held the page for ${longestTask} ms`);
    });
});

test('at 200% zoom (half the width) the page does not scroll sideways; an editor\'s long line scrolls in it', async () => {
    const long = `String a("${'x'.repeat(300)}");\n`;
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        await setEditor(page, 'source-a', long);
        for (const tab of ['#tab-explore', '#tab-compare']) {
            await page.click(tab);
            const {scrollWidth, clientWidth} = await page.evaluate(() => ({
                scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
            }));
            assert.ok(scrollWidth <= clientWidth, `${tab}: ${scrollWidth} px of content in ${clientWidth} px`);
        }
        const scroller = await page.$eval('#view-compare .cm-scroller', (node) => ({scrollWidth: node.scrollWidth,
                                                                                  clientWidth: node.clientWidth}));
        assert.ok(scroller.scrollWidth > scroller.clientWidth, 'the long line scrolls within its editor');
    }, {width: 600, height: 800});
});

test('every control has a label', async () => {
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        // The comparison's editors, made when it is first shown.
        await page.click('#tab-compare');
        const unlabelled = await page.$$eval('button, select, input, [contenteditable="true"]', (controls) =>
            controls.filter((control) => !(control.labels?.length || control.getAttribute('aria-label') ||
                                           document.getElementById(control.getAttribute('aria-labelledby'))?.textContent.trim() ||
                                           (control.tagName === 'BUTTON' && control.textContent.trim())))
                .map((control) => control.outerHTML.slice(0, 200)));
        assert.equal(await page.$$eval('[contenteditable="true"]', (editors) => editors.length), 3, 'three editors');
        assert.deepEqual(unlabelled, []);
    });
});

// ---- Links, storage, and results that match what is shown

// Waits until the address and the storage hold what the page shows, and gives the address.
async function keptAddress(page) {
    await page.waitForSelector('body[data-address="current"]');
    return page.evaluate(() => location.href);
}

test('a link made after a run opens the same script, order and results in a new page', async () => {
    const script = kTypedScripts[1];
    let fragment;
    let shown;
    await withPage(async (page) => {
        await chooseOrder(page, 'right-first');
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        shown = await shownEntries(page);
        fragment = new URL(await keptAddress(page)).hash;
        assert.match(fragment, /^#v1\.[A-Za-z0-9_-]+$/);
    });
    await withPage(async (page) => {
        await waitForResult(page);
        assert.equal(await editorText(page, 'source'), script);
        assert.equal(await page.$eval('input[name="order"]:checked', (radio) => radio.value), 'right-first');
        assert.equal(await page.$eval('#examples', (menu) => menu.value), 'own', 'the menu says the script is no example');
        assert.deepEqual(await shownEntries(page), shown);
        await assertRunShown(page, script, 'right-first');
    }, undefined, {fragment});
});

test('a link to a comparison opens both scripts and compares them', async () => {
    const scripts = ['String a("x");\na += a;\n', 'String a("x");\na = a + a;\n'];
    let fragment;
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await setEditor(page, 'source-a', scripts[0]);
        await setEditor(page, 'source-b', scripts[1]);
        fragment = new URL(await keptAddress(page)).hash;
    });
    await withPage(async (page) => {
        await page.waitForSelector('#comparison table.costs');
        assert.equal(await page.$eval('#view-compare', (view) => view.hidden), false);
        assert.deepEqual([await editorText(page, 'source-a'), await editorText(page, 'source-b')], scripts);
    }, undefined, {fragment});
});

test('a link this page cannot read says so and loads nothing', async () => {
    const demonstration = kExamples[0].source;
    for (const [fragment, words] of [['#v2.eJwLAQAA', /newer version of the page/], ['#v1.AAAA', /damaged/],
                                     ['#v1.not*base64', /damaged/]]) {
        await withPage(async (page) => {
            assert.match(await page.$eval('#notice', (notice) => notice.hidden ? '' : notice.textContent), words, fragment);
            assert.equal(await editorText(page, 'source'), demonstration, fragment);
            assert.equal(await page.$eval('#result', (shown) => shown.childElementCount), 0, fragment);
        }, undefined, {fragment});
    }
});

test('the script is kept: opened again without a link, the page restores it; Reset returns to the example', async () => {
    const script = 'String kept("this survives");\nstd::cout << kept << std::endl;\n';
    await withPage(async (page, context) => {
        await setEditor(page, 'source', script);
        await keptAddress(page);
        const again = await openPage(chromium.browser, undefined, {context});
        try {
            assert.equal(await editorText(again.page, 'source'), script);
            await again.page.click('#reset');
            assert.equal(await editorText(again.page, 'source'), kExamples[0].source);
            await keptAddress(again.page);
        } finally {
            await again.close();
        }
        const third = await openPage(chromium.browser, undefined, {context});
        try {
            assert.equal(await editorText(third.page, 'source'), kExamples[0].source);
        } finally {
            await third.close();
        }
    });
});

test('storage that the browser refuses is reported once, and the page goes on working', async () => {
    await withPage(async (page) => {
        await page.evaluate(() => {
            Storage.prototype.setItem = () => {
                throw new DOMException('the quota is exceeded', 'QuotaExceededError');
            };
        });
        await setEditor(page, 'source', 'String a("x");\n');
        await keptAddress(page);
        await setEditor(page, 'source', 'String b("y");\n');
        await keptAddress(page);
        assert.match(await page.$eval('#notice', (notice) => notice.textContent), /does not keep the script \(QuotaExceededError\)/);
        await runWithKeyboard(page);
        assert.equal(await page.$$eval('#result .statement', (found) => found.length), 2);
    });
});

test('a lone UTF-16 surrogate is refused at its place, not run as other text', async () => {
    await withPage(async (page) => {
        await setEditor(page, 'source', 'String ok("é");\nString a("\uD800xy");\n');
        await runWithKeyboard(page);
        const {errors, marks, marked} = await shownRefusals(page);
        assert.equal(errors.length, 1);
        assert.equal(errors[0].line, 2);
        assert.equal(errors[0].column, 11);
        assert.match(errors[0].message, /half of a UTF-16 surrogate pair/);
        assert.deepEqual(marks, [{line: 2, column: 11}]);
        assert.deepEqual(marked, [2]);
        assert.equal(await page.$$eval('#result .statement', (found) => found.length), 0);
        // A pair is a character: it runs.
        await setEditor(page, 'source', 'String a("\uD83D\uDE00");\nstd::cout << a;\n');
        await runWithKeyboard(page);
        assert.equal(await page.$eval('.raw .blocks', (blocks) => blocks.textContent).then((text) => text.includes('\u{1F600}')), true);
    });
});

test('the order switch runs the shown script again, and marks the other view\'s result stale', async () => {
    const script = kTypedScripts[1];
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await page.click('#compare');
        await page.waitForSelector('#comparison table.costs');
        await page.click('#tab-explore');
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        await chooseOrder(page, 'right-first');
        await page.waitForFunction(() => document.querySelector('#result h2')?.textContent.includes('right-first'));
        await waitForResult(page);
        await assertRunShown(page, script, 'right-first');
        assert.match(await page.$eval('#comparison .stale-note', (note) => note.textContent), /order has changed/);
        // An edited script leaves its result marked, until it runs again.
        await setEditor(page, 'source', `${script}a = b;\n`);
        assert.match(await page.$eval('#result .stale-note', (note) => note.textContent), /script has changed/);
        assert.equal(await page.$eval('#examples', (menu) => menu.value), 'own');
        await runWithKeyboard(page);
        assert.equal(await page.$$eval('#result .stale-note', (found) => found.length), 0);
    });
});

test('a result or an error below the window is brought into view', async () => {
    const long = `${'// a line of comment\n'.repeat(60)}String a("x");\n`;
    await withPage(async (page) => {
        for (const [script, selector] of [[long, '#result'], [`${long}x;\n`, '#result .diagnostics']]) {
            await setEditor(page, 'source', script);
            await page.evaluate(() => window.scrollTo(0, 0));
            await page.click('#run');
            await waitForResult(page);
            const top = await page.$eval(selector, (node) => node.getBoundingClientRect().top);
            assert.ok(top >= 0 && top < 400, `${selector} at ${top}`);
        }
    }, {width: 1000, height: 400});
});

// The rows of string_explore --compare: for each side, its line label and its three figures, or
// null where that side has no row.
function nativeComparedRows(scripts) {
    const folder = mkdtempSync(join(tmpdir(), 'explorer-compare-'));
    try {
        const files = scripts.map((script, index) => {
            const file = join(folder, `${index}.cpp`);
            writeFileSync(file, script);
            return file;
        });
        const run = spawnSync(required('STRING_EXPLORE'), ['--compare', ...files], {encoding: 'utf8'});
        assert.equal(run.status, 0, run.stderr);
        const lines = run.stdout.split('\n');
        const rows = lines.slice(2, lines.indexOf(''));
        return rows.map((row) => row.split(' | ').map((side) => {
            const parsed = /^\s*(\d+[* ])\s.*?\s(\d+)\s+(\d+)\s+(\d+)$/.exec(side);
            return parsed && {line: parsed[1].trim(), figures: parsed.slice(2).map(Number)};
        }));
    } finally {
        rmSync(folder, {recursive: true, force: true});
    }
}

test('the comparison lists the statements side by side as string_explore --compare does', async () => {
    const scripts = [kTypedScripts[1], `${kExamples[0].source}`];
    const native = nativeComparedRows(scripts);
    assert.ok(native.some(([a]) => a?.line.endsWith('*')), 'a row depends on the order');
    assert.ok(native.some(([a, b]) => !a || !b), 'one side has more rows');
    await withPage(async (page) => {
        await page.click('#tab-compare');
        await setEditor(page, 'source-a', scripts[0]);
        await setEditor(page, 'source-b', scripts[1]);
        await page.click('#compare');
        await page.waitForSelector('#comparison table.compared-statements');
        const shown = await page.$$eval('#comparison table.compared-statements tbody tr', (rows) => rows.map((row) =>
            ['A', 'B'].map((side) => {
                const cells = [...row.querySelectorAll(`td[data-side="${side}"]`)];
                if (!cells[0].textContent) {
                    return null;
                }
                return {line: cells[0].textContent,
                        figures: cells.slice(2).map((cell) => Number(cell.querySelector('data').value))};
            })));
        assert.deepEqual(shown, native);
    });
});

test('an order note says which order ran, and shows the other order\'s trace beside it with the moved lines marked', async () => {
    const script = kTypedScripts[1];
    const right = nativeJson(script, 'right-first');
    const left = nativeJson(script, 'left-first');
    const index = right.statements.findIndex((statement) => statement.orderNote);
    const lines = (text) => text.replace(/\n$/, '').split('\n');
    await withPage(async (page) => {
        await chooseOrder(page, 'right-first');
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        const item = `#result li.statement[data-index="${index}"]`;
        assert.match(await page.$eval(`${item} .order-note p`, (note) => note.textContent),
                     /it ran right first, as g\+\+'s program does/);
        await page.click(`${item} .order-note button.other-order`);
        await page.waitForSelector(`${item} table.orders`);
        const rows = await page.$$eval(`${item} table.orders tbody tr`, (found) => found.map((row) => ({
            moved: row.dataset.moved === 'true',
            sides: [...row.querySelectorAll('td code')].map((cell) => cell.textContent),
        })));
        const mine = lines(right.statements[index].output);
        const theirs = lines(left.statements[index].output);
        assert.deepEqual(rows.map(({sides}) => sides[0]), mine);
        assert.deepEqual(rows.map(({sides}) => sides[1]), theirs);
        assert.deepEqual(rows.map(({moved}) => moved), mine.map((line, at) => line !== theirs[at]));
        assert.ok(rows.some(({moved}) => moved), 'some lines moved');
    });
});

test('find in a trace of 327 688 lines jumps to a line near its end without drawing the trace', async () => {
    const script = 'String a(65535);\na = a + a + a;\n';
    const native = nativeJson(script);
    const lines = native.statements[1].output.replace(/\n$/, '').split('\n');
    // A line written once, in the last quarter of the statement's trace.
    const once = lines.findLastIndex((line) => lines.indexOf(line) === lines.lastIndexOf(line));
    assert.ok(once > lines.length * 0.75, `the line written once is line ${once + 1} of ${lines.length}`);
    await withPage(async (page) => {
        await setEditor(page, 'source', script);
        await runWithKeyboard(page);
        await page.type('#find', lines[once]);
        await page.keyboard.press('Enter');
        await page.waitForSelector('.found[data-line]');
        assert.equal(await page.$eval('.find-status', (status) => status.textContent), 'Match 1 of 1.');
        assert.deepEqual(await page.$eval('.found', (found) => ({run: Number(found.dataset.run), line: Number(found.dataset.line),
                                                                   text: found.querySelector('li.match').textContent})),
                         {run: 1, line: once + 1, text: lines[once]});
        const drawn = await page.$$eval('#result .statement[data-index="1"] .lines pre', (blocks) =>
            blocks.reduce((lines, block) => lines + Number(block.style.getPropertyValue('--lines')), 0));
        assert.ok(drawn <= 1000, `the trace is not drawn to find in it: ${drawn} lines drawn`);
        // A text written on many lines: Previous from the start goes to the last match.
        await page.$eval('#find', (input) => {
            input.value = '';
        });
        await page.type('#find', lines[lines.length - 1]);
        await page.click('.find-previous');
        const status = await page.$eval('.find-status', (shown) => shown.textContent);
        const [, current, total] = /^Match ([\d,]+) of ([\d,]+)\.$/.exec(status);
        assert.equal(current, total);
    });
});

test('the built page is one file, and loads nothing beside it', async () => {
    assert.deepEqual(readdirSync(dirname(required('EXPLORER_PAGE'))), ['index.html']);
    await withPage(async (page) => {
        await page.click('#run');
        await waitForResult(page);
        const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map(({name}) => name)
            .filter((name) => !name.startsWith('blob:')));
        assert.deepEqual(loaded, []);
    });
});

// axe-core, pinned in the lock file, run in the page as it stands after each step.
const kAxe = readFileSync(fileURLToPath(new URL('../node_modules/axe-core/axe.min.js', import.meta.url)), 'utf8');

async function accessibilityViolations(page) {
    if (!(await page.evaluate(() => 'axe' in window))) {
        await page.evaluate(kAxe);
    }
    return page.evaluate(async () => (await window.axe.run(document, {resultTypes: ['violations']})).violations
        .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
}

test('axe-core finds no violation (WCAG 2.1 A and AA, and best practice), light or dark, run, refused or compared', async () => {
    for (const scheme of ['light', 'dark']) {
        await withPage(async (page) => {
            await runThePointedDemonstration(page, scheme);
            assert.deepEqual(await accessibilityViolations(page), [],
                             `${scheme}: the demonstration's run, a trace line pointed at`);
            await setEditor(page, 'source', kTypedScripts[1]);
            await runWithKeyboard(page);
            await page.click('.order-note button.other-order');
            await page.waitForSelector('table.orders');
            await page.type('#find', 'operator=');
            await page.keyboard.press('Enter');
            await page.waitForSelector('.found[data-line]');
            assert.deepEqual(await accessibilityViolations(page), [], `${scheme}: both orders, a match found`);
            await setEditor(page, 'source', 'x;\n');
            await runWithKeyboard(page);
            assert.deepEqual(await accessibilityViolations(page), [], `${scheme}: a refusal`);
            await page.click('#tab-compare');
            await page.click('#compare');
            await page.waitForSelector('#comparison table.compared-statements');
            assert.deepEqual(await accessibilityViolations(page), [], `${scheme}: a comparison`);
        });
    }
});
