// Each tab of the page has its own copy of the stored files in memory, loaded from IndexedDB
// when it starts and saved back after each write. A file that several tabs update (the
// high-score file) is read, changed and written under a Web Lock named after it, with the
// copy loaded again inside the lock and saved before the lock is let go: each tab's update
// then starts from the others' and none is lost. Without the Web Locks API (an old browser)
// the fresh load alone still narrows the window to the few milliseconds of the update.
#include "platform/web/WebFileHold.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_ASYNC_JS(void, js_hold_stored_file, (const char* path), {
  const name = 'pentoro:' + UTF8ToString(path);
  Module.pentoroFileRelease = null;
  if (navigator.locks && navigator.locks.request) {
    try {
      // The lock is held until the callback's promise settles: its resolver is the release.
      // An update takes milliseconds; a tab that kept the lock a minute is stuck (its page
      // is closed with it), and the wait gives up.
      const options = typeof AbortSignal.timeout === 'function'
                          ? {signal: AbortSignal.timeout(60000)} : {};
      Module.pentoroFileRelease = await new Promise((granted, failed) => {
        navigator.locks.request(name, options, () => new Promise((release) => granted(release)))
            .catch(failed);
      });
    } catch (e) {
      // No locks here (an opaque origin), or the wait gave up: the update goes on with the
      // fresh load alone.
    }
  }
  if (Module.pentoroStorage) await Module.pentoroStorage.load();
});

EM_ASYNC_JS(void, js_save_stored_files, (), {
  // Nothing is kept without storage (the page has said so); a failed save says so itself.
  if (!Module.pentoroStorage) return;
  if (!(await Module.pentoroStorage.save())) Module.page.storageSaved();
});

EM_JS(void, js_release_stored_file, (), {
  const release = Module.pentoroFileRelease;
  Module.pentoroFileRelease = null;
  if (release) release();
});
// clang-format on

class StoredFileHold final : public pentoro::FileHold {
 public:
  ~StoredFileHold() override { js_release_stored_file(); }
  void Written() override { js_save_stored_files(); }
};

}  // namespace

namespace pentoro {

std::unique_ptr<FileHold> HoldStoredFile(const std::string& path) {
  js_hold_stored_file(path.c_str());
  return std::make_unique<StoredFileHold>();
}

}  // namespace pentoro
