// web_controls.test.mjs -- the page's other ways to play, in headless Chromium: a phone-sized
// page with touch emulation playing levels to their end with the on-screen controls, a game
// controller (the Gamepad API, stood in for by the test), the settings kept across a reload and
// "Play again", damaged settings, the picture download (F12 and the button), the end note and
// the notes on what the game waits for, a page whose wasm is missing.
// Usage: node web/test/web_controls.test.mjs <folder with the built page>
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { serve } from '../serve.mjs';
import {
  SKY, SUB, builtName, check, finish, openBrowser, pictureNow, colourShares, longestRunStart, canvasSize, waitFor, playScreenShown,
  collectErrors, posterProbes,
} from './page_lib.mjs';

const folder = resolve(process.argv[2] || 'build/web');
const server = await serve(folder, 0);
const url = `http://127.0.0.1:${server.address().port}/index.html`;

// The page runs the program (a reload may be under way: its old page answers nothing).
const running = (page) => waitFor('the program to run', () => page.evaluate(() =>
  document.getElementById('status').textContent === 'Running' && document.getElementById('ended').hidden)
  .catch(() => false), 10000);
// The note on what the game waits for, once it says `want`; what it says then.
const noteSays = (page, want) => waitFor(`the note "${want}"`, async () => (await waitingNote(page)) === want, 5000)
  .then(() => want).catch(() => waitingNote(page));
const waitingNote = (page) => page.evaluate(() => {
  const w = document.getElementById('waiting');
  return w.hidden ? '' : w.textContent;
});
const pressed = (page) => page.evaluate(() => window.koralimbusPage.given.slice());
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

// The submarine's x on its hull's row, once it has moved by more than 30 pixels from `from`
// (right: dir 1, left: -1); -1 if it did not within 3 s.
async function movedSub(page, from, dir) {
  return waitFor('the submarine to move', async () => {
    const x = await longestRunStart(page, 205, SUB);
    return x >= 0 && (x - from) * dir > 30 ? x + 1 : 0;
  }, 3000).then((x) => x - 1).catch(() => -1);
}

async function endNote(page) {
  await waitFor('the end of the run', () => page.isVisible('#ended'), 5000).catch(() => false);
  return {
    shown: await page.isVisible('#ended'),
    text: (await page.textContent('#ended-text')) || '',
    how: (await page.textContent('#ended-how')) || '',
    level: await page.evaluate(() => document.body.dataset.level),
  };
}

// ---- A phone held sideways, played with the fingers ----
async function phone() {
  const { context, close } = await openBrowser({
    viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = collectErrors(page);
    await page.goto(url);
    await running(page);

    // The controls: shown, big enough for a thumb, beside the picture and never over it.
    const layout = () => page.evaluate(() => {
      const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; };
      const targets = ['pad', 'fire', 'enter', 'esc', 'hold', 'more'].map((id) => ({ id, ...box(document.getElementById(id)) }));
      return { touch: document.body.classList.contains('touch'), screen: box(document.getElementById('screen')),
        targets, viewport: { w: innerWidth, h: innerHeight } };
    });
    const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    const checkLayout = (l, how) => {
      const s = l.screen;
      check(`${how}: touch controls are shown`, l.touch && l.targets.every((t) => t.w > 0 && t.h > 0), JSON.stringify(l.targets));
      check(`${how}: every touch target is at least 48 x 48 CSS pixels`,
        l.targets.every((t) => t.w >= 48 && t.h >= 48), l.targets.map((t) => `${t.id} ${t.w}x${t.h}`).join(', '));
      check(`${how}: no control covers the picture`, l.targets.every((t) => !overlaps(t, s)),
        `screen ${JSON.stringify(s)} ${JSON.stringify(l.targets)}`);
      check(`${how}: the picture is 4:3 and inside the page`,
        Math.abs(s.w / s.h - 4 / 3) < 0.01 && s.x >= 0 && s.y >= 0 && s.x + s.w <= l.viewport.w + 0.5 &&
        s.y + s.h <= l.viewport.h + 0.5 && s.w > 300, JSON.stringify(s));
    };
    checkLayout(await layout(), 'landscape phone');
    check('the hint says to tap', (await page.textContent('#hint')) === 'Tap to play', await page.textContent('#hint'));
    // The settings sit behind one small button: hidden in play, shown over the stage by it.
    const settingsShown = () => page.isVisible('#mute');
    const hiddenAtFirst = !(await settingsShown());
    await page.tap('#more');
    const shownByButton = await settingsShown();
    await page.tap('#more');
    check('the settings are behind one button', hiddenAtFirst && shownByButton && !(await settingsShown()));

    const enter = await noteSays(page, 'The game waits for Enter: tap Enter');
    check('on the text title the page says the game waits for Enter, and how to give it',
      enter === 'The game waits for Enter: tap Enter', enter);
    await page.tap('#enter');
    await waitFor('the graphics title', async () => (await canvasSize(page)) === '640x480');
    const anyKey = await noteSays(page, 'The game waits for a key: tap Enter');
    check('on the graphics title it says the game waits for a key', anyKey === 'The game waits for a key: tap Enter', anyKey);
    await page.tap('#enter');
    await waitFor('the play screen', () => playScreenShown(page));
    check('in play no wait is noted', (await waitingNote(page)) === '', await waitingNote(page));

    // The pad: a finger put down on its right gives one right arrow; sliding within the same
    // direction gives no other; sliding to the left gives a left arrow; lifting it gives none.
    const cdp = await context.newCDPSession(page);
    const pad = await page.evaluate(() => {
      const r = document.getElementById('pad').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, r: r.width / 2 };
    });
    const touch = (type, dx, dy) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x: pad.x + dx * pad.r, y: pad.y + dy * pad.r, id: 1 }],
    });
    const x0 = await longestRunStart(page, 205, SUB);
    const before = (await pressed(page)).length;
    await touch('touchStart', 0.8, 0);
    await touch('touchMove', 0.7, 0.1);
    const x1 = await movedSub(page, x0, 1);
    check('a finger on the pad\'s right moves the submarine right', x1 >= 0, `from x ${x0} to ${x1}`);
    await touch('touchMove', -0.8, 0);
    const x2 = await movedSub(page, x1, -1);
    check('sliding it to the left moves it back', x2 >= 0, `from x ${x1} to ${x2}`);
    await touch('touchEnd');
    await touch('touchStart', 0, -0.8);
    await touch('touchEnd');
    await touch('touchStart', 0, 0.8);
    await touch('touchMove', 0, 0.05);  // the middle: no direction, and nothing given
    await touch('touchEnd');
    const gave = (await pressed(page)).slice(before);
    check('the pad gives one arrow per change of direction, none from its middle',
      JSON.stringify(gave) === JSON.stringify(['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown']), JSON.stringify(gave));

    await page.tap('#fire');
    const tones = await waitFor('the launch tone', () => page.evaluate(() => {
      const t = window.koralimbusPage.tones;
      return t.includes(500) && t[t.length - 1] === 0 ? t.slice(-4) : null;
    }), 3000).catch(() => null);
    check('Fire launches a torpedo (its 500 Hz tone)', tones !== null, JSON.stringify(tones));

    // The level played to its end: left to itself the submarine wins it (parachutists land on
    // it) or loses it within the level's clock (99 ticks of 50 frames, under a minute a level),
    // and sooner or later loses one; the loss screen waits for Enter.
    const loss = await waitFor('the loss screen', async () => (await canvasSize(page)) === '720x400', 300000)
      .then(() => true).catch(() => false);
    check('the level is played to its end, and a level lost: the text screen is back', loss);
    const lossNote = await noteSays(page, 'The game waits for Enter: tap Enter');
    check('on the loss screen the page says the game waits for Enter', lossNote === 'The game waits for Enter: tap Enter', lossNote);
    await page.tap('#enter');
    const lost = await endNote(page);
    const reached = (lost.text.match(/^The game ended on level (\d+)\. Score: \d+\. \(exit code 1\)$/) || [])[1];
    check('Enter after the loss ends the run; the end note gives the level reached, the score and exit code 1',
      lost.shown && reached !== undefined && Number(reached) >= 1 && lost.level === reached, lost.text);
    check('the end note says how to play again with a finger', lost.how === 'Tap Play again or Enter for a new game.', lost.how);
    await page.tap('#enter');
    await running(page).then(() => check('Enter on the end note starts a new game', true))
      .catch((e) => check('Enter on the end note starts a new game', false, String(e)));

    // Another game, through both titles with Enter, ended with Esc.
    await noteSays(page, 'The game waits for Enter: tap Enter');
    await page.tap('#enter');
    await waitFor('the graphics title', async () => (await canvasSize(page)) === '640x480');
    await page.tap('#enter');
    await waitFor('the play screen', () => playScreenShown(page));
    // Esc asks first: one tap arms it, saying so on the button, and ends nothing.
    const givenBefore = (await pressed(page)).length;
    await page.tap('#esc');
    const armed = await page.evaluate(() => ({ text: document.getElementById('esc').textContent,
      ended: !document.getElementById('ended').hidden }));
    check('one tap on Esc only asks, on the button', armed.text === 'Esc again to end' && !armed.ended &&
      !(await pressed(page)).slice(givenBefore).includes('Escape'), JSON.stringify(armed));
    // The pause button holds the game, and gives it back.
    await page.tap('#hold');
    const holding = await page.evaluate(() => !document.getElementById('paused').hidden &&
      document.getElementById('paused').textContent === 'Paused: tap Pause to go on' &&
      document.getElementById('hold').getAttribute('aria-pressed') === 'true');
    await settle(300);  // the frame under way when it was tapped
    const held = await pictureNow(page);
    await settle(1000);
    check('Pause holds the game and says how to go on', holding && (await pictureNow(page)) === held, `note ${holding}`);
    await page.tap('#hold');
    const goes = await waitFor('play to go on', async () => (await pictureNow(page)) !== held, 3000).catch(() => false);
    check('tapped again it lets the game go on', goes && (await page.isHidden('#paused')));
    await page.tap('#esc');
    await page.tap('#esc');
    const end = await endNote(page);
    check('Esc ends the run; the end note gives the level reached and the score',
      end.shown && /level 1\b/.test(end.text) && /Score: \d+/.test(end.text) && end.level === '1', end.text);

    await page.setViewportSize({ width: 390, height: 844 });
    await settle(200);
    checkLayout(await layout(), 'portrait phone');
    check('no errors on the phone', errors.length === 0, errors.join(' | '));
  } finally {
    await close();
  }
}

// ---- A desk: keyboard, a game controller, settings, pictures ----
// The Gamepad API as the test wants it: navigator.getGamepads gives window.testPads, and
// window.connectTestPad() makes one standard controller and announces it.
function fakeGamepads() {
  window.testPads = [];
  Object.defineProperty(navigator, 'getGamepads', { value: () => window.testPads, configurable: true });
  window.connectTestPad = () => {
    const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.testPads = [pad];
    const e = new Event('gamepadconnected');
    Object.defineProperty(e, 'gamepad', { value: pad });
    window.dispatchEvent(e);
  };
}

async function desk() {
  const { context, close } = await openBrowser({ viewport: { width: 1024, height: 800 }, acceptDownloads: true });
  try {
    await context.addInitScript(fakeGamepads);
    const page = context.pages()[0] || await context.newPage();
    const errors = collectErrors(page);
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    await page.goto(url);
    await running(page);
    check('no touch controls on a desk', !(await page.isVisible('#pad')) && !(await page.isVisible('#fire')));
    const enter = await noteSays(page, 'The game waits for Enter: press Enter');
    check('on the text title the page says the game waits for Enter', enter === 'The game waits for Enter: press Enter', enter);

    // Settings: switched, then kept over a reload.
    const switches = () => page.evaluate(() => ({
      mute: document.getElementById('mute').textContent, pause: document.getElementById('pause').textContent,
      muted: window.koralimbusPage.audio.muted, pauseOn: window.koralimbusPage.pause.enabled,
    }));
    check('by default the sound is on and the pause when away too', JSON.stringify(await switches()) ===
      JSON.stringify({ mute: 'Sound: on', pause: 'Pause when away: on', muted: false, pauseOn: true }), JSON.stringify(await switches()));
    await page.click('#mute');
    await page.click('#pause');
    await page.reload();
    await running(page);
    const kept = await switches();
    check('mute and the pause setting survive a reload', JSON.stringify(kept) ===
      JSON.stringify({ mute: 'Sound: off', pause: 'Pause when away: off', muted: true, pauseOn: false }), JSON.stringify(kept));
    check('the hint keeps the keyboard\'s words on a desk',
      (await page.textContent('#hint')) === 'Click here or press a key to play', await page.textContent('#hint'));

    // Another tab open meanwhile follows what this one sets (the storage event), no reload.
    const other = await context.newPage();
    await other.goto(url);
    await running(other);
    await page.bringToFront();
    await page.click('#mute');
    const followed = await waitFor('the other tab to follow', () => other.evaluate(() =>
      document.getElementById('mute').textContent === 'Sound: on' && !window.koralimbusPage.audio.muted), 3000).catch(() => false);
    check('a setting changed in one tab is taken over by another open one', followed);
    await page.click('#mute');  // off again, as the checks below expect
    await other.close();

    // Pixel-exact: the picture at whole device pixels per game pixel, across and down, in a mode
    // other than the first (the graphics title's, 640 x 480, after the text title's 720 x 400).
    await page.click('#screen');
    await page.keyboard.press('Enter');
    await waitFor('the graphics title', async () => (await canvasSize(page)) === '640x480');
    const exactness = () => page.evaluate(async () => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const c = await window.koralimbusPage.canvasPixels([0, 0, 0, 0]);
      return { x: r.width * devicePixelRatio / c.width, y: r.height * devicePixelRatio / c.height };
    });
    await page.click('#exact');
    const exact = await exactness();
    check('pixel-exact gives whole device pixels per game pixel', Number.isInteger(exact.x) && Number.isInteger(exact.y) &&
      exact.x >= 1 && (await page.textContent('#exact')) === 'Pixel-exact: on', JSON.stringify(exact));
    await page.click('#exact');
    const free = await exactness();
    check('switched off the picture fills the window again', free.x > exact.x || free.y > exact.y, JSON.stringify(free));
    await page.click('#pause');  // back on; the sound stays off for "Play again" below

    // Damaged settings: the defaults, one warning, and the damaged text kept beside.
    await page.evaluate(() => localStorage.setItem('koralimbus.settings', '{"muted": tru'));
    warnings.length = 0;
    await page.reload();
    await running(page);
    const damaged = await page.evaluate(() => ({
      muted: window.koralimbusPage.audio.muted, bad: localStorage.getItem('koralimbus.settings.bad'),
      now: localStorage.getItem('koralimbus.settings'),
    }));
    check('damaged settings give the defaults and are kept as .bad',
      damaged.muted === false && damaged.bad === '{"muted": tru' && damaged.now === null, JSON.stringify(damaged));
    check('damaged settings give one koralimbus: warning',
      warnings.filter((w) => w.startsWith('koralimbus: the kept settings cannot be read')).length === 1, warnings.join(' | '));
    await page.click('#mute');  // off again, to be kept

    // A game controller: Start through both titles, then the stick, the d-pad and A in play.
    await page.click('#screen');
    await page.evaluate(() => window.connectTestPad());
    const setPad = (change) => page.evaluate(change);
    const frames = () => settle(120);  // several of the page's animation frames, where it reads them
    const tap = async (button) => {
      await setPad(`window.testPads[0].buttons[${button}] = { pressed: true, touched: true, value: 1 }`);
      await frames();
      await setPad(`window.testPads[0].buttons[${button}] = { pressed: false, touched: false, value: 0 }`);
      await frames();
    };
    await tap(9);
    await waitFor('the graphics title', async () => (await canvasSize(page)) === '640x480');
    await tap(9);
    await waitFor('the play screen', () => playScreenShown(page));
    const start = (await pressed(page)).length;
    const x0 = await longestRunStart(page, 205, SUB);
    await setPad('window.testPads[0].axes[0] = 0.9');
    await frames();
    const x1 = await movedSub(page, x0, 1);
    check('the left stick pushed right moves the submarine right', x1 >= 0, `from x ${x0} to ${x1}`);
    await setPad('window.testPads[0].axes[0] = 0.2');  // inside the dead zone: centred
    await frames();
    await setPad('window.testPads[0].axes[0] = -0.95; window.testPads[0].axes[1] = 0.2');
    await frames();
    const x2 = await movedSub(page, x1, -1);
    check('pushed left, it moves the submarine back', x2 >= 0, `from x ${x1} to ${x2}`);
    await setPad('window.testPads[0].axes[0] = 0; window.testPads[0].axes[1] = 0');
    await tap(12);
    await tap(15);
    await setPad('window.testPads[0].buttons[0] = { pressed: true, touched: true, value: 1 }');
    await frames();
    await frames();  // A held: still one press
    await setPad('window.testPads[0].buttons[0] = { pressed: false, touched: false, value: 0 }');
    await frames();
    const gave = (await pressed(page)).slice(start);
    check('the controller gives one key per change: stick, d-pad and A as arrows and Space',
      JSON.stringify(gave) === JSON.stringify(['ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowRight', ' ']), JSON.stringify(gave));
    const launched = await waitFor('the launch tone', () => page.evaluate(() =>
      window.koralimbusPage.tones.includes(500)), 3000).catch(() => false);
    check('A fires (the launch tone)', launched);

    // The picture: F12 and the button save it as the monitor showed it, 4:3, as a PNG.
    const savedPng = async (how) => {
      const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), how()]);
      const png = readFileSync(await download.path());
      const header = png.subarray(0, 8).toString('hex') === '89504e470d0a1a0a';
      const size = { w: png.readUInt32BE(16), h: png.readUInt32BE(20) };
      const sky = await page.evaluate(async (b64) => {
        const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const d = g.getImageData(320, 80, 1, 1).data;  // the sky, 350 rows drawn as 480
        return ((d[0] << 16) | (d[1] << 8) | d[2]).toString(16).padStart(6, '0');
      }, png.toString('base64'));
      return { name: download.suggestedFilename(), header, size, sky };
    };
    const byKey = await savedPng(() => page.keyboard.press('F12'));
    check('F12 saves the picture as a 640 x 480 PNG download of the play screen',
      /^koralimbus-\d{8}-\d{6}\.png$/.test(byKey.name) && byKey.header && byKey.size.w === 640 && byKey.size.h === 480 &&
      byKey.sky === SKY, JSON.stringify(byKey));
    const byButton = await savedPng(() => page.click('#picture'));
    check('so does the button', byButton.header && byButton.size.w === 640 && byButton.size.h === 480, JSON.stringify(byButton));

    // Back is Esc; the end note; "Play again" keeps the settings.
    await setPad('window.testPads[0].buttons[8] = { pressed: true, touched: true, value: 1 }');
    const end = await endNote(page);
    await setPad('window.testPads[0].buttons[8] = { pressed: false, touched: false, value: 0 }');
    check('Back ends the run; the end note gives the level and the score',
      end.shown && /level 1\b/.test(end.text) && /Score: \d+/.test(end.text), end.text);
    check('the end note says how to play again', end.how === 'Press Enter or Play again for a new game.', end.how);
    check('no wait is noted once the run is over', (await waitingNote(page)) === '');
    await page.click('#again');
    await running(page);
    const again = await switches();
    check('"Play again" keeps the settings', again.muted === true && again.mute === 'Sound: off' && again.pauseOn === true,
      JSON.stringify(again));
    check('no errors at the desk', errors.length === 0, errors.join(' | '));
  } finally {
    await close();
  }
}

// ---- A page without its wasm: it says so, served and from disk ----
async function missingWasm() {
  const bare = mkdtempSync(join(tmpdir(), 'koralimbus-page-'));
  const { context, close } = await openBrowser({ viewport: { width: 1024, height: 800 } });
  await context.addInitScript(posterProbes);
  const bareServer = await serve(bare, 0);
  try {
    cpSync(folder, bare, { recursive: true });
    for (const name of ['koralimbus.wasm', 'koralimbus-wasm.js']) {
      const file = builtName(bare, name);
      for (const copy of ['', '.gz', '.br']) rmSync(join(bare, file + copy), { force: true });
    }
    const cases = [
      { how: 'served', url: `http://127.0.0.1:${bareServer.address().port}/index.html`, says: /koralimbus\.wasm: 404/ },
      { how: 'from disk', url: pathToFileURL(join(bare, 'index.html')).href, says: /koralimbus-wasm\.js is missing/ },
    ];
    for (const c of cases) {
      const page = await context.newPage();
      await page.goto(c.url);
      const end = await endNote(page);
      check(`without its wasm (${c.how}) the page says the program cannot be loaded`,
        end.shown && /^The game stopped: the program cannot be loaded: /.test(end.text) && c.says.test(end.text), end.text);
      // The poster would look like a game about to start.
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const data = c.getContext('2d', { alpha: false }).getImageData(0, 0, c.width, c.height).data;
        return { poster: !!window.__poster, black: data.every((v, i) => i % 4 === 3 || v === 0) };
      });
      check(`without its wasm (${c.how}) the title's poster is taken away`, canvas.poster && canvas.black, JSON.stringify(canvas));
      await page.close();
    }
  } finally {
    await close();
    bareServer.close();
    rmSync(bare, { recursive: true, force: true });
  }
}

try {
  await phone();
  await desk();
  await missingWasm();
} catch (e) {
  check('the controls play', false, e.stack || String(e));
} finally {
  server.close();
}
finish();
