// The advisor's hints in the page (F12): nothing of the advisor comes with the page; the first
// F12 loads it and solves its table, and shows on the hint line what the program's --advise --hint
// says for the same state; a later visit takes the table from the browser's storage (and
// solves again when what is stored is no table); F12 again hides the line.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();
const kNative = process.env.PENTORO_BIN || path.join(h.kRoot, 'build/pentoro');
// A solve on a slow, busy machine: generous, it is no measure of speed.
const kSolveMs = 180000;

// A page in `context` at Ann's first decision after a roll, with each state dump the page
// hands to the advisor kept (window.hintDumps) and the advisor's files it fetched.
async function atFirstRoll(context) {
  const game = await h.openGame(served.browser, served.server.url, '?seed=7', context);
  game.advisorFiles = [];
  game.page.on('request', (r) => {
    if (/advisor/.test(new URL(r.url()).pathname)) game.advisorFiles.push(r.url());
  });
  await h.waitForText(game.page, 'Number of players ?');
  await game.page.evaluate(() => {
    window.hintDumps = [];
    const hint = window.pentoroHints.hint;
    window.pentoroHints.hint = (dump) => {
      window.hintDumps.push(dump);
      return hint(dump);
    };
  });
  await h.type(game.page, '1Ann<Enter>n');
  await h.waitForText(game.page, 'Player  Ann');
  await h.type(game.page, 'R');
  await h.settledFrame(game.page);
  return game;
}

const hintLine = (page) => page.evaluate(() => {
  const line = document.getElementById('hint');
  return line.hidden ? null : line.textContent;
});

// Waits for the hint line to show an advice (past "solving" and "hints on").
async function waitForAdvice(page, timeoutMs) {
  await page.waitForFunction(() => {
    const line = document.getElementById('hint');
    return !line.hidden && /: \d+\.\d\d$/.test(line.textContent);
  }, null, {timeout: timeoutMs, polling: 100});
  return hintLine(page);
}

// The hint line the program shows for `dump` (--advise --hint).
function nativeAdvice(dump) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pentoro-hints-'));
  try {
    const file = path.join(dir, 'state.json');
    fs.writeFileSync(file, dump);
    const run = spawnSync(kNative, ['--advise', file, '--hint'], {
      encoding: 'utf8', timeout: 120000, env: {...process.env, XDG_CACHE_HOME: dir},
    });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout.trim();
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The hint shown is the program's hint for the state dump the page last asked about (the
// page's dice come from its clock, so each visit has dice of its own).
async function sameAsProgram(t, page, hint) {
  if (!fs.existsSync(kNative)) {
    t.diagnostic(`no native program at ${kNative}: the hint was not compared with --advise`);
    return;
  }
  const dumps = await page.evaluate(() => window.hintDumps);
  assert.ok(dumps.length > 0);
  assert.equal(hint, nativeAdvice(dumps[dumps.length - 1]));
}

test('F12 solves once, shows the program\'s hint, hides it again; a later visit has the ' +
     'stored table', {timeout: 3 * kSolveMs}, async (t) => {
  const context = await served.browser.newContext({viewport: {width: 960, height: 720}});
  try {
    const first = await atFirstRoll(context);
    assert.deepEqual(first.advisorFiles, [], 'the advisor comes with the page');
    assert.equal(await hintLine(first.page), null);

    await first.page.keyboard.press('F12');
    const hint = await waitForAdvice(first.page, kSolveMs);
    const info = await first.page.evaluate(() => window.pentoroHints.info);
    assert.equal(info.source, 'solved');
    // The game never saw F12: the screen is as it was.
    assert.match(await h.waitForText(first.page, 'Player  Ann'), /Round +1 /);
    await sameAsProgram(t, first.page, hint);
    // The picture made room for the line, and takes the page back without it.
    const height = () => first.page.evaluate(() => document.getElementById('screen').clientHeight);
    assert.ok(await height() < 720);
    await first.page.keyboard.press('F12');
    await first.page.waitForFunction(() => document.getElementById('hint').hidden);
    assert.equal(await height(), 720);
    await first.page.close();

    const second = await atFirstRoll(context);
    await second.page.keyboard.press('F12');
    await sameAsProgram(t, second.page, await waitForAdvice(second.page, 60000));
    assert.equal((await second.page.evaluate(() => window.pentoroHints.info)).source, 'storage');
    assert.deepEqual(second.errors(), []);

    // What is stored fails the table's checks: solved again, and stored anew.
    await second.page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('pentoro-advisor');
      open.onsuccess = () => {
        const bytes = new Uint8Array(4096).fill(7);
        const tx = open.result.transaction('tables', 'readwrite');
        tx.objectStore('tables').put(bytes, 'game-v1');
        tx.oncomplete = () => resolve(open.result.close());
        tx.onerror = () => reject(tx.error);
      };
    }));
    await second.page.close();
    const third = await atFirstRoll(context);
    await third.page.keyboard.press('F12');
    await sameAsProgram(t, third.page, await waitForAdvice(third.page, kSolveMs));
    assert.equal((await third.page.evaluate(() => window.pentoroHints.info)).source, 'solved');
    await third.page.close();
    const fourth = await atFirstRoll(context);
    await fourth.page.keyboard.press('F12');
    await waitForAdvice(fourth.page, 60000);
    assert.equal((await fourth.page.evaluate(() => window.pentoroHints.info)).source, 'storage');
  } finally {
    await context.close();
  }
});
