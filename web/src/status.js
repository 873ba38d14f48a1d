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

  // The module's download and compile and the scores' store were started by the page's head
  // (index.html), before anything else of the page is read: only their results and the
  // download's progress come here.
  const fromFile = window.location.protocol === 'file:';
  const early = fromFile ? null : window.pentoroEarly;
  // Settled at once, so that a failure waits for the module's script to report it.
  const compiled = early ? early.compiled.then((module) => ({module}), (error) => ({error})) : null;
  if (early) {
    early.onProgress = progress;
    if (early.reported) progress(early.loaded, early.total);
  }

  async function instantiate(imports) {
    const {module, error} = await compiled;
    if (error) throw error;
    const instance = await WebAssembly.instantiate(module, imports);
    performance.mark('pentoro-module-instantiated');
    return {module, instance};
  }

  const store = early ? early.store : null;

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
