// pentoro.cnf in the browser's persistent storage: a score written in one visit is in the
// high-score list after a reload, under the browser's local date.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

// Ann alone, thirteen turns of one throw each, every box in order.
async function playGame(page) {
  await h.waitForText(page, 'Number of players ?');
  await h.type(page, '1Ann<Enter>n');
  const boxes = ['1', '2', '3', '4', '5', '6', 'T', 'F', 'H', 'S', 'L', 'P', 'C'];
  for (const [turn, box] of boxes.entries()) {
    await h.waitForText(page, (t) => new RegExp(`Round +${turn + 1} `).test(t));
    await h.type(page, `RS${box}N`);
  }
  return h.waitForText(page, 'Play again (Y or N)?', 60000);
}

// MM-DD-YYYY in `timeZone` now.
function localDate(timeZone) {
  const parts = Object.fromEntries(new Intl.DateTimeFormat('en-US', {
    timeZone, year: 'numeric', month: '2-digit', day: '2-digit',
  }).formatToParts(new Date()).map((p) => [p.type, p.value]));
  return `${parts.month}-${parts.day}-${parts.year}`;
}

test('a score survives a reload, dated by the browser\'s local date', async () => {
  // Fourteen hours ahead of UTC, so that the local date is not the machine's for most of the
  // day.
  const timezoneId = 'Pacific/Kiritimati';
  const context = await served.browser.newContext({timezoneId, viewport: {width: 800, height: 600}});
  const game = await h.openGame(served.browser, served.server.url, '?seed=5', context);
  const first = await playGame(game.page);
  const date = localDate(timezoneId);
  const entry = new RegExp(` 1  ${date}    Ann +(\\d+) `).exec(first);
  assert.ok(entry, `no entry of ${date} in the list:\n${first}`);
  // The rewrite is saved to IndexedDB right after it is written.
  await game.page.waitForFunction(() => window.pentoro.saves > 0);

  await game.page.reload();
  const second = await playGame(game.page);
  assert.ok(h.row(second, 9).includes('2    Ann'), `Ann's two games are not counted:\n${second}`);
  assert.ok(second.includes(`${date}    Ann ${' '.repeat(12 - entry[1].length)}${entry[1]} `),
            `the first game's score is not in the list:\n${second}`);
  assert.deepEqual(game.errors(), []);
  await context.close();
});

test('the date is the browser\'s local one, also after midnight', async () => {
  const context = await served.browser.newContext({timezoneId: 'America/New_York'});
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.clock.install({time: new Date('2026-12-31T23:59:56-05:00')});
  await page.goto(served.server.url + '?seed=9');
  await h.waitForText(page, 'Number of players ?');
  await h.type(page, '1Ann<Enter>n');
  const boxes = ['1', '2', '3', '4', '5', '6', 'T', 'F', 'H', 'S', 'L', 'P', 'C'];
  for (const [turn, box] of boxes.entries()) {
    await h.waitForText(page, (t) => new RegExp(`Round +${turn + 1} `).test(t));
    // The last turn is played after local midnight.
    if (turn === 12) await page.clock.fastForward(10000);
    await h.type(page, `RS${box}N`);
  }
  const list = await h.waitForText(page, 'Play again (Y or N)?', 60000);
  assert.match(list, / 1 {2}01-01-2027 {4}Ann /);
  assert.deepEqual(errors, []);
  await context.close();
});
