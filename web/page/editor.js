// SPDX-License-Identifier: MIT
// The page's code editor, made of CodeMirror's packages (bundled into the page when it is built,
// from the versions in package-lock.json): C++ highlighting (each token gets a class, tok-keyword,
// tok-string and so on, which page.css colours for the light and the dark scheme), line numbers,
// bracket matching, undo, Tab to indent a line, and Escape then Tab to leave the editor by keyboard
// (CodeMirror's own way out when Tab indents). Ctrl+Enter is left to the page, which runs.
//
// What is the page's own: the span of the script that wrote a trace line, marked while the reader
// points at that line; and a run's refusals marked where they are. Each is a mark from its column
// to the end of the word there (the one character, if it is no word; a thin bar at a line's end),
// with its message as its title, and the number of its line is marked too. The editor's text is
// then aria-invalid, its errors described by the page's list of them. The marks belong to the
// text that ran: the first change of it takes them away.

import {EditorState, RangeSet, StateEffect, StateField, findClusterBreak} from '@codemirror/state';
import {Decoration, EditorView, GutterMarker, WidgetType, highlightSpecialChars, keymap, lineNumberMarkers,
        lineNumbers} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap, indentWithTab} from '@codemirror/commands';
import {bracketMatching, indentOnInput, indentUnit, syntaxHighlighting} from '@codemirror/language';
import {cpp} from '@codemirror/lang-cpp';
import {classHighlighter} from '@lezer/highlight';

// The offset in `state`'s document of `column` of `line` (both from 1, the column counted in
// characters, as the explorer counts it), within the document and the line.
function offsetOf(state, line, column) {
    const {from, text} = state.doc.line(Math.min(Math.max(line, 1), state.doc.lines));
    let within = 0;
    for (let skipped = 1; skipped < column && within < text.length; ++skipped) {
        within += text.codePointAt(within) > 0xffff ? 2 : 1;
    }
    return from + Math.min(within, text.length);
}

// Where the mark of a refusal at `at` ends: the end of the word there, else of the one
// character; at a line's end, `at` itself.
function markEnd(state, at) {
    const word = state.wordAt(at);
    if (word && word.from <= at && word.to > at) {
        return word.to;
    }
    const line = state.doc.lineAt(at);
    return at < line.to ? line.from + findClusterBreak(line.text, at - line.from) : at;
}

// A refusal at the end of a line, where there is no character to mark.
class RefusalPoint extends WidgetType {
    constructor(attributes) {
        super();
        this.attributes = attributes;
    }

    eq(other) {
        return other.attributes.title === this.attributes.title &&
            other.attributes['data-refusal'] === this.attributes['data-refusal'];
    }

    toDOM() {
        const point = document.createElement('span');
        point.className = 'cm-refusal-point';
        for (const [name, value] of Object.entries(this.attributes)) {
            point.setAttribute(name, value);
        }
        return point;
    }
}

class RefusedLine extends GutterMarker {
    constructor() {
        super();
        this.elementClass = 'cm-refused';
    }
}
const kRefusedLine = new RefusedLine();

const kNoRefusals = {marks: Decoration.none, lines: RangeSet.empty, attributes: {}};

// The refusals {errors: [{line, column, message}], describedBy} marked in `state`.
function refusalsIn(state, {errors, describedBy}) {
    const places = errors.map(({line, column}) => offsetOf(state, line, column));
    const marks = errors.map(({message}, index) => {
        const at = places[index];
        const end = markEnd(state, at);
        const attributes = {title: message, 'data-refusal': String(index)};
        return end > at ? Decoration.mark({class: 'cm-refusal', attributes}).range(at, end) :
            Decoration.widget({widget: new RefusalPoint(attributes), side: 1}).range(at);
    });
    const lineStarts = new Set(places.map((at) => state.doc.lineAt(at).from));
    return {
        marks: Decoration.set(marks, true),
        lines: RangeSet.of([...lineStarts].map((from) => kRefusedLine.range(from)), true),
        attributes: {'aria-invalid': 'true', 'aria-errormessage': describedBy},
    };
}

// The update of a field of marks that belong to the text as it was shown: the effect `set` shows
// make(state, value), or `none` for a value of null, and the first change of the text takes them
// away.
function untilEdited(set, make, none) {
    return (shown, transaction) => {
        for (const effect of transaction.effects) {
            if (effect.is(set)) {
                return effect.value ? make(transaction.state, effect.value) : none;
            }
        }
        return transaction.docChanged ? none : shown;
    };
}

// The refusals to show (as refusalsIn takes them), or null to show none.
const setRefusals = StateEffect.define();

const refusals = StateField.define({
    create: () => kNoRefusals,
    update: untilEdited(setRefusals, refusalsIn, kNoRefusals),
    provide: (field) => [
        EditorView.decorations.from(field, (shown) => shown.marks),
        lineNumberMarkers.from(field, (shown) => shown.lines),
        EditorView.contentAttributes.from(field, (shown) => shown.attributes),
    ],
});

// The span of the script that wrote the trace line the reader points at, {line, column, endLine,
// endColumn} as the explorer gives it, or null: a mark over its text, or a thin bar where it is
// empty (the end of the script).
const setTracedSpan = StateEffect.define();

class TracedPoint extends WidgetType {
    eq() {
        return true;
    }

    toDOM() {
        const point = document.createElement('span');
        point.className = 'cm-traced-point';
        return point;
    }
}

function tracedSpanIn(state, span) {
    const from = offsetOf(state, span.line, span.column);
    const to = Math.max(from, offsetOf(state, span.endLine, span.endColumn));
    const mark = to > from ? Decoration.mark({class: 'cm-traced', attributes: {'data-traced': 'true'}}).range(from, to) :
        Decoration.widget({widget: new TracedPoint(), side: 1}).range(from);
    return {marks: Decoration.set([mark]), from, to};
}

const kNoTracedSpan = {marks: Decoration.none, from: -1, to: -1};

const tracedSpan = StateField.define({
    create: () => kNoTracedSpan,
    update: untilEdited(setTracedSpan, tracedSpanIn, kNoTracedSpan),
    provide: (field) => EditorView.decorations.from(field, (shown) => shown.marks),
});

// CodeMirror's rule for lines: \n, \r\n and \r each end one.
function joinedByNewlines(text) {
    return text.replace(/\r\n?/g, '\n');
}

// An editor is made (CodeMirror's view of it) when it is first shown or used: each takes a
// moment to make, and an editor of a view not shown yet need not delay the page's opening.
// Until then it keeps its text as the editor would hold it.
export class Editor {
    // An editor in the element `parent`, holding `text`, whose text gets the id `id`, is labelled
    // by the element `labelledBy` (a click on which puts the focus in the editor) and described by
    // `describedBy` (ids, separated by spaces). `nonce` is the page's policy's nonce for
    // CodeMirror's style. onEdit, when set, is called after each change a reader makes.
    constructor(parent, {id, text, labelledBy, describedBy, nonce}) {
        this.id = id;
        this.parent = parent;
        this.view = null;
        this.unmade = joinedByNewlines(text);
        this.extensions = [
            lineNumbers(),
            highlightSpecialChars(),
            history(),
            indentOnInput(),
            bracketMatching(),
            cpp(),
            syntaxHighlighting(classHighlighter),
            indentUnit.of('    '),
            EditorState.tabSize.of(4),
            keymap.of([...defaultKeymap.filter(({key}) => key !== 'Mod-Enter'), ...historyKeymap, indentWithTab]),
            refusals,
            tracedSpan,
            EditorView.cspNonce.of(nonce),
            EditorView.contentAttributes.of({id, 'aria-labelledby': labelledBy, 'aria-describedby': describedBy}),
            EditorView.updateListener.of((update) => {
                if (update.docChanged) {
                    this.onEdit?.();
                }
            }),
        ];
        document.getElementById(labelledBy).addEventListener('click', () => this.made().focus());
    }

    // CodeMirror's view of the editor, made now if it was not yet.
    made() {
        if (!this.view) {
            this.view = new EditorView({parent: this.parent,
                                        state: EditorState.create({doc: this.unmade, extensions: this.extensions})});
            this.unmade = null;
        }
        return this.view;
    }

    // The text, as the explorer is given it: lines joined by '\n'.
    get text() {
        return this.view ? this.view.state.doc.toString() : this.unmade;
    }

    // Replaces the text, not as an edit of the reader's: no onEdit, no undo back to the old text,
    // no refusals marked. The same text is left as it is, its undo and its caret with it.
    set text(value) {
        if (!this.view) {
            this.unmade = joinedByNewlines(value);
        } else if (value === this.text) {
            this.clearErrors();
        } else {
            this.view.setState(EditorState.create({doc: value, extensions: this.extensions}));
        }
    }

    // Replaces the whole text as one edit of the reader's (as a paste would), which can be undone.
    edit(value) {
        const view = this.made();
        view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: value}, userEvent: 'input.paste'});
    }

    // The caret's offset in the text.
    get caret() {
        return this.made().state.selection.main.head;
    }

    // Marks each of `errors` ({line, column, message}) at its place and puts the caret at the
    // first; the errors are described by the element `describedBy`.
    showErrors(errors, describedBy) {
        const view = this.made();
        const at = offsetOf(view.state, errors[0].line, errors[0].column);
        view.dispatch({effects: setRefusals.of({errors, describedBy}), selection: {anchor: at}});
    }

    clearErrors() {
        if (this.view && this.view.state.field(refusals) !== kNoRefusals) {
            this.view.dispatch({effects: setRefusals.of(null)});
        }
    }

    // Marks `span` ({line, column, endLine, endColumn}) as the source of what the reader points at,
    // scrolling the editor's own lines (not the page) to it; null takes the mark away.
    showSpan(span) {
        const view = this.made();
        view.dispatch({effects: setTracedSpan.of(span)});
        if (span) {
            this.scrollWithin(view.state.field(tracedSpan).from);
        }
    }

    // Scrolls the editor's lines, and nothing around them, so that the offset `at` is in view.
    scrollWithin(at) {
        const scroller = this.view.scrollDOM;
        const block = this.view.lineBlockAt(at);
        const top = block.top - scroller.clientHeight / 3;
        if (block.top < scroller.scrollTop || block.bottom > scroller.scrollTop + scroller.clientHeight) {
            scroller.scrollTop = Math.max(0, top);
        }
    }

    // Puts the focus in the editor and the caret at `column` of `line`, scrolled into view.
    moveTo(line, column) {
        const view = this.made();
        const at = offsetOf(view.state, line, column);
        view.focus();
        view.dispatch({selection: {anchor: at}, effects: EditorView.scrollIntoView(at, {y: 'center'})});
    }
}
