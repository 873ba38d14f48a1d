// Figures of the web page (make bench-web): the size of the module and its script, raw and
// compressed; the time from navigation to the first frame drawn, from a local server; and the
// CPU the page's renderer process uses over 10 s while the game waits for a key, beside an
// empty page's. It reports, it does not judge; the goals are printed beside the figures.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../web/test/harness');

const kLoads = 9;
const kIdleSeconds = 10;

function sizeOf(names) {
  let raw = 0, gzip = 0, brotli = 0;
  for (const name of names) {
    const file = path.join(h.kDist, name);
    if (!fs.existsSync(file)) continue;
    const bytes = fs.readFileSync(file);
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  return {raw, gzip, brotli};
}

function sizes() {
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  const module = sizeOf(['pentoro.js', 'pentoro.wasm']);
  console.log(`module + script: ${kb(module.raw)} (goal < 1024 KB); gzip -9 ${kb(module.gzip)}, ` +
              `brotli ${kb(module.brotli)} (goal < 400 KB compressed)`);
  // What the first visit reads before its first frame: the page, its scripts and the module
  // (the manifest, the icons and the service worker's copy come after).
  const html = fs.readFileSync(path.join(h.kDist, 'index.html'), 'utf8');
  const scripts = [...html.matchAll(/<script src="([^"]+)"/g)].map((m) => m[1]);
  const first = sizeOf(['index.html', ...scripts, 'pentoro.wasm']);
  console.log(`first load (index.html, ${scripts.join(', ')}, pentoro.wasm): ${kb(first.raw)}; ` +
              `gzip -9 ${kb(first.gzip)}, brotli ${kb(first.brotli)}`);
  const offline = fs.readdirSync(h.kDist);
  const all = sizeOf(offline);
  console.log(`every file of the page (${offline.length}, the offline copy and sw.js): ` +
              `${kb(all.raw)}; gzip -9 ${kb(all.gzip)}, brotli ${kb(all.brotli)}`);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The game's page marks the steps of its load (status.js, Page.cpp, page.js); with the
// browser's own times of the scripts and the module they say where the first frame's time goes.
const kSteps = [
  ['scripts read', (t) => t.scripts],
  ['module compiled', (t) => t['pentoro-module-compiled']],
  ['instantiated', (t) => t['pentoro-module-instantiated']],
  ['storage mounted', (t) => t['pentoro-storage-mounted']],
  ['first frame', (t) => t['pentoro-first-frame']],
];

async function firstFrame(browser, url, what = 'page load to first frame', goal = 'goal < 500 ms',
                          steps = null) {
  const times = [];
  for (let i = 0; i < kLoads; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url + '?seed=1');
    await page.waitForFunction(() => performance.getEntriesByName('pentoro-first-frame').length);
    const marks = await page.evaluate(() => {
      const t = {};
      for (const m of performance.getEntriesByType('mark')) t[m.name] = m.startTime;
      // The last script of the page read (the module is asked for at the first).
      t.scripts = Math.max(...performance.getEntriesByType('resource')
                                 .filter((e) => e.initiatorType === 'script')
                                 .map((e) => e.responseEnd));
      return t;
    });
    times.push(marks['pentoro-first-frame']);
    if (steps) steps.push(marks);
    await context.close();
  }
  console.log(`${what}: median ${median(times).toFixed(0)} ms of ${kLoads} ` +
              `loads (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}; ` +
              `${goal})`);
  return median(times);
}

// CPU seconds of the renderer processes over kIdleSeconds with one page at `url` open.
async function idleCpu(url, ready) {
  const browser = await h.launch();
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  if (ready) await ready(page);
  // Past the start: the browser compiles the module's hot code again in the background for
  // some seconds after the load.
  await new Promise((r) => setTimeout(r, 8000));
  const cdp = await browser.newBrowserCDPSession();
  const renderers = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
  const before = await renderers();
  await new Promise((r) => setTimeout(r, kIdleSeconds * 1000));
  const used = (await renderers()) - before;
  await browser.close();
  return used;
}

(async () => {
  sizes();
  const server = await h.serve();
  const emptyDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pentoro-empty-'));
  fs.writeFileSync(path.join(emptyDir, 'index.html'), '<!DOCTYPE html><title>empty</title>');
  // The floor for a page that wakes at every clock tick: a timer at 18.2 Hz and nothing else.
  fs.writeFileSync(path.join(emptyDir, 'ticks.html'),
                   '<!DOCTYPE html><title>ticks</title><script>' +
                   '(function tick() { setTimeout(tick, 55); })();</script>');
  // The floor for a first frame: a page that draws one canvas of the board's size and marks it
  // as the game's page marks its first frame.
  fs.writeFileSync(path.join(emptyDir, 'canvas.html'),
                   '<!DOCTYPE html><title>canvas</title><canvas id="c" width="640" height="350">' +
                   '</canvas><script>const x = document.getElementById("c").getContext("2d");' +
                   'x.fillStyle = "#0000aa"; x.fillRect(0, 0, 640, 350);' +
                   'performance.mark("pentoro-first-frame");</script>');
  const empty = await h.serve(emptyDir);
  try {
    const browser = await h.launch();
    // Side by side, in turn, so that the machine's load falls on both alike.
    const game = [], canvas = [], steps = [];
    for (let round = 0; round < 2; ++round) {
      game.push(await firstFrame(browser, server.url, undefined, undefined, steps));
      canvas.push(await firstFrame(browser, empty.url + 'canvas.html', 'a page drawing one canvas',
                                   'the floor'));
    }
    console.log('the game\'s load, medians from navigation: ' + kSteps.map(([name, at]) => {
      const known = steps.map(at).filter((t) => Number.isFinite(t));
      return `${name} ${known.length ? median(known).toFixed(0) : '?'} ms`;
    }).join(', '));
    const ratio = median(game) / median(canvas);
    console.log(`first frame against the one-canvas page: ${ratio.toFixed(1)} times ` +
                '(goal: within 2.5 times)');
    await browser.close();
    const emptyCpu = await idleCpu(empty.url);
    const ticksCpu = await idleCpu(empty.url + 'ticks.html');
    const gameCpu = await idleCpu(server.url + '?seed=1', async (page) => {
      await h.waitForText(page, 'Number of players ?');
      await h.type(page, '1Ann<Enter>n');
      await h.waitForText(page, 'Player  Ann');
    });
    console.log(`renderer CPU over ${kIdleSeconds} s: game waiting for a key ` +
                `${(gameCpu * 1000).toFixed(0)} ms, empty page ${(emptyCpu * 1000).toFixed(0)} ms ` +
                `(goal: within 2x of the empty page's), a page with only an 18.2 Hz timer ` +
                `${(ticksCpu * 1000).toFixed(0)} ms`);
  } finally {
    await server.close();
    await empty.close();
    fs.rmSync(emptyDir, {recursive: true});
  }
})();
