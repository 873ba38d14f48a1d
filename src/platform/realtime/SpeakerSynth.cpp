// The PC speaker synthesised: band-limited square waves with ramps and a DC blocker.
#include "platform/realtime/SpeakerSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pentoro {

namespace {

// Above this share of the sample rate a square wave cannot be drawn without aliasing; the PC
// timer's tones up there are inaudible anyway.
constexpr double kHighestShareOfRate = 0.45;

// PolyBLEP correction of a unit step at phase 0, for a wave advancing `dt` cycles a sample:
// subtracting it from the naive wave replaces the jump by a band-limited one.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sample_rate_hz, double lead_samples)
    : sample_rate_hz_(sample_rate_hz),
      lead_samples_(std::max(0.0, lead_samples)),
      ramp_samples_(std::max<std::int64_t>(1, std::llround(kRampSeconds * sample_rate_hz))),
      high_pass_pole_(std::exp(-2.0 * std::numbers::pi * kHighPassHz / sample_rate_hz)) {}

double SpeakerSynth::QuantisedHz(double freq_hz) {
  if (!(freq_hz > 0)) return 0;
  const double divisor = std::clamp(std::round(kTimerHz / freq_hz), 1.0, 65535.0);
  return kTimerHz / divisor;
}

std::int64_t SpeakerSynth::FirstSample(double position) {
  return static_cast<std::int64_t>(std::ceil(position));
}

bool SpeakerSynth::LastStillPlaying() const {
  return !tones_.empty() && position_ <= FirstSample(queued_end_);
}

void SpeakerSynth::AddTone(double freq_hz, double duration_seconds) {
  const double start =
      LastStillPlaying() ? queued_end_ : static_cast<double>(position_) + lead_samples_;
  AddToneAt(freq_hz, duration_seconds, start);
}

void SpeakerSynth::AddToneAt(double freq_hz, double duration_seconds, double start_sample) {
  Tone tone;
  tone.start = std::max(start_sample, static_cast<double>(position_));
  tone.end = tone.start + std::max(0.0, duration_seconds) * sample_rate_hz_;
  tone.freq_hz = QuantisedHz(freq_hz);
  if (tone.freq_hz > kHighestShareOfRate * sample_rate_hz_) tone.freq_hz = 0;

  // One tone at a time: whatever is queued past the new start gives way to it.
  while (!tones_.empty() && tones_.back().start >= tone.start) tones_.pop_back();
  if (!tones_.empty() && tones_.back().end > tone.start) tones_.back().end = tone.start;

  if (!tones_.empty()) {
    const Tone& last = tones_.back();
    const std::int64_t last_first = FirstSample(last.start);
    const std::int64_t last_end = FirstSample(last.end);
    const std::int64_t ramp = std::min(ramp_samples_, (last_end - last_first) / 2);
    // Joined only while the last tone's closing ramp has not begun to play.
    tone.joined = last.end == tone.start && last.freq_hz > 0 && tone.freq_hz > 0 &&
                  position_ <= last_end - ramp;
  }
  tones_.push_back(tone);
  queued_end_ = tone.end;
}

bool SpeakerSynth::Idle() const {
  const bool all_played = tones_.empty() || position_ >= FirstSample(queued_end_);
  return all_played && std::abs(hp_last_out_) < 1e-6;
}

bool SpeakerSynth::AtRest() const {
  const bool all_played = tones_.empty() || position_ >= FirstSample(queued_end_);
  return all_played && hp_last_in_ == 0 && hp_last_out_ == 0;
}

float SpeakerSynth::NextSample() {
  while (!tones_.empty() && position_ >= FirstSample(tones_.front().end)) tones_.pop_front();

  double x = 0;
  if (!tones_.empty()) {
    const Tone& tone = tones_.front();
    const std::int64_t first = FirstSample(tone.start);
    const std::int64_t end = FirstSample(tone.end);
    if (position_ >= first && tone.freq_hz > 0) {
      const double dt = tone.freq_hz / sample_rate_hz_;
      const double shifted = phase_ + 0.5 < 1.0 ? phase_ + 0.5 : phase_ - 0.5;
      const double wave =
          (phase_ < 0.5 ? 1.0 : -1.0) + PolyBlep(phase_, dt) - PolyBlep(shifted, dt);

      // Ramps where sound starts and stops, none between tones that follow each other.
      double ramp_share = 1.0;
      const std::int64_t ramp = std::min(ramp_samples_, (end - first) / 2);
      if (ramp > 0) {
        const double r = static_cast<double>(ramp);
        if (!tone.joined)
          ramp_share = std::min(ramp_share, (static_cast<double>(position_ - first) + 0.5) / r);
        const bool next_joined = tones_.size() > 1 && tones_[1].joined;
        if (!next_joined)
          ramp_share = std::min(ramp_share, (static_cast<double>(end - position_) - 0.5) / r);
      }
      const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * ramp_share);
      x = kAmplitude * gain * wave;

      phase_ += dt;
      if (phase_ >= 1.0) phase_ -= 1.0;
    }
  }

  // One-pole DC blocker: y[n] = a * (y[n-1] + x[n] - x[n-1]).
  const double y = high_pass_pole_ * (hp_last_out_ + x - hp_last_in_);
  hp_last_in_ = x;
  hp_last_out_ = std::abs(y) < 1e-12 ? 0.0 : y;
  ++position_;
  return static_cast<float>(y);
}

bool SpeakerSynth::SkipSilence(std::size_t count) {
  // Nothing queued and the filter at rest: the device pulls silence most of the time.
  if (!tones_.empty() || hp_last_in_ != 0 || hp_last_out_ != 0) return false;
  position_ += static_cast<std::int64_t>(count);
  return true;
}

void SpeakerSynth::Render(float* out, std::size_t count) {
  if (SkipSilence(count)) {
    std::fill(out, out + count, 0.0f);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = NextSample();
}

void SpeakerSynth::Render(std::int16_t* out, std::size_t count) {
  if (SkipSilence(count)) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const double v = std::clamp(static_cast<double>(NextSample()), -1.0, 1.0);
    out[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0));
  }
}

}  // namespace pentoro
