/*
 * Turns a PNG from a file or from memory into packed pixels through libpng's simplified reader.
 * Both entry points begin the read from their own source and share Finish for the rest; a failure
 * at either step gives a picture of width 0.
 */
#include "support/Png.h"

#include <png.h>

namespace testing_support {

namespace {

// Finishes reading `image`, begun by one of libpng's simplified readers.
Picture Finish(png_image& image) {
  Picture picture;
  // The format must be set before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel here,
  // with rows packed without gaps, so byte 3 * i starts pixel i.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < picture.rgb.size(); ++i)
    picture.rgb[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) |
                     bytes[3 * i + 2];
  return picture;
}

}  // namespace

Picture ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  return Finish(image);
}

Picture DecodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  return Finish(image);
}

}  // namespace testing_support
