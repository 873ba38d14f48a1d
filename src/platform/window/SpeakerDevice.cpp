/*
 * Plays tones through SDL and measures how late each one reaches the device. Start queues a tone
 * in the synthesizer from the caller's thread, then notes its call time and first sample; Fill, on
 * SDL's audio thread, renders the next buffer and turns the notes it has reached into latencies.
 * The device lock, which SDL holds around Fill, guards the synthesizer, while latency_mutex_
 * guards the notes and the results.
 */
#include "platform/window/SpeakerDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/window/QuietStderr.h"

namespace pentoro {

std::unique_ptr<SpeakerDevice> SpeakerDevice::Open(std::string& reason) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SpeakerDevice> speaker(new SpeakerDevice);
  SDL_AudioSpec want{};
  want.freq = kWantedRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SpeakerDevice::Fill;
  want.userdata = speaker.get();
  SDL_AudioSpec have{};
  // Only the rate and the buffer size may differ from the request, so Fill can rely on mono 16-bit
  // samples.
  speaker->device_ = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (speaker->device_ == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The callback renders a buffer ahead of what is heard; a tone given as the one before ends
  // must still find that one's end unrendered, so new sound starts this far ahead.
  const double lead_samples = have.samples + kJitterSeconds * have.freq;
  // At 48000 Hz with a 1024-sample buffer the lead is 1024 + 1440 = 2464 samples. The device opens
  // paused, so Fill cannot run before synth_ exists.
  speaker->synth_ = std::make_unique<SpeakerSynth>(have.freq, lead_samples);
  SDL_PauseAudioDevice(speaker->device_, 0);
  return speaker;
}

SpeakerDevice::~SpeakerDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SpeakerDevice::Start(double freq_hz, double duration_seconds) {
  const Clock::time_point called_at = Clock::now();
  SDL_LockAudioDevice(device_);
  synth_->AddTone(freq_hz, duration_seconds);
  const double start = synth_->QueuedEnd() - duration_seconds * synth_->SampleRate();
  SDL_UnlockAudioDevice(device_);
  const std::lock_guard lock(latency_mutex_);
  pending_starts_.push_back({called_at, start});
}

std::vector<double> SpeakerDevice::StartLatencies() {
  const std::lock_guard lock(latency_mutex_);
  return start_latencies_;
}

void SpeakerDevice::Fill(void* self, Uint8* stream, int len) {
  auto* speaker = static_cast<SpeakerDevice*>(self);
  const Clock::time_point asked_at = Clock::now();
  const std::int64_t first = speaker->synth_->Position();
  const std::size_t count = static_cast<std::size_t>(len) / sizeof(std::int16_t);
  speaker->synth_->Render(reinterpret_cast<std::int16_t*>(stream), count);
  const std::lock_guard lock(speaker->latency_mutex_);
  const double rate = speaker->synth_->SampleRate();
  while (!speaker->pending_starts_.empty() &&
         speaker->pending_starts_.front().start_sample < static_cast<double>(first + count)) {
    const PendingStart& tone = speaker->pending_starts_.front();
    // A tone at sample 2464 in a buffer starting at 2048 adds 416 / 48000 s, about 8.7 ms; one
    // already passed adds nothing.
    const double offset = std::max(0.0, std::ceil(tone.start_sample) - first) / rate;
    speaker->start_latencies_.push_back(
        std::chrono::duration<double>(asked_at - tone.called_at).count() + offset);
    speaker->pending_starts_.pop_front();
  }
}

}  // namespace pentoro
