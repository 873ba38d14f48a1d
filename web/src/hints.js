// The advisor behind the page's hints (F12). Nothing of it loads with the page: the first
// time the game asks for a hint, the advisor's module (advisor.js, advisor.wasm) is loaded on
// the page, and its value table is taken from the browser's storage, or, the first time,
// solved in a worker (advisor-worker.js) and then stored, so that later visits have hints at
// once. The game's module asks `state()` until the advisor is ready, then `hint(dump)` for the
// game's state dump at each new decision.
'use strict';

window.pentoroHints = (() => {
  const kTablePath = '/advisor-game.table';
  // The table file's format has a version of its own; a new format is stored under a new key,
  // and a stored table that fails its checks is solved again and replaced.
  const kDatabase = 'pentoro-advisor';
  const kStore = 'tables';
  const kKey = 'game-v1';

  const kLoading = 0, kReady = 1, kFailed = 2;
  let state = null;  // null until hints are first asked for
  let advisor = null;
  // For tests and tools: where the table came from ('storage' or 'solved') and when.
  const info = {source: null, askedAt: null, readyAt: null, error: null};

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.head.appendChild(script);
    });
  }

  // The browser's storage for the table; every failure of it only costs a solve.
  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kStore);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the database is blocked'));
    });
  }
  function transact(mode, work) {
    return openDatabase().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(kStore, mode);
      const request = work(tx.objectStore(kStore));
      tx.oncomplete = () => {
        db.close();
        resolve(request.result);
      };
      tx.onerror = tx.onabort = () => {
        db.close();
        reject(tx.error);
      };
    }));
  }
  const storedTable = () =>
    transact('readonly', (store) => store.get(kKey)).catch(() => undefined);
  const storeTable = (bytes) =>
    transact('readwrite', (store) => store.put(bytes, kKey)).catch((error) => {
      console.warn('pentoro: the advisor\'s table could not be stored: ' + error);
    });

  function solveInWorker() {
    return new Promise((resolve, reject) => {
      const worker = new Worker('advisor-worker.js');
      worker.onmessage = (e) => {
        worker.terminate();
        if (e.data.error) reject(new Error(e.data.error));
        else resolve(e.data.bytes);
      };
      worker.onerror = (e) => {
        worker.terminate();
        reject(new Error(e.message || 'the advisor\'s worker failed'));
      };
      worker.postMessage('solve');
    });
  }

  // Loads the table file's bytes into the page's advisor; false when they are no whole table.
  function load(bytes) {
    if (!(bytes instanceof Uint8Array)) return false;
    advisor.FS.writeFile(kTablePath, bytes);
    const loaded = advisor.ccall('pentoro_advisor_load', 'number', ['string'], [kTablePath]);
    advisor.FS.unlink(kTablePath);
    return loaded === 1;
  }

  async function start() {
    const stored = await storedTable();
    // With nothing stored the worker starts at once, beside the page's own copy of the module.
    const solved = stored instanceof Uint8Array ? null : solveInWorker();
    await loadScript('advisor.js');
    advisor = await createAdvisor();
    if (!solved && load(stored)) {
      info.source = 'storage';
      return;
    }
    const bytes = await (solved || solveInWorker());
    // Stored before it is loaded: load() hands the bytes to the module's file system.
    const saved = storeTable(bytes.slice());
    if (!load(bytes)) throw new Error('the solved table does not load');
    info.source = 'solved';
    await saved;
  }

  return {
    info,
    // kLoading (starting the advisor on the first call), kReady or kFailed.
    state: () => {
      if (state === null) {
        state = kLoading;
        info.askedAt = performance.now();
        start().then(() => {
          state = kReady;
          info.readyAt = performance.now();
        }, (error) => {
          state = kFailed;
          info.error = String(error);
          console.warn('pentoro: the advisor could not be loaded: ' + error);
        });
      }
      return state;
    },
    hint: (dump) => (state === kReady
                         ? advisor.ccall('pentoro_advisor_hint', 'string', ['string'], [dump])
                         : ''),
  };
})();
