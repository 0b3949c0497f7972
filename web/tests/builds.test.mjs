// The page's two builds: tovan-simd.wasm (pixman's fast paths in WebAssembly SIMD) wherever the
// browser runs SIMD, as this chromium does, and the plain tovan.wasm for a browser without it
// (?simd=0 stands in for one). Either starts, fetching that program alone, and draws the world
// map with the software renderer, which is the one that draws through pixman.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

// How many distinct colours a picture (a PNG) holds, decoded by the page's own browser: a drawn
// map has thousands, a blank canvas one and the loading screen's words on their ground a few.
async function coloursOf(page, png) {
  return page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4)
      seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

const builds = [
  { query: '', build: 'tovan-simd', shot: 'build-simd-map' },
  { query: '?simd=0', build: 'tovan', shot: 'build-plain-map' },
];

for (const b of builds) {
  test(`${b.build}.wasm starts and draws the world map`, async () => {
    // No service worker: it would fetch both programs, to keep them for offline play.
    const context = await web.newPhoneContext(shared.browser, { worker: false });
    const fetched = [];
    context.on('request', (r) => fetched.push(new URL(r.url()).pathname.slice(1)));
    const query = (b.query ? b.query + '&' : '?') + 'skip-videos&renderer=software';
    const tab = await web.openPhone(shared.browser, shared.server.url + query, { context });
    const map = await web.waitForMap(tab.page, tab.cdp);
    assert.ok(tab.lines.some((l) => /renderer software/.test(l)), 'drawn by the software renderer');
    assert.equal(await tab.page.evaluate(() => window.tovan.simd), true, 'this chromium runs SIMD');
    assert.equal(await tab.page.evaluate(() => window.tovan.build), b.build);
    const page = ['tovan-page.js', 'tovan-offline.js'];
    const programs = fetched.filter((f) => /\.(js|wasm)$/.test(f) && !page.includes(f));
    assert.deepEqual(programs.sort(), [`${b.build}.js`, `${b.build}.wasm`]);

    // The map goes on drawing, and what it draws is a picture, not an empty canvas.
    await web.waitForProbe(tab.page, 'more frames', (p) => p.frame >= map.frame + 30, 20);
    const file = await web.screenshot(tab.page, b.shot);
    const colours = await coloursOf(tab.page, readFileSync(file));
    assert.ok(colours > 1000, `${colours} colours on the map`);
    const errors = tab.lines.filter((l) => /^page error|Aborted|compile failed/.test(l));
    assert.deepEqual(errors, []);
    await context.close();
  });
}
