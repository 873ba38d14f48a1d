// The speaker through Web Audio: the window's SpeakerSynth renders the stream a little ahead
// of the output's clock, and each block is scheduled at the exact audio time that follows the
// one before, so that tones join without gaps. There is no sound until the page has had a
// user gesture (browsers allow audio only then); tones before it are not heard.
#pragma once

#include <memory>
#include <vector>

#include "platform/realtime/SpeakerSynth.h"

namespace pentoro {

class WebSpeaker {
 public:
  // How far ahead of the output's clock the stream is rendered, and the slack for the game's
  // timing on top of it: a tone given within this time after the one before ends still
  // follows it sample for sample; a tone after silence starts this much later. A page's
  // thread is held up more often than the window's (timers, drawing, garbage collection).
  static constexpr double kAheadSeconds = 0.04;
  static constexpr double kJitterSeconds = 0.05;
  // Blocks shorter than this wait for the next call.
  static constexpr double kMinBlockSeconds = 0.005;

  // A tone starts now: it follows the one sounding, if any.
  void Start(double freq_hz, double duration_seconds);
  // Renders and schedules what is due; call often while Active().
  void Feed();
  // Sound is queued or still dying away.
  bool Active() const { return synth_ && !synth_->Idle(); }

 private:
  double TimeOf(double sample) const;

  std::unique_ptr<SpeakerSynth> synth_;
  double anchor_time_ = 0;  // audio time of sample anchor_sample_
  double anchor_sample_ = 0;
  std::vector<float> block_;
};

}  // namespace pentoro
