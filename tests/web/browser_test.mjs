// The browser build in headless Chromium (SwiftShader's WebGL2), driven as a phone player
// would: touch taps and swipes, reloads, a tab closed and opened again, the tab hidden. The
// page talks to a real score server on loopback with a throwaway database; each test has a
// fresh browser profile of its own. No console error is allowed anywhere.
//
//   node tests/web/browser_test.mjs PAGE_DIR NATIVE_BUILD [TEST_NAME...]
//
// Real waits throughout: Chromium's virtual time runs only a few animation frames.
import {spawn, spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {chromium} from 'playwright-core';
import {pageServer} from '../../scripts/web-serve.mjs';
import {decodePng} from './png.mjs';

const [pageDir, nativeBuild, ...only] = process.argv.slice(2);
if (!pageDir || !nativeBuild) {
  console.error('usage: browser_test.mjs PAGE_DIR NATIVE_BUILD [TEST_NAME...]');
  process.exit(2);
}
const velnor = resolve(nativeBuild, 'velnor');
const velnorServer = resolve(nativeBuild, 'server', 'velnor-server');
const work = mkdtempSync(join(tmpdir(), 'velnor-web-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The browser: VELNOR_CHROMIUM, else the chromium found on PATH (Debian's /usr/bin/chromium).
function chromiumPath() {
  if (process.env.VELNOR_CHROMIUM) return process.env.VELNOR_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = join(dir, 'chromium');
    if (dir && existsSync(p)) return p;
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

function freePort() {
  return new Promise((ok) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => ok(port));
    });
  });
}

async function until(what, test, timeoutMs = 20000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

// ---- the game in a tab ------------------------------------------------------------------
class Tab {
  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }
  state() {
    return this.page.evaluate(() => JSON.parse(Module.ccall('velnor_state', 'string', [], [])));
  }
  storage() {
    return this.page.evaluate(() => ({...Module.velnorStorage}));
  }
  // The centre of the interface object `name` in the page's CSS pixels.
  async centre(name) {
    return this.page.evaluate((n) => {
      const r = JSON.parse(Module.ccall('velnor_rect', 'string', ['string'], [n]));
      if (!r) return null;
      const c = Module.canvas, box = c.getBoundingClientRect(), k = box.width / c.width;
      return {x: box.left + (r.x + r.w / 2) * k, y: box.top + (r.y + r.h / 2) * k};
    }, name);
  }
  async tap(name) {
    const p = await until(`${name} on screen`, () => this.centre(name));
    await this.page.touchscreen.tap(p.x, p.y);
  }
  // A one-finger swipe across the canvas as touch events, over `ms` milliseconds.
  async swipe(from, to, ms = 150) {
    const cdp = await this.page.context().newCDPSession(this.page);
    const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
      {type, touchPoints: type === 'touchEnd' ? [] : [{x: p.x, y: p.y, id: 1}]});
    await touch('touchStart', from);
    const steps = 8;
    for (let i = 1; i <= steps; ++i) {
      await sleep(ms / steps);
      await touch('touchMove', {x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps});
    }
    await touch('touchEnd', to);
    await cdp.detach();
  }
  async scene(name, timeoutMs = 20000) {
    await until(`scene ${name}`, async () => (await this.state()).scene === name, timeoutMs);
  }
  // Until every write the game made in its data folder is stored by the browser.
  async stored() {
    return until('the data folder stored', async () => {
      const s = await this.storage();
      return s.written > 0 && s.stored === s.written && !s.busy ? s : null;
    });
  }
  // Every file of the data folder but the lock: path -> text.
  folder() {
    return this.page.evaluate(() => {
      const out = {};
      const walk = (dir) => {
        for (const n of Module.FS.readdir(dir)) {
          if (n === '.' || n === '..' || n === 'instance.lock') continue;
          const p = `${dir}/${n}`;
          if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p);
          else out[p] = Array.from(Module.FS.readFile(p)).join(',');
        }
      };
      walk('/velnor-data');
      return out;
    });
  }
  async canvasPng() {
    return decodePng(await this.page.locator('#canvas').screenshot());
  }
}

class Harness {
  async start() {
    this.pagePort = await freePort();
    this.scorePort = await freePort();
    this.origin = `http://127.0.0.1:${this.pagePort}`;
    this.http = pageServer(pageDir);
    await new Promise((ok) => this.http.listen(this.pagePort, '127.0.0.1', ok));
    this.server = spawn(velnorServer, ['--db', join(work, 'scores.db'), '--listen', `127.0.0.1:${this.scorePort}`,
      '--allow-origin', this.origin], {stdio: ['ignore', 'ignore', 'inherit']});
    await until('the score server', async () => {
      try {
        return (await fetch(`http://127.0.0.1:${this.scorePort}/`)).status > 0;
      } catch {
        return false;
      }
    }, 10000);
    this.browser = await chromium.launch({
      executablePath: chromiumPath(),
      headless: true,
      args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--no-first-run'],
    });
  }
  async stop() {
    if (this.browser) await this.browser.close();
    if (this.server) this.server.kill();
    if (this.http) this.http.close();
  }
  // A phone-sized profile of its own (its own IndexedDB).
  profile() {
    return this.browser.newContext({viewport: {width: 360, height: 640}, deviceScaleFactor: 2, hasTouch: true,
      isMobile: true, locale: 'en-GB'});
  }
  async open(context, query = '') {
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (process.env.VELNOR_WEB_VERBOSE) console.log(`  [${m.type()}] ${m.text()}`);
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    const server = `http://127.0.0.1:${this.scorePort}`;
    await page.goto(`${this.origin}/?server=${encodeURIComponent(server)}${query}`);
    const tab = new Tab(page, errors);
    this.tabs.push(tab);
    await until('the game running', () => page.evaluate(() => typeof Module.ccall === 'function' &&
      Module.calledRun === true).catch(() => false));
    await tab.scene('Menu');
    return tab;
  }
}

// ---- the tests --------------------------------------------------------------------------
const tests = [];
const test = (name, fn) => tests.push({name, fn});
function expect(ok, what) {
  if (!ok) throw new Error(what);
}

// A pixel's share of an image region for which `f` holds.
function share(img, r, f) {
  let n = 0, hit = 0;
  for (let y = Math.max(0, Math.floor(r.y)); y < Math.min(img.height, r.y + r.h); ++y)
    for (let x = Math.max(0, Math.floor(r.x)); x < Math.min(img.width, r.x + r.w); ++x, ++n)
      if (f(img.pixel(x, y))) ++hit;
  return n ? hit / n : 0;
}

test('menu renders', async (h, ctx) => {
  const tab = await h.open(ctx);
  await sleep(1000);  // the menu's opening tweens
  const img = await tab.canvasPng();
  const dpr = await tab.page.evaluate(() => devicePixelRatio);
  expect(img.width === 360 * dpr, `canvas ${img.width} wide, not sharp at the device pixel ratio ${dpr}`);
  // The Play button: the blue of the main button; the backdrop: dark; the logo: many colours.
  const rect = await tab.page.evaluate(() => JSON.parse(Module.ccall('velnor_rect', 'string', ['string'], ['BtnOyna'])));
  const blue = share(img, rect, ([r, g, b]) => b > 180 && b > r + 60 && g > 80);
  expect(blue > 0.5, `the Play button is not drawn (blue share ${blue.toFixed(2)})`);
  const colours = new Set();
  for (let y = 0; y < img.height; y += 4) for (let x = 0; x < img.width; x += 4) colours.add(img.pixel(x, y).join());
  expect(colours.size > 200, `only ${colours.size} colours on the menu`);
});

// `press` rotates the falling piece. A rotation the board has no room for is refused, so
// the press is tried again a few times (with the piece as it then stands) before it fails.
async function rotates(tab, piece, press) {
  for (let i = 0; i < 4; ++i) {
    await press();
    const turned = await until(`the ${piece.kind} rotated`, async () => {
      const s = await tab.state();
      return s.piece && s.piece.kind === piece.kind && s.piece.state !== piece.state;
    }, 1500).catch(() => false);
    if (turned) return;
    const now = (await tab.state()).piece;
    if (now) piece = now;
  }
  throw new Error(`the ${piece.kind} never rotated`);
}

// A square turns into itself: it is dropped (`drop`) until another piece falls, which is
// returned.
async function pastSquares(tab, piece, drop) {
  for (let i = 0; piece.kind === 'Kare' && i < 8; ++i) {
    await drop();
    // A short drop can be over between two looks: the loop then looks at the next piece.
    await until('the square dropping', async () => {
      const st = await tab.state();
      return !st.piece || st.piece.fastDrop;
    }, 3000).catch(() => null);
    piece = await until('the next piece', async () => {
      const st = await tab.state();
      return st.piece && !st.piece.fastDrop ? st.piece : null;
    }, 10000);
  }
  return piece;
}

test('a tap on Play starts a game, a swipe turns the cylinder, a tap rotates', async (h, ctx) => {
  const tab = await h.open(ctx);
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  const before = await until('a falling piece', async () => {
    const s = await tab.state();
    return s.piece ? s : null;
  });
  const box = await tab.page.locator('#canvas').boundingBox();
  const mid = {x: box.x + box.width / 2, y: box.y + box.height * 0.45};
  await tab.swipe(mid, {x: mid.x + box.width * 0.3, y: mid.y});
  const turned = await until('the cylinder turned', async () => {
    const s = await tab.state();
    return s.odakX !== before.odakX ? s : null;
  }, 5000);
  // A square is dropped with a swipe down.
  const piece = await pastSquares(tab, turned.piece, () => tab.swipe(mid, {x: mid.x, y: mid.y + box.height * 0.3}, 80));
  await rotates(tab, piece, () => tab.page.touchscreen.tap(mid.x, mid.y));
});

test('the on-screen buttons turn the cylinder and rotate', async (h, ctx) => {
  const tab = await h.open(ctx);
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  await until('a falling piece', async () => (await tab.state()).piece);
  await tab.tap('ButtonKontrolDegistir');
  await until('the buttons shown', async () => (await tab.state()).prefs.KONTROL === 1 && await tab.centre('Dondur'), 5000);
  let s = await tab.state();
  await tab.tap('Sag');
  await until('the cylinder turned', async () => (await tab.state()).odakX !== s.odakX, 5000);
  const piece = await pastSquares(tab, (await tab.state()).piece, () => tab.tap('Indir'));
  await rotates(tab, piece, () => tab.tap('Dondur'));
});

// Drops pieces (a swipe down each) until the game is over, then waits for the score list.
async function playToTheEnd(tab) {
  const box = await tab.page.locator('#canvas').boundingBox();
  const top = {x: box.x + box.width / 2, y: box.y + box.height * 0.35};
  let score = null;
  await until('the game over', async () => {
    const s = await tab.state();
    if (s.scene === 'Oyun') score = s.score;
    if (s.scene !== 'Oyun' || s.gameOver) return true;
    if (s.piece && !s.piece.fastDrop && !s.held) await tab.swipe(top, {x: top.x, y: top.y + box.height * 0.3}, 80);
    return false;
  }, 120000, 250);
  await tab.scene('SkorListesi', 30000);
  return score;
}

// The sound device's Web Audio context: 'suspended', 'running' or 'none'.
const audioState = (tab) => tab.page.evaluate(() =>
  (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));

test('a game played to its end shows the score list with the player\'s row', async (h, ctx) => {
  // No end-of-game advert (the simulated network fills 80 % of loads at random).
  const tab = await h.open(ctx, '&ad=fill-rate=0');
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  const score = await playToTheEnd(tab);
  expect(score > 0, `the game ended with score ${score}`);
  // The list comes from the server: the game's own row is there with its score.
  await until(`the player's row with ${score}`, async () => {
    const st = await tab.state();
    const rows = st.skorListesi ? st.skorListesi.satirlar : [];
    return rows.some((r) => r.puan === String(score) && r.isim);
  }, 20000);
  h.browserReplay = await tab.page.evaluate(() => {
    const dir = '/velnor-data/replays';
    const names = Module.FS.readdir(dir).filter((n) => n.startsWith('game-')).sort();
    return names.length ? Array.from(Module.FS.readFile(`${dir}/${names[names.length - 1]}`)) : null;
  });
  expect(h.browserReplay, 'no replay stored for the game');
  // The game's replay (in a folder new to IndexedDB) and best score are there after a reload.
  await tab.stored();
  const kept = await tab.folder();
  await tab.page.reload();
  await until('the game running again', () => tab.page.evaluate(() => Module.calledRun === true).catch(() => false));
  await tab.scene('Menu');
  const now = await tab.folder();
  for (const [path, bytes] of Object.entries(kept))
    if (!path.endsWith('prefs.json')) expect(now[path] === bytes, `${path} changed or went missing over the reload`);
  expect(Object.keys(kept).some((p) => p.includes('/replays/game-')), 'no replay in the stored folder');
  expect((await tab.state()).prefs.EnIyiSkor === score, 'the best score did not survive the reload');
});

test('the score list draws its rows\' flags and its Watch button plays the best game back', async (h, ctx) => {
  // The loopback server knows no country: its rows are given one on their way to the page.
  // A request still on its way when the test ends meets a closed context: its answer is
  // disposed, and the rejection must not end the whole run.
  await ctx.route(`http://127.0.0.1:${h.scorePort}/**`, async (route) => {
    try {
      const r = await route.fetch();
      await route.fulfill({response: r, body: (await r.text()).replace(/"ulke":""/g, '"ulke":"TR"')});
    } catch (e) {
      await route.abort().catch(() => {});
    }
  });
  const tab = await h.open(ctx, '&ad=fill-rate=0');
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  await playToTheEnd(tab);
  await until('the rows', async () => ((await tab.state()).skorListesi || {satirlar: []}).satirlar.length, 20000);
  await sleep(1000);  // the list's opening tweens
  const flag = await tab.page.evaluate(() => JSON.parse(Module.ccall('velnor_rect', 'string', ['string'], ['Bayrak'])));
  expect(flag, 'the first row has no flag');
  const red = share(await tab.canvasPng(), flag, ([r, g, b]) => r > 180 && g < 90 && b < 90);
  expect(red > 0.5, `the first row's flag is not drawn (red share ${red.toFixed(2)})`);
  const best = (await tab.state()).prefs.EnIyiSkor;
  await tab.tap('IzleButon');
  await tab.scene('Oyun', 10000);
  // Nothing is touched: the game on screen is the recording, played to its own end.
  let last = null;
  await until('the replay over', async () => {
    const s = await tab.state();
    if (s.scene === 'Oyun') last = s.score;
    return s.scene === 'SkorListesi';
  }, 120000, 100);
  expect(last === best, `the replay ended with ${last}, the best game scored ${best}`);
});

test('the end-of-game advert covers the game until its close button is tapped, then the score list comes', async (h, ctx) => {
  const tab = await h.open(ctx, '&ad=fill-rate=1&ad=load-seconds=0.3&ad=interstitial-seconds=6&ad=closable-after=2');
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  const box = await tab.page.locator('#canvas').boundingBox();
  const top = {x: box.x + box.width / 2, y: box.y + box.height * 0.35};
  await until('the game over', async () => {
    const s = await tab.state();
    if (s.gameOver) return true;
    if (s.piece && !s.piece.fastDrop && !s.held) await tab.swipe(top, {x: top.x, y: top.y + box.height * 0.3}, 80);
    return false;
  }, 120000, 250);
  // While the advert is up the game gets no frames: the picture moving is the advert's.
  const held = async () => {
    const f = (await tab.state()).frame;
    await sleep(500);
    return (await tab.state()).frame <= f + 2;
  };
  await until('the advert up', held, 10000, 0);
  const before = await tab.canvasPng();
  await sleep(1500);
  const after = await tab.canvasPng();
  let n = 0, moved = 0;
  for (let y = 0; y < after.height; y += 4)
    for (let x = 0; x < after.width; x += 4, ++n) if (before.pixel(x, y).join() !== after.pixel(x, y).join()) ++moved;
  expect(moved > n / 10, `the advert's picture is still (${moved} of ${n} pixels changed)`);
  expect(await held(), 'the game went on under the advert');
  // Its close button, top right (as the advert lays it out), once it may be closed.
  const x = await tab.page.evaluate(() => {
    const c = Module.canvas, r = c.getBoundingClientRect(), k = r.width / c.width;
    const s = Math.max(48, 0.11 * Math.min(c.width, c.height)), m = 0.04 * c.width;
    return {x: r.left + (c.width - m - s / 2) * k, y: r.top + (m + s / 2) * k};
  });
  await tab.page.touchscreen.tap(x.x, x.y);
  await tab.scene('SkorListesi', 20000);
});

test('a replay recorded in the browser verifies natively', async (h) => {
  expect(h.browserReplay, 'no browser replay (the score list test records it)');
  const file = join(work, 'browser.vrpl');
  writeFileSync(file, Buffer.from(h.browserReplay));
  const r = spawnSync(velnor, ['--headless', '--replay', file, '--verify'], {encoding: 'utf8', timeout: 120000});
  expect(r.status === 0, `native verify failed (${r.status}): ${r.stdout}${r.stderr}`);
});

test('a replay recorded natively plays back identically in the browser', async (h, ctx) => {
  const scenario = join(work, 'native.scenario');
  const data = join(work, 'native-data');
  mkdirSync(data);
  writeFileSync(scenario, readFileSync(resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname,
    'record_game.scenario'), 'utf8').replaceAll('@DATA@', data));
  const rec = spawnSync(velnor, ['--headless', '--scenario', scenario], {encoding: 'utf8', timeout: 120000});
  expect(rec.status === 0, `the native game did not run (${rec.status}): ${rec.stderr}`);
  const games = existsSync(join(data, 'replays')) ? readdirSync(join(data, 'replays')).filter((n) => n.startsWith('game-')) : [];
  expect(games.length, 'the native game stored no replay');
  const stored = join(data, 'replays', games.sort().pop());
  const tab = await h.open(ctx);
  const bytes = Array.from(readFileSync(stored));
  const logs = [];
  tab.page.on('console', (m) => logs.push(m.text()));
  const ok = await tab.page.evaluate((b) => {
    Module.FS.writeFile('/native.vrpl', new Uint8Array(b));
    return Module.ccall('velnor_watch_replay', 'number', ['string', 'number'], ['/native.vrpl', 1]);
  }, bytes);
  expect(ok === 1, 'the page refused the native replay');
  await until('the verdict', () => logs.some((l) => l.startsWith('replay verified') || l.startsWith('replay differs')), 120000);
  const verdict = logs.find((l) => l.startsWith('replay'));
  expect(verdict.startsWith('replay verified'), verdict);
});

test('the star opens the rating prompt: Close shuts it, Rate asks for a review and shuts it', async (h, ctx) => {
  const tab = await h.open(ctx);
  const logs = [];
  tab.page.on('console', (m) => logs.push(m.text()));
  const open = async () => (await tab.state()).panels.oylaPanel;
  await tab.tap('oylaButon');
  await until('the prompt open', open, 5000);
  await tab.tap('CloseButon');
  await until('the prompt shut', async () => !(await open()), 5000);
  expect(!logs.includes('RequestReviews'), 'Close asked for a review');
  await tab.tap('oylaButon');
  await until('the prompt open again', open, 5000);
  await tab.tap('RateButon');
  await until('the review asked for', () => logs.includes('RequestReviews'), 5000);
  await until('the prompt shut after Rate', async () => !(await open()), 5000);
});

test('settings saved in Turkish survive a reload', async (h, ctx) => {
  let tab = await h.open(ctx);
  await tab.tap('BtnAyarlar');
  await tab.scene('Ayarlar');
  await tab.tap('BtnTR');
  await tab.tap('BtnKaydet');
  await until('Turkish stored', async () => (await tab.state()).prefs.DIL === 'TR');
  await tab.stored();
  const kept = await tab.folder();
  await tab.page.reload();
  tab = new Tab(tab.page, tab.errors);
  h.tabs.push(tab);
  await until('the game running again', () => tab.page.evaluate(() => Module.calledRun === true).catch(() => false));
  await tab.scene('Menu');
  const s = await tab.state();
  expect(s.prefs.DIL === 'TR', `language after the reload: ${s.prefs.DIL}`);
  expect(Object.values(s.texts).includes('Oyna'), 'the menu is not in Turkish after the reload');
  // The device identifier and everything else the folder held came back as it was stored (the
  // preferences aside: a start counts itself in them).
  const now = await tab.folder();
  for (const [path, bytes] of Object.entries(kept))
    if (!path.endsWith('prefs.json')) expect(now[path] === bytes, `${path} changed or went missing over the reload`);
  expect(Object.keys(kept).length >= 2, `the data folder held only ${Object.keys(kept).join(', ')}`);
});

test('a purchase survives the tab closed as soon as the game reports it stored', async (h, ctx) => {
  const tab = await h.open(ctx);
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  const before = (await tab.state()).coins;
  await tab.tap('ParaMenuButon');
  await until('the shop open', async () => (await tab.state()).held, 5000);
  await sleep(1000);  // the shop's opening animation
  await tab.tap('ParaliCubuk');
  const after = await until('the coins paid', async () => {
    const s = await tab.state();
    return s.coins < before ? s.coins : null;
  });
  const st = await tab.stored();
  await tab.page.close();
  const again = await h.open(ctx);
  const s = await again.state();
  expect(s.coins === after, `coins after the tab was closed: ${s.coins}, before closing ${after}`);
  console.log(`  the purchase stored ${st.storedAfterMs.toFixed(0)} ms (${st.storedAfterFrames} frames) after its write`);
});

test('a second tab says so and does not write', async (h, ctx) => {
  const first = await h.open(ctx);
  const page = await ctx.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(`${h.origin}/`);
  await until('the second tab\'s message', () => page.evaluate(() => {
    const m = document.getElementById('message');
    return !m.hidden && /another tab/.test(m.textContent);
  }));
  const st = await page.evaluate(() => ({...Module.velnorStorage}));
  expect(st.secondTab && st.written === 0, `the second tab wrote: ${JSON.stringify(st)}`);
  expect(!errors.length, `console errors in the second tab: ${errors.join(' | ')}`);
});

test('the first touch starts the sound and the game plays its music', async (h, ctx) => {
  const tab = await h.open(ctx);
  // A phone's browser starts the page's sound suspended until a gesture; headless Chromium
  // lets it run, so it is suspended here as the phone would have it.
  await tab.page.evaluate(() => AL.currentCtx.audioCtx.suspend());
  await sleep(500);
  expect((await audioState(tab)) === 'suspended', 'the sound went on without a touch');
  await tab.tap('BtnOyna');
  await until('the sound running after the first touch', async () => (await audioState(tab)) === 'running', 3000);
  await tab.scene('Oyun');
  // The music streams: a source playing with buffers queued one behind the other.
  await until('the music playing', () => tab.page.evaluate(() => Object.values(AL.currentCtx.sources)
    .some((s) => s && s.state === 0x1012 && s.bufQueue && s.bufQueue.length > 1)), 5000);
});

test('the tab hidden and shown pauses and resumes', async (h, ctx) => {
  const tab = await h.open(ctx);
  await tab.tap('BtnOyna');
  await tab.scene('Oyun');
  await until('a falling piece', async () => (await tab.state()).piece);
  await until('the sound running', async () => (await audioState(tab)) === 'running', 5000);
  const setHidden = (hidden) => tab.page.evaluate((hid) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hid});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (hid ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  // Headless Chromium has no tab to hide: the page's visibility is set here and its event sent
  // as the browser sends it. The frames go on meanwhile, where a phone's browser stops them, so
  // the silence is checked while hidden and the pause once shown.
  await until('the sound stopped while hidden', async () => (await audioState(tab)) !== 'running', 3000);
  await setHidden(false);
  const s = await until('the pause panel', async () => {
    const st = await tab.state();
    return st.held && st.panels.BekleMenu ? st : null;
  }, 5000);
  const frame = s.frame;
  await until('frames again', async () => (await tab.state()).frame > frame + 10, 5000);
  await until('the sound again', async () => (await audioState(tab)) === 'running', 3000);
});

test('a score server of another host in the page\'s address is ignored', async (h, ctx) => {
  const page = await ctx.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.goto(`${h.origin}/?server=${encodeURIComponent('http://elsewhere.invalid:8642')}`);
  await until('the game asking its server', () => asked.some((u) => /\/giris\?/.test(u)), 20000);
  const foreign = asked.filter((u) => new URL(u).hostname === 'elsewhere.invalid');
  expect(!foreign.length, `the page asked ${foreign.join(', ')}`);
  await page.close();  // its requests to the page's own host, port 8642, fail: no tab of the test's
});

test('a page that cannot load its files says so', async (h, ctx) => {
  for (const file of ['velnor.wasm', 'velnor.data', 'velnor.js']) {
    const page = await ctx.newPage();
    await page.route(`**/${file}`, (r) => r.abort());
    await page.goto(`${h.origin}/`);
    await until(`a message for a missing ${file}`, () => page.evaluate(() => {
      const m = document.getElementById('message');
      return !m.hidden && /could not load|stopped/.test(m.textContent) && /Reload/.test(m.textContent);
    }), 10000);
    await page.close();
  }
});

// ---- the runner -------------------------------------------------------------------------
const h = new Harness();
let failed = 0;
try {
  await h.start();
  for (const t of tests) {
    if (only.length && !only.some((o) => t.name.includes(o))) continue;
    const ctx = await h.profile();
    const t0 = Date.now();
    h.tabs = [];
    try {
      await t.fn(h, ctx);
      const errors = h.tabs.flatMap((t) => t.errors);
      expect(!errors.length, `console errors: ${errors.join(' | ')}`);
      console.log(`ok   ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${t.name}: ${e.message}`);
    }
    await ctx.close();
  }
} finally {
  await h.stop();
  rmSync(work, {recursive: true, force: true});
}
process.exit(failed ? 1 : 0);
