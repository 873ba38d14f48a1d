// Random keys and clicks in the page for a while: the module never fails (an ASYNCIFY stack
// that is too small, an exception that escapes) and the page logs no error.
'use strict';

const assert = require('node:assert/strict');
const {test} = require('node:test');
const h = require('./harness');

const served = h.servedBrowser();

const kKeys = ['1', '2', '3', '4', '5', '6', 'R', 'S', 'N', 'U', 'T', 'F', 'H', 'L', 'P', 'C',
               'y', 'n', 'a', 'Enter', 'Backspace', 'Escape', 'Space', 'F1', 'F2', 'F3', 'F4',
               'F5', 'Alt+Space', 'Tab', 'ArrowUp', 'Shift+R'];

test('random keys and clicks never break the module', async () => {
  let state = 12345;
  const next = (n) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return (state >>> 8) % n;
  };
  for (const query of ['?seed=11', '?seed=12&adapter=cga']) {
    const game = await h.openGame(served.browser, served.server.url, query);
    await h.waitForText(game.page, 'Number of players ?');
    for (let i = 0; i < 250 && !(await game.page.evaluate(() => window.pentoro.ended)); ++i) {
      if (next(6) === 0) {
        await game.page.mouse.click(next(960), next(720));
      } else {
        await game.page.keyboard.press(kKeys[next(kKeys.length)]);
      }
      if (next(10) === 0) await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(game.errors(), []);
    await game.context.close();
  }
});
