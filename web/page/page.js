// SPDX-License-Identifier: MIT
// The explorer's page: editors, the examples menu, the order switch, and the views of a run
// (statements with their costs and traces, totals, raw output) and of a comparison.
//
// Everything a script or its run contains reaches the document as text nodes (append with
// strings, textContent), never as markup. The explorer runs in a worker (see worker.js); traces
// are shown a block at a time, so a statement with hundreds of thousands of lines shows its cost
// at once and its lines as the reader asks for them, without stopping the page. A run's
// statements are listed a part at a time too, and the runs of a loop past its first iterations
// are folded into one entry, as string_explore's annotated view folds them, so a loop of
// thousands of passes lists a few of them.
//
// The names of the traced operations, of the kinds of statements, and the notes come from the
// explorer's JSON: the page keeps no table of its own.
//
// Bundled with the editor (editor.js) and CodeMirror into one script by web/tools/bundle.mjs,
// which writes before it EXAMPLES, [{name, title, source}] with the demonstration first,
// WORKER_SOURCE, the worker's whole script, and STYLE_NONCE, the nonce the page's policy gives
// the editor's style.

import {Editor} from './editor.js';

(() => {
    // Lines of a trace shown at first; the rest wait for "Show all".
    const kFirstLines = 1000;
    // Lines per block of a trace; the blocks of a long trace are not laid out off screen, so
    // that its first lines cost the layout of the few blocks in view, not of a thousand lines.
    const kBlockLines = 100;
    // Time one frame may spend appending blocks while showing a long trace.
    const kFrameBudgetMs = 12;
    // Lines opened at once over the statements of one part of a list; later ones start collapsed.
    const kOpenLinesBudget = 5000;
    // Entries of a list of statements drawn at first, and at each "Show more"; and per frame.
    const kListedEntries = 500;
    const kEntriesPerFrame = 100;

    // What the worker gives for each statement's run (see binding.cpp): five numbers, the
    // statement it ran (an index of the JSON's "statements"), its frame, its iteration, whether
    // it is folded (a loop around it is past its first iterations), and the index of its cost.
    const kRunFields = 5;
    const kRunStatement = 0;
    const kRunFrame = 1;
    const kRunIteration = 2;
    const kRunLater = 3;
    const kRunCost = 4;

    // What the worker gives for each String the run made (see binding.cpp): its kind, its label,
    // where it was declared, the operation that made an internal String, and the trace lines of its
    // construction and its destruction.
    const kObjectFields = 7;
    const kObjectKind = 0;
    const kObjectLabel = 1;
    const kObjectConstructed = 5;
    const kObjectDestroyed = 6;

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

    // The index of the last of the pairs (a, b) in `pairs` whose a is at most `value`, the pairs
    // being in order of a and the first one's a at most `value`.
    function lastPairUpTo(pairs, value) {
        let low = 0;
        let high = pairs.length / 2 - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (pairs[2 * middle] <= value) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    }

    // A run or a comparison, when its outcome arrives, checks that no newer one was asked for.
    let currentRendering = 0;

    function nextFrame() {
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    }

    // Resolves once the next frame is painted.
    function afterPaint() {
        return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    }

    // Output (a statement's trace, or all of it, of `lines` lines) shown as text in blocks of
    // lines: the first lines, then all of them on request, each appended over several frames.
    // While it appends, aria-busy is "true".
    class LinesView {
        constructor(bytes, lines, label) {
            this.bytes = bytes;
            this.totalLines = lines;
            this.shownLines = 0;
            this.shownUpTo = 0;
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
            return this.hasMore();
        }

        hasMore() {
            return this.shownUpTo < this.bytes.length;
        }

        // Shows the first kFirstLines lines, once the page around them is painted (a run's summary need
        // not wait for its traces), over as many frames as they take; then offers the rest.
        async showFirst() {
            this.node.setAttribute('aria-busy', 'true');
            await afterPaint();
            let more = this.hasMore();
            while (more && this.shownLines < kFirstLines && this.node.isConnected) {
                more = this.appendFor(kFrameBudgetMs, kFirstLines);
                if (more && this.shownLines < kFirstLines) {
                    await nextFrame();
                }
            }
            if (more) {
                this.showAllButton = element(
                    'button', {type: 'button', className: 'show-all'},
                    `Show all ${numbers.format(this.totalLines)} lines`);
                this.showAllButton.addEventListener('click', () => this.showAll());
                this.node.append(this.showAllButton);
            }
            this.node.setAttribute('aria-busy', 'false');
        }

        // Appends blocks for up to `budget` milliseconds, until `most` lines are shown; returns
        // whether lines remain.
        appendFor(budget, most) {
            const started = performance.now();
            let more = this.hasMore();
            while (more && this.shownLines < most && performance.now() - started < budget) {
                more = this.appendLines(Math.min(kBlockLines, most - this.shownLines));
            }
            return more;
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
            // Until every line is shown, or a newer run took this view off the page.
            while (more && this.node.isConnected) {
                more = this.appendFor(kFrameBudgetMs, Infinity);
                progress.textContent = `Showing ${numbers.format(Math.min(this.shownLines, this.totalLines))}` +
                    ` of ${numbers.format(this.totalLines)} lines…`;
                await nextFrame();
            }
            progress.remove();
            this.node.setAttribute('aria-busy', 'false');
        }
    }

    // ---- Who wrote each line

    // The kinds of the rows of a run's output.
    const kTraceRow = 1;
    const kPrintedRow = 2;

    // The rows of the output [begin, end) of a run, in order: each trace line (from the trace line
    // `firstLine` on), and each line of what `std::cout <<` printed, on its own even where it shares a
    // line of the output with a trace line ("sum=" before the trace of a + b). next() moves to the
    // next row and gives its kind, or 0 past the last; `begin`, `end` and, for a trace line, `line`
    // are then the row's. Printed pieces are found with Run.printed; every trace line ends with '\n'.
    class OutputRows {
        constructor(run, begin, end, firstLine) {
            this.run = run;
            this.at = begin;
            this.stop = end;
            this.nextLine = firstLine;
            this.piece = run.printedFrom(begin);
            this.begin = begin;
            this.end = begin;
            this.line = -1;
        }

        get done() {
            return this.at >= this.stop;
        }

        next() {
            const {raw, printed} = this.run;
            const pieces = printed.length / 2;
            while (this.piece < pieces && printed[2 * this.piece + 1] <= this.at) {
                ++this.piece;  // an empty piece, or one already passed
            }
            if (this.done) {
                return 0;
            }
            this.begin = this.at;
            const newline = raw.indexOf(kNewline, this.at);
            if (this.piece < pieces && printed[2 * this.piece] <= this.at) {
                const pieceEnd = printed[2 * this.piece + 1];
                this.end = newline >= 0 && newline < pieceEnd ? newline + 1 : pieceEnd;
                this.at = this.end;
                this.line = -1;
                return kPrintedRow;
            }
            // Every trace line ends with '\n'; were one not to, its row would end with the output,
            // so that the rows always come to an end.
            this.end = newline < 0 || newline >= this.stop ? this.stop : newline + 1;
            this.at = this.end;
            this.line = this.nextLine++;
            return kTraceRow;
        }
    }

    // The columns a terminal gives `text`: two for each wide character (CJK and the like), one for
    // each other.
    function terminalColumns(text) {
        let columns = 0;
        for (const character of text) {
            const code = character.codePointAt(0);
            const wide = (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
                (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
                (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
                (code >= 0xffe0 && code <= 0xffe6) || code >= 0x20000;
            columns += wide ? 2 : 1;
        }
        return columns;
    }

    // A statement's trace as rows: each trace line with the String it acted on and what it is in
    // English, each line of printed text marked apart with ">". The trace texts, the labels and the
    // glosses are aligned in columns within the statement. Pointing at a trace line (hovering it, or
    // focusing it: the trace is one stop of Tab, and the arrow keys, Home and End move within it)
    // tells `pointer` which line it is.
    class TraceView extends LinesView {
        constructor(run, index, label, pointer) {
            super(run.output(index), run.lines[index], label);
            this.run = run;
            this.pointer = pointer;
            this.rows = new OutputRows(run, run.spans[2 * index], run.spans[2 * index + 1], run.firstLines[index]);
            this.node.classList.add('trace');
            this.node.style.setProperty('--text-width', `${this.textWidth(index)}ch`);
            this.node.style.setProperty('--label-width', `${this.labelWidth(index)}ch`);
            this.node.addEventListener('pointerover', (event) => {
                const line = this.lineAt(event.target);
                if (line !== null) {
                    this.pointer.point(this.run, line, this.node);
                }
            });
            this.node.addEventListener('pointerleave', () => this.pointer.leave(this.node));
            this.node.addEventListener('focusin', (event) => {
                const line = this.lineAt(event.target);
                if (line !== null) {
                    this.pointer.focus(this.run, line, this.node);
                }
            });
            this.node.addEventListener('focusout', (event) => {
                if (!this.node.contains(event.relatedTarget)) {
                    this.pointer.blur(this.node);
                }
            });
            this.node.addEventListener('keydown', (event) => this.move(event));
        }

        // The widest trace text of the operations the run `index` called.
        textWidth(index) {
            const {calls} = this.run.cost(index);
            let widest = 0;
            this.run.operations.forEach(({key}, operation) => {
                if (calls[key] > 0) {
                    widest = Math.max(widest, terminalColumns(this.run.traceTexts[operation]));
                }
            });
            return widest;
        }

        // The widest label of the Strings the run `index` acted on, at most the widest that
        // string_explore pads labels to.
        labelWidth(index) {
            const run = this.run;
            const first = run.firstLines[index];
            const end = first + run.cost(index).traceLines;
            let widest = 0;
            for (let line = first; line < end && widest < run.labelColumn; ++line) {
                widest = Math.max(widest, run.labelColumns(run.objectField(run.objectOf(line), kObjectLabel)));
            }
            return Math.min(widest, run.labelColumn);
        }

        // The row the cursor `rows` is at. A trace line's text is its operation's, which is what the
        // output holds there, without decoding it again.
        rowElement(kind) {
            const run = this.run;
            if (kind === kPrintedRow) {
                return element('div', {className: 'row printed'}, element('span', {className: 'mark'}, '>'),
                               element('span', {className: 'text'},
                                       utf8.decode(run.raw.subarray(this.rows.begin, this.rows.end))));
            }
            const {line} = this.rows;
            const operation = run.operationIndexOf(line);
            const row = element('div', {className: 'row traced', 'data-line': String(line)},
                                element('span', {className: 'text'}, run.traceLineTexts[operation]),
                                element('span', {className: 'label'}, run.labelOf(run.objectOf(line))),
                                element('span', {className: 'gloss'}, run.operations[operation].gloss));
            // The first trace line is the trace's stop of Tab; the arrow keys move the focus on.
            if (!this.tabStop) {
                this.tabStop = row;
                row.tabIndex = 0;
            }
            return row;
        }

        appendLines(count) {
            let left = count;
            while (left > 0 && !this.rows.done) {
                const block = element('div', {className: 'block'});
                this.blocks.append(block);
                let lines = 0;
                for (let kind; lines < Math.min(left, kBlockLines) && (kind = this.rows.next());) {
                    block.append(this.rowElement(kind));
                    ++lines;
                }
                block.style.setProperty('--lines', String(lines));
                this.shownLines += lines;
                left -= lines;
            }
            return this.hasMore();
        }

        hasMore() {
            return !this.rows.done;
        }

        // The index of the trace line whose row holds `target`, or null.
        lineAt(target) {
            const row = target.closest?.('.row.traced');
            return row && this.node.contains(row) ? Number(row.dataset.line) : null;
        }

        // Moves the focus among the trace lines drawn: the arrow keys to the next or the previous,
        // Home and End to the first and the last.
        move(event) {
            const row = event.target.closest?.('.row.traced');
            if (!row) {
                return;
            }
            const rows = () => this.node.querySelectorAll('.row.traced');
            let to = null;
            if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
                const forward = event.key === 'ArrowDown';
                for (let at = row; at && !to;) {
                    at = forward ? at.nextElementSibling ?? at.parentElement.nextElementSibling?.firstElementChild :
                        at.previousElementSibling ?? at.parentElement.previousElementSibling?.lastElementChild;
                    to = at?.classList.contains('traced') ? at : null;
                }
            } else if (event.key === 'Home') {
                to = rows()[0];
            } else if (event.key === 'End') {
                const all = rows();
                to = all[all.length - 1];
            }
            if (to) {
                event.preventDefault();
                row.removeAttribute('tabindex');
                to.tabIndex = 0;
                this.tabStop = to;
                to.focus();
            }
        }
    }

    // What the reader points at in the run shown: a trace line, whose span is marked in the editor
    // (while it holds the script that ran) and whose String's lifeline is marked in the diagram.
    // Each view that points (a trace, the diagram) is its `owner`. A trace line that has the focus
    // is pointed at while the mouse points at nothing.
    class Pointer {
        constructor(editor) {
            this.editor = editor;
            this.diagram = null;
            this.owner = null;
            this.focused = null;
        }

        // Points at the trace line `line` of `run`, from the view `owner`.
        point(run, line, owner) {
            this.owner = owner;
            this.editor.showSpan(this.editor.text === run.script ? run.spanOf(line) : null);
            this.diagram?.mark(run, line);
        }

        // The trace line `line` of `run` took the focus, in the view `owner`.
        focus(run, line, owner) {
            this.focused = {run, line, owner};
            this.point(run, line, owner);
        }

        // The focus left the view `owner`.
        blur(owner) {
            if (this.focused?.owner === owner) {
                this.focused = null;
            }
            this.leave(owner);
        }

        // The mouse left the view `owner`.
        leave(owner) {
            if (owner !== this.owner) {
                return;
            }
            if (this.focused) {
                const {run, line, owner: focusedIn} = this.focused;
                this.point(run, line, focusedIn);
                return;
            }
            this.owner = null;
            this.editor.showSpan(null);
            this.diagram?.mark(null, -1);
        }

        // Forgets what a run that is no longer shown pointed at.
        reset() {
            this.owner = null;
            this.focused = null;
            this.diagram = null;
            this.editor.showSpan(null);
        }
    }

    const kSvg = 'http://www.w3.org/2000/svg';

    // What a heading says after the source of a run of each kind but a statement's.
    const kKindEndings = {
        'block-end': ' end of the block',
        'script-end': ' end of main',
        'before-main': ' before main',
        'after-main': ' destroyed after main returns',
    };

    // A statement's heading on one line, as the lifelines give it.
    function headingText(statement) {
        if (statement.kind === 'script-end' && statement.source === '') {
            return 'end of the script';
        }
        const ending = kKindEndings[statement.kind] ?? '';
        return `${statement.resumed ? 'back from the call: ' : ''}${statement.source.replace(/\s+/g, ' ')}${ending}`;
    }

    function svgElement(tag, attributes = {}, ...children) {
        const node = document.createElementNS(kSvg, tag);
        for (const [name, value] of Object.entries(attributes)) {
            node.setAttribute(name, String(value));
        }
        node.append(...children);
        return node;
    }

    // The kinds of the diagram's rows besides trace lines and printed lines.
    const kHeadingRow = 3;
    // The most pixels the diagram's scrolled area takes; a longer run scrolls that far, each pixel
    // then standing for more than a pixel of rows.
    const kMostScrolledPixels = 8_000_000;
    // About the width of a character of the code font, in em: the gutter of the lifelines holds
    // the trace lines' numbers and operations in columns of such characters.
    const kCharacterWidth = 0.62;
    // Long lists of names wait in a closed disclosure.
    const kNamesShownOpen = 50;

    // The run as lifelines, drawn as SVG: one lane per String, left to right in the order they were
    // made (a String may take the lane of a dead one of the same label, as a loop's temporaries do),
    // one row per trace line, time running down, each statement that wrote something heading its
    // rows and what it printed in rows marked ">". A String's lane holds a line from its
    // construction (a filled circle) to its destruction (a cross), and a ring on each other line of
    // it. Only the rows and the lanes in view are drawn, each time the reader scrolls, so that a run
    // of millions of lines takes the drawing of a screenful. The names of the lanes and the trace
    // lines' numbers and operations stay in view. Pointing at a trace line tells `pointer`.
    class LifelineDiagram {
        constructor(run, pointer) {
            this.run = run;
            this.pointer = pointer;
            this.pointedLine = -1;
            this.pointedObject = -1;
            this.layLanes();
            this.svg = svgElement('svg', {class: 'lifelines-drawing', role: 'img',
                                          'aria-label': `Lifelines of ${numbers.format(run.objectCount)} ` +
                                              `${plural(run.objectCount, 'String', 'Strings')} over ` +
                                              `${numbers.format(run.lineCount)} trace lines`});
            // The whole diagram's size, which the scroller scrolls over; the drawing stays in view in it.
            this.extent = element('div', {className: 'lifelines-extent'}, this.svg);
            this.scroller = element('div', {className: 'lifelines-view', tabindex: '0', role: 'region',
                                            'aria-label': 'Lifelines, scrolled'}, this.extent);
            this.node = element(
                'section', {className: 'lifelines', 'aria-labelledby': 'lifelines-heading',
                            'data-strings': String(run.objectCount), 'data-lanes': String(this.lanes.length)},
                element('h2', {id: 'lifelines-heading'}, 'Lifelines'),
                element('p', {className: 'help'}, 'One lane per String, in the order they were made; time runs ' +
                        'down, one row per trace line. ', this.legendMark('made', 'constructed'), ', ',
                        this.legendMark('called', 'called'), ', ', this.legendMark('ended', 'destroyed'),
                        '; the line between is the String alive. Point at a row, here or in a trace above, to see ' +
                        'its String and the code that wrote it.'),
                this.scroller, this.namesList());
            this.drawPending = false;
            // Its rows are laid out, and it is drawn, once it comes within a screen of the window: a
            // run's summary need not wait for the lifelines under it.
            this.nearWindow = false;
            new IntersectionObserver((entries, observer) => {
                if (entries.some(({isIntersecting}) => isIntersecting)) {
                    observer.disconnect();
                    this.nearWindow = true;
                    this.draw();
                    new ResizeObserver(() => this.redraw()).observe(this.scroller);
                }
            }, {rootMargin: '100% 0px'}).observe(this.scroller);
            this.scroller.addEventListener('scroll', () => this.redraw());
            this.scroller.addEventListener('pointermove', (event) => this.pointAt(event));
            this.scroller.addEventListener('pointerleave', () => this.pointer.leave(this.node));
        }

        // The rows: for each run that wrote something, a heading, then its trace lines and printed
        // lines; the row of each trace line, and the first and the last row of each String.
        layRows() {
            const run = this.run;
            const capacity = run.count + run.rawLines + run.printed.length / 2 + 1;
            this.rowKinds = new Uint8Array(capacity);
            this.rowValues = new Uint32Array(capacity);
            this.rowEnds = new Uint32Array(capacity);
            this.rowOfLine = new Uint32Array(run.lineCount);
            let rows = 0;
            for (let index = 0; index < run.count; ++index) {
                const begin = run.spans[2 * index];
                const end = run.spans[2 * index + 1];
                if (begin === end) {
                    continue;
                }
                this.rowKinds[rows] = kHeadingRow;
                this.rowValues[rows++] = index;
                const cursor = new OutputRows(run, begin, end, run.firstLines[index]);
                for (let kind; (kind = cursor.next()); ++rows) {
                    this.rowKinds[rows] = kind;
                    if (kind === kTraceRow) {
                        this.rowValues[rows] = cursor.line;
                        this.rowOfLine[cursor.line] = rows;
                    } else {
                        this.rowValues[rows] = cursor.begin;
                        this.rowEnds[rows] = cursor.end;
                    }
                }
            }
            this.rowCount = rows;
            const count = run.objectCount;
            this.firstRow = new Uint32Array(count);
            this.lastRow = new Uint32Array(count);
            for (let object = 0; object < count; ++object) {
                const destroyed = run.objectField(object, kObjectDestroyed);
                this.firstRow[object] = this.rowOfLine[run.objectField(object, kObjectConstructed)];
                this.lastRow[object] = destroyed < 0 ? rows - 1 : this.rowOfLine[destroyed];
            }
        }

        // The lanes: each String takes the first lane of its label whose String died before it was
        // made, or a new one.
        layLanes() {
            const run = this.run;
            const count = run.objectCount;
            this.laneOf = new Uint32Array(count);
            this.lanes = [];
            const lanesOfLabel = new Map();
            for (let object = 0; object < count; ++object) {
                const destroyed = run.objectField(object, kObjectDestroyed);
                const first = run.objectField(object, kObjectConstructed);
                const last = destroyed < 0 ? run.lineCount : destroyed;
                const label = run.objectField(object, kObjectLabel);
                let candidates = lanesOfLabel.get(label);
                if (!candidates) {
                    candidates = [];
                    lanesOfLabel.set(label, candidates);
                }
                let lane = candidates.find((at) => this.lanes[at].lastLine < first);
                if (lane === undefined) {
                    lane = this.lanes.length;
                    this.lanes.push({label, objects: [], lastLine: -1});
                    candidates.push(lane);
                }
                this.lanes[lane].objects.push(object);
                this.lanes[lane].lastLine = last;
                this.laneOf[object] = lane;
            }
            // The names of lanes whose labels are too long to head them: #1, #2, ... by label.
            this.longNames = new Map();
            for (const lane of this.lanes) {
                const text = run.labels[lane.label];
                if ([...text].length > run.shortLabel && !this.longNames.has(lane.label)) {
                    this.longNames.set(lane.label, `#${this.longNames.size + 1}`);
                }
            }
        }

        get longestLaneName() {
            this.longestName ??= this.lanes.reduce((longest, lane) => Math.max(longest, [...this.laneName(lane)].length), 0);
            return this.longestName;
        }

        laneName(lane) {
            return this.longNames.get(lane.label) ?? this.run.labels[lane.label];
        }

        legendMark(kind, words) {
            const size = 14;
            const drawing = svgElement('svg', {class: 'legend-mark', width: size, height: size,
                                               viewBox: `0 0 ${size} ${size}`, 'aria-hidden': 'true'},
                                       this.markShape(kind, size / 2, size / 2, size));
            return element('span', {className: 'legend-item'}, drawing, ` ${words}`);
        }

        // The list of the lanes numbered for their long labels.
        namesList() {
            if (this.longNames.size === 0) {
                return '';
            }
            const items = [...this.longNames].map(([label, name]) => element(
                'li', {}, element('span', {className: 'lane-name'}, name), ` ${this.run.labels[label]}`));
            const list = element('ul', {className: 'lane-names', 'aria-label': 'Lanes named by number'}, ...items);
            if (this.longNames.size <= kNamesShownOpen) {
                return list;
            }
            return element('details', {className: 'lane-names-more'},
                           element('summary', {}, `${numbers.format(this.longNames.size)} lanes named by number`), list);
        }

        // The sizes the diagram is drawn at, from the font's size, so that it grows with the page's.
        metrics() {
            const font = parseFloat(getComputedStyle(this.scroller).fontSize) || 16;
            const row = Math.round(font * 1.5);
            const laneCharacters = Math.max(this.run.shortLabel, this.longestLaneName) + 1;
            return {font, row, lane: Math.round(font * kCharacterWidth * laneCharacters),
                    gutter: Math.round(font * kCharacterWidth * 28),
                    header: Math.round(font * 2)};
        }

        // Draws again at the next frame (once, however often it is asked).
        redraw() {
            if (!this.drawPending) {
                this.drawPending = true;
                requestAnimationFrame(() => {
                    this.drawPending = false;
                    if (this.node.isConnected && this.nearWindow) {
                        this.draw();
                    }
                });
            }
        }

        // What is in view: the rows from `first` (drawn from `offset` pixels above the top of the
        // rows' area) and the lanes from `firstLane`, and how many fit.
        view(sizes) {
            const width = this.scroller.clientWidth;
            const height = this.scroller.clientHeight;
            const rowsHeight = this.rowCount * sizes.row;
            const scrolled = Math.min(rowsHeight, kMostScrolledPixels);
            const shownRows = Math.max(0, height - sizes.header);
            const scale = scrolled > shownRows ? Math.max(1, (rowsHeight - shownRows) / (scrolled - shownRows)) : 1;
            const top = this.scroller.scrollTop * scale;
            const first = Math.floor(top / sizes.row);
            const firstLane = Math.floor(this.scroller.scrollLeft / sizes.lane);
            return {width, height, scrolled, first, offset: top - first * sizes.row,
                    end: Math.min(this.rowCount, first + Math.ceil(shownRows / sizes.row) + 1),
                    firstLane, endLane: Math.min(this.lanes.length,
                                                 firstLane + Math.ceil((width - sizes.gutter) / sizes.lane) + 1),
                    laneOffset: this.scroller.scrollLeft - firstLane * sizes.lane};
        }

        // The mark of `kind` (made, called, ended) centred at (x, y), for a row `size` pixels high.
        markShape(kind, x, y, size) {
            const r = size * 0.28;
            if (kind === 'made') {
                return svgElement('circle', {class: 'mark made', cx: x, cy: y, r});
            }
            if (kind === 'ended') {
                return svgElement('path', {class: 'mark ended',
                                           d: `M${x - r} ${y - r}L${x + r} ${y + r}M${x - r} ${y + r}L${x + r} ${y - r}`});
            }
            return svgElement('circle', {class: 'mark called', cx: x, cy: y, r: r * 0.8});
        }

        draw() {
            if (!this.rowKinds) {
                this.layRows();
            }
            const sizes = this.metrics();
            const view = this.view(sizes);
            const lanesWidth = this.lanes.length * sizes.lane;
            this.extent.style.width = `${sizes.gutter + lanesWidth}px`;
            this.extent.style.height = `${sizes.header + view.scrolled}px`;
            const fullHeight = sizes.header + this.rowCount * sizes.row;
            this.scroller.style.height = `${Math.min(fullHeight + 20, Math.max(sizes.row * 8, innerHeight * 0.6))}px`;
            view.height = Math.min(view.height, sizes.header + view.scrolled);
            this.svg.setAttribute('width', view.width);
            this.svg.setAttribute('height', view.height);
            this.svg.setAttribute('viewBox', `0 0 ${view.width} ${view.height}`);
            const rowY = (row) => sizes.header + (row - view.first) * sizes.row - view.offset;
            const laneX = (lane) => sizes.gutter + (lane - view.firstLane) * sizes.lane - view.laneOffset + sizes.lane / 2;
            const rows = svgElement('g', {class: 'rows'});
            const lanes = svgElement('g', {class: 'lanes'});
            const marks = svgElement('g', {class: 'marks'});
            for (let lane = view.firstLane; lane < view.endLane; ++lane) {
                this.drawLane(lane, view, lanes, rowY, laneX(lane), sizes);
            }
            for (let row = view.first; row < view.end; ++row) {
                this.drawRow(row, rowY(row), sizes, view, rows, marks, laneX);
            }
            const lanesArea = svgElement('svg', {x: sizes.gutter, y: sizes.header, width: Math.max(0, view.width - sizes.gutter),
                                                 height: Math.max(0, view.height - sizes.header), overflow: 'hidden'});
            const shifted = svgElement('g', {transform: `translate(${-sizes.gutter} ${-sizes.header})`}, lanes, marks);
            lanesArea.append(shifted);
            this.svg.replaceChildren(rows, lanesArea, this.header(view, sizes, laneX));
        }

        // The lines of the Strings of `lane` alive in the rows in view.
        drawLane(lane, view, into, rowY, x, sizes) {
            const {objects} = this.lanes[lane];
            // The first of its Strings that is alive at or after the first row in view.
            let low = 0;
            let high = objects.length;
            while (low < high) {
                const middle = (low + high) >> 1;
                if (this.lastRow[objects[middle]] < view.first) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            for (let at = low; at < objects.length && this.firstRow[objects[at]] < view.end; ++at) {
                const object = objects[at];
                const current = object === this.pointedObject ? ' current' : '';
                const top = rowY(Math.max(this.firstRow[object], view.first - 1)) + sizes.row / 2;
                const bottom = rowY(Math.min(this.lastRow[object], view.end)) + sizes.row / 2;
                into.append(svgElement('line', {class: `life${current}`, x1: x, x2: x, y1: top, y2: bottom,
                                                'data-object': object}));
            }
        }

        drawRow(row, y, sizes, view, rows, marks, laneX) {
            const run = this.run;
            const kind = this.rowKinds[row];
            const value = this.rowValues[row];
            const textY = y + sizes.row * 0.7;
            if (kind === kHeadingRow) {
                const statement = run.statement(value);
                rows.append(svgElement('rect', {class: 'band heading', x: 0, y, width: view.width, height: sizes.row}),
                            svgElement('text', {class: 'heading', x: 4, y: textY},
                                       `line ${statement.line}: ${headingText(statement)}`));
                return;
            }
            if (kind === kPrintedRow) {
                const text = utf8.decode(run.raw.subarray(value, this.rowEnds[row])).replace(/\n$/, '');
                rows.append(svgElement('rect', {class: 'band printed', x: 0, y, width: view.width, height: sizes.row}),
                            svgElement('text', {class: 'printed', x: 4, y: textY}, `> ${text}`));
                return;
            }
            const object = run.objectOf(value);
            const pointed = value === this.pointedLine;
            if (pointed) {
                rows.append(svgElement('rect', {class: 'band pointed', x: 0, y, width: view.width, height: sizes.row}));
            }
            rows.append(svgElement('text', {class: 'number', x: sizes.font * kCharacterWidth * 7, y: textY, 'text-anchor': 'end'},
                                   numbers.format(value + 1)),
                        svgElement('text', {class: 'operation', x: sizes.font * kCharacterWidth * 8.5, y: textY},
                                   run.operationOf(value).name));
            const lane = this.laneOf[object];
            if (lane >= view.firstLane && lane < view.endLane) {
                const kindOfMark = run.objectField(object, kObjectConstructed) === value ? 'made' :
                    run.objectField(object, kObjectDestroyed) === value ? 'ended' : 'called';
                const drawn = this.markShape(kindOfMark, laneX(lane), y + sizes.row / 2, sizes.row);
                drawn.setAttribute('data-line', String(value));
                drawn.setAttribute('data-lane', String(lane));
                if (object === this.pointedObject) {
                    drawn.classList.add('current');
                }
                marks.append(drawn);
            }
        }

        // The names of the lanes in view and of the gutter's columns, over the rows.
        header(view, sizes, laneX) {
            const y = sizes.header * 0.65;
            const header = svgElement('g', {class: 'header'},
                                      svgElement('rect', {class: 'band header', x: 0, y: 0, width: view.width,
                                                          height: sizes.header}),
                                      svgElement('text', {class: 'column-name', x: sizes.font * kCharacterWidth * 7, y,
                                                          'text-anchor': 'end'}, 'trace'),
                                      svgElement('text', {class: 'column-name', x: sizes.font * kCharacterWidth * 8.5, y},
                                                 'operation'));
            const names = svgElement('svg', {x: sizes.gutter, y: 0, width: Math.max(0, view.width - sizes.gutter),
                                             height: sizes.header, overflow: 'hidden'});
            const shifted = svgElement('g', {transform: `translate(${-sizes.gutter} 0)`});
            const pointedLane = this.pointedObject >= 0 ? this.laneOf[this.pointedObject] : -1;
            for (let lane = view.firstLane; lane < view.endLane; ++lane) {
                const name = svgElement('text', {class: `lane-name${lane === pointedLane ? ' current' : ''}`,
                                                 x: laneX(lane), y, 'text-anchor': 'middle', 'data-lane': lane},
                                        svgElement('title', {}, this.run.labels[this.lanes[lane].label]),
                                        this.laneName(this.lanes[lane]));
                shifted.append(name);
            }
            names.append(shifted);
            header.append(names);
            return header;
        }

        pointAt(event) {
            const sizes = this.metrics();
            const box = this.svg.getBoundingClientRect();
            const y = event.clientY - box.top - sizes.header;
            if (y < 0) {
                return;
            }
            const view = this.view(sizes);
            const row = view.first + Math.floor((y + view.offset) / sizes.row);
            if (row < this.rowCount && this.rowKinds[row] === kTraceRow) {
                this.pointer.point(this.run, this.rowValues[row], this.node);
            }
        }

        // Marks the trace line `line` of `run` and its String's lane (none for another run, or -1).
        mark(run, line) {
            const mine = run === this.run && line >= 0;
            this.pointedLine = mine ? line : -1;
            this.pointedObject = mine ? this.run.objectOf(line) : -1;
            this.node.dataset.pointedObject = String(this.pointedObject);
            this.redraw();
        }
    }

    // One operation's name, as the explorer's JSON gives it.
    function operationName(operation) {
        return element('span', {className: 'operation'}, operation.name);
    }

    // The one-line cost of a statement: trace lines, the calls it made, its allocations.
    // `operations` is the JSON's table of the traced operations.
    function costLine(cost, operations) {
        const parts = [
            element('span', {className: 'cost-item', 'data-key': 'traceLines'}, figure(cost.traceLines),
                    plural(cost.traceLines, ' trace line', ' trace lines')),
        ];
        for (const operation of operations) {
            const calls = cost.calls[operation.key];
            if (calls > 0) {
                parts.push(element('span', {className: 'cost-item', 'data-key': operation.key},
                                   operationName(operation), ' ×', figure(calls)));
            }
        }
        const classCalls = classCallsIn(cost);
        for (const name of classCallNames([cost])) {
            parts.push(element('span', {className: 'cost-item', 'data-key': `class ${name}`},
                               name, ' ×', figure(classCalls[name])));
        }
        parts.push(element('span', {className: 'cost-item', 'data-key': 'allocations'}, figure(cost.allocations),
                           plural(cost.allocations, ' allocation', ' allocations')));
        parts.push(element('span', {className: 'cost-item', 'data-key': 'allocatedBytes'},
                           figure(cost.allocatedBytes), plural(cost.allocatedBytes, ' byte', ' bytes')));
        return element('span', {className: 'cost'}, ...parts);
    }

    // A cost's calls of the operations of the program's classes, by name ("Box copy constructor"):
    // a Run's sums hold them so, the JSON as a list of {calls, class, operation}, left out where
    // there are none.
    function classCallsIn(cost) {
        const calls = cost.classCalls ?? {};
        return Array.isArray(calls)
            ? Object.fromEntries(calls.map((made) => [`${made.class} ${made.operation}`, made.calls]))
            : calls;
    }

    // The operations of the program's classes that any of `costs` called, in order.
    function classCallNames(costs) {
        return [...new Set(costs.flatMap((cost) => Object.keys(classCallsIn(cost))))].sort();
    }

    // The rows of a cost table of `costs`: [key, label, value of a cost]. A cost's calls, as the
    // JSON writes them, name only the operations called.
    function costRows(operations, costs) {
        return [
            ['traceLines', () => 'Trace lines', (cost) => cost.traceLines],
            ...operations.map((operation) => [operation.key, () => operationName(operation),
                                              (cost) => cost.calls[operation.key] ?? 0]),
            ...classCallNames(costs).map((name) => [`class ${name}`, () => name,
                                                    (cost) => classCallsIn(cost)[name] ?? 0]),
            ['allocations', () => 'Allocations (new[])', (cost) => cost.allocations],
            ['allocatedBytes', () => 'Bytes allocated', (cost) => cost.allocatedBytes],
        ];
    }

    // A table of costs, one column per entry of `columns` ({heading, cost}), and, when asked,
    // the difference of the second column from the first.
    function costTable(caption, operations, columns, withDifference) {
        const headings = [element('th', {scope: 'col'}, 'Cost'),
                          ...columns.map(({heading}) => element('th', {scope: 'col'}, heading))];
        if (withDifference) {
            headings.push(element('th', {scope: 'col'}, `${columns[1].heading} − ${columns[0].heading}`));
        }
        const rows = costRows(operations, columns.map(({cost}) => cost)).map(([key, label, valueOf]) => {
            const cells = columns.map(({cost}) => element('td', {'data-column': 'value'}, figure(valueOf(cost))));
            if (withDifference) {
                const difference = valueOf(columns[1].cost) - valueOf(columns[0].cost);
                const sign = difference > 0 ? '+' : '';
                cells.push(element('td', {'data-column': 'difference'},
                                   element('data', {value: String(difference)}, sign + numbers.format(difference))));
            }
            return element('tr', {'data-key': key}, element('th', {scope: 'row'}, label()), ...cells);
        });
        return element('table', {className: 'costs'}, element('caption', {}, caption),
                       element('thead', {}, element('tr', {}, ...headings)), element('tbody', {}, ...rows));
    }

    // A run of a script as the worker gives it: the explorer's JSON (`result`), the raw bytes and
    // their number of lines, and for each statement's run, where its output is in them, its
    // number of lines, what it ran and what it cost.
    class Run {
        // `script` is the source that ran, in the order `result.order`.
        constructor(outcome, script) {
            const {result, raw, rawLines, spans, lines, runs, costs} = outcome;
            this.script = script;
            this.order = result.order;
            this.result = result;
            this.operations = result.operations;
            this.raw = raw;
            this.rawLines = rawLines;
            this.spans = spans;
            this.lines = lines;
            this.runs = runs;
            this.costs = costs;
            this.count = spans.length / 2;
            // The calls of the classes' operations, by run: [name, calls] pairs (see binding.cpp).
            this.classCalls = new Map();
            const classCalls = outcome.classCalls ?? [];
            for (let at = 0; at + 2 < classCalls.length; at += 3) {
                const run = classCalls[at];
                if (!this.classCalls.has(run)) {
                    this.classCalls.set(run, []);
                }
                this.classCalls.get(run).push([outcome.classCallNames[classCalls[at + 1]], classCalls[at + 2]]);
            }
            this.costFields = 3 + this.operations.length;
            // Who wrote each trace line (see binding.cpp).
            this.printed = outcome.printed;
            this.firstLines = outcome.firstLines;
            this.lineOperations = outcome.lineOperations;
            this.lineObjects = outcome.lineObjects;
            this.spanChanges = outcome.spanChanges;
            this.lineCount = this.lineObjects.length;
            this.sourceSpans = outcome.sourceSpans;
            this.objects = outcome.objects;
            this.labels = outcome.labels;
            this.kinds = outcome.kinds;
            this.traceTexts = outcome.traceTexts;
            this.traceLineTexts = this.traceTexts.map((text) => `${text}\n`);
            // Labels of up to shortLabel characters head their lane in the lifelines; longer ones are
            // numbered, #1, #2, and listed under them, as string_explore --lifelines does.
            this.labelColumn = outcome.labelColumn;
            this.shortLabel = outcome.shortLabel;
            this.objectCount = this.objects.length / kObjectFields;
        }

        // The String that wrote the trace line `line` (an index of the run's trace lines).
        objectOf(line) {
            return this.lineObjects[line];
        }

        objectField(object, field) {
            return this.objects[object * kObjectFields + field];
        }

        // The columns the label `label` (an index of `labels`) takes, found once.
        labelColumns(label) {
            this.labelWidths ??= new Int32Array(this.labels.length).fill(-1);
            if (this.labelWidths[label] < 0) {
                this.labelWidths[label] = terminalColumns(this.labels[label]);
            }
            return this.labelWidths[label];
        }

        // How the views name the String `object`: "s1", "temporary a + b (3:12)", ...
        labelOf(object) {
            return this.labels[this.objectField(object, kObjectLabel)];
        }

        kindOf(object) {
            return this.kinds[this.objectField(object, kObjectKind)];
        }

        // The operation (of the JSON's "operations") that wrote the trace line `line`.
        operationOf(line) {
            return this.operations[this.operationIndexOf(line)];
        }

        operationIndexOf(line) {
            return this.lineOperations[line];
        }

        // The span of the script whose evaluation wrote the trace line `line`.
        spanOf(line) {
            const at = 4 * this.spanChanges[2 * lastPairUpTo(this.spanChanges, line) + 1];
            const spans = this.sourceSpans;
            return {line: spans[at], column: spans[at + 1], endLine: spans[at + 2], endColumn: spans[at + 3]};
        }

        // The first of the printed pieces that ends after the offset `offset` of the raw output.
        printedFrom(offset) {
            let low = 0;
            let high = this.printed.length / 2;
            while (low < high) {
                const middle = (low + high) >> 1;
                if (this.printed[2 * middle + 1] <= offset) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            return low;
        }

        field(index, field) {
            return this.runs[index * kRunFields + field];
        }

        folded(index) {
            return this.field(index, kRunLater) === 1;
        }

        // The output of the run `index`.
        output(index) {
            return this.raw.subarray(this.spans[2 * index], this.spans[2 * index + 1]);
        }

        // What the runs [first, end) cost together, as the JSON writes a cost.
        cost(first, end = first + 1) {
            const sum = this.noCost();
            for (let index = first; index < end; ++index) {
                this.addCost(sum, index);
            }
            return sum;
        }

        noCost() {
            return {traceLines: 0, allocations: 0, allocatedBytes: 0,
                    calls: Object.fromEntries(this.operations.map(({key}) => [key, 0])), classCalls: {}};
        }

        // Adds the cost of the run `index` to `sum`.
        addCost(sum, index) {
            for (const [name, calls] of this.classCalls.get(index) ?? []) {
                sum.classCalls[name] = (sum.classCalls[name] ?? 0) + calls;
            }
            const at = this.field(index, kRunCost);
            if (at < 0) {
                return;
            }
            const base = at * this.costFields;
            sum.traceLines += this.costs[base];
            sum.allocations += this.costs[base + 1];
            sum.allocatedBytes += this.costs[base + 2];
            this.operations.forEach(({key}, operation) => {
                sum.calls[key] += this.costs[base + 3 + operation];
            });
        }

        // The source statements with all their runs, as string_explore's summary and comparison
        // list them: for each, its first run (an index), how often it ran (a return to it after a
        // call is no new run), whether any run's trace depends on the order, and their cost; in
        // the order of the source, those of one place in the order they first ran.
        sourceRows() {
            const rowOf = new Map();
            const rows = [];
            for (let index = 0; index < this.count; ++index) {
                const statement = this.source(index);
                let row = rowOf.get(statement.id);
                if (!row) {
                    row = {first: index, runs: 0, orderDependent: false, cost: this.noCost()};
                    rowOf.set(statement.id, row);
                    rows.push(row);
                }
                row.runs += statement.resumed ? 0 : 1;
                row.orderDependent ||= Boolean(statement.orderNote);
                this.addCost(row.cost, index);
            }
            const place = (row) => this.source(row.first);
            return rows.sort((a, b) => place(a).line - place(b).line || place(a).column - place(b).column);
        }

        // The statement the run `index` ran, in the JSON's words.
        source(index) {
            return this.result.statements[this.field(index, kRunStatement)];
        }

        // The run `index` as the JSON describes a statement's run (without its output).
        statement(index) {
            const frame = this.field(index, kRunFrame);
            const {function: name, calledFrom} = this.result.frames[frame];
            return {...this.source(index), frame, function: name, calledFrom: frame === 0 ? null : calledFrom,
                    iteration: this.field(index, kRunIteration), cost: this.cost(index)};
        }

        // The end of the entry that starts at the run `index`: the run itself, or, when `fold`
        // and the run is folded, every folded run that follows it.
        entryEnd(index, fold) {
            let end = index + 1;
            if (fold && this.folded(index)) {
                while (end < this.count && this.folded(end)) {
                    ++end;
                }
            }
            return end;
        }

        // Every run folded into entries: how many.
        foldedCount() {
            let count = 0;
            for (let index = 0; index < this.count; ++index) {
                count += this.folded(index) ? 1 : 0;
            }
            return count;
        }
    }

    function statementHeading(statement) {
        const parts = [element('span', {className: 'where'}, `line ${statement.line}`)];
        if (statement.resumed) {
            parts.push(element('span', {className: 'implicit resumed'}, 'back from the call: '));
        }
        if (statement.kind === 'script-end' && statement.source === '') {
            parts.push(element('span', {className: 'source implicit'}, 'end of the script'));
        } else {
            parts.push(element('code', {className: 'source'}, statement.source));
            if (kKindEndings[statement.kind] !== undefined) {
                parts.push(element('span', {className: 'implicit'}, kKindEndings[statement.kind]));
            }
        }
        const context = [];
        if (statement.frame !== 0) {
            context.push(`in ${statement.function}, called from line ${statement.calledFrom}`);
        }
        if (statement.iteration > 0) {
            context.push(`iteration ${statement.iteration}`);
        }
        if (context.length > 0) {
            parts.push(element('span', {className: 'context'}, context.join('; ')));
        }
        return parts;
    }

    // How the page names each order of the operands of +: in a sentence, and on a button.
    const kOrderWords = {
        'left-first': {sentence: 'left first, as clang\'s program does', short: 'left first'},
        'right-first': {sentence: 'right first, as g++\'s program does', short: 'right first'},
    };

    // The note of a statement whose trace depends on the order C++ leaves open, in the page's
    // words: which order ran, and a button that runs the other and sets the traces side by side.
    function orderNoteOf(run, index) {
        const other = run.order === 'left-first' ? 'right-first' : 'left-first';
        const button = element('button', {type: 'button', className: 'other-order'},
                               `Show the trace ${kOrderWords[other].short} beside it`);
        const note = element('div', {className: 'order-note', role: 'note'},
                             element('p', {}, 'C++ leaves to the compiler the order of the operands of + and of a ' +
                                     'call\'s arguments, and this statement\'s trace depends on it: it ran ' +
                                     `${kOrderWords[run.order].sentence}. The other order writes some of its lines in another ` +
                                     'place.'),
                             button);
        button.addEventListener('click', () => showOtherOrder(run, index, other, note, button));
        return note;
    }

    // The lines of `bytes`, the last one without its newline.
    function linesOf(bytes) {
        const text = utf8.decode(bytes);
        return (text.endsWith('\n') ? text.slice(0, -1) : text).split('\n');
    }

    // Runs the script of `run` in the order `other` and shows the trace of its run `index` beside
    // this one's, first lines first, each line that is not where it is in the other marked.
    async function showOtherOrder(run, index, other, note, button) {
        button.disabled = true;
        let outcome;
        try {
            outcome = await explorer.explore(run.script, 'script', other);
        } catch (error) {
            note.append(element('p', {}, `The other order could not run: ${error.message}`));
            return;
        }
        button.remove();
        const otherRun = outcome.result.error ? null : new Run(outcome);
        if (!otherRun || index >= otherRun.count || otherRun.source(index).id !== run.source(index).id) {
            note.append(element('p', {}, 'In the other order the script runs other statements: its traces cannot be ' +
                                'set side by side.'));
            return;
        }
        const sides = [linesOf(run.output(index)), linesOf(otherRun.output(index))];
        const shown = Math.min(Math.max(...sides.map((lines) => lines.length)), kFirstLines);
        const rows = [];
        let moved = 0;
        for (let at = 0; at < shown; ++at) {
            const differs = sides[0][at] !== sides[1][at];
            moved += differs ? 1 : 0;
            rows.push(element('tr', differs ? {className: 'moved', 'data-moved': 'true'} : {},
                              element('td', {className: 'mark'}, differs ? 'moved' : ''),
                              ...sides.map((lines) => element('td', {}, element('code', {}, lines[at] ?? '')))));
        }
        note.append(element('table', {className: 'orders'},
                            element('caption', {}, `${numbers.format(moved)} of the first ${numbers.format(shown)} ` +
                                    `${plural(shown, 'line', 'lines')} are not where the other order writes them`),
                            element('thead', {}, element('tr', {}, element('th', {scope: 'col'}, 'Moved?'),
                                                         element('th', {scope: 'col'}, `${run.order} (this run)`),
                                                         element('th', {scope: 'col'}, other))),
                            element('tbody', {}, ...rows)));
    }

    // One statement's run: its line, source, where it ran and its cost always shown; its notes
    // under them; its output under those, collapsible and drawn the first time it opens.
    function statementItem(run, index, openAtStart) {
        const statement = run.statement(index);
        const output = run.output(index);
        const details = element('details', {className: 'statement-details'});
        details.append(element('summary', {}, ...statementHeading(statement), costLine(statement.cost, run.operations)));
        if (statement.orderNote) {
            details.append(orderNoteOf(run, index));
        }
        for (const note of statement.notes ?? []) {
            details.append(element('p', {className: 'note', role: 'note'}, note));
        }
        let drawn = false;
        const draw = () => {
            if (details.open && !drawn) {
                drawn = true;
                const lines = new TraceView(run, index, `Trace of the statement on line ${statement.line}`, pointer);
                details.append(lines.node);
                lines.showFirst();
            }
        };
        details.addEventListener('toggle', draw);
        details.open = openAtStart;
        draw();
        return element('li', {
            className: `statement ${statement.kind}`, 'data-kind': statement.kind, 'data-index': String(index),
            'data-line': String(statement.line), 'data-frame': String(statement.frame),
            'data-function': statement.function, 'data-iteration': String(statement.iteration),
            'data-resumed': String(statement.resumed),
        }, details);
    }

    // The runs [first, end), all in later iterations of loops, as one entry: how many, from
    // where, and what they cost together; opened, it lists them.
    function foldedItem(run, first, end) {
        const count = end - first;
        const line = run.source(first).line;
        const details = element('details', {className: 'statement-details'});
        details.append(element('summary', {},
                               element('span', {className: 'folded-runs'},
                                       figure(count), ` more ${plural(count, 'statement run', 'statement runs')}` +
                                           ` in later iterations, folded (from line ${line})`),
                               costLine(run.cost(first, end), run.operations)));
        let listed = false;
        details.addEventListener('toggle', () => {
            if (details.open && !listed) {
                listed = true;
                const list = new RunList(run, first, end, false, `The ${count} folded statement runs`);
                details.append(list.node);
                list.showMore();
            }
        });
        return element('li', {className: 'statement folded', 'data-kind': 'folded', 'data-index': String(first),
                              'data-runs': String(count), 'data-line': String(line)}, details);
    }

    // The runs [first, end) of `run` as a list drawn a part at a time: kListedEntries entries,
    // then a button for the next part; each part is appended over several frames, so a run of
    // many statements does not hold the page. With `fold`, the runs in later iterations of loops
    // make one entry each row of them. While a part is appended, aria-busy is "true".
    class RunList {
        constructor(run, first, end, fold, label) {
            this.run = run;
            this.next = first;
            this.end = end;
            this.fold = fold;
            this.list = element('ol', {className: 'statements', 'aria-label': label});
            this.node = element('div', {className: 'run-list'}, this.list);
        }

        // Appends the next part; resolves to false if the list left the page (a newer run
        // replaced it) before it was drawn.
        async showMore() {
            this.moreButton?.remove();
            this.node.setAttribute('aria-busy', 'true');
            let openLines = 0;
            for (let entries = 0; entries < kListedEntries && this.next < this.end;) {
                if (!this.node.isConnected) {
                    return false;
                }
                const items = [];
                for (let part = 0; part < kEntriesPerFrame && entries < kListedEntries && this.next < this.end;
                     ++part, ++entries) {
                    const entryEnd = this.run.entryEnd(this.next, this.fold);
                    if (this.fold && this.run.folded(this.next)) {
                        items.push(foldedItem(this.run, this.next, entryEnd));
                    } else {
                        const lines = Math.min(this.run.cost(this.next).traceLines, kFirstLines);
                        const output = this.run.output(this.next).length > 0;
                        const open = output && openLines + lines <= kOpenLinesBudget;
                        openLines += open ? lines : 0;
                        items.push(statementItem(this.run, this.next, open));
                    }
                    this.next = entryEnd;
                }
                this.list.append(...items);
                if (entries < kListedEntries && this.next < this.end) {
                    await nextFrame();
                }
            }
            if (this.next < this.end) {
                const left = this.end - this.next;
                this.moreButton = element('button', {type: 'button', className: 'show-more'},
                                          `Show more (${numbers.format(left)} ${plural(left, 'run', 'runs')} left)`);
                this.moreButton.addEventListener('click', () => this.showMore());
                this.node.append(this.moreButton);
            }
            this.node.setAttribute('aria-busy', 'false');
            return this.node.isConnected;
        }
    }

    // Search of a run's output (its trace lines and printed text) for a text: each match is shown
    // on its own, with the statement whose run wrote it and the lines around it, so that a trace
    // of hundreds of thousands of lines is searched without being drawn.
    const kMostMatches = 100_000;
    const kContextLines = 2;
    const utf8Encoder = new TextEncoder();

    class TraceSearch {
        constructor(run) {
            this.run = run;
            this.matches = [];
            this.current = -1;
            this.input = element('input', {type: 'search', id: 'find', autocomplete: 'off', spellcheck: 'false'});
            const previous = element('button', {type: 'button', className: 'find-previous'}, 'Previous');
            const next = element('button', {type: 'button', className: 'find-next'}, 'Next');
            this.status = element('span', {className: 'quiet find-status', role: 'status'});
            this.found = element('div', {className: 'found'});
            this.input.addEventListener('keydown', (event) => {
                if (event.key === 'Enter') {
                    event.preventDefault();
                    this.step(event.shiftKey ? -1 : 1);
                }
            });
            this.input.addEventListener('input', () => {
                this.query = null;
            });
            previous.addEventListener('click', () => this.step(-1));
            next.addEventListener('click', () => this.step(1));
            this.node = element('section', {className: 'find', role: 'search', 'aria-label': 'Find in the trace'},
                                element('label', {for: 'find'}, 'Find in the trace'), ' ', this.input, ' ',
                                previous, ' ', next, ' ', this.status, this.found);
        }

        // The offsets in the output where `query` begins, at most kMostMatches of them.
        static offsetsOf(bytes, query) {
            const offsets = [];
            const needle = utf8Encoder.encode(query);
            if (needle.length === 0) {
                return offsets;
            }
            for (let at = bytes.indexOf(needle[0]); at >= 0 && offsets.length < kMostMatches;
                 at = bytes.indexOf(needle[0], at + 1)) {
                let whole = at + needle.length <= bytes.length;
                for (let i = 1; whole && i < needle.length; ++i) {
                    whole = bytes[at + i] === needle[i];
                }
                if (whole) {
                    offsets.push(at);
                }
            }
            return offsets;
        }

        // Moves to the next match (`direction` 1) or the previous (-1), searching first if the
        // query changed; from the start, the previous match is the last.
        step(direction) {
            if (this.query !== this.input.value) {
                this.query = this.input.value;
                this.matches = TraceSearch.offsetsOf(this.run.raw, this.query);
                this.current = direction > 0 ? -1 : 0;
            }
            if (this.matches.length === 0) {
                this.status.textContent = this.query === '' ? '' : 'Not found.';
                this.found.replaceChildren();
                return;
            }
            this.current = (this.current + direction + this.matches.length) % this.matches.length;
            this.show(this.matches[this.current]);
            const most = this.matches.length === kMostMatches ? ' (the first)' : '';
            this.status.textContent = `Match ${numbers.format(this.current + 1)} of ` +
                `${numbers.format(this.matches.length)}${most}.`;
        }

        // The run whose output holds the byte at `offset`.
        runAt(offset) {
            let low = lastPairUpTo(this.run.spans, offset);
            while (this.run.spans[2 * low + 1] <= offset) {
                ++low;  // runs that wrote nothing begin where the next does
            }
            return low;
        }

        show(offset) {
            const bytes = this.run.raw;
            const index = this.runAt(offset);
            const begin = this.run.spans[2 * index];
            const end = this.run.spans[2 * index + 1];
            let line = 1;
            for (let at = bytes.indexOf(kNewline, begin); at >= 0 && at < offset; at = bytes.indexOf(kNewline, at + 1)) {
                ++line;
            }
            // The match's line with up to kContextLines lines before and after it, within the run.
            let from = offset;
            let before = 0;
            for (; from > begin; --from) {
                if (bytes[from - 1] === kNewline) {
                    if (before === kContextLines) {
                        break;
                    }
                    ++before;
                }
            }
            let to = offset;
            for (let after = 0; to < end; ++to) {
                if (bytes[to] === kNewline) {
                    if (after === kContextLines) {
                        break;
                    }
                    ++after;
                }
            }
            const firstLine = line - before;
            const context = linesOf(bytes.subarray(from, to)).map((text, at) => element(
                'li', firstLine + at === line ? {className: 'match', 'aria-current': 'true'} : {},
                element('code', {}, text)));
            const statement = this.run.statement(index);
            this.found.replaceChildren(
                element('p', {}, ...statementHeading(statement), ` — line ${numbers.format(line)} of its trace, of `,
                        figure(statement.cost.traceLines), ' trace lines'),
                element('ol', {className: 'found-lines', start: String(firstLine)}, ...context));
            this.found.dataset.run = String(index);
            this.found.dataset.line = String(line);
        }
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

    // The raw output: exactly the bytes the compiled program prints (`rawLines` lines), to read,
    // copy or save. `validUtf8` says whether they are valid UTF-8.
    // What new made and nothing deleted, one note each, or nothing where there is none.
    function leakSection(notes) {
        if (!notes || notes.length === 0) {
            return [];
        }
        return [element('section', {className: 'leaks', 'aria-labelledby': 'leaks-heading'},
                        element('h2', {id: 'leaks-heading'}, 'Never deleted'),
                        ...notes.map((note) => element('p', {className: 'note', role: 'note'}, note)))];
    }

    function rawSection(raw, rawLines, validUtf8) {
        const lines = new LinesView(raw, rawLines, 'Raw output');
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
        section.dataset.utf8 = String(validUtf8);
        const encodingNote = element('p', {className: 'help encoding-note'},
                                     'The output is not valid UTF-8: the text below and a copy show � for the ' +
                                     'bytes that are not; “Save the bytes” keeps them exact.');
        encodingNote.hidden = validUtf8;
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

    // The refusals of a script, the JSON's "errors": each where it is, with its message and its
    // full text as the program writes it. Each place is a button that puts the caret of
    // `editor` there.
    function diagnosticsView(explored, scriptName, editor) {
        const errors = explored.errors ?? [explored.error];
        const items = errors.map((error) => {
            const where = element('button', {type: 'button', className: 'where'},
                                  `${scriptName ? `${scriptName}, line` : 'Line'} ${error.line}, column ${error.column}`);
            where.addEventListener('click', () => editor.moveTo(error.line, error.column));
            return element('li', {className: 'diagnostic', 'data-line': String(error.line),
                                  'data-column': String(error.column)},
                           element('p', {}, where, ': ', element('span', {className: 'message'}, error.message)),
                           element('pre', {className: 'diagnostic-text'}, error.text));
        });
        return element('div', {className: 'diagnostics', role: 'alert'},
                       element('p', {className: 'refusal'},
                               `${scriptName || 'The script'} was refused: ${errors.length} ` +
                                   `${plural(errors.length, 'error', 'errors')}. Nothing of its run is shown.`),
                       element('ol', {}, ...items));
    }

    // Where `text` holds half of a UTF-16 surrogate pair without its other half ({line, column},
    // the column counted in characters as the explorer counts it), or null. Such a half is no
    // character: it has no UTF-8 form, and the explorer would be given some other text than the
    // editor shows.
    function loneSurrogate(text) {
        let line = 1;
        let column = 1;
        for (let at = 0; at < text.length; ++at) {
            const unit = text.charCodeAt(at);
            const high = unit >= 0xd800 && unit <= 0xdbff;
            const low = unit >= 0xdc00 && unit <= 0xdfff;
            if (high && at + 1 < text.length && text.charCodeAt(at + 1) >= 0xdc00 && text.charCodeAt(at + 1) <= 0xdfff) {
                ++at;
            } else if (high || low) {
                return {line, column};
            }
            if (unit === kNewline) {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return null;
    }

    // The refusal of a script holding a lone surrogate, in the shape of the explorer's JSON.
    function loneSurrogateRefusal({line, column}, fileName) {
        const message = 'this is half of a UTF-16 surrogate pair without its other half: it is no ' +
            'character and has no UTF-8 form, so the script cannot be run; delete it';
        const error = {file: fileName, line, column, message,
                       text: `${fileName}:${line}:${column}: error: ${message}`};
        return {error, errors: [error]};
    }

    // Why a run failed, when the worker stopped under it.
    class RunFailure extends Error {
        constructor(message, exhausted) {
            super(message);
            this.exhausted = exhausted;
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
            this.worker.onerror = (event) => this.fail(event.message || 'the explorer stopped', false);
        }

        receive(message) {
            if (message.kind === 'ready') {
                this.ready = true;
                this.onState('ready');
                return;
            }
            if (message.kind === 'failed') {
                this.fail(message.message, message.exhausted);
                return;
            }
            const request = this.pending.get(message.id);
            this.pending.delete(message.id);
            const {kind, id, ...outcome} = message;
            request?.resolve(outcome);
        }

        // Discards the worker, whose module may be left in any state, and starts another.
        fail(message, exhausted) {
            this.worker.terminate();
            for (const request of this.pending.values()) {
                request.reject(new RunFailure(message, exhausted));
            }
            this.pending.clear();
            if (this.ready) {
                this.onState(exhausted ? 'exhausted' : 'failed', message);
                this.start();
            } else {
                this.worker = null;
                this.onState('unavailable', message);
            }
        }

        // Runs `source` and resolves to its outcome as the worker sends it (without its kind and id).
        explore(source, fileName, order) {
            const id = this.nextId++;
            if (!this.worker) {
                return Promise.reject(new Error('the explorer could not start in this browser'));
            }
            return new Promise((resolve, reject) => {
                this.pending.set(id, {resolve, reject});
                this.worker.postMessage({id, source, fileName, order});
            });
        }
    }

    const status = document.getElementById('status');
    const kStateTexts = {
        ready: () => 'Ready.',
        failed: (message) => `The explorer stopped (${message}); it has been restarted.`,
        exhausted: () => 'The explorer ran out of stack; it has been restarted.',
        unavailable: (message) => `The explorer could not start: ${message}`,
    };
    const explorer = new Explorer((state, message) => {
        status.textContent = kStateTexts[state](message);
        document.body.dataset.explorer = state === 'exhausted' ? 'failed' : state;
    });

    function chosenOrder() {
        return document.querySelector('input[name="order"]:checked').value;
    }

    function showFailure(container, error) {
        const text = error.exhausted ?
            'The run needed more stack than this browser gives the explorer: the script nests calls, and ' +
                'blocks and expressions around them, too deeply to be followed here: nest fewer of them. ' +
                'Nothing of its run is shown.' :
            `The run failed: ${error.message}`;
        container.replaceChildren(element('div', {className: 'diagnostics failure', role: 'alert'},
                                          element('p', {}, text)));
    }

    // ---- One script

    // The editor in `frame`, holding `text`, whose text gets the id in its data-editor, labelled by
    // the element with that id and "-label", and described by those in its data-described-by.
    function editorIn(frame, text) {
        const id = frame.dataset.editor;
        return new Editor(frame, {id, text, labelledBy: `${id}-label`, describedBy: frame.dataset.describedBy,
                                  nonce: STYLE_NONCE});
    }

    const editor = editorIn(document.querySelector('#view-explore [data-editor]'), EXAMPLES[0]?.source ?? '');
    editor.made();
    const result = document.getElementById('result');
    const pointer = new Pointer(editor);
    const examples = document.getElementById('examples');

    // The menu's entry for a script that is none of the examples (edited, or from a link).
    const kOwnScript = 'own';
    for (const [index, example] of EXAMPLES.entries()) {
        examples.append(element('option', {value: String(index), 'data-name': example.name}, example.title));
    }
    examples.append(element('option', {value: kOwnScript, disabled: ''}, 'Your own script'));

    // Shows in the menu which example the editor holds, or that it holds none of them.
    function showExampleInMenu() {
        const index = EXAMPLES.findIndex(({source}) => source === editor.text);
        examples.value = index < 0 ? kOwnScript : String(index);
    }

    examples.addEventListener('change', () => {
        if (examples.value === kOwnScript) {
            return;
        }
        editor.text = EXAMPLES[Number(examples.value)].source;
        scriptChanged(result);
    });
    if (EXAMPLES.length > 0) {
        examples.value = '0';
    }

    // After the script or the order changed, a result on the page is another run's. A change of
    // the order runs the shown script again at once (see the order switch below); a change of the
    // script only marks the result as stale, as running at each keystroke would show the
    // refusals of every half-typed line.
    function markStale(container, why) {
        if (container.childElementCount > 0 && !container.querySelector('.stale-note')) {
            container.classList.add('stale');
            container.prepend(element('p', {className: 'stale-note', role: 'status'},
                                      `${why} since this run: run it again to see what it does now.`));
        }
    }

    function scriptChanged(container) {
        markStale(container, 'The script has changed');
        keepState();
    }

    editor.onEdit = () => {
        showExampleInMenu();
        scriptChanged(result);
    };

    // Brings `node` into view if it is outside the window.
    function bringIntoView(node) {
        const box = node?.getBoundingClientRect();
        if (box && (box.top >= window.innerHeight || box.bottom <= 0)) {
            node.scrollIntoView({block: 'start'});
        }
    }

    // The refusal `explored` (the explorer's JSON, or the page's own) of `side`'s script, marked in
    // that editor.
    function showRefusal(explored, side, name) {
        const view = diagnosticsView(explored, name, side);
        view.id = `${side.id}-error`;
        side.showErrors(explored.errors ?? [explored.error], view.id);
        return view;
    }

    async function run() {
        const rendering = ++currentRendering;
        const started = performance.now();
        status.textContent = 'Running…';
        result.setAttribute('aria-busy', 'true');
        result.classList.remove('stale');
        const lone = loneSurrogate(editor.text);
        if (lone) {
            showScriptRefusal(loneSurrogateRefusal(lone, 'script'));
            return;
        }
        const script = editor.text;
        let outcome;
        try {
            outcome = await explorer.explore(script, 'script', chosenOrder());
        } catch (error) {
            if (rendering === currentRendering) {
                showFailure(result, error);
                status.textContent = error.exhausted ? 'The run ran out of stack: nothing is shown.' : 'The run failed.';
                result.setAttribute('aria-busy', 'false');
            }
            return;
        }
        if (rendering !== currentRendering) {
            return;
        }
        const explored = outcome.result;
        if (explored.error) {
            showScriptRefusal(explored);
            return;
        }
        editor.clearErrors();
        pointer.reset();
        const ran = new Run(outcome, script);
        const diagram = new LifelineDiagram(ran, pointer);
        pointer.diagram = diagram;
        const folded = ran.foldedCount();
        const list = new RunList(ran, 0, ran.count, true, 'Statements');
        const summary = element('section', {className: 'totals', 'aria-labelledby': 'totals-heading'},
                                // Its paint is what the page's benchmark times a run to.
                                element('h2', {id: 'totals-heading', elementtiming: 'totals'}, 'Totals'),
                                costTable('Cost of the whole script', ran.operations,
                                          [{heading: 'Script', cost: explored.totals}], false));
        result.replaceChildren(
            element('h2', {}, 'Statements ',
                    element('span', {className: 'quiet'},
                            `(${numbers.format(ran.count)} ${plural(ran.count, 'run', 'runs')}` +
                                (folded > 0 ? `, ${numbers.format(folded)} in later iterations folded` : '') +
                                `, operands of + ${explored.order})`)),
            new TraceSearch(ran).node, list.node, ...leakSection(outcome.leakNotes), diagram.node, summary,
            rawSection(ran.raw, ran.rawLines, outcome.utf8));
        bringIntoView(result);
        const finished = await list.showMore();
        if (finished) {
            const elapsed = Math.round(performance.now() - started);
            status.textContent = `Ran ${numbers.format(ran.count)} ${plural(ran.count, 'statement', 'statements')}: ` +
                `${numbers.format(explored.totals.traceLines)} trace lines, in ${elapsed} ms.`;
            result.setAttribute('aria-busy', 'false');
        }
    }

    function showScriptRefusal(explored) {
        const view = showRefusal(explored, editor, '');
        result.replaceChildren(view);
        const errors = explored.errors ?? [explored.error];
        status.textContent = `${errors.length} ${plural(errors.length, 'error', 'errors')}, the first on line ` +
            `${errors[0].line}: nothing of the run is shown.`;
        result.setAttribute('aria-busy', 'false');
        bringIntoView(view);
    }

    document.getElementById('run').addEventListener('click', run);

    // ---- Two scripts compared

    const kComparedAtFirst = ['String s1("aaa");\nString s2("bbb");\ns1 += s2;\n',
                              'String s1("aaa");\nString s2("bbb");\ns1 = s1 + s2;\n'];
    const [editorA, editorB] = [...document.querySelectorAll('#view-compare [data-editor]')].map(
        (frame, side) => editorIn(frame, kComparedAtFirst[side]));
    const comparison = document.getElementById('comparison');

    // The source statements of two runs side by side, row by row as string_explore --compare
    // lists them: each side's line (with * where the order matters), statement, trace lines,
    // allocations and bytes.
    function comparedStatements(runs, names) {
        const sides = runs.map((ran) => ran.sourceRows());
        const headings = names.flatMap((name) => [
            element('th', {scope: 'col'}, `${name}: line`), element('th', {scope: 'col'}, 'statement'),
            element('th', {scope: 'col'}, 'trace lines'), element('th', {scope: 'col'}, 'allocations'),
            element('th', {scope: 'col'}, 'bytes')]);
        const cellsOf = (ran, row, side) => {
            if (!row) {
                return [0, 1, 2, 3, 4].map(() => element('td', {'data-side': side}));
            }
            const statement = ran.source(row.first);
            const source = statement.kind === 'script-end' && statement.source === '' ? 'end of the script' :
                statement.source;
            return [
                element('td', {'data-side': side, 'data-column': 'line'}, `${statement.line}${row.orderDependent ? '*' : ''}`),
                element('td', {'data-side': side, 'data-column': 'statement'}, element('code', {}, source)),
                ...[row.cost.traceLines, row.cost.allocations, row.cost.allocatedBytes].map(
                    (value) => element('td', {'data-side': side, 'data-column': 'value'}, figure(value))),
            ];
        };
        const count = Math.max(...sides.map((rows) => rows.length));
        const rows = [];
        for (let at = 0; at < count; ++at) {
            rows.push(element('tr', {}, ...cellsOf(runs[0], sides[0][at], 'A'), ...cellsOf(runs[1], sides[1][at], 'B')));
        }
        return element('table', {className: 'compared-statements'},
                       element('caption', {}, 'Each statement of A and B, side by side: trace lines, allocations ' +
                               'and bytes of all its runs (* where the order of the operands of + changes its trace)'),
                       element('thead', {}, element('tr', {}, ...headings)), element('tbody', {}, ...rows));
    }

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
        comparison.classList.remove('stale');
        const order = chosenOrder();
        const lone = [[editorA, 'A'], [editorB, 'B']].map(([side, name]) => {
            const at = loneSurrogate(side.text);
            return at && showRefusal(loneSurrogateRefusal(at, name), side, `Script ${name}`);
        }).filter(Boolean);
        if (lone.length > 0) {
            comparison.replaceChildren(...lone);
            status.textContent = 'Refused: nothing is compared.';
            bringIntoView(comparison);
            return;
        }
        let outcomes;
        try {
            outcomes = [await explorer.explore(editorA.text, 'A', order), await explorer.explore(editorB.text, 'B', order)];
        } catch (error) {
            if (rendering === currentRendering) {
                showFailure(comparison, error);
                status.textContent = 'The comparison failed.';
            }
            return;
        }
        if (rendering !== currentRendering) {
            return;
        }
        const refusals = [];
        for (const [{result: explored}, side, name] of [[outcomes[0], editorA, 'Script A'],
                                                         [outcomes[1], editorB, 'Script B']]) {
            side.clearErrors();
            if (explored.error) {
                refusals.push(showRefusal(explored, side, name));
            }
        }
        if (refusals.length > 0) {
            comparison.replaceChildren(...refusals);
            status.textContent = 'Refused: nothing is compared.';
            bringIntoView(comparison);
            return;
        }
        const [a, b] = outcomes.map(({result: explored}) => explored.totals);
        comparison.replaceChildren(
            element('h2', {}, 'Totals compared'),
            element('p', {className: 'verdict'}, verdict(a, b)),
            costTable(`Totals of A and B, operands of + ${order}`, outcomes[0].result.operations,
                      [{heading: 'A', cost: a}, {heading: 'B', cost: b}], true),
            element('h2', {}, 'Statements compared'),
            element('div', {className: 'wide'}, comparedStatements(outcomes.map((outcome) => new Run(outcome)), ['A', 'B'])));
        status.textContent = 'Compared.';
        bringIntoView(comparison);
    }

    for (const side of [editorA, editorB]) {
        side.onEdit = () => scriptChanged(comparison);
    }

    document.getElementById('compare').addEventListener('click', compare);

    // ---- Views, keyboard

    const tabs = [...document.querySelectorAll('[role="tab"]')];
    // The editors of each view, made when it is first shown.
    const editorsOf = {'view-explore': [editor], 'view-compare': [editorA, editorB]};

    function select(tab) {
        for (const other of tabs) {
            const chosen = other === tab;
            other.setAttribute('aria-selected', String(chosen));
            other.tabIndex = chosen ? 0 : -1;
            const panel = other.getAttribute('aria-controls');
            document.getElementById(panel).hidden = !chosen;
            if (chosen) {
                editorsOf[panel].forEach((side) => side.made());
            }
        }
        keepState();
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

    // ---- The order switch

    for (const radio of document.querySelectorAll('input[name="order"]')) {
        radio.addEventListener('change', () => {
            keepState();
            const comparing = comparingShown();
            const [shown, hidden] = comparing ? [comparison, result] : [result, comparison];
            markStale(hidden, 'The order has changed');
            if (shown.childElementCount > 0) {
                (comparing ? compare : run)();
            }
        });
    }

    function comparingShown() {
        return !document.getElementById('view-compare').hidden;
    }

    function chooseOrderOnPage(order) {
        const radio = document.querySelector(`input[name="order"][value="${order}"]`);
        if (radio) {
            radio.checked = true;
        }
    }

    // ---- The address and the browser's storage keep what is shown
    //
    // The address's fragment is the shown view, its order and its script or scripts: "#v1." and
    // their JSON compressed (deflate-raw) in base64url, so a link opens the same run anywhere,
    // with no server. The browser's storage keeps both views' scripts, for a page opened again
    // without a link.

    const kLinkFormat = 1;
    const kStorageKey = 'traced-string-explorer';
    const notice = document.getElementById('notice');

    function showNotice(text) {
        notice.textContent = text;
        notice.hidden = false;
    }

    // What the page shows: for the link, the shown view only; for storage, everything.
    function pageState(everything) {
        const state = {view: comparingShown() ? 'compare' : 'one', order: chosenOrder()};
        if (everything || state.view === 'one') {
            state.script = editor.text;
        }
        if (everything || state.view === 'compare') {
            state.scripts = [editorA.text, editorB.text];
        }
        return state;
    }

    function applyState(state) {
        if (typeof state.script === 'string') {
            editor.text = state.script;
            showExampleInMenu();
        }
        if (Array.isArray(state.scripts) && state.scripts.length === 2 &&
            state.scripts.every((text) => typeof text === 'string')) {
            [editorA.text, editorB.text] = state.scripts;
        }
        chooseOrderOnPage(state.order);
        select(tabs.find((tab) => tab.id === (state.view === 'compare' ? 'tab-compare' : 'tab-explore')));
    }

    function toBase64Url(bytes) {
        let binary = '';
        for (let at = 0; at < bytes.length; at += 0x8000) {
            binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    }

    function fromBase64Url(text) {
        const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
        return Uint8Array.from(binary, (character) => character.charCodeAt(0));
    }

    async function transformed(bytes, transform) {
        return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer());
    }

    async function fragmentOf(state) {
        const json = new TextEncoder().encode(JSON.stringify(state));
        return `#v${kLinkFormat}.${toBase64Url(await transformed(json, new CompressionStream('deflate-raw')))}`;
    }

    // What the fragment `fragment` holds: {state}; {error} when this page cannot read it; or
    // null when it is no link of this page.
    async function stateOfFragment(fragment) {
        const link = /^#v(\d+)\.(.*)$/s.exec(fragment);
        if (!link) {
            return null;
        }
        const format = Number(link[1]);
        if (format !== kLinkFormat) {
            return {error: format > kLinkFormat ?
                `This link was made by a newer version of the page (link format ${format}; this page reads ` +
                    `format ${kLinkFormat}): nothing of it was loaded. Open it with the page that made it.` :
                `This link's format (${format}) is not one this page reads: nothing of it was loaded.`};
        }
        try {
            const json = await transformed(fromBase64Url(link[2]), new DecompressionStream('deflate-raw'));
            const state = JSON.parse(new TextDecoder('utf-8', {fatal: true}).decode(json));
            if (typeof state !== 'object' || state === null ||
                (typeof state.script !== 'string' && !Array.isArray(state.scripts))) {
                throw new Error('no script');
            }
            return {state};
        } catch {
            return {error: 'This link is damaged (cut short when it was copied, perhaps): nothing of it was ' +
                'loaded.'};
        }
    }

    // Storage that is full or refused (a private window, a blocked site) is reported once.
    let storageReported = false;

    function storageRefused(error) {
        if (!storageReported) {
            storageReported = true;
            showNotice(`This browser does not keep the script (${error.name}): it is lost when the page closes. ` +
                       'Copy the link to keep it.');
        }
    }

    function store(state) {
        try {
            window.localStorage.setItem(kStorageKey, JSON.stringify(state));
        } catch (error) {
            storageRefused(error);
        }
    }

    function stored() {
        try {
            const text = window.localStorage.getItem(kStorageKey);
            return text === null ? null : JSON.parse(text);
        } catch (error) {
            storageRefused(error);
            return null;
        }
    }

    // The address and the storage follow what is shown a moment after it changes; while they
    // lag, body's data-address is "pending", then "current".
    let keptVersion = 0;
    let keepTimer = 0;
    const kKeepDelayMs = 150;

    function keepState() {
        document.body.dataset.address = 'pending';
        clearTimeout(keepTimer);
        keepTimer = setTimeout(keepNow, kKeepDelayMs);
    }

    async function keepNow() {
        clearTimeout(keepTimer);
        const version = ++keptVersion;
        const fragment = await fragmentOf(pageState(false));
        if (version !== keptVersion) {
            return;
        }
        history.replaceState(null, '', fragment);
        store(pageState(true));
        document.body.dataset.address = 'current';
    }

    const copyLinkStatus = document.getElementById('copy-link-status');
    document.getElementById('copy-link').addEventListener('click', async () => {
        await keepNow();
        try {
            await navigator.clipboard.writeText(location.href);
            copyLinkStatus.textContent = 'Link copied.';
        } catch {
            copyLinkStatus.textContent = 'Could not copy: the link is in the address bar.';
        }
    });

    document.getElementById('reset').addEventListener('click', () => {
        const chosen = Number(examples.value);
        editor.text = EXAMPLES[Number.isInteger(chosen) ? chosen : 0]?.source ?? '';
        showExampleInMenu();
        [editorA.text, editorB.text] = kComparedAtFirst;
        try {
            window.localStorage.removeItem(kStorageKey);
        } catch (error) {
            storageRefused(error);
        }
        markStale(result, 'The script has changed');
        markStale(comparison, 'The scripts have changed');
        keepState();
    });

    // Opens the link in the address, if there is one, and runs it; else restores what storage
    // kept. A link pasted into the address later opens the same way.
    async function openLink() {
        const linked = await stateOfFragment(location.hash);
        if (linked?.state) {
            applyState(linked.state);
            await (comparingShown() ? compare() : run());
            return true;
        }
        if (linked?.error) {
            showNotice(linked.error);
        }
        return false;
    }

    window.addEventListener('hashchange', openLink);
    openLink().then((opened) => {
        const kept = opened ? null : stored();
        if (kept && typeof kept === 'object') {
            applyState(kept);
        }
        document.body.dataset.opened = 'true';
    });

    // For the page's tests, on purpose: each editor by the id of its text, to read the text and the
    // caret, and to replace the whole text as one edit of a reader's.
    window.explorerEditors = Object.freeze(Object.fromEntries([editor, editorA, editorB].map((side) => [
        side.id, Object.freeze({
            get text() {
                return side.text;
            },
            get caret() {
                return side.caret;
            },
            edit: (text) => side.edit(text),
        }),
    ])));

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
