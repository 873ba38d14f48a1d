// What the page says about itself, outside the game's screen: the loading indicator until
// the first frame, the one notice when scores cannot be kept, the advice for a page opened
// from a file; and what makes it an app: the service worker that keeps it for offline play,
// and the request that the browser keep the saved scores.
'use strict';

window.pentoroStatus = (() => {
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  let noticed = false;
  let persistAsked = false;

  const kb = (n) => `${Math.round(n / 1024)} KB`;

  function progress(loaded, total) {
    // A compressed transfer's length counts fewer bytes than are read.
    if (total > 0 && loaded <= total) {
      loadingBar.max = total;
      loadingBar.value = loaded;
      loadingText.textContent = loaded < total ? `Loading the game: ${kb(loaded)} of ${kb(total)}`
                                               : 'Starting the game';
    } else {
      loadingBar.removeAttribute('value');
      loadingText.textContent = `Loading the game: ${kb(loaded)}`;
    }
  }

  // The module, compiled as it arrives, with its progress shown. This starts as soon as this
  // first script runs, so that the download and the compile go on while the browser reads and
  // runs the module's script (the page's head asks for the file even earlier); the instance
  // is made once that script asks for it with its imports. The compile reads the response
  // itself, which keeps the bytes off this thread; a copy of the body is only counted here,
  // and the text and the bar change at most every 50 ms (and at the end).
  async function compile() {
    const response = await fetch('pentoro.wasm');
    if (!response.ok) throw new Error(`pentoro.wasm: ${response.status} ${response.statusText}`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    progress(0, total);
    if (!WebAssembly.compileStreaming || !response.body) {
      const bytes = await response.arrayBuffer();
      progress(bytes.byteLength, total);
      return WebAssembly.compile(bytes);
    }
    const copy = response.clone();
    (async () => {
      const reader = copy.body.getReader();
      let loaded = 0;
      let shownAt = 0;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        loaded += value.byteLength;
        const now = performance.now();
        if (now - shownAt >= 50 || loaded === total) {
          shownAt = now;
          progress(loaded, total);
        }
      }
      progress(loaded, total);
    })().catch(() => {});
    // A server that does not name the type gets it named here (the compile asks for it).
    if (/^application\/wasm\b/.test(response.headers.get('Content-Type') || ''))
      return WebAssembly.compileStreaming(response);
    return WebAssembly.compileStreaming(
        new Response(response.body, {headers: {'Content-Type': 'application/wasm'}}));
  }
  const fromFile = window.location.protocol === 'file:';
  // Settled at once, so that a failure waits for the module's script to report it.
  const compiled = fromFile ? null : compile().then((module) => {
    performance.mark('pentoro-module-compiled');
    return {module};
  }, (error) => ({error}));

  async function instantiate(imports) {
    const {module, error} = await compiled;
    if (error) throw error;
    const instance = await WebAssembly.instantiate(module, imports);
    performance.mark('pentoro-module-instantiated');
    return {module, instance};
  }

  // The scores' store, opened while the module downloads and compiles: on a first visit the
  // browser creates it then, which takes as long as the compile. The database is the one the
  // module's IndexedDB file system keeps its folder in (named after the folder, the store and
  // index it makes, at its version); the module adopts the connection when it mounts that
  // folder (src/platform/web/Page.cpp), or opens its own where this one failed. Resolves to
  // the connection or null.
  function openStore() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open('/pentoro', 21);
      } catch (e) {
        resolve(null);  // no IndexedDB, or storage turned off: the mount says why
        return;
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains('FILE_DATA')
            ? request.transaction.objectStore('FILE_DATA') : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp'))
          store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = (e) => {
        e.preventDefault();
        resolve(null);
      };
    });
  }
  const store = fromFile ? null : openStore();

  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    // Without it the page still plays; it only needs the network for the next visit.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  document.getElementById('notice-close').addEventListener('click', () => {
    notice.hidden = true;
  });

  return {
    fromFile,
    fileAdvice: 'This page needs a web server: a browser does not run it from a file:// ' +
                'address. Serve its folder and open the address the server gives, e.g.\n' +
                '    python3 -m http.server -d web/dist\n' +
                'then http://localhost:8000/ (or `python3 -m http.server` inside the folder).',
    // For the module's instantiateWasm: resolves the instance through `done`.
    instantiateWasm(imports, done, failed) {
      instantiate(imports).then((result) => done(result.instance, result.module), failed);
      return {};
    },
    // For the module's mount: the connection to the scores' store, or null.
    openedStore: () => store || Promise.resolve(null),
    // The worker is registered now, so that its downloads do not slow the first frame.
    firstFrame() {
      loading.hidden = true;
      registerWorker();
    },
    stopLoading() {
      loading.hidden = true;
    },
    // Scores are not kept, for `why`: said once, the first reason.
    storageProblem(why) {
      if (noticed) return;
      noticed = true;
      const reason = why.replace(/\.+$/, '');
      noticeText.textContent = `Scores cannot be saved in this browser: ${reason}.`;
      notice.hidden = false;
    },
    noticeShown: () => (noticed ? noticeText.textContent : ''),
    // A score is in the browser's storage: ask, once, that the browser not evict it.
    scoreSaved() {
      if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
      persistAsked = true;
      navigator.storage.persist().catch(() => {});
    },
  };
})();
