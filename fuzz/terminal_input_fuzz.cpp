// Fuzzes the terminal's input path: bytes as a terminal (or anyone who can write to it) sends
// them, through TerminalInput (the guard, then libtermkey, then the emulated keys, mouse
// reports and answers) exactly as the terminal back end reads them. Nothing may crash, and the
// events must be ones the back end can take.
//
// Input: the bytes. The number of bytes picks the terminal type and whether the locale is
// UTF-8. They are taken three ways:
// in one read; in pieces of 1 to 8 bytes that arrive all at once (which must give the same
// events, unless a piece is U+00A0 alone); and a byte at a time, each after the wait for a longer
// sequence has run out, as over a slow link.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/terminal/TerminalInput.h"

namespace {

using pentoro::TerminalInput;
using pentoro::TerminalInputEvent;

const char* const kTerms[] = {"xterm-256color", "xterm", "screen",
                              "tmux-256color",  "linux", "vt100"};

void CheckSane(const std::vector<TerminalInputEvent>& events) {
  for (const TerminalInputEvent& e : events) {
    switch (e.kind) {
      case TerminalInputEvent::Kind::kKey:
        FUZZ_CHECK(!e.key.text.empty());
        FUZZ_CHECK(e.key.scan >= 0 && e.key.scan < 256);
        break;
      case TerminalInputEvent::Kind::kPointer:
        FUZZ_CHECK(e.column >= -1 && e.row >= -1);
        FUZZ_CHECK(e.button >= 0 && e.button <= 2);
        break;
      case TerminalInputEvent::Kind::kCellSize:
        FUZZ_CHECK(e.cell_width_px > 0 && e.cell_width_px <= TerminalInput::kMaxCellPixels);
        FUZZ_CHECK(e.cell_height_px > 0 && e.cell_height_px <= TerminalInput::kMaxCellPixels);
        break;
      case TerminalInputEvent::Kind::kAttributes:
        break;
    }
  }
}

// Takes what is left once the terminal has said nothing more for long enough.
void Drain(TerminalInput& input, double& now, std::vector<TerminalInputEvent>& events) {
  for (int i = 0; i < 1000 && input.WaitEndsAt() >= 0; ++i) {
    now = input.WaitEndsAt();
    input.Take(now, events);
  }
  FUZZ_CHECK(input.WaitEndsAt() < 0);
}

bool Same(const std::vector<TerminalInputEvent>& a, const std::vector<TerminalInputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TerminalInputEvent &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.key.text != y.key.text || x.key.scan != y.key.scan ||
        x.key.flags != y.key.flags || x.column != y.column || x.row != y.row ||
        x.action != y.action || x.button != y.button || x.sixel != y.sixel ||
        x.cell_width_px != y.cell_width_px || x.cell_height_px != y.cell_height_px)
      return false;
  }
  return true;
}

// The events, for the report of a difference.
void Print(const char* what, const std::vector<TerminalInputEvent>& events) {
  std::fprintf(stderr, "%s:", what);
  for (const TerminalInputEvent& e : events) {
    std::fprintf(stderr, " [%d", static_cast<int>(e.kind));
    for (const char c : e.key.text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, " scan %d flags %d at %d,%d action %d button %d]", e.key.scan, e.key.flags,
                 e.column, e.row, static_cast<int>(e.action), e.button);
  }
  std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kTermCount = sizeof kTerms / sizeof kTerms[0];
  const char* term = kTerms[size % kTermCount];
  const bool utf8 = (size / kTermCount) % 2 == 0;

  std::vector<TerminalInputEvent> whole;
  {
    TerminalInput input(term, utf8);
    FUZZ_CHECK(input.Usable());
    double now = 0;
    input.Feed(bytes);
    input.Take(now, whole);
    Drain(input, now, whole);
  }
  CheckSane(whole);

  // U+00A0 alone in a read is Alt+Space: there where the reads end matters.
  constexpr std::string_view kLoneNoBreakSpace = "\xc2\xa0";
  bool lone_no_break_space = utf8 && bytes == kLoneNoBreakSpace;
  std::vector<TerminalInputEvent> pieces;
  {
    TerminalInput input(term, utf8);
    double now = 0;
    for (std::size_t at = 0; at < size;) {
      const std::size_t length = 1 + (data[at] + at) % 8;
      input.Feed(bytes.substr(at, length));
      lone_no_break_space |= utf8 && bytes.substr(at, length) == kLoneNoBreakSpace;
      input.Take(now, pieces);
      at += length;
    }
    Drain(input, now, pieces);
  }
  if (!lone_no_break_space && !Same(whole, pieces)) {
    Print("whole", whole);
    Print("in pieces", pieces);
    FUZZ_CHECK(Same(whole, pieces));
  }

  std::vector<TerminalInputEvent> slow;
  {
    TerminalInput input(term, utf8);
    double now = 0;
    for (std::size_t at = 0; at < size; ++at) {
      input.Feed(bytes.substr(at, 1));
      input.Take(now, slow);
      now += TerminalInput::kEscapeWaitSeconds * 1.5;
      input.Take(now, slow);
    }
    Drain(input, now, slow);
  }
  CheckSane(slow);
  return 0;
}
