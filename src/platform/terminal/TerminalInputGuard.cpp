// Control sequences checked before libtermkey reads them.
#include "platform/terminal/TerminalInputGuard.h"

namespace pentoro {

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kCsi = 0x9b;

// The bytes that end a sequence, as libtermkey reads it.
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7f; }

}  // namespace

bool TerminalInputGuard::Acceptable(std::string_view sequence, std::size_t intro_length) {
  if (sequence.size() <= intro_length) return false;
  const auto final_byte = static_cast<unsigned char>(sequence.back());
  std::string_view body = sequence.substr(intro_length, sequence.size() - intro_length - 1);
  // Digits, semicolons and the private markers only: no intermediate bytes, no controls
  // (an Escape in the middle starts a sequence of its own), nothing beyond ASCII.
  for (const char c : body)
    if (c < 0x30 || c > 0x3f) return false;
  char marker = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    marker = body[0];
    body.remove_prefix(1);
  }
  // The parameters as libtermkey counts them: the digits between semicolons, any other byte
  // skipped; at most 16 (the size of its array), none beyond what a long holds.
  constexpr int kMaxParameters = 16;
  constexpr int kMaxDigits = 9;
  long values[kMaxParameters] = {};
  bool present[kMaxParameters] = {};
  int index = 0, digits = 0;
  for (const char c : body) {
    if (c == ';') {
      if (++index >= kMaxParameters) return false;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kMaxDigits) return false;
      const std::size_t i = static_cast<std::size_t>(index);
      values[i] = (present[i] ? values[i] * 10 : 0) + (c - '0');
      present[i] = true;
    }
  }
  const int count = index + (present[static_cast<std::size_t>(index)] ? 1 : 0);
  const auto given = [&](int i) { return i < count && present[static_cast<std::size_t>(i)]; };
  // With a private marker libtermkey looks the final byte up with the marker in it, which is
  // sound only where the final byte's own reading checks the marker.
  switch (marker) {
    case 0:
      break;
    case '?':
      return final_byte == 'c';
    case '<':
      return final_byte == 'M' || final_byte == 'm';
    default:
      return false;
  }
  // These take a character from a parameter without checking that it was given.
  if (final_byte == 'u') return given(0);
  if (final_byte == '~') return given(0) && (values[0] != 27 || given(2));
  return true;
}

void TerminalInputGuard::Give(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  out.append(bytes);
  after_escape_ = static_cast<unsigned char>(bytes.back()) == kEscape;
}

void TerminalInputGuard::Take(unsigned char byte, std::string& out) {
  if (held_.empty()) {
    if (byte == kEscape) {
      held_.push_back(static_cast<char>(byte));
      intro_length_ = 0;
    } else if (byte == kCsi || (byte == '[' && after_escape_)) {
      held_.push_back(static_cast<char>(byte));
      intro_length_ = 1;
    } else {
      const char c = static_cast<char>(byte);
      Give(std::string_view(&c, 1), out);
    }
    return;
  }
  if (intro_length_ == 0) {  // an Escape alone so far
    if (byte == '[') {
      held_.push_back('[');
      intro_length_ = 2;
      return;
    }
    held_.clear();
    Give("\x1b", out);
    Take(byte, out);
    return;
  }
  if (held_.size() == intro_length_ + 1 && held_.back() == '[') {
    // The Linux console's F1 to F5 are CSI [ and a letter: held together, so that libtermkey
    // reads them as one key however the bytes arrive. CSI [ without one is no key: dropped,
    // so that no later byte makes it one; the byte after it is read anew.
    if (byte >= 0x40 && byte < 0x7f) {
      held_.push_back(static_cast<char>(byte));
      std::string sequence;
      sequence.swap(held_);
      Give(sequence, out);
      return;
    }
    held_.clear();
    Take(byte, out);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  if (byte == '[' && held_.size() == intro_length_ + 1) return;
  if (IsFinal(byte)) {
    std::string sequence;
    sequence.swap(held_);
    if (Acceptable(sequence, intro_length_)) Give(sequence, out);
    return;
  }
  // A sequence this long is no answer and no key: dropped whole.
  if (held_.size() >= kMaxSequence) held_.clear();
}

void TerminalInputGuard::Feed(std::string_view bytes, std::string& out) {
  for (const char c : bytes) Take(static_cast<unsigned char>(c), out);
}

std::string TerminalInputGuard::GiveUp(std::string& intro) {
  // libtermkey, forced, takes all it has as keys: no Escape given out is left in it.
  after_escape_ = false;
  if (held_.empty()) return {};
  const std::size_t length = intro_length_ == 0 ? 1 : intro_length_;
  intro.append(held_, 0, length);
  std::string rest = held_.substr(length);
  held_.clear();
  return rest;
}

}  // namespace pentoro
