// bundle.mjs -- puts the page's ES modules (web/src/) together into the one classic script the
// browser loads, page.js: a page opened from disk (file://) runs no module and starts no worker
// from a file, so the modules are wrapped, in the order they import each other, into one
// function, and the picture's worker is bundled the same way into a text the page starts from a
// Blob (src/worker_source.mjs). The test build (--test-hooks) starts from web/test/hooks/ instead,
// which adds the hooks the page's tests use; the shipped page has none of them.
//
// Usage: node web/bundle.mjs [--test-hooks] OUT.js
//
// Each module becomes a function of its own that returns its exports; an import becomes a
// `const` taken from that, so the modules keep their own scopes. That is a module's meaning as
// long as an export is never assigned again, which this bundler holds to: it takes `export`
// before function, async function, class and const only (state that changes lives in an
// exported object), and `import { a, b as c } from './x.mjs'`, `import * as x from './x.mjs'` and
// `import './x.mjs'` with relative paths. Anything else it refuses, as it refuses an import of a
// name that is not exported, a missing module and modules that import each other in a circle.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = dirname(fileURLToPath(import.meta.url));

export class BundleError extends Error {}

// The names a `const` declaration list declares, from the text after `const` up to its end.
function constNames(text, where) {
  const names = [];
  let depth = 0, quote = '', start = true;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
      continue;
    }
    if (start) {
      const m = /^\s*([A-Za-z_$][\w$]*)/.exec(text.slice(i));
      if (!m) throw new BundleError(`${where}: export const takes plain names only`);
      names.push(m[1]);
      i += m[0].length - 1;
      start = false;
      continue;
    }
    if (c === "'" || c === '"' || c === '`') quote = c;
    else if ('([{'.includes(c)) depth++;
    else if (')]}'.includes(c)) depth--;
    else if (c === ',' && depth === 0) start = true;
    else if (c === ';' && depth === 0) return names;
  }
  throw new BundleError(`${where}: export const without its ending ;`);
}

// A module's text as a function body: its imports (of modules named by absolute path) and exports.
function parse(file, text) {
  const where = relative(web, file);
  const imports = [];
  if (/\bimport\s*\.\s*meta\b|\bimport\s*\(/.test(text)) throw new BundleError(`${where}: import.meta and import() are not bundled`);
  let body = text.replace(/^import\s+(?:(\{[^}]*\})|\*\s+as\s+([A-Za-z_$][\w$]*)|([A-Za-z_$][\w$]*))?\s*(?:from\s*)?'([^']+)';?[ \t]*$/gm,
    (all, named, star, dflt, path) => {
      if (dflt) throw new BundleError(`${where}: default imports are not bundled (${all.trim()})`);
      if (!/^\.\.?\//.test(path) || !path.endsWith('.mjs')) throw new BundleError(`${where}: ${path}: only relative .mjs imports`);
      const from = resolve(dirname(file), path);
      const names = named ? named.slice(1, -1).split(',').map((s) => s.trim()).filter(Boolean).map((s) => {
        const m = /^([A-Za-z_$][\w$]*)(?:\s+as\s+([A-Za-z_$][\w$]*))?$/.exec(s);
        if (!m) throw new BundleError(`${where}: cannot read the import "${s}"`);
        return { name: m[1], as: m[2] || m[1] };
      }) : [];
      imports.push({ from, names, star });
      return `\u0000import ${imports.length - 1}\u0000`;
    });
  if (/^import\b/m.test(body)) throw new BundleError(`${where}: an import this bundler cannot read`);
  const exports = [];
  body = body.replace(/^export\s+(async\s+function\*?|function\*?|class|const|let|var|default|\{|\*)(\s*)/gm, (all, kind, space, at, whole) => {
    if (kind === 'let' || kind === 'var') {
      throw new BundleError(`${where}: export ${kind} is not bundled (an exported binding that changes; keep the state in an exported object)`);
    }
    if (kind === 'default' || kind === '{' || kind === '*') throw new BundleError(`${where}: export ${kind} is not bundled`);
    const rest = whole.slice(at + all.length);
    if (kind === 'const') exports.push(...constNames(rest, where));
    else {
      const m = /^([A-Za-z_$][\w$]*)/.exec(rest);
      if (!m) throw new BundleError(`${where}: export ${kind} without a name`);
      exports.push(m[1]);
    }
    return kind + space;
  });
  if (/^export\b/m.test(body)) throw new BundleError(`${where}: an export this bundler cannot read`);
  return { file, where, body, imports, exports };
}

const variable = (where) => '$' + where.replace(/\.mjs$/, '').replace(/[^\w]/g, '$');

// One script from `entry` and every module it imports, each before the modules that import it.
// `replace`: texts to use in place of modules' files, by absolute path.
export function bundle(entry, { replace = {}, name = 'page.js', what = '' } = {}) {
  const order = [], done = new Map(), visiting = [];
  function visit(file) {
    if (done.has(file)) return done.get(file);
    const at = visiting.indexOf(file);
    if (at >= 0) {
      throw new BundleError(`modules import each other in a circle: ${[...visiting.slice(at), file].map((f) => relative(web, f)).join(' -> ')}`);
    }
    visiting.push(file);
    let text;
    if (file in replace) text = replace[file];
    else {
      try {
        text = readFileSync(file, 'utf8');
      } catch (e) {
        throw new BundleError(`${relative(web, visiting.at(-2) || file)}: cannot read ${relative(web, file)} (${e.code || e.message})`);
      }
    }
    const m = parse(file, text);
    for (const i of m.imports) {
      const target = visit(i.from);
      for (const n of i.names) {
        if (!target.exports.includes(n.name)) throw new BundleError(`${m.where}: ${target.where} exports no ${n.name}`);
      }
    }
    visiting.pop();
    done.set(file, m);
    order.push(m);
    return m;
  }
  visit(resolve(entry));
  const parts = [`// ${name} -- built by web/bundle.mjs from ${relative(web, resolve(entry))} and the modules it imports` +
    `${what ? `: ${what}` : ''}. Edit those, not this.\n(function () {\n'use strict';\n`];
  for (const m of order) {
    const body = m.body.replace(/\u0000import (\d+)\u0000/g, (all, n) => {
      const i = m.imports[Number(n)], from = variable(done.get(i.from).where);
      if (i.star) return `const ${i.star} = ${from};`;
      if (i.names.length === 0) return `// (${relative(web, i.from)}, run above)`;
      return `const { ${i.names.map((x) => (x.as === x.name ? x.name : `${x.name}: ${x.as}`)).join(', ')} } = ${from};`;
    });
    parts.push(`\n// ---- ${m.where} ----\nconst ${variable(m.where)} = (function () {\n${body.replace(/\n*$/, '\n')}` +
      `return { ${m.exports.join(', ')} };\n})();\n`);
  }
  parts.push('})();\n');
  return parts.join('');
}

// The page's script: the shipped page, or with testHooks the test build's.
export function pageScript(testHooks) {
  const worker = bundle(join(web, testHooks ? 'test/hooks/worker_main.mjs' : 'src/canvas_worker.mjs'), {
    name: 'the picture\'s worker', what: testHooks ? 'the test build, with its test hooks' : '',
  });
  const source = join(web, 'src', 'worker_source.mjs');
  const replace = {
    [source]: `// The bundled src/canvas_worker.mjs (web/bundle.mjs).\nexport const canvasWorkerSource = ${JSON.stringify(worker)};\n`,
  };
  return bundle(join(web, testHooks ? 'test/hooks/main.mjs' : 'src/main.mjs'), {
    replace, what: testHooks ? 'the page\'s test build, with its test hooks' : '',
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const testHooks = args[0] === '--test-hooks';
  if (testHooks) args.shift();
  if (args.length !== 1 || args[0].startsWith('-')) {
    console.error('usage: node web/bundle.mjs [--test-hooks] OUT.js');
    process.exit(2);
  }
  try {
    const script = pageScript(testHooks);
    writeFileSync(args[0] + '.tmp', script);
    renameSync(args[0] + '.tmp', args[0]);
  } catch (e) {
    console.error(`koralimbus: bundling the page: ${e instanceof BundleError ? e.message : e.stack || e}`);
    process.exit(1);
  }
}
