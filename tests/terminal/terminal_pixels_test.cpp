// The pixel modes on a pseudo-terminal of the test's own that reports its cell size: what the
// game writes is painted the way the terminal would (sixel decoded by libsixel-bin's sixel2png,
// kitty and iTerm2 images decoded from their base64 payloads) and compared with the headless
// picture scaled the same way. Cell sizes whose pictures are no whole number of 4-byte words a
// row are among them (7, 9 and 10 pixels wide).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/TerminalLayout.h"
#include "scenario/Harness.h"
#include "support/Png.h"
#include "support/Pty.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace {

namespace fs = std::filesystem;

// A picture 81 cells wide: at 7, 9 and 10 pixels a cell its rows are no whole number of
// 4-byte words.
constexpr int kColumns = 81, kRows = 40;

struct CellSize {
  int width, height;
};

// The terminal's screen in pixels, as images placed at cells paint it.
struct Canvas {
  Canvas(CellSize cell) : cell(cell) {}
  CellSize cell;
  int width = kColumns * cell.width, height = kRows * cell.height;
  std::vector<std::uint32_t> rgb =
      std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFFFFFFFF);
  void Paste(const scenario::Picture& p, int column, int row) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int cx = column * cell.width + x, cy = row * cell.height + y;
        if (cx < width && cy < height) rgb[static_cast<std::size_t>(cy * width + cx)] = p.At(x, y);
      }
  }
};

// Images in `out`: each one written right after a cursor position ("\x1b[ROW;COLH"), from
// `begin` (the introducer) to the string terminator (ESC backslash, or BEL for iTerm2).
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
    if (begin.starts_with("\x1b]")) {
      end = out.find('\a', at);
      if (end == std::string::npos) return images;
      ++end;
    } else {
      // A kitty image is a run of chunks, each ended by ESC backslash; the last has m=0 or none.
      for (;;) {
        end = out.find("\x1b\\", end);
        if (end == std::string::npos) return images;
        end += 2;
        if (!begin.starts_with("\x1b_G") || out.compare(end, 4, "\x1b_Gm") != 0) break;
      }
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

// The value of key `key` in a comma- or semicolon-separated list of key=value, or -1.
int Key(const std::string& keys, const std::string& key) {
  for (std::size_t at = 0; at < keys.size();) {
    const std::size_t end = keys.find_first_of(",;", at);
    const std::string item = keys.substr(at, end == std::string::npos ? end : end - at);
    if (item.starts_with(key + "=")) return std::atoi(item.c_str() + key.size() + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return -1;
}

// A kitty image: its control keys (of the first chunk) and its pixels, as 32-bit RGBA (f=32,
// s= width, v= height) or a PNG file (f=100), its chunks concatenated.
struct KittyImage {
  std::string keys;
  scenario::Picture picture;
};
KittyImage DecodeKitty(const std::string& image) {
  KittyImage k;
  const std::size_t semicolon = image.find(';');
  k.keys = image.substr(3, std::min(semicolon, image.find("\x1b\\")) - 3);
  std::string bytes;  // each chunk is whole base64 of its own
  for (std::size_t at = image.find("\x1b_G"); at != std::string::npos;
       at = image.find("\x1b_G", at + 1)) {
    const std::size_t data = image.find(';', at), end = image.find("\x1b\\", at);
    if (data != std::string::npos && data < end)
      bytes += Base64Decode(image.substr(data + 1, end - data - 1));
  }
  if (Key(k.keys, "f") == 100) {
    k.picture = testing_support::DecodePng(bytes);
    return k;
  }
  scenario::Picture& p = k.picture;
  p.width = Key(k.keys, "s");
  p.height = Key(k.keys, "v");
  if (p.width <= 0 || p.height <= 0 ||
      bytes.size() < static_cast<std::size_t>(p.width * p.height * 4)) {
    p = {};
    return k;
  }
  for (int i = 0; i < p.width * p.height; ++i) {
    const auto b = [&](int n) { return static_cast<unsigned char>(bytes[i * 4 + n]); };
    p.rgb.push_back(static_cast<std::uint32_t>(b(0) << 16 | b(1) << 8 | b(2)));
  }
  return k;
}

// What a kitty terminal shows after `out`: each image placed (a=T) or deleted (a=d: all
// placements, by image id with d=I/d=i, or those over a cell with d=p/d=P) in turn. Placements are
// checked to cover exactly c x r cells with pixels of that size, and the ones left never to overlap
// (their order on the screen is the terminal's choice).
struct KittyScreen {
  struct Shown {
    int column, row, columns, rows;
    scenario::Picture picture;
  };
  std::map<long, Shown> shown;  // by image id; images without one get ids below 0
  void Run(const std::string& out, CellSize cell) {
    long anonymous = 0;
    for (const Placed& image : Images(out, "\x1b_G")) {
      if (image.image.starts_with("\x1b_Gm")) continue;
      const KittyImage k = DecodeKitty(image.image);
      const std::string action = k.keys.substr(0, 3);
      const long id = Key(k.keys, "i");
      if (action == "a=d") {
        const std::size_t d = k.keys.find("d=", 3);
        const char what = d == std::string::npos ? 'a' : k.keys[d + 2];
        if (what == 'a' || what == 'A')
          shown.clear();
        else if (what == 'i' || what == 'I')
          shown.erase(id);
        else if (what == 'p' || what == 'P')  // every placement over cell x, y (1-based)
          std::erase_if(shown, [&](const auto& entry) {
            const Shown& s = entry.second;
            const int x = Key(k.keys, "x") - 1, y = Key(k.keys, "y") - 1;
            return x >= s.column && x < s.column + s.columns && y >= s.row && y < s.row + s.rows;
          });
        else
          ADD_FAILURE() << "unexpected delete " << k.keys;
        continue;
      }
      ASSERT_EQ(action, "a=T") << image.image.substr(0, 80);
      ASSERT_GT(k.picture.width, 0) << "undecodable image " << k.keys;
      const int columns = Key(k.keys, "c"), rows = Key(k.keys, "r");
      EXPECT_EQ(k.picture.width, columns * cell.width) << k.keys;
      EXPECT_EQ(k.picture.height, rows * cell.height) << k.keys;
      shown[id > 0 ? id : --anonymous] = {image.column, image.row, columns, rows, k.picture};
    }
  }
  void Paint(Canvas& canvas) const {
    std::vector<long> by_cell(static_cast<std::size_t>(kColumns * kRows), 0);
    for (const auto& [id, s] : shown) {
      for (int y = s.row; y < s.row + s.rows; ++y)
        for (int x = s.column; x < s.column + s.columns; ++x) {
          long& owner = by_cell[static_cast<std::size_t>(y * kColumns + x)];
          EXPECT_EQ(owner, 0) << "images " << owner << " and " << id << " overlap at " << x << ","
                              << y;
          owner = id;
        }
      canvas.Paste(s.picture, s.column, s.row);
    }
  }
};

// What an iTerm2 terminal shows after `out`: each inline PNG file painted over its cells.
void PaintIterm(const std::string& out, CellSize cell, Canvas& canvas) {
  for (const Placed& image : Images(out, "\x1b]1337;File=")) {
    const std::size_t colon = image.image.find(':');
    ASSERT_NE(colon, std::string::npos);
    const std::string keys = image.image.substr(13, colon - 13);
    const scenario::Picture p =
        testing_support::DecodePng(Base64Decode(image.image.substr(colon + 1)));
    ASSERT_GT(p.width, 0) << "undecodable image " << keys;
    EXPECT_EQ(p.width, Key(keys, "width") * cell.width) << keys;
    EXPECT_EQ(p.height, Key(keys, "height") * cell.height) << keys;
    canvas.Paste(p, image.column, image.row);
  }
}

struct Case {
  const char* mode;
  CellSize cell;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.mode << " with " << c.cell.width << "x" << c.cell.height << " cells";
}

std::string Name(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.mode) + "_" + std::to_string(info.param.cell.width) + "x" +
         std::to_string(info.param.cell.height);
}

class PixelModes : public testing::TestWithParam<Case> {
 protected:
  CellSize Cell() const { return GetParam().cell; }
  pentoro::TerminalLayout Layout() const {
    return pentoro::TerminalLayout(
        pentoro::TerminalSize{kColumns, kRows, kColumns * Cell().width, kRows * Cell().height}, 1);
  }

  // The headless board after `args` (a script among them), scaled by nearest neighbour to
  // the picture's pixels.
  scenario::Picture Expected(const std::string& args) {
    const pentoro::TerminalLayout layout = Layout();
    const std::string png = (dir_ / "headless.png").string();
    const std::string command = "cd " + tmuxtest::Quote(dir_.string()) + " && " +
                                tmuxtest::Quote(PENTORO_BINARY) + " --headless " + args +
                                " --screenshot " + png;
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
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

  // The headless replay of what Play recorded, once the last key's pictures are all drawn.
  scenario::Picture Replayed() {
    std::ifstream err(dir_ / "stderr.txt");
    const std::string said((std::istreambuf_iterator<char>(err)), {});
    const std::size_t date = said.find("--date ");
    EXPECT_NE(date, std::string::npos) << said;
    if (date == std::string::npos) return {};
    std::ofstream(dir_ / "game.rec", std::ios::app) << "<wait 5>";
    return Expected("--replay " + said.substr(date, 17) + " --script game.rec");
  }

  // Pixels of the picture that differ from `expected` by more than `tolerance` in a channel.
  int Differing(const Canvas& shown, const scenario::Picture& expected, int tolerance) const {
    const pentoro::TerminalLayout layout = Layout();
    int differing = 0;
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x) {
        const std::uint32_t a = shown.rgb[static_cast<std::size_t>(
            (layout.Top() * Cell().height + y) * shown.width + layout.Left() * Cell().width + x)];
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

  // Everything the game writes for its start board and then for each of `keys` in turn.
  std::string Play(const std::vector<std::string>& keys) {
    const std::string mode = std::string("--terminal=") + GetParam().mode;
    ptytest::PtyGame game({PENTORO_BINARY, mode, "--seed", "1", "--record", "game.rec"}, {},
                          dir_.string(), kColumns, kRows, kColumns * Cell().width,
                          kRows * Cell().height);
    EXPECT_TRUE(game.Started());
    game.ReadUntilQuiet(1.5, 30);
    for (const std::string& k : keys) {
      game.Send(k);
      game.ReadUntilQuiet(1.5, 30);
    }
    return game.Output();
  }

  // The terminal's screen after `out`, as a terminal of the test's mode paints it.
  Canvas Shown(const std::string& out) {
    Canvas shown(Cell());
    const std::string mode = GetParam().mode;
    if (mode == "kitty") {
      KittyScreen screen;
      screen.Run(out, Cell());
      EXPECT_FALSE(screen.shown.empty());
      screen.Paint(shown);
    } else if (mode == "iterm") {
      PaintIterm(out, Cell(), shown);
    } else {
      const std::vector<Placed> images = Images(out, "\x1bP");
      EXPECT_FALSE(images.empty());
      for (std::size_t i = 0; i < images.size(); ++i) {
        const fs::path six = dir_ / ("strip" + std::to_string(i) + ".six");
        const fs::path png = dir_ / ("strip" + std::to_string(i) + ".png");
        std::ofstream(six, std::ios::binary) << images[i].image;
        EXPECT_EQ(tmuxtest::Run("sixel2png -i " + six.string() + " -o " + png.string()).first, 0);
        shown.Paste(scenario::ReadPng(png), images[i].column, images[i].row);
      }
    }
    return shown;
  }

  // Sixel colours are whole percents: 170 comes back as 171 at best. The other modes are
  // exact.
  void ExpectShown(const Canvas& shown, const scenario::Picture& expected) {
    const bool sixel = std::string(GetParam().mode) == "sixel";
    const int differing = Differing(shown, expected, sixel ? 8 : 0);
    EXPECT_LE(differing, sixel ? expected.width * expected.height / 200 : 0)
        << differing << " of " << expected.width * expected.height << " pixels differ";
  }

  void SetUp() override {
    if (std::string(GetParam().mode) == "sixel" && tmuxtest::Run("command -v sixel2png").first != 0)
      GTEST_SKIP() << "no sixel2png";
  }

  testing_support::ScratchDir scratch_{"pentoro-pixels"};
  const fs::path dir_ = scratch_.Path();
};

TEST_P(PixelModes, StartBoardDecodesToTheHeadlessPicture) {
  const std::string out = Play({});
  EXPECT_EQ(Layout().CellWidth(), Cell().width);
  ExpectShown(Shown(out), Expected("--seed 1 --keys '<wait 1>'"));
}

// Only what changed is written again, and what the terminal then shows is the board after
// the roll (the dice as recorded, drawn again by the headless replay).
TEST_P(PixelModes, RolledBoardDecodesToTheHeadlessPicture) {
  const std::string out = Play({"1", "A", "n", "n", "\r", "n", "R"});
  ExpectShown(Shown(out), Replayed());
}

INSTANTIATE_TEST_SUITE_P(CellSizes, PixelModes,
                         testing::ValuesIn(std::vector<Case>{{"sixel", {8, 16}},
                                                             {"sixel", {7, 14}},
                                                             {"sixel", {9, 18}},
                                                             {"sixel", {9, 19}},
                                                             {"sixel", {10, 20}},
                                                             {"kitty", {8, 16}},
                                                             {"kitty", {7, 14}},
                                                             {"kitty", {9, 18}},
                                                             {"kitty", {9, 19}},
                                                             {"kitty", {10, 20}},
                                                             {"iterm", {8, 16}},
                                                             {"iterm", {7, 14}},
                                                             {"iterm", {9, 18}},
                                                             {"iterm", {9, 19}},
                                                             {"iterm", {10, 20}}}),
                         Name);

}  // namespace
