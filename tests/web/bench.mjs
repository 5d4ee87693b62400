// The browser build's figures: the page's size (raw, gzip, brotli), navigation to the first
// frame that shows the menu, and frames a second and draw calls a frame in the game scene in
// headless Chromium (SwiftShader's WebGL2). Figures, never a verdict: nothing here fails on a time.
//   node tests/web/bench.mjs PAGE_DIR [SECONDS]
import {existsSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {brotliCompressSync, gzipSync, constants} from 'node:zlib';
import {chromium} from 'playwright-core';
import {pageServer} from '../../scripts/web-serve.mjs';

const [pageDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

console.log('== the page (raw / gzip -9 / brotli)');
let total = [0, 0, 0];
for (const f of ['velnor.wasm', 'velnor.js', 'velnor.data', 'index.html']) {
  const bytes = readFileSync(join(pageDir, f));
  const sizes = [bytes.length, gzipSync(bytes, {level: 9}).length,
    brotliCompressSync(bytes, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length];
  total = total.map((t, i) => t + sizes[i]);
  console.log(`${f.padEnd(12)} ${sizes.map(kb).join(' / ')}`);
}
console.log(`${'all'.padEnd(12)} ${total.map(kb).join(' / ')}`);

const chromiumPath = process.env.VELNOR_CHROMIUM ||
  (process.env.PATH || '').split(':').map((d) => join(d, 'chromium')).find((p) => existsSync(p));
const http = pageServer(pageDir);
await new Promise((ok) => http.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${http.address().port}`;
const browser = await chromium.launch({executablePath: chromiumPath, headless: true,
  args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run']});
const ctx = await browser.newContext({viewport: {width: 360, height: 640}, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
const page = await ctx.newPage();
// No score server: its requests fail at once, as on a phone without a network.
await page.goto(`${origin}/?server=${encodeURIComponent('http://127.0.0.1:9')}${process.env.VELNOR_BENCH_QUERY || ''}`);
const state = () => page.evaluate(() => JSON.parse(Module.ccall('velnor_state', 'string', [], [])));
for (;;) {
  const f = await page.evaluate(() => (typeof Module.velnorFrames === 'object' ? Module.velnorFrames.firstUiMs : 0));
  if (f) break;
  await new Promise((r) => setTimeout(r, 50));
}
const first = await page.evaluate(() => ({...Module.velnorFrames}));
console.log('== start (from navigation)');
console.log(`first frame          ${first.firstMs.toFixed(0)} ms`);
console.log(`first frame of menu  ${first.firstUiMs.toFixed(0)} ms`);

const r = JSON.parse(await page.evaluate(() => Module.ccall('velnor_rect', 'string', ['string'], ['BtnOyna'])));
const box = await page.locator('#canvas').boundingBox(), k = box.width / (await page.evaluate(() => Module.canvas.width));
await page.touchscreen.tap(box.x + (r.x + r.w / 2) * k, box.y + (r.y + r.h / 2) * k);
while ((await state()).scene !== 'Oyun') await new Promise((r) => setTimeout(r, 100));
await new Promise((r) => setTimeout(r, 3000));  // warm-up: the scene's set-up and first pieces
const a = await page.evaluate(() => ({...Module.velnorFrames, t: performance.now()}));
await new Promise((r) => setTimeout(r, seconds * 1000));
const b = await page.evaluate(() => ({...Module.velnorFrames, t: performance.now()}));
const frames = b.count - a.count;
console.log(`== the game scene, ${seconds} s at 720x1280 (360x640 CSS pixels at 2x)`);
console.log(`frames per second    ${(frames / ((b.t - a.t) / 1000)).toFixed(1)}`);
console.log(`draw calls a frame   ${(frames ? (b.draws - a.draws) / frames : 0).toFixed(1)}`);
await browser.close();
http.close();
