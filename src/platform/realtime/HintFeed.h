// The advisor's hints as a back end shows them, outside the emulated picture: a key switches
// them on and off (the game never sees it), and while they are on the hint source is asked
// again at the game's key reads, at most once a poll interval. The back end shows what Toggle
// and Poll return wherever it has room, and wakes by NextAskAt even if no input comes: while
// the advisor's table is being solved in the background (its coming in changes the hint with
// no input), and once after a poll that came too soon (the game has moved on since the hint
// was asked for). Otherwise a hint changes only with the game, at its key reads: no wake-ups.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/machine/Backend.h"

namespace pentoro {

class HintFeed {
 public:
  // The source is asked at most once every `poll_seconds`.
  explicit HintFeed(double poll_seconds) : poll_seconds_(poll_seconds) {}

  // `source` returns the hint for this moment of the game, "" for none.
  void SetSource(std::function<std::string()> source) { source_ = std::move(source); }
  bool On() const { return on_; }
  // When the source is to be asked again with no input: +infinity while hints are off or
  // nothing can change the hint without input.
  double NextAskAt() const {
    if (!on_ || (!due_ && hint_ != kHintSolving)) return std::numeric_limits<double>::infinity();
    return asked_at_ + poll_seconds_;
  }

  // Switches hints on or off and returns the text to show now: "" when they went off, else
  // the hint, or "hints on" while there is none.
  std::string Toggle(double now) {
    on_ = !on_;
    hint_.clear();
    if (!on_) return "";
    Ask(now);
    return Shown();
  }
  // While hints are on and the poll interval has passed: the text to show when the hint
  // changed, else nothing.
  std::optional<std::string> Poll(double now) {
    if (!on_) return std::nullopt;
    if (asked_at_ >= 0 && now - asked_at_ < poll_seconds_) {
      due_ = true;
      return std::nullopt;
    }
    const std::string before = hint_;
    Ask(now);
    if (hint_ == before) return std::nullopt;
    return Shown();
  }

 private:
  void Ask(double now) {
    asked_at_ = now;
    due_ = false;
    hint_ = source_ ? source_() : "";
  }
  std::string Shown() const { return hint_.empty() ? "hints on" : hint_; }

  double poll_seconds_;
  std::function<std::string()> source_;
  bool on_ = false;
  std::string hint_;
  double asked_at_ = -1;
  bool due_ = false;  // a poll came too soon: the source is to be asked at NextAskAt
};

}  // namespace pentoro
