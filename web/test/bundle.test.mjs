// bundle.test.mjs -- web/bundle.mjs: modules run once each, before those that import them, each in
// its own scope, sharing their exported objects; what it cannot bundle faithfully it refuses with
// the module's name. Usage: node web/test/bundle.test.mjs
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { BundleError, bundle, pageScript } from '../bundle.mjs';

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ' -- ' + detail : ''}`);
}

const dir = mkdtempSync(join(tmpdir(), 'koralimbus-bundle-'));
function modules(files) {
  const at = mkdtempSync(join(dir, 'case-'));
  for (const [name, text] of Object.entries(files)) writeFileSync(join(at, name), text);
  return at;
}

try {
  // A diamond: main imports left and right, both import base. Every module has a private `seen`.
  const at = modules({
    'base.mjs': "const seen = 'base';\nexport const log = [];\nexport const state = { n: 0 };\nlog.push(seen);\n" +
      'export function bump() { state.n++; }\n',
    'left.mjs': "import { log, bump } from './base.mjs';\nconst seen = 'left';\nlog.push(seen);\nbump();\n" +
      'export class Left { get name() { return seen; } }\n',
    'right.mjs': "import * as base from './base.mjs';\nimport {\n  log as record,\n} from './base.mjs';\n" +
      "const seen = 'right';\nrecord.push(seen);\nbase.bump();\nexport const a = 1, b = [2, 3], c = { d: 'x, y;' };\n" +
      'export async function later() { return seen; }\n',
    'main.mjs': "import './right.mjs';\nimport { Left } from './left.mjs';\nimport { log, state } from './base.mjs';\n" +
      "import { a, b, c } from './right.mjs';\nconst seen = 'main';\nlog.push(seen);\n" +
      'result = { log, n: state.n, left: new Left().name, a, b, c, strict: this === undefined };\n',
  });
  const script = bundle(join(at, 'main.mjs'));
  const box = { result: null };
  runInNewContext(script, box);
  const r = box.result || {};
  check('each module runs once, after what it imports, in the order of the imports',
    JSON.stringify(r.log) === JSON.stringify(['base', 'right', 'left', 'main']), JSON.stringify(r.log));
  check('the modules share one instance of an exported object', r.n === 2, `n ${r.n}`);
  check('each module keeps its own scope (its own `seen`)', r.left === 'left');
  check('const lists, renamed and namespace imports, classes come through',
    r.a === 1 && JSON.stringify(r.b) === '[2,3]' && r.c && r.c.d === 'x, y;', JSON.stringify(r));
  check('the bundle is strict, as modules are', r.strict === true);

  // What it refuses, and that it says which module.
  const refusals = [
    ['an exported let', { 'main.mjs': 'export let n = 0;\n' }, /main\.mjs: export let is not bundled/],
    ['an export default', { 'main.mjs': 'export default 1;\n' }, /main\.mjs: export default/],
    ['an export list', { 'main.mjs': 'const n = 0;\nexport { n };\n' }, /main\.mjs: export \{/],
    ['a default import', { 'main.mjs': "import x from './x.mjs';\n", 'x.mjs': '' }, /default imports/],
    ['a bare package name', { 'main.mjs': "import { x } from 'x';\n" }, /x: only relative \.mjs imports/],
    ['import.meta', { 'main.mjs': 'const u = import.meta.url;\n' }, /import\.meta/],
    ['a name the module does not export', { 'main.mjs': "import { y } from './x.mjs';\n", 'x.mjs': 'export const x = 1;\n' },
      /main\.mjs: .*x\.mjs exports no y/],
    ['a module that is not there', { 'main.mjs': "import { y } from './gone.mjs';\n" }, /main\.mjs: cannot read .*gone\.mjs \(ENOENT\)/],
    ['modules importing each other', {
      'main.mjs': "import { a } from './a.mjs';\n", 'a.mjs': "import { b } from './b.mjs';\nexport const a = 1;\n",
      'b.mjs': "import { a } from './a.mjs';\nexport const b = 2;\n",
    }, /in a circle: .*a\.mjs -> .*b\.mjs -> .*a\.mjs/],
  ];
  for (const [what, files, says] of refusals) {
    let error = null;
    try {
      bundle(join(modules(files), 'main.mjs'));
    } catch (e) {
      error = e;
    }
    check(`refuses ${what}`, error instanceof BundleError && says.test(error.message), String(error && error.message));
  }

  // The page itself: the worker's script is inside, and only the test build has the hooks.
  const shipped = pageScript(false), test = pageScript(true);
  const hooks = ['koralimbusPage', '_koralimbus_key_code', 'test/hooks/'];
  check('the shipped page script holds no test hook', hooks.every((h) => !shipped.includes(h)),
    hooks.filter((h) => shipped.includes(h)).join(', '));
  check('the test build\'s has them', hooks.every((h) => test.includes(h)), hooks.filter((h) => !test.includes(h)).join(', '));
  check('the worker\'s script is inside, as text', /const canvasWorkerSource = "\/\/ the picture's worker -- built by/.test(shipped));
} finally {
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
