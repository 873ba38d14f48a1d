// The random-play harness itself: its checks catch each kind of broken state, its cases are
// reproducible and survive being kept, and its runner tells a crash and a hang from a run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <fstream>

#include "Monkey.h"
#include "game/GameState.h"
#include "support/ScratchDir.h"

namespace card = pentoro::card;

namespace {

using nlohmann::json;

const std::string kEmpty = "     ";

std::vector<std::string> EmptyCard(const std::string& name) {
  std::vector<std::string> cells(26, "");
  cells[card::Name] = name;
  for (int row = card::Aces; row <= card::LastRow; ++row)
    cells[static_cast<std::size_t>(row)] = kEmpty;
  return cells;
}

// Two players in round 3: Ann has Sixes 18, Chance 22 and a Pentoro with one bonus; Bob has
// a scratched Aces; Bob's turn, first roll made, dice 2 and 4 marked.
json Baseline() {
  json s;
  std::vector<std::vector<std::string>> cards(8, std::vector<std::string>(26, ""));
  cards[1] = EmptyCard("Ann   ");
  cards[1][card::Sixes] = " 18", cards[1][card::Pentoro] = " 50", cards[1][card::Chance] = " 22",
  cards[1][card::BonusPentoro] = " 100";
  cards[1][card::LowerTotal] = " 172", cards[1][card::GrandTotal] = "  190",
  cards[1][card::UpperTotal] = " 18", cards[1][card::SubTotal] = " 18";
  cards[2] = EmptyCard("Bob   ");
  cards[2][card::Aces] = " 0";
  s["ScoreCard"] = cards;
  std::vector<std::string> turn(22, kEmpty);
  for (int row = card::Aces; row <= card::LastRow; ++row)
    turn[static_cast<std::size_t>(row)] = cards[2][static_cast<std::size_t>(row)];
  s["TurnCard"] = turn;
  s["PlayerCount"] = 2, s["EntryPlayer"] = 0, s["RoundNumber"] = 3, s["CurrentPlayer"] = 2;
  s["RollCount"] = 1, s["UndoStage"] = 0, s["ScoreDone"] = 0, s["PcPlaying"] = 0;
  s["SoundOn"] = 1, s["MessagesOn"] = 1, s["MouseOn"] = 0, s["SpeedLevel"] = 3;
  s["PcDelay"] = 1.03f, s["MousePresent"] = 1;
  s["DiscardMark"] = {1, 0, 1, 0, 1, 0, 0};
  s["DieValue"] = {0, 3, 5, 3, 2, 6, 0};
  s["ShownValue"] = {0, 3, 4, 3, 1, 6, 0};
  s["UndoDice"] = {0, 0, 0, 0, 0, 0, 0};
  s["HighScoreName"] = std::vector<std::string>(22, std::string(30, ' '));
  s["HighScoreTail"] = std::vector<std::string>(22, std::string(10, ' '));
  return s;
}

TEST(MonkeyCheck, BaselineKeepsEveryInvariant) {
  EXPECT_EQ(monkey::CheckState(Baseline(), false), std::vector<std::string>{});
}

TEST(MonkeyCheck, EachBrokenInvariantIsReported) {
  struct Breakage {
    const char* what;
    void (*change)(json&);
    const char* fault;  // the start of the first fault expected
  };
  const Breakage cases[] = {
      {"seven players", [](json& s) { s["PlayerCount"] = 7; }, "PlayerCount"},
      {"short name", [](json& s) { s["ScoreCard"][2][card::Name] = "Bob"; }, "name"},
      {"name not fixed up", [](json& s) { s["ScoreCard"][2][card::Name] = "bOB   "; }, "name"},
      {"computer not last", [](json& s) { s["ScoreCard"][1][card::Name] = "PC    "; }, "name"},
      {"fourth roll", [](json& s) { s["RollCount"] = 4; }, "RollCount"},
      {"half a roll", [](json& s) { s["RollCount"] = 1.5; }, "RollCount"},
      {"leading zero", [](json& s) { s["ScoreCard"][1][card::Sixes] = " 018"; }, "card cell"},
      {"no blank", [](json& s) { s["ScoreCard"][2][card::Aces] = "0"; }, "card cell"},
      {"left pad off row 16", [](json& s) { s["ScoreCard"][1][card::Chance] = "   22"; },
       "card cell"},
      {"blank inside the number", [](json& s) { s["ScoreCard"][1][card::GrandTotal] = " 19 0"; },
       "card cell"},
      {"row 20 used", [](json& s) { s["ScoreCard"][2][card::LastRow] = " 5"; }, "card cell"},
      {"upper total off", [](json& s) { s["ScoreCard"][1][card::UpperTotal] = " 17"; }, "totals"},
      {"bonus not given",
       [](json& s) {
         s["ScoreCard"][1][card::Fives] = " 25", s["ScoreCard"][1][card::Fours] = " 20";
         s["ScoreCard"][1][card::UpperTotal] = " 63", s["ScoreCard"][1][card::SubTotal] = " 63";
         s["ScoreCard"][1][card::GrandTotal] = " 235";
       },
       "totals"},
      {"grand total off", [](json& s) { s["ScoreCard"][1][card::GrandTotal] = " 191"; }, "totals"},
      {"bonus left out of the lower total",
       [](json& s) {
         s["ScoreCard"][1][card::LowerTotal] = " 72", s["ScoreCard"][1][card::GrandTotal] = " 90";
       },
       "totals"},
      {"zero total shown", [](json& s) { s["ScoreCard"][2][card::LowerTotal] = " 0"; }, "totals"},
      {"odd Bonus Pentoro",
       [](json& s) {
         s["ScoreCard"][1][card::BonusPentoro] = " 50",
         s["ScoreCard"][1][card::LowerTotal] = " 122";
         s["ScoreCard"][1][card::GrandTotal] = " 140";
       },
       "totals"},
      {"turn total ahead of its boxes",
       [](json& s) {
         s["TurnCard"][card::LowerTotal] = " 5";
         s["TurnCard"][card::GrandTotal] = " 5";
       },
       "totals"},
      {"mark without its summary", [](json& s) { s["DiscardMark"][0] = 0; }, "DiscardMark"},
      {"summary without a mark", [](json& s) { s["DiscardMark"] = {1, 0, 0, 0, 0, 0, 0}; },
       "DiscardMark"},
      {"mark of 2", [](json& s) { s["DiscardMark"][3] = 2; }, "DiscardMark"},
      {"face 7", [](json& s) { s["DieValue"][5] = 7; }, "faces"},
      {"no face after a roll", [](json& s) { s["DieValue"][1] = 0; }, "faces"},
      {"round 14", [](json& s) { s["RoundNumber"] = 14; }, "RoundNumber"},
      {"speed without the computer", [](json& s) { s["SpeedLevel"] = 0, s["PcDelay"] = 0; },
       "SpeedLevel"},
      {"pause not the speed's", [](json& s) { s["PcDelay"] = 1.3f; }, "PcDelay"},
      {"mouse on without a mouse", [](json& s) { s["MousePresent"] = 0, s["MouseOn"] = 1; },
       "MouseOn"},
      {"player 3 of 2", [](json& s) { s["CurrentPlayer"] = 3; }, "CurrentPlayer"},
      {"name being typed with a digit",
       [](json& s) { s["EntryPlayer"] = 2, s["ScoreCard"][2][card::Name] = "Bo1"; }, "name"},
  };
  for (const Breakage& b : cases) {
    json s = Baseline();
    b.change(s);
    const std::vector<std::string> faults = monkey::CheckState(s, false);
    ASSERT_FALSE(faults.empty()) << b.what;
    EXPECT_EQ(faults.front().rfind(b.fault, 0), 0u) << b.what << ": " << faults.front();
  }
}

TEST(MonkeyCheck, ToleratesWhatTheGameDoesOnPurpose) {
  json s = Baseline();
  s["ScoreCard"][1][card::Sixes] = " 18  ";    // padded by the redraw after the shell
  s["TurnCard"][card::BonusPentoro] = " 100";  // a bonus rolled in this turn
  s["EntryPlayer"] = 2, s["ScoreCard"][2][card::Name] = "Bo";  // a name being typed
  s["TurnCard"][card::LastRow] = "";  // the unused row before the first turn
  EXPECT_EQ(monkey::CheckState(s, false), std::vector<std::string>{});
  // A run cut by the time cap may stop inside a roll, after the marks were cleared.
  s["DiscardMark"] = {1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(monkey::CheckState(s, true), std::vector<std::string>{});
  // The computer's trials stand in its working card while it clicks the dice it marks.
  s["PcPlaying"] = 1, s["TurnCard"][card::LargeStraight] = " 40";
  EXPECT_EQ(monkey::CheckState(s, true), std::vector<std::string>{});
  // The speed key works once the computer has joined as the last player.
  s["EntryPlayer"] = 0, s["ScoreCard"][2][card::Name] = "PC    ", s["SpeedLevel"] = 6,
  s["PcDelay"] = 2.2f;
  EXPECT_EQ(monkey::CheckState(s, true), std::vector<std::string>{});
}

TEST(MonkeyCheck, HighScoreFileKeepsWhatFollowsRecordNineteen) {
  const json state = Baseline();
  const std::string record(40, ' ');
  std::string before;
  for (int n = 1; n <= 20; ++n) before += std::string(40, static_cast<char>('a' + n));
  before += "tail";
  std::string written;
  for (int n = 1; n <= 19; ++n) written += record;
  const std::string kept = before.substr(19 * 40);
  const std::optional<std::string> none;

  EXPECT_TRUE(monkey::CheckHighScoreFile(before, before, state).empty()) << "not written";
  EXPECT_TRUE(monkey::CheckHighScoreFile(none, std::string(), state).empty()) << "created empty";
  EXPECT_TRUE(monkey::CheckHighScoreFile(before, written + kept, state).empty());
  EXPECT_TRUE(monkey::CheckHighScoreFile(none, written, state).empty());
  EXPECT_TRUE(monkey::CheckHighScoreFile(std::string(50, 'x'), written, state).empty());

  EXPECT_FALSE(monkey::CheckHighScoreFile(before, none, state).empty()) << "removed";
  EXPECT_FALSE(monkey::CheckHighScoreFile(before, written, state).empty()) << "record 20 lost";
  EXPECT_FALSE(monkey::CheckHighScoreFile(before, written + record + "tail", state).empty())
      << "record 20 rewritten";
  EXPECT_FALSE(monkey::CheckHighScoreFile(none, written + record, state).empty()) << "20 written";
  EXPECT_FALSE(monkey::CheckHighScoreFile(none, written.substr(1), state).empty()) << "short";
  std::string other = written;
  other[45] = 'Z';
  EXPECT_FALSE(monkey::CheckHighScoreFile(none, other, state).empty()) << "not the tables";
}

TEST(MonkeyCase, SameSeedSameCaseAndKeptCasesReadBack) {
  const monkey::Case a = monkey::Generate(42, monkey::Adapter::kEga);
  const monkey::Case b = monkey::Generate(42, monkey::Adapter::kEga);
  EXPECT_EQ(a.tokens, b.tokens);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.cnf, b.cnf);
  EXPECT_NE(a.tokens, monkey::Generate(43, monkey::Adapter::kEga).tokens);
  // The other adapter plays the same keys; only the clicks' y follows the mode.
  const monkey::Case cga = monkey::Generate(42, monkey::Adapter::kCga);
  ASSERT_EQ(cga.tokens.size(), a.tokens.size());
  for (std::size_t i = 0; i < a.tokens.size(); ++i) {
    if (a.tokens[i].rfind("<click", 0) != 0) {
      EXPECT_EQ(cga.tokens[i], a.tokens[i]);
    }
  }

  const testing_support::ScratchDir scratch("pentoro-monkey-test");
  const std::string templ = scratch.Path().string();
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    const monkey::Case c = monkey::Generate(seed, monkey::Adapter::kCga);
    monkey::Save(c, templ);
    const monkey::Case back = monkey::Load(std::filesystem::path(templ) / (c.name + ".script"));
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.tokens, c.tokens) << c.name;
    EXPECT_EQ(back.flags, c.flags) << c.name;
    EXPECT_EQ(back.cnf, c.cnf) << c.name;
  }
}

TEST(MonkeyCheck, EveryGameFinishedSideBySideMustBeInTheFile) {
  // Two runs side by side: Ann played two games, Bob one, the computer one with each.
  monkey::Case first, second;
  first.games_by_name = {{"Ann   ", 2}, {"PC    ", 1}};
  second.games_by_name = {{"Bob   ", 1}, {"PC    ", 1}};
  monkey::RunResult exited;
  exited.state_text = R"({"Exited": true})";
  const auto stats = [](std::initializer_list<std::pair<int, const char*>> entries) {
    std::string file(10 * 40, ' ');
    for (const auto& [games, name] : entries) {
      char record[41];
      std::snprintf(record, sizeof record, "%10d%10s%10d%10s", games, name, 100 * games, "");
      file += record;
    }
    return file + std::string((9 - entries.size()) * 40, ' ');
  };
  const std::vector<const monkey::Case*> cases = {&first, &second};
  const std::vector<const monkey::RunResult*> runs = {&exited, &exited};
  const std::optional<std::string> none;
  EXPECT_EQ(monkey::CheckGamesKept(cases, runs, none, stats({{2, "Ann"}, {2, "PC"}, {1, "Bob"}})),
            std::vector<std::string>{});
  const std::vector<std::string> lost =
      monkey::CheckGamesKept(cases, runs, std::string(), stats({{2, "Ann"}, {1, "PC"}}));
  ASSERT_EQ(lost.size(), 2u);
  EXPECT_EQ(lost[0], "games kept: \"Bob\" has 0 games in pentoro.cnf; the runs finished 1");
  EXPECT_EQ(lost[1], "games kept: \"PC\" has 1 games in pentoro.cnf; the runs finished 2");
  // Not judged: a file that held games before, or a run cut short.
  EXPECT_TRUE(monkey::CheckGamesKept(cases, runs, stats({{1, "Ann"}}), stats({})).empty());
  monkey::RunResult capped;
  capped.status = 3;
  capped.state_text = "{}";
  EXPECT_TRUE(monkey::CheckGamesKept(cases, {&exited, &capped}, none, stats({})).empty());
}

TEST(MonkeyCheck, ATenthNameFindsTheStatisticsFull) {
  // Ten names of one game each: the file keeps nine of them. Which nine depends on which
  // games ended first, so any one of them may be the one left out, but only when nine
  // others hold the table, and a name that is in it has all its games.
  monkey::Case many;
  std::vector<std::pair<int, std::string>> nine;
  for (char letter = 'A'; letter <= 'J'; ++letter) {
    const std::string name = std::string(1, letter) + "nn   ";
    many.games_by_name[name] = letter == 'A' ? 2 : 1;
    if (letter != 'E') nine.emplace_back(letter == 'A' ? 2 : 1, name.substr(0, 3));
  }
  monkey::RunResult exited;
  exited.state_text = R"({"Exited": true})";
  const auto stats = [](const std::vector<std::pair<int, std::string>>& entries) {
    std::string file(10 * 40, ' ');
    for (const auto& [games, name] : entries) {
      char record[41];
      std::snprintf(record, sizeof record, "%10d%10s%10d%10s", games, name.c_str(), 100 * games,
                    "");
      file += record;
    }
    return file + std::string((9 - entries.size()) * 40, ' ');
  };
  const std::optional<std::string> none;
  EXPECT_EQ(monkey::CheckGamesKept({&many}, {&exited}, none, stats(nine)),
            std::vector<std::string>{});
  // With room left the missing name is a lost game; a name in the table must have them all.
  std::vector<std::pair<int, std::string>> eight(nine.begin() + 1, nine.end());
  EXPECT_EQ(monkey::CheckGamesKept({&many}, {&exited}, none, stats(eight)),
            (std::vector<std::string>{
                "games kept: \"Ann\" has 0 games in pentoro.cnf; the runs finished 2",
                "games kept: \"Enn\" has 0 games in pentoro.cnf; the runs finished 1"}));
  nine[0].first = 1;
  EXPECT_EQ(monkey::CheckGamesKept({&many}, {&exited}, none, stats(nine)),
            std::vector<std::string>{
                "games kept: \"Ann\" has 1 games in pentoro.cnf; the runs finished 2"});
}

TEST(MonkeyRun, TheGamePlayersScriptsPlayWholeGamesAndWriteTheFile) {
  // Among the first seeds, every game player's script is followed to its end: the program
  // ends through the game and every game it played is in the file. Side by side they lose
  // no run's invariants (whether every game is kept is RunOptions::check_games_kept).
  int alone = 0, side_by_side = 0;
  monkey::RunOptions kept;
  kept.check_games_kept = true;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    const monkey::Case c =
        monkey::Generate(seed, seed % 2 ? monkey::Adapter::kEga : monkey::Adapter::kCga);
    if (c.games_by_name.empty()) continue;
    const monkey::RunResult run = monkey::Run(PENTORO_BINARY, c);
    if (c.others.empty()) {
      ++alone;
      EXPECT_EQ(monkey::Check(c, run, kept), std::vector<std::string>{}) << c.name;
      EXPECT_EQ(run.status, 0) << c.name;
      EXPECT_EQ(json::parse(run.state_text, nullptr, false).value("Exited", false), true)
          << c.name << ": the script did not reach its end";
      EXPECT_NE(run.cnf, c.cnf) << c.name << ": the file was not written";
    } else {
      ++side_by_side;
      EXPECT_EQ(monkey::Check(c, run), std::vector<std::string>{}) << c.name;
      EXPECT_EQ(run.others.size(), c.others.size());
    }
  }
  EXPECT_GE(alone, 5);
  EXPECT_GE(side_by_side, 1);
}

TEST(MonkeyCase, GamesSideBySideAreKeptTogether) {
  const testing_support::ScratchDir scratch("pentoro-monkey-test");
  const std::string templ = scratch.Path().string();
  int found = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const monkey::Case c = monkey::Generate(seed, monkey::Adapter::kEga);
    if (c.others.empty()) continue;
    ++found;
    monkey::Save(c, templ);
    const monkey::Case back = monkey::Load(std::filesystem::path(templ) / (c.name + ".script"));
    ASSERT_EQ(back.others.size(), c.others.size()) << c.name;
    for (std::size_t k = 0; k < c.others.size(); ++k) {
      EXPECT_EQ(back.others[k].tokens, c.others[k].tokens) << c.name << " + " << k;
      EXPECT_EQ(back.others[k].flags, c.others[k].flags) << c.name << " + " << k;
    }
  }
  EXPECT_GT(found, 0);
}

TEST(MonkeyRun, ACrashAndAHangAreFaults) {
  const testing_support::ScratchDir scratch("pentoro-monkey-test");
  const std::string templ = scratch.Path().string();
  const std::filesystem::path dir = templ;
  auto program = [&](const std::string& name, const std::string& body) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  };
  const monkey::Case c = monkey::Generate(1, monkey::Adapter::kEga);

  const monkey::RunResult crash = monkey::Run(program("crash", "kill -SEGV $$"), c);
  EXPECT_EQ(crash.signal, SIGSEGV);
  EXPECT_FALSE(monkey::Check(c, crash).empty());

  monkey::RunOptions quick;
  quick.wall_seconds = 1;
  const monkey::RunResult hang = monkey::Run(program("hang", "exec sleep 30"), c, quick);
  EXPECT_TRUE(hang.hung);
  EXPECT_EQ(monkey::Check(c, hang).front().rfind("hang", 0), 0u);

  // A report on standard error is a fault even when the run ends well.
  const monkey::RunResult report =
      monkey::Run(program("report",
                          "echo 'ERROR: AddressSanitizer: heap-use-after-free' >&2\n"
                          "echo '{}' > state.json; : > pentoro.cnf; exit 0"),
                  c);
  ASSERT_FALSE(monkey::Check(c, report).empty());
  EXPECT_EQ(monkey::Check(c, report).front().rfind("sanitizer", 0), 0u);

  // The program gets COMSPEC and runs in a directory of its own holding the script.
  const monkey::RunResult env = monkey::Run(
      program("env", "test \"$COMSPEC\" = /bin/true && test -s script.txt || exit 9"), c);
  EXPECT_EQ(env.status, 0);
}

}  // namespace
