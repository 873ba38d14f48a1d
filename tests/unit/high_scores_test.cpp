// The high-score tables and their file: insertion, statistics, the records byte for byte, odd
// file contents, the list screen, and the two flashing lines with their melodies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "GameFixture.h"
#include "support/ScratchDir.h"

namespace card = pentoro::card;

namespace {

namespace fs = std::filesystem;
using pentoro::Adapter;

// Keeps every tone the game starts.
class ToneLog : public pentoro::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  // Logs the tone before handing it on to the base backend, so the run goes on as it would without
  // the log. Ticks are kept rather than seconds because the melody tests compare against 9 ticks.
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) override {
    tones.push_back({freq_hz, duration_ticks});
    HeadlessBackend::ToneStarted(freq_hz, duration_ticks, duration_seconds);
  }
  // Pairs of frequency in hertz and length in ticks, in the order the tones started. Tests clear
  // it just before the call they look at, since it otherwise keeps growing over the whole test.
  std::vector<std::pair<double, double>> tones;
};

// Builds one 40-byte record: three fields of ten characters and a ten-character tail. Only the end
// is filled with blanks, so a caller must pass each of a, b and c at exactly ten characters or the
// later fields shift. In a game record they are date, name and total; in a statistics record they
// are games played, name and sum.
std::string Record(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& tail = "") {
  std::string record = a + b + c + tail;
  record.resize(40, ' ');
  return record;
}
// An empty record is forty spaces, not zero bytes.
const std::string kBlank(40, ' ');

// Both texts go into the score card as they stand. Names are padded to six characters, and totals
// keep their leading blanks, which show up again in the average of a first game.
struct Player {
  const char* name;
  const char* total;
};

// A game at its end, in a directory of its own: the list is drawn on page 1 while page 0 is
// shown, as the end of game leaves it.
class HighScores : public testing_support::GameFixture {
 protected:
  // Enters the scratch directory before the new game exists, so that pentoro.cnf is read and
  // written there. The old game goes first, then the platform it was built on, and only then is
  // the backend under both replaced.
  explicit HighScores(Adapter adapter = Adapter::kEga) {
    dir_ = scratch_.Path();
    old_dir_ = fs::current_path();
    fs::current_path(dir_);

    game_.reset();
    pc_.reset();
    // The raw pointer is taken before the move, because backend_ has the base type and does not
    // offer the tone list.
    auto backend = std::make_unique<ToneLog>(pentoro::Script{}, pentoro::HeadlessOptions{});
    log_ = backend.get();
    backend_ = std::move(backend);
    pentoro::MachineConfig config;
    config.adapter = adapter;
    config.seed = 1;
    // The date is fixed because it is written into each new game record, where the tests compare
    // it byte for byte.
    config.date = "07-04-1992";
    pc_ = std::make_unique<pentoro::Platform>(*backend_, *fonts_, config);
    game_ = std::make_unique<pentoro::Game>(*pc_);

    S().ColorDisplay = adapter == Adapter::kEga ? 1 : 0;
    G().SetUpDisplay();
    S().SoundOn = 1;
    // The two-colour display has a single page, so there the list is drawn on the page being
    // shown.
    if (S().ColorDisplay == 1)
      Pc().Screen(S().ScreenMode, 1, 0);
    else
      Pc().Screen(S().ScreenMode, 0, 0);
  }
  // The body runs before the members are destroyed, so the process has left the directory by the
  // time scratch_ goes.
  ~HighScores() override { fs::current_path(old_dir_); }

  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are on disk before the game reads them. Zero bytes inside the string are written too.
  void WriteFile(const std::string& bytes) {
    std::ofstream("pentoro.cnf", std::ios::binary) << bytes;
  }
  // Read in binary so that zero bytes and odd contents come back unchanged.
  std::string FileBytes() {
    std::ifstream in("pentoro.cnf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Records count from 1: records 1 to 10 are games, 11 to 19 are statistics, and record 11 starts
  // at byte 400. A record that starts beyond the end of the file makes substr throw, which fails
  // the test.
  std::string FileRecord(int n) {
    return FileBytes().substr(static_cast<std::size_t>(n - 1) * 40, 40);
  }

  // Loads the file, enters the players' results and shows the list, as after a game.
  void PlayGame(std::initializer_list<Player> players) {
    // Loading first makes each call start from what the file holds. A test that wants to keep
    // results from memory must call UpdateHighScores itself.
    G().LoadHighScores();
    int p = 0;
    for (const Player& player : players) {
      // Counting up before use puts the first player in row 1, leaving row 0 alone.
      auto& cells = S().ScoreCard[static_cast<std::size_t>(++p)];
      cells[card::Name] = player.name;
      cells[card::GrandTotal] = player.total;
    }
    S().PlayerCount = static_cast<pentoro::single>(p);
    // The first player listed is taken as the winner, so a test must list the best result first
    // for the New High line to show the right name.
    S().WinnerName = S().ScoreCard[1][card::Name];
    // Only tones from the update itself are left to check, so an empty list afterwards means that
    // no melody was played.
    log_->tones.clear();
    G().UpdateHighScores();
  }

  // `length` characters of the shown page's text row `row` from `column`.
  std::string DumpAt(int row, int column, std::size_t length) {
    // The full name is needed, since inside the class the plain name finds this member and not the
    // helper.
    return testing_support::DumpAt(Pc().Display().TextDump(), row, column, length);
  }
  // The colours of the glyph pixels of text cell (row, column) on the drawing page.
  std::set<int> InkOf(int row, int column) {
    // Collects the colours other than 0, so a blank cell gives an empty set. Comparing with a set
    // of one colour therefore proves two things: something was drawn in the cell, and nothing in
    // it has another colour. The cell height comes from the display because it can differ between
    // screen modes.
    std::set<int> ink;
    const int h = Pc().Display().CellHeight();
    for (int y = (row - 1) * h; y < row * h; ++y)
      for (int x = (column - 1) * 8; x < column * 8; ++x)
        if (const int c = Pc().Display().PixelAt(x, y); c != 0) ink.insert(c);
    return ink;
  }
  std::vector<double> Frequencies() const {
    std::vector<double> f;
    for (const auto& [hz, ticks] : log_->tones) f.push_back(hz);
    return f;
  }

  testing_support::ScratchDir scratch_{"pentoro-high"};
  fs::path dir_, old_dir_;
  // Not an owner: it points into backend_, which holds the object for the life of the fixture.
  ToneLog* log_ = nullptr;
};

// Seven tones going down in steps of 98 or 99 Hz. They are compared exactly, so the frequencies
// must reach the backend as whole numbers.
const std::vector<double> kFalling = {1568, 1470, 1371, 1273, 1175, 1077, 978};

// Follows one player over two games. The first starts without a file and gives one game, sum 187
// and average 187. The second gives two games, sum 388 and average 194, and its 201 takes first
// place above the 187.
TEST_F(HighScores, TwoGamesOfAnnByteForByte) {
  // The cards as the standings leave them: each total padded to five characters.
  PlayGame({{"ANN   ", " 187 "}});
  // The tail of game record n holds the average of statistics entry n, whoever's game that record
  // lists. Here both belong to Ann.
  std::string expected = Record("07-04-1992", "    ANN   ", "       187", " 187");
  for (int n = 2; n <= 10; ++n) expected += kBlank;
  expected += Record("         1", "    ANN   ", "       187");
  for (int n = 12; n <= 19; ++n) expected += kBlank;
  EXPECT_EQ(FileBytes(), expected) << "an empty file gets records 1 to 19, no record 20";
  // List lines start at text row 9, so entry k stands on row 8 + k, with statistics from column 5
  // and games from column 43.
  EXPECT_EQ(DumpAt(9, 5, 35), std::string("         1    ANN   ") + "     " + " 187      ");
  EXPECT_EQ(DumpAt(9, 43, 35), " 1  07-04-1992    ANN          187 ");
  EXPECT_EQ(Frequencies(), kFalling) << "first place taken: New High";

  PlayGame({{"ANN   ", " 201 "}});
  // The average (187 + 201) / 2 = 194 replaces the first tail. The 187 moves down without its old
  // tail, so record 2 ends in blanks.
  expected = Record("07-04-1992", "    ANN   ", "       201", " 194") +
             Record("07-04-1992", "    ANN   ", "       187");
  for (int n = 3; n <= 10; ++n) expected += kBlank;
  expected += Record("         2", "    ANN   ", "       388");
  for (int n = 12; n <= 19; ++n) expected += kBlank;
  EXPECT_EQ(FileBytes(), expected);
  EXPECT_EQ(DumpAt(9, 5, 35), std::string("         2    ANN   ") + "     " + " 194      ");
  EXPECT_EQ(DumpAt(10, 43, 35), " 2  07-04-1992    ANN          187 ");
}

// Ten stored games of 1000, 900, ..., 100, each record with its own tail.
std::string TenGames() {
  // Record k has the total 1100 - 100 * k, from 1000 down to 100. Taking k % 10 keeps the date of
  // the tenth at ten characters, as 01-00-1990.
  std::string bytes;
  for (int k = 1; k <= 10; ++k)
    bytes +=
        Record("01-0" + std::to_string(k % 10) + "-1990", "    Old   ",
               pentoro::PadLeft(std::to_string(1100 - 100 * k), 10), "tail " + std::to_string(k));
  return bytes;
}

// Each total aims at one boundary of the sorted table. For example, 250 lies between the eighth
// game at 300 and the ninth at 200, so it takes place 9, the 200 moves to place 10 and the old 100
// drops out.
TEST_F(HighScores, InsertionIntoTenStoredGames) {
  struct Case {
    const char* total;
    int position;  // 0: not entered
    bool new_high;
    const char* why;
  } const cases[] = {
      {" 1001", 1, true, "above the first"},
      {" 1000", 2, false, "equal to the first goes below it"},
      {" 250", 9, false, "above the ninth takes ninth place"},
      {" 150", 10, false, "above the tenth only replaces the tenth"},
      {" 100", 0, false, "equal to the tenth is not entered"},
      {" 0", 0, false, "nothing"},
  };
  for (const Case& c : cases) {
    // The previous case has rewritten the file, so each case needs the ten games afresh.
    WriteFile(TenGames());
    // A mark on the tenth entry outlasts the list screen, as checked below, so the marks are
    // cleared here to keep one case from showing in the next.
    S().HighScoreNew = {};
    PlayGame({{"Ann   ", c.total}});
    const std::string bytes = FileBytes();
    for (int k = 1; k <= 10; ++k) {
      const std::string record = bytes.substr(static_cast<std::size_t>(k - 1) * 40, 40);
      // Entries above the insertion keep their number and those below come from one place higher.
      // With position 9, record 10 must hold the old ninth, which is 200.
      const int old_k = c.position == 0 || k < c.position ? k : k - 1;
      if (k == c.position) {
        EXPECT_EQ(record.substr(0, 30), "07-04-1992    Ann   " + pentoro::PadLeft(c.total, 10))
            << c.why;
      } else {
        EXPECT_EQ(record.substr(20, 10), pentoro::PadLeft(std::to_string(1100 - 100 * old_k), 10))
            << c.why << ", record " << k;
      }
      if (k != 1) {  // the first tail takes Ann's first average
        EXPECT_EQ(record.substr(30), pentoro::PadRight("tail " + std::to_string(k), 10))
            << c.why << ": tails stay in their records";
      }
    }
    // Sound is on in this fixture, so the melody is heard exactly when first place was taken.
    EXPECT_EQ(!Frequencies().empty(), c.new_high) << c.why;
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(S().HighScoreNew[static_cast<std::size_t>(k)], 0) << "shown marks are cleared";
    EXPECT_EQ(S().HighScoreNew[10], c.position == 10 ? 1 : 0) << "the tenth is not shown";
    // Row 17 is the ninth and last line of the list. It must still show the old ninth game, 1100 -
    // 900 = 200, because the new one went in below it.
    if (c.position == 10) {
      EXPECT_EQ(DumpAt(17, 47, 30), "01-09-1990    Old          200");
    }
  }
}

TEST_F(HighScores, NewEntriesAreBright) {
  WriteFile(Record("01-01-1990", "    Old   ", "       300"));
  PlayGame({{"Ann   ", "  404"}, {"Bob   ", "  250"}, {"Cy    ", "  100"}});
  // Ann first, the old 300 second, Bob third, Cy fourth; each line in its colour.
  const int expected_ink[] = {0, 15, 2, 15, 15, 2};
  for (int k = 1; k <= 5; ++k) {
    // Column 44 holds the line number and column 47 the first character of the date.
    EXPECT_EQ(InkOf(k + 8, 44), std::set<int>{expected_ink[k]}) << "line number " << k;
    if (k <= 4) {
      EXPECT_EQ(InkOf(k + 8, 47), std::set<int>{expected_ink[k]}) << "date " << k;
    }
  }
  // Column 14 holds the last digit of the games count.
  EXPECT_EQ(InkOf(9, 14), std::set<int>{2}) << "statistics lines are green";
  EXPECT_EQ(InkOf(7, 10), std::set<int>{15}) << "headings";
  EXPECT_EQ(InkOf(4, 31), std::set<int>{11}) << "the question";
  EXPECT_EQ(DumpAt(4, 30, 20), "Play again (Y or N)?");
  EXPECT_EQ(DumpAt(7, 5, 35), "     Games    Player   Average     ");
  EXPECT_EQ(DumpAt(7, 43, 35), "         HIGH SCORE LIST           ");
  EXPECT_EQ(DumpAt(21, 32, 16), "  New High Ann  ");
  EXPECT_EQ(Pc().Display().ShownPage(), 1) << "page 1 shown once drawn";
}

TEST_F(HighScores, StatisticsRules) {
  std::string nine;
  const char* names[] = {"Al", "Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ida"};
  // Ten blank game records come first so that the names land in the statistics records, 11 to 19.
  for (int n = 1; n <= 10; ++n) nine += kBlank;
  for (const char* name : names)
    nine += Record("         3", pentoro::PadLeft(pentoro::PadRight(name, 6), 10), "        30");
  WriteFile(nine);
  PlayGame({{"Ann   ", "  187"}, {"Cy    ", "  100"}});
  const std::string bytes = FileBytes();
  // Byte 400 is the start of record 11. Al's entry must be unchanged, which shows that a full
  // table does not give up an entry to a new name.
  EXPECT_EQ(bytes.substr(400, 40), Record("         3", "    Al    ", "        30"))
      << "nine other names: Ann gets no statistics";
  // Cy is third in the table, so record 13 at byte 480 goes from 3 games and 30 points to 4 games
  // and 130.
  EXPECT_EQ(bytes.substr(480, 40), Record("         4", "    Cy    ", "       130"));
  EXPECT_EQ(bytes.substr(0, 30), "07-04-1992    Ann          187") << "her game is still listed";
  // Byte 110 is the tail of record 3, which belongs to the third statistics entry: 130 / 4 = 32.5
  // is written as 32.
  EXPECT_EQ(bytes.substr(110, 10), " 32       ") << "Cy's average 130 / 4 rounded down";

  // The first entry that is free or has the name takes the result: a free one before the
  // player's own makes a second entry.
  WriteFile(std::string(400, ' ') + kBlank + Record("         2", "    Ann   ", "       300"));
  PlayGame({{"Ann   ", "  187"}});
  // Record 11 was blank and comes before Ann's entry in record 12, so the search stops there. Her
  // earlier two games stay where they are and are not added in.
  EXPECT_EQ(FileRecord(11), Record("         1", "    Ann   ", "       187"));
  EXPECT_EQ(FileRecord(12), Record("         2", "    Ann   ", "       300"));
}

// Feeds the loader fields that are not plain numbers and checks both how they are read and which
// bytes survive the rewrite. The four results 187, 120, 100 and 80 fill game records 1 to 4, which
// pushes Zed's -5 to record 5.
TEST_F(HighScores, OddFileContents) {
  const std::string nul(1, '\0');
  std::string odd = Record("  -5abc   ", "    Zed   ", "  -5abc   ", "xyzzy");
  for (int n = 2; n <= 10; ++n) odd += kBlank;
  odd += Record("  2x7     ", "    Ann   ", std::string(7, '\0') + "300", "garbage!!!");
  odd += Record("-4        ", "    Bob   ", "      9999", "old tail  ");
  odd += Record("9999999999", "    Cy    ", "9999999999");
  odd += Record(nul + nul + "0       ", "    Di    ", "        50");
  for (int n = 15; n <= 19; ++n) odd += kBlank;
  odd += "RECORD TWENTY " + nul + " is read and never written";
  // Pads record 20 up to byte 800, so that the text added next lies outside the twenty records.
  odd.resize(20 * 40, '#');
  odd += "and bytes after it";
  WriteFile(odd);
  PlayGame({{"Ann   ", "  187"}, {"Bob   ", "  120"}, {"Cy    ", "  100"}, {"Di    ", "  80"}});

  const std::string bytes = FileBytes();
  // Stops the test if the size changed, since the checks below rely on fixed offsets. The file
  // must be neither cut off after record 19 nor made longer.
  ASSERT_EQ(bytes.size(), odd.size());
  EXPECT_EQ(bytes.substr(19 * 40), odd.substr(19 * 40)) << "record 20 and the bytes after it";
  EXPECT_EQ(FileRecord(11), "         3    Ann          487garbage!!!")
      << "2 games (x ends the number), sum 300 (NULs ignored)";
  EXPECT_EQ(FileRecord(12), Record("         1", "    Bob   ", "       120", "old tail  "))
      << "a games count below 1 is a free entry";
  // A number is written with a leading blank, which leaves nine digits in a field of ten. Both the
  // games count and the sum therefore end at 999999999.
  EXPECT_EQ(FileRecord(13), Record(" 999999999", "    Cy    ", " 999999999"))
      << "numbers too wide for their field are held to it";
  EXPECT_EQ(FileRecord(14), Record("         1", "    Di    ", "        80"));
  // The stored text moves down as it was, letters included. Only the order in the table depends on
  // the number read from it.
  EXPECT_EQ(FileRecord(5).substr(0, 30), "  -5abc       Zed     -5abc   ")
      << "a stored -5 goes below every result";
  EXPECT_EQ(bytes.substr(30, 10), " 162      ") << "487 / 3 rounded down";
  // Bob's entry counted as free, so this is a first game, and its average keeps the two leading
  // blanks of his total. The computed average of 162 above has just one.
  EXPECT_EQ(bytes.substr(70, 10), "  120     ");
  // Cy's capped sum divided by his capped games count, 999999999 / 999999999, gives 1.
  EXPECT_EQ(bytes.substr(110, 10), " 1        ");

  // A short file: the last record is padded with blanks, the missing ones read as empty.
  WriteFile(Record("07-04-1991", "    Old   ", "       300") + "07-04");
  PlayGame({{"Ann   ", "  187"}});
  // The file had 45 bytes and grows to the full nineteen records.
  EXPECT_EQ(FileBytes().size(), 19u * 40);
  EXPECT_EQ(FileRecord(1), Record("07-04-1991", "    Old   ", "       300", "  187"));
  EXPECT_EQ(FileRecord(2), Record("07-04-1992", "    Ann   ", "       187"));
  // A record that ends after five characters has no total, so it ranks below 187 and moves from
  // place 2 to place 3.
  EXPECT_EQ(FileRecord(3).substr(0, 5), "07-04") << "the short second record moved down";
}

TEST_F(HighScores, AGameNotWrittenIsEnteredIntoWhatTheFileHoldsAtTheNextSave) {
  // Ann's first game finds the file read-only: it is not written.
  WriteFile("");
  fs::permissions("pentoro.cnf", fs::perms(0444));
  ::testing::internal::CaptureStderr();
  // The file cannot be written, so this result stays in memory until the next save.
  PlayGame({{"Ann   ", "  187"}});
  EXPECT_EQ(FileBytes(), "");
  // Its owner lets it be written again, and another program saves a game of Bob meanwhile.
  fs::permissions("pentoro.cnf", fs::perms(0644));
  std::string bob = Record("07-03-1992", "    Bob   ", "       250", " 250");
  for (int n = 2; n <= 10; ++n) bob += kBlank;
  // Ten game records precede Bob's statistics, which puts them in record 11 and leaves the next
  // entry for Ann.
  WriteFile(bob + Record("         1", "    Bob   ", "       250"));
  // Her second game (the same players: no fresh start) is written with the first, onto Bob's.
  S().ScoreCard[1][card::GrandTotal] = "  201";
  // Called directly, because PlayGame would load the file first and the test is about the unsaved
  // game still held in memory.
  G().UpdateHighScores();
  G().ReportUnsavedGames();
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(FileRecord(1).substr(0, 30), "07-03-1992    Bob          250");
  // Both of Ann's games are merged into Bob's file in order of total: 250, 201, 187. Her
  // statistics are in entry 2, so her average, 388 / 2 = 194, stands in the tail of record 2.
  EXPECT_EQ(FileRecord(2), Record("07-04-1992", "    Ann   ", "       201", " 194"));
  EXPECT_EQ(FileRecord(3).substr(0, 30), "07-04-1992    Ann          187");
  EXPECT_EQ(FileRecord(11), Record("         1", "    Bob   ", "       250"));
  EXPECT_EQ(FileRecord(12), Record("         2", "    Ann   ", "       388"));
  EXPECT_EQ(said, "pentoro: pentoro.cnf: read-only, so not rewritten\n")
      << "the refusal once, and nothing left unsaved at the end";
}

TEST_F(HighScores, NewHighLineAndFallingTones) {
  // Drawing and showing page 0 lets both checks see the line: DumpAt reads the shown page and
  // InkOf the drawing page.
  Pc().Screen(9, 0, 0);
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"A     ", "   New High A   "}, {"PC    ", "  New High PC   "},
      {"Ann   ", "  New High Ann  "}, {"Anna  ", "  New High Anna "},
      {"Annie ", " New High Annie "}, {"Robert", "New High Robert "},
  };
  for (const auto& c : cases) {
    S().WinnerName = c.name;
    log_->tones.clear();
    G().ShowNewHigh();
    EXPECT_EQ(DumpAt(21, 32, 16), c.line) << c.name;
    // The line starts at column 32, so the H of "New High Robert " at index 4 is in column 36. The
    // H is a cell with ink for every name length.
    const int h_column = 32 + static_cast<int>(std::string(c.line).find('H'));
    EXPECT_EQ(InkOf(21, h_column), std::set<int>{11}) << "ends in colour 11";
  }
  // The log is cleared for each name, so these are the tones of the last one alone.
  EXPECT_EQ(Frequencies(), kFalling);
  for (const auto& [hz, ticks] : log_->tones) EXPECT_EQ(ticks, 9);

  S().SoundOn = 0;
  log_->tones.clear();
  const double start = backend_->Seconds();
  G().ShowNewHigh();
  EXPECT_TRUE(log_->tones.empty());
  // Seven flashes with two waits of at least 0.2 seconds each make 2.8 seconds, measured on the
  // backend's clock. Without sound the waits must remain, or the line would flash by unseen.
  EXPECT_GE(backend_->Seconds() - start, 14 * 0.2) << "seven flashes all the same";
}

TEST_F(HighScores, WinnerLineAndRisingTones) {
  Pc().Screen(9, 0, 0);
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"Al    ", "  Winner Al   "}, {"Ann   ", "  Winner Ann  "}, {"Anna  ", "  Winner Anna "},
      {"Annie ", " Winner Annie "}, {"Robert", "Winner Robert "},
  };
  for (const auto& c : cases) {
    S().WinnerName = c.name;
    log_->tones.clear();
    G().AnnounceWinner();
    EXPECT_EQ(S().WinnerLine, c.line);
    EXPECT_EQ(DumpAt(2, 29, 14), c.line);
  }
  // Seven tones going up, six of which also occur in the New High melody. Only the order and the
  // end tones tell the two apart.
  EXPECT_EQ(Frequencies(), (std::vector<double>{880, 978, 1077, 1175, 1273, 1371, 1470}));
  for (const auto& [hz, ticks] : log_->tones) EXPECT_EQ(ticks, 9);
  // With cells 8 pixels wide, x = 221 lies in column 28, just left of the text, so this reads the
  // field itself and not a letter.
  EXPECT_EQ(Pc().Display().PixelAt(221, 14), 11) << "the message field is a notice";
}

class HighScoresTwoColour : public HighScores {
 protected:
  // Picking the adapter is enough: the base constructor then turns ColorDisplay off and stays on
  // page 0.
  HighScoresTwoColour() : HighScores(Adapter::kCga) {}
};

TEST_F(HighScoresTwoColour, ListOnTheOnlyPage) {
  PlayGame({{"Ann   ", "  187"}});
  EXPECT_EQ(DumpAt(4, 30, 20), "Play again (Y or N)?");
  EXPECT_EQ(DumpAt(9, 43, 35), " 1  07-04-1992    Ann          187 ");
  // With two colours a new entry has the one foreground colour, so it cannot stand out as it does
  // on the colour display.
  EXPECT_EQ(InkOf(9, 44), std::set<int>{1});
  EXPECT_EQ(Pc().Display().ShownPage(), 0);
}

}  // namespace
