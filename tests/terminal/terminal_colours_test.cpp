// The picture in the colours the terminal has, without COLORTERM: the palette's indexes in 256
// colours (tmux and screen types, a stock xterm), the 16 ANSI colours on the Linux console;
// a terminal that cannot move its cursor is refused, a locale without UTF-8 gets none.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/terminal/TerminalLayout.h"
#include "platform/terminal/TerminalPicture.h"
#include "scenario/Harness.h"
#include "support/Pty.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace {

namespace fs = std::filesystem;

// The board's 16 colours (0xRRGGBB) and where each one is in the palettes.
constexpr std::uint32_t kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The nearest of the 240 beyond the 16 the terminal sets: the 6x6x6 cube (0, 95, 135, 175,
// 215, 255) and the greys (8 + 10 n).
constexpr long k256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// ANSI: red, green, blue are bits 0, 1, 2 (the EGA's are 2, 1, 0), bright is 8 in both.
constexpr long k16[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

long PaletteIndex(std::uint32_t rgb, const long (&palette)[16]) {
  for (int i = 0; i < 16; ++i)
    if (kEga[i] == rgb) return 0x1000000 + palette[i];
  return -4;  // not a colour of the board
}

class TerminalColours : public testing::Test {
 protected:
  void SetUp() override {
    if (tmuxtest::Run("command -v tmux").first != 0) GTEST_SKIP() << "tmux is not installed";
  }

  // The start board, with its player-count reminder, as the headless game draws it.
  scenario::Picture Board() {
    const std::string command = "mkdir -p " + tmuxtest::Quote(dir_.string()) + "/headless && cd " +
                                tmuxtest::Quote(dir_.string()) + "/headless && " +
                                tmuxtest::Quote(PENTORO_BINARY) +
                                " --headless --seed 1 --keys '<wait 6>' --screenshot board.png";
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
    return scenario::ReadPng(dir_ / "headless" / "board.png");
  }

  // Cells of the picture whose part of the board is of one colour and that the pane shows in
  // another palette colour than that one's (the board's border, background and panels).
  // `grid`: the symbol mode's text grid, a terminal cell for each 8x14 cell of the board;
  // else the sextant picture's 4:3 layout, sampled as chafa samples it.
  static int Differing(const tmuxtest::Screen& pane, const scenario::Picture& board,
                       const long (&palette)[16], int columns, int rows, bool grid, int& uniform) {
    const pentoro::TerminalSize size{columns, rows, 0, 0};
    const pentoro::TerminalLayout layout =
        grid ? pentoro::TerminalLayout::TextGrid(size, 80, 25) : pentoro::TerminalLayout(size);
    const int kSamples = grid ? 1 : pentoro::TerminalPicture::kSamplesPerCell;
    const auto source = [](int i, int size, int to) {
      return static_cast<int>((2LL * i + 1) * size / (2LL * to));
    };
    int differing = 0;
    uniform = 0;
    for (int row = 0; row < layout.Height(); ++row) {
      for (int column = 0; column < layout.Width(); ++column) {
        const auto at = [&](int sx, int sy) {
          return board.At(source(sx, board.width, layout.Width() * kSamples),
                          source(sy, board.height, layout.Height() * kSamples));
        };
        std::uint32_t first = at(column * kSamples, row * kSamples);
        bool one = true;
        if (grid) {
          first = board.At(column * 8, row * 14);
          for (int y = row * 14; y < row * 14 + 14 && one; ++y)
            for (int x = column * 8; x < column * 8 + 8 && one; ++x) one = board.At(x, y) == first;
        }
        for (int sy = row * kSamples; sy < (row + 1) * kSamples && one && !grid; ++sy)
          for (int sx = column * kSamples; sx < (column + 1) * kSamples && one; ++sx)
            one = at(sx, sy) == first;
        if (!one) continue;
        ++uniform;
        const std::size_t r = static_cast<std::size_t>(layout.Top() + row);
        const std::size_t c = static_cast<std::size_t>(layout.Left() + column);
        const long shown = r < pane.size() && c < pane[r].size() ? pane[r][c].Solid() : -3;
        if (shown != PaletteIndex(first, palette)) ++differing;
      }
    }
    return differing;
  }

  testing_support::ScratchDir scratch_{"pentoro-colours"};
  const fs::path dir_ = scratch_.Path();
};

// Without TMUX in the environment (as over SSH from inside tmux): with it, tmux is known to
// take true colour and bring it to what the terminal outside has.
TEST_F(TerminalColours, TheBoardInThePalettesColoursWithoutColorterm) {
  const scenario::Picture board = Board();
  const struct {
    const char* term;
    const long (&palette)[16];
    int columns, rows;
  } cases[] = {
      {"screen", k256, 160, 50},  // tmux's and screen's own type
      {"screen-256color", k256, 120, 40},
      {"tmux-256color", k256, 160, 50},
      {"xterm", k256, 80, 25},  // a stock xterm
      {"linux", k16, 160, 50},  // the Linux console
      {"xterm-16color", k16, 80, 24},
  };
  for (const char* mode : {"symbols", "sextants"}) {
    const bool grid = std::string(mode) == "symbols";
    for (const auto& c : cases) {
      // A folder (and tmux server) for each: a socket just given up may not be free yet.
      const fs::path dir = dir_ / (std::string(mode) + "-" + c.term);
      fs::create_directories(dir);
      tmuxtest::Session session(
          dir,
          "env -u TMUX -u TERM_PROGRAM COLORTERM= TERM=" + std::string(c.term) + " " +
              tmuxtest::Quote(PENTORO_BINARY) + " --terminal=" + mode + " --seed 1 2> stderr.txt",
          c.columns, c.rows);
      ASSERT_TRUE(session.Started());
      int differing = -1, uniform = 0;
      tmuxtest::WaitFor(
          [&] {
            differing =
                Differing(session.Capture(), board, c.palette, c.columns, c.rows, grid, uniform);
            return differing == 0;
          },
          30);
      EXPECT_EQ(differing, 0) << mode << " " << c.term << ": of " << uniform << " one-colour cells";
      EXPECT_GT(uniform, 500) << mode << " " << c.term;
    }
  }
}

TEST(TerminalRefusal, ATerminalThatCannotMoveItsCursorGetsOneLineAndStatus2) {
  testing_support::ScratchDir scratch{"pentoro-dumb"};
  // (ncurses-base has no other terminfo entry without cursor addressing.)
  for (const char* term : {"TERM=dumb"}) {
    ptytest::PtyGame game({PENTORO_BINARY, "--terminal", "--seed", "1"},
                          {term, "COLORTERM=", "SDL_AUDIODRIVER=dummy"}, scratch.Path().string(),
                          80, 24);
    EXPECT_EQ(game.Wait(20), 2) << term;
    EXPECT_EQ(game.Output().find('\x1b'), std::string::npos) << term << ": nothing drawn";
    const std::string said = tmuxtest::ReadText(scratch.Path() / "stderr.txt");
    EXPECT_EQ(said, "pentoro: the terminal (" + std::string(term) +
                        ") cannot show the game: it cannot move its cursor\n");
  }
}

TEST(TerminalLocale, NoUtf8BytesWithoutAUtf8LocaleAndPaletteIndexesIn256Colours) {
  testing_support::ScratchDir scratch{"pentoro-locale"};
  const struct {
    const char* locale;
    bool utf8;
  } cases[] = {{"C", false}, {"C.UTF-8", true}};
  for (const auto& c : cases) {
    const std::string all = std::string("LC_ALL=") + c.locale;
    ptytest::PtyGame game({PENTORO_BINARY, "--terminal=symbols", "--seed", "1"},
                          {"TERM=xterm", "COLORTERM=", "TMUX=", "STY=",
                           "LANG=" + std::string(c.locale), all, "SDL_AUDIODRIVER=dummy"},
                          scratch.Path().string(), 160, 50);
    const std::string out = game.ReadUntilQuiet(2, 20);
    ASSERT_NE(out.find("\x1b[48;5;"), std::string::npos) << c.locale << ": a picture";
    const bool high = out.find_first_of(std::string("\x80\xC0\xE2", 3)) != std::string::npos;
    EXPECT_EQ(high, c.utf8) << c.locale;
    // Each 256-colour code names one of the palette's 240 colours beyond the first 16.
    const std::regex code("[34]8;5;(\\d+)");
    int codes = 0, wrong = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), code); it != std::sregex_iterator();
         ++it, ++codes) {
      const long index = std::stol((*it)[1]);
      if (index < 16 || index > 255) ++wrong;
    }
    EXPECT_GT(codes, 10) << c.locale;
    EXPECT_EQ(wrong, 0) << c.locale << ": of " << codes << " colour codes";
  }
}

}  // namespace
