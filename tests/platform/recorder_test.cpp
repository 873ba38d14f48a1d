// The recording's file: every key it writes types that key again when parsed as a script, and
// the file holds the game so far at every step, on a file that seeks and on a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "framebuffer_fixture.h"
#include "key_events.h"
#include "platform/headless/Script.h"
#include "platform/machine/Platform.h"
#include "platform/record/Recorder.h"
#include "support/FakeBackend.h"

namespace pentoro {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using testing::Key;

TEST(RecorderTokens, EveryTokenTypesTheKeyItWasWrittenFor) {
  std::vector<std::string> texts;
  for (int c = 0; c < 256; ++c) {
    texts.emplace_back(1, static_cast<char>(c));
    texts.push_back(ExtendedKey(c));
  }
  int tokens = 0;
  for (const std::string& text : texts) {
    const std::string token = Recorder::KeyToken(text);
    if (token.empty()) continue;
    ++tokens;
    Script parsed;
    ScriptError error;
    ASSERT_TRUE(ParseScript(token, parsed, error)) << token << ": " << error.message;
    ASSERT_EQ(parsed.size(), 1u) << token;
    EXPECT_EQ(parsed[0].kind, ScriptToken::Kind::kKey) << token;
    EXPECT_EQ(parsed[0].key.text, text) << token;
  }
  // 94 printable characters, Space, Enter, Esc, Backspace, Tab, 23 more control letters,
  // F1..F12, ten navigation keys, Alt+Space, and code page 437 beyond ASCII.
  EXPECT_GE(tokens, 94 + 5 + 23 + 12 + 10 + 1 + 120);

  const std::pair<std::string, std::string> named[] = {
      {"<", "<lt>"},
      {" ", "<Space>"},
      {"\r", "<Enter>"},
      {"\x1b", "<Esc>"},
      {"\b", "<Bksp>"},
      {"\t", "<Tab>"},
      {"\x03", "<Ctrl+C>"},
      {"\n", "<Ctrl+J>"},
      {ExtendedKey(59), "<F1>"},
      {ExtendedKey(68), "<F10>"},
      {ExtendedKey(134), "<F12>"},
      {ExtendedKey(72), "<Up>"},
      {ExtendedKey(83), "<Del>"},
      {ExtendedKey(57), "<Alt+Space>"},
      {"\x81", "ü"},
  };
  for (const auto& [text, token] : named) EXPECT_EQ(Recorder::KeyToken(text), token);
  // Keys the script language cannot type: Alt with a letter, Shift+Tab, Ctrl+Backspace, NUL.
  for (const std::string& text : {ExtendedKey(30), ExtendedKey(15), std::string("\x7f"),
                                  std::string(1, '\0'), std::string("ab")})
    EXPECT_EQ(Recorder::KeyToken(text), "") << static_cast<int>(text.back());
}

// One recorded game, step by step: the file as it must read after each call.
struct Step {
  std::function<void(Recorder&)> call;
  std::string file;
};

std::vector<Step> Steps() {
  return {
      {[](Recorder& r) { r.FaceDrawn(3); }, "<dice 3>"},
      {[](Recorder& r) { r.Key(Key("R"), 1.5); }, "<dice 3><wait 1.5>R"},
      {[](Recorder& r) { r.FaceDrawn(1), r.FaceDrawn(6); }, "<dice 3><dice 1 6><wait 1.5>R"},
      // Under ten milliseconds apart: no wait.
      {[](Recorder& r) { r.Key(Key("\r"), 1.505); }, "<dice 3><dice 1 6><wait 1.5>R<Enter>"},
      // A new line after Enter; clicks are kept on the screen.
      {[](Recorder& r) { r.Click(700, -5, 3.0004); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0>"},
      {[](Recorder& r) { r.Key(Key("a", keyflag::kCapsLock), 3.0004); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0><CapsLock>a"},
      {[](Recorder& r) { r.Key(Key("b", keyflag::kCapsLock | keyflag::kNumLock), 3.0004); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0><CapsLock>a<NumLock>b"},
      // A key without a token leaves no trace, not even of its lock state.
      {[](Recorder& r) { r.Key(Key(ExtendedKey(30)), 4); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0><CapsLock>a<NumLock>b"},
      {[](Recorder& r) { r.Key(Key("c"), 4); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0><CapsLock>a<NumLock>b"
       "<wait 1><CapsLock><NumLock>c"},
      {[](Recorder& r) { r.Finish(6.25); },
       "<dice 3><dice 1 6><wait 1.5>R<Enter>\n<wait 1.495><click 639 0><CapsLock>a<NumLock>b"
       "<wait 1><CapsLock><NumLock>c<wait 2.25>\n"},
  };
}

// Whatever the player types or clicks, a recording holds inputs and faces only: it parses with
// the snapshot tokens refused, as --replay and --analyse read it, into keys, waits, clicks
// and dice.
TEST(RecorderFile, HoldsNoSnapshotToken) {
  const std::string path = ::testing::TempDir() + "/recorder-snapshots.rec";
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open(path, error);
  ASSERT_TRUE(recorder) << error;
  double t = 0;
  for (const char* typed : {"<shot a.png>", "<text b>", "<state c>"})
    for (const char* c = typed; *c; ++c) recorder->Key(Key(std::string(1, *c)), t += 0.5);
  for (int c = 0; c < 256; ++c) {
    recorder->Key(Key(std::string(1, static_cast<char>(c))), t += 0.001);
    recorder->Key(Key(ExtendedKey(c)), t += 0.02);
    recorder->FaceDrawn(c % 6 + 1);
  }
  recorder->Click(700, -3, t += 1);
  recorder->Finish(t + 2);
  recorder.reset();
  Script script;
  ScriptError parse_error;
  ASSERT_TRUE(ParseScript(Contents(path), script, parse_error, Snapshots::kRefused))
      << parse_error.message << "\n"
      << Contents(path);
  using Kind = ScriptToken::Kind;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const Kind kind = script[i].kind;
    EXPECT_TRUE(kind == Kind::kKey || kind == Kind::kWait || kind == Kind::kClick ||
                kind == Kind::kDice)
        << i;
  }
  std::filesystem::remove(path);
}

TEST(RecorderFile, APauseLongerThanADayStillReplays) {
  const std::string path = ::testing::TempDir() + "/recorder-long-pause.rec";
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open(path, error);
  ASSERT_TRUE(recorder) << error;
  recorder->Key(Key("R"), 0);
  recorder->Key(Key("N"), 2 * 86400 + 5);
  recorder->Finish(3 * 86400 + 7);
  recorder.reset();
  const std::string file = Contents(path);
  EXPECT_EQ(file, "R<wait 86400><wait 86400><wait 5>N<wait 86400><wait 2>\n");
  Script script;
  ScriptError parse_error;
  EXPECT_TRUE(ParseScript(file, script, parse_error, Snapshots::kRefused)) << parse_error.message;
  std::filesystem::remove(path);
}

TEST(RecorderFile, HoldsTheGameSoFarAfterEveryCall) {
  const std::string path = ::testing::TempDir() + "/recorder-test.rec";
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open(path, error);
  ASSERT_TRUE(recorder) << error;
  for (const Step& step : Steps()) {
    step.call(*recorder);
    EXPECT_EQ(Contents(path), step.file);
  }
  // Nothing after the end.
  recorder->Key(Key("x"), 7);
  recorder->FaceDrawn(2);
  recorder.reset();
  EXPECT_EQ(Contents(path), Steps().back().file);
  std::filesystem::remove(path);
}

TEST(RecorderFile, OnAPipeEachSegmentIsWrittenWhenTheNextInputComes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Open("/dev/fd/" + std::to_string(fds[1]), error);
  ASSERT_TRUE(recorder) << error;
  std::string received;
  const auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    return received;
  };
  const std::vector<Step> steps = Steps();
  for (const Step& step : steps) {
    step.call(*recorder);
    drain();
    EXPECT_EQ(step.file.compare(0, received.size(), received), 0) << received;
  }
  recorder.reset();
  close(fds[1]);
  EXPECT_EQ(drain(), steps.back().file);
  close(fds[0]);
}

TEST(RecorderFile, AFileThatCannotBeWrittenIsNamed) {
  std::string error;
  EXPECT_FALSE(Recorder::Open("/nonexistent-dir/game.rec", error));
  EXPECT_NE(error.find("/nonexistent-dir/game.rec"), std::string::npos) << error;
}

// A back end whose clock the test sets.
using SetClock = testing_support::FakeBackend;

TEST(RecorderPlatform, RecordsWhatReachesTheGame) {
  const std::string path = ::testing::TempDir() + "/recorder-platform.rec";
  SetClock clock;
  Platform pc(clock, testing::InstalledFonts(), MachineConfig{});
  std::string error;
  ASSERT_TRUE(pc.Record(path, error)) << error;
  pc.DefineUserKey(15, keyflag::kAlt, scan::kSpace);
  pc.EnableKeyTrap(15);
  pc.OnKeyTrap(15, [] {});
  pc.EnableKeyTrap(2);
  pc.OnKeyTrap(2, [] {});

  // Sixteen keys while the game reads none: the BIOS buffer drops the last, and so does the
  // recording (a replay types each key when the game asks, and would not drop it).
  for (int i = 0; i < 16; ++i) pc.PressKey(KeyEvent{std::string(1, static_cast<char>('a' + i))});
  // Trapped keys; Alt+Space with Shift traps nothing here and would trap in a replay.
  clock.now = 1;
  pc.PressKey(KeyEvent{ExtendedKey((scan::kF1 + 1)), (scan::kF1 + 1), 0});
  pc.PressKey(KeyEvent{ExtendedKey(scan::kSpace), scan::kSpace, keyflag::kAlt});
  pc.PressKey(
      KeyEvent{ExtendedKey(scan::kSpace), scan::kSpace, keyflag::kAlt | keyflag::kLeftShift});
  // A click is where the game's pointer reads see a button go down: one for a button held over
  // several reads, none for a press no read saw; either button counts.
  clock.now = 2;
  pc.SetPointer(10, 20, 1);
  pc.SetPointer(12, 22, 1);
  pc.MouseState();
  pc.MouseState();
  pc.SetPointer(12, 22, 0);
  pc.MouseState();
  pc.ThrownFace(4);
  pc.ThrownFace(2);
  clock.now = 2.5;
  pc.SetPointer(50, 60, 1);
  pc.SetPointer(50, 60, 0);
  pc.SetPointer(30, 40, 2);
  pc.MouseState();
  clock.now = 5;
  pc.EndRecording();
  pc.ThrownFace(6);  // after the end: not recorded
  EXPECT_EQ(Contents(path),
            "abcdefghijklmno<wait 1><F2><Alt+Space><dice 4 2><wait 1><click 12 22><wait 0.5>"
            "<click 30 40><wait 2.5>\n");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace pentoro
