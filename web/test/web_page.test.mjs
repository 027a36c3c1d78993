// web_page.test.mjs -- plays the built page in headless Chromium: keys, titles, colours, steering,
// sound, the pause while away, Esc and the end of the run, play again, and the page opened from disk.
// Usage: node web/test/web_page.test.mjs <folder with the built page>
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { serve } from '../serve.mjs';
import {
  SKY, SEA, GREEN, RED, SUB, check, finish, openBrowser, colourShares, longestRunStart, canvasSize, pictureNow,
  waitFor, playScreenShown, collectErrors, workerTakesOver, tookOver, canvasShowsPicture, posterProbes,
  posterAgainstFirstPicture, posterIsFirstPicture, posterOnCanvas,
} from './page_lib.mjs';

const folder = resolve(process.argv[2] || 'build/web');

// Served or from disk: the text title is drawn (by the page) in place of the poster, which is
// the same picture, then the worker takes the picture over (see workerTakesOver).
async function checkTextTitle(page, how) {
  const text = await waitFor(`the text title to be drawn${how}`, async () => {
    const shares = await colourShares(page, 0, 0, 719, 399);
    return Object.keys(shares).length >= 2 ? shares : null;
  }, 5000).catch(() => null);
  check(`the text title is drawn${how}`, text !== null);
  const poster = await posterAgainstFirstPicture(page);
  check(`the poster is the program's first picture, pixel for pixel${how}`,
    posterIsFirstPicture(poster), JSON.stringify(poster));
  const takeOver = await workerTakesOver(page).catch((e) => ({ error: String(e) }));
  check(`the worker takes the picture over, its canvas on the page's, showing the whole picture${how}`,
    tookOver(takeOver), JSON.stringify(takeOver));
}

const server = await serve(folder, 0);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const { context, close } = await openBrowser({ viewport: { width: 1024, height: 800 } });
await context.addInitScript(posterProbes);

try {
  const page = context.pages()[0] || await context.newPage();
  const errors = collectErrors(page);

  await page.goto(url);
  await waitFor('the program to start', () => page.evaluate(() => document.getElementById('status').textContent === 'Running'));

  // The key table against the codes the desktop host gives.
  const keyCases = [
    [{ key: 'ArrowUp' }, { scan: 72 }], [{ key: 'ArrowLeft' }, { scan: 75 }],
    [{ key: 'ArrowRight' }, { scan: 77 }], [{ key: 'ArrowDown' }, { scan: 80 }],
    [{ key: 'Home' }, { scan: 71 }], [{ key: 'End' }, { scan: 79 }], [{ key: 'PageUp' }, { scan: 73 }],
    [{ key: 'PageDown' }, { scan: 81 }], [{ key: 'Insert' }, { scan: 82 }], [{ key: 'Delete' }, { scan: 83 }],
    [{ key: 'F1' }, { scan: 59 }], [{ key: 'F10' }, { scan: 68 }],
    [{ key: 'Enter' }, { ch: 13 }], [{ key: 'Escape' }, { ch: 27 }], [{ key: ' ' }, { ch: 32 }],
    [{ key: 'Backspace' }, { ch: 8 }], [{ key: 'k' }, { ch: 107 }], [{ key: 'M' }, { ch: 77 }],
    [{ key: '5' }, { ch: 53 }], [{ key: 'Pause', ctrlKey: true }, { brk: true }],
    [{ key: 'Shift' }, null], [{ key: 'Tab' }, null], [{ key: 'F11' }, null], [{ key: 'c', ctrlKey: true }, null],
    [{ key: 'x', altKey: true }, null],
    [{ key: 'ä' }, { ch: 0x84 }], [{ key: 'ß' }, { ch: 0xE1 }], [{ key: 'ą' }, null],
  ];
  const got = await page.evaluate((cases) => cases.map(([e]) =>
    window.koralimbusPage.keyCodes({ ctrlKey: false, altKey: false, metaKey: false, code: '', ...e })), keyCases);
  const wrong = keyCases.filter((c, i) => JSON.stringify(c[1]) !== JSON.stringify(got[i]))
    .map((c) => `${c[0].key}: ${JSON.stringify(got[keyCases.indexOf(c)])}`);
  check('keys map to the desktop codes', wrong.length === 0, wrong.join(', '));

  check('a hint asks for the focus before the canvas has it',
    await page.isVisible('#hint'), await page.textContent('#hint'));
  check('the text title fills a 720 x 400 canvas', (await canvasSize(page)) === '720x400', await canvasSize(page));
  await checkTextTitle(page, '');
  const shown = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { ratio: r.width / r.height, width: r.width, rendering: getComputedStyle(c).imageRendering };
  });
  check('the canvas is shown at 4:3, scaled up, with sharp pixels',
    Math.abs(shown.ratio - 4 / 3) < 0.01 && shown.width > 720 && shown.rendering === 'pixelated', JSON.stringify(shown));

  await page.click('#screen');
  check('a click gives the canvas the focus and hides the hint',
    (await page.evaluate(() => document.activeElement.id)) === 'screen' && !(await page.isVisible('#hint')));

  // Text title: Enter; graphics title: any key; then play.
  await page.keyboard.press('Enter');
  await waitFor('the graphics title', async () => (await canvasSize(page)).startsWith('640x'));
  const [w, h] = (await canvasSize(page)).split('x').map(Number);
  const title = await waitFor('the graphics title to be drawn', async () => {
    const shares = await colourShares(page, 0, 0, w - 1, h - 1);
    return Object.keys(shares).length >= 2 ? shares : null;
  }, 5000).catch(() => null);
  check('the graphics title is drawn', title !== null, `${w}x${h}`);
  await page.keyboard.press('x');
  await waitFor('the play screen', () => playScreenShown(page));

  const sky = await colourShares(page, 160, 45, 600, 90);
  check('sky is light blue 5555FF', (sky[SKY] || 0) > 0.8, JSON.stringify(sky));
  const sea = await colourShares(page, 0, 240, 639, 330);
  check('sea is blue 0000AA', (sea[SEA] || 0) > 0.6, `share ${(sea[SEA] || 0).toFixed(2)}`);
  const air = await colourShares(page, 2, 13, 118, 18);
  check('air box (0..120, 0..20) is green', (air[GREEN] || 0) > 0.95, JSON.stringify(air));
  const lives = await colourShares(page, 1, 22, 59, 39);
  check('lives box (0..60, 21..40) is red', (lives[RED] || 0) > 0.5, JSON.stringify(lives));

  // Listens after the page's own handler: did it keep the browser from scrolling or the like?
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented]));
  });

  // Steering: the hull's row is y + 5 of the submarine, which starts at y 200.
  const x0 = await longestRunStart(page, 205, SUB);
  check('the submarine is on the screen', x0 >= 0, `x ${x0}`);
  await page.keyboard.press('ArrowRight');
  const x1 = await waitFor('the submarine to move right', async () => {
    const x = await longestRunStart(page, 205, SUB);
    return x > x0 + 30 ? x : 0;
  }, 3000).catch(() => -1);
  check('the right arrow moves the submarine right', x1 > x0 + 30, `from x ${x0} to ${x1}`);
  await page.keyboard.press('ArrowLeft');
  const x2 = await waitFor('the submarine to move left', async () => {
    const x = await longestRunStart(page, 205, SUB);
    return x >= 0 && x < x1 - 30 ? x + 1 : 0;
  }, 3000).catch(() => 0);
  check('the left arrow moves it back', x2 > 0, `from x ${x1} to ${x2 - 1}`);

  // Sound: Space launches the torpedo with a 500 Hz tone, which the end of the frame stops.
  await page.keyboard.press('Space');
  const tones = await waitFor('the launch tone', () => page.evaluate(() => {
    const t = window.koralimbusPage.tones;
    return t.includes(500) && t[t.length - 1] === 0 ? t.slice(-8) : null;
  }), 3000).catch(() => null);
  check('Space sounds the 500 Hz launch tone, then silence', tones !== null, JSON.stringify(tones));
  const seen = await page.evaluate(() => window.keysSeen);
  check('arrows and Space never reach the browser (no scrolling)',
    seen.length === 3 && seen.every(([, prevented]) => prevented), JSON.stringify(seen));
  check('the speaker was started by the first key', await page.evaluate(() => window.koralimbusPage.audio.ctx !== null));

  // Away from the page the game is held, and the page says so with a note of its own: the canvas
  // stands still meanwhile, and play goes on when the page has the focus again.
  const pause = (what) => page.evaluate((w) => window.dispatchEvent(new Event(w)), what);
  await pause('blur');
  check('leaving the page pauses the game and says so', await page.isVisible('#paused'));
  await new Promise((r) => setTimeout(r, 300));
  const held = await pictureNow(page);
  await new Promise((r) => setTimeout(r, 1000));
  check('while paused the picture stands still', (await pictureNow(page)) === held);
  // After play's many small changes (only the boxes that changed go to the canvas).
  check('the canvas shows the program\'s picture pixel for pixel', await canvasShowsPicture(page));
  await pause('focus');
  check('coming back hides the note', !(await page.isVisible('#paused')));
  const goesOn = await waitFor('play to go on', async () => (await pictureNow(page)) !== held, 3000).catch(() => false);
  check('coming back lets play go on', goesOn);
  await page.click('#pause');
  await pause('blur');
  const moving = await waitFor('play going on away', async () => (await pictureNow(page)) !== held, 3000).catch(() => false);
  check('with the pause switched off play goes on away from the page', moving && !(await page.isVisible('#paused')));
  await page.click('#pause');
  await pause('focus');
  await page.click('#mute');
  check('the mute control mutes and gives the keys back to the canvas', await page.evaluate(() =>
    window.koralimbusPage.audio.muted && document.getElementById('mute').textContent === 'Sound: off' &&
    document.activeElement.id === 'screen'));

  await page.click('#full');
  const fullscreen = await waitFor('full screen', () => page.evaluate(() =>
    document.fullscreenElement && document.fullscreenElement.id === 'stage' && document.activeElement.id === 'screen'),
  3000).catch(() => false);
  check('full screen shows the stage and keeps the keys on the canvas', fullscreen);
  await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());

  // Esc ends the program; the page says so with the exit code and offers another game.
  await page.keyboard.press('Escape');
  await waitFor('the end of the run', () => page.isVisible('#ended'), 5000).catch(() => false);
  const endText = (await page.textContent('#ended-text')) || '';
  check('Esc ends the game and the page says so with exit code 1',
    (await page.isVisible('#ended')) && /exit code 1\b/.test(endText), endText);
  check('the page offers to play again', await page.isVisible('#again'));
  await page.click('#again');
  await waitFor('a new run', () => page.evaluate(() =>
    document.getElementById('status').textContent === 'Running' && document.getElementById('ended').hidden), 10000)
    .then(() => check('play again starts a new run', true))
    .catch((e) => check('play again starts a new run', false, String(e)));

  check('after the reload the hint is back', await page.isVisible('#hint'));
  await page.keyboard.press('Enter');
  check('a key gives the canvas the focus and hides the hint',
    (await page.evaluate(() => document.activeElement.id)) === 'screen' && !(await page.isVisible('#hint')));

  check('no errors in the page', errors.length === 0, errors.join(' | '));

  // While the program's script is on its way the poster is on the canvas and shown; then the
  // program starts as usual. Phone-sized too, where it is scaled down.
  for (const viewport of [{ width: 1024, height: 800 }, { width: 390, height: 844 }]) {
    const early = await context.newPage();
    await early.setViewportSize(viewport);
    let heldScript = null;
    await early.route(/\/koralimbus\.[0-9a-f]{12}\.js$/, (route) => { heldScript = route; });
    await early.goto(url, { waitUntil: 'commit' });
    await waitFor('the page to wait for the program', () => heldScript !== null && early.evaluate(() => !!window.__poster));
    const before = await posterOnCanvas(early).catch((e) => ({ error: String(e) }));
    check(`before the program has loaded the poster is on the canvas and shown (${viewport.width} x ${viewport.height})`,
      before.held && before.shown, JSON.stringify(before));
    await heldScript.continue();
    await waitFor('the held program to start', () => early.evaluate(() => document.getElementById('status').textContent === 'Running'))
      .then(() => check('the program held back starts after it', true))
      .catch((e) => check('the program held back starts after it', false, String(e)));
    await early.close();
  }

  // The same page straight from disk: the wasm and the driver files are inside koralimbus.js.
  const disk = await context.newPage();
  await disk.goto(pathToFileURL(join(folder, 'index.html')).href);
  const fromDisk = await waitFor('the page from disk', () => disk.evaluate(() =>
    document.getElementById('status').textContent === 'Running'), 10000).catch(() => false);
  check('the page also runs when opened from disk', fromDisk);
  await checkTextTitle(disk, ' from disk (pictures handed over by message)');
} catch (e) {
  check('the page plays', false, e.stack || String(e));
} finally {
  await close();
  server.close();
}
finish();
