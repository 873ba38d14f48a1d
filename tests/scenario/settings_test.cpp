// The settings keys F2 to F5, at the prompts, during turns and during the banner.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Picture;
using scenario::ReadFile;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

// The answer y brings in the computer as the second player; n in kAlone leaves Ann by herself.
const std::string kWithComputer = "1Ann<Enter>y<wait 0.2>";
const std::string kAlone = "1Ann<Enter>n<wait 0.2>";

// Wraps a saved text screen in a Result so that At can read it like a final screen. The other
// members keep their defaults, so just the calls that read the text make sense on it.
Result Dump(const std::string& text) {
  Result r;
  r.text = text;
  return r;
}

// Reads the 14 columns of row 2 where the settings keys put their notices, from a <text> snapshot
// taken during the run.
std::string Notice(const Result& run, const std::string& file) {
  return Dump(ReadFile(run.File(file))).At(2, 29, 14);
}

// Reads a <state> snapshot taken during the run. The parser throws on empty or broken text, which
// fails the test.
nlohmann::json StateFile(const Result& run, const std::string& file) {
  return nlohmann::json::parse(ReadFile(run.File(file)));
}

// The snapshots between the two presses hold the effect of the first; the final screen and state
// hold that of the second.
TEST(SoundKey, TwiceFromTheStart) {
  const Result run = RunPentoro("<F2><text off.txt><state off.json><F2>");
  EXPECT_EQ(Notice(run, "off.txt"), "  Sound off   ");
  EXPECT_EQ(StateFile(run, "off.json")["SoundOn"], 0);
  EXPECT_EQ(run.At(2, 29, 14), "  Sound on    ");
  EXPECT_EQ(run.state["SoundOn"], 1);
  // The notice of the second press is still on the screen when the run ends.
  EXPECT_EQ(run.state["MessagePending"], 1);
  EXPECT_EQ(run.At(13, 6, 23), "  Number of players ?  ") << "the prompt is untouched";

  // The count prompt's beep for a wrong key follows the setting.
  EXPECT_TRUE(RunPentoro("<F2>7").Events("tone 1000 2").empty());
  EXPECT_EQ(RunPentoro("<F2><F2>7").Events("tone 1000 2").size(), 1u);
}

// Types the same name with and without F2 before its last letter. Row 13 must come out the same,
// while the notice shows that the key did act.
TEST(SoundKey, DuringNameEntryTypingContinuesInPlace) {
  for (const char* adapter : {"ega", "cga"}) {
    const Result plain = RunPentoro("1Ann<shot plain.png>", {"--adapter", adapter});
    const Result toggled = RunPentoro("1An<F2>n<shot toggled.png>", {"--adapter", adapter});
    EXPECT_EQ(toggled.At(13, 22, 3), "Ann") << adapter;
    EXPECT_EQ(toggled.At(2, 29, 14), "  Sound off   ") << adapter;
    EXPECT_EQ(toggled.Row(13), plain.Row(13)) << adapter;
    // The row of the prompt box, pixel for pixel: the last n is in the entry's colour too.
    const Picture a = ReadPng(plain.File("plain.png")), b = ReadPng(toggled.File("toggled.png"));
    // Rows count from 1, so row 13 covers the pixel rows from 12 * cell: 168 to 181 with ega, 96
    // to 103 with cga.
    const int cell = std::string(adapter) == "ega" ? 14 : 8;
    for (int y = 12 * cell; y < 13 * cell; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << adapter << " " << x;
  }
}

TEST(SoundKey, DuringTheBannerSilencesItsNextTones) {
  // The first F2 comes one second into the banner and the second a second later, so the tones
  // should stop for about one second and then go on.
  const Result run = RunPentoro(kAlone + "<dice 5 5 5 5 5>R<wait 1><F2><wait 1><F2>");
  std::vector<double> times;
  for (const std::string& line : run.trace)
    if (line.find(" tone 1000 1") != std::string::npos ||
        line.find(" tone 300 1") != std::string::npos)
      times.push_back(std::stod(line));
  // Guards the calls to front() and back() below, which are undefined on an empty vector.
  ASSERT_GE(times.size(), 4u);
  std::vector<double> gaps;
  // The banner's own tones follow one another within 0.3 seconds; a longer gap counts as silence.
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] - times[i - 1] > 0.3) gaps.push_back(times[i] - times[i - 1]);
  ASSERT_EQ(gaps.size(), 1u) << "one silent stretch, between the two presses";
  EXPECT_NEAR(gaps[0], 1.0, 0.15);
  EXPECT_GT(times.back() - times.front(), 2.5) << "the banner sounds again to its end";
  EXPECT_EQ(run.state["SoundOn"], 1);
}

// F3 raises the level by one and wraps from 6 to 0. From the normal level 3, press i gives (3 + i)
// % 7: 4, 5, 6, 0, 1, 2 and, at the seventh press, 3 again.
TEST(SpeedKey, SevenStepsWithTheComputer) {
  struct Step {
    const char* notice;
    int level;
    double delay;
  };
  const Step steps[] = {{"  Slow speed  ", 4, 1.3}, {" Slower speed ", 5, 1.7},
                        {"Slowest speed ", 6, 2.2}, {"Fastest speed ", 0, 0},
                        {" Faster speed ", 1, 0.3}, {"  Fast speed  ", 2, 0.7},
                        {" Normal speed ", 3, 1.03}};
  std::string keys = kWithComputer;
  // Snapshots are numbered by press, since the final state would show the last step alone.
  for (int i = 1; i <= 7; ++i) {
    const std::string n = std::to_string(i);
    keys += "<F3><text s" + n + ".txt><state s" + n + ".json>";
  }
  const Result run = RunPentoro(keys);
  for (int i = 1; i <= 7; ++i) {
    const std::string n = std::to_string(i);
    const Step& step = steps[i - 1];
    EXPECT_EQ(Notice(run, "s" + n + ".txt"), step.notice) << i;
    const nlohmann::json s = StateFile(run, "s" + n + ".json");
    EXPECT_EQ(s["SpeedLevel"], step.level) << i;
    // Compared in single precision, which forgives the last digits of a delay.
    EXPECT_FLOAT_EQ(s["PcDelay"].get<float>(), static_cast<float>(step.delay)) << i;
    EXPECT_EQ(s["SpeedNotice"], step.notice) << i;
  }
  EXPECT_EQ(run.state["SpeedLevel"], 3);
  EXPECT_EQ(run.state["PcDelay"], 1.03);
}

TEST(SpeedKey, TakesEffectAtTheComputersNextPause) {
  // Ann scores and passes; the computer pauses before its first roll. Four steps from Normal
  // reach Fastest, no pause at all.
  const std::string turn = "<dice 1 2 3 4 5>RsC";
  // Finds the dice tones in the trace, whose lines begin with the time. Tones 0 to 4 are Ann's
  // roll and tone 5 is the computer's first die, so the difference holds the pause between the
  // turns. It is -1 when the computer never rolled.
  auto first_computer_roll = [](const Result& run) {
    std::vector<double> times;
    for (const std::string& line : run.trace)
      if (line.find(" tone 800 0.15") != std::string::npos) times.push_back(std::stod(line));
    return times.size() > 5 ? times[5] - times[4] : -1.0;  // after Ann's five dice
  };
  // F3 is pressed after Ann's score and before N, so the new speed is set when the computer's turn
  // begins. At normal speed the pause is 1.03 seconds, hence the bound of 1.0.
  const Result normal = RunPentoro(kWithComputer + turn + "N");
  const Result fastest = RunPentoro(kWithComputer + turn + "<F3><F3><F3><F3>N");
  EXPECT_GT(first_computer_roll(normal), 1.0);
  // Rejects the -1 of a missing roll, which the upper bound below would let through.
  EXPECT_GE(first_computer_roll(fastest), 0);
  EXPECT_LT(first_computer_roll(fastest), 0.3);
}

// The empty start leaves the game at the count prompt, before it is known who plays; kAlone is a
// turn without the computer. In both, F3 must leave screen, level and notice as they were.
TEST(SpeedKey, DoesNothingWithoutTheComputer) {
  for (const std::string& start : {std::string(), kAlone}) {
    const Result plain = RunPentoro(start + "<wait 0.1>", {"--seed", "5"});
    // Both runs use the same seed, so a difference between the pictures can come from the key
    // presses alone.
    const Result pressed = RunPentoro(start + "<F3><F3><wait 0.1>", {"--seed", "5"});
    EXPECT_EQ(pressed.text, plain.text) << "start '" << start << "'";
    EXPECT_EQ(ReadPng(pressed.File("out.png")).rgb, ReadPng(plain.File("out.png")).rgb);
    EXPECT_EQ(pressed.state["SpeedLevel"], 3);
    EXPECT_EQ(pressed.state["PcDelay"], 1.03);
    EXPECT_EQ(pressed.state["SpeedNotice"], "");
    EXPECT_EQ(pressed.state["MessagePending"], 0);
  }
}

// Unlike F2 and F3, these keys put up no notice: the two settings go from 1 to 0 while text and
// picture stay equal to those of a run without them.
TEST(RemarksAndMouseKeys, ChangeNothingOnTheScreen) {
  const Result plain = RunPentoro(kAlone, {"--seed", "5"});
  const Result pressed = RunPentoro(kAlone + "<F4><F5>", {"--seed", "5"});
  EXPECT_EQ(pressed.text, plain.text);
  EXPECT_EQ(ReadPng(pressed.File("out.png")).rgb, ReadPng(plain.File("out.png")).rgb);
  EXPECT_EQ(pressed.state["MessagesOn"], 0);
  EXPECT_EQ(pressed.state["MouseOn"], 0);
  EXPECT_EQ(pressed.state["MessagePending"], 0);
}

// Both settings start at 1, so an odd number of presses leaves 0 and an even number 1. With
// --no-mouse the mouse setting stays 0 however often F5 is pressed.
TEST(RemarksAndMouseKeys, Toggle) {
  struct Case {
    std::string keys;
    std::vector<std::string> args;
    int messages_on, mouse_on;
  };
  const Case cases[] = {
      {"<F4>", {}, 0, 1},
      {"<F4><F4>", {}, 1, 1},
      {"<F5>", {}, 1, 0},
      {"<F5><F5>", {}, 1, 1},
      {"<F5><F5><F5>", {}, 1, 0},
      {"<F5>", {"--no-mouse"}, 1, 0},
      {"<F5><F5>", {"--no-mouse"}, 1, 0},
  };
  for (const Case& c : cases) {
    const Result run = RunPentoro(kAlone + c.keys, c.args);
    EXPECT_EQ(run.state["MessagesOn"], c.messages_on) << c.keys;
    EXPECT_EQ(run.state["MouseOn"], c.mouse_on) << c.keys << (c.args.empty() ? "" : " no mouse");
  }
  // Typing in the turn switched the mouse off; F5 brings it back and a click rolls again.
  const Result back = RunPentoro(kAlone + "<dice 1 2 3 4 5>R<F5><dice 6 6 6 6 6><click 50 300>");
  // The typed R was the first roll and the click the second.
  EXPECT_EQ(back.state["MouseOn"], 1);
  EXPECT_EQ(back.state["RollCount"], 2);
}

// The game must come through as if the extra keys had not been typed, so the checks at the end
// describe the plain game underneath them.
TEST(SettingsKeys, PressedInEveryStateNeverBreakTheGame) {
  // Every trapped key, repeatedly, at the count prompt, in name entry, at the computer's
  // question, in the turn, at the score code, in the wait for Next, in the computer's turn, at
  // the quit question and in the banner. Pairs of F2, F4, F5 and seven F3 leave every setting
  // where it was; each F1 takes three keys.
  const std::string f3x7 = "<F3><F3><F3><F3><F3><F3><F3>";
  // F2, F4 and F5 occur twice here, so one pass through these keys cancels itself out.
  const std::string all = "<F2><F4><F5><F2><F4><F5><Alt+Space>";
  for (const char* adapter : {"ega", "cga"}) {
    // In "<F1>xyzA" the F1 takes x, y and z, and A is the first letter of the name. The F2 pair is
    // split around the first n, so typing goes on while the sound is off. Keys added here must
    // keep such pairs even and give F1 its three keys, or the final settings and the name change.
    const std::string keys = all + f3x7 + "1" + all + "<F1>xyzA<F2>n<F2>n" + all + "<Enter>" +
                             "<F1>abc" + all + "y" + "<dice 1 2 3 4 5>R" + f3x7 + "<F1>abc" +
                             "s<F2><F2><F1>abcC" + all + "N<wait 0.3><F1>abc" + f3x7 + all +
                             "<wait 6>" + "q<F1>abc" + all + "n" +
                             "<dice 6 6 6 6 6>R<wait 1><F1>abc<F2><F2>" + f3x7 + "<wait 4>";
    const Result run = RunPentoro(keys, {"--adapter", adapter});
    ASSERT_EQ(run.status, 0) << adapter << ": " << run.stderr_text;
    const auto& s = run.state;
    // A key that leaked out of F1 during name entry would show up in this name.
    EXPECT_EQ(s["ScoreCard"][1][card::Name], "Ann   ") << adapter;
    EXPECT_EQ(s["ScoreCard"][2][card::Name], "PC    ") << adapter;
    // Chance is the sum of the dice, 1 + 2 + 3 + 4 + 5.
    EXPECT_EQ(s["ScoreCard"][1][card::Chance], " 15") << adapter;
    // Ann and the computer have both finished round 1, and Ann has rolled once in round 2. The n
    // at the quit question kept the game going.
    EXPECT_EQ(s["RoundNumber"], 2) << adapter;
    EXPECT_EQ(s["CurrentPlayer"], 1) << adapter;
    EXPECT_EQ(s["RollCount"], 1) << adapter;
    EXPECT_EQ(s["DieValue"], nlohmann::json::parse("[0,6,6,6,6,6,0]")) << adapter;
    EXPECT_EQ(s["SoundOn"], 1) << adapter;
    EXPECT_EQ(s["MessagesOn"], 1) << adapter;
    EXPECT_EQ(s["SpeedLevel"], 3) << adapter;
    EXPECT_EQ(s["PcDelay"], 1.03) << adapter;
    // The last wait of four seconds lets the banner run out, so the run must end back on the
    // ordinary screen.
    EXPECT_EQ(s["PageOne"], 0) << adapter;
    EXPECT_EQ(s["BannerUp"], 0) << adapter;
    EXPECT_FALSE(s.value("Exited", false)) << adapter;
    EXPECT_EQ(run.At(22, 5, 66),
              "Roll      Score     # disc    Next      Undo      F1 ???    Quit  ")
        << adapter;
    EXPECT_EQ(run.At(4, 29, 13), "Round   2    ") << adapter;
  }
}

}  // namespace
