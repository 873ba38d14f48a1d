// Playing in the page: typed keys play a turn, clicks go through the letterbox to the game's
// buttons, F1 shows the game's help (not the browser's), Alt+Space takes the game's failure
// path, and the dice's clicks sound through Web Audio without gaps.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

const kDieLeft = [100, 200, 300, 400, 500];  // colour mode: faces (x, 237)-(x + 60, 277)

// The faces of the five dice in a colour-mode frame: the dark grey pips on each white face,
// counted as 4-connected blobs.
function faces(frame) {
  const rgb = h.frameRgb(frame);
  return kDieLeft.map((left) => {
    const seen = new Set();
    let pips = 0;
    for (let y = 237; y <= 277; ++y) {
      for (let x = left; x <= left + 60; ++x) {
        if (rgb[y * 640 + x] !== 0x555555 || seen.has(y * 640 + x)) continue;
        ++pips;
        const stack = [[x, y]];
        seen.add(y * 640 + x);
        while (stack.length) {
          const [px, py] = stack.pop();
          for (const [nx, ny] of [[px + 1, py], [px - 1, py], [px, py + 1], [px, py - 1]]) {
            const i = ny * 640 + nx;
            if (nx < left || nx > left + 60 || ny < 237 || ny > 277) continue;
            if (rgb[i] === 0x555555 && !seen.has(i)) {
              seen.add(i);
              stack.push([nx, ny]);
            }
          }
        }
      }
    }
    return pips;
  });
}

async function startOnePlayer(query, context = null) {
  const game = await h.openGame(served.browser, served.server.url, query, context);
  await h.waitForText(game.page, 'Number of players ?');
  await h.type(game.page, '1Anx<Backspace>n<Enter>n');
  await h.waitForText(game.page, 'Player  Ann');
  return game;
}

test('typed keys play a turn: the dice shown are the dice scored', async () => {
  const game = await startOnePlayer('?seed=7');
  await h.type(game.page, 'R');
  const rolled = faces(await h.settledFrame(game.page));
  for (const face of rolled) assert.ok(face >= 1 && face <= 6, `faces ${rolled}`);
  await h.type(game.page, 'SC');
  const sum = rolled.reduce((a, b) => a + b, 0);
  const text = await h.waitForText(game.page, (t) => /Chance\s*▌\s*▌\s*\d+/.test(t));
  assert.equal(Number(/Chance\s*▌\s*▌\s*(\d+)/.exec(text)[1]), sum, `faces ${rolled}`);
  await h.type(game.page, 'N');
  await h.waitForText(game.page, 'Round   2');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

test('F1 shows the game\'s help; the browser keeps none of F1-F5 and Alt+Space', async () => {
  const game = await startOnePlayer('?seed=1');
  await game.page.evaluate(() => {
    window.defaultsKept = [];
    window.addEventListener('keydown', (e) => {
      if (!e.defaultPrevented) window.defaultsKept.push(e.key);
    });
    window.stillTheSamePage = true;
  });
  let popups = 0;
  game.context.on('page', () => ++popups);
  await h.type(game.page, '<F1>');
  await h.waitForText(game.page, 'HELP p1');
  await h.type(game.page, 'a');
  await h.waitForText(game.page, 'HELP p2');
  await h.type(game.page, 'b');
  await h.waitForText(game.page, 'HELP p3');
  await h.type(game.page, 'c');
  await h.waitForText(game.page, 'Player  Ann');
  await h.type(game.page, '<F2><F3><F4><F5><Alt+Space>');
  await h.waitForText(game.page, 'Cannot load command.com, hit any key....');
  assert.deepEqual(await game.page.evaluate(() => window.defaultsKept), []);
  assert.equal(await game.page.evaluate(() => window.stillTheSamePage), true, 'F5 reloaded');
  assert.equal(popups, 0, 'a browser window opened');
  await h.type(game.page, 'x');
  await h.waitForText(game.page, 'Player  Ann');
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

// Clicks the mode pixel (x, y) through the letterbox of a 1280x720 canvas (the picture is
// 960x720 from x = 160).
async function clickModePixel(page, x, y, modeHeight) {
  await page.mouse.click(160 + (x + 0.5) * 960 / 640, (y + 0.5) * 720 / modeHeight);
}

for (const mouse of [true, false]) {
  test(`a click on Roll ${mouse ? 'rolls' : 'does nothing with ?no-mouse'}`, async () => {
    const context = await served.browser.newContext({viewport: {width: 1280, height: 720}});
    const game = await startOnePlayer(mouse ? '?seed=2' : '?seed=2&no-mouse', context);
    assert.deepEqual(faces(await h.settledFrame(game.page)), [0, 0, 0, 0, 0], 'an empty tray');
    await clickModePixel(game.page, 50, 300, 350);
    const after = faces(await h.settledFrame(game.page));
    if (mouse) {
      for (const face of after) assert.ok(face >= 1 && face <= 6, `the click rolled ${after}`);
    } else {
      assert.deepEqual(after, [0, 0, 0, 0, 0], 'the click rolled');
    }
    assert.deepEqual(game.errors(), []);
    await context.close();
  });
}

test('?adapter=cga plays in the two-colour mode', async () => {
  const game = await h.openGame(served.browser, served.server.url, '?seed=1&adapter=cga');
  await h.waitForText(game.page, 'Number of players ?');
  await h.type(game.page, '1Ann<Enter>n');
  await h.waitForText(game.page, 'Player  Ann');
  const frame = await h.readFrame(game.page);
  assert.deepEqual([frame.width, frame.height], [640, 200]);
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});

// The sound of one roll, played in a new game: its blocks as the page scheduled them.
async function soundOfARoll() {
  const game = await startOnePlayer('?seed=3');
  await game.page.evaluate(() => {
    window.pentoro.captureAudio = true;
    window.pentoro.audioLog.length = 0;
  });
  await h.type(game.page, 'R');
  await h.settledFrame(game.page);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const blocks = await game.page.evaluate(() => window.pentoro.audioLog);
  assert.deepEqual(game.errors(), []);
  await game.context.close();
  return blocks;
}

test('the dice\'s five clicks sound as one tone without gaps', async (t) => {
  // A page held up for longer than the stream's lead (a machine whose cores are all busy)
  // cannot help a gap, and says so of the block after it: such a try is made again.
  let blocks = [];
  for (let attempt = 0; attempt < 5; ++attempt) {
    blocks = await soundOfARoll();
    if (!blocks.some((b) => b.late)) break;
  }
  if (blocks.some((b) => b.late)) {
    t.skip('the page was held up past the sound\'s lead in every try');
    return;
  }
  assert.ok(blocks.length > 0, 'no sound was played');
  const rate = blocks[0].rate;
  // The blocks follow each other sample for sample, or leave silence between them.
  for (let i = 1; i < blocks.length; ++i) {
    const end = blocks[i - 1].at + blocks[i - 1].count / rate;
    assert.ok(blocks[i].at > end - 1e-6, `block ${i} starts ${end - blocks[i].at} s early`);
  }
  // What is heard, on the output's clock.
  const t0 = blocks[0].at;
  const last_block = blocks[blocks.length - 1];
  const samples = new Float32Array(Math.round((last_block.at - t0) * rate) + last_block.count);
  for (const b of blocks) samples.set(b.samples, Math.round((b.at - t0) * rate));
  const loud = Array.from(samples, (v) => Math.abs(v) > 0.05);
  const first = loud.indexOf(true), last = loud.lastIndexOf(true);
  assert.ok(first >= 0, 'all silent');
  let quiet = 0, longestQuiet = 0;
  for (let i = first; i <= last; ++i) {
    quiet = Math.abs(samples[i]) < 0.02 ? quiet + 1 : 0;
    longestQuiet = Math.max(longestQuiet, quiet);
  }
  assert.ok(longestQuiet / rate < 0.0003, `a gap of ${longestQuiet / rate} s`);
  const seconds = (last - first) / rate;
  const expected = 5 * 0.15 * 65536 / 1193182;
  assert.ok(Math.abs(seconds - expected) < 0.004, `sound for ${seconds} s, not ${expected} s`);
});

test('the page says when the game has ended, or could not start', async () => {
  const game = await startOnePlayer('?seed=1');
  await h.type(game.page, '<Escape>');
  await h.waitForText(game.page, 'Quit (Y or N)?');
  await h.type(game.page, 'y');
  await game.page.waitForFunction(() => window.pentoro.ended);
  assert.match(await game.page.textContent('#message'), /The game has ended/);
  assert.equal(await game.page.isVisible('#message'), true);
  assert.deepEqual(game.errors(), []);
  await game.context.close();

  for (const [query, says] of [['?adapter=vga', /unknown adapter 'vga'/],
                               ['?seed=x', /bad seed 'x'/]]) {
    const bad = await h.openGame(served.browser, served.server.url, query);
    await bad.page.waitForFunction(() => window.pentoro.ended);
    await bad.page.waitForSelector('#message:not([hidden])');
    assert.match(await bad.page.textContent('#message'), says);
    assert.deepEqual(bad.errors(), []);
    await bad.context.close();
  }
});

test('F11 and the button switch full screen', async () => {
  const game = await startOnePlayer('?seed=1');
  const fullScreen = () => game.page.evaluate(() => document.fullscreenElement !== null);
  await h.type(game.page, '<F11>');
  await game.page.waitForFunction(() => document.fullscreenElement !== null);
  await h.type(game.page, '<F11>');
  await game.page.waitForFunction(() => document.fullscreenElement === null);
  await game.page.click('#full-screen');
  await game.page.waitForFunction(() => document.fullscreenElement !== null);
  assert.equal(await fullScreen(), true);
  // The picture is drawn again at the new size.
  await h.settledFrame(game.page, 200);
  const size = await game.page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.width, c.height, window.innerWidth, window.innerHeight];
  });
  assert.deepEqual(size.slice(0, 2), size.slice(2));
  assert.deepEqual(game.errors(), []);
  await game.context.close();
});
