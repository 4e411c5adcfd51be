// SPDX-License-Identifier: MIT
// The explorer's worker: runs scripts on the library compiled to WebAssembly, away from the page's
// thread, so a long trace never freezes the tab. The page makes this worker from a Blob holding
// the compiled module's loader (which defines createExplorer) followed by this file.
//
// Messages in:  {id, source, fileName, order}, order being "left-first" or "right-first".
// Messages out: {kind: "ready"} once the module is compiled;
//               {kind: "result", id, result, raw, spans}: result is the explorer's JSON, parsed,
//               without the statements' output and the raw text; raw is the exact bytes the
//               compiled program would print, and spans the begin and end of each statement's
//               output in them (a Uint8Array and a Uint32Array, transferred; see binding.cpp);
//               then {kind: "encoding", id, utf8}: whether raw is valid UTF-8, checked after the
//               result is on its way (it takes longer than the run of a long trace);
//               {kind: "failed", id, message} when the module could not start or aborted. After a
//               failure the page discards this worker and starts a new one.
'use strict';

const explorerReady = createExplorer();

explorerReady.then(
    () => postMessage({kind: 'ready'}),
    (error) => postMessage({kind: 'failed', id: null, message: String(error)}));

function isUtf8(bytes) {
    try {
        new TextDecoder('utf-8', {fatal: true}).decode(bytes);
        return true;
    } catch {
        return false;
    }
}

onmessage = async ({data: request}) => {
    try {
        const explorer = await explorerReady;
        const outcome = explorer.explore(request.source, request.fileName, request.order);
        const result = JSON.parse(outcome.json);
        const bytesToCheck = outcome.raw.slice();
        postMessage({kind: 'result', id: request.id, result, raw: outcome.raw, spans: outcome.spans},
                    [outcome.raw.buffer, outcome.spans.buffer]);
        postMessage({kind: 'encoding', id: request.id, utf8: isUtf8(bytesToCheck)});
    } catch (error) {
        postMessage({kind: 'failed', id: request.id, message: String(error)});
    }
};
