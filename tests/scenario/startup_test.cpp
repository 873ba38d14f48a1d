// The start-up board in every adapter: what it says, where, and what it looks like.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::ExpectProbes;
using scenario::Picture;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

// One board variant: the name handed to --adapter, the screen mode the trace must report for it,
// and the height in pixels its picture must have.
struct AdapterCase {
  const char* adapter;
  int mode;
  int height;
};

// The fixture holds no state of its own; it carries the parameter, and both tests start a program
// run of their own, so neither depends on the other having gone first.
class StartBoard : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(StartBoard, ShowsTitleCardLegendAndCountPrompt) {
  const Result run = RunPentoro("", {"--adapter", GetParam().adapter, "--seed", "1"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  // At takes a row, a column and a width, with rows and columns counted from 1. The blanks around
  // the title belong to the expected text, so a title shifted by one cell fails.
  EXPECT_EQ(run.At(1, 28, 16), "   PC-Pentoro   ");
  const struct {
    int row, column;
    const char* text;
  } kTexts[] = {
      {3, 6, " 1 = Aces   "},
      {4, 6, " 2 = Twos   "},
      {8, 6, " 6 = Sixes  "},
      {9, 6, " Upper total"},
      {10, 6, " Bonus      "},
      {11, 6, " Sub total  "},
      {3, 46, " Three of a kind"},
      {5, 46, " House          "},
      {8, 46, " Pentoro        "},
      {9, 46, " Chance         "},
      {11, 46, " Bonus Pentoro  "},
      {12, 46, " Lower total    "},
      {14, 46, " Grand total    "},
      {13, 6, "  Number of players ?  "},
      {22, 5, "Roll  "},
      {22, 15, "Score "},
      {22, 25, "# disc"},
      {22, 35, "Next  "},
      {22, 45, "Undo  "},
      {22, 55, "F1 ???"},
      {22, 65, "Quit  "},
  };
  // The expected text sets how many cells are read, so its blanks are compared too: " 1 = Aces   "
  // covers the twelve cells from column 6 to column 17.
  for (const auto& t : kTexts)
    EXPECT_EQ(run.At(t.row, t.column, std::string(t.text).size()), t.text)
        << "row " << t.row << " column " << t.column;
  // Nothing is printed below the frame.
  for (int row = 24; row <= 25; ++row) EXPECT_EQ(run.Row(row), std::string(80, ' '));

  // Both adapters give 640 pixels across; the height is what differs, 350 against 200.
  const Picture picture = ReadPng(run.File("out.png"));
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, GetParam().height);
  // The last mode event counts, as the board is drawn in the mode set last. Six characters hold
  // "mode " and one digit, as in "mode 9", so a case with a two-digit mode would need a longer
  // cut.
  EXPECT_EQ(run.Events("mode").back().substr(0, 6), "mode " + std::to_string(GetParam().mode));
}

TEST_P(StartBoard, MatchesGoldenPicture) {
  const Result run = RunPentoro("", {"--adapter", GetParam().adapter, "--seed", "1"});
  ASSERT_EQ(run.status, 0);
  // The picture's name is built from the adapter, for example start-ega.png, so a new adapter case
  // needs a golden picture under its own name.
  scenario::ExpectMatchesGolden(run.File("out.png"),
                                "start-" + std::string(GetParam().adapter) + ".png");
}

// The last argument names the cases after their adapter, so a failure reads ega or cga and not 0
// or 1. Googletest accepts only letters, digits and underscores there, which limits the adapter
// names usable here.
INSTANTIATE_TEST_SUITE_P(Adapters, StartBoard,
                         ::testing::Values(AdapterCase{"ega", 9, 350}, AdapterCase{"cga", 2, 200}),
                         [](const auto& info) { return std::string(info.param.adapter); });

constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kGreen = 0x00AA00, kGrey = 0xAAAAAA,
                        kDark = 0x555555, kCyan = 0x55FFFF, kWhite = 0xFFFFFF;

// Expected colours worked out from the board's coordinates, y unscaled in colour mode.
TEST(StartBoardPixels, ColourMode) {
  // No adapter is named here: the default is the 640 by 350 colour board, the one StartState finds
  // in screen mode 9.
  const Result run = RunPentoro("", {"--seed", "1"});
  const Picture p = ReadPng(run.File("out.png"));
  // Many probes sit in pairs on both sides of an edge, so a shape that is one pixel off fails. The
  // upper labels panel starts at (36,25): that point is cyan, while (35,25) and (36,24) still show
  // the dark background.
  ExpectProbes(p, {
                      {0, 0, kBlack, "outside the frame"},
                      {100, 3, kBlue, "top edge (1,1)-(639,6)"},
                      {3, 200, kBlue, "left edge (1,1)-(6,319)"},
                      {636, 200, kBlue, "right edge (633,1)-(639,319)"},
                      {210, 15, kBlue, "title panel (209,1)-(348,16) below its text"},
                      {300, 150, kDark, "upper background"},
                      {36, 25, kCyan, "upper labels panel, top-left corner"},
                      {35, 25, kDark, "left of the panel"},
                      {36, 24, kDark, "above the panel"},
                      {140, 156, kCyan, "upper labels panel, bottom-right corner"},
                      {141, 156, kDark, "right of the panel"},
                      {140, 157, kDark, "below the panel"},
                      {38, 30, kCyan, "panel inside, beside the text"},
                      {44, 35, kBlack, "text cell (3,6): its background is painted"},
                      {572, 197, kCyan, "grand total value panel corner"},
                      {37, 167, kCyan, "prompt box (36,166)-(228,183)"},
                      {50, 250, kGrey, "dice tray"},
                      {300, 220, kBlue, "band (1,218)-(639,222)"},
                      {102, 239, kWhite, "die 1 face (100,237)-(160,277)"},
                      {165, 280, kDark, "die 1 shadow (108,242)-(168,282)"},
                      {161, 239, kGrey, "beside the face, above the shadow"},
                      {120, 247, kDark, "pip of a six at (20,10)"},
                      {130, 257, kWhite, "a six has no middle pip"},
                      {29, 293, kGreen, "legend box (28,292)-(82,310)"},
                      {90, 301, kBlue, "legend band between the boxes"},
                      {300, 315, kDark, "bottom strip"},
                      {300, 330, kBlack, "below the frame"},
                  });
}

// The same points in two-colour mode, y times 4/7 rounded to the nearest pixel.
TEST(StartBoardPixels, TwoColourMode) {
  // The picture is 200 lines high where the colour one has 350, and 200/350 is 4/7. Only y
  // shrinks; x stays as in colour mode.
  const Result run = RunPentoro("", {"--seed", "1", "--adapter", "cga"});
  const Picture p = ReadPng(run.File("out.png"));
  ExpectProbes(p, {
                      {100, 2, kWhite, "top edge, y 1..3"},
                      {100, 4, kBlack, "below the top edge"},
                      {36, 14, kWhite, "panel corner (36, 25 -> 14)"},
                      {35, 14, kBlack, "left of the panel"},
                      {36, 13, kBlack, "above the panel"},
                      {140, 89, kWhite, "panel corner (140, 156 -> 89)"},
                      {140, 90, kBlack, "below the panel"},
                      {37, 95, kWhite, "prompt box top (166 -> 95)"},
                      {37, 105, kWhite, "prompt box bottom (183 -> 105)"},
                      {37, 106, kBlack, "below the prompt box"},
                      {50, 140, kBlack, "dice tray (grey is 0)"},
                      {300, 126, kWhite, "band (218..222 -> 125..127)"},
                      {102, 135, kWhite, "die face top (237 -> 135)"},
                      {102, 158, kWhite, "die face bottom (277 -> 158)"},
                      {102, 159, kBlack, "below the face"},
                      {120, 141, kBlack, "pip (247 -> 141)"},
                      {29, 167, kWhite, "legend box (292 -> 167)"},
                      {300, 182, kBlack, "bottom strip (1,300)-(639,319) is dark"},
                      {300, 190, kBlack, "below the frame"},
                  });
}

// The keys are empty, so the state is the one left at the count prompt. The loop checks what both
// adapters must share; the lines after it check what depends on the adapter or the mouse option.
TEST(StartState, HoldsTheStartValues) {
  const Result ega = RunPentoro("", {"--seed", "1"});
  const Result cga = RunPentoro("", {"--seed", "1", "--adapter", "cga", "--no-mouse"});
  for (const Result* run : {&ega, &cga}) {
    const auto& s = run->state;
    EXPECT_EQ(s["SpeedLevel"], 3);
    // Comparing the dumped text avoids a floating-point comparison and fails on any stray digit,
    // such as 1.0299999.
    EXPECT_EQ(s["PcDelay"].dump(), "1.03");
    EXPECT_EQ(s["SoundOn"], 1);
    EXPECT_EQ(s["MessagesOn"], 1);
    EXPECT_EQ(s["MessagePending"], 0);
    EXPECT_EQ(s["DiceTopY"], 237);
    EXPECT_EQ(s["PlayerCount"], 0);
    EXPECT_EQ(s["EntryPlayer"], 0);
    // Seven slots for five dice: the dice are in 1 to 5, and slots 0 and 6 stay 0.
    EXPECT_EQ(s["DieValue"], nlohmann::json::parse("[0,6,6,6,6,6,0]"));
    EXPECT_EQ(s["TurnCard"].size(), 22u);
    // An open box is five blanks, not an empty string. The last row does hold an empty string, so
    // the two must not be taken for one another.
    EXPECT_EQ(s["TurnCard"][card::Aces], "     ");
    EXPECT_EQ(s["TurnCard"][card::SubTotal], "     ");
    EXPECT_EQ(s["TurnCard"][card::LastRow], "");
    EXPECT_EQ(s["ScoreCard"].size(), 8u);
    EXPECT_EQ(s["ScoreCard"][1].size(), 26u);
    EXPECT_EQ(s["ScoreCard"][1][card::Name], "");
    EXPECT_EQ(s["HighScoreName"][1], std::string(30, ' '));
    EXPECT_EQ(s["HighScoreTail"][20], std::string(10, ' '));
    // The key must be absent, not false: a run that merely reaches the end of its keys has not
    // left the game.
    EXPECT_FALSE(s.contains("Exited"));
  }
  EXPECT_EQ(ega.state["ScreenMode"], 9);
  EXPECT_EQ(ega.state["ColorDisplay"], 1);
  // The JSON library writes a floating-point one as 1.0, so the bare 1 also shows that the value
  // was stored as an integer.
  EXPECT_EQ(ega.state["YScale"].dump(), "1");
  EXPECT_EQ(ega.state["FillDark"], 8);
  EXPECT_EQ(ega.state["MouseOn"], 1);
  EXPECT_EQ(ega.state["MousePresent"], -1);
  EXPECT_EQ(cga.state["ScreenMode"], 2);
  EXPECT_EQ(cga.state["ColorDisplay"], 0);
  // This is 4/7 in single precision, written out with the digits of a double. Computing the scale
  // in double precision would give 0.5714285714285714 and fail here.
  EXPECT_EQ(cga.state["YScale"].dump(), "0.5714285969734192");
  EXPECT_EQ(cga.state["FillDark"], 0);
  EXPECT_EQ(cga.state["DieFaceColor"], 1);
  // The second run was also given --no-mouse, so these two lines check that option and not the
  // adapter.
  EXPECT_EQ(cga.state["MouseOn"], 0);
  EXPECT_EQ(cga.state["MousePresent"], 0);
}

TEST(StartUp, MonochromeAdapterIsRefused) {
  const Result run = RunPentoro("", {"--adapter", "mda"});
  EXPECT_EQ(run.status, 1);
  // The message has 38 characters; with 42 blanks it fills the 80 columns, which proves that
  // nothing else stands on the row.
  EXPECT_EQ(run.Row(1), "Unsupported video adapter, exiting...." + std::string(42, ' '));
  EXPECT_EQ(run.stderr_text, "Unsupported video adapter, exiting....\n");
  // The first six characters of the trace line are skipped. As it is the last line, nothing may be
  // traced after the exit.
  EXPECT_EQ(run.trace.back().substr(6), "exit 1");
}

TEST(StartUp, MissingHighScoreFileIsCreatedEmpty) {
  const Result run = RunPentoro("");
  EXPECT_TRUE(std::filesystem::exists(run.File("pentoro.cnf")));
  EXPECT_EQ(std::filesystem::file_size(run.File("pentoro.cnf")), 0u);
}

// The start-up reads the high-score file under a lock, waiting a while for a program that
// holds it; a stop signal ends that wait at once rather than when the patience runs out.
TEST(StartUp, AStopSignalEndsTheWaitForAHighScoreFileAnotherProgramHolds) {
  testing_support::ScratchDir dir("pentoro-startup-lock");
  // The test itself plays the other program. The file is made and locked before the child starts,
  // so the child meets the lock at its first try, and O_CLOEXEC keeps the descriptor from living
  // on in the child after exec.
  const int held = open((dir / "pentoro.cnf").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The process is started by hand, without RunPentoro, because the signal has to be sent while it
  // is still running.
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless", "--keys", "", "--idle", "1000"};
  spec.dir = dir.Path();
  spec.stderr_path = "stderr.txt";
  spec.time_limit_seconds = 60;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testing_support::StartProcess(spec);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // in its wait for the lock
  kill(pid, SIGTERM);
  const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
  // Closing the descriptor gives up the lock. It comes after the wait, so the child cannot have
  // ended because the file became free.
  close(held);
  const std::string errors = testing_support::ReadFile(dir.Path() / "stderr.txt");
  // A status of 143 (128 + 15) means the program caught the signal and exited by itself. Had the
  // signal killed it, or the 60-second alarm, WaitProcess would have left the status at -1.
  EXPECT_EQ(ended.status, 128 + SIGTERM) << errors;
  // Waited out, the patience ends in this note, and the game goes on to its next poll.
  EXPECT_EQ(errors.find("still in use by another program"), std::string::npos) << errors;
}

}  // namespace
