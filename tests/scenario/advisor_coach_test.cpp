// The advisor as a coach: rolls that cannot be taken back, equally good options in a fixed
// order, the verdict on a score while it can still be taken back, and the hints in the
// board's own words. Positions come from headless games; the hints are asked of the advisor's
// commands linked into this test.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "Harness.h"
#include "advisor/TableCache.h"
#include "bridge/AdvisorView.h"
#include "bridge/HintSource.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/machine/Platform.h"
#include "platform/realtime/HintFeed.h"

using scenario::Command;
using scenario::Lines;
using scenario::Result;
using scenario::RunBinary;
using scenario::RunPentoro;

namespace {

const std::string kOnePlayer = "1Ann<Enter>n";

class Coach : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("XDG_CACHE_HOME", PENTORO_ADVISOR_CACHE, 1);
    table_ = std::make_unique<pentoro::advisor::ValueTable>(
        pentoro::advisor::LoadOrSolve(pentoro::advisor::Rules::kGame));
  }
  static void TearDownTestSuite() { table_.reset(); }

  // The headless game up to `keys`, then `--advise` on its state dump.
  Command Advise(const std::string& keys, const std::string& flags = "") {
    run_ = RunPentoro(keys);
    EXPECT_EQ(run_.status, 0) << run_.stderr_text;
    return RunBinary(run_.dir.string(), "--advise out.json " + flags);
  }
  // The hint the window would show for the state dump `state`.
  static std::string Hint(const nlohmann::json& state) {
    auto s = std::make_unique<pentoro::GameState>();
    std::string why;
    EXPECT_TRUE(pentoro::StateFromDump(state.dump(), *s, why)) << why;
    return pentoro::HintText(*table_, *s);
  }
  static std::unique_ptr<pentoro::advisor::ValueTable> table_;
  Result run_;
};

std::unique_ptr<pentoro::advisor::ValueTable> Coach::table_;

// After a full re-roll to five alike, marking all five and rolling again throws away the
// Pentoro with no way back: the analysis values it as what it is, and --advise lists it apart
// from the full re-roll, whose value counts the look it can take back.
TEST_F(Coach, AllFiveMarkedAndRolledHasNoWayBack) {
  const std::string to_five_alike =
      kOnePlayer + "<dice 1 2 4 5 5>RSCN<dice 1 3 4 6 6>R<dice 2 2 2 2 2>R<wait 6>";
  const Result recorded = RunPentoro(
      to_five_alike + "<dice 1>1<dice 3>2<dice 4>3<dice 6>4<dice 6>5RS1N", {"--record", "x.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.stderr_text;
  const Command analysed = RunBinary(recorded.dir.string(), "--analyse x.rec");
  ASSERT_EQ(analysed.status, 0) << analysed.err;
  std::string line;
  // The line of the move-by-move list (the report after it names the position again).
  for (const std::string& l : Lines(analysed.out))
    if (line.empty() && l.find("dice 2 2 2 2 2") != std::string::npos) line = l;
  ASSERT_NE(line, "") << analysed.out;
  EXPECT_NE(line.find(": mark all five and roll ("), std::string::npos) << line;
  const auto lost = line.find(", lost ");
  ASSERT_NE(lost, std::string::npos) << line;
  EXPECT_NEAR(std::stod(line.substr(lost + 7)), 75.8, 0.05) << line;
  EXPECT_NE(line.find("; best score Pentoro (50) ("), std::string::npos) << line;

  const nlohmann::json j = nlohmann::json::parse(Advise(to_five_alike, "--json").out);
  const nlohmann::json *full = nullptr, *marked = nullptr;
  for (const auto& o : j["options"])
    if (o["kind"] == "roll" && o["throw"] == nlohmann::json({1, 2, 3, 4, 5}))
      (o.contains("all_marked") ? marked : full) = &o;
  ASSERT_TRUE(full && marked) << j.dump(1);
  EXPECT_EQ((*marked)["action"], "mark all five and roll");
  EXPECT_EQ((*marked)["all_marked"], true);
  EXPECT_GT((*full)["value"].get<double>() - (*marked)["value"].get<double>(), 70);
  // Where the way back is worth nothing (a roll no better than a new one) they are one option.
  const nlohmann::json first =
      nlohmann::json::parse(Advise(kOnePlayer + "<dice 1 3 4 6 6>R", "--json").out);
  for (const auto& o : first["options"]) EXPECT_FALSE(o.contains("all_marked")) << o;
}

// Scoring five alike is worth what throwing all five with the way back is worth; scoring comes
// first, in --advise, its JSON and the hint.
TEST_F(Coach, EqualOptionsPreferScoring) {
  const std::string keys =
      kOnePlayer + "<dice 1 2 4 5 5>RSCN<dice 1 3 4 6 6>R<dice 2 2 2 2 2>R<wait 6>";
  const nlohmann::json j = nlohmann::json::parse(Advise(keys, "--json").out);
  ASSERT_GE(j["options"].size(), 2u);
  EXPECT_EQ(j["options"][0]["kind"], "score") << j.dump(1);
  EXPECT_EQ(j["options"][0]["box"], "P");
  EXPECT_EQ(j["options"][1]["kind"], "roll");
  EXPECT_EQ(j["options"][1]["throw"], nlohmann::json({1, 2, 3, 4, 5}));
  EXPECT_NEAR(j["options"][0]["value"].get<double>(), j["options"][1]["value"].get<double>(),
              0.0001);
  const Command plain = RunBinary(run_.dir.string(), "--advise out.json");
  EXPECT_EQ(Lines(plain.out).at(1).rfind("  score Pentoro (50): ", 0), 0u) << plain.out;
  EXPECT_EQ(Hint(run_.state).rfind("score Pentoro (50): ", 0), 0u) << Hint(run_.state);
}

// While the game waits for Next, --advise and the hint say what the score written costs.
TEST_F(Coach, WaitingForNextSaysWhatTheScoreCosts) {
  struct Case {
    const char* keys;
    const char* says;
  } const cases[] = {
      {"<dice 3 3 3 5 6>RSC", "^Chance 20 costs [0-9]+\\.[0-9] points: best .+$"},
      {"<dice 1 2 3 4 6>RS1", "^Aces 1 costs [0-9]+\\.[0-9] points: best .+$"},
      {"<dice 6 6 6 6 6>RSP", "^Pentoro 50 is the best$"},
  };
  for (const Case& c : cases) {
    const Command plain = Advise(kOnePlayer + c.keys);
    ASSERT_EQ(run_.state["WaitingNext"], 1) << c.keys;
    const std::vector<std::string> lines = Lines(plain.out);
    ASSERT_FALSE(lines.empty()) << c.keys;
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(c.says))) << c.keys << ": " << plain.out;
    EXPECT_EQ(Hint(run_.state), lines.back()) << c.keys;
  }
}

// The hint names boxes as the card does and dice as the player sees them.
TEST_F(Coach, HintsInTheBoardsWords) {
  struct Case {
    const char* keys;
    const char* starts;
  } const cases[] = {
      // The third roll with none to take back: the card says House.
      {"<dice 1 2 3 4 6>R<dice 1 2 3 4 6>12345R<dice 3 3 3 5 5>12345R", "score House (25): "},
      // Which of the two fives goes is no matter: the hint names faces.
      {"<dice 2 3 4 5 5>R", "keep 2 3 4 5, throw the rest: "},
      // The player has marked the other five than the advice's die 5: as good as the best.
      {"<dice 5 2 3 4 5>R<dice 6>1", "your marks are the best, roll: "},
      {"<dice 5 2 3 4 5>R<dice 6 6>15", "keep 5 2 3 4, throw the rest: "},
      // Plain dice stay by number.
      {"<dice 6 6 6 6 5>R", "throw die 5 again: "},
  };
  for (const Case& c : cases) {
    const Command hint_line = Advise(kOnePlayer + c.keys, "--hint");
    EXPECT_EQ(Hint(run_.state).rfind(c.starts, 0), 0u) << c.keys << ": " << Hint(run_.state);
    // --advise --hint prints that line word for word.
    EXPECT_EQ(hint_line.status, 0) << hint_line.err;
    EXPECT_EQ(hint_line.out, Hint(run_.state) + "\n") << c.keys;
  }
}

// During the five-alike banner the hint counts the roll's 100 already: it is the hint of the
// moment after the banner.
TEST_F(Coach, BannerHintCountsTheBonus) {
  run_ = RunPentoro(kOnePlayer +
                    "<dice 4 4 4 4 4>RSPN<dice 4 4 4 4 4>R<wait 1><state mid.json><wait 4>");
  ASSERT_EQ(run_.status, 0) << run_.stderr_text;
  const nlohmann::json mid = nlohmann::json::parse(scenario::ReadFile(run_.File("mid.json")));
  ASSERT_EQ(mid["BannerUp"], 1);
  ASSERT_EQ(run_.state["TurnCard"][14], " 100");
  EXPECT_NE(mid["TurnCard"][14], " 100");
  EXPECT_EQ(Hint(mid), Hint(run_.state));
}

// With the table in the cache, the first hint is no "solving" notice.
TEST_F(Coach, WarmCacheHintComesAtOnce) {
  std::string error;
  const std::optional<pentoro::Fonts> fonts =
      pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
  ASSERT_TRUE(fonts) << error;
  pentoro::HeadlessBackend backend(pentoro::Script{}, pentoro::HeadlessOptions{});
  pentoro::Platform pc(backend, *fonts, pentoro::MachineConfig{});
  pentoro::Game game(pc);
  EXPECT_NE(pentoro::HintSource(game)(), pentoro::kHintSolving);
}

// Cards the game never shows are refused with a line that says what is wrong.
TEST_F(Coach, DumpsTheGameNeverWritesAreRefused) {
  run_ = RunPentoro(kOnePlayer + "<dice 6 6 6 6 5>R");
  ASSERT_EQ(run_.status, 0) << run_.stderr_text;
  const std::string dir = run_.dir.string();
  struct Case {
    const char* member;
    int index;  // -1: a member of one value
    nlohmann::json value;
    const char* says;
  } const cases[] = {
      {"TurnCard", 14, " 100", "Bonus Pentoro row holds 100 while the Pentoro box holds no 50"},
      {"RollCount", -1, 1.5, "RollCount is 1.5, not a whole number"},
  };
  for (const Case& c : cases) {
    nlohmann::json dump = run_.state;
    (c.index < 0 ? dump[c.member] : dump[c.member][static_cast<std::size_t>(c.index)]) = c.value;
    std::ofstream(dir + "/odd.json") << dump.dump();
    const Command r = RunBinary(dir, "--advise odd.json");
    EXPECT_EQ(r.status, 2) << c.member << ": " << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
