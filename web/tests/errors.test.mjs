// The desktop's flags as URL arguments: one the desktop refuses, or one that needs a computer's
// files, is shown on the page instead of a game.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as web from './support.mjs';

const shared = web.shareServerAndBrowser();

const cases = [
  { query: '?route=11', says: /--route/ },
  { query: '?window=12x', says: /--window/ },
  { query: '?headless', says: /--headless needs the files of a computer/ },
  { query: '?bogus', says: /--bogus/ },
];

for (const c of cases) {
  test(`${c.query} is refused on the page`, async () => {
    const tab = await web.openPhone(shared.browser, shared.server.url + c.query);
    const text = await web.waitFor('the page\'s error', () => tab.page.evaluate(() => {
      const box = document.getElementById('problem');
      return box.hidden ? null : box.textContent;
    }), 30);
    assert.match(text, c.says);
    assert.equal(await tab.page.evaluate(() => window.tovan.started), false);
    if (c === cases[0]) await web.screenshot(tab.page, 'refused-flag');
    await tab.ctx.close();
  });
}
