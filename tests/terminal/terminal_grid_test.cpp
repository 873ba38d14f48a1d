// Symbol mode draws the adapter's text grid as terminal cells: at every usual terminal size
// the pane holds every character the headless text dump reads, where the grid puts it, and a
// click on a cell arrives at that cell's centre.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Tmux.h"
#include "platform/terminal/TerminalGrid.h"
#include "platform/terminal/TerminalLayout.h"
#include "support/ScratchDir.h"
#include "support/Utf8.h"

namespace {

namespace fs = std::filesystem;
using pentoro::TerminalGrid;
using pentoro::TerminalLayout;
using pentoro::TerminalSize;

// Lines of UTF-8 text split into characters.
std::vector<std::vector<std::string>> Characters(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(testing_support::Utf8Cells(line));
  return lines;
}

struct GridSize {
  int columns;
  int rows;
};

class TerminalGridTest : public testing::TestWithParam<GridSize> {
 protected:
  void SetUp() override {
    if (tmuxtest::Run("command -v tmux").first != 0) GTEST_SKIP() << "tmux is not installed";
    layout_ = TerminalLayout::TextGrid(TerminalSize{GetParam().columns, GetParam().rows, 0, 0},
                                       TerminalGrid::kColumns, TerminalGrid::kRows);
    // Detected, not forced: inside tmux without COLORTERM the game takes symbols.
    session_ = std::make_unique<tmuxtest::Session>(
        dir_,
        "env -u COLORTERM LANG=C.UTF-8 LC_ALL= SHELL=/bin/sh COMSPEC= " +
            tmuxtest::Quote(PENTORO_BINARY) + " --terminal --seed 1 2> stderr.txt",
        GetParam().columns, GetParam().rows);
    ASSERT_TRUE(session_->Started());
  }
  void TearDown() override { session_.reset(); }

  std::string HeadlessText(const std::string& keys) {
    const fs::path text = dir_ / "headless.txt";
    const std::string command = "mkdir -p " + tmuxtest::Quote(dir_.string()) + "/headless && cd " +
                                tmuxtest::Quote(dir_.string()) + "/headless && " +
                                tmuxtest::Quote(PENTORO_BINARY) + " --headless --seed 1 --keys " +
                                tmuxtest::Quote(keys) + " --dump-text " +
                                tmuxtest::Quote(text.string());
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
    return tmuxtest::ReadText(text);
  }

  // The first character of the dump's rows 1..24 (25 where the terminal has them) that the
  // pane does not show in the grid's cell for it; empty when all are there.
  std::string Missing(const std::string& dump) const {
    const auto pane = Characters(session_->CaptureText());
    const auto text = Characters(dump);
    for (int row = 0; row < layout_.Height() && row < static_cast<int>(text.size()); ++row) {
      const auto& line = text[static_cast<std::size_t>(row)];
      for (int column = 0; column < static_cast<int>(line.size()); ++column) {
        const std::string& c = line[static_cast<std::size_t>(column)];
        if (c == " ") continue;
        const auto r = static_cast<std::size_t>(layout_.Top() + row);
        const auto k = static_cast<std::size_t>(layout_.Left() + column);
        const std::string shown = r < pane.size() && k < pane[r].size() ? pane[r][k] : " ";
        if (shown != c)
          return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                 ": '" + c + "' shown as '" + shown + "'";
      }
    }
    return "";
  }

  // Waits until the pane shows every character of `keys`' dump; what was missing last.
  std::string WaitForText(const std::string& keys) {
    const std::string dump = HeadlessText(keys);
    EXPECT_NE(dump.find_first_not_of(" \n"), std::string::npos) << keys << ": text to look for";
    std::string missing;
    tmuxtest::WaitFor([&] { return (missing = Missing(dump)).empty(); }, 30);
    if (!missing.empty() && std::getenv("PENTORO_TEST_VERBOSE"))
      missing += "\n" + session_->CaptureText();
    return missing;
  }

  // A press and release of the left button on the terminal cell (0-based).
  void Click(int column, int row) const {
    std::string hex;
    for (const char* end : {"M", "m"}) {
      const std::string report =
          "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + end;
      for (unsigned char c : report) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x ", c);
        hex += byte;
      }
    }
    session_->Keys("-H " + hex);
  }

  testing_support::ScratchDir scratch_{"pentoro-grid"};
  const fs::path dir_ = scratch_.Path();
  std::unique_ptr<tmuxtest::Session> session_;
  TerminalLayout layout_{TerminalSize{}};
};

TEST_P(TerminalGridTest, EveryTextOfTheBoardHelpAndQuitQuestionIsInThePane) {
  EXPECT_EQ(WaitForText("<wait 6>"), "") << "the board at start-up";
  session_->Keys("F1");
  EXPECT_EQ(WaitForText("<wait 6><F1>"), "") << "the first help page";
  session_->Keys("Escape");
  EXPECT_EQ(WaitForText("<wait 6><F1><Esc>"), "") << "the second help page";
  session_->Keys("Tab");
  EXPECT_EQ(WaitForText("<wait 6><F1><Esc><Tab>"), "") << "the third help page";
  session_->Keys("Left");
  const std::string board = "<wait 6><F1><Esc><Tab><Left>";
  EXPECT_EQ(WaitForText(board), "") << "the board again";
  session_->Type("1Ann");
  EXPECT_EQ(WaitForText(board + "1Ann"), "");
  session_->Keys("Enter");
  session_->Type("n");
  const std::string turn = board + "1Ann<Enter>n";
  EXPECT_EQ(WaitForText(turn), "") << "the first turn";

  // The Quit button through the grid: its cell's centre is the mode pixel the headless game
  // is clicked at.
  const int column = layout_.Left() + 530 / 8, row = layout_.Top() + 300 / 14;
  int x = 0, y = 0;
  layout_.CellToMode(column, row, 640, 350, x, y);
  EXPECT_EQ(x, 530 / 8 * 8 + 4);
  EXPECT_EQ(y, 300 / 14 * 14 + 7);
  Click(column, row);
  EXPECT_EQ(WaitForText(turn + "<click " + std::to_string(x) + " " + std::to_string(y) + ">"), "")
      << "the quit question";
  Click(column, row);
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return session_->Exited(); }, 30));
  EXPECT_EQ(session_->Status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalGridTest,
                         testing::Values(GridSize{80, 24}, GridSize{80, 25}, GridSize{120, 40},
                                         GridSize{160, 50}),
                         [](const testing::TestParamInfo<GridSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
