// Tilting the phone steers the sea boss's boat: the accelerometer's reading, turned by the
// screen's orientation, reaches the game as the player's tilt.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

// The reading (m/s²) of a phone held as the page is, tilted by `g` along the screen's right
// edge (positive: its right side down).
function reading(angle, g) {
  const pull = 9.80665 * g;  // the reaction to gravity points up, away from the lower side
  switch (angle) {
    case 90: return { x: 0, y: pull, z: 8 };
    case 180: return { x: pull, y: 0, z: 8 };
    case 270: return { x: 0, y: -pull, z: 8 };
    default: return { x: -pull, y: 0, z: 8 };
  }
}

test('a tilt to the right and back to the left moves the boat', async () => {
  const tab = await web.openPhone(shared.browser, shared.server.url + '?route=10&skip-videos',
    { tilt: { x: 0, y: 0, z: 9.80665 } });
  const angle = await tab.page.evaluate(() => (screen.orientation ? screen.orientation.angle : 0));
  const level = await web.waitForProbe(tab.page, 'the boat', (p) => p.code === 10 && p.boat !== null, 60);
  // The first touch asks for the motion sensor (a browser that wants permission asks it only
  // from a touch); it also throws the boat's anchor. Once the hero is ready the boat answers.
  await web.tap(tab.cdp, 100, 100);
  await web.waitFor('motion readings', () => tab.page.evaluate(() => window.tovan.motion.readings > 0), 10);
  await new Promise((r) => setTimeout(r, 3000));
  const start = (await web.probe(tab.page)).boat;
  await web.setTilt(tab.cdp, reading(angle, 0.6));
  const right = await web.waitForProbe(tab.page, 'the boat going right', (p) => p.boat > start + 20, 10);
  await web.screenshot(tab.page, 'tilt-right');
  await web.setTilt(tab.cdp, reading(angle, -0.6));
  const left = await web.waitForProbe(tab.page, 'the boat going left',
    (p) => p.boat < right.boat - 20, 10);
  assert.ok(left.boat < right.boat && right.boat > start && level.code === 10);
  assert.ok(await tab.page.evaluate(() => window.tovan.motion.readings) > 0);
});
