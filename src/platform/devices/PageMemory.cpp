// The graphics pages' memory: an anonymous mapping of its own, zeroed by the system and
// populated in the same call. (The web build takes it from calloc,
// platform/web/standins/WebPageMemory.cpp.)
#include <sys/mman.h>

#include <new>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

Framebuffer::PageBytes Framebuffer::NewPage(std::size_t size) {
  // Populated at once: what a zero-filled allocation would touch anyway, in one call.
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  return PageBytes(static_cast<std::uint8_t*>(bytes), PageMemory{size});
}

void Framebuffer::PageMemory::operator()(std::uint8_t* bytes) const { ::munmap(bytes, size); }

}  // namespace pentoro
