// A click in the page counts when it is made: one made while the game reads no mouse (a
// single player typed, so the mouse is off) is not taken later, when the mouse is on again.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

// The canvas is 1280x720 and the 640x350 picture fills 960x720 of it from x = 160.
async function clickModePixel(page, x, y) {
  await page.mouse.click(160 + (x + 0.5) * 960 / 640, (y + 0.5) * 720 / 350);
}

// The pixels of the colour-mode frame in the rectangle (x0, y0)-(x1, y1), as 0xRRGGBB.
function region(frame, x0, y0, x1, y1) {
  const rgb = h.frameRgb(frame);
  const out = [];
  for (let y = y0; y <= y1; ++y)
    for (let x = x0; x <= x1; ++x) out.push(rgb[y * frame.width + x]);
  return out;
}

// Whether any of the five dice shows pips (the colour mode's dark grey).
function anyDieShown(frame) {
  return region(frame, 100, 237, 560, 277).includes(0x555555);
}

async function startGame(keys, shown) {
  const context = await served.browser.newContext({viewport: {width: 1280, height: 720}});
  const game = await h.openGame(served.browser, served.server.url, '?seed=2', context);
  await h.waitForText(game.page, 'Number of players ?');
  await h.type(game.page, keys);
  await h.waitForText(game.page, shown);
  return game;
}

test('a click while the mouse is off is not taken when F5 turns it on', async () => {
  const game = await startGame('1Ann<Enter>n', 'Player  Ann');
  await h.type(game.page, 'R');  // a single player typed: the mouse is off
  const rolled = await h.settledFrame(game.page);
  assert.ok(anyDieShown(rolled), 'R rolled');
  await clickModePixel(game.page, 330, 257);  // the third die
  await new Promise((r) => setTimeout(r, 300));
  await h.type(game.page, '<F5>');
  const after = await h.settledFrame(game.page, 600);
  assert.deepEqual(region(after, 300, 235, 360, 280), region(rolled, 300, 235, 360, 280),
                   'the third die was marked');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('a stray click in one player\'s keyboard turn does not roll for the next', async () => {
  const game = await startGame('2Ann<Enter>Bob<Enter>n', 'Player  Ann');
  await h.type(game.page, 'R');
  assert.ok(anyDieShown(await h.settledFrame(game.page)), 'R rolled');
  await clickModePixel(game.page, 50, 300);  // Roll, while Ann plays by the keyboard
  await new Promise((r) => setTimeout(r, 300));
  await h.type(game.page, 'SCN');
  await h.waitForText(game.page, 'Player  Bob');
  assert.equal(anyDieShown(await h.settledFrame(game.page, 600)), false, 'Bob\'s dice rolled');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});
