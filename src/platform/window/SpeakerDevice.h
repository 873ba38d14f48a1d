// The speaker on an SDL audio device: a SpeakerSynth rendering into the device's callback.
#pragma once

#include <SDL.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/SpeakerSynth.h"

namespace pentoro {

class SpeakerDevice {
 public:
  static constexpr int kWantedRateHz = 48000;
  static constexpr int kBufferSamples = 1024;
  // Slack for the game's timing on top of one device buffer: a tone started within this time
  // after the one before ends still follows it without a gap (a loaded machine can hold the
  // game's thread back for tens of milliseconds; a tone after silence is that much later).
  static constexpr double kJitterSeconds = 0.030;

  // Opens the default output device; nullptr and a one-line `reason` if there is none.
  static std::unique_ptr<SpeakerDevice> Open(std::string& reason);
  ~SpeakerDevice();
  SpeakerDevice(const SpeakerDevice&) = delete;
  SpeakerDevice& operator=(const SpeakerDevice&) = delete;

  // A tone starts now: it follows the one sounding, if any, sample for sample.
  void Start(double freq_hz, double duration_seconds);
  int SampleRate() const { return synth_ ? synth_->SampleRate() : 0; }
  // For every tone started so far whose first sample has gone to the device: the time from
  // the Start() call to that sample, in seconds, taken as the time the device asked for the
  // buffer holding it plus the sample's place in that buffer.
  std::vector<double> StartLatencies();

 private:
  SpeakerDevice() = default;
  static void Fill(void* self, Uint8* stream, int len);

  using Clock = std::chrono::steady_clock;
  struct PendingStart {
    Clock::time_point called_at;
    double start_sample;
  };

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SpeakerSynth> synth_;
  std::mutex latency_mutex_;
  std::deque<PendingStart> pending_starts_;
  std::vector<double> start_latencies_;
};

}  // namespace pentoro
