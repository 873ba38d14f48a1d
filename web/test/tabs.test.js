// Tabs of one browser share the stored high-score file: games that end in several tabs, at
// the same time or one after another, are each kept, none overwriting another's.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

const kBoxes = ['1', '2', '3', '4', '5', '6', 'T', 'F', 'H', 'S', 'L', 'P', 'C'];

// `name` alone, thirteen turns of one throw each, every box in order, up to the last turn's
// final Next, which is left for the caller to press.
async function playAllButLastKey(page, name) {
  await h.waitForText(page, 'Number of players ?');
  await h.type(page, `1${name}<Enter>n`);
  for (const [turn, box] of kBoxes.entries()) {
    await h.waitForText(page, (t) => new RegExp(`Round +${turn + 1} `).test(t));
    await h.type(page, turn < 12 ? `RS${box}N` : `RS${box}`);
  }
  await h.settledFrame(page);
}

// The game's end: the list is shown and the file saved.
async function finish(page) {
  await page.keyboard.press('N');
  const list = await h.waitForText(page, 'Play again (Y or N)?', 60000);
  await page.waitForFunction(() => window.pentoro.saves > 0);
  return list;
}

// pentoro.cnf as IndexedDB holds it now, as text.
function storedFile(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/pentoro');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA')
                      .get('/pentoro/pentoro.cnf');
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        open.result.close();
        resolve(get.result ? String.fromCharCode(...get.result.contents) : '');
      };
    };
  }));
}

async function openTabs(context, names) {
  const tabs = [];
  for (const [i, name] of names.entries()) {
    tabs.push({name, ...await h.openGame(served.browser, served.server.url, `?seed=${i + 3}`,
                                         context)});
  }
  return tabs;
}

// Waits until the stored file holds a game of each of `names` (or gives up), then checks.
async function assertKept(page, names) {
  const kept = (text) => names.every((name) => new RegExp(` 1 +${name} +\\d+ `).test(text));
  let file = await storedFile(page);
  for (const deadline = Date.now() + 10000; !kept(file) && Date.now() < deadline;) {
    await new Promise((r) => setTimeout(r, 100));
    file = await storedFile(page);
  }
  for (const name of names) {
    // Each player's games count in the statistics records, and the top score lists them.
    assert.match(file, new RegExp(` 1 +${name} +\\d+ `), `${name}'s game is not in the file:\n${file}`);
  }
}

test('two tabs that end their games together both keep their records', async () => {
  const context = await served.browser.newContext({viewport: {width: 800, height: 600}});
  const tabs = await openTabs(context, ['Ann', 'Bob']);
  await Promise.all(tabs.map((t) => playAllButLastKey(t.page, t.name)));
  const lists = await Promise.all(tabs.map((t) => finish(t.page)));
  await assertKept(tabs[0].page, ['Ann', 'Bob']);
  // The tab that wrote last read the other's game first, and lists it.
  assert.ok(lists.some((list) => list.includes('Ann') && list.includes('Bob')),
            `no list shows both games:\n${lists.join('\n')}`);
  for (const t of tabs) assert.deepEqual(t.console, []);  // not even a warning
  await context.close();
});

test('three tabs: two end together, the third later, and all three games are kept', async () => {
  const context = await served.browser.newContext({viewport: {width: 800, height: 600}});
  const tabs = await openTabs(context, ['Ann', 'Bob', 'Cyd']);
  await Promise.all(tabs.map((t) => playAllButLastKey(t.page, t.name)));
  await Promise.all(tabs.slice(0, 2).map((t) => finish(t.page)));
  // The third tab read the file when it opened, before either of the others' games.
  const last = await finish(tabs[2].page);
  await assertKept(tabs[2].page, ['Ann', 'Bob', 'Cyd']);
  for (const name of ['Ann', 'Bob', 'Cyd']) assert.ok(last.includes(name), `no ${name}:\n${last}`);
  for (const t of tabs) assert.deepEqual(t.console, []);  // not even a warning
  await context.close();
});

test('a game that ends while another tab holds the file waits for it', async () => {
  const context = await served.browser.newContext({viewport: {width: 800, height: 600}});
  const [tab] = await openTabs(context, ['Ann']);
  const other = await context.newPage();
  await other.goto(served.server.url + 'page.js');  // of the origin, without a game
  await other.evaluate(() => new Promise((held) => navigator.locks.request(
      'pentoro:pentoro.cnf', () => new Promise((release) => {
        window.release = release;
        held();
      }))));
  await playAllButLastKey(tab.page, tab.name);
  await tab.page.keyboard.press('N');
  await new Promise((r) => setTimeout(r, 1000));
  assert.ok(!(await tab.page.evaluate(() => window.pentoro.text())).includes('Play again'),
            'the list came before the lock was let go');
  await other.evaluate(() => window.release());
  await h.waitForText(tab.page, 'Play again (Y or N)?', 60000);
  await assertKept(tab.page, ['Ann']);
  assert.deepEqual(tab.console, []);
  await context.close();
});
