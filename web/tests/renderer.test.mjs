// Which renderer the page draws with: auto takes WebGL only where a GPU draws it (headless
// chromium has SwiftShader, a software rasteriser, so the software path), WebGL asked for draws
// the map and a stage as the software path does and the bot wins on it, a context the browser
// takes away mid-game is made again on a new canvas and a second loss goes on in software, and
// a browser without WebGL plays in software.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

const rendererLine = (lines) => lines.find((l) => l.startsWith('renderer '));

// The page hidden (as another tab would hide it) or shown again: hidden, the game steps nothing
// and the canvas keeps its last frame.
// With `frames`, shown for that many animation frames and hidden again.
function setHidden(page, hidden, frames = 0) {
  return page.evaluate(([h, frames]) => {
    const set = (h) => {
      Object.defineProperty(document, 'visibilityState',
        { value: h ? 'hidden' : 'visible', configurable: true });
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    set(h);
    if (!frames) return null;
    return new Promise((resolve) => {
      const next = (left) => requestAnimationFrame(() => {
        if (left > 1) return next(left - 1);
        set(!h);
        resolve();
      });
      next(frames);
    });
  }, [hidden, frames]);
}

// How far apart two screenshots of one size are: per pixel the largest difference of a colour
// channel; the share of pixels beyond `tolerance` and the mean over every channel.
async function difference(page, a, b, tolerance) {
  return page.evaluate(async ([a, b, tolerance]) => {
    const pixels = async (base64) => {
      const blob = await (await fetch('data:image/png;base64,' + base64)).blob();
      const bitmap = await createImageBitmap(blob);
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      return c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.length !== q.length) return { sizes: [p.length, q.length] };
    let sum = 0, beyond = 0;
    for (let i = 0; i < p.length; i += 4) {
      let most = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(p[i + k] - q[i + k]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > tolerance) beyond += 1;
    }
    const count = p.length / 4;
    return { beyond: beyond / count, mean: sum / (count * 3) };
  }, [a.toString('base64'), b.toString('base64'), tolerance]);
}

// The two paths alike: a pixel's channels differ by up to 24 but on a few edges and in the
// frame's own motion (falling leaves) between the two pictures, a channel by half a step on
// average. A frame drawn wrong (a missing layer, the channels swapped, another scale) is far
// beyond either.
const alike = { tolerance: 24, beyond: 0.005, mean: 0.5 };

function loseContext(page) {
  return page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl');
    gl.getExtension('WEBGL_lose_context').loseContext();
  });
}

// One moment of the game drawn three ways: by WebGL; by WebGL again once the browser took its
// context away (the window is made again, on a new canvas); by the software path once it took
// the new one too. The game is held (the page hidden) but for the one frame each new window
// draws. How far the second and the third are from the first.
async function threeWays(tab, name) {
  await setHidden(tab.page, true);
  const first = await web.screenshot(tab.page, name + '-webgl');
  const before = await web.probe(tab.page);
  assert.equal(before.renderer, 'opengl');
  const afterLoss = async (shot) => {
    const seen = tab.lines.length;
    const opened = () => tab.lines.slice(seen).find((l) => l.startsWith('renderer '));
    await loseContext(tab.page);
    await web.waitFor('the window made again', async () => opened(), 10);
    await setHidden(tab.page, false, 1);
    const p = await web.probe(tab.page);
    return { line: opened(), renderer: p.renderer, frame: p.frame,
      file: await web.screenshot(tab.page, shot) };
  };
  const again = await afterLoss(name + '-webgl-again');
  assert.equal(again.renderer, 'opengl');
  assert.match(again.line, /^renderer opengl: asked for \(.*\)$/);
  const software = await afterLoss(name + '-software');
  assert.equal(software.renderer, 'software');
  assert.match(software.line, /^renderer software .*: the WebGL context was lost twice$/);
  assert.ok(software.frame - before.frame <= 4, 'the game held still: ' + (software.frame - before.frame));
  const from = (file) => difference(tab.page, readFileSync(first), readFileSync(file), alike.tolerance);
  return { again: await from(again.file), software: await from(software.file) };
}

const isAlike = (d) => d.beyond < alike.beyond && d.mean < alike.mean;

test('auto draws in software where WebGL is a software rasteriser, and says why', async () => {
  const tab = await web.openPhone(shared.browser, shared.server.url + '?skip-videos');
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal(map.renderer, 'software');
  assert.match(rendererLine(tab.lines),
    /^renderer software \(\d+ bands\): WebGL draws with .*SwiftShader.*, a software rasteriser$/);
  const canvas = await tab.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height];
  });
  assert.deepEqual(canvas, [1560, 720], 'the software frame is in the screen\'s pixels');
  await tab.ctx.close();
});

test('WebGL draws the map as the software path does, also made again after a loss', async () => {
  const tab = await web.openPhone(shared.browser, shared.server.url + '?skip-videos&renderer=opengl');
  await web.waitForMap(tab.page, tab.cdp);
  assert.match(rendererLine(tab.lines), /^renderer opengl: asked for \(.*SwiftShader.*\)$/);
  const d = await threeWays(tab, 'map');
  assert.ok(isAlike(d.again) && isAlike(d.software), JSON.stringify(d));
  await tab.ctx.close();
});

test('WebGL draws a paused stage as the software path does, which plays on', async () => {
  const tab = await web.openPhone(shared.browser,
    shared.server.url + '?skip-videos&renderer=opengl&route=1');
  const playing = await web.waitForProbe(tab.page, 'the forest runner',
    (p) => p.code === 1 && p.hero && !p.card, 90);
  // Hidden and shown again, the stage waits behind its pause overlay; 120 frames later (two
  // seconds at 60 a second) its buttons have come in, which takes them 0.7 s.
  await setHidden(tab.page, true);
  await setHidden(tab.page, false);
  const paused = await web.waitForProbe(tab.page, 'the pause overlay', (p) => p.paused, 10);
  await web.waitForProbe(tab.page, 'the overlay in place', (p) => p.frame > paused.frame + 120, 30);
  const d = await threeWays(tab, 'paused-stage');
  assert.ok(isAlike(d.again) && isAlike(d.software), JSON.stringify(d));
  // Shown again, the play button resumes the stage in software.
  await setHidden(tab.page, false);
  const play = web.toPage({ width: playing.scene[0], height: playing.scene[1] }, 390, 218);
  await web.tap(tab.cdp, play.x, play.y);
  const resumed = await web.waitForProbe(tab.page, 'the stage going on', (p) => !p.paused, 10);
  const later = await web.waitForProbe(tab.page, 'more frames',
    (p) => p.frame > resumed.frame + 60, 20);
  assert.equal(later.code, 1);
  assert.equal(later.renderer, 'software');
  assert.ok(!tab.lines.some((l) => l.startsWith('page error')), tab.lines.join('\n'));
  await web.screenshot(tab.page, 'resumed-in-software');
  await tab.ctx.close();
});

test('the bot wins the forest boss on WebGL', async () => {
  const tab = await web.openPhone(shared.browser,
    shared.server.url + '?skip-videos&renderer=opengl&route=6&autoplay');
  const done = await web.waitForProbe(tab.page, 'the bot to finish', (p) => p.bot && p.bot.finished, 300);
  await web.screenshot(tab.page, 'bot-webgl');
  assert.ok(done.bot.succeeded, JSON.stringify(done));
  assert.equal(done.renderer, 'opengl');
  await tab.ctx.close();
});

// A browser with WebGL turned off: no canvas gives a WebGL context.
const withoutWebGl = () => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    return /webgl/i.test(type) ? null : getContext.call(this, type, ...rest);
  };
};

for (const c of [
  { query: '', says: /^renderer software \(\d+ bands\): no WebGL in this browser$/ },
  { query: '&renderer=opengl', says: /^renderer software \(\d+ bands\): no OpenGL renderer: / },
]) {
  test(`without WebGL${c.query ? ' (asked for)' : ''} the game plays in software`, async () => {
    const ctx = await web.newPhoneContext(shared.browser);
    await ctx.addInitScript(withoutWebGl);
    const tab = await web.openPhone(shared.browser, shared.server.url + '?skip-videos' + c.query,
      { context: ctx });
    const map = await web.waitForMap(tab.page, tab.cdp);
    assert.equal(map.renderer, 'software');
    assert.match(rendererLine(tab.lines), c.says);
    // A tap on the forest opens world 1, and its hero runs.
    const at = web.toPage({ width: map.scene[0], height: map.scene[1] }, map.forest[0], map.forest[1]);
    await web.tap(tab.cdp, at.x, at.y);
    const stage = await web.waitForProbe(tab.page, 'the forest runner',
      (p) => p.code === 1 && p.hero && !p.card, 60);
    await web.waitForProbe(tab.page, 'the stage going on', (p) => p.frame > stage.frame + 60, 20);
    await web.screenshot(tab.page, 'without-webgl' + (c.query ? '-asked' : ''));
    await ctx.close();
  });
}
