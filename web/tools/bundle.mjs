// SPDX-License-Identifier: MIT
// Assembles the explorer's page in one folder that opens from disk: copies the page's files and
// writes explorer-bundle.js, which holds the example scripts (EXAMPLES, in the order given) and
// the worker's whole script (WORKER_SOURCE: the compiled explorer's loader, its WebAssembly
// embedded, followed by worker.js). Strings are written with JSON.stringify, so any text in an
// example or in the loader arrives unchanged.
//
// Usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]

import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {basename, extname, join} from 'node:path';

const kPageFiles = ['index.html', 'page.css', 'page.js'];

// The longest title of an example in the menu, in characters.
const kTitleLength = 80;

// The title of an example in the menu, from the comment that opens it (its first lines of //,
// a paragraph wrapped at the editor's width, so its first line may stop mid-sentence): its
// first sentence, without the full stop; if that is too long, what comes before its first
// colon; else the sentence cut at its last comma within kTitleLength. An example without a
// comment is named by its file.
function exampleTitle(path, source) {
    const comment = [];
    for (const line of source.split('\n')) {
        const text = /^\s*\/\/\s?(.*)$/.exec(line);
        if (!text || text[1].trim() === '') {
            break;
        }
        comment.push(text[1].trim());
    }
    const paragraph = comment.join(' ');
    if (paragraph === '') {
        return basename(path, extname(path));
    }
    const sentence = /^(.*?)\.(?:\s|$)/.exec(paragraph)?.[1] ?? paragraph;
    if ([...sentence].length <= kTitleLength) {
        return sentence;
    }
    const colon = sentence.indexOf(': ');
    if (colon > 0 && [...sentence.slice(0, colon)].length <= kTitleLength) {
        return sentence.slice(0, colon);
    }
    const within = [...sentence].slice(0, kTitleLength).join('');
    const comma = within.lastIndexOf(', ');
    return comma > 0 ? within.slice(0, comma) : `${within.replace(/\s+\S*$/, '')}…`;
}

function main([outputDir, pageDir, loader, ...examples]) {
    if (!loader) {
        console.error('usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]');
        return 2;
    }
    mkdirSync(outputDir, {recursive: true});
    for (const file of kPageFiles) {
        copyFileSync(join(pageDir, file), join(outputDir, file));
    }
    const exampleList = examples.map((path) => {
        const source = readFileSync(path, 'utf8');
        return {name: basename(path), title: exampleTitle(path, source), source};
    });
    const workerSource = `${readFileSync(loader, 'utf8')}\n${readFileSync(join(pageDir, 'worker.js'), 'utf8')}`;
    writeFileSync(join(outputDir, 'explorer-bundle.js'),
                  '// Made by web/tools/bundle.mjs from the explorer\'s examples and its compiled worker.\n' +
                      `const EXAMPLES = ${JSON.stringify(exampleList, null, 1)};\n` +
                      `const WORKER_SOURCE = ${JSON.stringify(workerSource)};\n`);
    return 0;
}

process.exitCode = main(process.argv.slice(2));
