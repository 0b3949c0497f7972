// The bot plays in the page as a player's touches would; the world it clears is saved in the
// browser's database, survives a reload, and a second tab reads it but never writes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();
let tab;

async function botWins(url, code, shot) {
  if (!tab) tab = await web.openPhone(shared.browser, url);
  else await tab.page.goto(url);
  const done = await web.waitForProbe(tab.page, 'the bot to finish stage ' + code,
    (p) => p.bot && p.bot.finished, 300);
  await web.screenshot(tab.page, shot);
  assert.ok(done.bot.succeeded, 'the bot won: ' + JSON.stringify(done));
  return done;
}

const saved = () => tab.page.evaluate(() => window.tovan.save);

test('the bot wins the forest runner', async () => {
  const won = await botWins(shared.server.url + '?route=1&autoplay&skip-videos', 1,
    'bot-forest-runner');
  assert.equal(won.level, 1, 'the world is cleared with its boss');
});

test('the bot wins the forest boss, and world 2 is saved', async () => {
  await botWins(shared.server.url + '?route=6&autoplay&skip-videos', 6, 'bot-forest-boss');
  // The win is stored as the stage is left.
  const left = await web.waitForProbe(tab.page, 'world 2 open', (p) => p.level === 2, 30);
  assert.equal(left.store, 'saving');
  const save = await web.waitFor('the save in the database', async () => {
    const s = await saved();
    return s.writes > 0 && s.persisted === s.writes ? s : null;
  }, 10);
  assert.equal(save.failures, 0);
});

test('a reload keeps the progress', async () => {
  // The page without the bot's arguments, then loaded again.
  await tab.page.goto(shared.server.url);
  await web.waitForMap(tab.page, tab.cdp);
  await tab.page.reload();
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal(map.level, 2);
  assert.equal(map.store, 'saving');
  await web.screenshot(tab.page, 'reloaded-map');
});

test('a second tab reads the save, says it will not save, and never writes', async () => {
  // The second tab's bot clears world 2 (its boss), which the first tab's game would save.
  const second = await web.openPhone(shared.browser,
    shared.server.url + '?route=7&autoplay&skip-videos',
    { context: tab.ctx });
  const opened = await web.waitForProbe(second.page, 'the second tab\'s game', (p) => p.code >= -1, 60);
  assert.equal(opened.store, 'in-use');
  assert.equal(opened.level, 2, 'it plays on the first tab\'s progress');
  const banner = await second.page.evaluate(() => {
    const b = document.getElementById('banner');
    return b.hidden ? '' : b.textContent;
  });
  assert.match(banner, /does not save/);
  await web.waitForProbe(second.page, 'the ice boss on screen', (p) => p.code === 7, 60);
  await new Promise((r) => setTimeout(r, 1000));
  await web.screenshot(second.page, 'second-tab');
  const won = await web.waitForProbe(second.page, 'the second tab\'s bot',
    (p) => p.bot && p.bot.finished, 300);
  assert.ok(won.bot.succeeded, JSON.stringify(won));
  const cleared = await web.waitForProbe(second.page, 'world 3 open in memory', (p) => p.level === 3, 30);
  assert.equal(cleared.store, 'in-use');
  assert.equal((await second.page.evaluate(() => window.tovan.save)).writes, 0, 'nothing written');
  await second.page.close();
  // The database still holds what the first tab saved.
  await tab.page.reload();
  const map = await web.waitForMap(tab.page, tab.cdp);
  assert.equal(map.level, 2);
  assert.equal(map.store, 'saving');
});
