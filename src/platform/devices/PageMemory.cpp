// The graphics pages' memory: anonymous mappings of their own, zeroed by the system and
// populated in the same call. A page a screen gives back is kept for the next screen, so that a
// process that makes one screen after another (the tests, a benchmark's games) clears it itself
// instead of the system unmapping it and mapping, zeroing and charging a fresh one. (The web
// build takes its pages from calloc, platform/web/standins/WebPageMemory.cpp.)
#include <sys/mman.h>

#include <cstring>
#include <mutex>
#include <new>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

// As many pages as one screen holds. Nothing here is destroyed at exit, so a screen that
// outlives the statics still gives its pages back safely.
struct SparePages {
  struct Spare {
    std::uint8_t* bytes;
    std::size_t size;
  };
  std::mutex mutex;
  Spare pages[2];
  int count = 0;
};

SparePages& Spares() {
  static auto* spares = new SparePages{};  // never freed, see above
  return *spares;
}

std::uint8_t* TakeSpare(std::size_t size) {
  SparePages& spares = Spares();
  const std::lock_guard<std::mutex> lock(spares.mutex);
  for (int i = 0; i < spares.count; ++i) {
    if (spares.pages[i].size != size) continue;
    std::uint8_t* bytes = spares.pages[i].bytes;
    spares.pages[i] = spares.pages[--spares.count];
    return bytes;
  }
  return nullptr;
}

bool KeepSpare(std::uint8_t* bytes, std::size_t size) {
  SparePages& spares = Spares();
  const std::lock_guard<std::mutex> lock(spares.mutex);
  if (spares.count == 2) return false;
  spares.pages[spares.count++] = {bytes, size};
  return true;
}

}  // namespace

Framebuffer::PageBytes Framebuffer::NewPage(std::size_t size) {
  if (std::uint8_t* spare = TakeSpare(size)) {
    std::memset(spare, 0, size);
    return PageBytes(spare, PageMemory{size});
  }
  // Populated at once: what a zero-filled allocation would touch anyway, in one call.
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  return PageBytes(static_cast<std::uint8_t*>(bytes), PageMemory{size});
}

void Framebuffer::PageMemory::operator()(std::uint8_t* bytes) const {
  if (!KeepSpare(bytes, size)) ::munmap(bytes, size);
}

}  // namespace pentoro
