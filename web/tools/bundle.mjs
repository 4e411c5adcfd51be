// SPDX-License-Identifier: MIT
// Assembles the explorer's page as one file, index.html, that opens from disk and can be mailed
// or put on a course site as it is: the page's markup with its style and its scripts written
// into it. Its scripts are the example scripts (EXAMPLES, in the order given) and the worker's
// whole script (WORKER_SOURCE: the compiled explorer's loader, its WebAssembly embedded, followed
// by worker.js), then page.js. Strings are written with JSON.stringify, with every '<' escaped,
// so any text in an example or in the loader arrives unchanged and none can end the script
// early. The content security policy allows exactly these scripts and this style, by their
// SHA-256 hashes, in place of the files beside the page that the source's policy names.
//
// Usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]

import {createHash} from 'node:crypto';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {basename, extname, join} from 'node:path';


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

// JSON text to write inside a <script>: '<' escaped, so that it cannot close the script.
function inScript(json) {
    return json.replace(/</g, '\\u003c');
}

// The policy's source for the inline script or style `text`.
function hashSource(text) {
    return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// `text` with each [from, to] of `replacements` made once, or null (said on stderr) if one of
// them is not in it exactly once.
function replaced(text, replacements) {
    let result = text;
    for (const [from, to] of replacements) {
        if (result.split(from).length !== 2) {
            console.error(`bundle.mjs: index.html does not hold ${JSON.stringify(from)} exactly once`);
            return null;
        }
        result = result.replace(from, () => to);
    }
    return result;
}

function main([outputDir, pageDir, loader, ...examples]) {
    if (!loader) {
        console.error('usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]');
        return 2;
    }
    mkdirSync(outputDir, {recursive: true});
    const exampleList = examples.map((path) => {
        const source = readFileSync(path, 'utf8');
        return {name: basename(path), title: exampleTitle(path, source), source};
    });
    const workerSource = `${readFileSync(loader, 'utf8')}\n${readFileSync(join(pageDir, 'worker.js'), 'utf8')}`;
    const data = '// Made by web/tools/bundle.mjs from the explorer\'s examples and its compiled worker.\n' +
        `const EXAMPLES = ${inScript(JSON.stringify(exampleList, null, 1))};\n` +
        `const WORKER_SOURCE = ${inScript(JSON.stringify(workerSource))};\n`;
    const scripts = [data, readFileSync(join(pageDir, 'page.js'), 'utf8')];
    const style = readFileSync(join(pageDir, 'page.css'), 'utf8');
    for (const text of [...scripts, style]) {
        if (/<\/(script|style)|<!--/i.test(text)) {
            console.error('bundle.mjs: a script or the style holds </script, </style or <!--, which would end it');
            return 1;
        }
    }
    const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
    const page = replaced(html, [
        ["script-src 'self'", `script-src ${scripts.map(hashSource).join(' ')}`],
        ["style-src 'self'", `style-src ${hashSource(style)}`],
        ['<link rel="stylesheet" href="page.css">', `<style>${style}</style>`],
        ['<script src="explorer-bundle.js" defer></script>\n<script src="page.js" defer></script>\n', ''],
        ['</body>', `${scripts.map((text) => `<script>${text}</script>`).join('\n')}\n</body>`],
    ]);
    if (page === null) {
        return 1;
    }
    writeFileSync(join(outputDir, 'index.html'), page);
    return 0;
}

process.exitCode = main(process.argv.slice(2));
