// The game in a phone's browser, played by touch: the map shows at the screen's own pixels, a
// tap on the forest opens world 1, a swipe jumps and a tap punches, sound starts with the first
// touch, and a hidden page pauses the stage.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

let tab;
const shared = web.shareServerAndBrowser(async () => {
  tab = await web.openPhone(shared.browser, shared.server.url);
  await web.waitFor('the game to start', () => tab.page.evaluate(() => window.tovan.started), 60);
});

test('sound waits for the first touch', async () => {
  // The title card is on screen and no one has touched the page yet.
  const before = await tab.page.evaluate(() => window.tovan.audioState());
  assert.notEqual(before, 'running', 'no sound before the player touches the page');
  await web.tap(tab.cdp, 390, 180);
  const state = await web.waitFor('the sound to run',
    () => tab.page.evaluate(() => (window.tovan.audioState() === 'running' ? 'running' : null)), 10);
  assert.equal(state, 'running');
});

test('the world map fills the canvas at the screen\'s pixel ratio', async () => {
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.deepEqual(map.scene, [web.phone.width, web.phone.height], 'the scene is the page\'s size');
  const canvas = await tab.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.clientWidth, c.clientHeight];
  });
  assert.deepEqual(canvas, [1560, 720, 780, 360], 'drawn in device pixels, shown in CSS pixels');
  await web.screenshot(tab.page, 'phone-map');
});

test('a frame at the display\'s rate is one step of the game, a late frame several', async () => {
  const step = 1000 / 60, longest = step * 1.05;  // a 60th and the web shell's kStepSlack
  const frameLog = () =>
    tab.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tovan_web_frame_log())));
  await frameLog();  // the shell keeps its frames from here on
  const frames = [];  // [time stamp, work, steps]
  const onTime = () => frames.filter((f, i) => i > 0 && f[0] - frames[i - 1][0] <= longest);
  await web.waitFor('frames at the display\'s rate', async () => {
    frames.push(...await frameLog());
    return onTime().length >= 20;
  }, 30);
  for (let i = 1; i < frames.length; ++i) {
    const [stamp, work, steps] = frames[i];
    const interval = stamp - frames[i - 1][0];
    assert.ok(interval > 0 && work >= 0, 'each frame once, in order: ' + JSON.stringify(frames[i]));
    if (interval <= longest) assert.equal(steps, 1, `a frame ${interval} ms after the last`);
    else assert.ok(steps >= 2 && (interval / steps <= longest || steps === 4),
      `a frame ${interval} ms after the last ran ${steps} steps`);
  }
});

test('a tap on the forest opens world 1', async () => {
  const map = await web.probe(tab.page);
  assert.ok(map.forest, 'the map shows the forest icon');
  const at = web.toPage({ width: map.scene[0], height: map.scene[1] }, map.forest[0], map.forest[1]);
  await web.tap(tab.cdp, at.x, at.y);
  // World 1's title card comes first; a tap ends it.
  const stage = await web.waitFor('the forest runner', async () => {
    const p = await web.probe(tab.page);
    if (p && p.card) await web.tap(tab.cdp, 390, 180);
    return p && p.code === 1 && p.hero && !p.card ? p : null;
  }, 60);
  assert.equal(stage.code, 1);
  await web.screenshot(tab.page, 'phone-forest');
});

test('a swipe up jumps and a tap punches, through real touch events', async () => {
  const kJumping = 1, kPunching = 2, kCombo = 3;
  const playing = await web.waitForProbe(tab.page, 'the stage in play',
    (p) => p.code === 1 && p.hero && !p.paused, 30);
  const ground = playing.hero.y;
  await web.touch(tab.cdp, [{ x: 300, y: 260 }, { x: 300, y: 220 }, { x: 300, y: 160 }]);
  const jump = await web.waitForProbe(tab.page, 'a jump',
    (p) => p.hero && p.hero.state === kJumping && p.hero.y > ground, 5);
  await web.screenshot(tab.page, 'phone-jump');
  assert.ok(jump.hero.y > ground);
  await web.waitForProbe(tab.page, 'the landing', (p) => p.hero && p.hero.state !== kJumping, 10);
  await web.tap(tab.cdp, 500, 200);
  const punch = await web.waitForProbe(tab.page, 'a punch',
    (p) => p.hero && (p.hero.state === kPunching || p.hero.state === kCombo), 5);
  assert.ok(punch.hero);
  await web.screenshot(tab.page, 'phone-punch');
});

test('a hidden page pauses the stage and its sound', async () => {
  const setHidden = (hidden) => tab.page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState',
      { value: h ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const away = await web.waitForProbe(tab.page, 'the pause', (p) => p.paused && !p.visible, 5);
  assert.equal(away.code, 1);
  assert.equal(await web.waitFor('the sound to stop', () => tab.page.evaluate(
    () => (window.tovan.audioState() === 'suspended' ? 'suspended' : null)), 5), 'suspended');
  await setHidden(false);
  const back = await web.waitForProbe(tab.page, 'the page shown again', (p) => p.visible, 5);
  assert.ok(back.paused, 'the pause overlay waits for the player');
  await web.waitFor('the sound again', () => tab.page.evaluate(
    () => (window.tovan.audioState() === 'running' ? 'running' : null)), 5);
  await new Promise((r) => setTimeout(r, 500));
  await web.screenshot(tab.page, 'phone-paused');
});

test('turning the phone draws the scene letterboxed at the new size', async () => {
  await tab.page.setViewportSize({ width: web.phone.height, height: web.phone.width });
  const turned = await web.waitFor('the canvas to follow', () => tab.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return c.width === 720 && c.height === 1560 ? [c.width, c.height] : null;
  }), 10);
  assert.deepEqual(turned, [720, 1560]);
  const p = await web.probe(tab.page);
  assert.deepEqual(p.scene, [web.phone.width, web.phone.height], 'the scene keeps its size');
  await new Promise((r) => setTimeout(r, 500));
  await web.screenshot(tab.page, 'phone-turned');
  await tab.page.setViewportSize({ width: web.phone.width, height: web.phone.height });
});
