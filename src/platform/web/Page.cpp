// The calls from the module into the web page's script.
#include "platform/web/Page.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace {

// clang-format off
EM_JS(double, js_local_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});

EM_JS(int, js_take_key, (char* code, int code_size, char* key, int key_size), {
  const e = Module.page.takeKey();
  if (!e) return -1;
  stringToUTF8(e.code, code, code_size);
  stringToUTF8(e.key, key, key_size);
  return e.flags;
});

EM_JS(int, js_take_input_notice, (), { return Module.page.takeInputNotice() ? 1 : 0; });
EM_JS(int, js_take_resized, (), { return Module.page.takeResized() ? 1 : 0; });

EM_JS(int, js_read_pointer, (double* out, int clear_pressed), {
  const p = Module.page.readPointer(clear_pressed !== 0);
  if (!p) return 0;
  HEAPF64[out >> 3] = p.x;
  HEAPF64[(out >> 3) + 1] = p.y;
  HEAPF64[(out >> 3) + 2] = p.buttons;
  HEAPF64[(out >> 3) + 3] = p.held;
  HEAPF64[(out >> 3) + 4] = p.pressed;
  return 1;
});

EM_JS(void, js_set_pointer_visible, (int visible), { Module.page.setPointerVisible(visible !== 0); });

EM_JS(void, js_canvas_size, (int* out), {
  const s = Module.page.canvasSize();
  HEAP32[out >> 2] = s[0];
  HEAP32[(out >> 2) + 1] = s[1];
});

EM_JS(void, js_present, (const unsigned char* rgba, int w, int h, int sx, int sy, int x, int y,
                         int dest_w, int dest_h), {
  Module.page.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, sx, sy, x, y, dest_w, dest_h);
});

EM_ASYNC_JS(void, js_wait, (double ms), { await Module.page.wait(ms); });

EM_JS(int, js_audio_rate, (), { return Module.page.audioRate(); });
EM_JS(double, js_audio_time, (), { return Module.page.audioTime(); });
EM_JS(void, js_play_audio, (const float* samples, int count, double at, int late), {
  Module.page.playAudio(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), at, late !== 0);
});

EM_JS(void, js_show_hint, (const char* text), { Module.page.showHint(UTF8ToString(text)); });
EM_JS(int, js_advisor_state, (), { return Module.page.advisorState(); });
// The hint's text into `out` when it fits; its length in bytes.
EM_JS(int, js_advisor_hint, (const char* dump, char* out, int size), {
  const hint = Module.page.advisorHint(UTF8ToString(dump));
  stringToUTF8(hint, out, size);
  return lengthBytesUTF8(hint);
});

// A hold on a stored file still open at the end is let go here: the run's end does not run the
// destructors of what it unwinds (web/CMakeLists.txt), and another tab may wait for the lock.
EM_JS(void, js_game_ended, (int status), {
  const release = Module.pentoroFileRelease;
  Module.pentoroFileRelease = null;
  if (release) release();
  Module.page.gameEnded(status);
});

// The directory lives in IndexedDB. Writes are saved from a timer, so that a file rewritten
// through a temporary file and a rename is saved once, as it stands after the rename; a
// write during a save is saved by the next one. Without IndexedDB, or when it does not
// answer, the game plays with a directory in memory and the page says why nothing is kept;
// nothing is saved then either, so that a store read in part is never overwritten.
EM_ASYNC_JS(void, js_mount_storage, (int answer_ms), {
  const dir = '/pentoro';
  const withoutStorage = (why) => {
    Module.page.storageProblem(why);
    // A directory of its own: a read that answers late fills the mount, not this.
    FS.mkdir('/pentoro-memory');
    FS.chdir('/pentoro-memory');
  };
  let available = false;
  try {
    available = typeof indexedDB !== 'undefined' && !!indexedDB;
  } catch (e) {
    // Some browsers throw on the mere access when storage is turned off.
  }
  if (!available) {
    withoutStorage('it has no IndexedDB (is storage turned off?)');
    return;
  }
  FS.mkdir(dir);
  const mount = FS.mount(IDBFS, {}, dir).mount;
  const idbSync = IDBFS.syncfs;
  // Resolves to "" or what went wrong.
  const sync = (populate) => new Promise((resolve) => idbSync(mount, populate, (err) => {
    resolve(err ? String(err && err.message || err) : "");
  }));
  // The page opened the store as it loaded: its connection serves the mount where it is to
  // the same database, at the file system's version, with its store.
  const firstRead = async () => {
    const db = await Module.page.openedStore();
    if (db && db.name === dir && db.version === IDBFS.DB_VERSION &&
        db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) && !IDBFS.dbs[dir]) {
      IDBFS.dbs[dir] = db;
    } else if (db) {
      db.close();
    }
    return sync(true);
  };
  const readError = await Promise.race([
    firstRead(),
    new Promise((resolve) => setTimeout(() => resolve(null), answer_ms)),
  ]);
  if (readError === null) {
    withoutStorage('its storage (IndexedDB) does not answer');
    return;
  }
  if (readError) {
    withoutStorage('its storage (IndexedDB) could not be read: ' + readError);
    return;
  }
  FS.chdir(dir);
  performance.mark('pentoro-storage-mounted');
  // save() resolves, to "" or what went wrong, once everything written before the call is in
  // IndexedDB (a file's update under its hold says so to the page once saved:
  // WebFileHold.cpp). load() reads the stored files afresh over this tab's copy (what other
  // tabs saved); the two never run at once, and what a load itself writes is not saved back.
  let saving = null, again = false, loading = null;
  const save = () => {
    if (saving) { again = true; return saving; }
    saving = (async () => {
      let error = "";
      do {
        again = false;
        while (loading) await loading;
        error = await sync(false);
      } while (again);
      saving = null;
      if (error) Module.page.storageProblem('its storage (IndexedDB) could not be written: ' + error);
      return error;
    })();
    return saving;
  };
  const load = async () => {
    while (saving || loading) await (saving || loading);
    loading = sync(true);
    const error = await loading;
    loading = null;
    if (error) Module.page.storageProblem('its storage (IndexedDB) could not be read: ' + error);
  };
  Module.pentoroStorage = {save, load};
  // An fsync() of a stored file (the rewrite makes two) syncs the whole store: it goes
  // through the same queue, so that no two syncs ever overlap.
  IDBFS.syncfs = (m, populate, callback) => {
    if (m !== mount) return idbSync(m, populate, callback);
    (populate ? load() : save()).then(() => callback(null), callback);
  };
  // Every change of a file goes through these calls of the file system; a close counts when
  // the file was open for writing.
  for (const name of ['close', 'rename', 'unlink', 'truncate', 'ftruncate']) {
    const original = FS[name];
    if (typeof original !== 'function') continue;
    FS[name] = function(...args) {
      const result = original.apply(this, args);
      const stream = name === 'close' ? args[0] : null;
      if (loading) return result;
      if (!stream || ((stream.flags & 3) !== 0 && String(stream.path).startsWith(dir + '/')))
        setTimeout(save, 0);
      return result;
    };
  }
});
// clang-format on

}  // namespace

namespace pentoro::page {

double NowMs() { return emscripten_get_now(); }
double LocalTimeOfDay() { return js_local_time_of_day(); }

bool TakeKey(std::string& code, std::string& key, int& flags) {
  char code_text[64];
  char key_text[64];
  flags = js_take_key(code_text, sizeof code_text, key_text, sizeof key_text);
  if (flags < 0) return false;
  code = code_text;
  key = key_text;
  return true;
}

bool TakeInputNotice() { return js_take_input_notice() != 0; }
bool TakeResized() { return js_take_resized() != 0; }

Pointer ReadPointer(bool clear_pressed) {
  double values[5] = {};
  Pointer p;
  p.known = js_read_pointer(values, clear_pressed ? 1 : 0) != 0;
  p.x = values[0];
  p.y = values[1];
  p.buttons = static_cast<int>(values[2]);
  p.held = static_cast<int>(values[3]);
  p.pressed = static_cast<int>(values[4]);
  return p;
}

void SetPointerVisible(bool visible) { js_set_pointer_visible(visible ? 1 : 0); }

void CanvasSize(int& w, int& h) {
  int size[2] = {};
  js_canvas_size(size);
  w = size[0];
  h = size[1];
}

void Present(const std::uint8_t* rgba, int w, int h, int sx, int sy, int x, int y, int dest_w,
             int dest_h) {
  js_present(rgba, w, h, sx, sy, x, y, dest_w, dest_h);
}

void Wait(double ms) { js_wait(ms); }

int AudioRate() { return js_audio_rate(); }
double AudioTime() { return js_audio_time(); }
void PlayAudio(const float* samples, int count, double at, bool late) {
  js_play_audio(samples, count, at, late ? 1 : 0);
}

void ShowHint(const std::string& text) { js_show_hint(text.c_str()); }

Advisor AdvisorState() {
  switch (js_advisor_state()) {
    case 1:
      return Advisor::kReady;
    case 2:
      return Advisor::kFailed;
    default:
      return Advisor::kLoading;
  }
}

std::string AdvisorHint(const std::string& state_dump) {
  std::vector<char> text(256);
  int length = js_advisor_hint(state_dump.c_str(), text.data(), static_cast<int>(text.size()));
  if (length >= static_cast<int>(text.size())) {
    text.resize(static_cast<std::size_t>(length) + 1);
    length = js_advisor_hint(state_dump.c_str(), text.data(), static_cast<int>(text.size()));
  }
  return std::string(text.data(), static_cast<std::size_t>(std::max(0, length)));
}

void GameEnded(int status) { js_game_ended(status); }

// IndexedDB answers in milliseconds; one that has not answered in seconds is taken to never
// answer (a stalled open), and the game starts without it.
void MountStorage() { js_mount_storage(5000); }

}  // namespace pentoro::page
