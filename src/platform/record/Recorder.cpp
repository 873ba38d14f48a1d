// Writing the --record file as the game goes.
#include "platform/record/Recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/devices/Framebuffer.h"
#include "platform/host/OutputFile.h"
#include "platform/record/ScriptWords.h"

namespace pentoro {

namespace {

// A line of the file is broken after an Enter, or once it is this long.
constexpr int kLineLength = 72;

// A pause as <wait S> tokens: one longer than the script language's longest wait (a day) is
// written as several, so that the recording still replays.
std::string WaitTokens(double seconds) {
  constexpr double kLongestWait = 86400;
  std::string tokens;
  for (; seconds > kLongestWait; seconds -= kLongestWait) tokens += "<wait 86400>";
  return tokens + "<wait " + ShortDecimal(seconds) + ">";
}

}  // namespace

std::string Recorder::KeyToken(const std::string& text) {
  if (const ScriptKeyName* named = FindScriptKeyByText(text))
    return std::string("<") + named->name + ">";
  if (text.size() != 1) return {};
  const auto c = static_cast<unsigned char>(text[0]);
  if (c >= 1 && c <= 26) return std::string("<Ctrl+") + static_cast<char>('A' + c - 1) + ">";
  if (c > ' ' && c < 0x7F) return std::string(1, static_cast<char>(c));
  // Beyond ASCII the script reads UTF-8 and types the code page 437 byte it maps to; a byte
  // that does not come back the same has no token.
  if (c >= 0x80) {
    std::string utf8 = Cp437ToUtf8(c, false);
    if (static_cast<unsigned char>(utf8[0]) >= 0xC0) return utf8;
  }
  return {};
}

std::unique_ptr<Recorder> Recorder::Open(const std::string& path, std::string& error) {
  const int fd = OpenOutputFile(path, error);
  if (fd < 0) return nullptr;
  const bool seekable = ::lseek(fd, 0, SEEK_SET) == 0;
  return std::unique_ptr<Recorder>(new Recorder(fd, path, seekable));
}

Recorder::Recorder(int fd, std::string path, bool seekable)
    : fd_(fd), path_(std::move(path)), seekable_(seekable) {}

Recorder::~Recorder() {
  if (!finished_) CommitSegment();
  ::close(fd_);
}

void Recorder::Write(const std::string& text) {
  if (failed_ || cut_short_ || text.empty()) return;
  switch (WriteWhole(fd_, text)) {
    case WriteOutcome::kWritten:
      return;
    case WriteOutcome::kFailed:
      failed_ = true;
      std::fprintf(stderr, "pentoro: cannot write the recording %s (%s)\n", path_.c_str(),
                   std::strerror(errno));
      return;
    case WriteOutcome::kStopped:
      // The run is ending by a stop signal and nothing reads the pipe: what it took is kept.
      cut_short_ = true;
      std::fprintf(stderr, "pentoro: the recording %s is cut short (nothing read it)\n",
                   path_.c_str());
      return;
  }
}

std::string Recorder::SegmentText() const {
  std::string text = segment_breaks_line_ ? "\n" : "";
  if (!segment_faces_.empty()) {
    text += "<dice";
    for (const int face : segment_faces_) text += " " + std::to_string(face);
    text += ">";
  }
  return text + segment_input_;
}

void Recorder::WriteSegment() {
  // The segment only grows, so writing it over its older self leaves nothing stale behind.
  if (!seekable_ || failed_) return;
  if (::lseek(fd_, segment_at_, SEEK_SET) < 0) {
    seekable_ = false;
    return;
  }
  Write(SegmentText());
}

void Recorder::CommitSegment() {
  const std::string text = SegmentText();
  if (!seekable_) Write(text);
  segment_at_ += static_cast<long>(text.size());
  const std::size_t line_end = text.rfind('\n');
  line_length_ = line_end == std::string::npos ? line_length_ + static_cast<int>(text.size())
                                               : static_cast<int>(text.size() - line_end - 1);
  const bool after_enter = segment_input_.ends_with("<Enter>");
  segment_breaks_line_ = after_enter || line_length_ >= kLineLength;
  segment_faces_.clear();
  segment_input_.clear();
}

void Recorder::Input(const std::string& token, double seconds) {
  if (finished_) return;
  CommitSegment();
  const double gap = seconds - last_input_seconds_;
  if (gap >= kMinWaitSeconds) segment_input_ = WaitTokens(gap);
  segment_input_ += token;
  last_input_seconds_ = seconds;
  WriteSegment();
}

void Recorder::Key(const KeyEvent& key, double seconds) {
  const std::string token = KeyToken(key.text);
  if (token.empty()) return;
  std::string toggles;
  const int locks = key.flags & (keyflag::kCapsLock | keyflag::kNumLock);
  if ((locks ^ locks_) & keyflag::kCapsLock) toggles += "<CapsLock>";
  if ((locks ^ locks_) & keyflag::kNumLock) toggles += "<NumLock>";
  locks_ = locks;
  Input(toggles + token, seconds);
}

void Recorder::Click(int x, int y, double seconds) {
  x = std::clamp(x, 0, 639);
  y = std::clamp(y, 0, 349);
  Input("<click " + std::to_string(x) + " " + std::to_string(y) + ">", seconds);
}

void Recorder::FaceDrawn(int face) {
  if (finished_ || face < 1 || face > 6) return;
  segment_faces_.push_back(face);
  WriteSegment();
}

void Recorder::Finish(double seconds) {
  if (finished_) return;
  CommitSegment();
  std::string tail;
  if (seconds - last_input_seconds_ >= kMinWaitSeconds)
    tail = WaitTokens(seconds - last_input_seconds_);
  if (seekable_ && ::lseek(fd_, segment_at_, SEEK_SET) < 0) seekable_ = false;
  Write(tail + "\n");
  finished_ = true;
}

}  // namespace pentoro
