// A damaged save: the game starts from the defaults, keeps the damaged bytes beside the new
// save, and saves again.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

test('a damaged save boots to the defaults and keeps its bytes', async () => {
  const tab = await web.openPhone(shared.browser, shared.server.url);
  await web.waitFor('the game to start', () => tab.page.evaluate(() => window.tovan.started), 60);
  const damage = '<?xml version="1.0"?>\n<store>\n  <integer key="curLevel">4</int';
  // What a crash of the browser mid-write could leave: written straight into the database.
  await tab.page.evaluate((text) => new Promise((resolve, reject) => {
    Module.FS.writeFile('/save/tovan/store.xml', text);
    Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  }), damage);
  await tab.page.reload();
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal(map.level, 1, 'the defaults');
  assert.equal(map.store, 'saving', 'and saves again');
  const kept = await tab.page.evaluate(() => {
    const names = Module.FS.readdir('/save/tovan').filter((n) => n.includes('corrupt'));
    return names.map((n) => [n, Module.FS.readFile('/save/tovan/' + n, { encoding: 'utf8' })]);
  });
  assert.deepEqual(kept, [['store.xml.corrupt-1', damage]]);
  const lines = await tab.page.evaluate(() => window.tovan.log.join('\n'));
  assert.match(lines, /store\.xml/);
  await web.screenshot(tab.page, 'damaged-save-defaults');
});
