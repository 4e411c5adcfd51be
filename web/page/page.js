// SPDX-License-Identifier: MIT
// The explorer's page: editors, the examples menu, the order switch, and the views of a run
// (statements with their costs and traces, totals, raw output) and of a comparison.
//
// Everything a script or its run contains reaches the document as text nodes (append with
// strings, textContent), never as markup. The explorer runs in a worker (see worker.js); traces
// are shown a block at a time, so a statement with hundreds of thousands of lines shows its cost
// at once and its lines as the reader asks for them, without stopping the page.
//
// Needs explorer-bundle.js, loaded before it: EXAMPLES, [{name, title, source}] with the
// demonstration first, and WORKER_SOURCE, the worker's whole script.
'use strict';

(() => {
    // Lines of a trace shown at first; the rest wait for "Show all".
    const kFirstLines = 1000;
    // Lines per block of a trace; the blocks of a long trace are not laid out off screen.
    const kBlockLines = 2000;
    // Time one frame may spend appending blocks while showing a long trace.
    const kFrameBudgetMs = 12;
    // Lines opened at once over all statements of a run; later statements start collapsed.
    const kOpenLinesBudget = 5000;

    // The explorer's names of the traced operations, in the library's order, with the
    // declarations a reader knows them by.
    const kOperations = [
        ['defaultConstructor', 'String()'],
        ['lengthConstructor', 'String(unsigned short)'],
        ['textConstructor', 'String(const char*)'],
        ['copyConstructor', 'String(const String&)'],
        ['destructor', '~String()'],
        ['subscript', 'operator[]'],
        ['constSubscript', 'operator[] const'],
        ['assignment', 'operator='],
        ['append', 'operator+='],
        ['concatenation', 'operator+'],
    ];

    const numbers = new Intl.NumberFormat('en');
    const kRawFileName = 'output.txt';

    // Makes an element; `attributes` are set as attributes (className as the class), children
    // are nodes or strings, strings becoming text nodes.
    function element(tag, attributes = {}, ...children) {
        const node = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) {
            if (name === 'className') {
                node.className = value;
            } else {
                node.setAttribute(name, value);
            }
        }
        node.append(...children);
        return node;
    }

    // A number for reading, with its exact value kept machine-readable.
    function figure(value) {
        return element('data', {value: String(value)}, numbers.format(value));
    }

    function plural(count, one, many) {
        return count === 1 ? one : many;
    }

    const kNewline = 0x0a;
    // Output is UTF-8; bytes that are not show as U+FFFD (the raw view says so, and saves them).
    const utf8 = new TextDecoder('utf-8');

    // Up to `count` more lines of the output `bytes` from `start` (a last line without '\n'
    // counts as a line): {end, lines}, the offset just past them and how many there are. A line
    // ends at a byte '\n', which no UTF-8 sequence contains, so lines decode one by one.
    function takeLines(bytes, start, count) {
        let end = start;
        let lines = 0;
        while (lines < count && end < bytes.length) {
            const newline = bytes.indexOf(kNewline, end);
            end = newline < 0 ? bytes.length : newline + 1;
            ++lines;
        }
        return {end, lines};
    }

    function countLines(bytes) {
        return takeLines(bytes, 0, Infinity).lines;
    }

    // Each run's rendering checks it is still the latest before each frame's work.
    let currentRendering = 0;

    function nextFrame() {
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    }

    // Output (a statement's trace, or all of it) shown as text in blocks of lines: the first
    // lines on request, then all of them, appended over several frames. While it appends,
    // aria-busy is "true".
    class LinesView {
        constructor(bytes, label) {
            this.bytes = bytes;
            this.totalLines = countLines(bytes);
            this.shownLines = 0;
            this.shownUpTo = 0;
            this.rendering = currentRendering;
            this.node = element('div', {className: 'lines', 'aria-label': label, role: 'group'});
            if (this.totalLines > kFirstLines) {
                this.node.classList.add('long');
            }
            this.blocks = element('div', {className: 'blocks'});
            this.node.append(this.blocks);
            if (bytes.length === 0) {
                this.node.append(element('p', {className: 'quiet'}, 'No output.'));
            }
        }

        // Appends up to `count` lines as blocks; returns whether lines remain.
        appendLines(count) {
            let left = count;
            while (left > 0 && this.shownUpTo < this.bytes.length) {
                const {end, lines} = takeLines(this.bytes, this.shownUpTo, Math.min(left, kBlockLines));
                const block = element('pre', {className: 'block'}, utf8.decode(this.bytes.subarray(this.shownUpTo, end)));
                block.style.setProperty('--lines', String(lines));
                this.blocks.append(block);
                this.shownUpTo = end;
                this.shownLines += lines;
                left -= lines;
            }
            return this.shownUpTo < this.bytes.length;
        }

        showFirst() {
            if (this.appendLines(kFirstLines)) {
                this.showAllButton = element(
                    'button', {type: 'button', className: 'show-all'},
                    `Show all ${numbers.format(this.totalLines)} lines`);
                this.showAllButton.addEventListener('click', () => this.showAll());
                this.node.append(this.showAllButton);
            }
        }

        async showAll() {
            if (this.showingAll) {
                return;
            }
            this.showingAll = true;
            this.node.setAttribute('aria-busy', 'true');
            const progress = element('p', {className: 'quiet', role: 'status'});
            this.showAllButton?.replaceWith(progress);
            let more = true;
            while (more && this.rendering === currentRendering) {
                const frameStart = performance.now();
                while (more && performance.now() - frameStart < kFrameBudgetMs) {
                    more = this.appendLines(kBlockLines);
                }
                progress.textContent = `Showing ${numbers.format(Math.min(this.shownLines, this.totalLines))}` +
                    ` of ${numbers.format(this.totalLines)} lines…`;
                await nextFrame();
            }
            progress.remove();
            this.node.setAttribute('aria-busy', 'false');
        }
    }

    // The one-line cost of a statement: trace lines, the calls it made, its allocations.
    function costLine(cost) {
        const parts = [
            element('span', {className: 'cost-item', 'data-key': 'traceLines'}, figure(cost.traceLines),
                    plural(cost.traceLines, ' trace line', ' trace lines')),
        ];
        for (const [key, name] of kOperations) {
            const calls = cost.calls[key];
            if (calls > 0) {
                parts.push(element('span', {className: 'cost-item', 'data-key': key},
                                   element('code', {}, name), ' ×', figure(calls)));
            }
        }
        parts.push(element('span', {className: 'cost-item', 'data-key': 'allocations'}, figure(cost.allocations),
                           plural(cost.allocations, ' allocation', ' allocations')));
        parts.push(element('span', {className: 'cost-item', 'data-key': 'allocatedBytes'},
                           figure(cost.allocatedBytes), plural(cost.allocatedBytes, ' byte', ' bytes')));
        return element('span', {className: 'cost'}, ...parts);
    }

    // The rows of a cost table: [key, label, value of a cost].
    const kCostRows = [
        ['traceLines', 'Trace lines', (cost) => cost.traceLines],
        ...kOperations.map(([key, name]) => [key, element('code', {}, name), (cost) => cost.calls[key]]),
        ['allocations', 'Allocations (new[])', (cost) => cost.allocations],
        ['allocatedBytes', 'Bytes allocated', (cost) => cost.allocatedBytes],
    ];

    // A table of costs, one column per entry of `columns` ({heading, cost}), and, when asked,
    // the difference of the second column from the first.
    function costTable(caption, columns, withDifference) {
        const headings = [element('th', {scope: 'col'}, 'Cost'),
                          ...columns.map(({heading}) => element('th', {scope: 'col'}, heading))];
        if (withDifference) {
            headings.push(element('th', {scope: 'col'}, `${columns[1].heading} − ${columns[0].heading}`));
        }
        const rows = kCostRows.map(([key, label, valueOf]) => {
            const cells = columns.map(({cost}) => element('td', {'data-column': 'value'}, figure(valueOf(cost))));
            if (withDifference) {
                const difference = valueOf(columns[1].cost) - valueOf(columns[0].cost);
                const sign = difference > 0 ? '+' : '';
                cells.push(element('td', {'data-column': 'difference'},
                                   element('data', {value: String(difference)}, sign + numbers.format(difference))));
            }
            const labelCell = element('th', {scope: 'row'});
            labelCell.append(typeof label === 'string' ? label : label.cloneNode(true));
            return element('tr', {'data-key': key}, labelCell, ...cells);
        });
        return element('table', {className: 'costs'}, element('caption', {}, caption),
                       element('thead', {}, element('tr', {}, ...headings)), element('tbody', {}, ...rows));
    }

    function statementHeading(statement) {
        const where = element('span', {className: 'where'}, `line ${statement.line}`);
        if (statement.kind === 'script-end') {
            return [where, element('span', {className: 'source implicit'}, 'end of the script')];
        }
        if (statement.kind === 'block-end') {
            return [where, element('code', {className: 'source'}, statement.source),
                    element('span', {className: 'implicit'}, ' end of the block')];
        }
        return [where, element('code', {className: 'source'}, statement.source)];
    }

    // One statement: its line, source and cost always shown; its output under it, collapsible
    // and drawn the first time it opens.
    function statementItem(statement, output, index, openAtStart) {
        const details = element('details', {className: 'statement-details'});
        details.append(element('summary', {}, ...statementHeading(statement), costLine(statement.cost)));
        if (statement.orderNote) {
            details.append(element('p', {className: 'order-note', role: 'note'}, statement.orderNote));
        }
        let drawn = false;
        const draw = () => {
            if (details.open && !drawn) {
                drawn = true;
                const lines = new LinesView(output, `Trace of the statement on line ${statement.line}`);
                details.append(lines.node);
                lines.showFirst();
            }
        };
        details.addEventListener('toggle', draw);
        details.open = openAtStart;
        draw();
        return element('li', {className: `statement ${statement.kind}`, 'data-kind': statement.kind,
                              'data-index': String(index), 'data-line': String(statement.line)}, details);
    }

    // Appends the items of `statements` to `list` a few hundred at a time, so a script of many
    // statements does not hold the page either; statement i's output is raw[spans[2i],
    // spans[2i + 1]). Resolves to false if a newer run replaced this one.
    async function appendStatements(list, statements, raw, spans) {
        const rendering = currentRendering;
        let openLines = 0;
        for (let start = 0; start < statements.length; start += 300) {
            if (rendering !== currentRendering) {
                return false;
            }
            const items = statements.slice(start, start + 300).map((statement, offset) => {
                const lines = Math.min(statement.cost.traceLines, kFirstLines);
                const open = openLines + lines <= kOpenLinesBudget;
                if (open) {
                    openLines += lines;
                }
                const index = start + offset;
                const output = raw.subarray(spans[2 * index], spans[2 * index + 1]);
                return statementItem(statement, output, index, open);
            });
            list.append(...items);
            if (start + 300 < statements.length) {
                await nextFrame();
            }
        }
        return rendering === currentRendering;
    }

    // Saves `bytes` as the file `name`, as a download.
    function saveBytes(bytes, name) {
        const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        const link = element('a', {download: name, href: url, hidden: ''});
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60_000);
    }

    // The raw output: exactly the bytes the compiled program prints, to read, copy or save.
    // `utf8Checked` resolves to whether they are valid UTF-8.
    function rawSection(raw, utf8Checked) {
        const lines = new LinesView(raw, 'Raw output');
        const save = element('button', {type: 'button', 'data-file': kRawFileName}, 'Save the bytes');
        save.addEventListener('click', () => saveBytes(raw, kRawFileName));
        const copy = element('button', {type: 'button', className: 'copy'}, 'Copy');
        const copied = element('span', {className: 'quiet', role: 'status'});
        copy.addEventListener('click', async () => {
            copied.textContent = await copyText(utf8.decode(raw), lines.node) ? 'Copied.' :
                'Could not copy; select the text instead.';
        });
        const section = element(
            'section', {className: 'raw', 'aria-labelledby': 'raw-heading'},
            element('h2', {id: 'raw-heading'}, 'Raw output'),
            element('p', {className: 'help'}, 'What the compiled program prints, byte for byte (',
                    figure(raw.length), plural(raw.length, ' byte', ' bytes'), ').'),
            element('div', {className: 'controls'}, copy, save, copied));
        const encodingNote = element('p', {className: 'help encoding-note', hidden: ''},
                                     'The output is not valid UTF-8: the text below and a copy show � for the ' +
                                     'bytes that are not; “Save the bytes” keeps them exact.');
        utf8Checked.then((valid) => {
            encodingNote.hidden = valid;
            section.dataset.utf8 = String(valid);
        });
        section.append(encodingNote, lines.node);
        lines.showFirst();
        return section;
    }

    async function copyText(text, fallbackNode) {
        try {
            await navigator.clipboard.writeText(text);
            return true;
        } catch {
            const selection = window.getSelection();
            selection.selectAllChildren(fallbackNode);
            return document.execCommand('copy');
        }
    }

    // An error of the explorer: where it is, its message, and its full text as the program writes it.
    function diagnosticView(error, scriptName) {
        const where = `${scriptName ? `${scriptName}, line` : 'Line'} ${error.line}, column ${error.column}: `;
        return element(
            'div', {className: 'diagnostic', role: 'alert', 'data-line': String(error.line),
                    'data-column': String(error.column)},
            element('p', {}, element('strong', {}, where), element('span', {className: 'message'}, error.message)),
            element('pre', {className: 'diagnostic-text'}, error.text),
            element('p', {className: 'quiet'}, 'Nothing was run.'));
    }

    // A textarea with line numbers beside it, and a mark on the line of an error.
    class Editor {
        constructor(root) {
            this.textarea = root.querySelector('textarea');
            this.gutter = root.querySelector('.gutter');
            this.lineCount = 0;
            this.textarea.setAttribute('wrap', 'off');
            this.textarea.addEventListener('input', () => {
                this.clearError();
                this.number();
            });
            this.textarea.addEventListener('scroll', () => {
                this.gutter.scrollTop = this.textarea.scrollTop;
            });
            this.number();
        }

        get text() {
            return this.textarea.value;
        }

        set text(value) {
            this.textarea.value = value;
            this.clearError();
            this.number();
        }

        number() {
            const lines = this.textarea.value.split('\n').length;
            if (lines === this.lineCount) {
                return;
            }
            this.lineCount = lines;
            const numbersText = [];
            for (let line = 1; line <= lines; ++line) {
                numbersText.push(element('span', {}, String(line)), '\n');
            }
            this.gutter.replaceChildren(...numbersText);
        }

        // Marks `line` and puts the caret at `column` on it (both from 1, the column counted in
        // characters).
        showError(line, column, describedBy) {
            this.clearError();
            this.gutter.children[line - 1]?.classList.add('error');
            this.textarea.setAttribute('aria-invalid', 'true');
            this.textarea.setAttribute('aria-errormessage', describedBy);
            const lines = this.text.split('\n');
            const before = lines.slice(0, line - 1).reduce((length, text) => length + text.length + 1, 0);
            const within = [...(lines[line - 1] ?? '')].slice(0, column - 1).join('').length;
            const caret = Math.min(before + within, this.text.length);
            this.textarea.setSelectionRange(caret, caret);
        }

        clearError() {
            for (const mark of this.gutter.querySelectorAll('.error')) {
                mark.classList.remove('error');
            }
            this.textarea.removeAttribute('aria-invalid');
            this.textarea.removeAttribute('aria-errormessage');
        }
    }

    // The worker that runs the explorer, started again if it fails after it was ready (a worker
    // that cannot start at all is not retried).
    class Explorer {
        constructor(onState) {
            this.onState = onState;
            this.pending = new Map();
            this.nextId = 1;
            this.start();
        }

        start() {
            const url = URL.createObjectURL(new Blob([WORKER_SOURCE], {type: 'text/javascript'}));
            this.ready = false;
            try {
                this.worker = new Worker(url);
            } catch (error) {
                this.onState('unavailable', String(error));
                return;
            } finally {
                URL.revokeObjectURL(url);
            }
            this.worker.onmessage = ({data}) => this.receive(data);
            this.worker.onerror = (event) => this.fail(event.message || 'the explorer stopped');
        }

        receive(message) {
            if (message.kind === 'ready') {
                this.ready = true;
                this.onState('ready');
                return;
            }
            if (message.kind === 'failed') {
                this.fail(message.message);
                return;
            }
            const request = this.pending.get(message.id);
            if (message.kind === 'encoding') {
                this.pending.delete(message.id);
                request?.encodingChecked(message.utf8);
                return;
            }
            request?.resolve({result: message.result, raw: message.raw, spans: message.spans,
                              utf8: request.encoding});
        }

        fail(message) {
            this.worker.terminate();
            for (const request of this.pending.values()) {
                request.reject(new Error(message));
                request.encodingChecked(true);
            }
            this.pending.clear();
            if (this.ready) {
                this.onState('failed', message);
                this.start();
            } else {
                this.worker = null;
                this.onState('unavailable', message);
            }
        }

        // Runs `source` and resolves to {result, raw, spans, utf8}: the first three as the worker
        // sends them, and a promise of whether raw is valid UTF-8.
        explore(source, fileName, order) {
            const id = this.nextId++;
            if (!this.worker) {
                return Promise.reject(new Error('the explorer could not start in this browser'));
            }
            return new Promise((resolve, reject) => {
                const request = {resolve, reject};
                request.encoding = new Promise((checked) => {
                    request.encodingChecked = checked;
                });
                this.pending.set(id, request);
                this.worker.postMessage({id, source, fileName, order});
            });
        }
    }

    const status = document.getElementById('status');
    const kStateTexts = {
        ready: () => 'Ready.',
        failed: (message) => `The explorer stopped (${message}); it has been restarted.`,
        unavailable: (message) => `The explorer could not start: ${message}`,
    };
    const explorer = new Explorer((state, message) => {
        status.textContent = kStateTexts[state](message);
        document.body.dataset.explorer = state;
    });

    function chosenOrder() {
        return document.querySelector('input[name="order"]:checked').value;
    }

    function showFailure(container, error) {
        container.replaceChildren(element('div', {className: 'diagnostic', role: 'alert'},
                                          element('p', {}, `The run failed: ${error.message}`)));
    }

    // ---- One script

    const editor = new Editor(document.querySelector('#view-explore [data-editor]'));
    const result = document.getElementById('result');
    const examples = document.getElementById('examples');

    for (const [index, example] of EXAMPLES.entries()) {
        examples.append(element('option', {value: String(index)}, example.title));
    }
    examples.addEventListener('change', () => {
        editor.text = EXAMPLES[Number(examples.value)].source;
    });
    if (EXAMPLES.length > 0) {
        editor.text = EXAMPLES[0].source;
    }

    async function run() {
        const rendering = ++currentRendering;
        const started = performance.now();
        status.textContent = 'Running…';
        result.setAttribute('aria-busy', 'true');
        let outcome;
        try {
            outcome = await explorer.explore(editor.text, 'script', chosenOrder());
        } catch (error) {
            showFailure(result, error);
            status.textContent = 'The run failed.';
            result.setAttribute('aria-busy', 'false');
            return;
        }
        if (rendering !== currentRendering) {
            return;
        }
        const {result: explored, raw, spans, utf8} = outcome;
        if (explored.error) {
            const view = diagnosticView(explored.error, '');
            view.id = 'script-error';
            result.replaceChildren(view);
            editor.showError(explored.error.line, explored.error.column, view.id);
            status.textContent = `Error on line ${explored.error.line}: nothing was run.`;
            result.setAttribute('aria-busy', 'false');
            return;
        }
        editor.clearError();
        const list = element('ol', {className: 'statements'});
        const summary = element('section', {className: 'totals', 'aria-labelledby': 'totals-heading'},
                                element('h2', {id: 'totals-heading'}, 'Totals'),
                                costTable('Cost of the whole script', [{heading: 'Script', cost: explored.totals}], false));
        result.replaceChildren(
            element('h2', {}, 'Statements ',
                    element('span', {className: 'quiet'},
                            `(${explored.statements.length}, operands of + ${explored.order})`)),
            list, summary, rawSection(raw, utf8));
        const finished = await appendStatements(list, explored.statements, raw, spans);
        if (finished) {
            const elapsed = Math.round(performance.now() - started);
            status.textContent = `Ran ${explored.statements.length} ` +
                `${plural(explored.statements.length, 'statement', 'statements')}: ` +
                `${numbers.format(explored.totals.traceLines)} trace lines, in ${elapsed} ms.`;
            result.setAttribute('aria-busy', 'false');
        }
    }

    document.getElementById('run').addEventListener('click', run);

    // ---- Two scripts compared

    const [editorA, editorB] = [...document.querySelectorAll('#view-compare [data-editor]')].map(
        (root) => new Editor(root));
    const comparison = document.getElementById('comparison');
    editorA.text = 'String s1("aaa");\nString s2("bbb");\ns1 += s2;\n';
    editorB.text = 'String s1("aaa");\nString s2("bbb");\ns1 = s1 + s2;\n';

    function verdict(a, b) {
        const difference = b.traceLines - a.traceLines;
        if (difference === 0) {
            return 'A and B write as many trace lines.';
        }
        const more = difference > 0 ? 'B' : 'A';
        const less = difference > 0 ? 'A' : 'B';
        return `${more} writes ${numbers.format(Math.abs(difference))} more trace ` +
            `${plural(Math.abs(difference), 'line', 'lines')} than ${less}.`;
    }

    async function compare() {
        const rendering = ++currentRendering;
        status.textContent = 'Comparing…';
        const order = chosenOrder();
        let outcomes;
        try {
            outcomes = [await explorer.explore(editorA.text, 'A', order), await explorer.explore(editorB.text, 'B', order)];
        } catch (error) {
            showFailure(comparison, error);
            status.textContent = 'The comparison failed.';
            return;
        }
        if (rendering !== currentRendering) {
            return;
        }
        const errors = [];
        for (const [{result: explored}, side, name] of [[outcomes[0], editorA, 'Script A'],
                                                         [outcomes[1], editorB, 'Script B']]) {
            side.clearError();
            if (explored.error) {
                const view = diagnosticView(explored.error, name);
                view.id = `${side.textarea.id}-error`;
                side.showError(explored.error.line, explored.error.column, view.id);
                errors.push(view);
            }
        }
        if (errors.length > 0) {
            comparison.replaceChildren(...errors);
            status.textContent = 'Error: nothing was run.';
            return;
        }
        const [a, b] = outcomes.map(({result: explored}) => explored.totals);
        comparison.replaceChildren(
            element('h2', {}, 'Totals compared'),
            element('p', {className: 'verdict'}, verdict(a, b)),
            costTable(`Totals of A and B, operands of + ${order}`, [{heading: 'A', cost: a}, {heading: 'B', cost: b}],
                      true));
        status.textContent = 'Compared.';
    }

    document.getElementById('compare').addEventListener('click', compare);

    // ---- Views, keyboard

    const tabs = [...document.querySelectorAll('[role="tab"]')];

    function select(tab) {
        for (const other of tabs) {
            const chosen = other === tab;
            other.setAttribute('aria-selected', String(chosen));
            other.tabIndex = chosen ? 0 : -1;
            document.getElementById(other.getAttribute('aria-controls')).hidden = !chosen;
        }
    }

    for (const tab of tabs) {
        tab.addEventListener('click', () => select(tab));
        tab.addEventListener('keydown', (event) => {
            const step = {ArrowRight: 1, ArrowLeft: -1}[event.key];
            if (step) {
                const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
                select(next);
                next.focus();
                event.preventDefault();
            }
        });
    }

    document.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            if (document.getElementById('view-compare').hidden) {
                run();
            } else {
                compare();
            }
        }
    });
})();
