// The code page 437 character tables the emulated adapter draws text with. They are read at
// run time from the ROM image of Debian's vgabios package, so the font data stays outside the
// binary; the two tables are checked against the checksums of known-good images.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pentoro {

// Where the ROM image is looked for unless PENTORO_FONT_ROM names another file.
inline constexpr const char* kDefaultFontRom = "/usr/share/vgabios/vgabios.stdvga.bin";
inline constexpr std::size_t kFont8x8Offset = 0xF78;
inline constexpr std::size_t kFont8x14Offset = kFont8x8Offset + 256 * 8;
// The largest file read as a ROM image (the package's is 32 KiB).
inline constexpr std::uint64_t kMaxFontRomBytes = 1u << 20;

class Fonts {
 public:
  // Reads both tables from `rom_path`. On failure returns nothing and puts a one-line reason,
  // naming the vgabios package, into `error`.
  static std::optional<Fonts> Load(const std::string& rom_path, std::string& error);
  // The path Load should use: PENTORO_FONT_ROM if set, else the package's image.
  static std::string RomPath();
  // The tables the program draws with: read from the ROM image at RomPath() (FontsInstalled.cpp);
  // the web build links tables built into the module instead.
  static std::optional<Fonts> LoadDefault(std::string& error);
  // Both tables from memory (256 x 8 and 256 x 14 bytes), checked against the known checksums;
  // `source` names where they came from in the `error`.
  static std::optional<Fonts> FromTables(const std::uint8_t* table8x8,
                                         const std::uint8_t* table8x14, const std::string& source,
                                         std::string& error);

  // Row bytes of one glyph, top row first, bit 7 the leftmost pixel.
  const std::uint8_t* Glyph8x8(std::uint8_t code) const { return &table8x8_[code * 8u]; }
  const std::uint8_t* Glyph8x14(std::uint8_t code) const { return &table8x14_[code * 14u]; }

  // The codes whose glyph has exactly these rows (8 bytes: the 8x8 table, 14: the 8x14 one),
  // lowest first; null when no glyph has. Reading a cell's pixels back as text asks this.
  const std::vector<std::uint8_t>* CodesDrawnAs(const std::string& rows) const;

  static std::uint64_t Checksum(const std::uint8_t* data, std::size_t size);  // FNV-1a 64

 private:
  std::array<std::uint8_t, 256 * 8> table8x8_{};
  std::array<std::uint8_t, 256 * 14> table8x14_{};
  // Glyph rows to the codes drawn with them, both tables in one (their keys differ in length).
  // Built once with the tables, so that every screen drawn with them shares it.
  std::unordered_map<std::string, std::vector<std::uint8_t>> codes_by_rows_;
};

}  // namespace pentoro
