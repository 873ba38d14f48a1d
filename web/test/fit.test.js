// The page around the picture on a desktop: the canvas follows the device pixel ratio, the
// full-screen button stays off the picture, and the pointer is hidden over the picture only.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

async function openAt(viewport, initScript = null) {
  const context = await served.browser.newContext({viewport});
  if (initScript) await context.addInitScript(initScript);
  const game = await h.openGame(served.browser, served.server.url, '?seed=1', context);
  await h.waitForText(game.page, 'Number of players ?');
  await h.settledFrame(game.page, 200);
  return game;
}

test('a new device pixel ratio alone fits the canvas again', async () => {
  // The emulated ratio changes without the notice a real screen gives (no resize, and the
  // media queries of the old ratio are not told): the test gives that notice itself, to every
  // resolution query that no longer matches.
  const game = await openAt({width: 800, height: 600}, () => {
    const queries = [];
    const matchMedia = window.matchMedia.bind(window);
    window.matchMedia = (query) => {
      const list = matchMedia(query);
      queries.push(list);
      return list;
    };
    window.screenChanged = () => {
      for (const list of queries)
        if (/resolution/.test(list.media) && !list.matches) list.dispatchEvent(new Event('change'));
    };
  });
  const cdp = await game.context.newCDPSession(game.page);
  for (const ratio of [2, 1.5, 1]) {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   {width: 800, height: 600, deviceScaleFactor: ratio, mobile: false});
    await game.page.evaluate(() => window.screenChanged());
    await game.page.waitForFunction((r) => {
      const c = document.getElementById('screen');
      return window.devicePixelRatio === r && c.width === 800 * r && c.height === 600 * r;
    }, ratio, {timeout: 5000});
    // The picture is drawn again at the new size.
    await game.page.waitForFunction((r) => window.pentoro.picture().w === 800 * r, ratio);
  }
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('the full-screen button never covers the picture', async () => {
  // An exact fit, margins too thin for the button, a wide and a tall window.
  for (const viewport of [{width: 960, height: 720}, {width: 980, height: 730},
                          {width: 1280, height: 720}, {width: 500, height: 800}]) {
    const game = await openAt(viewport);
    await game.page.mouse.move(viewport.width / 2, viewport.height / 2);
    const r = await game.page.evaluate(() => {
      const b = document.getElementById('full-screen').getBoundingClientRect();
      const c = document.getElementById('screen');
      const k = c.clientWidth / c.width;
      const p = window.pentoro.picture();
      const overlaps = b.left < (p.x + p.w) * k && b.right > p.x * k &&
                       b.top < (p.y + p.h) * k && b.bottom > p.y * k;
      return {overlaps, opacity: getComputedStyle(document.getElementById('full-screen')).opacity};
    });
    assert.ok(!r.overlaps || r.opacity === '0', `${JSON.stringify(viewport)}: ${JSON.stringify(r)}`);
    if (viewport.width === 1280) assert.equal(r.overlaps, false, 'the margin holds the button');
    await game.context.close();
  }
});

test('the pointer is hidden over the picture only, and a desktop has no touch keys', async () => {
  // 1280x720: the picture is 960x720 from x = 160.
  const game = await openAt({width: 1280, height: 720});
  const cursorAt = async (x, y) => {
    await game.page.mouse.move(x, y);
    return game.page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor);
  };
  assert.equal(await cursorAt(640, 360), 'none');
  assert.equal(await cursorAt(80, 360), 'default');
  assert.equal(await cursorAt(1200, 100), 'default');
  assert.equal(await cursorAt(300, 700), 'none');
  // No bar, the canvas as large as the window, the keys going to the canvas.
  assert.equal(await game.page.isVisible('#keys'), false);
  assert.equal(await game.page.evaluate(() => document.activeElement.id), 'screen');
  assert.deepEqual(await game.page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.clientWidth, c.clientHeight];
  }), [1280, 720]);
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});
