/*
 * Checks how the 8x8 and 8x14 character tables are loaded and verified. Fonts::Load takes them
 * from a ROM image file and Fonts::FromTables from memory, and both must refuse tables that differ
 * by a single bit, with a message in error. The tests that need good data read the installed image
 * at kDefaultFontRom, so that file has to be present. The path lookup and the checksum are tested
 * on their own.
 */
#include "platform/devices/Fonts.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pentoro {
namespace {

namespace fs = std::filesystem;

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.Path(); }

  // The stream is a temporary, so it is flushed and closed at the end of its statement, before a
  // caller can load the returned path.
  std::string WriteFile(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  // A refusal must leave a message that names the file, mentions vgabios and stays on one line.
  static void ExpectRejected(const std::string& path) {
    std::string error;
    EXPECT_FALSE(Fonts::Load(path, error).has_value());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("vgabios"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }

  // GoogleTest builds a new fixture for each test, so no test sees files written by another.
  testing_support::ScratchDir scratch_{"fonts_test"};
  fs::path dir_;
};

TEST_F(FontsTest, LoadsTheInstalledTables) {
  std::string error;
  const auto fonts = Fonts::Load(kDefaultFontRom, error);
  ASSERT_TRUE(fonts.has_value()) << error;
  // 'A' in both tables: an apex on top, a bar across and open legs.
  const std::uint8_t a14[14] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6,
                                0xFE, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(fonts->Glyph8x14('A'), a14, 14));
  const std::uint8_t* a8 = fonts->Glyph8x8('A');
  EXPECT_EQ(a8[7], 0x00);
  EXPECT_NE(a8[3], 0x00);
  // The full block fills its cell; the blank is empty.
  for (int row = 0; row < 14; ++row) EXPECT_EQ(fonts->Glyph8x14(219)[row], 0xFF);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(fonts->Glyph8x8(' ')[row], 0x00);
}

// The web build's tables come from memory and go through the same check.
TEST_F(FontsTest, TablesFromMemoryAreCheckedLikeAFile) {
  std::ifstream in(kDefaultFontRom, std::ios::binary);
  std::vector<std::uint8_t> rom((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  // Stops the test before the table addresses are taken if the image is missing, which leaves rom
  // empty, or ends before 256 glyphs of 14 bytes.
  ASSERT_GT(rom.size(), kFont8x14Offset + 256 * 14u);
  std::string error;
  const auto fonts =
      Fonts::FromTables(&rom[kFont8x8Offset], &rom[kFont8x14Offset], "the tables", error);
  ASSERT_TRUE(fonts.has_value()) << error;
  // Glyphs lie in code order, 8 bytes each, so 'A' (65) starts 520 bytes into the table.
  EXPECT_EQ(0, std::memcmp(fonts->Glyph8x8('A'), &rom[kFont8x8Offset + 'A' * 8u], 8));

  rom[kFont8x8Offset + 'A' * 8u + 2] ^= 0x01;
  EXPECT_FALSE(Fonts::FromTables(&rom[kFont8x8Offset], &rom[kFont8x14Offset], "the tables", error));
  EXPECT_EQ(error.rfind("the tables does not hold the expected character tables", 0), 0u) << error;
  EXPECT_NE(error.find("vgabios"), std::string::npos) << error;
}

TEST_F(FontsTest, RejectsMissingShortAndUnknownFiles) {
  ExpectRejected((dir_ / "absent.bin").string());
  ExpectRejected(dir_.string());  // a directory where the file should be
  // Ends 100 bytes into the 8x14 table, inside its eighth glyph.
  ExpectRejected(WriteFile("short.bin", std::vector<char>(kFont8x14Offset + 100, 0)));
  ExpectRejected(WriteFile("zeros.bin", std::vector<char>(38400, 0)));

  // The right image with one glyph row changed is no longer a known one.
  std::ifstream in(kDefaultFontRom, std::ios::binary);
  std::vector<char> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(rom.size(), kFont8x14Offset + 'A' * 14u);
  // Flips the lowest bit in row 2 of 'A', turning 0x10 into 0x11, while the file keeps its full
  // length.
  rom[kFont8x14Offset + 'A' * 14u + 2] ^= 0x01;
  ExpectRejected(WriteFile("patched.bin", rom));
}

TEST_F(FontsTest, RomPathFollowsTheEnvironment) {
  const char* outer = std::getenv("PENTORO_FONT_ROM");
  // Copied before the variable changes, since setenv and unsetenv may invalidate the pointer from
  // getenv. Afterwards outer serves just to tell unset from empty, so that the right state is put
  // back. The checks in between are EXPECTs, so a failed one still reaches the restore.
  const std::string saved = outer != nullptr ? outer : "";
  ::unsetenv("PENTORO_FONT_ROM");
  EXPECT_EQ(Fonts::RomPath(), kDefaultFontRom);
  ::setenv("PENTORO_FONT_ROM", "/elsewhere/rom.bin", 1);
  EXPECT_EQ(Fonts::RomPath(), "/elsewhere/rom.bin");
  if (outer != nullptr) {
    ::setenv("PENTORO_FONT_ROM", saved.c_str(), 1);
  } else {
    ::unsetenv("PENTORO_FONT_ROM");
  }
}

TEST_F(FontsTest, ChecksumIsFnv1a64) {
  // With no bytes to hash, the result is the FNV-1a 64-bit offset basis, and the null pointer goes
  // with a length of 0.
  EXPECT_EQ(Fonts::Checksum(nullptr, 0), 0xcbf29ce484222325ull);
  const std::uint8_t a = 'a';
  EXPECT_EQ(Fonts::Checksum(&a, 1), 0xaf63dc4c8601ec8cull);
  const std::string foobar = "foobar";
  EXPECT_EQ(Fonts::Checksum(reinterpret_cast<const std::uint8_t*>(foobar.data()), foobar.size()),
            0x85944171f73967e8ull);
}

}  // namespace
}  // namespace pentoro
