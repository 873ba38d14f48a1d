// The page for a screen reader and the keyboard alone: a polite live region says what the
// emulated screen shows as it changes, Tab and F6 move the focus off the canvas, and Ctrl+F5
// and Shift+F5 reload.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

// Waits until the live region's text satisfies `test` (a regular expression); returns it.
async function waitForWords(page, test, timeoutMs = 15000) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(
        document.getElementById('reader').textContent), test.source, {timeout: timeoutMs});
  } catch (e) {
    const words = await page.evaluate(() => document.getElementById('reader').textContent);
    throw new Error(`the live region never matched ${test}; it says:\n${words}`);
  }
  return page.evaluate(() => document.getElementById('reader').textContent);
}

test('the live region says the prompt, the roll and the card, each once it changes', async () => {
  const game = await h.openGame(served.browser, served.server.url, '?seed=5');
  const {page} = game;
  const reader = page.locator('#reader');
  assert.equal(await reader.getAttribute('aria-live'), 'polite');
  // Off the screen, yet in the accessibility tree.
  const box = await reader.boundingBox();
  assert.ok(!box || box.x + box.width <= 0 || box.width <= 1, JSON.stringify(box));

  await h.waitForText(page, 'Number of players ?');
  await waitForWords(page, /Number of players \?/);
  assert.match(await reader.ariaSnapshot(), /status[^\n]*\n?[^]*Number of players \?/);

  await h.type(page, '1Ann<Enter>');
  assert.equal(await waitForWords(page, /Can I play too/), 'Can I play too ?');
  await h.type(page, 'n');
  assert.equal(await waitForWords(page, /Round 1/), 'Round 1\nPlayer Ann\nAnn');

  // The dice are drawn, not written: their faces come from the game, as shown.
  await h.type(page, 'R');
  const rolled = await waitForWords(page, /^Roll 1: [1-6](, [1-6]){4}$/);
  const faces = await page.evaluate(() => JSON.parse(window.pentoro.module.UTF8ToString(
      window.pentoro.module._pentoro_shown_dice())).faces.join(', '));
  assert.equal(rolled, `Roll 1: ${faces}`);
  await h.type(page, '24');
  assert.equal(await waitForWords(page, /Marked/), 'Marked to roll again: 2, 4');
  await h.type(page, 'R');
  await waitForWords(page, /^Roll 2: /);

  // Scoring says the card's new values with their row's label, not the whole card.
  await h.type(page, 'SC');
  const scored = await waitForWords(page, /Chance/);
  assert.match(scored, /^Chance \d+\nLower total \d+\nGrand total \d+$/);

  // Nothing new on the screen, nothing new said: the region is left alone.
  const updates = await page.evaluate(() => window.pentoro.readerUpdates);
  await h.settledFrame(page, 1000);
  assert.equal(await page.evaluate(() => window.pentoro.readerUpdates), updates);

  // A help page is said whole; the board back after it says only what changed meanwhile.
  await h.type(page, '<F1>');
  await waitForWords(page, /Key functions HELP p1[^]*Press any key/);
  await h.type(page, 'xxx');
  await h.waitForText(page, 'Grand total');
  await h.type(page, '<F2>');
  assert.equal(await waitForWords(page, /Sound/), 'Sound off');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('Tab and F6 leave the canvas to the browser, so do Ctrl+F5 and Shift+F5', async () => {
  const game = await h.openGame(served.browser, served.server.url, '?seed=5');
  const {page} = game;
  await h.waitForText(page, 'Number of players ?');
  // Whether the page kept each key from the browser, as seen after the page's own handler.
  await page.evaluate(() => {
    window.kept = [];
    window.addEventListener('keydown', (e) => window.kept.push([e.key, e.defaultPrevented]));
  });
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'full-screen');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'screen');
  for (const key of ['F6', 'Control+F5', 'Shift+F5', 'F5', 'F2']) await page.keyboard.press(key);
  const kept = await page.evaluate(() => window.kept.filter(([key]) => /^(Tab|F\d)$/.test(key)));
  assert.deepEqual(kept, [['Tab', false], ['Tab', false], ['F6', false], ['F5', false],
                          ['F5', false], ['F5', true], ['F2', true]]);
  // The game took none of the keys it was not given: F2 alone says so, where a key the
  // prompt does not take would have been echoed or beeped at.
  await h.waitForText(page, 'Sound off');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});
