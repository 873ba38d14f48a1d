// --analyse on recordings that it cannot judge whole (refused, cut short, diverging), its
// report for a player, and the HTML page of a whole game in a real browser.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "Harness.h"
#include "support/Png.h"
#include "support/ScratchDir.h"

using scenario::Command;
using scenario::Lines;
using scenario::Result;
using scenario::RunBinary;
using scenario::RunPentoro;

namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Two players: Ann plays well but for one score, Bob scores too soon twice, and Ann takes a
// full re-roll back once.
const std::string kTwoPlayers =
    "2Ann<Enter>Bob<Enter>n"
    "<dice 6 6 6 6 5>R<dice 6>5RS6N"          // Ann: the best moves
    "<dice 1 2 3 4 6>RSSN"                    // Bob: scores the straight at once
    "<dice 3 3 3 1 1>RSHUSTN"                 // Ann: a full house taken back, then three alike
    "<dice 2 2 2 2 2>RS2N"                    // Bob: five alike as Twos
    "<dice 1 3 4 6 6>R<dice 1 1 2 3 5>RUSCN"  // Ann: a full re-roll taken back, then Chance
    "<dice 5 5 4 4 1>RSFN";                   // Bob: Four of a kind for 0

class AnalyseReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("XDG_CACHE_HOME", PENTORO_ADVISOR_CACHE, 1); }
};

// What --analyse cannot judge is refused with one line on standard error, status 2, before any
// replay.
TEST_F(AnalyseReport, RefusesWhatItCannotJudge) {
  const testing_support::ScratchDir scratch("pentoro-analyse-refused");
  const std::string dir = scratch.Path().string();
  std::filesystem::create_directory(scratch.Path() / "folder.rec");
  const struct {
    const char* file;
    std::string contents;
    const char* why;
  } cases[] = {
      {"empty.rec", "", "empty.rec: it is empty"},
      {"blank.rec", " \n\n", "blank.rec: it is empty"},
      {"picture.rec", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "picture.rec: not a recording (binary data at byte 6)"},
      {"folder.rec", "", "is not a regular file"},
      {"setup.rec", "1Ann<Enter>n", "setup.rec: not a recording of a game (no die is rolled"},
      {"notes.txt", "Remember to buy milk.\n", "not a recording of a game"},
      {"first-roll.rec", "1Ann<Enter>n<dice 1 2 3 4 6>R", "no decision of a human player"},
      {"computer.rec", "", "no decision of a human player"},
  };
  // The computer's game alone, as recorded.
  const Result computer = RunPentoro("1PC<Enter>", {"--record", "computer.rec", "--seed", "3"});
  ASSERT_EQ(computer.status, 0) << computer.stderr_text;
  std::filesystem::copy_file(computer.File("computer.rec"), scratch.Path() / "computer.rec");
  for (const auto& c : cases) {
    if (std::string(c.file) != "folder.rec" && std::string(c.file) != "computer.rec")
      std::ofstream(dir + "/" + c.file) << c.contents;
    const Command run = RunBinary(dir, std::string("--analyse ") + c.file);
    EXPECT_EQ(run.status, 2) << c.file << ": " << run.out << run.err;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_EQ(Lines(run.err).size(), 1u) << c.file << ": " << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << c.file << ": " << run.err;
  }
}

// A recording cut inside its last token is judged up to that token, with a note; a token cut
// anywhere else is still a script error.
TEST_F(AnalyseReport, RecordingCutInsideItsLastToken) {
  const Result recorded = RunPentoro(
      "1Ann<Enter>n<dice 6 6 6 6 5>R<dice 6>5RS6N<dice 1 2 3 4 6>RSSN", {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const std::string whole = scenario::ReadFile(recorded.File("game.rec"));
  const std::size_t at = whole.find("<dice 1 2 3 4 6>");
  ASSERT_NE(at, std::string::npos) << whole;
  std::ofstream(recorded.File("cut.rec")) << whole.substr(0, at + 9);  // "<dice 1 2"
  const Command cut = RunBinary(recorded.dir.string(), "--analyse cut.rec");
  EXPECT_EQ(cut.status, 0) << cut.err;
  const std::vector<std::string> lines = Lines(cut.out);
  ASSERT_GE(lines.size(), 4u) << cut.out;
  EXPECT_EQ(lines[0], "The recording ends inside a token at byte " + std::to_string(at) +
                          " ('<dice 1 2'): cut short while it was written; analysed up to that "
                          "token.");
  EXPECT_EQ(lines[1].rfind("Ann, round 1, dice 6 6 6 6 5 (2 rolls left): throw die 5 again", 0),
            0u);
  EXPECT_EQ(lines[2].rfind("Ann, round 1, dice 6 6 6 6 6 (1 roll left): score Sixes (30)", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Ann: 2 decisions, 1 optimal", 0), 0u) << lines[3];

  std::ofstream(recorded.File("broken.rec")) << whole.substr(0, at + 9) + whole.substr(at + 16);
  const Command broken = RunBinary(recorded.dir.string(), "--analyse broken.rec");
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("unclosed '<'"), std::string::npos) << broken.err;
}

// A replay that leaves the recording says at which decision and token, and judges nothing
// after it: here the replay's roll draws no face (a roll added by hand), and, in the second,
// a roll that draws fewer faces than recorded.
TEST_F(AnalyseReport, DivergenceNamesTheDecisionAndTheToken) {
  const Result recorded = RunPentoro(
      "1Ann<Enter>n<dice 6 6 6 6 5>R<dice 6>5RS6N<dice 1 2 3 4 6>RSSN<dice 2 3 3 5 6>RS3N",
      {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const std::string whole = scenario::ReadFile(recorded.File("game.rec"));

  std::string added = whole;
  const std::string roll = "<dice 1 2 3 4 6>R";
  const std::size_t at = added.find(roll);
  ASSERT_NE(at, std::string::npos) << whole;
  added.insert(at + roll.size(), "R");
  std::ofstream(recorded.File("added.rec")) << added;
  const Command c = RunBinary(recorded.dir.string(), "--analyse added.rec");
  EXPECT_EQ(c.status, 5) << c.out << c.err;
  const std::vector<std::string> lines = Lines(c.out);
  ASSERT_GE(lines.size(), 4u) << c.out;
  EXPECT_EQ(lines[0].rfind("Ann, round 1, dice 6 6 6 6 5", 0), 0u) << c.out;
  EXPECT_EQ(lines[1].rfind("Ann, round 1, dice 6 6 6 6 6", 0), 0u) << c.out;
  EXPECT_EQ(lines[2].rfind("Ann: 2 decisions", 0), 0u) << c.out;
  EXPECT_EQ(lines[3],
            "The replay diverges from the recording at decision 3 of Ann (round 2), "
            "token 'R' at byte " +
                std::to_string(at + roll.size()) +
                ": the game drew other dice than it holds (made with other flags or "
                "another version?); nothing from there on is judged.");
  EXPECT_EQ(c.out.find("round 2,"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("round 3,"), std::string::npos) << c.out;

  // One face less in round 3's roll: the replay ends with a face it never drew.
  std::string fewer = whole;
  const std::size_t third = fewer.find("<dice 2 3 3 5 6>");
  ASSERT_NE(third, std::string::npos) << whole;
  fewer.replace(third, 16, "<dice 2 3 3 5 6 6>");
  std::ofstream(recorded.File("fewer.rec")) << fewer;
  const Command f = RunBinary(recorded.dir.string(), "--analyse fewer.rec");
  EXPECT_EQ(f.status, 5) << f.out << f.err;
  EXPECT_NE(f.out.find("The replay diverges from the recording at decision 4 of Ann (round 3), "
                       "token 'R' at byte " +
                       std::to_string(third + 18) + ":"),
            std::string::npos)
      << f.out;
  EXPECT_EQ(f.out.find("round 3,"), std::string::npos) << f.out;
}

// After the move-by-move list: the costliest decisions with the reason, the loss by kind of
// decision and the mean loss per decision against an expert's.
TEST_F(AnalyseReport, LessonsForEachPlayer) {
  const Result recorded = RunPentoro(kTwoPlayers, {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const Command c = RunBinary(recorded.dir.string(), "--analyse game.rec");
  ASSERT_EQ(c.status, 0) << c.err;
  const std::vector<std::string> lines = Lines(c.out);
  const auto blank = std::find(lines.begin(), lines.end(), "");
  ASSERT_NE(blank, lines.end()) << c.out;
  const std::vector<std::string> lessons(blank, lines.end());
  std::string text;
  for (const std::string& line : lessons) text += line + "\n";

  // Each of Ann's costly decisions, as listed above, comes back with the values it chose
  // between, whose difference is the loss.
  const std::regex costly(
      "  (round \\d+, dice [1-6 ]+ \\((?:\\d|no) rolls? left\\)): (.+) lost (\\d+\\.\\d\\d); best "
      "(.+): \\4 leads to (\\d+\\.\\d\\d) at the end on average, \\2 to (\\d+\\.\\d\\d)");
  int ann_costly = 0;
  double previous = 1e9;
  bool in_ann = false;
  for (const std::string& line : lessons) {
    if (line == "Ann, the costliest decisions:") in_ann = true;
    if (line.rfind("Ann, loss by kind", 0) == 0) in_ann = false;
    std::smatch m;
    if (!in_ann || !std::regex_match(line, m, costly)) continue;
    ++ann_costly;
    const double lost = std::stod(m[3]), best = std::stod(m[5]), taken = std::stod(m[6]);
    EXPECT_NEAR(best - taken, lost, 0.011) << line;
    EXPECT_LE(lost, previous) << "costliest first: " << line;
    previous = lost;
    EXPECT_NE(c.out.find("Ann, " + m[1].str() + ": " + m[2].str() + " ("), std::string::npos)
        << line;
  }
  EXPECT_GE(ann_costly, 1) << text;
  EXPECT_LE(ann_costly, 3) << text;
  EXPECT_NE(text.find("  round 2, dice 3 3 3 1 1 (2 rolls left): score Three of a kind (11) "
                      "lost "),
            std::string::npos)
      << text;

  // Ann took a full re-roll back: that decision is of its own kind; her re-rolls (the full one
  // included) and her scores are counted apart.
  EXPECT_NE(text.find("Ann, loss by kind of decision:\n  dice to keep: 2 decisions, 1 optimal, "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" points lost\n  box to score: 3 decisions, 0 optimal, "), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  taking back a full re-roll: 1 decision, "), std::string::npos) << text;
  EXPECT_NE(text.find("Bob, loss by kind of decision:\n  dice to keep: 0 decisions\n  box to "
                      "score: 3 decisions, 0 optimal, "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  taking back a full re-roll: 0 decisions\nBob: 0.0% of decisions "
                      "optimal, mean loss "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" points a decision (under 0.2 marks an expert)\n"), std::string::npos);

  // A game of best moves alone is an expert's.
  const Result best =
      RunPentoro("1Ann<Enter>n<dice 6 6 6 6 5>R<dice 6>5RSPN", {"--record", "best.rec"});
  ASSERT_EQ(best.status, 0) << best.stderr_text;
  const Command expert = RunBinary(best.dir.string(), "--analyse best.rec");
  EXPECT_NE(expert.out.find("\nAnn: every decision was the best\n"), std::string::npos)
      << expert.out;
  EXPECT_NE(expert.out.find("\nAnn: 100.0% of decisions optimal, mean loss 0.00 points a "
                            "decision: an expert's play (under 0.2)\n"),
            std::string::npos)
      << expert.out;
}

// Keys of a whole game for one player: each round one re-roll of two dice, then the next box.
std::string WholeGame() {
  std::string keys = "1Ann<Enter>n";
  for (const char* box : {"1", "2", "3", "4", "5", "6", "T", "F", "H", "S", "L", "P", "C"})
    keys += std::string("R12RS") + box + "<wait 6>N";
  return keys;
}

// The page of a whole game: self-contained, drawn by Chromium with its three pictures.
TEST_F(AnalyseReport, HtmlPageOfAWholeGame) {
  const Result recorded = RunPentoro(WholeGame(), {"--record", "game.rec", "--seed", "11"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const std::string dir = recorded.dir.string();
  const Command c = RunBinary(dir, "--analyse game.rec --html report.html");
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.out.find("Ann: 26 decisions"), std::string::npos) << c.out;
  const std::string page = scenario::ReadFile(recorded.File("report.html"));
  ASSERT_FALSE(page.empty());
  // Nothing runs and nothing is fetched.
  for (const char* banned : {"<script", "http:", "https:", "src=", "href=", "url(", "@import"})
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  EXPECT_EQ(Count(page, "<svg "), 3u);
  // 26 decisions: a point of each on both lines of the chart, a row of each in the table.
  const std::size_t values = page.find("id=\"values-1\""), losses = page.find("id=\"losses-1\"");
  ASSERT_NE(values, std::string::npos);
  ASSERT_NE(losses, std::string::npos);
  EXPECT_EQ(Count(page.substr(values, losses - values), "<circle "), 52u);
  EXPECT_EQ(Count(page, "<tr class=\"lost\">") + Count(page, "<tr><td class=\"n\">"), 26u);
  // The card as it ended: the grand total the game shows.
  const std::size_t grand = page.find("data-row=\"-4\"");
  ASSERT_NE(grand, std::string::npos);
  const std::size_t shown = page.find('>', grand) + 1;
  EXPECT_EQ(std::stoi(page.substr(shown, page.find('<', shown) - shown)),
            std::stoi(recorded.state["ScoreCard"][1][16].get<std::string>()));

  // Chromium draws it: the lines of the chart, the bars and the card's blue are on screen.
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromium")) << "scripts/bootstrap test installs it";
  const std::string shot = dir + "/page.png";
  const std::string browser = "cd '" + dir + "' && HOME='" + dir +
                              "' /usr/bin/chromium --headless --no-sandbox --disable-gpu "
                              "--user-data-dir='" +
                              dir +
                              "/profile' --window-size=900,2200 "
                              "--hide-scrollbars --screenshot='" +
                              shot + "' 'file://" + dir + "/report.html' > chromium.txt 2>&1";
  ASSERT_EQ(std::system(browser.c_str()), 0) << scenario::ReadFile(dir + "/chromium.txt");
  const testing_support::Picture picture = testing_support::ReadPng(shot);
  ASSERT_EQ(picture.width, 900);
  std::map<std::uint32_t, int> colours;
  for (const std::uint32_t rgb : picture.rgb) ++colours[rgb];
  EXPECT_GT(colours[0x1e8449], 200) << "the best move's line";
  EXPECT_GT(colours[0x2e5cb8], 200) << "the move made's line";
  EXPECT_GT(colours[0x0000a8], 5000) << "the card";
  EXPECT_GT(colours[0xc0392b] + colours[0xd08a00], 50) << "the bars of lost points";
}

// The page is written where its path says, even though the replay runs elsewhere; a page that
// cannot be written is said, and the status is 4.
TEST_F(AnalyseReport, HtmlPageThatCannotBeWritten) {
  const Result recorded =
      RunPentoro("1Ann<Enter>n<dice 6 6 6 6 5>R<dice 6>5RS6N", {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const Command c =
      RunBinary(recorded.dir.string(), "--analyse game.rec --html no-such/report.html");
  EXPECT_EQ(c.status, 4);
  EXPECT_NE(c.out.find("Ann: 2 decisions"), std::string::npos) << c.out;
  EXPECT_NE(c.err.find("cannot write "), std::string::npos) << c.err;
  EXPECT_NE(c.err.find("no-such/report.html"), std::string::npos) << c.err;
  const Command usage = RunBinary(recorded.dir.string(), "--html report.html");
  EXPECT_EQ(usage.status, 2) << usage.err;
}

}  // namespace
