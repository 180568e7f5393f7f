// The browser test of the web page: headless Chromium (software WebGL 2) opens the served page
// in a phone-sized portrait viewport, waits for the first frame, taps the start button, drags
// a closed loop with a finger until a claim closes, takes a screenshot, reloads and checks
// that the gold is still there. Pictures: OUT_DIR/start.png (the start screen's overview) and
// OUT_DIR/screenshot.png (play, after the claim).
//   node scripts/web/browser-test.mjs SITE_DIR OUT_DIR
// TRACE=1 prints the king's way while the loop is drawn; SHOTS=1 also takes pictures of it.
// Exit 0 when every step passed; otherwise 1 with the failed step on stderr.
import { readFileSync, writeFileSync, mkdirSync, existsSync, statSync } from 'node:fs';
import http from 'node:http';
import { extname, join, normalize } from 'node:path';
import { Browser } from './devtools.mjs';

const [site, out, mode] = process.argv.slice(2);
// --first-frame: only load the page and say how long its first frame took (for bench/web.sh).
const firstFrameOnly = mode === '--first-frame';
if (!site || !out || (mode && !firstFrameOnly)) {
  console.error('usage: node browser-test.mjs SITE_DIR OUT_DIR [--first-frame]');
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
    // The page may be between documents while it loads: that reads as not yet.
    const v = await browser.evaluate(`(() => { try { return ${expression}; } catch (e) { return false; } })()`).catch(() => false);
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

// Steering as a thumb does it: the king heads where the finger last moved (a short drag is
// full speed) and keeps that heading while the finger rests on the screen. A few times a
// second the test looks where the king stands and, when the way to the loop's next corner
// turns, drags the finger a short way along it (screen right is the ground's +x, screen up
// its +z). Near the screen's edge it lifts the finger and puts it down in the middle again.
// The loop: out of the land towards the island's open middle, a quarter turn, and home.
async function dragLoop(browser, seconds) {
  const mid = { x: phone.width / 2, y: phone.height / 2 };
  const stroke = 100, margin = 50;  // CSS pixels: a stroke turns the king all the way
  const start = await browser.evaluate('Module.status.king');
  if (!start) throw new Error('the player has no king');
  const home = { x: start[0], z: start[1] };
  const len = Math.hypot(home.x, home.z);
  const ahead = len > 0.1 ? { x: -home.x / len, z: -home.z / len } : { x: 1, z: 0 };
  const side = { x: -ahead.z, z: ahead.x };
  const at = (a, b) => ({ x: home.x + a * ahead.x + b * side.x, z: home.z + a * ahead.z + b * side.z });
  const legs = [at(3.5, 0), at(3.5, 3), at(0, 1)];
  let finger = { ...mid };
  await touch(browser, 'touchStart', finger.x, finger.y);
  await sleep(150);
  const end = Date.now() + seconds * 1000;
  let leg = 0, heading = null, stroked = 0;
  const path = [];
  try {
    while (Date.now() < end) {
      const s = await browser.evaluate('Module.status');
      if (s.area > 0) return { ...s, path };
      if (!s.king) throw new Error(`the player's king died while drawing the loop (it went ${JSON.stringify(path.filter((_, i) => i % 3 === 0))}; last ${JSON.stringify(s)})`);
      path.push(s.king.map((v) => Math.round(v * 10) / 10));
      if (process.env.TRACE) console.log(Date.now() % 100000, s.frame, leg, JSON.stringify(path[path.length - 1]));
      if (process.env.SHOTS && path.length % 8 === 0) {
        const shot = await browser.send('Page.captureScreenshot', { format: 'png' });
        writeFileSync(join(out, `drag-${path.length}.png`), Buffer.from(shot.data, 'base64'));
      }
      const target = legs[leg];
      const dx = target.x - s.king[0], dz = target.z - s.king[1];
      const d = Math.hypot(dx, dz);
      if (d < 0.8 && leg < legs.length - 1) { leg++; continue; }
      const want = { x: dx / Math.max(d, 1e-3), z: dz / Math.max(d, 1e-3) };
      // A new stroke when the way turns, and now and then anyway (a bump may have turned it).
      if (!heading || want.x * heading.x + want.z * heading.z < 0.96 || Date.now() - stroked > 1500) {
        let to = { x: finger.x + stroke * want.x, y: finger.y - stroke * want.z };
        if (to.x < margin || to.y < margin || to.x > phone.width - margin || to.y > phone.height - margin) {
          await touch(browser, 'touchEnd', finger.x, finger.y);
          await sleep(60);
          finger = { ...mid };
          await touch(browser, 'touchStart', finger.x, finger.y);
          await sleep(150);
          to = { x: finger.x + stroke * want.x, y: finger.y - stroke * want.z };
        }
        await touch(browser, 'touchMove', to.x, to.y);
        finger = to;
        heading = want;
        stroked = Date.now();
      }
      await sleep(150);
    }
  } finally {
    await touch(browser, 'touchEnd', finger.x, finger.y);
  }
  throw new Error(`no claim closed within ${seconds} s of dragging (king went ${JSON.stringify(path.filter((_, i) => i % 5 === 0))})`);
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
  if (firstFrameOnly) {
    const inPage = await browser.evaluate('Module.firstFrameMs');
    console.log(`time to first frame: ${firstFrameS.toFixed(2)} s from navigation (${(inPage / 1000).toFixed(2)} s in the page's own clock)`);
    throw 'done';
  }
  const canvas = await browser.evaluate('[Module.canvas.width, Module.canvas.height]');
  if (canvas[0] !== phone.width * phone.scale || canvas[1] !== phone.height * phone.scale)
    throw new Error(`canvas is ${canvas[0]}x${canvas[1]}, not the screen at its pixel ratio`);
  // Turned to landscape and back, the canvas follows at the same pixel ratio.
  for (const [w, h] of [[phone.height, phone.width], [phone.width, phone.height]]) {
    await browser.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: phone.scale, mobile: true });
    await waitFor(browser, `the canvas to follow a ${w}x${h} screen`,
      `Module.canvas.width === ${w * phone.scale} && Module.canvas.height === ${h * phone.scale}`, 20);
  }
  step('the canvas followed a turn to landscape and back');
  const before = await browser.evaluate('Module.status');
  step(`status before play: ${JSON.stringify(before)}`);
  // The start screen's overview: the whole island, every kingdom and the interface.
  await sleep(1000);
  const overview = await browser.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, 'start.png'), Buffer.from(overview.data, 'base64'));

  // The page says where the start button is once it takes taps.
  const button = await waitFor(browser, 'the start button', 'Module.status.start', 30);
  await sleep(500);
  await tap(browser, button[0], button[1]);
  await waitFor(browser, 'the start button to take the tap', '!Module.status.start', 10);
  const claimed = await dragLoop(browser, limits.claimS);
  step(`claim closed: ${JSON.stringify(claimed)}`);
  await sleep(1500);
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' });
  writeFileSync(join(out, 'screenshot.png'), Buffer.from(shot.data, 'base64'));
  step(`screenshot in ${join(out, 'screenshot.png')}`);

  const gold = await browser.evaluate('Module.status.gold');
  if (gold === before.gold) throw new Error(`the purse stayed at ${gold}: reloading would prove nothing`);
  await waitFor(browser, 'the progress to reach the browser storage', 'Module.persisted > 0 && !Module.persistBusy()', 30);
  await browser.evaluate('window.oldPage = true');
  await browser.send('Page.reload', { ignoreCache: true });
  await waitFor(browser, 'the first frame after reloading', '!window.oldPage && window.Module && Module.status && Module.status.frame > 0', limits.firstFrameS);
  const after = await browser.evaluate('Module.status');
  step(`gold before reload ${gold}, after ${after.gold}`);
  if (after.gold !== gold) throw new Error(`gold was ${gold} before reloading and ${after.gold} after`);

  // A browser that refuses its storage (private mode): the game plays on with a fresh purse
  // and the page says so, once.
  await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: "Object.defineProperty(window, 'indexedDB', { value: undefined });" });
  await browser.send('Page.navigate', { url: url + '?private' });
  await waitFor(browser, 'the first frame without storage', '!window.oldPage && window.Module && Module.status && Module.status.frame > 0', limits.firstFrameS);
  const refused = await browser.evaluate("[Module.status.gold, document.getElementById('notice').textContent]");
  step(`without storage: gold ${refused[0]}, notice "${refused[1]}"`);
  if (refused[0] !== before.gold) throw new Error(`without storage the purse held ${refused[0]}, not the fresh ${before.gold}`);
  if (!/cannot be saved/.test(refused[1])) throw new Error('without storage the page did not say that progress is not kept');
  writeFileSync(join(out, 'result.json'), JSON.stringify({ firstFrameS, before, claimed, gold, after }, null, 2));
} catch (e) {
  if (e !== 'done') failed = e;
  if (failed) try {
    const shot = await browser.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(out, 'failed.png'), Buffer.from(shot.data, 'base64'));
  } catch (_) {}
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
if (!firstFrameOnly) console.log('browser test passed');
