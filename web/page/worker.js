// SPDX-License-Identifier: MIT
// The explorer's worker: runs scripts on the library compiled to WebAssembly, away from the page's
// thread, so a long trace never freezes the tab. The page makes this worker from a Blob holding
// the compiled module's loader (which defines createExplorer) followed by this file.
//
// Messages in:  {id, source, fileName, order}, order being "left-first" or "right-first".
// Messages out: {kind: "ready"} once the module is compiled;
//               {kind: "result", id, result, raw, rawLines, utf8, labels, kinds, traceTexts,
//               labelColumn, shortLabel, classCallNames, and the typed arrays kArrays names}: result is the
//               explorer's JSON, parsed, with each distinct statement listed once and without the
//               raw text; raw is the exact bytes the compiled program would print, of rawLines
//               lines; spans, lines, runs, costs and firstLines say, for each statement's run,
//               where its output is in raw, how many lines it has, what it ran, what it cost and
//               where its trace lines start; printed says what in raw is printed text;
//               lineOperations, lineObjects, spanChanges, sourceSpans, objects, labels, kinds and
//               traceTexts say which String wrote each trace line and from where, labelColumn and
//               shortLabel how wide labels are shown; classCalls and classCallNames the calls of
//               the program's classes' operations each run made (the typed arrays are
//               transferred, not copied); utf8 says whether raw is valid UTF-8 (see binding.cpp for each);
//               {kind: "failed", id, message, exhausted} when the module could not start or the
//               run stopped it; `exhausted` says it ran out of the browser's stack (a script
//               nesting calls, blocks and expressions deeper than the browser allows). After a
//               failure the page discards this worker and starts a new one: the module's state
//               is not to be trusted once a run was cut short.
'use strict';

// The typed arrays of an outcome besides raw, transferred with it.
const kArrays = ['spans', 'lines', 'runs', 'costs', 'classCalls', 'firstLines', 'printed', 'lineOperations',
                 'lineObjects', 'spanChanges', 'sourceSpans', 'objects'];

const explorerReady = createExplorer();

// The results of the JSON, whose statements give their source at the first of them with an id
// only, with each given its source.
function withSources(result) {
    const sources = new Map();
    for (const statement of result.statements ?? []) {
        if ('source' in statement) {
            sources.set(statement.id, statement.source);
        }
        statement.source = sources.get(statement.id);
    }
    return result;
}

explorerReady.then(
    () => postMessage({kind: 'ready'}),
    (error) => postMessage({kind: 'failed', id: null, message: String(error), exhausted: false}));

onmessage = async ({data: request}) => {
    try {
        const explorer = await explorerReady;
        const outcome = explorer.explore(request.source, request.fileName, request.order);
        const result = withSources(JSON.parse(outcome.json));
        const {raw, rawLines, utf8, labels, kinds, traceTexts, labelColumn, shortLabel, classCallNames,
               leakNotes} = outcome;
        const arrays = Object.fromEntries(kArrays.map((name) => [name, outcome[name]]));
        postMessage({kind: 'result', id: request.id, result, raw, rawLines, utf8, labels, kinds, traceTexts,
                     labelColumn, shortLabel, classCallNames, leakNotes, ...arrays},
                    [raw.buffer, ...Object.values(arrays).map((array) => array.buffer)]);
    } catch (error) {
        // A stack that ran out, even in WebAssembly, is "RangeError: Maximum call stack size
        // exceeded" in Chromium and "InternalError: too much recursion" in Firefox.
        const message = String(error);
        postMessage({kind: 'failed', id: request.id, message, exhausted: /call stack|recursion/i.test(message)});
    }
};
