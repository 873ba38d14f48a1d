// The web build's graphics pages come zeroed from calloc. (The native build maps them,
// platform/devices/PageMemory.cpp.)
#include <cstdlib>
#include <new>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

Framebuffer::PageBytes Framebuffer::NewPage(std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (!bytes) throw std::bad_alloc();
  return PageBytes(bytes, PageMemory{size});
}

void Framebuffer::PageMemory::operator()(std::uint8_t* bytes) const { std::free(bytes); }

}  // namespace pentoro
