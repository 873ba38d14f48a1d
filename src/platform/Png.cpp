// Screenshots of the shown page, 8-bit RGB at the mode's own resolution.
#include <png.h>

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
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr);
  if (!ok) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace pentoro
