#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/realtime/SpeakerSynth.h"

namespace pentoro {
namespace {

constexpr int kRate = 48000;
constexpr double kTickSeconds = 65536.0 / 1193182.0;

std::vector<float> Render(SpeakerSynth& synth, std::size_t count) {
  std::vector<float> out(count);
  synth.Render(out.data(), out.size());
  return out;
}

// Index of the first and last samples louder than `threshold`, or {-1, -1}.
std::pair<long, long> AudibleSpan(const std::vector<float>& s, float threshold) {
  long first = -1;
  long last = -1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > threshold) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  }
  return {first, last};
}

float LargestStep(const std::vector<float>& s, long from, long to) {
  float step = 0;
  for (long i = std::max(1L, from); i <= to && i < static_cast<long>(s.size()); ++i)
    step = std::max(step,
                    std::abs(s[static_cast<std::size_t>(i)] - s[static_cast<std::size_t>(i) - 1]));
  return step;
}

TEST(SpeakerSynthTest, FrequencyIsWhatTheTimerCanMake) {
  const struct {
    double asked_hz;
    double made_hz;
  } cases[] = {
      {1000, 1193182.0 / 1193},  // 1000.15
      {800, 1193182.0 / 1491},  {1568, 1193182.0 / 761}, {0, 0}, {-5, 0},
      {10, 1193182.0 / 65535},  // the divisor stops at 65535
      {2e6, 1193182.0},         // and at 1
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SpeakerSynth::QuantisedHz(c.asked_hz), c.made_hz);
}

TEST(SpeakerSynthTest, BeepOfTwoTicksHasItsPitchLengthAndNoClicks) {
  SpeakerSynth synth(kRate);
  synth.AddToneAt(1000, 2 * kTickSeconds, 0);
  const std::vector<float> s = Render(synth, kRate / 5);

  // Pitch from the rising zero crossings over the middle of the tone, interpolated.
  std::vector<double> rising;
  for (std::size_t i = 1000; i < 4500; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) rising.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
  ASSERT_GT(rising.size(), 50u);
  const double hz = (rising.size() - 1) * kRate / (rising.back() - rising.front());
  EXPECT_NEAR(hz, 1193182.0 / 1193, 0.2);

  // About a quarter of full scale (the high-pass lets the flat tops droop and overshoot a bit).
  const float peak = *std::max_element(s.begin(), s.end());
  EXPECT_GT(peak, 0.2f);
  EXPECT_LT(peak, 0.35f);

  // 2 ticks are 5272.84 samples: the tone covers samples 0..5272. (Outside the ramps it is
  // loud at once; what lingers after it is the high-pass settling, below -40 dB.)
  const auto [first, last] = AudibleSpan(s, 5e-3f);
  EXPECT_LE(first, 10);
  EXPECT_GE(last, 5255);
  EXPECT_LE(last, 5272);
  EXPECT_NEAR((last - first) * 1000.0 / kRate, 2 * kTickSeconds * 1000, 1.0);

  // Ramped at both ends: starts and ends near zero without a jump, then stays silent.
  EXPECT_LT(std::abs(s[0]), 1e-3f);
  EXPECT_LT(LargestStep(s, 0, 12), 0.02f);
  EXPECT_LT(std::abs(s[5272]), 5e-3f);
  EXPECT_LT(LargestStep(s, 5260, 5400), 0.02f);
  EXPECT_LT(AudibleSpan(std::vector<float>(s.begin() + 5280, s.end()), 2e-3f).first, 0);
}

TEST(SpeakerSynthTest, TonesThatFollowEachOtherLastExactlyTheirSum) {
  // A thousand clicks of 0.15 tick back to back play exactly like one tone as long as all of
  // them: no sample lost or added at the joins, no ramp between them, the phase carried on.
  constexpr int kClicks = 1000;
  const double click_seconds = 0.15 * kTickSeconds;
  const double total_samples = kClicks * click_seconds * kRate;  // 395462.89

  SpeakerSynth one(kRate);
  one.AddToneAt(800, kClicks * click_seconds, 0);
  const std::vector<float> expected = Render(one, 400000);

  // All queued at once.
  SpeakerSynth queued(kRate);
  queued.AddToneAt(800, click_seconds, 0);
  for (int i = 1; i < kClicks; ++i) queued.AddTone(800, click_seconds);
  EXPECT_NEAR(queued.QueuedEnd(), total_samples, 1e-6);
  const std::vector<float> all_at_once = Render(queued, 400000);

  // Each given while the one before is still sounding, as a device callback interleaves.
  SpeakerSynth live(kRate, 600);
  std::vector<float> interleaved;
  std::vector<float> chunk(128);
  live.AddTone(800, click_seconds);
  const double start = live.QueuedEnd() - click_seconds * kRate;
  EXPECT_NEAR(start, 600, 1e-9);  // the first starts `lead` after the current position
  for (int given = 1; interleaved.size() < 400000 + 600;) {
    live.Render(chunk.data(), chunk.size());
    interleaved.insert(interleaved.end(), chunk.begin(), chunk.end());
    while (given < kClicks && live.QueuedEnd() - live.Position() < 300) {
      live.AddTone(800, click_seconds);
      ++given;
    }
  }
  interleaved.erase(interleaved.begin(), interleaved.begin() + 600);
  interleaved.resize(expected.size());

  float worst_queued = 0;
  float worst_live = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    worst_queued = std::max(worst_queued, std::abs(all_at_once[i] - expected[i]));
    worst_live = std::max(worst_live, std::abs(interleaved[i] - expected[i]));
  }
  EXPECT_LT(worst_queued, 1e-5f);
  EXPECT_LT(worst_live, 1e-5f);
  EXPECT_NEAR(AudibleSpan(expected, 5e-3f).second, 395462, 16);
}

TEST(SpeakerSynthTest, ToneAfterSilenceStartsWithARampAndLateToneDoesNotJoin) {
  SpeakerSynth synth(kRate, 100);
  synth.AddTone(1000, 0.01);
  Render(synth, 3000);
  // The first tone is over; the next one starts fresh, `lead` after the current position.
  synth.AddTone(1000, 0.01);
  EXPECT_NEAR(synth.QueuedEnd(), 3000 + 100 + 0.01 * kRate, 1e-9);
  const std::vector<float> more = Render(synth, 1000);
  EXPECT_LT(std::abs(more[100]), 1e-3f);
  EXPECT_LT(LargestStep(more, 95, 112), 0.02f);
  EXPECT_GE(AudibleSpan(more, 1e-3f).first, 100);
}

TEST(SpeakerSynthTest, NewToneCutsTheOneSoundingAndTonesTooHighAreSilent) {
  SpeakerSynth synth(kRate);
  synth.AddToneAt(1000, 1.0, 0);
  synth.AddToneAt(30000, 0.05, 480);  // above what the stream can carry: silence
  EXPECT_DOUBLE_EQ(synth.QueuedEnd(), 480 + 0.05 * kRate);
  const std::vector<float> s = Render(synth, kRate / 2);
  EXPECT_GT(AudibleSpan(std::vector<float>(s.begin(), s.begin() + 480), 0.1f).first, -1);
  EXPECT_LT(AudibleSpan(std::vector<float>(s.begin() + 700, s.end()), 1e-3f).first, 0);
  EXPECT_TRUE(synth.Idle());
}

TEST(SpeakerSynthTest, SixteenBitStreamMatchesTheFloatOne) {
  SpeakerSynth a(kRate);
  SpeakerSynth b(kRate);
  a.AddToneAt(1568, 9 * kTickSeconds, 0);
  b.AddToneAt(1568, 9 * kTickSeconds, 0);
  std::vector<float> f(30000);
  std::vector<std::int16_t> i(30000);
  a.Render(f.data(), f.size());
  b.Render(i.data(), i.size());
  for (std::size_t k = 0; k < f.size(); ++k) ASSERT_NEAR(i[k] / 32767.0, f[k], 1.0 / 32767) << k;
}

}  // namespace
}  // namespace pentoro
