// The card's values and the message field, drawn on the board.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

using testing_support::DumpAt;

using pentoro::EmptyCell;

class CardDrawing : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    // The board as start-up draws it, without waiting for the players.
    S().ColorDisplay = 1;
    G().SetUpDisplay();
    S().SoundOn = 1;
    G().DrawBoard();
  }
  int Pixel(int x, int y) { return Pc().Display().PixelAt(x, y); }
};

TEST_F(CardDrawing, ValuesGoToTheirColumns) {
  S().PlayerCount = 2;
  // Every row is emptied first, so the only values drawn are the seven set below.
  for (int row = card::Aces; row <= card::LastRow; ++row)
    S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
  S().TurnCard[card::Aces] = " 3";
  S().TurnCard[card::Sixes] = " 24";
  S().TurnCard[card::UpperTotal] = " 27";
  S().TurnCard[card::ThreeOfAKind] = " 17";
  S().TurnCard[card::Chance] = " 22";
  S().TurnCard[card::BonusPentoro] = " 100";
  S().TurnCard[card::GrandTotal] = " 166";
  G().DrawCardValues();
  const std::string dump = Pc().Display().TextDump();
  // Five characters are compared, so the blanks after the value are checked too. Upper rows print
  // from column 22 and lower rows from column 67.
  EXPECT_EQ(DumpAt(dump, 3, 22, 5), " 3   ");
  EXPECT_EQ(DumpAt(dump, 8, 22, 5), " 24  ");
  EXPECT_EQ(DumpAt(dump, 9, 22, 5), " 27  ");
  EXPECT_EQ(DumpAt(dump, 3, 67, 5), " 17  ");
  EXPECT_EQ(DumpAt(dump, 9, 67, 5), " 22  ");
  EXPECT_EQ(DumpAt(dump, 11, 67, 5), " 100 ");
  EXPECT_EQ(DumpAt(dump, 14, 67, 5), " 166 ");
  EXPECT_EQ(DumpAt(dump, 3, 6, 12), " 1 = Aces   ") << "labels stay";
  EXPECT_EQ(Pc().Display().Foreground(), 2);
}

TEST_F(CardDrawing, ClearMessageFieldRepaintsFieldOrWholeRow) {
  // Red and a row of X give both repaints something to remove: the box covers just the field, the
  // text runs far beyond it on both sides.
  G().Box(220, 13, 340, 29, S().FillRed);
  G().PrintAt(2, 1, std::string(79, 'X'));
  G().ClearMessageField();
  EXPECT_EQ(Pixel(220, 14), 1) << "blue strip (220,13)-(340,16)";
  EXPECT_EQ(Pixel(300, 25), 8) << "the field is dark again";
  EXPECT_EQ(Pixel(341, 25), 0) << "beyond the field the old text stays";

  // With the banner flag set, the same call must repaint the whole row and the parts of the frame
  // and panels the text ran over.
  S().BannerUp = 1;
  G().ClearMessageField();
  EXPECT_EQ(Pixel(10, 20), 8) << "the whole row 2 is repainted";
  EXPECT_EQ(Pixel(3, 20), 1) << "upper end of the left edge";
  EXPECT_EQ(Pixel(40, 26), 11) << "top of the upper labels panel";
  EXPECT_EQ(Pixel(250, 30), 8) << "(213,25)-(355,31)";
}

// Cyan is painted over the remark box before each call, so a pixel of 11 means it was left alone
// and 8 means it was cleared.
TEST_F(CardDrawing, RemarkBoxClearedOnlyForTheComputerWithRemarksOn) {
  S().CurrentPlayer = 1;
  // This name makes player 1 the computer; the name alone is changed further down to make the
  // player a person.
  S().ScoreCard[1][card::Name] = "PC    ";
  for (const float messages : {0.0f, 1.0f}) {
    G().Box(220, 82, 340, 99, S().FillCyan);
    S().MessagesOn = messages;
    G().ClearMessageField();
    EXPECT_EQ(Pixel(230, 90), messages == 1 ? 8 : 11);
  }
  // MessagesOn is still 1 from the last pass of the loop, so the name is the only difference from
  // the case that cleared the box.
  S().ScoreCard[1][card::Name] = "Ann   ";
  G().Box(220, 82, 340, 99, S().FillCyan);
  G().ClearMessageField();
  EXPECT_EQ(Pixel(230, 90), 11);
}

}  // namespace
