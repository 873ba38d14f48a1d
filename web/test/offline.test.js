// The page as an app: after one visit it loads and plays without the network, the browser
// finds it installable, and a new build's files replace the cached ones.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();
const kTimeoutMs = 180000;

// Waits until the page is controlled by its service worker, with the cache filled.
async function offlineReady(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) =>
        navigator.serviceWorker.addEventListener('controllerchange', resolve, {once: true}));
    }
  });
  return page.evaluate(() => caches.keys());
}

test('after one visit the page loads and plays offline', {timeout: kTimeoutMs}, async () => {
  const game = await h.openGame(served.browser, served.server.url, '?seed=3');
  await h.waitForText(game.page, 'Number of players ?');
  assert.equal((await offlineReady(game.page)).length, 1);

  await game.context.setOffline(true);
  await game.page.reload();
  await h.waitForText(game.page, 'Number of players ?');
  await h.type(game.page, '1Ann<Enter>n');
  await h.waitForText(game.page, 'Player  Ann');
  const before = await game.page.evaluate(() => window.pentoro.frameHash());
  await h.type(game.page, 'R');
  await game.page.waitForFunction((hash) => window.pentoro.frameHash() !== hash, before);
  // The seed from the address reached the game: the query is no part of the cached name.
  assert.equal(await game.page.evaluate(() => location.search), '?seed=3');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('the browser finds the page installable, with the die as its icon',
     {timeout: kTimeoutMs}, async () => {
  // A browser profile of its own: a passing context is private, where nothing installs.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pentoro-profile-'));
  const context = await h.launchPersistent(profile);
  const game = await h.openGame(null, served.server.url, '', context);
  await h.waitForText(game.page, 'Number of players ?');
  await offlineReady(game.page);
  const cdp = await game.page.context().newCDPSession(game.page);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const {errors, data} = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'PC-Pentoro');
  assert.equal(manifest.display, 'standalone');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
  for (const size of [192, 512]) {
    const icon = h.readPng(path.join(h.kDist, `icon-${size}.png`));
    assert.deepEqual([icon.width, icon.height], [size, size]);
    // The middle pip on the white face, as in the favicon's 64-unit drawing.
    const at = (x, y) => icon.rgb[Math.floor(y * size / 64) * size + Math.floor(x * size / 64)];
    assert.equal(at(30, 30), 0x555555);
    assert.equal(at(30, 22), 0xffffff);
    assert.equal(at(58, 56), 0x555555);  // the shadow
  }
  assert.deepEqual(game.errors(), []);
  await context.close();
  fs.rmSync(profile, {recursive: true});
});

test('a new build replaces the cached page', {timeout: kTimeoutMs}, async () => {
  // A copy of the page, rebuilt in place as the build does: a changed file, a new worker.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pentoro-dist-'));
  fs.cpSync(h.kDist, dir, {recursive: true});
  const server = await h.serve(dir);
  const context = await served.browser.newContext();
  try {
    const game = await h.openGame(served.browser, server.url, '', context);
    await h.waitForText(game.page, 'Number of players ?');
    const [first] = await offlineReady(game.page);

    fs.appendFileSync(path.join(dir, 'page.js'), '\nwindow.pentoroRebuilt = true;\n');
    const names = [...fs.readFileSync(path.join(dir, 'sw.js'), 'utf8')
                         .match(/const kFiles = \[(.*)\];/)[1].matchAll(/'([^']+)'/g)]
                      .map((m) => m[1]);
    execFileSync('cmake', [`-DDIST=${dir}`, `-DTEMPLATE=${path.join(h.kRoot, 'web/src/sw.js')}`,
                           `-DFILES=${names.join(';')}`, '-P',
                           path.join(h.kRoot, 'web/cmake/ServiceWorker.cmake')]);
    // The browser looks for a new worker at each visit; it takes over and drops the old
    // cache, and the visit after it runs the new files.
    await game.page.reload();
    for (const deadline = Date.now() + 15000;;) {
      const keys = await game.page.evaluate(() => caches.keys());
      if (keys.length === 1 && keys[0] !== first) break;
      assert.ok(Date.now() < deadline, `the cache is still ${keys}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    await game.page.reload();
    await h.waitForText(game.page, 'Number of players ?');
    assert.equal(await game.page.evaluate(() => window.pentoroRebuilt), true);
    assert.deepEqual(game.errors(), []);
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(dir, {recursive: true});
  }
});
