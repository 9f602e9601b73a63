// Plays the browser build as a phone would: headless Chromium with a 2400x1080 touch screen
// (960x432 CSS pixels at 2.5 device pixels each), real touch events, and the game's automation
// interface through the page address for probes (web/platform.js).
//
//   node web/test/browser-test.mjs SITE_FOLDER OUTPUT_FOLDER [DESKTOP_GAME]
//
// DESKTOP_GAME (default build/release/zombie-shooter) records the match that the browser replays.
//
// Chromium is found as $CHROMIUM, or as chromium / chromium-browser on PATH. Nothing but this
// machine's own server is reached: every other request goes to a proxy that refuses it.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, statSync, truncateSync, utimesSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { compressSite, servedSizes, writeServiceWorker } from '../finish-site.mjs';
import { serve } from '../serve.mjs';

const [builtSite = 'build/web/site', out = 'build/web/test', desktopGame = 'build/release/zombie-shooter'] =
  process.argv.slice(2);
// The game's own limit on a replay file (Replay::kMaxFileBytes).
const REPLAY_MAX_BYTES = 64 * 1024 * 1024;
// A phone's first visit: wasm, script, data and the rest, as sent.
const DOWNLOAD_LIMIT = 6e6;
const SCREEN = { width: 960, height: 432, scale: 2.5 };
const PIXELS = { width: SCREEN.width * SCREEN.scale, height: SCREEN.height * SCREEN.scale };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    const detail = await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name}${detail ? ': ' + detail : ''} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}: ${error.message}`);
    throw error;
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The game's side: automation lines go in through the page address, results come back as JSON
// lines on the console.
class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.lines = [];
    this.log = [];
    this.waiters = [];
    page.on('console', (message) => {
      const text = message.text();
      this.log.push(text);
      if (!text.startsWith('{')) return;
      let line;
      try {
        line = JSON.parse(text);
      } catch {
        return;
      }
      this.lines.push(line);
      for (const waiter of this.waiters.splice(0)) waiter();
    });
  }

  // Reads the page without the user activation that Playwright's own evaluate grants: sound and
  // pop-ups must wait for a real touch.
  async value(expression) {
    const { result, exceptionDetails } = await this.cdp.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true, userGesture: false,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }
  async until(expression, timeout, what) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.value(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > deadline) throw new Error('timed out waiting for ' + (what || expression));
      await sleep(100);
    }
  }

  // Runs one command now (after the silent ones in `before`) and returns its output line.
  async ask(command, timeout = 15000, before = []) {
    const seen = this.lines.length;
    const text = [...before, command].map((c) => JSON.stringify({ t: 0, ...c })).join('\n');
    await this.value(`location.hash = 'script=' + ${JSON.stringify(encodeURIComponent(text))}`);
    const deadline = Date.now() + timeout;
    while (this.lines.length === seen) {
      if (Date.now() > deadline) throw new Error('no answer to ' + text);
      await new Promise((resolve) => {
        this.waiters.push(resolve);
        setTimeout(resolve, 200);
      });
    }
    const line = this.lines[seen];
    if (line.error) throw new Error(`the game answered ${text} with: ${line.error}`);
    return line;
  }
  // The game clock now: every answer carries the clock of its frame.
  async clock() {
    return (await this.ask({ count: 'Player' })).t;
  }
  // Waits for game time rather than wall time: a software-drawn frame can be slow.
  async play(seconds) {
    const until = (await this.clock()) + seconds;
    while ((await this.clock()) < until) await sleep(100);
  }
  async probe(object, component, fields) {
    return (await this.ask({ probe: object, component, fields })).values;
  }

  // Where a widget is on the screen, in CSS pixels: the canvas is laid out as the engine does it
  // (anchors from the parent's bottom-left, y up), from the rect transforms the game reports.
  async centre(path) {
    const names = path.split('/');
    const canvas = await this.probe(names[0], 'Canvas', ['referenceResolution', 'screenMatchMode', 'matchWidthOrHeight']);
    const [rw, rh] = canvas.referenceResolution;
    const m = canvas.matchWidthOrHeight;
    const fit = { expand: Math.min, shrink: Math.max }[canvas.screenMatchMode];
    const k = fit ? fit(PIXELS.width / rw, PIXELS.height / rh)
      : 2 ** (Math.log2(PIXELS.width / rw) * (1 - m) + Math.log2(PIXELS.height / rh) * m);
    let min = [0, 0];
    let size = [PIXELS.width / k, PIXELS.height / k];
    for (let i = 2; i <= names.length; i++) {
      const rect = await this.probe(names.slice(0, i).join('/'), 'RectTransform', [
        'anchorMin', 'anchorMax', 'pivot', 'anchoredPosition', 'sizeDelta',
      ]);
      const lo = [0, 1].map((a) => min[a] + rect.anchorMin[a] * size[a]);
      const hi = [0, 1].map((a) => min[a] + rect.anchorMax[a] * size[a]);
      const newSize = [0, 1].map((a) => hi[a] - lo[a] + rect.sizeDelta[a]);
      const pivot = [0, 1].map((a) => lo[a] + (hi[a] - lo[a]) * rect.pivot[a] + rect.anchoredPosition[a]);
      min = [0, 1].map((a) => pivot[a] - newSize[a] * rect.pivot[a]);
      size = newSize;
    }
    const x = (min[0] + size[0] / 2) * k;
    const y = PIXELS.height - (min[1] + size[1] / 2) * k;
    return { x: x / SCREEN.scale, y: y / SCREEN.scale };
  }
}

// Touches through the DevTools protocol, as a phone's touch screen sends them: every event lists
// all the fingers on the screen, so that one finger's move leaves the others where they are.
class Finger {
  constructor(cdp, id, screen = new Map()) {
    this.cdp = cdp;
    this.id = id;
    this.screen = screen; // the fingers down on this screen, by id
  }
  // Another finger on the same screen.
  another(id) {
    return new Finger(this.cdp, id, this.screen);
  }
  async send(type) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: [...this.screen.values()] });
  }
  async down(x, y) {
    this.screen.set(this.id, { x, y, id: this.id });
    await this.send('touchStart');
  }
  async move(x, y) {
    this.screen.set(this.id, { x, y, id: this.id });
    await this.send('touchMove');
  }
  async up() {
    this.screen.delete(this.id);
    await this.send('touchEnd');
  }
  async tap(point) {
    await this.down(point.x, point.y);
    await sleep(60);
    await this.up();
  }
}

async function main() {
  mkdirSync(out, { recursive: true });
  // A copy, so that a changed build can be put in its place.
  const site = join(out, 'site');
  rmSync(site, { recursive: true, force: true });
  cpSync(builtSite, site, { recursive: true, preserveTimestamps: true });
  const server = await serve(site, 0);

  const origin = `http://127.0.0.1:${server.address().port}`;
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium's sandbox cannot run as root; everyone else keeps it.
    chromiumSandbox: !root,
    // Pop-ups are blocked as in a phone's browser: a link must come from a touch.
    ignoreDefaultArgs: ['--disable-popup-blocking'],
    args: [
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run',
      // Loopback bypasses a proxy: the game's own server is reached, nothing else is.
      '--proxy-server=http://127.0.0.1:9',
    ],
  });
  let failed = false;
  const logs = []; // every tab's console, in order
  // Everything but this machine's server goes to a proxy that is not there (routing requests through
  // Playwright instead would turn the browser's HTTP cache off, which the service worker relies on).
  const refused = [];
  // A phone's browser with its own storage; every page records whether it asked to keep it.
  async function phone() {
    const context = await browser.newContext({
      viewport: { width: SCREEN.width, height: SCREEN.height },
      deviceScaleFactor: SCREEN.scale,
      isMobile: true,
      hasTouch: true,
      locale: 'ru-RU',
    });
    context.on('requestfailed', (request) => {
      if (!request.url().startsWith(origin + '/')) refused.push(request.url());
    });
    // The page's vibrations are counted where the game calls them.
    await context.addInitScript(() => {
      window.zsVibrations = [];
      Object.defineProperty(navigator, 'vibrate', {
        configurable: true,
        value: (pattern) => {
          window.zsVibrations.push(pattern);
          return true;
        },
      });
    });
    await context.addInitScript(() => {
      window.zsPersistAsked = 0;
      const storage = navigator.storage;
      if (storage && storage.persist) {
        const persist = storage.persist.bind(storage);
        storage.persist = () => {
          window.zsPersistAsked += 1;
          return persist();
        };
      }
    });
    return context;
  }
  try {
    const context = await phone();
    let page = await context.newPage();
    page.on('pageerror', (error) => console.log('page error: ' + error.message));
    let cdp = await context.newCDPSession(page);
    let game = new Game(page, cdp);
    logs.push(game.log);
    let finger = new Finger(cdp, 1);
    let thumb = finger.another(2);
    // A fresh tab on the game, as a player opening it again.
    async function reopen(query = '?seed=7') {
      for (const open of context.pages()) await open.close();
      page = await context.newPage();
      page.on('pageerror', (error) => console.log('page error: ' + error.message));
      cdp = await context.newCDPSession(page);
      game = new Game(page, cdp);
      logs.push(game.log);
      finger = new Finger(cdp, 1);
      thumb = finger.another(2);
      await page.goto(origin + '/' + query);
      await game.until('window.zsFirstFrameMs', 90000, 'the first frame');
    }
    const keptBuild = `(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const worker = registration && registration.active;
      if (!worker || worker.state !== 'activated') return '';
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 7 ? names[0] : '';
    })()`;


    let firstFrameMs = 0;
    await check('the menu appears', async () => {
      await page.goto(origin + '/?seed=7');
      firstFrameMs = await game.until('window.zsFirstFrameMs', 90000, 'the first frame');
      const texts = (await game.ask({ texts: true })).texts;
      const play = texts.find((t) => t.object === 'PlayButtonLabel');
      expect(play && play.text, 'no label on the play button: ' + JSON.stringify(texts.slice(0, 8)));
      const page_ = await game.value(`({ touch: getComputedStyle(document.getElementById('canvas')).touchAction,
        fits: document.documentElement.scrollWidth <= innerWidth && document.documentElement.scrollHeight <= innerHeight,
        canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
        loading: getComputedStyle(document.getElementById('loading')).display })`);
      expect(page_.touch === 'none' && page_.fits, 'the page scrolls or lets the browser take touches: ' + JSON.stringify(page_));
      expect(page_.canvas[0] === PIXELS.width && page_.canvas[1] === PIXELS.height, 'canvas ' + page_.canvas);
      expect(page_.loading === 'none', 'the loading bar stays up');
      const kept = await game.value('({ asked: window.zsPersistAsked, persisted: Module.zsProfileStore.persisted })');
      expect(kept.asked > 0 || kept.persisted === true, 'the page never asked to keep its storage: ' + JSON.stringify(kept));
      await game.play(0.5);
      await page.screenshot({ path: join(out, 'menu.png') });
      return `first frame ${(firstFrameMs / 1000).toFixed(2)} s after navigation; canvas ${page_.canvas.join('x')}; play button "${play.text}"`;
    });

    let firstVisit = {};
    await check('the first visit downloads under 6 MB and keeps the game for offline starts', async () => {
      const kept = await game.until(keptBuild, 90000, 'the service worker to keep the build');
      await sleep(500);
      firstVisit = { ...server.sent };
      const manifest = await game.value(`fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())`);
      expect(manifest.display === 'fullscreen' && manifest.orientation === 'landscape' && manifest.translations.ru.name,
        'manifest: ' + JSON.stringify(manifest));
      expect(firstVisit.bytes < DOWNLOAD_LIMIT, `the first visit took ${firstVisit.bytes} bytes`);
      return `${(firstVisit.bytes / 1e6).toFixed(2)} MB in ${firstVisit.requests} requests (${firstVisit.notModified} answered "not modified"); kept as ${kept}`;
    });

    let savesBefore = 0;
    await check('sound and full screen start at the first touch', async () => {
      const audio = 'Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state';
      const before = await game.value(audio);
      expect(before === 'suspended', 'sound before any touch: ' + before);
      savesBefore = await game.value('Module.zsProfileStore.saves');
      await finger.tap(await game.centre('MenuCanvas/MainPanel/Languages/LanguageEnglish'));
      await game.until(`(${audio}) === 'running'`, 5000, 'the sound to start');
      const fullscreen = await game.until('document.fullscreenElement ? "full screen" : document.fullscreenEnabled ? "" : "no full screen here"', 3000, 'full screen');
      return `sound ${before} before, running after; ${fullscreen}`;
    });

    await check('a language tap is saved for good', async () => {
      await game.until(`Module.zsProfileStore.saves > ${savesBefore} && Module.zsProfileStore.idle()`, 5000, 'a stored save');
      const prefs = (await game.ask({ prefs: true })).prefs;
      expect(prefs.Language === 1, 'Language is ' + prefs.Language);
      const texts = (await game.ask({ texts: true })).texts;
      return 'play button now "' + texts.find((t) => t.object === 'PlayButtonLabel').text + '"';
    });

    await check('a refused save is tried again and the player told while it fails', async () => {
      // Every save's transaction aborts, as when the disk is full or the storage breaks.
      await game.value(`window.zsCommit = IDBTransaction.prototype.commit;
        IDBTransaction.prototype.commit = function () { this.abort(); }`);
      const failuresBefore = await game.value('Module.zsProfileStore.failures');
      await game.ask({ prefs: true }, 15000, [{ pref: 'Coins', int: 41 }]);
      await game.until(`Module.zsProfileStore.failures >= ${failuresBefore + 3}`, 15000, 'three failed saves');
      const banner = await game.until(`document.getElementById('banner').classList.contains('shown') &&
        document.getElementById('banner').dataset.notice === 'saveFailing' && document.getElementById('banner').textContent`,
      5000, 'the notice of failing saves');
      // The language tapped before is the game's now: the notice speaks it, not the browser's.
      expect(/cannot be saved/.test(banner), 'notice: ' + banner);
      await page.screenshot({ path: join(out, 'save-failing.png') });
      await game.value('IDBTransaction.prototype.commit = window.zsCommit');
      await game.until(`Module.zsProfileStore.idle() && !document.getElementById('banner').classList.contains('shown')`,
        40000, 'a save that goes through and the notice gone');
      const stored = await game.value(`(async () => {
        const db = await new Promise((ok) => { const r = indexedDB.open('zombie-shooter'); r.onsuccess = () => ok(r.result); });
        const files = db.transaction('files').objectStore('files');
        const keys = await new Promise((ok) => { const r = files.getAllKeys(); r.onsuccess = () => ok(r.result); });
        const key = keys.find((k) => k.endsWith('/profile.txt'));
        const bytes = await new Promise((ok) => { const r = db.transaction('files').objectStore('files').get(key); r.onsuccess = () => ok(r.result); });
        db.close();
        return new TextDecoder().decode(bytes);
      })()`);
      expect(/\nint Coins 41\n/.test(stored), 'the stored profile after the retry:\n' + stored);
      return `"${banner}" after ${(await game.value('Module.zsProfileStore.failures')) - failuresBefore} failed saves, then saved`;
    });

    await check('a save asked for as the page goes is on its way before it has gone', async () => {
      await game.until('Module.zsProfileStore.idle()', 5000, 'the saves before');
      const sent = await game.value(`(() => {
        const store = Module.zsProfileStore;
        const path = [...(function* walk(dir) {
          for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..' || dir === '/' && ['dev', 'proc', 'tmp', 'data'].includes(name)) continue;
            const child = (dir === '/' ? '' : dir) + '/' + name;
            if (FS.isDir(FS.stat(child).mode)) yield* walk(child); else if (name === 'profile.txt') yield child;
          }
        })('/')][0];
        const dir = path.slice(0, path.lastIndexOf('/'));
        const put = IDBObjectStore.prototype.put;
        const keys = [];
        IDBObjectStore.prototype.put = function (value, key) { keys.push(key); return put.call(this, value, key); };
        try {
          FS.writeFile(dir + '/earlier-save', 'a');
          store.save(path); // on its way
          FS.writeFile(dir + '/last-save', 'b');
          store.save(path); // a purchase just before the tab closes: waits for the one on its way
          const waiting = keys.filter((k) => k.endsWith('/last-save')).length;
          window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
          return { path, waiting, sent: keys.filter((k) => k.endsWith('/last-save')).length };
        } finally {
          IDBObjectStore.prototype.put = put;
        }
      })()`);
      expect(sent.waiting === 0 && sent.sent === 1, 'the last save at pagehide: ' + JSON.stringify(sent));
      await game.until('Module.zsProfileStore.idle()', 5000, 'the saves to land');
      const dir = sent.path.slice(0, sent.path.lastIndexOf('/'));
      const storedKeys = `(async () => {
        const db = await new Promise((ok) => { const r = indexedDB.open('zombie-shooter'); r.onsuccess = () => ok(r.result); });
        const keys = await new Promise((ok) => { const r = db.transaction('files').objectStore('files').getAllKeys(); r.onsuccess = () => ok(r.result); });
        db.close();
        return keys;
      })()`;
      const landed = await game.value(storedKeys);
      expect(landed.includes(dir + '/last-save'), 'stored: ' + JSON.stringify(landed));
      // Files gone from the folder go from the store with the next save.
      await game.value(`FS.unlink('${dir}/earlier-save'); FS.unlink('${dir}/last-save');
        Module.zsProfileStore.save('${sent.path}')`);
      await game.until('Module.zsProfileStore.idle()', 5000, 'the tidying save');
      const tidied = await game.value(storedKeys);
      expect(!tidied.some((k) => /-save$/.test(k)), 'left in the store: ' + JSON.stringify(tidied));
      return 'the save was sent within the pagehide event';
    });

    await check('a studio link opens in a new tab', async () => {
      const popup = context.waitForEvent('page', { timeout: 5000 });
      await finger.tap(await game.centre('MenuCanvas/MainPanel/Links/LinkVideo'));
      const tab = await popup;
      await tab.waitForLoadState().catch(() => {});
      await tab.close();
      expect(page.url().startsWith(origin), 'the game page left for ' + page.url());
      return 'a new tab asked for ' + (refused[refused.length - 1] || '(nothing)') + ' (refused here)';
    });

    await check('a match starts with taps', async () => {
      await finger.tap(await game.centre('MenuCanvas/MainPanel/PlayButton'));
      await game.play(0.5); // the panel slides in
      await finger.tap(await game.centre('PlayCanvas/PlayPanel/Window/StartButton'));
      const deadline = Date.now() + 20000;
      for (;;) {
        const line = await game.ask({ count: 'Player' });
        if (line.n > 0) break;
        expect(Date.now() < deadline, 'no player after the start button');
        await sleep(300);
      }
      await game.play(1);
    });

    let start;
    await check('the move stick walks the player', async () => {
      start = (await game.probe('#Player', 'GameObject', ['position'])).position;
      const stick = await game.centre('Canvas/HUD/MoveStick');
      await finger.down(stick.x, stick.y);
      for (let step = 1; step <= 5; step++) {
        await finger.move(stick.x + step * 8, stick.y);
        await sleep(30);
      }
      await game.play(1.5);
      const held = (await game.probe('#Player', 'GameObject', ['position'])).position;
      await page.screenshot({ path: join(out, 'match.png') });
      await finger.up();
      const moved = Math.hypot(held[0] - start[0], held[1] - start[1]);
      expect(held[0] - start[0] > 1, `the player went from ${start} to ${held}`);
      return `moved ${moved.toFixed(2)} units to the right`;
    });

    await check('the aim stick fires, held as a thumb on a touch screen (which the aim assist helps)', async () => {
      const before = (await game.probe('#MainCamera', 'StatisticManager', ['_bullets']))._bullets;
      const stick = await game.centre('Canvas/HUD/AimStick');
      await thumb.down(stick.x, stick.y);
      await thumb.move(stick.x + 20, stick.y - 20);
      await thumb.move(stick.x + 40, stick.y - 40);
      await game.play(2);
      const after = (await game.probe('#MainCamera', 'StatisticManager', ['_bullets']))._bullets;
      const held = await game.probe('Canvas/HUD/AimStick', 'Joystick', ['held', 'touch']);
      await thumb.up();
      expect(after < before, `bullets ${before} before and ${after} after aiming`);
      expect(held.held && held.touch, 'the aim stick under the thumb: ' + JSON.stringify(held));
      return `${before - after} shot(s)`;
    });

    await check('the settings open and close', async () => {
      await finger.tap(await game.centre('Canvas/HUD/SettingsButton'));
      await game.play(0.5);
      const open = await game.probe('#MainCamera', 'StatisticManager', ['Paused']);
      expect(open.Paused === true, 'the match is not paused under the settings');
      await page.screenshot({ path: join(out, 'settings.png') });
      await finger.tap(await game.centre('SettingsCanvas/SettingsPanel/Window/CloseSettings'));
      await game.play(0.5);
      const closed = await game.probe('#MainCamera', 'StatisticManager', ['Paused']);
      expect(closed.Paused === false, 'the match stays paused after closing the settings');
    });

    // The touch options in a calmer match, the race against the clock (a zombie every few seconds),
    // started straight from the page's address in a new tab.
    await check('a race against the clock starts straight from the address', async () => {
      await game.until('Module.zsProfileStore.idle()', 5000, 'the last save');
      await reopen('?seed=7&scene=1&script=' + encodeURIComponent(JSON.stringify({ t: 0, pref: 'Mode', int: 1 })));
      await game.play(0.5);
      const mode = await game.probe('#MainCamera', 'GameModesContoller', ['Timer']);
      return `clock ${mode.Timer} s`;
    });

    // The control page's switches, tapped as a player would in the match's settings.
    async function touchOption(row) {
      await finger.tap(await game.centre('Canvas/HUD/SettingsButton'));
      await game.play(0.5);
      await finger.tap(await game.centre('SettingsCanvas/SettingsPanel/Window/ControlTab'));
      await game.play(0.2);
      await finger.tap(await game.centre(`SettingsCanvas/SettingsPanel/Window/ControlPage/${row}Row/${row}State`));
      await game.play(0.2);
      await finger.tap(await game.centre('SettingsCanvas/SettingsPanel/Window/CloseSettings'));
      await game.play(0.5);
      const vitals = await game.probe('#MainCamera', 'StatisticManager', ['Paused', 'Die']);
      expect(!vitals.Paused && !vitals.Die, `after the settings: ${JSON.stringify(vitals)}`);
    }
    // Holds a thumb down at a point, pushes it `push` CSS pixels over and keeps it there for a while.
    async function push(hand, from, by, seconds) {
      await hand.down(from.x, from.y);
      for (let step = 1; step <= 5; step++) {
        await hand.move(from.x + (by.x * step) / 5, from.y + (by.y * step) / 5);
        await sleep(30);
      }
      await game.play(seconds);
    }
    const playerAt = async () => (await game.probe('#Player', 'GameObject', ['position'])).position;

    // The player's walk while a thumb holds a stick: the velocity the stick gives it (the zombies
    // crowding in by now may push the body itself about).
    const walk = async () => (await game.probe('#Player', 'Body', ['velocity'])).velocity;

    await check('the floating stick walks the player from a touch anywhere on the left half', async () => {
      await touchOption('FloatingStick');
      const prefs = (await game.ask({ prefs: true })).prefs;
      expect(prefs.FloatingStick === 1, 'FloatingStick is ' + prefs.FloatingStick);
      const moves = [];
      // Seeded spots on the left half, away from the fixed base.
      let seed = 11;
      const next = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
      // Up, down and up again, so that the player stays clear of the map's edge and the crowd.
      for (const direction of [-1, 1, -1]) {
        const spot = { x: 120 + next() * 300, y: 120 + next() * 260 };
        const before = await playerAt();
        await push(finger, spot, { x: 0, y: 40 * direction }, 0.4);
        const velocity = await walk();
        const after = await playerAt();
        await finger.up();
        expect(-direction * velocity[1] > 4 && Math.abs(velocity[0]) < 0.5,
          `from a touch at ${spot.x.toFixed(0)},${spot.y.toFixed(0)} the player walks at ${velocity} (from ${before} to ${after})`);
        moves.push(`at ${velocity[1].toFixed(2)} from ${spot.x.toFixed(0)},${spot.y.toFixed(0)}`);
      }
      await page.screenshot({ path: join(out, 'floating.png') });
      return moves.join('; ');
    });

    await check('swapped sticks move with the right thumb and fire with the left', async () => {
      await touchOption('FloatingStick'); // back to the fixed stick, so that the base itself is touched
      await touchOption('SwapSticks');
      const move = await game.centre('Canvas/HUD/MoveStick');
      const aim = await game.centre('Canvas/HUD/AimStick');
      expect(move.x > SCREEN.width / 2 && aim.x < SCREEN.width / 2, `move stick at ${move.x}, aim stick at ${aim.x}`);
      const bullets = (await game.probe('#MainCamera', 'StatisticManager', ['_bullets']))._bullets;
      await thumb.down(aim.x, aim.y);
      await thumb.move(aim.x + 40, aim.y);
      await push(finger, move, { x: -40, y: 0 }, 1.5);
      const velocity = await walk();
      const sticks = [await game.probe('Canvas/HUD/MoveStick', 'Joystick', ['horizontal', 'vertical']),
        await game.probe('Canvas/HUD/AimStick', 'Joystick', ['horizontal', 'vertical']),
        await game.probe('#MainCamera', 'StatisticManager', ['_hp', 'Paused', 'Die'])];
      const spent = bullets - (await game.probe('#MainCamera', 'StatisticManager', ['_bullets']))._bullets;
      await page.screenshot({ path: join(out, 'swapped.png') });
      await finger.up();
      await thumb.up();
      await touchOption('SwapSticks');
      expect(velocity[0] < -4, `the right thumb walks the player at ${velocity} (${JSON.stringify(sticks)}; move stick at ${JSON.stringify(move)})`);
      expect(spent > 0, 'the left thumb fired nothing');
      return `walking at ${velocity[0].toFixed(2)} (left), ${spent} shot(s)`;
    });

    await check('taking damage vibrates the phone', async () => {
      const start = (await game.probe('#MainCamera', 'StatisticManager', ['_hp']))._hp;
      await game.value('window.zsVibrations.length = 0');
      // Standing still, the zombies come to bite.
      const deadline = Date.now() + 120000;
      let hp = start;
      while (hp >= start) {
        expect(Date.now() < deadline, 'no zombie bit the player');
        await game.play(1);
        hp = (await game.probe('#MainCamera', 'StatisticManager', ['_hp']))._hp;
      }
      const calls = await game.until('window.zsVibrations.length && window.zsVibrations', 5000, 'a vibration');
      // Back to the menu in a new tab, where the rest begins.
      await game.until('Module.zsProfileStore.idle()', 5000, 'the last save');
      await reopen();
      return `health ${start} to ${hp}; navigator.vibrate(${JSON.stringify(calls[0])}), ${calls.length} call(s)`;
    });

    let framesPerSecond = 0;
    await check('a hidden page pauses the match', async () => {
      // Every answer carries the game clock of its frame.
      const clock = () => game.clock();
      framesPerSecond = await game.value(`new Promise((done) => {
        let frames = 0; const start = performance.now();
        const count = () => { frames++; if (performance.now() - start < 2000) requestAnimationFrame(count); else done(frames / 2); };
        requestAnimationFrame(count);
      })`);
      const visibleStart = await clock();
      await sleep(3000);
      const visibleEnd = await clock();
      // As a phone's browser does when another app comes to the front.
      await game.value(`Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        document.dispatchEvent(new Event('visibilitychange'))`);
      await sleep(3000);
      await game.value(`delete document.visibilityState; delete document.hidden;
        document.dispatchEvent(new Event('visibilitychange'))`);
      const hiddenEnd = await clock();
      const visible = visibleEnd - visibleStart, hidden = hiddenEnd - visibleEnd;
      expect(visible > 0.5, `the game clock ran ${visible} s in 3 s while visible`);
      expect(hidden < 0.25 * visible, `the game clock ran ${hidden} s in 3 s hidden (${visible} s visible)`);
      const paused = game.log.filter((line) => /application (paused|resumed)/.test(line) && !/: /.test(line));
      expect(paused.slice(-2).join() === '[info] application paused,[info] application resumed', 'log: ' + paused);
      return `game clock ran ${visible.toFixed(2)} s in 3 s visible, ${hidden.toFixed(2)} s in 3 s hidden; ${framesPerSecond} frames a second`;
    });

    await check('the profile survives a reload', async () => {
      await game.until('Module.zsProfileStore.idle()', 5000, 'the last save');
      await page.reload();
      await game.until('window.zsFirstFrameMs', 90000, 'the first frame after the reload');
      const prefs = (await game.ask({ prefs: true })).prefs;
      expect(prefs.Language === 1, 'Language after the reload: ' + prefs.Language);
      const texts = (await game.ask({ texts: true })).texts;
      return 'play button "' + texts.find((t) => t.object === 'PlayButtonLabel').text + '"';
    });

    await check('a damaged store is kept aside and the game still starts', async () => {
      const profile = await game.value(`(async () => {
        const db = await new Promise((ok, no) => { const r = indexedDB.open('zombie-shooter'); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
        const keys = await new Promise((ok) => { const r = db.transaction('files').objectStore('files').getAllKeys(); r.onsuccess = () => ok(r.result); });
        const profile = keys.find((k) => k.endsWith('/profile.txt'));
        const t = db.transaction('files', 'readwrite');
        t.objectStore('files').put(new TextEncoder().encode('\\u0000 not a profile\\nLanguage int 1 2 3\\n'), profile);
        t.objectStore('files').put({ written: 'by someone else' }, 'stray record');
        await new Promise((ok) => { t.oncomplete = ok; });
        db.close();
        return profile;
      })()`);
      expect(profile, 'no profile in the store');
      await page.reload();
      await game.until('window.zsFirstFrameMs', 90000, 'the first frame after the reload');
      const prefs = (await game.ask({ prefs: true })).prefs;
      await game.until('Module.zsProfileStore.idle()', 5000, 'the first save');
      const stored = await game.value(`(async () => {
        const db = await new Promise((ok) => { const r = indexedDB.open('zombie-shooter'); r.onsuccess = () => ok(r.result); });
        const get = (store) => new Promise((ok) => { const r = db.transaction(store).objectStore(store).getAllKeys(); r.onsuccess = () => ok(r.result); });
        const result = { files: await get('files'), aside: await get('aside') };
        db.close();
        return result;
      })()`);
      expect(stored.aside.some((k) => k.startsWith('stray record')), 'the stray record was not kept aside: ' + JSON.stringify(stored));
      expect(stored.files.some((k) => k.startsWith(profile + '.damaged')), 'no copy of the damaged profile: ' + JSON.stringify(stored.files));
      return `aside ${JSON.stringify(stored.aside)}; files ${JSON.stringify(stored.files)}; Language ${prefs.Language}`;
    });

    await check('held upright, the page asks to turn the phone and the game pauses under it', async () => {
      const before = await game.clock();
      const logged = game.log.length;
      await page.setViewportSize({ width: SCREEN.height, height: SCREEN.width });
      const note = await game.until(`getComputedStyle(document.getElementById('rotate')).display === 'flex' &&
        document.getElementById('rotate-text').textContent`, 3000, 'the turn note');
      await sleep(2000);
      await page.screenshot({ path: join(out, 'portrait.png') });
      await page.setViewportSize({ width: SCREEN.width, height: SCREEN.height });
      await game.until(`getComputedStyle(document.getElementById('rotate')).display === 'none'`, 3000, 'the note to go');
      const upright = (await game.clock()) - before;
      const paused = game.log.slice(logged).filter((line) => /application (paused|resumed)/.test(line) && !/: /.test(line));
      expect(upright < 0.5, `the game clock ran ${upright} s while the phone was upright`);
      expect(paused.join() === '[info] application paused,[info] application resumed', 'log: ' + paused);
      return `"${note}"; the game clock ran ${upright.toFixed(2)} s over 2 s upright`;
    });

    await check('without a storage the player is told progress will not be kept', async () => {
      const bare = await phone();
      await bare.addInitScript(() => {
        IDBFactory.prototype.open = function () {
          const r = {};
          setTimeout(() => {
            r.error = new DOMException('storage refused for the test', 'UnknownError');
            if (r.onerror) r.onerror();
          }, 0);
          return r;
        };
      });
      const tab = await bare.newPage();
      const other = new Game(tab, await bare.newCDPSession(tab));
      await tab.goto(origin + '/?seed=7');
      await other.until('window.zsFirstFrameMs', 90000, 'the first frame without a storage');
      const banner = await other.until(`document.getElementById('banner').dataset.notice === 'notKept' &&
        document.getElementById('banner').classList.contains('shown') && document.getElementById('banner').textContent`,
      5000, 'the notice');
      expect(/не сохранится/.test(banner), 'notice in the browser\'s language (the game has none yet): ' + banner);
      await tab.screenshot({ path: join(out, 'no-storage.png') });
      await bare.close();
      return `"${banner}"`;
    });

    await check('a second tab says the game is open in another one and plays once that one closes', async () => {
      const second = await context.newPage();
      const other = new Game(second, await context.newCDPSession(second));
      await second.goto(origin + '/?seed=7');
      const note = await other.until(`document.getElementById('tab').classList.contains('shown') &&
        document.getElementById('tab-text').textContent`, 20000, 'the other-tab note');
      expect(/другой вкладке/.test(note), 'note: ' + note);
      await sleep(3000);
      expect(!(await other.value('window.zsFirstFrameMs')), 'the second tab started a game beside the first');
      await second.screenshot({ path: join(out, 'second-tab.png') });
      await game.until('Module.zsProfileStore.idle()', 5000, 'the first tab\'s saves');
      await page.close();
      await other.until('window.zsFirstFrameMs', 90000, 'the second tab to start once the first closed');
      const prefs = (await other.ask({ prefs: true })).prefs;
      expect(!(await other.value(`document.getElementById('tab').classList.contains('shown')`)), 'the note stays');
      return `"${note}"; then it played, Language ${prefs.Language}`;
    });

    await check('a second start with the network off reaches the menu', async () => {
      await context.setOffline(true);
      const sentBefore = server.sent.requests;
      try {
        await reopen();
        const texts = (await game.ask({ texts: true })).texts;
        const play = texts.find((t) => t.object === 'PlayButtonLabel');
        expect(play && play.text, 'no menu offline');
        expect(server.sent.requests === sentBefore, `${server.sent.requests - sentBefore} request(s) reached the server offline`);
        return `play button "${play.text}", nothing asked of the server`;
      } finally {
        await context.setOffline(false);
      }
    });

    await check('a new build replaces the kept one on the next visit online', async () => {
      const old = await game.value(keptBuild);
      // The same game with a changed page: a new build id, as a new release has.
      const html = readFileSync(join(site, 'index.html'), 'utf8');
      writeFileSync(join(site, 'index.html'), html.replace('<title>', '<meta name="zs-build-note" content="changed">\n<title>'));
      const build = writeServiceWorker(site);
      compressSite(site);
      await reopen(); // online: the new worker installs beside the running build
      await game.until(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))`, 90000, 'the new build to be kept');
      const stillOld = await game.value(`!document.querySelector('meta[name=zs-build-note]')`);
      await reopen();
      const kept = await game.until(keptBuild, 90000, 'the new build to take over');
      const changed = await game.value(`!!document.querySelector('meta[name=zs-build-note]')`);
      expect(stillOld, 'the running page changed under its player');
      expect(changed && kept.endsWith(build) && kept !== old, `kept ${kept} (was ${old}, new build ${build}), changed page ${changed}`);
      return `${old} replaced by ${kept}`;
    });

    // The determinism test's seeded matches (tests/fixtures/trace), played headless by the autoplay
    // player on a fresh profile as the desktop build plays them there: the simulation must hash the
    // same, second by second. From the menu into a match (a scene switch inside the trace), and a
    // match of another mode on another map.
    for (const match of [
      { name: 'menu_to_waves', scene: 0, mode: 0, map: 0 },
      { name: 'capture_dacha', scene: 1, mode: 2, map: 2 },
    ]) {
      await check(`the seeded match ${match.name} simulates as on the desktop, line for line of its trace`, async () => {
        const pinned = readFileSync(new URL(`../../tests/fixtures/trace/${match.name}.txt`, import.meta.url), 'utf8')
          .split('\n').filter((line) => line);
        const seconds = pinned.length - 1;
        const script = [{ t: 0, pref: 'Mode', int: match.mode }, { t: 0, pref: 'Map', int: match.map }]
          .map((c) => JSON.stringify(c)).join('\n');
        const fresh = await phone();
        try {
          const tab = await fresh.newPage();
          const traced = new Game(tab, await fresh.newCDPSession(tab));
          logs.push(traced.log);
          await tab.goto(`${origin}/?offline=0&headless=1&bot=1&trace=1&seed=41&scene=${match.scene}&seconds=${seconds}` +
            '&script=' + encodeURIComponent(script));
          const deadline = Date.now() + 120000;
          while (!traced.log.some((line) => line.includes('the game ended with code'))) {
            expect(Date.now() < deadline, 'the traced match did not end in time');
            await sleep(200);
          }
          await sleep(300); // the trace's lines follow that one
          const ended = traced.log.find((line) => line.includes('the game ended with code'));
          const lines = traced.log.filter((line) => line.startsWith('trace ')).map((line) => line.slice('trace '.length));
          for (let i = 0; i < Math.min(lines.length, pinned.length); i++)
            expect(lines[i] === pinned[i], `line ${i + 1}: the browser has "${lines[i]}", the desktop "${pinned[i]}"`);
          expect(lines.length === pinned.length, `${lines.length} trace lines in the browser, ${pinned.length} on the desktop (${ended})`);
          expect(/code 0$/.test(ended), 'the run ended badly: ' + ended);
          return `${seconds} s of game time, ending "${lines[lines.length - 1]}"`;
        } finally {
          await fresh.close();
        }
      });
    }

    // A page that plays a replay of this site (?replay=NAME) headless, to its end or its refusal.
    async function playReplayPage(context, query) {
      const tab = await context.newPage();
      const played = new Game(tab, await context.newCDPSession(tab));
      logs.push(played.log);
      await tab.goto(`${origin}/?offline=0&headless=1&${query}`);
      const deadline = Date.now() + 120000;
      for (;;) {
        const refusal = await played.value('window.zsReplayRefusal || ""');
        if (refusal || played.log.some((line) => line.includes('the game ended with code'))) break;
        expect(Date.now() < deadline, `the replay page ${query} neither ended nor refused in time`);
        await sleep(200);
      }
      await sleep(300); // the trace's lines follow the end
      const ended = played.log.find((line) => line.includes('the game ended with code'));
      const result = played.lines.find((line) => 'replay' in line);
      const trace = played.log.filter((line) => line.startsWith('trace ')).map((line) => line.slice('trace '.length));
      return { tab, played, ended, result, trace };
    }

    // A match recorded now by the desktop build (a pinned file would be refused by the next
    // version), served beside the game with a few files that are not whole replays.
    const recorded = join(out, 'recorded');
    rmSync(recorded, { recursive: true, force: true });
    mkdirSync(recorded, { recursive: true });
    const replays = join(site, 'replays');
    mkdirSync(replays, { recursive: true });
    let recording = null;
    await check('the desktop build records a bot match for the browser to play', async () => {
      writeFileSync(join(recorded, 'profile.txt'), '# zombie-shooter profile 1\nint Mode 2\nint Map 2\n');
      execFileSync(resolve(desktopGame), ['--headless', '--scene', '1', '--seed', '41', '--bot', '--seconds', '20',
        '--profile', 'profile.txt', '--trace', 'recorded.txt', '--record', 'match.replay'],
      { cwd: recorded, stdio: ['ignore', 'ignore', 'pipe'], timeout: 300000 });
      const text = readFileSync(join(recorded, 'match.replay'));
      recording = {
        text,
        frames: Number(/\nframes (\d+)\n/.exec(text.toString('latin1'))[1]),
        trace: readFileSync(join(recorded, 'recorded.txt'), 'utf8').split('\n').filter((line) => line),
      };
      writeFileSync(join(replays, 'match.replay'), text);
      writeFileSync(join(replays, 'cut.replay'), text.subarray(0, text.length >> 1));
      // As large as no match makes, sent as it is (its length said up front) or compressed (its
      // length found only while reading); both are sparse files of nothing.
      for (const name of ['huge.replay', 'packed.replay']) {
        writeFileSync(join(replays, name), '');
        truncateSync(join(replays, name), REPLAY_MAX_BYTES + 1);
      }
      writeFileSync(join(replays, 'packed.replay.gz'), gzipSync(Buffer.alloc(REPLAY_MAX_BYTES + 1)));
      const later = new Date(Date.now() + 1000);
      utimesSync(join(replays, 'packed.replay.gz'), later, later);
      return `${recording.frames} frames, ${text.length} bytes, ${recording.trace.length} trace lines`;
    });

    await check('the desktop\'s replay plays to the same end in the browser, its trace line for line', async () => {
      const fresh = await phone();
      try {
        const { ended, result, trace } = await playReplayPage(fresh, 'trace=1&replay=replays/match.replay');
        expect(result && result.replay === 'same' && result.frames === recording.frames,
          `the browser says ${JSON.stringify(result)} of a ${recording.frames}-frame replay (${ended})`);
        for (let i = 0; i < Math.min(trace.length, recording.trace.length); i++)
          expect(trace[i] === recording.trace[i], `line ${i + 1}: the browser has "${trace[i]}", the desktop "${recording.trace[i]}"`);
        expect(trace.length === recording.trace.length, `${trace.length} trace lines in the browser, ${recording.trace.length} on the desktop`);
        expect(/code 0$/.test(ended), 'the run ended badly: ' + ended);
        return `${JSON.stringify(result)}, ending "${trace[trace.length - 1]}"`;
      } finally {
        await fresh.close();
      }
    });

    await check('a replay that cannot be had or played is refused with its reason, on the console and the page', async () => {
      const rows = [
        { name: 'replays/cut.replay', reason: /cannot play the replay \/replay\/replays\/cut\.replay: .*cut short/ },
        { name: 'replays/../replays/match.replay', reason: /cannot play the replay .*: the name must be a plain path/ },
        { name: 'https://example.com/match.replay', reason: /the name has characters other than/ },
        { name: '', reason: /no file is named/ },
        { name: 'replays/missing.replay', reason: /the server answered 404/ },
        { name: 'replays/huge.replay', reason: new RegExp(`larger than any match makes \\(${REPLAY_MAX_BYTES + 1} bytes\\)`) },
        { name: 'replays/packed.replay', reason: /larger than any match makes \(more than/ },
      ];
      const fresh = await phone();
      const said = [];
      try {
        for (const row of rows) {
          const { tab, played, ended } = await playReplayPage(fresh, 'replay=' + encodeURIComponent(row.name));
          const refusal = await played.value('window.zsReplayRefusal || ""');
          const shown = await played.value(`document.getElementById('failure').classList.contains('shown') &&
            document.getElementById('failure-text').textContent`);
          expect(row.reason.test(refusal), `${JSON.stringify(row.name)}: refused with "${refusal}" (${ended})`);
          expect(shown && shown.includes(refusal) && /Повтор не воспроизвести/.test(shown),
            `${JSON.stringify(row.name)}: the page shows "${shown}"`);
          expect(played.log.includes(refusal), `${JSON.stringify(row.name)}: the refusal is not on the console`);
          expect(!(await played.value('window.zsFirstFrameMs')), `${JSON.stringify(row.name)}: a game started`);
          if (row.name === 'replays/cut.replay') await tab.screenshot({ path: join(out, 'replay-refused.png') });
          await tab.close();
          said.push(refusal.replace(/^.*: /, ''));
        }
      } finally {
        await fresh.close();
      }
      return said.map((reason) => `"${reason}"`).join('; ');
    });

    await check('a match kept on its result panel survives a reload, and the menu plays it back through a hidden page', async () => {
      const fresh = await phone();
      const storedReplay = `(async () => {
        const db = await new Promise((ok) => { const r = indexedDB.open('zombie-shooter'); r.onsuccess = () => ok(r.result); });
        const keys = await new Promise((ok) => { const r = db.transaction('files').objectStore('files').getAllKeys(); r.onsuccess = () => ok(r.result); });
        const key = keys.find((k) => k.endsWith('/last.replay'));
        const bytes = key && await new Promise((ok) => { const r = db.transaction('files').objectStore('files').get(key); r.onsuccess = () => ok(r.result); });
        db.close();
        return key ? { key, size: bytes.length, frames: Number(/\\nframes (\\d+)\\n/.exec(new TextDecoder().decode(bytes))[1]) } : null;
      })()`;
      const script = (commands) => encodeURIComponent(commands.map((c) => JSON.stringify(c)).join('\n'));
      const ended = async (game, what) => {
        const deadline = Date.now() + 120000;
        while (!game.log.some((line) => line.includes('the game ended with code'))) {
          expect(Date.now() < deadline, what + ' did not end in time');
          await sleep(200);
        }
        await game.until('Module.zsProfileStore.idle()', 5000, 'the last save');
        return game.log.find((line) => line.includes('the game ended with code'));
      };
      try {
        // Standing still in a match, the player falls by 12 s; the defeat panel is up by 15 s.
        const tab = await fresh.newPage();
        let game = new Game(tab, await fresh.newCDPSession(tab));
        logs.push(game.log);
        await tab.goto(`${origin}/?offline=0&headless=1&seed=7&scene=1&script=` + script([
          { t: 0, pref: 'Language', int: 1 },
          { t: 15, probe: 'LoseSaveReplayButton/Label', component: 'Text', fields: ['text'] },
          { t: 15.1, press: 'LoseSaveReplayButton' },
          { t: 15.3, probe: 'LoseSaveReplayButton/Label', component: 'Text', fields: ['text'] },
          { t: 15.4, quit: true },
        ]));
        await ended(game, 'the lost match');
        const labels = game.lines.filter((line) => line.probe === 'LoseSaveReplayButton/Label').map((line) => line.values.text);
        expect(labels.join() === 'Save replay,Replay saved', 'the panel\'s button read ' + JSON.stringify(labels));
        const kept = await game.value(storedReplay);
        expect(kept && Math.abs(kept.frames - 15.1 * 120) <= 2, 'the store holds ' + JSON.stringify(kept));

        // The page loaded again, in the menu: Watch replay; once the played match has begun, the
        // page is hidden for a while between two of its frames, as when the player switches apps.
        await tab.addInitScript(() => {
          const away = (hidden) => {
            if (hidden) {
              Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
              Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
            } else {
              delete document.visibilityState;
              delete document.hidden;
            }
            document.dispatchEvent(new Event('visibilitychange'));
          };
          const info = console.info;
          console.info = function (line, ...rest) {
            info.call(console, line, ...rest);
            if (typeof line === 'string' && line.includes('playing the last replay'))
              setTimeout(() => {
                away(true);
                setTimeout(() => away(false), 1500);
              }, 0);
          };
        });
        game = new Game(tab, await fresh.newCDPSession(tab));
        logs.push(game.log);
        await tab.goto(`${origin}/?offline=0&headless=1&seed=7&scene=0&script=` + script([
          { t: 1, probe: 'LastReplayPlay', component: 'GameObject', fields: ['active'] },
          { t: 1.1, press: 'LastReplayPlay' },
          { t: 40, probe: 'LastReplayPlay', component: 'GameObject', fields: ['active'] },
          { t: 40.1, quit: true },
        ]));
        const end = await ended(game, 'the played replay');
        const offered = game.lines.filter((line) => line.probe === 'LastReplayPlay').map((line) => line.values.active);
        const result = game.lines.find((line) => 'replay' in line);
        const log = game.log.join('\n');
        const playing = log.indexOf('playing the last replay'), away = log.indexOf('the replay waits');
        const back = log.indexOf('the replay goes on'), said = log.indexOf('"replay":');
        expect(offered.join() === 'true,true', 'Watch replay offered before and after: ' + JSON.stringify(offered));
        expect(result && result.replay === 'same' && result.frames === kept.frames,
          `the played match says ${JSON.stringify(result)} of ${kept.frames} frames (${end})`);
        expect(playing >= 0 && playing < away && away < back && back < said,
          'the page was not hidden in the middle of the played match: ' + JSON.stringify({ playing, away, back, said }));
        expect(/code 0$/.test(end), 'the run ended badly: ' + end);
        const still = await game.value(storedReplay);
        expect(still && still.size === kept.size, 'the store holds afterwards ' + JSON.stringify(still));
        return `${kept.frames} frames (${kept.size} bytes) kept; played back ${JSON.stringify(result)}`;
      } finally {
        await fresh.close();
      }
    });

    await check('a large file the store holds as it is is not copied again with every save', async () => {
      await game.until('Module.zsProfileStore.idle()', 5000, 'the saves before');
      const puts = await game.value(`(async () => {
        const store = Module.zsProfileStore;
        const path = [...(function* walk(dir) {
          for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..' || dir === '/' && ['dev', 'proc', 'tmp', 'data', 'replay'].includes(name)) continue;
            const child = (dir === '/' ? '' : dir) + '/' + name;
            if (FS.isDir(FS.stat(child).mode)) yield* walk(child); else if (name === 'profile.txt') yield child;
          }
        })('/')][0];
        const dir = path.slice(0, path.lastIndexOf('/'));
        const put = IDBObjectStore.prototype.put;
        const keys = [];
        IDBObjectStore.prototype.put = function (value, key) { keys.push(key); return put.call(this, value, key); };
        const saved = async () => {
          keys.length = 0;
          store.save(path);
          while (!store.idle()) await new Promise((ok) => setTimeout(ok, 20));
          return keys.filter((k) => k.endsWith('/large-file')).length;
        };
        const later = () => new Promise((ok) => setTimeout(ok, 20)); // a later time on the file
        try {
          const first = (FS.writeFile(dir + '/large-file', new Uint8Array(200000).fill(1)), await saved());
          const unchanged = await saved();
          await later();
          const rewritten = (FS.writeFile(dir + '/large-file', new Uint8Array(200000).fill(2)), await saved());
          await later();
          FS.writeFile(dir + '/large-file.new', new Uint8Array(200000).fill(3));
          FS.rename(dir + '/large-file.new', dir + '/large-file');
          const replaced = await saved();
          FS.unlink(dir + '/large-file');
          await saved();
          return { first, unchanged, rewritten, replaced, profileEachTime: keys.some((k) => k === path) };
        } finally {
          IDBObjectStore.prototype.put = put;
        }
      })()`);
      expect(puts.first === 1 && puts.unchanged === 0 && puts.rewritten === 1 && puts.replaced === 1 && puts.profileEachTime,
        'puts of the large file: ' + JSON.stringify(puts));
      return JSON.stringify(puts);
    });

    const sizes = {};
    for (const file of ['index.wasm', 'index.data', 'index.js', 'index.html'])
      sizes[file] = statSync(join(site, file)).size;
    const served = servedSizes(site);
    writeFileSync(join(out, 'figures.json'), JSON.stringify({ firstFrameMs, framesPerSecond, sizes, served, firstVisit }, null, 2) + '\n');
  } catch {
    failed = true;
  } finally {
    writeFileSync(join(out, 'console.log'), logs.map((log) => log.join('\n')).join('\n--- another tab\n') + '\n');
    await browser.close();
    server.close();
  }
  const passed = results.filter((r) => r.ok).length;
  console.log(`browser: ${passed} passed, ${results.length - passed} failed`);
  process.exitCode = failed ? 1 : 0;
}

await main();
