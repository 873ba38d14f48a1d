// The page's start: the first frame is the headless program's start board pixel for pixel, in
// both adapters, and the canvas shows it at 4:3, crisp and letterboxed.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

for (const adapter of ['ega', 'cga']) {
  test(`the first frame equals the headless start board (${adapter})`, async () => {
    const game = await h.openGame(served.browser, served.server.url, `?seed=1&adapter=${adapter}`);
    await h.waitForText(game.page, 'Number of players ?');
    // Read well before the reminder, which prints the question again in another colour after
    // five seconds without a key.
    await new Promise((resolve) => setTimeout(resolve, 300));
    const frame = await h.readFrame(game.page);
    const golden = h.readPng(path.join(h.kRoot, `tests/data/start-${adapter}.png`));
    assert.equal(frame.width, golden.width);
    assert.equal(frame.height, golden.height);
    const rgb = h.frameRgb(frame);
    const differing = rgb.filter((v, i) => v !== golden.rgb[i]).length;
    assert.equal(differing, 0, `${differing} pixels differ from start-${adapter}.png`);
    assert.equal(await game.page.evaluate(() => window.pentoro.framesShown()) >= 1, true);
    assert.deepEqual(game.errors(), []);
    await game.context.close();
  });
}

// The canvas sampled at the centre of every mode pixel's area, through the letterbox.
async function canvasAgainstFrame(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const f = window.pentoro.frame();
    f.data = Uint8Array.from(atob(f.rgba), (c) => c.charCodeAt(0));
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // The largest 4:3 rectangle centred in the canvas.
    const w = canvas.width, h = canvas.height;
    let pw = w, ph = Math.round(w * 3 / 4);
    if (ph > h) ph = h, pw = Math.round(h * 4 / 3);
    const px = Math.floor((w - pw) / 2), py = Math.floor((h - ph) / 2);
    let sum = 0, outside = 0;
    for (let y = 0; y < f.height; ++y) {
      for (let x = 0; x < f.width; ++x) {
        const cx = px + Math.floor((x + 0.5) * pw / f.width);
        const cy = py + Math.floor((y + 0.5) * ph / f.height);
        for (let c = 0; c < 3; ++c)
          sum += Math.abs(shown[(cy * w + cx) * 4 + c] - f.data[(y * f.width + x) * 4 + c]);
      }
    }
    // The bars are black.
    for (const [x, y] of [[0, 0], [w - 1, h - 1], [Math.max(0, px - 2), h >> 1],
                          [w >> 1, Math.max(0, py - 2)]]) {
      if (x < px || y < py || x >= px + pw || y >= py + ph) {
        const i = (y * w + x) * 4;
        outside += shown[i] + shown[i + 1] + shown[i + 2];
      }
    }
    return {mean: sum / (3 * f.width * f.height), outside, picture: [px, py, pw, ph], size: [w, h]};
  });
}

test('the canvas shows the frame at 4:3, letterboxed at any window size', async () => {
  for (const viewport of [{width: 960, height: 720}, {width: 1280, height: 600},
                          {width: 500, height: 800}]) {
    const context = await served.browser.newContext({viewport});
    const game = await h.openGame(served.browser, served.server.url, '?seed=1', context);
    await h.waitForText(game.page, 'Number of players ?');
    await h.settledFrame(game.page, 300);
    const r = await canvasAgainstFrame(game.page);
    assert.ok(r.mean < 8, `mean difference ${r.mean} at ${JSON.stringify(r)}`);
    assert.equal(r.outside, 0, 'black bars');
    assert.deepEqual(r.size, [viewport.width, viewport.height]);
    assert.deepEqual(game.errors(), []);
    await context.close();
  }
});

test('the page has the game\'s title and icon', async () => {
  const game = await h.openGame(served.browser, served.server.url);
  assert.equal(await game.page.title(), 'PC-Pentoro');
  const icon = await game.page.getAttribute('link[rel=icon]', 'href');
  assert.match(icon, /^data:image\/svg\+xml,/);
  await game.context.close();
});
