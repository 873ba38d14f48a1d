// What the page says when something fails, outside the game's screen: scores that cannot be
// kept (no IndexedDB, one that never answers, a save that fails, a file over its bound), a
// page opened from a file, a slow link, the game's own message for an adapter it refuses;
// and the "Play again" button at the end.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();
const kTimeoutMs = 180000;
const kNotice = /^Scores cannot be saved in this browser: .+\.$/;

// Set-up for Ann alone, then one throw: the game plays.
async function playsATurn(page) {
  await h.waitForText(page, 'Number of players ?', 30000);
  await h.type(page, '1Ann<Enter>n');
  await h.waitForText(page, 'Player  Ann');
  const before = await page.evaluate(() => window.pentoro.frameHash());
  await h.type(page, 'R');
  await page.waitForFunction((hash) => window.pentoro.frameHash() !== hash, before);
}

// Ann alone, thirteen turns of one throw each, every box in order, up to the list.
async function playGame(page) {
  await h.waitForText(page, 'Number of players ?', 30000);
  await h.type(page, '1Ann<Enter>n');
  const boxes = ['1', '2', '3', '4', '5', '6', 'T', 'F', 'H', 'S', 'L', 'P', 'C'];
  for (const [turn, box] of boxes.entries()) {
    await h.waitForText(page, (t) => new RegExp(`Round +${turn + 1} `).test(t));
    await h.type(page, `RS${box}N`);
  }
  return h.waitForText(page, 'Play again (Y or N)?', 60000);
}

const notice = (page) => page.evaluate(() => {
  const box = document.getElementById('notice');
  return box.hidden ? '' : document.getElementById('notice-text').textContent;
});

async function withInit(script, body) {
  const context = await served.browser.newContext();
  await context.addInitScript(script);
  try {
    const game = await h.openGame(served.browser, served.server.url, '?seed=2', context);
    await body(game);
    assert.deepEqual(game.errors(), []);
  } finally {
    await context.close();
  }
}

const kWithoutStorage = [
  ['no IndexedDB', () => {
    Object.defineProperty(window, 'indexedDB', {get: () => undefined, configurable: true});
  }, /has no IndexedDB/],
  ['an IndexedDB whose open never answers', () => {
    IDBFactory.prototype.open = function() {
      return {};
    };
  }, /does not answer/],
];
for (const [name, script, why] of kWithoutStorage) {
  test(`with ${name} the game plays and one notice says why scores are not kept`,
       {timeout: kTimeoutMs}, async () => {
    await withInit(script, async (game) => {
      await playsATurn(game.page);
      const text = await notice(game.page);
      assert.match(text, kNotice);
      assert.match(text, why);
      assert.equal(await game.page.isVisible('#loading'), false);
    });
  });
}

test('a save that fails later is said, and the game goes on to its list',
     {timeout: kTimeoutMs}, async () => {
  await withInit(() => {
    IDBObjectStore.prototype.put = function() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }, async (game) => {
    const list = await playGame(game.page);
    assert.match(list, /1 {2}\d\d-\d\d-\d{4} {4}Ann /);
    await game.page.waitForSelector('#notice:not([hidden])');
    const text = await notice(game.page);
    assert.match(text, kNotice);
    assert.match(text, /could not be written: .*quota/i);
  });
});

test('a stored file over its bound is said, and the game plays',
     {timeout: kTimeoutMs}, async () => {
  const context = await served.browser.newContext();
  const game = await h.openGame(served.browser, served.server.url, '?seed=2', context);
  await h.waitForText(game.page, 'Number of players ?');
  // The stored directory as the page keeps it, with a pentoro.cnf of 17 MiB.
  await game.page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/pentoro');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const t = db.transaction(['FILE_DATA'], 'readwrite');
      const now = new Date();
      t.objectStore('FILE_DATA').put({timestamp: now, mode: 0o40777}, '/pentoro');
      t.objectStore('FILE_DATA').put(
          {timestamp: now, mode: 0o100666, contents: new Uint8Array(17 << 20).fill(32)},
          '/pentoro/pentoro.cnf');
      t.oncomplete = () => resolve();
      t.onerror = () => reject(t.error);
    };
  }));
  await game.page.reload();
  await playsATurn(game.page);
  const text = await notice(game.page);
  assert.match(text, kNotice);
  assert.match(text, /pentoro\.cnf: larger than 16 MiB/);
  await context.close();
});

test('a finished game asks once to keep the scores, and "Play again" starts another',
     {timeout: kTimeoutMs}, async () => {
  await withInit(() => {
    window.persistAsked = 0;
    navigator.storage.persist = () => {
      ++window.persistAsked;
      return Promise.resolve(false);
    };
  }, async (game) => {
    const page = game.page;
    await playGame(page);
    await page.waitForFunction(() => window.pentoro.saves > 0);
    assert.equal(await page.evaluate(() => window.persistAsked), 1);
    assert.equal(await notice(page), '');
    await h.type(page, 'n');
    const button = page.locator('#play-again');
    await button.waitFor();
    assert.equal(await button.evaluate((b) => b.tagName), 'BUTTON');
    assert.doesNotMatch(await page.textContent('#message'), /Reload/);
    // Focused, so that Enter plays again as a click does.
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
    await h.waitForText(page, 'Number of players ?');
    assert.equal(await page.isVisible('#play-again'), false);
  });
});

test('a page opened from a file says how to serve it', {timeout: kTimeoutMs}, async () => {
  const game = await h.openGame(served.browser, `file://${h.kDist}/index.html`);
  const message = await game.page.textContent('#message');
  assert.match(message, /web server/);
  assert.match(message, /python3 -m http\.server -d web\/dist/);
  assert.equal(await game.page.isVisible('#loading'), false);
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('a slow link shows the loading progress until the first frame',
     {timeout: kTimeoutMs}, async () => {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // 1.6 Mbit/s.
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 40, downloadThroughput: 200 * 1024, uploadThroughput: 200 * 1024,
  });
  await page.goto(served.server.url + '?seed=1', {waitUntil: 'commit'});
  // Part of the module is in: the bar and the text show how much of how much.
  const seen = await page.waitForFunction(() => {
    const bar = document.getElementById('loading-bar');
    const text = document.getElementById('loading-text').textContent;
    return !document.getElementById('loading').hidden && bar.value > 0 && bar.value < bar.max &&
           /\d+ KB of \d+ KB/.test(text) && text;
  }, null, {polling: 20, timeout: 60000});
  assert.match(await seen.jsonValue(), /^Loading the game: \d+ KB of \d+ KB$/);
  // The module loads from the first script on, so the page's own script may not have run yet.
  assert.equal(await page.evaluate(() => (window.pentoro ? window.pentoro.framesShown() : 0)), 0);
  await h.waitForText(page, 'Number of players ?', 60000);
  assert.equal(await page.isVisible('#loading'), false);
  await context.close();
});

test('an adapter the game refuses shows the game\'s own message',
     {timeout: kTimeoutMs}, async () => {
  const game = await h.openGame(served.browser, served.server.url, '?adapter=mda');
  await game.page.waitForFunction(() => window.pentoro.ended);
  await game.page.waitForSelector('#message:not([hidden])');
  assert.equal(await game.page.textContent('#message'), 'Unsupported video adapter, exiting....');
  assert.equal(await game.page.isVisible('#play-again'), false);
  await game.context.close();
});
