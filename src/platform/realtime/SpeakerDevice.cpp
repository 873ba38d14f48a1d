// The speaker on an SDL audio device, with tones placed on the device's sample clock.
#include "platform/realtime/SpeakerDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/realtime/QuietStderr.h"

namespace pentoro {

namespace {

double SecondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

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
  // The buffer size is not left to the driver: one that wants another size gets it through
  // SDL's conversion stream, and the callback keeps its 5 ms (SDL 2.26 also overruns its own
  // buffer when it rounds a size up to a power of two for the dummy driver).
  speaker->device_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (speaker->device_ == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  speaker->rate_hz_ = have.freq;
  speaker->buffer_samples_ = have.samples;
  speaker->lead_seconds_ = static_cast<double>(have.samples) / have.freq + kMarginSeconds;
  speaker->synth_ = std::make_unique<SpeakerSynth>(have.freq);
  SDL_PauseAudioDevice(speaker->device_, 0);
  return speaker;
}

SpeakerDevice::~SpeakerDevice() {
  if (device_ == 0) return;
  {
    // SDL holds its own lock around the callback and takes it to close the device: the
    // callback must not be left waiting for a tone.
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SpeakerDevice::StartSample(Clock::time_point now) const {
  // A tone given just after the one before ended by the game's clock (its thread held up a
  // moment) while the stream has not yet played that one out follows it without a gap.
  if (synth_->LastStillPlaying()) return synth_->QueuedEnd();
  const double position = static_cast<double>(synth_->Position());
  double start = position + lead_seconds_ * rate_hz_;
  // While the stream runs, the lead counts from where it stands now, not from the next
  // sample it will render (which is up to a buffer ahead).
  if (anchored_ && !sleeping_)
    start = static_cast<double>(anchor_sample_) +
            (SecondsBetween(anchor_time_, now) + lead_seconds_) * rate_hz_;
  return std::max(start, position);
}

void SpeakerDevice::Add(double freq_hz, double duration_seconds, double start_sample,
                        Clock::time_point called_at) {
  synth_->AddToneAt(freq_hz, duration_seconds, start_sample);
  pending_starts_.push_back({called_at, start_sample});
}

void SpeakerDevice::Start(double freq_hz, double duration_seconds) {
  const Clock::time_point now = Clock::now();
  {
    const std::lock_guard lock(mutex_);
    Add(freq_hz, duration_seconds, StartSample(now), now);
  }
  wake_.notify_all();
}

std::vector<double> SpeakerDevice::StartLatencies() {
  const std::lock_guard lock(mutex_);
  return start_latencies_;
}

void SpeakerDevice::Fill(void* self, Uint8* stream, int len) {
  static_cast<SpeakerDevice*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::size_t>(len) / sizeof(std::int16_t));
}

void SpeakerDevice::Render(std::int16_t* out, std::size_t count) {
  std::unique_lock lock(mutex_);
  bool woke = !anchored_;
  while (!closing_ && synth_->AtRest()) {
    sleeping_ = true;
    woke = true;
    wake_.wait(lock);
  }
  sleeping_ = false;
  if (closing_) {
    std::memset(out, 0, count * sizeof *out);
    return;
  }
  const Clock::time_point now = Clock::now();
  const std::int64_t first = synth_->Position();
  anchored_ = true;
  anchor_sample_ = first;
  anchor_time_ = now;
  if (woke) {
    woke_sample_ = first;
    woke_time_ = now;
  }
  synth_->Render(out, count);

  // A driver that takes more than one buffer at once after a sleep renders that much further
  // ahead of the clock; the lead grows to match, so that a tone's end is never rendered
  // before its time.
  const double ahead = static_cast<double>(synth_->Position() - woke_sample_) / rate_hz_ -
                       SecondsBetween(woke_time_, now);
  const double most = static_cast<double>(kMostLeadBuffers * buffer_samples_) / rate_hz_;
  lead_seconds_ = std::min(most, std::max(lead_seconds_, ahead + kMarginSeconds));

  while (!pending_starts_.empty() &&
         pending_starts_.front().start_sample <
             static_cast<double>(first + static_cast<std::int64_t>(count))) {
    const PendingStart& tone = pending_starts_.front();
    const double offset =
        std::max(0.0, std::ceil(tone.start_sample) - static_cast<double>(first)) / rate_hz_;
    if (start_latencies_.size() >= kLatenciesKept)
      start_latencies_.erase(start_latencies_.begin(),
                             start_latencies_.begin() + kLatenciesKept / 2);
    start_latencies_.push_back(SecondsBetween(tone.called_at, now) + offset);
    pending_starts_.pop_front();
  }
}

}  // namespace pentoro
