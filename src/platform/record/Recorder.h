// The --record file: what the player typed and clicked, the waits between, and the faces the
// game drew, written in the headless script language so that `pentoro --headless --script
// FILE` plays the same game again (the window's clock is real, so a seed alone could not).
//
// The file is a run of segments, one per input: `<dice F...><wait S><CapsLock>KEY`, where S is
// the time since the input before and F are the faces drawn from this input until the next
// one. The faces come first so that a replay has them queued before the command draws them,
// even when the player typed ahead of the game; they are only known once the next input
// comes, so the segment of the latest input is rewritten in place as faces are drawn (or, on
// a file that cannot seek, written when the next input comes). Every write is flushed: a
// crash leaves the game up to that moment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devices/Keys.h"

namespace pentoro {

class Recorder {
 public:
  // Gaps between inputs shorter than this are not written as waits.
  static constexpr double kMinWaitSeconds = 0.01;

  // nullptr, and a one-line reason in `error`, when `path` cannot be written.
  static std::unique_ptr<Recorder> Open(const std::string& path, std::string& error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Inputs at `seconds` since the run started: a key that reached the game (a key read, a
  // trap or the command interpreter) and a mouse button pressed at a pixel of the mode.
  void Key(const KeyEvent& key, double seconds);
  void Click(int x, int y, double seconds);
  // A face the game drew (1..6).
  void FaceDrawn(int face);
  // Ends the recording with the wait since the last input; nothing is recorded after it.
  void Finish(double seconds);
  // Whether some of the recording could not be written (said on standard error when it was).
  // A recording cut short by a stop signal while nothing read its pipe has not failed: the
  // run ends as a stop signal ends it.
  bool Failed() const { return failed_; }

  // The script token that types `text` ("" when the language has none, such as Alt with a
  // letter): printable characters as themselves (code page 437 as UTF-8), <lt>, <Space>,
  // <Enter>, <Esc>, <Bksp>, <Tab>, <Ctrl+X>, the named extended keys and <Alt+Space>.
  static std::string KeyToken(const std::string& text);

 private:
  Recorder(int fd, std::string path, bool seekable);
  void Input(const std::string& token, double seconds);
  std::string SegmentText() const;
  void WriteSegment();
  void CommitSegment();
  void Write(const std::string& text);

  int fd_;
  std::string path_;
  bool seekable_;
  bool failed_ = false;
  bool cut_short_ = false;  // a stop signal came while the file took nothing more
  bool finished_ = false;
  long segment_at_ = 0;  // file offset of the latest segment
  // The latest segment: whether it starts a line, the faces drawn since its input, and its
  // wait, lock toggles and input token.
  bool segment_breaks_line_ = false;
  std::vector<int> segment_faces_;
  std::string segment_input_;
  double last_input_seconds_ = 0;
  int locks_ = 0;        // Caps Lock and Num Lock bits as the replay will have them
  int line_length_ = 0;  // bytes on the file's last line, before the latest segment
};

}  // namespace pentoro
