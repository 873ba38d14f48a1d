// The advisor's commands on the binary: --optimum, and --advise on state dumps that the
// headless game itself wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <thread>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "Harness.h"
#include "advisor/TableCache.h"
#include "support/ScratchDir.h"

using scenario::Command;
using scenario::Lines;
using scenario::Result;
using scenario::RunBinary;
using scenario::RunPentoro;

namespace {

const std::string kOnePlayer = "1Ann<Enter>n";

class Advisor : public ::testing::Test {
 protected:
  // Every run of this suite shares one cache of solved tables in the build tree.
  static void SetUpTestSuite() { ::setenv("XDG_CACHE_HOME", PENTORO_ADVISOR_CACHE, 1); }

  // A game played headless up to `keys`, then --advise on its state dump.
  Command Advise(const std::string& keys, const std::string& flags = "--json") {
    run_ = RunPentoro(keys);
    EXPECT_EQ(run_.status, 0) << run_.stderr_text;
    return RunBinary(run_.dir.string(), "--advise out.json " + flags);
  }
  static nlohmann::json Json(const Command& c) {
    EXPECT_EQ(c.status, 0) << c.err;
    return nlohmann::json::parse(c.out);
  }
  static std::vector<std::string> Kinds(const nlohmann::json& j) {
    std::vector<std::string> kinds;
    for (const auto& o : j["options"]) kinds.push_back(o["kind"]);
    return kinds;
  }
  Result run_;
};

TEST_F(Advisor, OptimumUnderEachRules) {
  // A directory of its own for the outputs: tests running at the same time must not share them.
  const testing_support::ScratchDir scratch("pentoro-advisor");
  const std::string dir = scratch.Path().string();
  const Command game = RunBinary(dir, "--optimum");
  EXPECT_EQ(game.status, 0) << game.err;
  const Command no_undo = RunBinary(dir, "--optimum --no-undo");
  const Command standard = RunBinary(dir, "--optimum --standard-rules");
  EXPECT_EQ(standard.out, "254.5877\n");
  EXPECT_GT(std::stod(game.out), std::stod(no_undo.out));
  EXPECT_EQ(RunBinary(dir, "--optimum --json").status, 2);
  EXPECT_EQ(RunBinary(dir, "--no-undo").status, 2);
  EXPECT_EQ(RunBinary(dir, "--optimum --headless").status, 2);
}

TEST_F(Advisor, FirstRollOfTheGame) {
  const nlohmann::json j = Json(Advise(kOnePlayer));
  EXPECT_EQ(j["player"], "Ann");
  EXPECT_EQ(j["rolls_left"], 3);
  ASSERT_EQ(j["options"].size(), 1u);
  EXPECT_EQ(j["options"][0]["kind"], "roll");
  EXPECT_EQ(j["options"][0]["throw"], nlohmann::json({1, 2, 3, 4, 5}));
  const Command optimum = RunBinary(run_.dir.string(), "--optimum");
  EXPECT_NEAR(j["options"][0]["value"].get<double>(), std::stod(optimum.out), 0.0001);
}

TEST_F(Advisor, EveryOptionAfterARollBestFirst) {
  const nlohmann::json j = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R"));
  EXPECT_EQ(j["rolls_left"], 2);
  // 13 boxes and the nine different keeps of 6 6 6 6 5 (the full re-roll among them), and the
  // roll of all five marked, which has no way back to 6 6 6 6 5.
  EXPECT_EQ(j["options"].size(), 13u + 9u + 1u);
  double last = 1e9;
  for (const auto& o : j["options"]) {
    EXPECT_LE(o["value"].get<double>(), last) << o;
    last = o["value"];
  }
  const auto& best = j["options"][0];
  EXPECT_EQ(best["kind"], "roll");
  EXPECT_EQ(best["throw"], nlohmann::json({5}));
  EXPECT_EQ(best["action"], "throw die 5 again");
  bool sixes = false;
  for (const auto& o : j["options"])
    if (o["kind"] == "score" && o["box"] == "6") {
      sixes = true;
      EXPECT_EQ(o["action"], "score Sixes (24)");
    }
  EXPECT_TRUE(sixes);

  // The plain form: the position, then the best few options in words.
  const Command plain = RunBinary(run_.dir.string(), "--advise out.json");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')),
            "Ann: dice 6 6 6 6 5, 2 rolls left, 0 points on the card; best options (expected "
            "final score):");
  EXPECT_NE(plain.out.find("\n  throw die 5 again: "), std::string::npos) << plain.out;
}

// Marked dice already hold hidden faces; the advice is about the faces the player sees.
TEST_F(Advisor, MarkedDiceCountAsShown) {
  const std::string unmarked = Advise(kOnePlayer + "<dice 6 6 6 6 5>R").out;
  const Command marked = Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 1 1>52");
  EXPECT_EQ(run_.state["DiscardMark"][5], 1);
  EXPECT_EQ(run_.state["DieValue"][5], 1) << "the hidden face";
  EXPECT_EQ(marked.out, unmarked);
}

TEST_F(Advisor, FullRerollCanBeTakenBack) {
  const nlohmann::json j = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 1 1 2 3 4>R"));
  EXPECT_EQ(j["rolls_left"], 1);
  bool undo = false;
  for (const auto& o : j["options"])
    if (o["kind"] == "undo") {
      undo = true;
      EXPECT_EQ(o["action"], "take back the last roll (6 6 6 6 5)");
    }
  EXPECT_TRUE(undo);
  // Taken back: no roll and no undo left, only the boxes.
  const nlohmann::json after = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 1 1 2 3 4>RU"));
  EXPECT_EQ(after["rolls_left"], 0);
  EXPECT_EQ(Kinds(after), std::vector<std::string>(13, "score"));
  // A roll of marked dice cannot be taken back.
  const nlohmann::json marked = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 1>5R"));
  for (const auto& o : marked["options"]) EXPECT_NE(o["kind"], "undo");
}

// With the Pentoro row at 50, a further 4 4 4 4 4 cannot go to the lower boxes while Fours is
// free; the 100 of the roll is on the card already.
TEST_F(Advisor, JokerRefusalRemovesOptions) {
  const nlohmann::json j =
      Json(Advise(kOnePlayer + "<dice 4 4 4 4 4>RSPN<dice 4 4 4 4 4>R<wait 4>"));
  EXPECT_EQ(run_.state["TurnCard"][14], " 100");
  std::set<std::string> boxes;
  for (const auto& o : j["options"])
    if (o["kind"] == "score") boxes.insert(o["box"].get<std::string>());
  EXPECT_EQ(boxes, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "C"}));
  const Command plain = RunBinary(run_.dir.string(), "--advise out.json");
  EXPECT_NE(plain.out.find("150 points on the card"), std::string::npos) << plain.out;
}

// While the game waits for Next, the score just written is judged again (Undo would free it).
TEST_F(Advisor, WaitingForNextJudgesTheScore) {
  const nlohmann::json before = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 2 2>12RR"));
  const nlohmann::json after = Json(Advise(kOnePlayer + "<dice 6 6 6 6 5>R<dice 2 2>12RRSC"));
  EXPECT_EQ(run_.state["WaitingNext"], 1);
  EXPECT_EQ(after, before);
}

TEST_F(Advisor, BadDumpsAreOneLineErrors) {
  run_ = RunPentoro(kOnePlayer + "<dice 6 6 6 6 5>R");
  const std::string dir = run_.dir.string();
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
  };
  nlohmann::json bad_box = run_.state;
  bad_box["TurnCard"][9] = " 24";
  write("bad-box.json", bad_box.dump());
  nlohmann::json bad_die = run_.state;
  bad_die["DieValue"][3] = 7;
  write("bad-die.json", bad_die.dump());
  write("not-json.json", "{\"ScoreCard\": [");
  write("empty.json", "{}");
  const Result setup = RunPentoro("1An");
  std::filesystem::copy_file(setup.File("out.json"), dir + "/setup.json");
  for (const char* file :
       {"bad-box.json", "bad-die.json", "not-json.json", "empty.json", "setup.json", "missing"}) {
    const Command c = RunBinary(dir, std::string("--advise ") + file);
    EXPECT_EQ(c.status, 2) << file;
    EXPECT_EQ(c.out, "") << file;
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << file << ": " << c.err;
  }
  EXPECT_NE(RunBinary(dir, "--advise bad-box.json").err.find("Full house"), std::string::npos);
}

// A number a state dump's member cannot hold is refused before it is converted (a die of 65537
// once read as 1, and 1e300 was undefined), and so is a count too large for a whole number.
TEST_F(Advisor, NumbersOutOfRangeAreRefused) {
  run_ = RunPentoro(kOnePlayer + "<dice 6 6 6 6 5>R");
  const std::string dir = run_.dir.string();
  struct Case {
    const char* member;
    int index;  // -1: a member of one value
    double value;
    const char* says;
  } const cases[] = {
      {"DieValue", 3, 65537, "DieValue 65537 is out of range"},
      {"DieValue", 3, 1e300, "DieValue 1.0000000000000001e+300 is out of range"},
      {"UndoDice", 1, -1e300, "UndoDice"},
      {"DiscardMark", 2, 1e300, "DiscardMark"},
      {"PlayerCount", -1, 1e300, "PlayerCount"},
      {"RollCount", -1, 1e300, "RollCount"},
      {"CurrentPlayer", -1, 1e30, "no turn is being played"},
      {"RollCount", -1, 3e38, "RollCount is -1"},
  };
  for (const Case& c : cases) {
    nlohmann::json dump = run_.state;
    (c.index < 0 ? dump[c.member] : dump[c.member][static_cast<std::size_t>(c.index)]) = c.value;
    std::ofstream(dir + "/odd.json") << dump.dump();
    const Command r = RunBinary(dir, "--advise odd.json");
    EXPECT_EQ(r.status, 2) << c.member << " " << c.value << ": " << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// The commands read a regular file of at most 16 MiB, as --script does: a device, a file too
// long or none at all is one line and status 2.
TEST_F(Advisor, CommandsReadOnlyRegularFilesOfAtMost16MiB) {
  const testing_support::ScratchDir scratch("pentoro-advisor-input");
  testing_support::WriteFile(scratch.Path() / "long.rec", std::string((16u << 20) + 1, 'x'));
  const std::pair<const char*, const char*> files[] = {
      {"/dev/zero", "/dev/zero is not a regular file"},
      {"long.rec", "long.rec: longer than 16 MiB"},
      {"missing", "cannot read missing (No such file or directory)"},
  };
  for (const char* command : {"--advise", "--analyse"}) {
    for (const auto& [file, says] : files) {
      const Command c = RunBinary(scratch.Path().string(), std::string(command) + " " + file);
      EXPECT_EQ(c.status, 2) << command << " " << file;
      EXPECT_EQ(c.out, "") << command << " " << file;
      EXPECT_EQ(c.err, std::string("pentoro: ") + command + ": " + says + "\n");
    }
  }
}

// Two runs that find no table solve it at once; both answer and the cache stays whole.
TEST_F(Advisor, TwoFirstRunsAtOnce) {
  const testing_support::ScratchDir scratch("pentoro-advisor-cache");
  const std::string dir = scratch.Path().string();
  const std::string both = "cd '" + dir + "' && (XDG_CACHE_HOME='" + dir +
                           "' '" PENTORO_BINARY
                           "' --optimum --standard-rules > a.txt & XDG_CACHE_HOME='" +
                           dir + "' '" PENTORO_BINARY "' --optimum --standard-rules > b.txt; wait)";
  ASSERT_EQ(std::system(both.c_str()), 0);
  EXPECT_EQ(scenario::ReadFile(dir + "/a.txt"), "254.5877\n");
  EXPECT_EQ(scenario::ReadFile(dir + "/b.txt"), "254.5877\n");
  std::string why;
  EXPECT_TRUE(pentoro::advisor::LoadTable(dir + "/pentoro/advisor-standard.table",
                                          pentoro::advisor::Rules::kStandard, why))
      << why;
}

}  // namespace

namespace {

// The computer by the advisor: after Ann's turn it throws 3 3 3 1 1, which its own strategy
// writes as a full house at once; the advisor keeps the threes, throws the two ones again for
// two more threes and writes the Pentoro, with the game's remark for it.
TEST_F(Advisor, ComputerPlaysTheBestMoves) {
  const std::string keys = "1Ann<Enter>y<dice 1 2 3 4 6>RSCN<dice 3 3 3 1 1 3 3>";
  const Result run = RunPentoro(keys, {"--pc-strategy", "optimal", "--idle", "5"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.state["RoundNumber"], 2);
  const auto& pc = run.state["ScoreCard"][2];
  EXPECT_EQ(pc[0], "PC    ");
  EXPECT_EQ(pc[12], " 50");
  int used = 0;
  for (int row = 1; row <= 13; ++row) used += pc[row] != "     ";
  EXPECT_EQ(used, 1);
  EXPECT_EQ(run.state["PcRemark"], "  PENTORO !!! ");
  EXPECT_EQ(run.state["PcPlaying"], 0);
  const Result own = RunPentoro(keys, {"--idle", "5"});
  EXPECT_EQ(own.state["ScoreCard"][2][9], " 25");
  EXPECT_EQ(own.state["PcRemark"], "  Full house  ");
}

// A large straight on the first roll is a free look for the advisor: it throws all five again
// (the straight stays within reach by the undo), finds 1 1 1 1 2 and takes the throw back.
TEST_F(Advisor, ComputerTakesBackAFullReroll) {
  const std::string keys = "1Ann<Enter>y<dice 1 2 3 4 6>RSCN<dice 1 2 3 4 5 1 1 1 1 2>";
  const Result run = RunPentoro(keys, {"--pc-strategy", "optimal", "--idle", "5"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const auto& pc = run.state["ScoreCard"][2];
  EXPECT_EQ(pc[11], " 40");
  EXPECT_EQ(run.state["PcRemark"], " A large one  ");
  std::vector<int> dice, before;
  for (int i = 1; i <= 5; ++i) {
    dice.push_back(run.state["DieValue"][i]);
    before.push_back(run.state["UndoDice"][i]);
  }
  EXPECT_EQ(dice, (std::vector<int>{1, 2, 3, 4, 5})) << "the faces the undo brought back";
  EXPECT_EQ(before, (std::vector<int>{1, 2, 3, 4, 5})) << "saved by the full re-roll";
}

// --pc-strategy game is the default, byte for byte.
TEST_F(Advisor, GameStrategyIsTheDefault) {
  const std::string keys = "1PC<Enter>";
  const Result flagged = RunPentoro(keys, {"--pc-strategy", "game", "--seed", "4"});
  const Result plain = RunPentoro(keys, {"--seed", "4"});
  ASSERT_EQ(plain.status, 0) << plain.stderr_text;
  EXPECT_EQ(flagged.state, plain.state);
  EXPECT_EQ(flagged.trace, plain.trace);
  EXPECT_EQ(scenario::ReadFile(flagged.File("out.png")), scenario::ReadFile(plain.File("out.png")));
  EXPECT_EQ(RunBinary(plain.dir.string(), "--headless --pc-strategy best").status, 2);
}

// A whole game of the computer alone by the advisor: every box used, a sane total, and no
// state the game itself would not reach.
TEST_F(Advisor, ComputerAloneWholeGame) {
  const Result run = RunPentoro("1PC<Enter>", {"--pc-strategy", "optimal", "--seed", "7"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  const auto& card = run.state["ScoreCard"][1];
  for (int row = 1; row <= 13; ++row) EXPECT_NE(card[row], "     ") << row;
  const int total = std::stoi(card[16].get<std::string>());
  EXPECT_GT(total, 100);
}

}  // namespace

namespace {

// A game recorded by the harness, then judged: every decision of the human players, the score
// that was taken back left out, and the totals per player.
TEST_F(Advisor, AnalyseARecording) {
  const std::string keys =
      "2Ann<Enter>Bob<Enter>n"
      "<dice 6 6 6 6 5>R<dice 6>5RS6N"  // Ann: the best moves
      "<dice 1 2 3 4 6>RSSN"            // Bob: scores the straight at once
      "<dice 3 3 3 1 1>RSHUSTN"         // Ann: a full house taken back, then three alike
      "<dice 2 2 2 2 2>RS2N";           // Bob
  const Result recorded = RunPentoro(keys, {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const std::string dir = recorded.dir.string();
  const Command c = RunBinary(dir, "--analyse game.rec");
  ASSERT_EQ(c.status, 0) << c.err;
  // The move-by-move list and the totals, up to the report's first blank line.
  std::vector<std::string> lines;
  std::istringstream out(c.out);
  for (std::string line; std::getline(out, line) && !line.empty();) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << c.out;
  EXPECT_EQ(lines[0].rfind("Ann, round 1, dice 6 6 6 6 5 (2 rolls left): throw die 5 again (", 0),
            0u)
      << lines[0];
  EXPECT_NE(lines[0].find("), the best"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("Ann, round 1, dice 6 6 6 6 6 (1 roll left): score Sixes (30)", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("Ann, round 2, dice 3 3 3 1 1 (2 rolls left): score Three of a kind "
                           "(11)",
                           0),
            0u)
      << lines[2];
  EXPECT_NE(lines[2].find("; best throw dice 4 and 5 again ("), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("Bob, round 1, dice 1 2 3 4 6 (2 rolls left): score Small straight", 0),
            0u);
  EXPECT_EQ(lines[4].rfind("Bob, round 2, dice 2 2 2 2 2 (2 rolls left): score Twos (10)", 0), 0u);
  EXPECT_NE(lines[4].find("; best score Pentoro (50) ("), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5].rfind("Ann: 3 decisions, 1 optimal (33.3%), expected points lost ", 0), 0u)
      << lines[5];
  EXPECT_EQ(lines[6].rfind("Bob: 2 decisions, 0 optimal (0.0%), ", 0), 0u) << lines[6];
  // The loss of each line adds up to the total.
  auto loss = [](const std::string& line) {
    const auto at = line.find(", lost ");
    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + 7));
  };
  const double ann = loss(lines[0]) + loss(lines[1]) + loss(lines[2]);
  EXPECT_NEAR(std::stod(lines[5].substr(lines[5].rfind(' '))), ann, 0.011);
  EXPECT_GT(ann, 1);
}

// A recording that the game no longer follows (here a roll added by hand, which draws dice the
// recording does not hold) is reported as diverging, and the analysis stops.
TEST_F(Advisor, AnalyseStopsWhereTheReplayDiverges) {
  const Result recorded = RunPentoro(
      kOnePlayer + "<dice 6 6 6 6 5>R<dice 6>5RS6N<dice 1 2 3 4 6>RSSN", {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  std::string recording = scenario::ReadFile(recorded.File("game.rec"));
  const auto at = recording.find("<dice 1 2 3 4 6>R");
  ASSERT_NE(at, std::string::npos) << recording;
  recording.insert(at + std::string("<dice 1 2 3 4 6>R").size(), "R");
  std::ofstream(recorded.File("changed.rec")) << recording;
  const Command c = RunBinary(recorded.dir.string(), "--analyse changed.rec");
  EXPECT_EQ(c.status, 5) << c.out << c.err;
  EXPECT_NE(c.out.find("The replay diverges from the recording"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("Ann, round 1, dice 6 6 6 6 5"), std::string::npos) << c.out;
  EXPECT_EQ(RunBinary(recorded.dir.string(), "--analyse no-such.rec").status, 2);
}

// A recording is data: the analysis runs none of the commands it typed into the command
// interpreter (the game cannot load one) and refuses its snapshot tokens.
TEST_F(Advisor, AnalyseRunsNoCommandAndWritesNoFile) {
  const testing_support::ScratchDir scratch("pentoro-analyse-data");
  const std::string dir = scratch.Path().string();
  std::ofstream(dir + "/shell.rec") << kOnePlayer + "<dice 1 2 3 4 6>RSSN<Alt+Space>touch<Space>" +
                                           dir + "/ran<Enter>exit<Enter>";
  const Command shell = RunBinary(dir, "--analyse shell.rec", "COMSPEC=/bin/sh");
  EXPECT_TRUE(shell.status == 0 || shell.status == 5) << shell.status << shell.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/ran"));

  std::ofstream(dir + "/snapshot.rec") << kOnePlayer + "<text " + dir + "/written.txt>";
  const Command snapshot = RunBinary(dir, "--analyse snapshot.rec");
  EXPECT_EQ(snapshot.status, 2);
  EXPECT_EQ(snapshot.out, "");
  EXPECT_NE(snapshot.err.find("snapshot.rec: script error at position 12"), std::string::npos)
      << snapshot.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/written.txt"));
}

// The replay's directory is made under TMPDIR, needs no current directory, and is gone after
// the analysis.
TEST_F(Advisor, AnalyseKeepsItsReplayInTmpdir) {
  const Result recorded =
      RunPentoro(kOnePlayer + "<dice 6 6 6 6 5>R<dice 6>5RS6N", {"--record", "game.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const std::string dir = recorded.dir.string();
  const testing_support::ScratchDir tmp("pentoro-analyse-tmpdir");
  const Command in_tmpdir =
      RunBinary(dir, "--analyse game.rec", "TMPDIR='" + tmp.Path().string() + "'");
  EXPECT_EQ(in_tmpdir.status, 0) << in_tmpdir.err;
  EXPECT_NE(in_tmpdir.out.find("Ann: 2 decisions"), std::string::npos) << in_tmpdir.out;
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));

  const Command no_tmpdir = RunBinary(dir, "--analyse game.rec", "TMPDIR='" + dir + "/game.rec'");
  EXPECT_EQ(no_tmpdir.status, 1);
  EXPECT_NE(no_tmpdir.err.find("no scratch directory for the replay in " + dir + "/game.rec"),
            std::string::npos)
      << no_tmpdir.err;

  std::filesystem::create_directory(dir + "/gone");
  const std::string gone = "cd '" + dir + "/gone' && rmdir '" + dir +
                           "/gone' && '" PENTORO_BINARY "' --analyse '" + dir + "/game.rec' > '" +
                           dir + "/gone.txt' 2>&1";
  const int raw = std::system(gone.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << scenario::ReadFile(dir + "/gone.txt");
  EXPECT_NE(scenario::ReadFile(dir + "/gone.txt").find("Ann: 2 decisions"), std::string::npos);
}

// A stop signal ends the replay, and its directory goes with it.
TEST_F(Advisor, AnalyseEndedBySignalRemovesItsReplay) {
  const testing_support::ScratchDir scratch("pentoro-analyse-signal");
  const testing_support::ScratchDir tmp("pentoro-analyse-signal-tmp");
  // A day and more of waiting: the replay runs until the virtual time limit, seconds of work.
  testing_support::WriteFile(scratch.Path() / "slow.rec",
                             kOnePlayer + "<dice 1 2 3 4 6>R<wait 86400><wait 86400>");
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--analyse", "slow.rec"};
  spec.dir = scratch.Path();
  spec.env = {{"TMPDIR", tmp.Path().string()}};
  spec.stdout_path = "out.txt";
  spec.stderr_path = "err.txt";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testing_support::StartProcess(spec);
  for (int i = 0; i < 3000 && std::filesystem::is_empty(tmp.Path()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(std::filesystem::is_empty(tmp.Path())) << "the replay's directory";
  ::kill(pid, SIGTERM);
  const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
  EXPECT_EQ(ended.status, 128 + SIGTERM) << scenario::ReadFile(scratch.Path() / "err.txt");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

}  // namespace
