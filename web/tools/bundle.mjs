// SPDX-License-Identifier: MIT
// Assembles the explorer's page as one file, index.html, that opens from disk and can be mailed
// or put on a course site as it is: the page's markup with its style and its scripts written
// into it. Its scripts are the data (EXAMPLES, the example scripts in the order given;
// WORKER_SOURCE, the worker's whole script: the compiled explorer's loader, its WebAssembly
// embedded, followed by worker.js; STYLE_NONCE), then page.js bundled by esbuild with what it
// imports (editor.js and CodeMirror, from node_modules as package-lock.json pins them), minified,
// under the licences of the packages in it. Strings are written with JSON.stringify, with every
// '<' escaped, so any text in an example or in the loader arrives unchanged and none can end the
// script early. The page is ASCII alone (see isAscii): the data and the bundler's output escape
// every other character. The content security policy allows exactly these scripts and page.css,
// by their SHA-256 hashes, in place of the files beside the page that the source's policy names;
// and the style element CodeMirror makes for its own rules, by the nonce STYLE_NONCE (derived
// from the scripts, so that a build is repeatable).
//
// Usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]

import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {basename, extname, join} from 'node:path';

import {build} from 'esbuild';

import {installedMismatches, kWebDir} from './installed.mjs';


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

// JSON text to write inside a <script>: '<' escaped, so that it cannot close the script, and
// every character beyond ASCII escaped (see isAscii).
function inScript(json) {
    return json.replace(/[<\u0080-\uffff]/g, (unit) => `\\u${unit.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

// Whether `text` is ASCII alone. The page is: a browser keeps such a page, and its scripts, as
// text of one byte a character, which it decodes, parses and compiles faster than text holding a
// single character beyond ASCII (Chromium opens this page in about a fifth less processor time).
function isAscii(text) {
    return !/[^\x00-\x7f]/.test(text);
}

function sha256(text) {
    return createHash('sha256').update(text, 'utf8').digest('base64');
}

// The policy's source for the inline script or style `text`.
function hashSource(text) {
    return `'sha256-${sha256(text)}'`;
}

// The folder of the package whose file is `path` (relative to web/, as esbuild names its inputs),
// or null for the page's own files.
function packageFolder(path) {
    return /^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(path)?.[1] ?? null;
}

// A comment naming the packages of the files `paths` (as esbuild names them), with their versions
// and their licences' texts (each text once, after the packages it covers).
function licenceComment(paths) {
    const folders = [...new Set(paths.map(packageFolder).filter(Boolean))].sort();
    const byText = new Map();
    for (const folder of folders) {
        const {name, version, license} = JSON.parse(readFileSync(join(kWebDir, folder, 'package.json'), 'utf8'));
        const file = ['LICENSE', 'LICENSE.md', 'LICENSE.txt', 'license'].map((leaf) => join(kWebDir, folder, leaf))
            .find((path) => existsSync(path));
        if (!file) {
            throw new Error(`${folder} has no LICENSE file to bundle with it`);
        }
        const text = readFileSync(file, 'utf8').trim();
        byText.set(text, [...(byText.get(text) ?? []), `${name} ${version} (${license})`]);
    }
    const parts = [...byText].map(([text, names]) => `${names.join(', ')}:\n\n${text}`);
    const comment = `/* The editor is made of these packages, bundled with the page's own code.\n\n${parts.join('\n\n')}\n*/\n`;
    if (comment.slice(2, -4).includes('*/')) {
        throw new Error('a licence holds */, which would end its comment');
    }
    return comment;
}

// page.js bundled with what it imports, as one script: the licences' comment, then the code.
async function pageScript(pageDir) {
    const bundled = await build({
        entryPoints: [join(pageDir, 'page.js')],
        absWorkingDir: kWebDir,
        bundle: true,
        format: 'iife',
        minify: true,
        legalComments: 'none',
        metafile: true,
        write: false,
        logLevel: 'warning',
    });
    const [output] = Object.values(bundled.metafile.outputs);
    const used = Object.entries(output.inputs).filter(([, {bytesInOutput}]) => bytesInOutput > 0).map(([path]) => path);
    return licenceComment(used) + bundled.outputFiles[0].text;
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

async function main([outputDir, pageDir, loader, ...examples]) {
    if (!loader) {
        console.error('usage: node bundle.mjs OUTPUT_DIR PAGE_DIR LOADER_JS [EXAMPLE...]');
        return 2;
    }
    const mismatches = installedMismatches();
    if (mismatches.length > 0) {
        console.error(`bundle.mjs: web/node_modules is not what package-lock.json says (run \`npm ci\` in ` +
                      `${kWebDir}):\n  ${mismatches.join('\n  ')}`);
        return 1;
    }
    mkdirSync(outputDir, {recursive: true});
    const exampleList = examples.map((path) => {
        const source = readFileSync(path, 'utf8');
        return {name: basename(path), title: exampleTitle(path, source), source};
    });
    const workerSource = `${readFileSync(loader, 'utf8')}\n${readFileSync(join(pageDir, 'worker.js'), 'utf8')}`;
    const page = await pageScript(pageDir);
    const examplesAndWorker = `const EXAMPLES = ${inScript(JSON.stringify(exampleList, null, 1))};\n` +
        `const WORKER_SOURCE = ${inScript(JSON.stringify(workerSource))};\n`;
    const nonce = sha256(examplesAndWorker + page);
    const data = '// Made by web/tools/bundle.mjs from the explorer\'s examples and its compiled worker.\n' +
        `${examplesAndWorker}const STYLE_NONCE = ${JSON.stringify(nonce)};\n`;
    const scripts = [data, page];
    const style = readFileSync(join(pageDir, 'page.css'), 'utf8');
    for (const text of [...scripts, style]) {
        if (/<\/(script|style)|<!--/i.test(text)) {
            console.error('bundle.mjs: a script or the style holds </script, </style or <!--, which would end it');
            return 1;
        }
    }
    const html = readFileSync(join(pageDir, 'index.html'), 'utf8');
    const written = replaced(html, [
        ["script-src 'self'", `script-src ${scripts.map(hashSource).join(' ')}`],
        ["style-src 'self'", `style-src ${hashSource(style)} 'nonce-${nonce}'`],
        ['<link rel="stylesheet" href="page.css">', `<style>${style}</style>`],
        ['<script src="explorer-bundle.js" defer></script>\n<script src="page-bundle.js" defer></script>\n', ''],
        ['</body>', `${scripts.map((text) => `<script>${text}</script>`).join('\n')}\n</body>`],
    ]);
    if (written === null) {
        return 1;
    }
    if (!isAscii(written)) {
        console.error('bundle.mjs: the page holds a character beyond ASCII: write it as an entity or an escape');
        return 1;
    }
    writeFileSync(join(outputDir, 'index.html'), written);
    return 0;
}

process.exitCode = await main(process.argv.slice(2));
