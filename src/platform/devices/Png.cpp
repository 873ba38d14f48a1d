// Screenshots of the shown page, 8-bit RGB at the mode's own resolution.
#include <png.h>

#include <string_view>

#include "platform/devices/Framebuffer.h"
#include "platform/host/OutputFile.h"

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
  // Made in memory and written by the program itself: libpng's file writer removes the file
  // when writing fails, which must never happen to a device or a file that is not ours to
  // remove, and it would wait on a FIFO or a full pipe for ever.
  png_alloc_size_t size = 0;
  bool ok = png_image_write_get_memory_size(image, size, 0, bytes.data(), 0, nullptr) != 0;
  std::vector<png_byte> png(ok ? size : 0);
  ok = ok && png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), 0, nullptr) != 0;
  if (!ok) error = "cannot write " + path + ": " + image.message;
  png_image_free(&image);
  if (!ok) return false;
  return WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), size),
                         error);
}

}  // namespace pentoro
