// Whole human turns through the headless binary: rolls, marks, undo, score entry, the wait for
// Next, the quit question and the five-of-a-kind banner.
#include <gtest/gtest.h>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Result;
using scenario::RunPentoro;

namespace {

// Answers the start questions for a single player and leaves the game at the first turn, before
// any roll. Tests append their commands to it; the closing n comes once, after the last name, as
// the two-player keys in Standings show.
const std::string kOnePlayer = "1Ann<Enter>n";

// Reads slots 1 to 5 of DieValue; slots 0 and 6 belong to no die.
std::vector<int> Dice(const Result& run) {
  std::vector<int> dice;
  for (int i = 1; i <= 5; ++i) dice.push_back(run.state["DieValue"][i]);
  return dice;
}

// The message field is row 2, columns 29 to 42. The text comes back with its blanks, so a cleared
// field equals fourteen spaces and " Bad key code " needs both of its outer ones.
std::string Message(const Result& run) { return run.At(2, 29, 14); }

// Reads the card of the turn in play. Tests use it before N is pressed; after N they look at
// ScoreCard, which is indexed by player first.
std::string Card(const Result& run, int row) { return run.state["TurnCard"][row]; }

TEST(WholeGame, ThirteenTurnsWithKnownDice) {
  struct Turn {
    const char* dice;
    const char* code;
  };
  // The order matters in the first two turns: the Pentoro box must be filled before the second
  // five sixes, or that roll would not earn the bonus of 100.
  const Turn turns[] = {
      {"6 6 6 6 6", "P"}, {"6 6 6 6 6", "6"}, {"5 5 5 4 4", "5"}, {"4 4 4 1 2", "4"},
      {"3 3 3 1 2", "3"}, {"2 2 2 1 3", "2"}, {"1 1 1 2 3", "1"}, {"2 2 2 5 6", "T"},
      {"3 3 3 3 1", "F"}, {"2 2 3 3 3", "H"}, {"1 2 3 4 6", "S"}, {"2 3 4 5 6", "L"},
      {"6 5 4 3 1", "C"},
  };
  std::string keys = kOnePlayer;
  // One turn is: fix the dice, R to roll, S and a code to score, N for the next turn. The <dice>
  // entry stands before the R that uses it.
  for (const Turn& t : turns) keys += std::string("<dice ") + t.dice + ">RS" + t.code + "N";
  const Result run = RunPentoro(keys, {"--seed", "9"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const auto& card = run.state["ScoreCard"][1];
  // The upper boxes add up to 3+6+9+12+15+30 = 75, and the bonus of 35 makes 110. The lower ones
  // give 17+13+25+30+40+50+19 = 194, and 100 for the second five of a kind makes 294. The grand
  // total is 110+294 = 404.
  const std::vector<std::string> expected = {
      "Ann   ", " 3",  " 6",  " 9",   " 12",  " 15",   " 30", " 17", " 13",  " 25",  " 30",
      " 40",    " 50", " 19", " 100", " 294", " 404 ", " 75", " 35", " 110", "     "};
  for (int row = 0; row <= 20; ++row) EXPECT_EQ(card[row], expected[row]) << "row " << row;
  // The thirteenth N ends the game without counting on to a fourteenth round.
  EXPECT_EQ(run.state["RoundNumber"], 13);
  EXPECT_EQ(run.state["FinalPass"], 0) << "the final pass ran";
  // Row 16 " 404 " shows the final refresh of the standings padded it to five characters.
}

// In a game of two, the standings drawn during one player's turn pad the other's grand total
// to five characters. The blanks go after the number: his next turn shows his total in the
// card's field, and a shorter total printed there later leaves no digits of it behind.
TEST(Standings, GrandTotalsArePaddedAfterTheNumber) {
  // The <text> entries write the screen to a file in mid-run, so a single game gives three moments
  // to compare.
  const Result run = RunPentoro(
      "2Ann<Enter>Bob<Enter>n"
      "<dice 6 6 6 5 5>RSCN<dice 1 2 3 4 6>RSCN"  // Ann 28, Bob 16
      "<text ann-turn.txt>"
      "<dice 6 6 6 1 2>RS6<text ann-scored.txt>N"  // Ann's Sixes: 18, total 46
      "<text bob-turn.txt>");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  // Puts a saved screen into an otherwise empty Result so that At can read it. Only the text is
  // filled in; its state and trace hold nothing from the run.
  const auto dump = [&](const char* name) {
    Result snap;
    snap.text = scenario::ReadFile(run.File(name));
    return snap;
  };
  const Result ann_turn = dump("ann-turn.txt"), ann_scored = dump("ann-scored.txt"),
               bob_turn = dump("bob-turn.txt");
  EXPECT_EQ(ann_turn.At(5, 29, 14), "Player  Ann   ");
  EXPECT_EQ(ann_turn.At(14, 67, 5), " 28  ") << "the card's Grand total field";
  EXPECT_EQ(ann_turn.At(13, 6, 13), " Ann     28  ") << "the standings";
  EXPECT_EQ(ann_turn.At(14, 6, 13), " Bob     16  ");
  EXPECT_EQ(ann_scored.At(14, 67, 5), " 46  ") << "no digits of 28 left";
  EXPECT_EQ(bob_turn.At(13, 6, 13), " Ann     46  ");
  EXPECT_EQ(bob_turn.At(14, 67, 5), " 16  ");
  EXPECT_EQ(run.state["ScoreCard"][1][card::GrandTotal], " 46  ") << "padded in the card itself";
  EXPECT_EQ(run.state["ScoreCard"][2][card::GrandTotal], " 16  ");
}

TEST(TurnCommands, LegalCommandsByRollCount) {
  struct Case {
    const char* keys;
    int roll_count;
    const char* message;  // the message field afterwards
    std::size_t beeps;
    const char* why;
  };
  // Every case is a run of its own. The message is what stands at the end, while the beeps are
  // counted over the whole run: "RxR" ends with a blank field and still has the one beep of the x.
  const Case cases[] = {
      {"S", 0, "              ", 0, "S before the first roll is ignored"},
      {"U", 0, "              ", 0, "U before the first roll does nothing"},
      {"R", 1, "              ", 0, "R throws"},
      {"<Enter>", 1, "              ", 0, "Enter is R"},
      {"RRR", 3, "              ", 0, "three rolls"},
      {"RRRR", 3, " Bad key code ", 1, "a fourth roll"},
      {"RRR2", 3, " Bad key code ", 1, "a digit after the third roll"},
      {"RN", 1, " Bad key code ", 1, "Next before a score"},
      {"Rx", 1, " Bad key code ", 1, "no command"},
      {"R<F6>", 1, " Bad key code ", 1, "an extended key"},
      {"R2S", 1, "              ", 0, "S with a die marked is ignored"},
      {"RxR", 2, "              ", 1, "the next command clears the message"},
  };
  for (const Case& c : cases) {
    const Result run = RunPentoro(kOnePlayer + c.keys);
    EXPECT_EQ(run.state["RollCount"], c.roll_count) << c.why;
    EXPECT_EQ(Message(run), c.message) << c.why;
    // The quit question sounds this same tone, so a case that opens it would count one more beep.
    EXPECT_EQ(run.Events("tone 1000 2").size(), c.beeps) << c.why;
  }
}

TEST(TurnCommands, MarksAndRolls) {
  // A marked die vanishes and already holds its next face; the roll shows only marked dice.
  const Result marked = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<dice 6 6>24");
  // Marking takes the faces in the order of the key presses: the 2 gets the first 6 and the 4 the
  // second, which turns 1 2 3 4 5 into 1 6 3 6 5.
  EXPECT_EQ(Dice(marked), (std::vector<int>{1, 6, 3, 6, 5}));
  EXPECT_EQ(marked.state["ShownValue"], nlohmann::json::parse("[0,1,2,3,4,5,0]"));
  // Slot 0 tells whether any die is marked; slots 2 and 4 are the two marks themselves.
  EXPECT_EQ(marked.state["DiscardMark"], nlohmann::json::parse("[1,0,1,0,1,0,0]"));
  const Result rolled = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<dice 6 6>24R");
  EXPECT_EQ(rolled.state["DiscardMark"], nlohmann::json::parse("[0,0,0,0,0,0,0]"));
  EXPECT_EQ(rolled.state["UndoDice"], nlohmann::json::parse("[0,6,6,6,6,6,0]"))
      << "the first roll saved the start-up sixes; a roll of marked dice keeps them";
  // One tone for each die drawn: five for the first throw, two as the marked dice vanish, two as
  // they come back.
  EXPECT_EQ(rolled.Events("tone 800 0.15").size(), 5u + 2u + 2u);

  // Pressing a marked die's number again puts its old face back.
  const Result unmarked = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<dice 6 4>313");
  // Key by key: 3 marks die 3, which takes the 6; 1 marks die 1, which takes the 4; the second 3
  // gives die 3 its old face back. Only die 1 has changed.
  EXPECT_EQ(Dice(unmarked), (std::vector<int>{4, 2, 3, 4, 5}));
  EXPECT_EQ(unmarked.state["DiscardMark"], nlohmann::json::parse("[1,1,0,0,0,0,0]"));
  const Result both = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<dice 6 4>1212");
  // Slot 0 must fall back to 0 with the last mark; otherwise the game would still behave as if
  // dice were marked, for instance by ignoring S.
  EXPECT_EQ(both.state["DiscardMark"][0], 0) << "no mark left";

  // A digit before the first roll marks the die, and R then throws all five, shown.
  const Result early = RunPentoro(kOnePlayer + "<dice 6>3<dice 1 2 3 4 5>R");
  EXPECT_EQ(Dice(early), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(early.state["DiscardMark"][0], 0);
  EXPECT_EQ(early.Events("tone 800 0.15").size(), 1u + 5u);
}

TEST(TurnCommands, UndoOfAFullReRollOnceOnly) {
  const std::string roll_twice = kOnePlayer + "<dice 1 1 1 1 2>R<dice 3 3 3 3 4>R";
  const Result undone = RunPentoro(roll_twice + "U");
  // Nothing was marked, so the second R threw all five dice, and U brings the first throw back.
  EXPECT_EQ(Dice(undone), (std::vector<int>{1, 1, 1, 1, 2}));
  // Two rolls were made, yet the count reads 3: taking the undo uses up the rolls that were left.
  EXPECT_EQ(undone.state["RollCount"], 3) << "no further roll";
  EXPECT_EQ(undone.state["UndoStage"], 2);
  EXPECT_EQ(undone.Events("tone 800 0.15").size(), 10u) << "the undo draws silently";
  const Result twice = RunPentoro(roll_twice + "UU");
  // The second U changes nothing; in particular it does not swap the 3 3 3 3 4 back in.
  EXPECT_EQ(Dice(twice), (std::vector<int>{1, 1, 1, 1, 2}));
  const Result after_marks = RunPentoro(kOnePlayer + "<dice 1 1 1 1 2>R5<dice 6>RU");
  // An accepted undo would have set the count to 3, so a 2 shows that it was refused.
  EXPECT_EQ(after_marks.state["RollCount"], 2) << "a roll of marked dice cannot be undone";
}

TEST(TurnCommands, UndoCancelsMarks) {
  const Result run = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<dice 6 6>24U");
  EXPECT_EQ(Dice(run), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(run.state["DiscardMark"], nlohmann::json::parse("[0,0,0,0,0,0,0]"));
  // With marks pending, U merely takes them back and costs no roll, unlike the undo of a full
  // throw, which sets the count to 3.
  EXPECT_EQ(run.state["RollCount"], 1);
}

TEST(ScoreEntry, WarningsThenALegalScore) {
  // The first turn fills the Pentoro box. That makes P a full box in the second turn and lets a
  // further five of a kind earn the bonus.
  const std::string first = kOnePlayer + "<dice 4 4 4 4 4>RSPN";
  const Result box_full = RunPentoro(first + "<dice 1 2 3 4 4>RSP");
  EXPECT_EQ(Message(box_full), "   Box full   ");
  const Result bad = RunPentoro(first + "<dice 1 2 3 4 4>RSX");
  EXPECT_EQ(Message(bad), "Bad score code");
  for (const char* code : {"7", "0", "<Space>", "<Up>"})
    EXPECT_EQ(Message(RunPentoro(kOnePlayer + "RS" + code)), "Bad score code") << code;
  const Result illegal = RunPentoro(first + "<dice 4 4 4 4 4>RSH");
  EXPECT_EQ(Message(illegal), " Illegal move ");
  // The refused box stays open with its five blanks, so it can still be used in a later turn.
  EXPECT_EQ(Card(illegal, 9), "     ");
  EXPECT_EQ(Card(illegal, 14), " 100") << "the banner credited the bonus before the score";
  EXPECT_EQ(illegal.state["ScoreDone"], 0);
  // After a refusal the game is back at the turn's commands, so S is needed again before the new
  // code 4. Four is then worth 5 * 4 = 20.
  const Result legal = RunPentoro(first + "<dice 4 4 4 4 4>RSHS4");
  EXPECT_EQ(Card(legal, 4), " 20");
  EXPECT_EQ(legal.state["WaitingNext"], 1);
  EXPECT_EQ(RunPentoro(first + "<dice 1 2 3 4 5>RSs").state["TurnCard"][card::SmallStraight], " 30")
      << "lower case codes";
  // No three was thrown, so the box holds " 0". That is a filled box, not the five blanks of an
  // open one.
  EXPECT_EQ(RunPentoro(kOnePlayer + "<dice 1 1 2 2 5>RS3").state["TurnCard"][card::Threes], " 0");
  const Result quit_no = RunPentoro(kOnePlayer + "RS<Esc>n");
  EXPECT_EQ(Message(quit_no), "              ");
  // Declining to quit during score entry leaves no score behind; the game is not yet waiting for
  // Next.
  EXPECT_EQ(quit_no.state["WaitingNext"], 0) << "the turn goes on";
}

TEST(ScoreEntry, UndoOfAScore) {
  const Result run = RunPentoro(kOnePlayer + "<dice 2 2 2 5 6>RSTU");
  EXPECT_EQ(Card(run, 7), "     ");
  EXPECT_EQ(Card(run, 15), "     ");
  EXPECT_EQ(run.At(12, 67, 5), "     ") << "the lower total is blanked on screen too";
  EXPECT_EQ(Dice(run), (std::vector<int>{2, 2, 2, 5, 6}));
  EXPECT_EQ(run.state["TurnEndKey"], "q");
  // After the undo the same dice can go elsewhere: 2+2+2+5+6 = 17 as Chance, while Three of a kind
  // is open again.
  const Result again = RunPentoro(kOnePlayer + "<dice 2 2 2 5 6>RSTUSCN");
  EXPECT_EQ(again.state["ScoreCard"][1][card::Chance], " 17");
  EXPECT_EQ(again.state["ScoreCard"][1][card::ThreeOfAKind], "     ");
  // Undoing a score gives back no roll and takes none away: one was used before, so this R is the
  // second.
  const Result reroll = RunPentoro(kOnePlayer + "<dice 2 2 2 5 6>RSTU<dice 1 1 1 1 1>R");
  EXPECT_EQ(reroll.state["RollCount"], 2) << "rolls left stay";

  // The bonus stays with the roll; the redraw shows no banner.
  const Result bonus = RunPentoro(kOnePlayer + "<dice 3 3 3 3 3>RSPN<dice 3 3 3 3 3>RS3U");
  EXPECT_EQ(Card(bonus, 3), "     ");
  EXPECT_EQ(Card(bonus, 14), " 100");
  EXPECT_EQ(bonus.Events("tone 1000 1").size(), bonus.Events("tone 300 1").size());
  // The same keys without the U give the number to compare with. A fixed number would not do, as
  // the count of flashes in a banner may vary (see Banner).
  const std::size_t banners_before =
      RunPentoro(kOnePlayer + "<dice 3 3 3 3 3>RSPN<dice 3 3 3 3 3>RS3")
          .Events("tone 1000 1")
          .size();
  EXPECT_EQ(bonus.Events("tone 1000 1").size(), banners_before) << "no banner after the undo";
}

TEST(WaitForNext, KeysAndQuit) {
  // No dice are fixed in this test; Chance takes any roll, so the outcome does not depend on the
  // seed.
  const Result bad = RunPentoro(kOnePlayer + "RSCx");
  EXPECT_EQ(Message(bad), " Bad key code ");
  EXPECT_EQ(bad.state["WaitingNext"], 1);
  const Result declined = RunPentoro(kOnePlayer + "RSCqn");
  EXPECT_EQ(Message(declined), "              ");
  EXPECT_EQ(declined.state["WaitingNext"], 1);
  EXPECT_EQ(declined.state["RoundNumber"], 1);
  const Result next = RunPentoro(kOnePlayer + "RSCn");
  EXPECT_EQ(next.state["RoundNumber"], 2);
  // The x and the blank are no answers; the question stays open until y.
  const Result quit = RunPentoro(kOnePlayer + "RSCQx<Space>y");
  // The key is absent while a game is still on, hence the lookup with a default of false.
  EXPECT_TRUE(quit.state.value("Exited", false));
  EXPECT_EQ(quit.Row(1), std::string(80, ' ')) << "text mode, cleared";
  EXPECT_EQ(quit.Events("mode").back(), "mode 0 0 0");
}

TEST(QuitQuestion, ColoursAndAnswers) {
  const Result asked = RunPentoro(kOnePlayer + "<Esc>");
  EXPECT_EQ(Message(asked), "Quit (Y or N)?");
  EXPECT_EQ(asked.Events("tone 1000 2").size(), 1u);
  const scenario::Picture p = scenario::ReadPng(asked.File("out.png"));
  // Looks for a colour in one character cell of row 2. Cells are 8 pixels wide and 350/25 = 14
  // high, so column 29 covers x 224 to 231 and y 14 to 27. One matching pixel is enough, since a
  // letter fills only part of its cell.
  auto has = [&](int column, std::uint32_t rgb) {
    for (int y = 14; y < 28; ++y)
      for (int x = 8 * (column - 1); x < 8 * column; ++x)
        if (p.At(x, y) == rgb) return true;
    return false;
  };
  EXPECT_TRUE(has(29, 0xAA0000)) << "Q in colour 4";
  EXPECT_TRUE(has(35, 0xFFFFFF)) << "Y in colour 15";
  EXPECT_TRUE(has(40, 0xFFFFFF)) << "N in colour 15";
  EXPECT_TRUE(has(41, 0xAA0000)) << ") in colour 4";
  EXPECT_TRUE(RunPentoro(kOnePlayer + "Qy").state.value("Exited", false));
}

TEST(Banner, FlashesThreeSecondsAndCreditsTheBonus) {
  const Result first = RunPentoro(kOnePlayer + "<dice 5 5 5 5 5>R");
  const auto a = first.Events("tone 1000 1"), b = first.Events("tone 300 1");
  // The banner runs for a span of time and not for a set number of flashes, so the count is a
  // range: fifteen pairs in three seconds is about 0.2 seconds a pair.
  EXPECT_GE(a.size(), 14u);
  EXPECT_LE(a.size(), 16u);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(Card(first, 14), "     ") << "no bonus for the first";
  EXPECT_EQ(first.state["BannerUp"], 0);
  EXPECT_EQ(first.Row(2).find("PENTORO"), std::string::npos) << "row 2 repainted";
  // F2 goes in ahead of the player count, so the sound switch must already work at the first
  // prompt.
  const Result silent = RunPentoro("<F2>" + kOnePlayer + "<dice 5 5 5 5 5>R");
  EXPECT_EQ(silent.state["SoundOn"], 0);
  EXPECT_TRUE(silent.Events("tone 1000 1").empty()) << "the banner flashes silently";
  EXPECT_EQ(silent.state["BannerUp"], 0);
  // The run starts 1.5 seconds before midnight (86400), so the three-second banner crosses it. An
  // end time such as 86401.5 would never be reached on a clock that falls back to 0, and the game
  // would hang.
  const Result midnight = RunPentoro(kOnePlayer + "<dice 5 5 5 5 5>RSP", {"--clock", "86398.5"});
  EXPECT_EQ(midnight.state["WaitingNext"], 1) << "a banner across midnight ends";
  EXPECT_EQ(midnight.state["TurnCard"][card::Pentoro], " 50");
}

}  // namespace
