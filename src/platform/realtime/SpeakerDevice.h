// The speaker on an SDL audio device: a SpeakerSynth rendering into the device's callback.
//
// Tones are placed on the device's own sample clock. Every callback tells where the stream
// stands in time (the first sample of its buffer is being rendered now), so a tone after
// silence goes `lead` (a buffer and a margin) after that point in the stream: soon enough to
// sound within 10 ms of the call, late enough that the device cannot have rendered past its
// end before the game's clock says it is over, so that a tone given while it sounds (or a
// moment after) can still be put right after it, sample for sample. While nothing sounds the
// callback waits on a condition variable instead of rendering silence, so the device's thread
// sleeps until the next tone.
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/realtime/SpeakerSynth.h"

namespace pentoro {

class SpeakerDevice {
 public:
  static constexpr int kWantedRateHz = 48000;
  // 4 ms at 48 kHz. A whole number of milliseconds, because SDL's dummy and disk drivers
  // sleep whole milliseconds a buffer and would otherwise run faster than the sample rate.
  static constexpr int kBufferSamples = 192;
  // Added to the lead: how late the game may give a tone after the one before has ended by
  // its clock (its thread held up on a busy machine) for the two still to join. A run of
  // clicks joins as long as the game is never held up for longer than a click (8.2 ms) plus
  // this.
  static constexpr double kMarginSeconds = 0.004;
  // The most the lead may grow to when a driver takes more than a buffer at once.
  static constexpr int kMostLeadBuffers = 4;

  // Opens the default output device; nullptr and a one-line `reason` if there is none.
  static std::unique_ptr<SpeakerDevice> Open(std::string& reason);
  ~SpeakerDevice();
  SpeakerDevice(const SpeakerDevice&) = delete;
  SpeakerDevice& operator=(const SpeakerDevice&) = delete;

  // A tone: it follows the last one sample for sample while that one has samples left to
  // render (the back end gives a tone that must wait for the one sounding at the game's
  // call, before the wait), else it sounds `lead` from now on the device's clock.
  void Start(double freq_hz, double duration_seconds);

  int SampleRate() const { return rate_hz_; }
  // For the tones given so far (the last few thousand) whose first sample has gone to the
  // device: the time from the call to that sample, in seconds, taken as the time the device
  // asked for the buffer holding it plus the sample's place in that buffer.
  std::vector<double> StartLatencies();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kLatenciesKept = 4096;
  struct PendingStart {
    Clock::time_point called_at;
    double start_sample;
  };

  SpeakerDevice() = default;
  static void Fill(void* self, Uint8* stream, int len);
  void Render(std::int16_t* out, std::size_t count);
  // Where a tone after silence given now starts, in samples; the lock is held.
  double StartSample(Clock::time_point now) const;
  void Add(double freq_hz, double duration_seconds, double start_sample,
           Clock::time_point called_at);

  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  int buffer_samples_ = 0;
  std::unique_ptr<SpeakerSynth> synth_;

  std::mutex mutex_;  // everything below, and the synth
  std::condition_variable wake_;
  bool closing_ = false;
  bool sleeping_ = false;
  double lead_seconds_ = 0;
  // The first sample of the last buffer rendered, and when it was; the same at the first
  // buffer after a sleep.
  bool anchored_ = false;
  std::int64_t anchor_sample_ = 0;
  Clock::time_point anchor_time_;
  std::int64_t woke_sample_ = 0;
  Clock::time_point woke_time_;
  std::deque<PendingStart> pending_starts_;
  std::vector<double> start_latencies_;
};

}  // namespace pentoro
