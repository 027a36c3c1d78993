// shipped.test.mjs -- the page as it ships (tools/web-build.sh) beside its test build
// (--test-hooks), which the other page tests play: the shipped one holds none of the test hooks,
// in its script or its program, where the test build has them all; and it plays, served and from
// disk: the program starts, its worker takes the picture over, Enter reaches the graphics title.
// Usage: node web/test/shipped.test.mjs <shipped page folder> <test build folder>
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { serve } from '../serve.mjs';
import { builtName, check, collectErrors, finish, openBrowser, waitFor } from './page_lib.mjs';

if (process.argv.length !== 4) {
  console.error('usage: node web/test/shipped.test.mjs <shipped page folder> <test build folder>');
  process.exit(2);
}
const [shipped, testBuild] = process.argv.slice(2).map((f) => resolve(f));

// Each hook, and where the test build has it: the page's script or the program's.
const hooks = [
  ['page.js', 'koralimbusPage'], ['page.js', 'keyCodes'], ['page.js', 'canvasPixels'], ['page.js', 'kBreakCode'],
  ['page.js', 'read: m.read'], ['koralimbus.js', 'koralimbus_key_code'],
];
const text = (folder, file) => readFileSync(join(folder, builtName(folder, file)), 'latin1');
const inShipped = hooks.filter(([, hook]) =>
  ['page.js', 'koralimbus.js', 'koralimbus.wasm'].some((file) => text(shipped, file).includes(hook)));
check('the shipped page.js, koralimbus.js and koralimbus.wasm hold no test hook', inShipped.length === 0,
  inShipped.map(([, hook]) => hook).join(', '));
const missing = hooks.filter(([file, hook]) => !text(testBuild, file).includes(hook));
check('the test build holds every one (so that the check above looks for the right names)', missing.length === 0,
  missing.map(([file, hook]) => `${hook} in ${file}`).join(', '));

const server = await serve(shipped, 0);
const { context, close } = await openBrowser({ viewport: { width: 1024, height: 800 } });
try {
  for (const [how, url] of [['served', `http://127.0.0.1:${server.address().port}/index.html`],
    ['from disk', pathToFileURL(join(shipped, 'index.html')).href]]) {
    const page = await context.newPage();
    const errors = collectErrors(page);
    await page.goto(url);
    const ran = await waitFor('the program to run', () => page.evaluate(() =>
      document.getElementById('status').textContent === 'Running'), 10000).catch(() => false);
    check(`the shipped page runs the program (${how})`, ran);
    const worker = await waitFor('the worker\'s canvas', () => page.evaluate(() => {
      const surface = document.querySelector('#view > .surface');
      return !!surface && !surface.hidden;
    }), 5000).catch(() => false);
    check(`its worker takes the picture over (${how})`, worker);
    await page.click('#screen');
    await page.keyboard.press('Enter');
    const note = await waitFor('the graphics title\'s note', () => page.evaluate(() => {
      const w = document.getElementById('waiting');
      return !w.hidden && w.textContent === 'The game waits for a key: press any key';
    }), 5000).catch(() => false);
    check(`Enter takes it to the graphics title, which waits for a key (${how})`, note);
    check(`no errors in the shipped page (${how})`, errors.length === 0, errors.join(' | '));
    await page.close();
  }
} catch (e) {
  check('the shipped page plays', false, e.stack || String(e));
} finally {
  await close();
  server.close();
}
finish();
