// Figures of the page's hints (make bench-web runs it on one core, under taskset): what the
// first load fetches (the advisor must not be among it) and its size, raw and compressed; the
// advisor module's size; the time from the first F12 to the hint shown, with the table solved,
// and on a later visit, with the table from the browser's storage. It reports, it does not
// judge; the goals are printed beside the figures.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../web/test/harness');

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

function sizeOf(names) {
  let raw = 0, gzip = 0;
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(h.kDist, name));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
  }
  return {raw, gzip};
}

// A visit at Ann's first roll; resolves to the files fetched up to there and the milliseconds
// from F12 to the hint line showing an advice.
async function visit(context, url) {
  const page = await context.newPage();
  const fetched = [];
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname.slice(1) || 'index.html'));
  await page.goto(url + '?seed=7');
  await h.waitForText(page, 'Number of players ?');
  const firstLoad = [...fetched];
  await h.type(page, '1Ann<Enter>n');
  await h.waitForText(page, 'Player  Ann');
  await h.type(page, 'R');
  await h.settledFrame(page);
  const start = await page.evaluate(() => performance.now());
  await page.keyboard.press('F12');
  await page.waitForFunction(() => /: \d+\.\d\d$/.test(document.getElementById('hint').textContent),
                             null, {timeout: 300000, polling: 'raf'});
  const shown = await page.evaluate(() => performance.now());
  await page.close();
  return {firstLoad, ms: shown - start};
}

(async () => {
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const context = await browser.newContext();
    const first = await visit(context, server.url);
    const load = sizeOf(first.firstLoad);
    const advisorInLoad = first.firstLoad.filter((f) => /advisor/.test(f));
    console.log(`first load: ${first.firstLoad.join(', ')}: ${kb(load.raw)} (goal < 1024 KB), ` +
                `gzip -9 ${kb(load.gzip)} (goal < 400 KB); advisor files in it: ` +
                `${advisorInLoad.length ? advisorInLoad.join(', ') : 'none'}`);
    const advisor = sizeOf(['advisor.js', 'advisor.wasm', 'advisor-worker.js']);
    console.log(`advisor (loaded on the first F12): ${kb(advisor.raw)}, gzip -9 ${kb(advisor.gzip)}`);
    console.log(`first F12 to the hint, table solved: ${(first.ms / 1000).toFixed(1)} s ` +
                '(goal < 10 s on one core)');
    const later = [];
    for (let i = 0; i < 3; ++i) later.push((await visit(context, server.url)).ms);
    console.log(`later visit, F12 to the hint from the stored table: ` +
                `${later.map((ms) => ms.toFixed(0)).join(', ')} ms`);
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
})();
