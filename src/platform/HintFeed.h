// The advisor's hints as a back end shows them, outside the emulated picture: a key switches
// them on and off (the game never sees it), and while they are on the hint source is asked
// again now and then. The back end shows what Toggle and Poll return wherever it has room,
// and while hints are on it wakes by NextAskAt even if no input comes: a hint can change
// without any (the advisor's table, loaded in the background, comes in).
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace pentoro {

class HintFeed {
 public:
  // The source is asked at most once every `poll_seconds`.
  explicit HintFeed(double poll_seconds) : poll_seconds_(poll_seconds) {}

  // `source` returns the hint for this moment of the game, "" for none.
  void SetSource(std::function<std::string()> source) { source_ = std::move(source); }
  bool On() const { return on_; }
  // When the source is to be asked again: +infinity while hints are off.
  double NextAskAt() const {
    return on_ ? asked_at_ + poll_seconds_ : std::numeric_limits<double>::infinity();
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
    if (!on_ || (asked_at_ >= 0 && now - asked_at_ < poll_seconds_)) return std::nullopt;
    const std::string before = hint_;
    Ask(now);
    if (hint_ == before) return std::nullopt;
    return Shown();
  }

 private:
  void Ask(double now) {
    asked_at_ = now;
    hint_ = source_ ? source_() : "";
  }
  std::string Shown() const { return hint_.empty() ? "hints on" : hint_; }

  double poll_seconds_;
  std::function<std::string()> source_;
  bool on_ = false;
  std::string hint_;
  double asked_at_ = -1;
};

}  // namespace pentoro
