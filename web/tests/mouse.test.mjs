// On a computer the mouse plays: a click is a tap, at a pixel ratio of 1.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

test('a click on the forest opens world 1', async () => {
  const screen = { width: 1024, height: 600 };
  const context = await shared.browser.newContext({ viewport: screen, deviceScaleFactor: 1 });
  const { page } = await web.openPhone(shared.browser, shared.server.url + '?skip-videos',
    { context });
  const map = await web.waitForProbe(page, 'the world map', (p) => p.code === 0 && p.forest, 60);
  const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(canvas, [screen.width, screen.height]);
  const at = web.toPage({ width: map.scene[0], height: map.scene[1] }, map.forest[0], map.forest[1],
    screen);
  await page.mouse.click(at.x, at.y);
  const stage = await web.waitForProbe(page, 'the forest runner', (p) => p.code === 1, 60);
  assert.equal(stage.code, 1);
  await web.screenshot(page, 'mouse-forest');
});
