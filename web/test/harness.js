// Test support for the web page: a static server for web/dist, Debian's chromium driven by
// playwright-core, and helpers that read the game's screen through the page.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');

const kRoot = path.resolve(__dirname, '../..');
const kDist = process.env.PENTORO_WEB_DIST || path.join(kRoot, 'web/dist');
const kChromium = process.env.PENTORO_CHROMIUM || '/usr/bin/chromium';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on a free local port; resolves to {url, close()}.
function serve(dir = kDist) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                        'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

function launch() {
  return chromium.launch({
    executablePath: kChromium,
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
  });
}

// A browser with a profile in `dir` (a context that is not private, as a player's is).
function launchPersistent(dir) {
  return chromium.launchPersistentContext(dir, {
    executablePath: kChromium,
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox'],
    viewport: {width: 960, height: 720},
  });
}

// A page of the game at `query` in a fresh context (or the one given), with every console
// message and page error collected.
async function openGame(browser, baseUrl, query = '', context = null) {
  const ctx = context || await browser.newContext({viewport: {width: 960, height: 720}});
  const page = await ctx.newPage();
  const console = [];
  page.on('console', (m) => console.push({type: m.type(), text: m.text()}));
  page.on('pageerror', (e) => console.push({type: 'pageerror', text: String(e)}));
  await page.goto(baseUrl + query);
  return {context: ctx, page, console,
          errors: () => console.filter((m) => m.type === 'error' || m.type === 'pageerror')};
}

// Waits until the shown text satisfies `test` (a string to find, or a function of the text).
async function waitForText(page, test, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let text = '';
  for (;;) {
    text = await page.evaluate(() => window.pentoro && window.pentoro.text());
    if (text && (typeof test === 'string' ? text.includes(test) : test(text))) return text;
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${test} on the screen; it shows:\n${text}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The page's shown frame: {width, height, data (RGBA bytes)}, or null before the first.
async function readFrame(page) {
  const f = await page.evaluate(() => window.pentoro.frame());
  return f && {width: f.width, height: f.height, data: Buffer.from(f.rgba, 'base64')};
}

// Waits until the frame has not changed for `quietMs` (the game waits for a key) and returns
// it: {width, height, data (RGBA)}.
async function settledFrame(page, quietMs = 400, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last = null;
  let since = Date.now();
  for (;;) {
    const hash = await page.evaluate(() => window.pentoro && window.pentoro.frameHash());
    if (hash !== last) {
      last = hash;
      since = Date.now();
    } else if (hash && Date.now() - since >= quietMs) {
      return readFrame(page);
    }
    if (Date.now() > deadline) throw new Error('the frame did not settle');
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Reads an 8-bit RGB or RGBA PNG (as the headless mode writes them): {width, height, rgb}
// with one 0xRRGGBB number a pixel.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const data = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0)
        throw new Error(`${file}: only 8-bit RGB or RGBA PNGs without interlace are read`);
      channels = data[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const cur = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c;
        const pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (cur + p) & 255;
    }
  }
  const rgb = new Array(width * height);
  for (let i = 0; i < width * height; ++i)
    rgb[i] = (out[i * channels] << 16) | (out[i * channels + 1] << 8) | out[i * channels + 2];
  return {width, height, rgb};
}

// The page's frame (RGBA array) as 0xRRGGBB numbers.
function frameRgb(frame) {
  const rgb = new Array(frame.width * frame.height);
  for (let i = 0; i < rgb.length; ++i)
    rgb[i] = (frame.data[i * 4] << 16) | (frame.data[i * 4 + 1] << 8) | frame.data[i * 4 + 2];
  return rgb;
}

// The page's server and a browser for every test of a file: `served.server` and
// `served.browser` are there from before the file's first test and closed after its last.
function servedBrowser() {
  const {before, after} = require('node:test');
  const served = {};
  before(async () => {
    served.server = await serve();
    served.browser = await launch();
  });
  after(async () => {
    await served.browser.close();
    await served.server.close();
  });
  return served;
}

module.exports = {kRoot, kDist, serve, launch, launchPersistent, servedBrowser, openGame, waitForText, readFrame, settledFrame, readPng,
                  frameRgb};

// Types `keys` into the page: single characters as typed, and names in angle brackets as
// playwright's key names (<Enter>, <F1>, <Alt+Space>).
async function type(page, keys) {
  for (const token of keys.match(/<[^>]+>|./gs)) {
    await page.keyboard.press(token.length > 1 ? token.slice(1, -1) : token);
  }
}

// Row `row` (1-based) of a text dump.
function row(text, n) {
  return text.split('\n')[n - 1] || '';
}

module.exports.type = type;
module.exports.row = row;
