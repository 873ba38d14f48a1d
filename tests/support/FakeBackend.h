// A back end for tests of the platform: a clock the test sets (waits move it on), keys typed
// one per key read, and a log of the pumps, tones and interpreters it saw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices/Keys.h"
#include "platform/machine/Backend.h"
#include "platform/machine/Platform.h"

namespace testing_support {

class FakeBackend : public pentoro::Backend {
 public:
  double now = 0;
  double start_tod = 43200;  // noon
  // Typed one at a time, each at the key read that asks first.
  std::vector<pentoro::KeyEvent> keys;
  std::size_t next = 0;
  std::function<void(pentoro::Console&, pentoro::PollKind)> on_pump;

  std::vector<pentoro::PollKind> pumps;
  std::vector<double> tone_starts;
  std::vector<double> tones_announced;  // when ToneFollows came
  std::vector<double> key_wait_deadlines;
  double wait_overshoot = 0;  // how late WaitUntil returns
  std::vector<std::string> started;

  double Seconds() override { return now; }
  double StartTimeOfDay() override { return start_tod; }
  void Pump(pentoro::Console& pc, pentoro::PollKind kind) override {
    pumps.push_back(kind);
    if (kind == pentoro::PollKind::kKeyRead && next < keys.size()) pc.PressKey(keys[next++]);
    if (on_pump) on_pump(pc, kind);
  }
  void NothingNew(pentoro::Console&, pentoro::PollKind kind, double next_tick_seconds) override {
    if (kind == pentoro::PollKind::kKeyRead) key_wait_deadlines.push_back(next_tick_seconds);
  }
  void WaitUntil(pentoro::Console&, double t) override { now = std::max(now, t + wait_overshoot); }
  void ToneStarted(double, double, double) override { tone_starts.push_back(now); }
  void ToneFollows(double, double, double) override { tones_announced.push_back(now); }
  void InterpreterStarted(const std::string& program) override { started.push_back(program); }
};

}  // namespace testing_support
