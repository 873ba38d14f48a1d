// Screenshots of the shown page, 8-bit RGB at the mode's own resolution.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Framebuffer.h"

namespace pentoro {

bool Framebuffer::WritePng(const std::string& path, std::string& error) const {
  std::vector<std::uint32_t> rgb;
  RenderShown(rgb);
  std::vector<png_byte> bytes;
  bytes.reserve(rgb.size() * 3);
  for (std::uint32_t pixel : rgb) {
    bytes.push_back(static_cast<png_byte>(pixel >> 16));
    bytes.push_back(static_cast<png_byte>(pixel >> 8));
    bytes.push_back(static_cast<png_byte>(pixel));
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Width());
  image.height = static_cast<png_uint_32>(Height());
  image.format = PNG_FORMAT_RGB;
  // Written through a stream of our own: libpng's file writer removes the file when writing
  // fails, which must never happen to a device or a file that is not ours to remove.
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    error = "cannot write " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = png_image_write_to_stdio(&image, out, 0, bytes.data(), 0, nullptr) != 0;
  if (!ok) error = "cannot write " + path + ": " + image.message;
  png_image_free(&image);
  if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
    error = "cannot write " + path + " whole (" + std::strerror(errno) + ")";
    ok = false;
  }
  if (std::fclose(out) != 0 && ok) {
    error = "cannot write " + path + " whole (" + std::strerror(errno) + ")";
    ok = false;
  }
  return ok;
}

}  // namespace pentoro
