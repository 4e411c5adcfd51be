// The explorer's worker: runs scripts on the library compiled to WebAssembly, away from the page's
// thread, so a long trace never freezes the tab. The page makes this worker from a Blob holding
// the compiled module's loader (which defines createExplorer) followed by this file.
//
// Messages in:  {id, source, fileName, order}, order being "left-first" or "right-first".
// Messages out: {kind: "ready"} once the module is compiled;
//               {kind: "result", id, result, raw}: result is the explorer's JSON, parsed, and raw
//               the exact bytes the compiled program would print (a Uint8Array, transferred);
//               {kind: "failed", id, message} when the module could not start or aborted. After a
//               failure the page discards this worker and starts a new one.
'use strict';

const explorerReady = createExplorer();

explorerReady.then(
    () => postMessage({kind: 'ready'}),
    (error) => postMessage({kind: 'failed', id: null, message: String(error)}));

onmessage = async ({data: request}) => {
    try {
        const explorer = await explorerReady;
        const outcome = explorer.explore(request.source, request.fileName, request.order);
        const result = JSON.parse(outcome.json);
        postMessage({kind: 'result', id: request.id, result, raw: outcome.raw},
                    [outcome.raw.buffer]);
    } catch (error) {
        postMessage({kind: 'failed', id: request.id, message: String(error)});
    }
};
