// Playing on a phone: a whole game by taps alone, the name typed as a soft keyboard types it,
// in portrait and in landscape, with the on-screen keys beside the picture.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

// Set PENTORO_WEB_SHOTS to a folder to keep screenshots of the game's stages.
async function shot(page, name) {
  if (process.env.PENTORO_WEB_SHOTS)
    await page.screenshot({path: path.join(process.env.PENTORO_WEB_SHOTS, `${name}.png`)});
}

// Taps the mode pixel (x, y) of the picture, wherever the page has put it.
async function tapModePixel(page, x, y) {
  const [cx, cy] = await page.evaluate(([x, y]) => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    const p = window.pentoro.picture();
    const f = window.pentoro.frame();
    const k = r.width / canvas.width;
    return [r.left + (p.x + (x + 0.5) * p.w / f.width) * k,
            r.top + (p.y + (y + 0.5) * p.h / f.height) * k];
  }, [x, y]);
  await page.touchscreen.tap(cx, cy);
}

// The card's thirteen boxes: how the text dump shows a score in it, and where to tap it
// (colour mode: the upper boxes at x 50-300, the lower at 350-600, 14 pixels a row from 28).
const kBoxes = [
  ...['Aces', 'Twos', 'Threes', 'Fours', 'Fives', 'Sixes'].map((name, k) => ({
    name, score: new RegExp(`= ${name}\\s*▌\\s*\\d+`), x: 175, y: 35 + 14 * k})),
  ...['Three of a kind', 'Four of a kind', 'House', 'Small straight', 'Large straight',
      'Pentoro', 'Chance'].map((name, k) => ({
    name, score: new RegExp(`${name}\\s*▌\\s*▌\\s*\\d+`), x: 475, y: 35 + 14 * k})),
];
const kButtons = {roll: [55, 300], score: [135, 300], next: [295, 300]};

async function tapButton(page, name) {
  await tapModePixel(page, ...kButtons[name]);
}

function scored(text) {
  return kBoxes.filter((box) => box.score.test(text)).map((box) => box.name);
}

// What the page offers for typing: the focused element and its keyboard's kind.
function typingState(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    return {focused: e.id, inputMode: e.inputMode || '', enterKeyHint: e.enterKeyHint || ''};
  });
}

// The on-screen keys shown, with their boxes, and the picture's box, in CSS pixels.
function layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
              width: r.width, height: r.height};
    };
    const keys = [...document.querySelectorAll('#keys > *')]
                     .filter((e) => e.getClientRects().length > 0)
                     .map((e) => ({label: e.textContent || e.placeholder, ...box(e)}));
    return {keys, picture: box(document.getElementById('screen')),
            window: [window.innerWidth, window.innerHeight]};
  });
}

function checkLayout(l, portrait, answers) {
  const labels = l.keys.map((k) => k.label);
  for (const label of ['Esc', 'F1', 'F2', 'F3', 'F4', 'F5'])
    assert.ok(labels.includes(label), `${label} is missing from ${labels}`);
  assert.equal(labels.includes('Y') && labels.includes('N'), answers, `keys ${labels}`);
  for (const k of l.keys) {
    assert.ok(k.width >= 44 && k.height >= 44, `${k.label} is ${k.width}x${k.height}`);
    assert.ok(k.right <= l.window[0] && k.bottom <= l.window[1], `${k.label} is off the window`);
    if (portrait) assert.ok(k.top >= l.picture.bottom, `${k.label} is not under the picture`);
    else assert.ok(k.left >= l.picture.right, `${k.label} is not beside the picture`);
  }
  // The picture uses the width in portrait and the height in landscape.
  if (portrait) assert.equal(l.picture.width, l.window[0]);
  else assert.equal(l.picture.height, l.window[1]);
}

// From the first question to the high-score list, by taps (and the name through the input).
async function playWholeGame(page, portrait, tag) {
  await h.waitForText(page, 'Number of players ?');
  await page.waitForFunction(() => document.activeElement.id === 'typing');
  assert.deepEqual(await typingState(page),
                   {focused: 'typing', inputMode: 'numeric', enterKeyHint: 'next'});
  checkLayout(await layout(page), portrait, false);
  await shot(page, `${tag}-count`);
  // A tap on the picture, as a player trying the prompt does, keeps the input focused.
  await tapModePixel(page, 100, 237);
  assert.equal((await typingState(page)).focused, 'typing');
  await page.keyboard.insertText('1');
  await h.waitForText(page, 'Enter player');
  await page.waitForFunction(() => document.activeElement.inputMode === 'text');
  assert.deepEqual(await typingState(page),
                   {focused: 'typing', inputMode: 'text', enterKeyHint: 'next'});
  // Letters one by one as a soft keyboard sends them, a wrong one taken back, then Enter.
  await page.keyboard.insertText('a');
  await page.fill('#typing', 'nx');
  await page.press('#typing', 'Backspace');
  await page.keyboard.insertText('N');
  await page.press('#typing', 'Enter');
  await h.waitForText(page, 'Can I play too ?');
  // The question is answered by the keys: the soft keyboard goes away.
  await page.waitForFunction(() => document.activeElement.id !== 'typing');
  await page.waitForSelector('#keys button[data-code=KeyN]', {state: 'visible'});
  checkLayout(await layout(page), portrait, true);
  await shot(page, `${tag}-can-i-play`);
  await page.tap('#keys button[data-code=KeyN]');
  await h.waitForText(page, 'Player  Ann');
  await page.waitForSelector('#keys button[data-code=KeyN]', {state: 'hidden'});
  checkLayout(await layout(page), portrait, false);

  const open = kBoxes.map((box) => box.name);
  for (let round = 1; round <= 13; ++round) {
    const thisRound = new RegExp(`Round\\s+${round}\\b`);
    await h.waitForText(page, (text) => thisRound.test(text));
    await tapButton(page, 'roll');
    await h.settledFrame(page, 300);
    if (round === 1) await shot(page, `${tag}-rolled`);
    // The box of this round; should the game refuse it (the joker rule), the next open one.
    for (let k = 0; ; ++k) {
      assert.ok(k < open.length, `no box took the roll in round ${round}`);
      const box = kBoxes.find((b) => b.name === open[k]);
      await tapButton(page, 'score');
      await h.settledFrame(page, 300);
      await tapModePixel(page, box.x, box.y);
      await h.settledFrame(page, 300);
      const now = scored(await page.evaluate(() => window.pentoro.text()));
      if (now.length === 14 - open.length) {
        open.splice(open.indexOf(now.find((name) => open.includes(name))), 1);
        break;
      }
    }
    await tapButton(page, 'next');
  }
  assert.deepEqual(open, []);
  const list = await h.waitForText(page, 'Play again (Y or N)?');
  assert.match(list, /Ann/);
  await page.waitForSelector('#keys button[data-code=KeyY]', {state: 'visible'});
  await shot(page, `${tag}-list`);
}

const kPhone = {hasTouch: true, isMobile: true};

test('a whole game by taps in portrait, and again with new players', {timeout: 240000},
     async () => {
       const context = await served.browser.newContext(
           {...kPhone, viewport: {width: 390, height: 844}});
       const game = await h.openGame(served.browser, served.server.url, '?seed=4', context);
       await playWholeGame(game.page, true, 'portrait');
       await game.page.tap('#keys button[data-code=KeyY]');
       await h.waitForText(game.page, 'Same players?');
       await game.page.tap('#keys button[data-code=KeyN]');
       await h.waitForText(game.page, 'Number of players ?');
       await game.page.waitForFunction(() => document.activeElement.id === 'typing');
       assert.deepEqual(game.errors(), []);
       await context.close();
     });

test('a whole game by taps in landscape, and Play again after the game', {timeout: 240000},
     async () => {
       const context = await served.browser.newContext(
           {...kPhone, viewport: {width: 844, height: 390}});
       const game = await h.openGame(served.browser, served.server.url, '?seed=5', context);
       await playWholeGame(game.page, false, 'landscape');
       await game.page.tap('#keys button[data-code=KeyN]');
       await game.page.waitForSelector('#play-again', {state: 'visible'});
       await shot(game.page, 'landscape-ended');
       await Promise.all([game.page.waitForEvent('load'), game.page.tap('#play-again')]);
       await h.waitForText(game.page, 'Number of players ?');
       await game.page.waitForFunction(() => document.activeElement.id === 'typing');
       assert.deepEqual(game.errors(), []);
       await context.close();
     });
