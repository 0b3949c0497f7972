#!/usr/bin/env node
// The browser build on a phone's budget: Debian's chromium (headless, no GPU) pinned to two
// cores holds the page as a phone does (780x360 CSS pixels at a pixel ratio of 2, touch) and
// the bot plays each screen (the map idles: its bot would leave it at once). Per screen: the
// frame rate (from the browser's animation-frame time stamps), the work of a frame (the web
// shell's turns, timed by the shell itself once the benchmark asks) at the 50th and 99th
// percentiles, and the heap's high-water: the game's WebAssembly memory plus the page's
// JavaScript heap (CDP Runtime.getHeapUsage), sampled each second; beside them the peak resident
// memory of the tab's renderer process (VmHWM), which holds both and the canvas. The same again
// with the CPU slowed four times (CDP Emulation.setCPUThrottlingRate), a mid-range phone's
// stand-in. Then cold loads, cache and service workers off: the time from the navigation to the
// first frame of the world map and the bytes of every response finished before it (the page's
// resource timing: whatever the build serves), on loopback and at 9 Mbit/s with 60 ms round
// trips (CDP Network.emulateNetworkConditions). One table, each figure beside its target,
// misses marked.
//   node bench/web_frames.mjs [--site DIR] [--cpus 0,1] [--screens 0,1,...,10] [--seconds 10]
//                             [--warmup 3] [--loads 3] [--slowdown 4] [--url-args a=1&b]
// --site: the assembled page (default build-web/site, `bash scripts/web.sh --build-only`);
// --url-args: more of the page's arguments for every load (the desktop's flags).
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');

const { values: opt } = parseArgs({
  options: {
    site: { type: 'string', default: path.join(root, 'build-web/site') },
    cpus: { type: 'string', default: '0,1' },
    screens: { type: 'string', default: '0,1,2,3,4,5,6,7,8,9,10' },
    seconds: { type: 'string', default: '10' },
    warmup: { type: 'string', default: '3' },
    loads: { type: 'string', default: '3' },
    slowdown: { type: 'string', default: '4' },
    'url-args': { type: 'string', default: '' },
  },
});
const seconds = Number(opt.seconds), warmup = Number(opt.warmup), loads = Number(opt.loads);
const slowdown = Number(opt.slowdown);
const screens = opt.screens.split(',').map(Number);
const names = ['map', 'forest runner', 'ice runner', 'cloud runner', 'dark-sun runner',
  'sea runner', 'forest boss', 'ice boss', 'cloud boss', 'dark-sun boss', 'sea boss'];
if (!screens.every((c) => Number.isInteger(c) && names[c]) ||
    ![seconds, warmup, loads, slowdown].every((n) => Number.isFinite(n) && n >= 0) ||
    seconds < 1 || slowdown < 1) {
  console.error('web_frames: --screens takes routing codes 0 to 10; --seconds (1 and up), ' +
    '--warmup, --loads and --slowdown (1 and up) numbers');
  process.exit(2);
}
const targets = { fps: 60, work: 8, slowWork: 16, heapMB: 256, loopbackS: 1.5, slowNetS: 4,
  downloadMB: 6 };
// What a phone on a mobile network has.
const slowNet = { offline: false, latency: 60, downloadThroughput: 9e6 / 8,
  uploadThroughput: 9e6 / 8 };

// Chromium started through taskset: every process it starts keeps the cores.
const scratch = mkdtempSync(path.join(os.tmpdir(), 'tovan-web-bench-'));
const chromium = process.env.TOVAN_CHROMIUM || '/usr/bin/chromium';
const pinned = path.join(scratch, 'chromium');
writeFileSync(pinned, `#!/bin/sh\nexec taskset -c '${opt.cpus}' '${chromium}' "$@"\n`);
chmodSync(pinned, 0o755);
if (spawnSync('taskset', ['-c', opt.cpus, 'true']).status !== 0) {
  console.error(`web_frames: taskset cannot pin to cores ${opt.cpus}`);
  process.exit(2);
}
process.env.TOVAN_CHROMIUM = pinned;
process.env.TOVAN_WEB_SITE = path.resolve(opt.site);
const web = await import('../web/tests/support.mjs');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const percentile = (sorted, p) => {
  if (!sorted.length) return NaN;
  const k = (sorted.length - 1) * p / 100, lo = Math.floor(k);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (k - lo);
};
const median = (values) => percentile([...values].sort((a, b) => a - b), 50);
const MiB = 1024 * 1024, MB = 1e6;  // memory in MiB, downloads in MB
const pinnedTo = new Set();  // the cores the tabs' renderers were allowed

function status(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, 'utf8');
  } catch {
    return '';
  }
}
const statusField = (text, name) =>
  (new RegExp('^' + name + ':\\s*(.*)$', 'm').exec(text) || [])[1];

async function processes(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo;
}

async function phoneContext(browser) {
  return browser.newContext({
    viewport: { width: web.phone.width, height: web.phone.height },
    deviceScaleFactor: web.phone.ratio, isMobile: true, hasTouch: true,
    // A first visit: no worker answers for the network.
    serviceWorkers: 'block',
  });
}

function pageUrl(server, query) {
  const extra = opt['url-args'];
  return server.url + '?' + query + (extra ? '&' + extra : '');
}

// --- One screen played for a while ---------------------------------------------------------
async function playScreen(browser, server, code, rate) {
  const renderers = async () =>
    (await processes(browser)).filter((p) => p.type === 'renderer').map((p) => p.id);
  const before = new Set(await renderers());
  const ctx = await phoneContext(browser);
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  try {
    if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    // The map without the bot (it would tap a world at once); every stage played by it.
    const query = code === 0 ? 'skip-videos' : `route=${code}&autoplay&skip-videos`;
    await page.goto(pageUrl(server, query));
    await web.waitForProbe(page, names[code], (p) => p.code === code && !p.card, 60 * rate);
    const drain = () =>
      page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tovan_web_frame_log())));
    let wasm = 0, js = 0, left = null;
    const sample = async () => {
      wasm = Math.max(wasm, await page.evaluate(() => Module.HEAP8.buffer.byteLength));
      js = Math.max(js, (await cdp.send('Runtime.getHeapUsage')).usedSize);
    };
    await drain();  // from here on the shell keeps its frames
    await sample();
    await sleep(warmup * 1000);
    await drain();
    const frames = [];
    const start = Date.now();
    while (Date.now() - start < seconds * 1000) {
      await sleep(1000);
      frames.push(...await drain());
      await sample();
      const p = await web.probe(page);
      if (!p || p.code !== code) {
        left = (Date.now() - start) / 1000;
        break;
      }
    }
    // The tab's renderer: the one started since the tab was opened.
    const tab = (await renderers()).filter((id) => !before.has(id)).map(status);
    for (const text of tab) pinnedTo.add(statusField(text, 'Cpus_allowed_list'));
    const kB = (text, name) => parseInt(statusField(text, name) || '0', 10) * 1024;
    const rss = Math.max(0, ...tab.map((text) => kB(text, 'VmHWM')));
    const work = frames.map((f) => f[1]).sort((a, b) => a - b);
    const span = frames.length > 1 ? frames[frames.length - 1][0] - frames[0][0] : NaN;
    return {
      frames: frames.length,
      fps: (frames.length - 1) / span * 1000,
      p50: percentile(work, 50),
      p99: percentile(work, 99),
      extraSteps: frames.filter((f) => f[2] > 1).length,
      heap: wasm + js, wasm, js, rss, left,
      // The engine's line naming the renderer it chose (the page's --renderer).
      renderer: (lines.map((l) => /^renderer (\w+)/.exec(l)).find(Boolean) || [])[1] || '?',
    };
  } catch (error) {
    error.message += '\n  the page said: ' + lines.slice(-8).join('\n  ');
    throw error;
  } finally {
    await ctx.close();
  }
}

// --- A cold load to the first map frame ----------------------------------------------------
// In the page from its first script on: the first animation frame after the one that drew the
// map (within a frame of it), and the bytes of the responses that had finished by then.
function watchForMap() {
  performance.setResourceTimingBufferSize(100000);
  const poll = () => {
    const t = window.tovan;
    const p = t && t.started ? t.probe() : null;
    if (p && p.code === 0 && !p.card) {
      const at = performance.now();
      const finished = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= at);
      const nav = performance.getEntriesByType('navigation')[0];
      window.tovanBenchMap = {
        at,
        bytes: finished.reduce((sum, e) => sum + e.transferSize, nav ? nav.transferSize : 0),
        responses: finished.length + 1,
      };
      return;
    }
    requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
}

async function coldLoad(browser, server, network) {
  const ctx = await phoneContext(browser);
  await ctx.addInitScript(watchForMap);
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  try {
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.setBypassServiceWorker', { bypass: true });
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    await page.goto(pageUrl(server, 'skip-videos'), { waitUntil: 'commit' });
    const handle = await page.waitForFunction(() => window.tovanBenchMap, null,
      { timeout: 120000 });
    return await handle.jsonValue();
  } finally {
    await ctx.close();
  }
}

// --- The table -----------------------------------------------------------------------------
const fixed = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : '-');
const mark = (ok) => (ok ? '' : ' MISS');
const cpu = (rate) => (rate > 1 ? `${rate}x slower` : 'full');

function printTable(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i] ?? '').length)));
  for (const r of rows) {
    if (r === '-') {
      console.log(widths.map((w) => '-'.repeat(w)).join('-+-'));
      continue;
    }
    console.log(widths.map((w, i) => String(r[i] ?? '').padEnd(w)).join(' | ').trimEnd());
  }
}

const server = await web.startServer();
const browser = await web.launch();
let misses = 0;
try {
  for (const p of await processes(browser))
    pinnedTo.add(statusField(status(p.id), 'Cpus_allowed_list'));
  console.log(`chromium ${browser.version()}, the page from ${process.env.TOVAN_WEB_SITE}`);

  const rows = [['screen', 'CPU', 'fps', '(target)', 'work p50 ms', 'work p99 ms', '(target)',
    'heap MiB: wasm + JS', '(target)', 'renderer peak MiB', 'note']];
  for (const rate of [1, slowdown]) {
    for (const code of screens) {
      let r;
      try {
        r = await playScreen(browser, server, code, rate);
      } catch (error) {
        misses += 3;
        const failed = [names[code], cpu(rate), 'failed', '', '', '', '', '', '', ''];
        rows.push([...failed, error.message.split('\n')[0]]);
        console.error(`web_frames: ${names[code]}, ${rate}x: ${error.message}`);
        continue;
      }
      const workTarget = rate > 1 ? targets.slowWork : targets.work;
      const cells = [
        [fixed(r.fps), r.fps >= targets.fps - 0.5],
        [fixed(r.p99, 2), r.p99 < workTarget],
        [fixed(r.heap / MiB), r.heap < targets.heapMB * MiB],
      ].map(([text, ok]) => {
        if (!ok) misses += 1;
        return text + mark(ok);
      });
      const notes = [`${r.renderer}, ${r.frames} frames`];
      if (r.extraSteps) notes.push(`${r.extraSteps} ran more than one step`);
      if (r.left !== null) notes.push(`left the screen after ${r.left.toFixed(0)} s`);
      rows.push([names[code], cpu(rate), cells[0], `>= ${targets.fps}`,
        fixed(r.p50, 2), cells[1], `< ${workTarget}`,
        `${cells[2]} (${fixed(r.wasm / MiB)} + ${fixed(r.js / MiB)})`, `< ${targets.heapMB}`,
        fixed(r.rss / MiB), notes.join(', ')]);
      console.error(`web_frames: ${names[code]}, ${rate}x: ${JSON.stringify(r)}`);
    }
    rows.push('-');
  }

  const loadRows = [['cold load (cache off)', 'runs', 'first map frame s', '(target)',
    'bytes before it MB', '(target)', 'responses']];
  for (const [label, network, target] of [['loopback', null, targets.loopbackS],
    ['9 Mbit/s, 60 ms round trips', slowNet, targets.slowNetS]]) {
    const runs = [];
    try {
      for (let i = 0; i < loads; ++i) runs.push(await coldLoad(browser, server, network));
    } catch (error) {
      misses += 2;
      loadRows.push([label, 'failed', '', '', '', '', '', error.message.split('\n')[0]]);
      console.error(`web_frames: a cold load, ${label}: ${error.message}`);
      continue;
    }
    if (!runs.length) continue;
    const s = median(runs.map((r) => r.at)) / 1000, mb = median(runs.map((r) => r.bytes)) / MB;
    const sOk = s < target, mbOk = mb < targets.downloadMB;
    misses += !sOk + !mbOk;
    loadRows.push([label, runs.map((r) => (r.at / 1000).toFixed(2)).join(' '),
      fixed(s, 2) + mark(sOk) + ' (median)', `< ${target}`, fixed(mb, 2) + mark(mbOk),
      `< ${targets.downloadMB}`, String(runs[0].responses)]);
  }
  const pad = (r) => [...r, ...Array(rows[0].length - r.length).fill('')];
  printTable([...rows, ...loadRows.map(pad)]);
  pinnedTo.delete(undefined);
  console.log(`${misses} figure(s) missed their targets; chromium's browser and renderer ` +
    `processes ran on cores ${[...pinnedTo].join(' and ')}`);
} finally {
  await browser.close();
  server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
