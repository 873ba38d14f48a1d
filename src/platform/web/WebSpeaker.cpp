// The speaker synthesiser's stream played through Web Audio.
#include "platform/web/WebSpeaker.h"

#include <cmath>

#include "platform/web/Page.h"

namespace pentoro {

double WebSpeaker::TimeOf(double sample) const {
  return anchor_time_ + (sample - anchor_sample_) / synth_->SampleRate();
}

void WebSpeaker::Start(double freq_hz, double duration_seconds) {
  const int rate = page::AudioRate();
  if (rate <= 0) return;
  if (!synth_ || synth_->SampleRate() != rate) {
    synth_ = std::make_unique<SpeakerSynth>(rate);
    anchor_sample_ = 0;
    anchor_time_ = 0;
  }
  const double now = page::AudioTime();
  const double position = static_cast<double>(synth_->Position());
  // After silence the stream starts again ahead of the output by the slack the next tone
  // needs to follow this one (a gap in silence is not heard).
  const double start = now + kAheadSeconds + kJitterSeconds;
  if (synth_->Idle() && TimeOf(position) < start) {
    anchor_sample_ = position;
    anchor_time_ = start;
  }
  synth_->AddTone(freq_hz, duration_seconds);
  Feed();
}

void WebSpeaker::Feed() {
  if (!Active()) return;
  const double now = page::AudioTime();
  const double rate = synth_->SampleRate();
  double position = static_cast<double>(synth_->Position());
  const bool late = TimeOf(position) < now;
  if (late) {
    // The page was held up for longer than the stream is rendered ahead: go on from now.
    anchor_sample_ = position;
    anchor_time_ = now + kAheadSeconds;
  }
  const double due = std::floor((now + kAheadSeconds - TimeOf(position)) * rate);
  if (due < kMinBlockSeconds * rate) return;
  block_.resize(static_cast<std::size_t>(due));
  synth_->Render(block_.data(), block_.size());
  page::PlayAudio(block_.data(), static_cast<int>(block_.size()), TimeOf(position), late);
}

}  // namespace pentoro
