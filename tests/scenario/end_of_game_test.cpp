// Whole games to their end: the winner or a tie, the high-score list screen and file, and
// what the answers to "Play again" and "Same players?" lead to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::ExpectProbes;
using scenario::Picture;
using scenario::ReadFile;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

namespace fs = std::filesystem;

// One turn of a scripted game: the five dice to force, written as the script's dice command takes
// them, and the key that picks the box to score after S. The pointers refer to string literals, so
// copying a Turn is cheap and nothing needs freeing.
struct Turn {
  const char* dice;
  const char* code;
};

// Thirteen turns that end with grand total `total` (150, 180 or 200): eight boxes the same for
// everyone (95 in all, no upper bonus), five that make the difference.
std::vector<Turn> TurnsFor(int total) {
  // The first five turns each score 0, because the dice lack the number the box wants: 1 3 4 5 6
  // in box 2 holds no two. The other three are worth 25 for the full house, 30 and 40 for the
  // straights, 95 in all. Changing any dice here shifts every total the tests rely on.
  std::vector<Turn> turns = {{"1 3 4 5 6", "2"}, {"1 2 4 5 6", "3"}, {"1 2 3 5 6", "4"},
                             {"1 2 3 4 6", "5"}, {"1 2 3 4 6", "P"}, {"2 2 3 3 3", "H"},
                             {"1 2 3 4 6", "S"}, {"2 3 4 5 6", "L"}};
  // What each group adds to the 95. For 150: 0 + 12 + 8 + 6 + 29 = 55. For 180: 3 + 0 + 27 + 29 +
  // 26 = 85. For 200: 1 + 18 + 29 + 29 + 28 = 105. The upper boxes reach at most 19, far below the
  // 63 that earns the bonus.
  const std::map<int, std::vector<Turn>> rest = {
      {150,
       {{"2 3 4 5 6", "1"},
        {"6 6 1 2 3", "6"},
        {"1 1 1 2 3", "T"},
        {"1 1 1 1 2", "F"},
        {"6 6 6 6 5", "C"}}},
      {180,
       {{"1 1 1 2 3", "1"},
        {"1 2 3 4 5", "6"},
        {"6 6 6 5 4", "T"},
        {"6 6 6 6 5", "F"},
        {"6 6 5 5 4", "C"}}},
      {200,
       {{"1 2 3 4 5", "1"},
        {"6 6 6 1 2", "6"},
        {"6 6 6 6 5", "T"},
        {"6 6 6 6 5", "F"},
        {"6 6 6 5 5", "C"}}},
  };
  // A total other than 150, 180 or 200 makes at() throw std::out_of_range, so a mistyped total
  // stops the test rather than playing a short game.
  for (const Turn& t : rest.at(total)) turns.push_back(t);
  return turns;
}

// One human of a scripted game and the grand total the forced dice will give. The name is typed
// into the setup as it stands; the screen and state show it padded, so "Ann" comes back as "Ann
// ".
struct Player {
  std::string name;  // as typed
  int total;
};

// Thirteen rounds, up to the last Next.
std::string RoundKeys(const std::vector<Player>& players) {
  // All turns are worked out first, because play goes round by round: every player's first turn,
  // then every player's second. One turn becomes, for example, "<dice 1 3 4 5 6>RS2N", which
  // rolls, opens scoring, picks box 2 and presses Next.
  std::string keys;
  std::vector<std::vector<Turn>> turns;
  for (const Player& p : players) turns.push_back(TurnsFor(p.total));
  for (std::size_t round = 0; round < 13; ++round)
    for (const auto& player_turns : turns)
      keys +=
          std::string("<dice ") + player_turns[round].dice + ">RS" + player_turns[round].code + "N";
  return keys;
}

// Player setup (declining the computer) and thirteen rounds.
std::string GameKeys(const std::vector<Player>& players) {
  // The player count is typed as a single key. The n that declines the computer is sent only below
  // six players; in a full game no such question is expected, and a stray n would reach the first
  // turn instead.
  std::string keys = std::to_string(players.size());
  for (const Player& p : players) keys += p.name + "<Enter>";
  if (players.size() < 6) keys += "n";
  return keys + RoundKeys(players);
}

// The shortest complete game, used wherever a test only needs to arrive at the "Play again"
// question. It stops right after the last Next, so tests append their own keys to it. Ann finishes
// with 180.
const std::string kAnnAlone = GameKeys({{"Ann", 180}});
const std::vector<std::string> kDate = {"--date", "07-04-1992"};

// Tone frequencies of the two melodies (9 ticks each), in the order played.
std::vector<int> Melodies(const Result& run) {
  // Each event reads "tone", frequency, duration, so dropping five characters leaves the two
  // numbers. The duration is compared as text, which keeps clicks such as "0.15" and the quit beep
  // of 2 ticks out of the result.
  std::vector<int> hz;
  for (const std::string& tone : run.Events("tone")) {
    std::istringstream in(tone.substr(5));
    int freq = 0;
    std::string ticks;
    in >> freq >> ticks;
    if (ticks == "9") hz.push_back(freq);
  }
  return hz;
}
// The rising notes go with the announcement of a winner, the falling ones with the list screen. A
// tie or a single human therefore gives only the falling seven, and a game with a winner gives
// both in that order.
const std::vector<int> kRising = {880, 978, 1077, 1175, 1273, 1371, 1470};
const std::vector<int> kFalling = {1568, 1470, 1371, 1273, 1175, 1077, 978};
std::vector<int> Both() {
  std::vector<int> both = kRising;
  both.insert(both.end(), kFalling.begin(), kFalling.end());
  return both;
}

// Wraps a screen text saved in mid-run so that At can read it like the final screen. Only the text
// is filled in; state, trace and the other members keep their defaults and say nothing about that
// moment.
Result Snapshot(const Result& run, const std::string& name) {
  Result snap;
  snap.text = ReadFile(run.File(name));
  return snap;
}

// Each case plays a full game with chosen totals, then compares the message field, the melodies
// and the question that follows. The cases vary where the top score sits and whether equal totals
// are at the top or below it, since only equality at the top is a tie.
TEST(EndOfGame, LeaderAndTie) {
  const struct {
    std::vector<Player> players;
    const char* message;  // the message field during the announcement
    std::vector<int> melodies;
    const char* why;
  } cases[] = {
      {{{"Ann", 180}, {"Bob", 180}}, "  Tie score   ", kFalling, "two equal totals"},
      {{{"Ann", 150}, {"Bob", 200}, {"Cy", 200}},
       "  Tie score   ",
       kFalling,
       "the second 200 matches the leader found before it"},
      {{{"Ann", 200}, {"Bob", 150}, {"Cy", 150}},
       "  Winner Ann  ",
       Both(),
       "equal totals below the leader make no tie"},
      {{{"Al", 200}, {"Bob", 150}}, "  Winner Al   ", Both(), "a two-letter winner"},
      {{{"Al", 150}, {"Robert", 200}}, "Winner Robert ", Both(), "a six-letter winner"},
  };
  for (const auto& c : cases) {
    // The text command comes straight after the last Next, so it catches the announcement. The run
    // then goes on by itself to the list screen, which is why the final screen already holds the
    // question checked below.
    const Result run = RunPentoro(GameKeys(c.players) + "<text announce.txt>", kDate);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    // The totals are asserted before the outcome: if the forced dice scored differently, the
    // messages below would be judged on the wrong game. Cards are numbered from 1, hence p + 1.
    for (std::size_t p = 0; p < c.players.size(); ++p)
      ASSERT_EQ(run.state["ScoreCard"][p + 1][card::GrandTotal],
                " " + std::to_string(c.players[p].total) + " ");
    // The field is 14 characters wide and the message is centred, an odd space going to the right:
    // "Winner Al" has 9 characters, leaving 2 spaces before and 3 after.
    EXPECT_EQ(Snapshot(run, "announce.txt").At(2, 29, 14), c.message) << c.why;
    EXPECT_EQ(Melodies(run), c.melodies) << c.why;
    EXPECT_EQ(run.At(4, 30, 20), "Play again (Y or N)?") << c.why;
  }
  // The winner's name is the lowest-numbered player's with the highest total, tie or not.
  const Result tie = RunPentoro(GameKeys({{"Ann", 150}, {"Bob", 200}, {"Cy", 200}}), kDate);
  EXPECT_EQ(tie.state["WinnerName"], "Bob   ");
  EXPECT_EQ(tie.At(21, 32, 16), "  New High Bob  ");

  // One human: no announcement, the list follows at once.
  const Result alone = RunPentoro(kAnnAlone + "<text alone.txt>", kDate);
  // The snapshot is taken at the same point of the script as in the cases above, yet it shows the
  // list at once, because there is nobody to win against.
  EXPECT_EQ(Melodies(alone), kFalling);
  EXPECT_EQ(Snapshot(alone, "alone.txt").At(4, 30, 20), "Play again (Y or N)?");
}

// A file from earlier games: two best games and two players' statistics.
std::string Record(const std::string& bytes) {
  // Pads to the file's fixed record length of 40 bytes. There are no line ends between records, so
  // one record of another length would shift everything after it. A longer string would be cut
  // without notice.
  std::string record = bytes;
  record.resize(40, ' ');
  return record;
}
const std::string kBlank(40, ' ');
std::string EarlierGames() {
  // Records 1 to 10 are the top scores, 11 to 19 the players' statistics: games, name and sum of
  // scores. The last ten bytes of a top-score record belong to the statistics line of the same
  // rank, not to the score beside them: 185 next to Zed's 190 is his average, 370 / 2.
  std::string bytes =
      Record("07-01-1992    Zed          190 185") + Record("06-30-1992    Ann          180  180");
  for (int n = 3; n <= 10; ++n) bytes += kBlank;
  bytes += Record("         2    Zed          370") + Record("         1    Ann          180");
  for (int n = 13; n <= 19; ++n) bytes += kBlank;
  return bytes;
}

// One display adapter by its command-line name, with the height its picture must have. The name is
// also used for the test's name and for the golden picture's file, so it has to suit both.
struct AdapterCase {
  const char* adapter;
  int height;
};

// Plays the same game on each adapter, starting from the earlier file. Ann is already in that file
// and Bob is not, so one run covers both a returning player's statistics line and a new one.
class TwoHumans : public ::testing::TestWithParam<AdapterCase> {
 protected:
  Result Run() {
    scenario::Options options;
    options.keys = GameKeys({{"Ann", 200}, {"Bob", 150}});
    options.args = {"--date", "07-04-1992", "--adapter", GetParam().adapter};
    options.files = {{"pentoro.cnf", EarlierGames()}};
    return RunPentoro(options);
  }
};

TEST_P(TwoHumans, ListScreenAndFile) {
  const Result run = Run();
  ASSERT_EQ(run.status, 0) << run.stderr_text;

  // Ann's 200 goes in above Zed's 190 and Bob's 150 below the old 180. Her statistics grow from 1
  // game and 180 to 2 games and 380. The tails follow the statistics order Zed, Ann, Bob, giving
  // 185, 190 and 150, whatever top score shares the record.
  std::string expected =
      Record("07-04-1992    Ann          200 185") + Record("07-01-1992    Zed          190 190") +
      Record("06-30-1992    Ann          180 150") + Record("07-04-1992    Bob          150");
  for (int n = 5; n <= 10; ++n) expected += kBlank;
  expected += Record("         2    Zed          370") + Record("         2    Ann          380") +
              Record("         1    Bob          150");
  for (int n = 14; n <= 19; ++n) expected += kBlank;
  EXPECT_EQ(ReadFile(run.File("pentoro.cnf")), expected);

  const struct {
    int row, column;
    const char* text;
  } texts[] = {
      {4, 30, "Play again (Y or N)?"},
      {7, 5, "     Games    Player   Average     "},
      {7, 43, "         HIGH SCORE LIST           "},
      {9, 5, "         2    Zed         185      "},
      {10, 5, "         2    Ann         190      "},
      {11, 5, "         1    Bob         150      "},
      {12, 5, "                                   "},
      {9, 43, " 1  07-04-1992    Ann          200 "},
      {10, 43, " 2  07-01-1992    Zed          190 "},
      {11, 43, " 3  06-30-1992    Ann          180 "},
      {12, 43, " 4  07-04-1992    Bob          150 "},
      {13, 43, " 5                                "},
      {17, 43, " 9                                "},
      {21, 32, "  New High Ann  "},
  };
  // The length of the expected text decides how much of the row is read, so the trailing spaces in
  // the table count: they prove that nothing is left over beside the entry.
  for (const auto& t : texts)
    EXPECT_EQ(run.At(t.row, t.column, std::string(t.text).size()), t.text)
        << "row " << t.row << " column " << t.column;
  // The columns line up: a new player's average (Bob's) starts where a returning player's
  // does, and the scores of this game end where the stored ones do.
  for (int row = 9; row <= 11; ++row) {
    EXPECT_EQ(run.At(row, 30, 1), " ") << "average on row " << row;
    EXPECT_NE(run.At(row, 31, 1), " ") << "average on row " << row;
  }
  const char* scores[] = {"200", "190", "180", "150"};
  // Reading four columns from 74 takes the three digits and the space after them. A score shifted
  // by one column in either direction fails.
  for (int row = 9; row <= 12; ++row)
    EXPECT_EQ(run.At(row, 74, 4), scores[row - 9] + std::string(" ")) << "score on row " << row;
  EXPECT_EQ(Melodies(run), Both());
}

TEST_P(TwoHumans, MatchesGoldenPicture) {
  const Result run = Run();
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(ReadPng(run.File("out.png")).height, GetParam().height);
  scenario::ExpectMatchesGolden(run.File("out.png"),
                                "high-scores-" + std::string(GetParam().adapter) + ".png");
}

// Runs every TwoHumans test once per adapter. The last argument names the instances after the
// adapter, so a failure reads ega or cga instead of an index.
INSTANTIATE_TEST_SUITE_P(Adapters, TwoHumans,
                         ::testing::Values(AdapterCase{"ega", 350}, AdapterCase{"cga", 200}),
                         [](const auto& info) { return std::string(info.param.adapter); });

// Colours of the text cell (row, column) of a picture with `cell_height`-pixel rows.
std::set<std::uint32_t> Ink(const Picture& p, int row, int column, int cell_height) {
  // Rows and columns count from 1 and a cell is 8 pixels wide: row 9, column 44 with 14-pixel rows
  // covers y 112 to 125 and x 344 to 351. A cell with a character gives two colours, its paper and
  // its ink; a blank one gives only the paper.
  std::set<std::uint32_t> ink;
  for (int y = (row - 1) * cell_height; y < row * cell_height; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x) ink.insert(p.At(x, y));
  return ink;
}

constexpr std::uint32_t kBlack = 0x000000, kGreen = 0x00AA00, kDark = 0x555555, kCyan = 0x55FFFF,
                        kWhite = 0xFFFFFF;

// Expected colours worked out from the list screen's boxes and text colours.
TEST(ListScreenPixels, ColourMode) {
  // Starting from the earlier file matters here: the list must hold both scores of this game and
  // older ones, as the two are drawn in different colours.
  scenario::Options options;
  options.keys = GameKeys({{"Ann", 200}, {"Bob", 150}});
  options.args = kDate;
  options.files = {{"pentoro.cnf", EarlierGames()}};
  const Result run = RunPentoro(options);
  const Picture p = ReadPng(run.File("out.png"));
  // Most boxes are probed at a corner and just outside it, so a box one pixel too large fails as
  // well as one too small.
  ExpectProbes(p, {
                      {0, 0, kBlack, "the cleared page outside the background"},
                      {1, 1, kDark, "background (1,1)-(639,319)"},
                      {639, 319, kDark, "background, far corner"},
                      {300, 320, kBlack, "below the background"},
                      {28, 109, kGreen, "left panel (28,109)-(317,242)"},
                      {317, 242, kGreen, "left panel, far corner"},
                      {27, 109, kDark, "left of the left panel"},
                      {33, 112, kBlack, "left inside (33,112)-(312,238)"},
                      {331, 109, kGreen, "right panel (331,109)-(620,242)"},
                      {620, 242, kGreen, "right panel, far corner"},
                      {615, 238, kBlack, "right inside, far corner"},
                      {25, 80, kWhite, "heading strip (25,80)-(623,101)"},
                      {623, 101, kWhite, "heading strip, far corner"},
                      {624, 101, kDark, "right of the strip"},
                      {228, 40, kCyan, "question box (228,40)-(394,57)"},
                      {394, 57, kCyan, "question box, far corner"},
                      {244, 278, kCyan, "New High box (244,278)-(378,295)"},
                      {378, 295, kCyan, "New High box, far corner"},
                  });
  // Rows 9 and 12 are Ann's 200 and Bob's 150 from this game; row 10 is Zed's 190 from the file.
  // Column 44 holds the rank digit, so the cell is sure to contain ink.
  EXPECT_EQ(Ink(p, 9, 44, 14), (std::set<std::uint32_t>{kBlack, kWhite})) << "new: bright";
  EXPECT_EQ(Ink(p, 10, 44, 14), (std::set<std::uint32_t>{kBlack, kGreen})) << "old: green";
  EXPECT_EQ(Ink(p, 12, 44, 14), (std::set<std::uint32_t>{kBlack, kWhite})) << "new: bright";
  EXPECT_EQ(Ink(p, 9, 14, 14), (std::set<std::uint32_t>{kBlack, kGreen})) << "statistics";
  EXPECT_EQ(Ink(p, 7, 10, 14), (std::set<std::uint32_t>{kBlack, kWhite})) << "heading";
  EXPECT_EQ(Ink(p, 4, 30, 14), (std::set<std::uint32_t>{kBlack, kCyan})) << "question";
  EXPECT_EQ(Ink(p, 21, 34, 14), (std::set<std::uint32_t>{kBlack, kCyan})) << "New High";
  const std::vector<std::string> modes = run.Events("mode");
  // Needed before the next line: with fewer than two events, size() - 2 would wrap round to a huge
  // index.
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes[modes.size() - 2], "mode 9 1 0") << "the list is drawn out of sight";
  EXPECT_EQ(modes.back(), "mode 9 1 1") << "then shown";
}

// The same boxes in two-colour mode, y times 4/7 rounded to the nearest pixel.
TEST(ListScreenPixels, TwoColourMode) {
  scenario::Options options;
  options.keys = GameKeys({{"Ann", 200}, {"Bob", 150}});
  options.args = {"--date", "07-04-1992", "--adapter", "cga"};
  const Result run = RunPentoro(options);
  const Picture p = ReadPng(run.File("out.png"));
  // The factor 4/7 is 200 lines over 350. Rounding goes both ways: 109 gives 62.3 and so 62, while
  // 80 gives 45.7 and so 46. The probes one line outside a box catch an edge that was cut off
  // instead of rounded.
  ExpectProbes(p, {
                      {28, 62, kWhite, "left panel top (109 -> 62)"},
                      {28, 61, kBlack, "above the left panel"},
                      {30, 63, kWhite, "panel edge (112 -> 64 is inside)"},
                      {33, 64, kBlack, "left inside (33, 112 -> 64)"},
                      {317, 138, kWhite, "left panel, far corner (242 -> 138)"},
                      {317, 139, kBlack, "below the left panel"},
                      {25, 46, kWhite, "heading strip top (80 -> 46)"},
                      {25, 45, kBlack, "above the strip"},
                      {228, 23, kWhite, "question box (40 -> 23)"},
                      {394, 33, kWhite, "question box, far corner (57 -> 33)"},
                      {244, 159, kWhite, "New High box (278 -> 159)"},
                      {378, 169, kWhite, "New High box, far corner (295 -> 169)"},
                      {378, 170, kBlack, "below it"},
                  });
  EXPECT_EQ(run.At(9, 43, 35), " 1  07-04-1992    Ann          200 ");
  EXPECT_EQ(run.Events("mode").back(), "mode 2 0 0") << "one page: no page selection";
}

TEST(PlayAgain, NoEndsTheProgramAndOtherKeysAreIgnored) {
  // The keys before the snapshot include those that do something elsewhere: Enter, a digit, Esc
  // and Q for quitting, and a function key. Only the final n may have an effect, and it ends the
  // program.
  const Result run = RunPentoro(kAnnAlone + "x1<Enter><Esc>Qq<F6><text waiting.txt>n", kDate);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const Result waiting = Snapshot(run, "waiting.txt");
  EXPECT_EQ(waiting.At(4, 30, 20), "Play again (Y or N)?");
  EXPECT_EQ(waiting.At(2, 29, 14), std::string(14, ' ')) << "no quit question here";
  EXPECT_TRUE(run.Events("tone 1000 2").empty()) << "and no beep";
  EXPECT_EQ(run.Events("mode").back(), "mode 0 0 0") << "back to text mode";
  EXPECT_EQ(run.state["Exited"], true);
}

TEST(PlayAgain, SamePlayersKeepTheirNamesAndSettings) {
  // Both adapters are tried because they return to the board differently: ega has a second page
  // and can switch back to the board, while cga has one page, which the list has overwritten.
  for (const char* adapter : {"ega", "cga"}) {
    const std::vector<std::string> args = {"--date", "07-04-1992", "--adapter", adapter};
    // F2 and F4 are pressed while "Play again" waits, so the settings change between the games.
    // The first y answers "Play again", the second "Same players?".
    const Result run = RunPentoro(kAnnAlone + "<F2><F4>y<text same.txt>y", args);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(Snapshot(run, "same.txt").At(4, 30, 20), "   Same players?    ") << adapter;
    EXPECT_EQ(run.state["ScoreCard"][1][card::Name], "Ann   ");
    // Row 0 is the name, which stays; rows 1 to 20 are the boxes and totals, which must all be
    // blank again.
    for (int row = 1; row <= 20; ++row)
      EXPECT_EQ(run.state["ScoreCard"][1][row], "     ") << adapter << " row " << row;
    EXPECT_EQ(run.state["SoundOn"], 0) << "settings carry over";
    EXPECT_EQ(run.state["MessagesOn"], 0);
    EXPECT_EQ(run.state["PageOne"], 0);
    EXPECT_EQ(run.state["RoundNumber"], 1);
    // The board as the game ended, with the new game's first round.
    EXPECT_EQ(run.At(3, 6, 12), " 1 = Aces   ") << adapter;
    EXPECT_EQ(run.At(22, 5, 6), "Roll  ") << adapter;
    EXPECT_EQ(run.At(4, 29, 14), "Round   1     ") << adapter;
    EXPECT_EQ(run.At(13, 6, 13), " Ann         ") << adapter;
    EXPECT_EQ(run.At(2, 29, 14), std::string(14, ' ')) << "message field cleared";
    const std::vector<std::string> modes = run.Events("mode");
    if (std::string(adapter) == "ega") {
      // The list's page is followed directly by the board's page. A board drawn afresh would put
      // further mode events between the two.
      EXPECT_EQ(modes.back(), "mode 9 0 0");
      EXPECT_EQ(modes[modes.size() - 2], "mode 9 1 1")
          << "the first-turn decorations are not drawn again";
    } else {
      EXPECT_EQ(modes.back(), "mode 2 0 0");
    }
  }

  // The new game is played like the first.
  const Result next = RunPentoro(kAnnAlone + "yy<dice 1 2 3 4 5>RSCN", kDate);
  // 1 + 2 + 3 + 4 + 5 = 15, right-aligned in three characters. With a single player one Next
  // completes the round, hence round 2.
  EXPECT_EQ(next.state["ScoreCard"][1][card::Chance], " 15");
  EXPECT_EQ(next.state["RoundNumber"], 2);
}

TEST(PlayAgain, NewPlayersStartAgainWithDefaults) {
  // The n answers "Same players?", so the program goes back to the player setup. F2 and F3 change
  // the settings first; without them, finding the defaults would prove nothing.
  const Result run = RunPentoro(kAnnAlone + "<F2><F3>yn", kDate);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.At(13, 6, 23), "  Number of players ?  ");
  EXPECT_EQ(run.state["SoundOn"], 1) << "settings back to their defaults";
  EXPECT_EQ(run.state["SpeedLevel"], 3);
  EXPECT_EQ(run.state["PlayerCount"], 0);
  EXPECT_EQ(run.state["ScoreCard"][1][card::Name], "");
  // The entry comes from the file this same run wrote when the game ended, so it checks the
  // writing and the reading together.
  EXPECT_EQ(run.state["HighScoreName"][1], "07-04-1992    Ann          180")
      << "the list read again";
  // The script ran out while the setup waited for a number. The key is present only when the
  // program was ended from inside, as the tests that quit show.
  EXPECT_FALSE(run.state.contains("Exited"));
}

TEST(PlayAgain, ClicksAnswerYes) {
  // The last key typed switched the mouse off; F5 switches it on again. The first click's
  // tone waits for the last New High tone, so the release is seen only after a pause.
  const Result run =
      RunPentoro(kAnnAlone + "<F5><click 320 150><text same.txt><wait 0.2><click 320 150>", kDate);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(Snapshot(run, "same.txt").At(4, 30, 20), "   Same players?    ");
  EXPECT_EQ(run.state["ScoreCard"][1][card::Name], "Ann   ");
  EXPECT_EQ(run.state["ScoreCard"][1][card::GrandTotal], "     ");
  EXPECT_EQ(run.Events("mode").back(), "mode 9 0 0");
}

TEST(PlayAgain, QuitIsAskedOnlyAtSamePlayers) {
  // The Esc and Q before the first y are pressed at "Play again" and must do nothing. After it,
  // Esc asks and n declines, then Q asks again and y confirms. That last y must answer the quit
  // question, not "Same players?", which would start a new game.
  const Result run = RunPentoro(
      kAnnAlone + "<Esc>Qy<Esc><text quit.txt>n<text declined.txt>Q<text again.txt>y", kDate);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(Snapshot(run, "quit.txt").At(2, 29, 14), "Quit (Y or N)?");
  const Result declined = Snapshot(run, "declined.txt");
  EXPECT_EQ(declined.At(2, 29, 14), std::string(14, ' '));
  EXPECT_EQ(declined.At(4, 30, 20), "   Same players?    ") << "the question stays";
  EXPECT_EQ(Snapshot(run, "again.txt").At(2, 29, 14), "Quit (Y or N)?");
  EXPECT_EQ(run.Events("tone 1000 2").size(), 2u) << "one beep per quit question";
  EXPECT_EQ(run.state["Exited"], true);
  EXPECT_EQ(run.Events("mode").back(), "mode 0 0 0");
}

// Runs the binary headless in `dir` (prepared by the caller).
Result RunIn(const fs::path& dir, const std::string& keys) {
  {
    // The inner block closes the stream before the program starts; otherwise part of the script
    // could still sit in the buffer and the program would read a shortened game.
    std::ofstream script(dir / "script.txt", std::ios::binary);
    script << keys;
  }
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless",  "--script", "script.txt",   "--date",
               "07-04-1992",   "--dump-text", "out.txt",  "--dump-state", "out.json"};
  spec.dir = dir;
  spec.stderr_path = "stderr.txt";
  // No trace or picture is requested here, so Events and the picture helpers have nothing to work
  // on. If the program leaves no valid out.json, parse throws and the test fails at that point.
  Result run;
  run.status = testing_support::RunProcess(spec).status;
  run.dir = dir;
  run.stderr_text = ReadFile(dir / "stderr.txt");
  run.text = ReadFile(dir / "out.txt");
  run.state = nlohmann::json::parse(ReadFile(dir / "out.json"));
  return run;
}

TEST(HighScoreFile, ADirectoryInItsPlaceIsReportedAndTheGameGoesOn) {
  const testing_support::ScratchDir scratch("pentoro-eog");
  const std::string templ = scratch.Path().string();
  const fs::path dir = templ;
  // A directory of that name can be neither read nor written as a file, which gives the same
  // failure whatever rights the user running the tests has.
  fs::create_directory(dir / "pentoro.cnf");
  const Result run = RunIn(dir, kAnnAlone + "<text list.txt>yn");
  ASSERT_EQ(run.status, 0) << run.stderr_text;

  const Result list = Snapshot(run, "list.txt");
  EXPECT_EQ(list.At(4, 30, 20), "Play again (Y or N)?");
  EXPECT_EQ(list.At(9, 43, 35), " 1  07-04-1992    Ann          180 ") << "kept in memory";
  std::istringstream lines(run.stderr_text);
  int reports = 0;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of the line, so this demands the program's
    // name as a prefix on every line of stderr.
    EXPECT_EQ(line.rfind("pentoro: ", 0), 0u) << line;
    EXPECT_NE(line.find("pentoro.cnf"), std::string::npos) << line;
    ++reports;
  }
  EXPECT_EQ(reports, 4) << "read at start-up; read and not rewritten; read again:\n"
                        << run.stderr_text;
  EXPECT_TRUE(fs::is_directory(dir / "pentoro.cnf"));
  EXPECT_TRUE(fs::is_empty(dir / "pentoro.cnf"));
  EXPECT_EQ(run.At(13, 6, 23), "  Number of players ?  ") << "new players after Y, N";
  EXPECT_EQ(run.state["HighScoreName"][1], std::string(30, ' ')) << "the list read again";
}

// Several programs in one directory, each playing games with a player of its own and all
// ending them at about the same time: every game is in the file.
TEST(HighScoreFile, GamesEndingTogetherInOneDirectoryAreAllKept) {
  const testing_support::ScratchDir scratch("pentoro-eog");
  const std::string templ = scratch.Path().string();
  const fs::path dir = templ;
  // The numbers are chosen to fit the file: four players fit into its nine statistics records, and
  // the twelve games are more than the ten top-score records, so all ten must end up filled.
  constexpr int kPrograms = 4, kGames = 3;
  const char* const names[kPrograms] = {"Ann", "Bob", "Cyd", "Dot"};
  const int totals[kPrograms] = {150, 180, 200, 150};
  std::string command = "cd '" + dir.string() + "' || exit 1;";
  for (int i = 1; i <= kPrograms; ++i) {
    const std::vector<Player> player = {{names[i - 1], totals[i - 1]}};
    std::string keys = GameKeys(player);
    for (int game = 2; game <= kGames; ++game) keys += "yy" + RoundKeys(player);
    // The temporary stream is closed at the end of the statement, so each script is complete on
    // disk before the shell command starts. "yy" between the games keeps the same player.
    std::ofstream(dir / ("script" + std::to_string(i)), std::ios::binary) << keys + "n";
    const std::string n = std::to_string(i);
    // Each program runs in its own background subshell, which stores the exit code in a file. A
    // plain wait returns 0 whatever the programs returned, so the codes have to be read from those
    // files afterwards.
    command += " ('" + std::string(PENTORO_BINARY) +
               "' --headless --date 07-04-1992 --script script" + n + " --dump-state state" + n +
               " 2> stderr" + n + "; echo $? > status" + n + ") &";
  }
  ASSERT_EQ(std::system((command + " wait").c_str()), 0);

  for (int i = 1; i <= kPrograms; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(ReadFile(dir / ("status" + n)), "0\n") << "program " << n;
    EXPECT_EQ(ReadFile(dir / ("stderr" + n)), "") << "program " << n;
  }
  const std::string file = ReadFile(dir / "pentoro.cnf");
  ASSERT_EQ(file.size(), 19u * 40);
  int kept = 0;
  for (int i = 1; i <= kPrograms; ++i) {
    const std::string name = "    " + std::string(names[i - 1]) + "   ";
    int games = 0;
    for (std::size_t r = 11; r <= 19; ++r) {
      const std::string record = file.substr((r - 1) * 40, 40);
      if (record.substr(10, 10) != name) continue;
      // An update based on an outdated copy of the file would lose another program's game and
      // leave a count below 3. The sum must match the count as well: three games of Bob make 540.
      games = std::stoi(record.substr(0, 10));
      EXPECT_EQ(std::stoi(record.substr(20, 10)), games * totals[i - 1]) << name;
    }
    EXPECT_EQ(games, kGames) << name << " in\n" << file;
    kept += games;
  }
  EXPECT_EQ(kept, kPrograms * kGames) << "games kept of those finished";
  for (std::size_t r = 1; r <= 10; ++r)
    EXPECT_NE(file.substr((r - 1) * 40 + 20, 10), std::string(10, ' ')) << "top score " << r;

  // The list each program showed last is what it wrote: the last writer's is the file.
  bool last_writer_found = false;
  // A program that finished earlier may rightly show a list without the later games, so just one
  // of the four has to match. Name and tail together rebuild the 40-byte record as the file holds
  // it.
  for (int i = 1; i <= kPrograms; ++i) {
    const auto state = nlohmann::json::parse(ReadFile(dir / ("state" + std::to_string(i))));
    std::string tables;
    for (std::size_t r = 1; r <= 19; ++r) {
      std::string record = state["HighScoreName"][r].get<std::string>() +
                           state["HighScoreTail"][r].get<std::string>();
      record.resize(40, ' ');
      tables += record;
    }
    last_writer_found = last_writer_found || tables == file;
  }
  EXPECT_TRUE(last_writer_found);
}

// A file its owner made read-only, and one too large to be the game's: reported, left as they
// are, and the game goes on with the list in memory (two games of Ann on a read-only file: both
// are in the list, the refusal said once).
TEST(HighScoreFile, AProtectedOrHugeFileIsLeftAsItIs) {
  // One row per reason to refuse the file. The read-only one can still be read, so its old entries
  // appear and Ann's games rise from 1 to 3. The huge one is not read at all, so the list starts
  // empty and Ann's single game leads it.
  struct Case {
    const char* what;
    bool huge;
    const char* reported;
    const char* first_line;  // top-score line 1 of the list after Ann's last game
    const char* ann_games;   // her statistics line: games and name
    int games;
    int reports;
  } const cases[] = {
      {"read-only", false, "read-only", " 1  07-01-1992    Zed          190 ",
       "         3    Ann   ", 2, 1},
      // Said at start-up, at the fresh read of the update and as the update's refusal.
      {"larger than 16 MiB", true, "16 MiB", " 1  07-04-1992    Ann          180 ",
       "         1    Ann   ", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::ScratchDir scratch("pentoro-eog");
    const std::string templ = scratch.Path().string();
    const fs::path dir = templ, cnf = dir / "pentoro.cnf";
    std::ofstream(cnf, std::ios::binary) << EarlierGames();
    // One byte over the limit, 16777217 in all. The file is extended behind the valid records, so
    // its size is the only thing wrong with it; it also stays writable for the same reason.
    if (c.huge) fs::resize_file(cnf, (16u << 20) + 1);
    fs::permissions(cnf, c.huge ? fs::perms(0644) : fs::perms(0444));
    // A file replaced by renaming a new one over it would have another inode even with identical
    // contents. If stat fails the number stays 0, so a file that vanished is noticed too.
    const auto inode = [&] {
      struct stat st {};
      ::stat(cnf.c_str(), &st);
      return st.st_ino;
    };
    const auto before = inode();
    std::string keys = kAnnAlone;
    for (int game = 2; game <= c.games; ++game) keys += "yy" + RoundKeys({{"Ann", 180}});
    const Result run = RunIn(dir, keys + "<text list.txt>n");
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), c.reports)
        << run.stderr_text;
    EXPECT_NE(run.stderr_text.find(c.reported), std::string::npos) << run.stderr_text;
    const Result list = Snapshot(run, "list.txt");
    EXPECT_EQ(list.At(9, 43, 35), c.first_line);
    // On the read-only file Ann is the second statistics line, after Zed; in the list that starts
    // empty she is the first.
    EXPECT_EQ(list.At(c.huge ? 9 : 10, 5, 20), c.ann_games);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(fs::file_size(cnf), c.huge ? (16u << 20) + 1 : EarlierGames().size());
    // Only the 760 bytes of the 19 records are compared, as the huge file goes on far beyond them;
    // its full length is covered by the size check.
    EXPECT_EQ(ReadFile(cnf).substr(0, 19 * 40), EarlierGames());
  }
}

}  // namespace
