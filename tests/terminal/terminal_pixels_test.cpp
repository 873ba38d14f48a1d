// The pixel modes on a pseudo-terminal of the test's own that reports its cell size: the
// sixel and kitty output decoded back to pixels (sixel by libsixel-bin's sixel2png) and
// compared with the headless picture scaled the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../scenario/Harness.h"
#include "Pty.h"
#include "Tmux.h"
#include "platform/terminal/TerminalLayout.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 100, kRows = 40, kCellW = 8, kCellH = 16;

// The terminal's screen in pixels, as images placed at cells paint it.
struct Canvas {
  int width = kColumns * kCellW, height = kRows * kCellH;
  std::vector<std::uint32_t> rgb = std::vector<std::uint32_t>(
      static_cast<std::size_t>(kColumns * kCellW * kRows * kCellH), 0xFFFFFFFF);
  void Paste(const scenario::Picture& p, int column, int row) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int cx = column * kCellW + x, cy = row * kCellH + y;
        if (cx < width && cy < height) rgb[static_cast<std::size_t>(cy * width + cx)] = p.At(x, y);
      }
  }
};

// Images in `out`: each one written right after a cursor position ("\x1b[ROW;COLH"), from
// `begin` (the introducer) to the string terminator.
struct Placed {
  int column, row;
  std::string image;
};
std::vector<Placed> Images(const std::string& out, const std::string& begin) {
  std::vector<Placed> images;
  for (std::size_t at = out.find(begin); at != std::string::npos; at = out.find(begin, at + 1)) {
    const std::size_t cup = out.rfind("\x1b[", at - 1);
    int row = 0, column = 0;
    if (cup == std::string::npos ||
        std::sscanf(out.c_str() + cup, "\x1b[%d;%dH", &row, &column) != 2)
      continue;
    std::size_t end = at;
    // A kitty image is a run of chunks, each ended by ESC backslash; the last has m=0 or none.
    for (;;) {
      end = out.find("\x1b\\", end);
      if (end == std::string::npos) return images;
      end += 2;
      if (!begin.starts_with("\x1b_G") || out.compare(end, 4, "\x1b_Gm") != 0) break;
    }
    images.push_back({column - 1, row - 1, out.substr(at, end - at)});
    at = end - 1;
  }
  return images;
}

std::string Base64Decode(const std::string& text) {
  std::string out;
  int value = 0, bits = 0;
  for (char c : text) {
    int d = -1;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+')
      d = 62;
    else if (c == '/')
      d = 63;
    if (d < 0) continue;
    value = (value << 6) | d, bits += 6;
    if (bits >= 8) out += static_cast<char>((value >> (bits - 8)) & 0xFF), bits -= 8;
  }
  return out;
}

// A kitty image of 32-bit RGBA pixels (f=32, s= width, v= height), its chunks concatenated.
scenario::Picture DecodeKitty(const std::string& image) {
  scenario::Picture p;
  const std::size_t s = image.find("s="), v = image.find("v=");
  if (s == std::string::npos || v == std::string::npos) return p;
  p.width = std::atoi(image.c_str() + s + 2);
  p.height = std::atoi(image.c_str() + v + 2);
  std::string bytes;  // each chunk is whole base64 of its own
  for (std::size_t at = image.find("\x1b_G"); at != std::string::npos;
       at = image.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = image.find(';', at), end = image.find("\x1b\\", at);
    if (semicolon != std::string::npos && semicolon < end)
      bytes += Base64Decode(image.substr(semicolon + 1, end - semicolon - 1));
  }
  if (bytes.size() < static_cast<std::size_t>(p.width * p.height * 4)) return {};
  for (int i = 0; i < p.width * p.height; ++i) {
    const auto b = [&](int k) { return static_cast<unsigned char>(bytes[i * 4 + k]); };
    p.rgb.push_back(static_cast<std::uint32_t>(b(0) << 16 | b(1) << 8 | b(2)));
  }
  return p;
}

class PixelModes : public testing::Test {
 protected:
  // The headless start board, scaled by nearest neighbour to the picture's pixels.
  scenario::Picture Expected(const pentoro::TerminalLayout& layout) {
    const std::string png = (dir_ / "headless.png").string();
    const std::string command = "cd " + tmuxtest::Quote(dir_.string()) + " && " +
                                tmuxtest::Quote(PENTORO_BINARY) +
                                " --headless --seed 1 --keys '<wait 1>' --screenshot " + png;
    EXPECT_EQ(tmuxtest::Run(command).first, 0);
    const scenario::Picture mode = scenario::ReadPng(png);
    scenario::Picture scaled;
    scaled.width = layout.Width() * layout.CellWidth();
    scaled.height = layout.Height() * layout.CellHeight();
    for (int y = 0; y < scaled.height; ++y)
      for (int x = 0; x < scaled.width; ++x)
        scaled.rgb.push_back(
            mode.At(static_cast<int>((2LL * x + 1) * mode.width / (2LL * scaled.width)),
                    static_cast<int>((2LL * y + 1) * mode.height / (2LL * scaled.height))));
    return scaled;
  }

  // Pixels of the picture that differ from `expected` by more than `tolerance` in a channel.
  static int Differing(const Canvas& shown, const pentoro::TerminalLayout& layout,
                       const scenario::Picture& expected, int tolerance) {
    int differing = 0;
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x) {
        const std::uint32_t a = shown.rgb[static_cast<std::size_t>(
            (layout.Top() * kCellH + y) * shown.width + layout.Left() * kCellW + x)];
        const std::uint32_t b = expected.At(x, y);
        for (int shift : {16, 8, 0})
          if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                       static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            ++differing;
            break;
          }
      }
    return differing;
  }

  std::string StartBoard(const char* mode) {
    ptytest::PtyGame game({PENTORO_BINARY, mode, "--seed", "1"}, {}, dir_.string(), kColumns, kRows,
                          kColumns * kCellW, kRows * kCellH);
    EXPECT_TRUE(game.Started());
    return game.ReadUntilQuiet(1.5, 30);
  }

  testing_support::ScratchDir scratch_{"pentoro-pixels"};
  const fs::path dir_ = scratch_.Path();
};

const pentoro::TerminalLayout kLayout(pentoro::TerminalSize{kColumns, kRows, kColumns* kCellW,
                                                            kRows* kCellH},
                                      1);

TEST_F(PixelModes, SixelDecodesToTheHeadlessPicture) {
  if (tmuxtest::Run("command -v sixel2png").first != 0) GTEST_SKIP() << "no sixel2png";
  const std::string out = StartBoard("--terminal=sixel");
  const std::vector<Placed> images = Images(out, "\x1bP");
  ASSERT_FALSE(images.empty());
  Canvas shown;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const fs::path six = dir_ / ("strip" + std::to_string(i) + ".six");
    const fs::path png = dir_ / ("strip" + std::to_string(i) + ".png");
    std::ofstream(six, std::ios::binary) << images[i].image;
    ASSERT_EQ(tmuxtest::Run("sixel2png -i " + six.string() + " -o " + png.string()).first, 0);
    shown.Paste(scenario::ReadPng(png), images[i].column, images[i].row);
  }
  EXPECT_EQ(kLayout.CellWidth(), kCellW);
  const scenario::Picture expected = Expected(kLayout);
  // Sixel colours are whole percents: 170 comes back as 171 at best.
  const int differing = Differing(shown, kLayout, expected, 8);
  RecordProperty("sixel_pixels_off", differing);
  EXPECT_LT(differing, expected.width * expected.height / 200)
      << differing << " of " << expected.width * expected.height;
}

TEST_F(PixelModes, KittyDecodesToTheHeadlessPicture) {
  const std::string out = StartBoard("--terminal=kitty");
  const std::vector<Placed> images = Images(out, "\x1b_Ga=T");
  ASSERT_FALSE(images.empty());
  Canvas shown;
  for (const Placed& image : images) {
    const scenario::Picture p = DecodeKitty(image.image);
    ASSERT_GT(p.width, 0);
    shown.Paste(p, image.column, image.row);
  }
  const scenario::Picture expected = Expected(kLayout);
  EXPECT_EQ(Differing(shown, kLayout, expected, 0), 0);
}

}  // namespace
