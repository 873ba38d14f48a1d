// The web build has no PNG library: its headless screenshots fail with a message. (The page
// never runs headless; the PNG writer of the native build is platform/devices/Png.cpp.)
#include "platform/devices/Framebuffer.h"

namespace pentoro {

bool Framebuffer::WritePng(const std::string& path, std::string& error) const {
  error = "cannot write " + path + ": the web build writes no PNG files";
  return false;
}

}  // namespace pentoro
