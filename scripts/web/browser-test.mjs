// The browser test of the web page: headless Chromium (software WebGL 2) opens the served page
// in a phone-sized portrait viewport, waits for the first frame, taps the start button, drags
// a closed loop with a finger until a claim closes, takes a screenshot, reloads and checks
// that the gold is still there.
//   node scripts/web/browser-test.mjs SITE_DIR OUT_DIR
// Exit 0 when every step passed; otherwise 1 with the failed step on stderr.
import { readFileSync, writeFileSync, mkdirSync, existsSync, statSync } from 'node:fs';
import http from 'node:http';
import { extname, join, normalize } from 'node:path';
import { Browser } from './devtools.mjs';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node browser-test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });

// A phone in portrait: CSS pixels and pixel ratio.
const phone = { width: 412, height: 915, scale: 2 };
// Generous bounds for a slow two-core machine drawing in software; a step ends as soon as it
// sees what it waits for.
const limits = { firstFrameS: 180, claimS: 150 };

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve(root) {
  const server = http.createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = [];
function step(text) { console.log(`browser test: ${text}`); }

async function waitFor(browser, what, expression, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await browser.evaluate(expression);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(250);
  }
}

async function touch(browser, type, x, y) {
  await browser.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
}

async function tap(browser, x, y) {
  await touch(browser, 'touchStart', x, y);
  await sleep(120);
  await touch(browser, 'touchEnd', x, y);
}

// The finger goes down at the centre and circles it: the king turns with it all the way round,
// walks a loop and comes home. Repeated until the land grows or time runs out.
async function dragLoops(browser, seconds) {
  const cx = phone.width / 2, cy = phone.height * 0.6, r = 70;
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await touch(browser, 'touchStart', cx, cy);
    await sleep(60);
    const steps = 48;
    for (let i = 0; i <= steps; i++) {
      const a = -Math.PI / 2 + (2 * Math.PI * i) / steps;
      await touch(browser, 'touchMove', cx + r * Math.cos(a), cy + r * Math.sin(a));
      await sleep(90);
      const s = await browser.evaluate('Module.status');
      if (s && s.area > 0) { await touch(browser, 'touchEnd', cx, cy); return s; }
    }
    await touch(browser, 'touchEnd', cx, cy);
    await sleep(300);
  }
  throw new Error(`no claim closed within ${seconds} s of dragging`);
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
let browser;
let failed = null;
try {
  browser = await Browser.launch({ width: phone.width, height: phone.height });
  browser.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled') log.push(params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    if (method === 'Runtime.exceptionThrown') log.push('exception: ' + (params.exceptionDetails.exception?.description || params.exceptionDetails.text));
  });
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', { width: phone.width, height: phone.height, deviceScaleFactor: phone.scale, mobile: true });
  await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const t0 = Date.now();
  await browser.send('Page.navigate', { url });
  await waitFor(browser, 'the first frame', 'Module.status && Module.status.frame > 0', limits.firstFrameS);
  const firstFrameS = (Date.now() - t0) / 1000;
  step(`first frame after ${firstFrameS.toFixed(1)} s`);
  const canvas = await browser.evaluate('[Module.canvas.width, Module.canvas.height]');
  if (canvas[0] !== phone.width * phone.scale || canvas[1] !== phone.height * phone.scale)
    throw new Error(`canvas is ${canvas[0]}x${canvas[1]}, not the screen at its pixel ratio`);
  const before = await browser.evaluate('Module.status');
  step(`status before play: ${JSON.stringify(before)}`);

  // The start button sits low in the middle of the start screen.
  await sleep(1500);
  await tap(browser, phone.width / 2, phone.height * 0.895);
  const claimed = await dragLoops(browser, limits.claimS);
  step(`claim closed: ${JSON.stringify(claimed)}`);
  await sleep(1500);
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, 'screenshot.png'), Buffer.from(shot.data, 'base64'));
  step(`screenshot in ${join(out, 'screenshot.png')}`);

  const gold = await browser.evaluate('Module.status.gold');
  await waitFor(browser, 'the progress to reach the browser storage', 'Module.persisted > 0 && !Module.persistBusy()', 30);
  await browser.send('Page.reload', { ignoreCache: true });
  await waitFor(browser, 'the first frame after reloading', 'Module.status && Module.status.frame > 0', limits.firstFrameS);
  const after = await browser.evaluate('Module.status');
  step(`gold before reload ${gold}, after ${after.gold}`);
  if (after.gold !== gold) throw new Error(`gold was ${gold} before reloading and ${after.gold} after`);
  if (gold <= 0) throw new Error('the claim brought no gold to keep');
  writeFileSync(join(out, 'result.json'), JSON.stringify({ firstFrameS, before, claimed, gold, after }, null, 2));
} catch (e) {
  failed = e;
} finally {
  writeFileSync(join(out, 'console.log'), log.join('\n') + '\n');
  if (browser) await browser.close();
  server.close();
}
if (failed) {
  console.error(`browser test FAILED: ${failed.message}`);
  console.error(`(page console in ${join(out, 'console.log')}; last lines:)\n` + log.slice(-15).join('\n'));
  process.exit(1);
}
console.log('browser test passed');
