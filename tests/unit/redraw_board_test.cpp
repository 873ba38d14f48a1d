// The board drawn again from the game state after the shell: which dice it draws, that it is
// silent and leaves the settings as they were, and the card with its labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "GameFixture.h"
#include "support/ScratchDir.h"

namespace card = pentoro::card;

namespace {

using testing_support::DumpAt;

// Sets up the state in which the shell hands back the screen and reads the result from pixels, the
// text dump and the backend's trace. Tests set the game state, call RedrawBoard and then look at
// page 0.
class RedrawBoard : public testing_support::GameFixture {
 protected:
  RedrawBoard() {
    // The same machine, with a trace to see tones in.
    game_.reset();
    pc_.reset();
    pentoro::HeadlessOptions options;
    options.trace = trace_.string();
    backend_ = std::make_unique<pentoro::HeadlessBackend>(pentoro::Script{}, options);
    pentoro::MachineConfig config;
    config.seed = 1;
    pc_ = std::make_unique<pentoro::Platform>(*backend_, *fonts_, config);
    game_ = std::make_unique<pentoro::Game>(*pc_);
  }
  // Members of this class are destroyed before those of the base, so without these lines scratch_
  // would go while the backend was still using the trace file. The order takes down each object
  // before the one it was built on.
  ~RedrawBoard() override {
    game_.reset();
    pc_.reset();
    backend_.reset();
  }
  // Tests also call this between cases, to get a cleared page and five sixes again.
  void SetUp() override {
    S().ColorDisplay = 1;
    G().SetUpDisplay();
    S().SoundOn = 1;
    for (int die = 1; die <= 5; ++die) S().DieValue[static_cast<std::size_t>(die)] = 6;
    // As the shell leaves it: page 0 drawn on and cleared, page 1 shown.
    Pc().Screen(9, 0, 1);
    Pc().Cls();
  }
  int Pixel(int x, int y) { return Pc().Display().PixelAt(x, y); }
  // Which of the five dice show a face (white) rather than the tray (grey).
  std::string DiceDrawn() {
    // Samples one point near the left edge of each die, at x = 105, 205 and so on up to 505. With
    // dice 2 and 4 undrawn the result is "D-D-D". A colour other than white or grey fails the
    // check, which catches a point that has missed both die and tray.
    std::string drawn;
    for (int die = 1; die <= 5; ++die) {
      const int face = Pixel(100 * die + 5, 240);
      EXPECT_TRUE(face == 15 || face == 7) << "die " << die << " reads " << face;
      drawn += face == 15 ? 'D' : '-';
    }
    return drawn;
  }
  std::string Trace() {
    // Finishing comes before reading so that the trace is complete. A test therefore calls this
    // after its last drawing.
    backend_->Finish(*pc_, 0);
    std::ifstream in(trace_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Must stay declared before trace_, whose initialiser uses it.
  testing_support::ScratchDir scratch_{"pentoro-redraw"};
  const std::filesystem::path trace_ = scratch_.Path() / "redraw.trace";
};

TEST_F(RedrawBoard, DrawsTheDiceOnlyWhereTheGameShowsThem) {
  struct Case {
    float players;
    int entry_player;
    float roll_count;
    float waiting_next;
    std::vector<int> marked;
    const char* drawn;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {}, "DDDDD", "the start-up sixes before the player count"},
      {3, 2, 0, 0, {}, "DDDDD", "the sixes again during name entry"},
      {2, 0, 0, 0, {}, "-----", "a turn before its first roll"},
      {2, 0, 1, 0, {}, "DDDDD", "after a roll"},
      {2, 0, 2, 0, {2, 4}, "D-D-D", "marked dice stay undrawn"},
      {2, 0, 3, 1, {}, "-----", "none while waiting for Next"},
  };
  for (const Case& c : cases) {
    // Clears the page, so that a die drawn in the last case cannot be mistaken for one drawn in
    // this case.
    SetUp();
    S().PlayerCount = c.players;
    S().EntryPlayer = static_cast<pentoro::integer>(c.entry_player);
    S().RollCount = c.roll_count;
    S().WaitingNext = c.waiting_next;
    S().DiscardMark.fill(0);
    for (int die : c.marked) S().DiscardMark[static_cast<std::size_t>(die)] = 1;
    // Element 0 does not belong to a die: it is set whenever at least one of the five is marked.
    if (!c.marked.empty()) S().DiscardMark[0] = 1;
    G().RedrawBoard();
    EXPECT_EQ(DiceDrawn(), c.drawn) << c.what;
    if (c.drawn[0] == 'D') {
      // This point lies on die 1, so it is checked only where that die is drawn. The pip shows
      // that a face was drawn and not just a white square.
      EXPECT_EQ(Pixel(120, 247), 8) << c.what << ": a pip of the six";
    }
  }
}

TEST_F(RedrawBoard, IsSilentAndLeavesTheSettingsAsTheyWere) {
  // Runs with sound on and off, since a redraw that silences itself must put back whichever value
  // it found.
  for (const pentoro::single sound : {1.0f, 0.0f}) {
    SetUp();
    S().SoundOn = sound;
    S().PlayerCount = 2;
    S().RollCount = 1;
    G().RedrawBoard();
    EXPECT_EQ(DiceDrawn(), "DDDDD");
    EXPECT_EQ(S().SoundOn, sound);
    EXPECT_EQ(S().Redrawing, 0);
    EXPECT_EQ(S().PlayerCount, 2);
    EXPECT_EQ(S().DieValue[1], 6) << "the dice keep their faces";
  }
  // One die drawn in play clicks: the only tone of the trace.
  S().SoundOn = 1;
  S().DieX = 300;
  // The click proves that the trace does record tones, without which the silence of the redraws
  // would mean nothing.
  G().DrawDie();
  const std::string trace = Trace();
  const std::size_t first = trace.find("tone 800");
  // Stops here if there is no click, because npos + 1 wraps to 0 and the search below would start
  // over from the beginning.
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(trace.find("tone", first + 1), std::string::npos) << trace;
}

TEST_F(RedrawBoard, PrintsTheCardWithLabelsAndPadsShortCells) {
  S().PlayerCount = 1;
  S().TurnCard.fill("     ");
  S().TurnCard[card::Aces] = " 3";
  S().TurnCard[card::ThreeOfAKind] = "";
  S().TurnCard[card::BonusPentoro] = " 100";
  S().TurnCard[card::GrandTotal] = "  404";
  G().RedrawBoard();
  // The padding is written back to the card and not only to the screen. Cells shorter than five
  // characters are filled on the right, while "  404" already has five and stays as it is.
  EXPECT_EQ(S().TurnCard[card::Aces], " 3   ");
  EXPECT_EQ(S().TurnCard[card::ThreeOfAKind], "     ");
  EXPECT_EQ(S().TurnCard[card::BonusPentoro], " 100 ");
  EXPECT_EQ(S().TurnCard[card::GrandTotal], "  404");
  // The text dump reads the shown page, so page 0 has to be shown first.
  Pc().Screen(9, 0, 0);
  const std::string dump = Pc().Display().TextDump();
  EXPECT_EQ(DumpAt(dump, 3, 6, 9), " 1 = Aces");
  EXPECT_EQ(DumpAt(dump, 3, 22, 5), " 3   ");
  EXPECT_EQ(DumpAt(dump, 14, 46, 14), " Grand total  ");
  EXPECT_EQ(DumpAt(dump, 14, 67, 5), "  404");
  EXPECT_EQ(DumpAt(dump, 1, 28, 16), "   PC-Pentoro   ") << "the title panel";
  EXPECT_EQ(DumpAt(dump, 2, 29, 14), std::string(14, ' ')) << "no message";
}

}  // namespace
