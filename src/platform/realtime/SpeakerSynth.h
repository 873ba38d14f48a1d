// The PC speaker as a sample stream: square-wave tones at the frequencies the PC timer can
// make, band-limited so that high tones do not alias, with short ramps where sound starts and
// stops and a DC-blocking high-pass like a small speaker's. Plain code with no device behind
// it: the window back end feeds an audio device from Render(); tests read the samples.
//
// Positions are in samples of the output stream. Tone boundaries are kept as exact (fractional)
// positions and a tone covers the samples n with start <= n < end, so a run of tones that follow
// each other lasts exactly the sum of their lengths, however many there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace pentoro {

class SpeakerSynth {
 public:
  static constexpr double kTimerHz = 1193182.0;  // input clock of the PC timer
  static constexpr double kAmplitude = 0.25;     // of full scale
  static constexpr double kRampSeconds = 0.0015;
  static constexpr double kHighPassHz = 120.0;

  // `lead_samples`: how far after the current position a tone starts that does not follow
  // another one (room for the caller's timing jitter, so that a tone given while the one
  // before is still sounding can follow it exactly).
  explicit SpeakerSynth(int sample_rate_hz, double lead_samples = 0);

  // The frequency the timer makes for a request of `freq_hz`: 1193182 / round(1193182 / f),
  // the divisor limited to 1..65535; 0 for a request of 0 Hz or less.
  static double QuantisedHz(double freq_hz);

  // A tone that follows the last one queued if that one has not finished playing, else starts
  // lead_samples after Position().
  void AddTone(double freq_hz, double duration_seconds);
  // A tone from exactly `start_sample` (not before Position()). A tone still sounding at that
  // point is cut short there: the speaker plays one tone at a time.
  void AddToneAt(double freq_hz, double duration_seconds, double start_sample);

  int SampleRate() const { return sample_rate_hz_; }
  std::int64_t Position() const { return position_; }  // the next sample Render makes
  double QueuedEnd() const { return queued_end_; }     // exact end of the last tone queued
  // True once every queued tone has played and the output has settled to silence.
  bool Idle() const;
  // True when Render would give nothing but zeros until another tone is added.
  bool AtRest() const;
  // True while a tone queued last has samples left to render: a tone added at QueuedEnd()
  // then follows it exactly.
  bool LastStillPlaying() const;

  void Render(float* out, std::size_t count);
  void Render(std::int16_t* out, std::size_t count);  // the same stream at 16 bits

 private:
  struct Tone {
    double freq_hz = 0;  // quantised; 0 plays silence for the tone's length
    double start = 0;    // exact positions in samples
    double end = 0;
    bool joined = false;  // starts where the one before ends, with no ramp between them
  };
  static std::int64_t FirstSample(double position);  // first n with n >= position
  float NextSample();
  bool SkipSilence(std::size_t count);  // true (and moves on) when the block is silent anyway

  int sample_rate_hz_;
  double lead_samples_;
  std::int64_t ramp_samples_;
  double high_pass_pole_;
  std::deque<Tone> tones_;
  double queued_end_ = 0;
  std::int64_t position_ = 0;
  double phase_ = 0;  // of the square wave, in cycles 0..1, kept across tones
  double hp_last_in_ = 0;
  double hp_last_out_ = 0;
};

}  // namespace pentoro
