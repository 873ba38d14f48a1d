// Reading the character tables out of the vgabios ROM image.
#include "platform/devices/Fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pentoro {
namespace {

struct KnownTables {
  std::uint64_t font8x8;
  std::uint64_t font8x14;
};

// Checksums of the two tables in the images that are known to carry the right glyphs.
constexpr KnownTables kKnownTables[] = {
    {0xd9dbbc3df2c7b6b6ull, 0x6496a654283abdd1ull},  // Debian vgabios 0.8a+ds-2
};

constexpr const char* kInstallHint = ": install the Debian package vgabios";

// What to do about a file that is not the font ROM: the package's image is installed with its
// package; any other file was named by PENTORO_FONT_ROM, and the package would not help.
std::string Hint(const std::string& rom_path) {
  if (rom_path == kDefaultFontRom) return kInstallHint;
  return " (the file PENTORO_FONT_ROM names; unset it to read " + std::string(kDefaultFontRom) +
         ")";
}

}  // namespace

std::string Fonts::RomPath() {
  const char* path = std::getenv("PENTORO_FONT_ROM");
  return path != nullptr && *path != '\0' ? path : kDefaultFontRom;
}

std::uint64_t Fonts::Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::optional<Fonts> Fonts::Load(const std::string& rom_path, std::string& error) {
  std::vector<char> rom;
  std::string problem;
  // A regular file of a bounded size only: a device or a huge file in its place must not hang
  // the start or fill the memory.
  const std::string hint = Hint(rom_path);
  const int fd = ::open(rom_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    problem = "cannot read the font ROM " + rom_path + ": " + std::strerror(errno) + hint;
  } else if (!S_ISREG(st.st_mode)) {
    problem = "the font ROM " + rom_path + " is not a regular file" + hint;
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFontRomBytes) {
    problem = "the font ROM " + rom_path + " is larger than 1 MiB, so not a font ROM" + hint;
  } else {
    rom.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < rom.size()) {
      const ssize_t n = ::read(fd, rom.data() + done, rom.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    rom.resize(done);
    if (rom.empty()) problem = "the font ROM " + rom_path + " is empty, so not a font ROM" + hint;
  }
  if (fd >= 0) ::close(fd);
  if (!problem.empty()) {
    error = problem;
    return std::nullopt;
  }
  const std::size_t end = kFont8x14Offset + 256 * 14;
  if (rom.size() < end) {
    error = "the font ROM " + rom_path +
            " is too short to hold the character tables, so not a font ROM" + hint;
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rom.data());
  auto fonts = FromTables(bytes + kFont8x8Offset, bytes + kFont8x14Offset,
                          "the font ROM " + rom_path, error);
  if (!fonts && rom_path != kDefaultFontRom) {
    error = "the font ROM " + rom_path +
            " does not hold the expected character tables, so it is not a font ROM" + hint;
  }
  return fonts;
}

std::optional<Fonts> Fonts::FromTables(const std::uint8_t* table8x8, const std::uint8_t* table8x14,
                                       const std::string& source, std::string& error) {
  Fonts fonts;
  std::memcpy(fonts.table8x8_.data(), table8x8, fonts.table8x8_.size());
  std::memcpy(fonts.table8x14_.data(), table8x14, fonts.table8x14_.size());

  const std::uint64_t sum8 = Checksum(fonts.table8x8_.data(), fonts.table8x8_.size());
  const std::uint64_t sum14 = Checksum(fonts.table8x14_.data(), fonts.table8x14_.size());
  for (const KnownTables& known : kKnownTables) {
    if (known.font8x8 != sum8 || known.font8x14 != sum14) continue;
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      fonts.codes_by_rows_[std::string(reinterpret_cast<const char*>(fonts.Glyph8x8(c)), 8)]
          .push_back(c);
      fonts.codes_by_rows_[std::string(reinterpret_cast<const char*>(fonts.Glyph8x14(c)), 14)]
          .push_back(c);
    }
    return fonts;
  }
  error = source + " does not hold the expected character tables" + kInstallHint;
  return std::nullopt;
}

const std::vector<std::uint8_t>* Fonts::CodesDrawnAs(const std::string& rows) const {
  const auto it = codes_by_rows_.find(rows);
  return it == codes_by_rows_.end() ? nullptr : &it->second;
}

}  // namespace pentoro
