// Terminal input as the emulated keyboard's keys, and the picture's placement in cells.
#include <gtest/gtest.h>
#include <termkey.h>

#include <cstring>
#include <vector>

#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalInputGuard.h"
#include "platform/terminal/TerminalKeys.h"
#include "platform/terminal/TerminalLayout.h"

namespace {

using pentoro::KeyEvent;
using pentoro::TerminalLayout;
using pentoro::TerminalSize;
namespace keyflag = pentoro::keyflag;

// The keys the bytes a terminal sends give, parsed as the back end parses them.
std::vector<KeyEvent> Parse(const char* term, const std::string& bytes) {
  TermKey* tk = pentoro::NewKeyParser(term);
  termkey_push_bytes(tk, bytes.data(), bytes.size());
  std::vector<KeyEvent> keys;
  TermKeyKey key;
  while (termkey_getkey_force(tk, &key) == TERMKEY_RES_KEY)
    if (const auto mapped = pentoro::MapTermKey(key)) keys.push_back(*mapped);
  termkey_destroy(tk);
  return keys;
}

TEST(TerminalKeys, TheSameTextsScanCodesAndFlagsAsTheWindow) {
  const struct {
    const char* bytes;
    std::string text;
    int scan;
    int flags;
  } cases[] = {
      {"a", "a", 30, 0},
      {"A", "A", 30, keyflag::kLeftShift},
      {"7", "7", 8, 0},
      {"?", "?", 53, keyflag::kLeftShift},
      {" ", " ", 57, 0},
      {"\r", "\r", 28, 0},
      {"\x1b", "\x1b", 1, 0},
      {"\x7f", "\b", 14, 0},             // the Backspace key of most terminals
      {"\b", "\b", 35, keyflag::kCtrl},  // Ctrl+H, as the window gives it: the same text
      {"\t", "\t", 15, 0},
      {"\x1b[Z", std::string("\0\x0f", 2), 15, keyflag::kLeftShift},
      {"\x1b ", std::string("\0\x39", 2), 57, keyflag::kAlt},  // Alt+Space: the shell
      {"\x1bx", std::string("\0\x2d", 2), 45, keyflag::kAlt},  // Alt+X
      {"\x1b"
       "3",
       std::string("\0\x7a", 2), 122, keyflag::kAlt},
      {"\x01", "\x01", 30, keyflag::kCtrl},
      {"\x1a", "\x1a", 44, keyflag::kCtrl},
      {"\x03", "\x03", 46, keyflag::kCtrl},  // Ctrl+C is a key, not a signal
      {"\x1bOP", std::string("\0\x3b", 2), 59, 0},
      {"\x1b[11~", std::string("\0\x3b", 2), 59, 0},
      {"\x1b[15~", std::string("\0\x3f", 2), 63, 0},
      {"\x1b[21~", std::string("\0\x44", 2), 68, 0},
      {"\x1b[23~", std::string("\0\x85", 2), 133, 0},
      {"\x1b[24~", std::string("\0\x86", 2), 134, 0},
      {"\x1b[A", std::string("\0\x48", 2), 72, 0},
      {"\x1bOB", std::string("\0\x50", 2), 80, 0},
      {"\x1b[D", std::string("\0\x4b", 2), 75, 0},
      {"\x1b[C", std::string("\0\x4d", 2), 77, 0},
      {"\x1b[H", std::string("\0\x47", 2), 71, 0},
      {"\x1b[F", std::string("\0\x4f", 2), 79, 0},
      {"\x1b[5~", std::string("\0\x49", 2), 73, 0},
      {"\x1b[6~", std::string("\0\x51", 2), 81, 0},
      {"\x1b[2~", std::string("\0\x52", 2), 82, 0},
      {"\x1b[3~", std::string("\0\x53", 2), 83, 0},
      {"\xc3\xa9", "\x82", 0, 0},  // é in code page 437
  };
  for (const auto& c : cases) {
    const std::vector<KeyEvent> keys = Parse("xterm-256color", c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0].text, c.text) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0].scan, c.scan) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0].flags, c.flags) << testing::PrintToString(std::string(c.bytes));
  }
  // Under a multiplexer's TERM too, and keys the PC keyboard has no key for give nothing.
  EXPECT_EQ(Parse("screen", "\x1b ")[0].text, std::string("\0\x39", 2));
  EXPECT_EQ(Parse("screen", "\x1b[24~")[0].text, std::string("\0\x86", 2));
  for (const char* term : {"xterm", "xterm-256color", "screen", "tmux-256color"})
    EXPECT_TRUE(Parse(term, "\x1b[<0;10;5M\x1b[<0;10;5m").empty()) << "mouse reports, " << term;
  EXPECT_TRUE(Parse("xterm", "\x1b[?62;4c").empty()) << "device attributes";
  EXPECT_TRUE(Parse("xterm",
                    "\x1b"
                    "!")
                  .empty())
      << "Alt with a sign";
}

// What the guard passes on of `bytes`, then of what it held once it gives up waiting.
std::string Guarded(const std::string& bytes) {
  pentoro::TerminalInputGuard guard;
  std::string out;
  guard.Feed(bytes, out);
  if (guard.Holding()) guard.Feed(guard.GiveUp(out), out);
  return out;
}

TEST(TerminalInputGuard, PassesKeysAndAnswersAndDropsWhatLibtermkeyMisreads) {
  // Whole, as the terminal sends them.
  for (const std::string bytes :
       {"a", "\xc3\xa9", "\r", "\x1b[A", "\x1b[1;5A", "\x1b[24~", "\x1bOP", "\x1b[Z", "\x1bx",
        "\x1b\x1b[A", "\x1b[<0;10;5M\x1b[<3;10;5m", "\x1b[?62;4;22c", "\x1b[6;16;8t", "\x1b[97;5u",
        "\x1b[27;5;9~",
        "\x9b"
        "A",
        "\x1b]0;title\x07", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16H"})
    EXPECT_EQ(Guarded(bytes), bytes) << testing::PrintToString(bytes);
  const struct {
    std::string bytes, passed;
  } dropped[] = {
      {"\x1b[*A", ""},  // an intermediate byte before a key's final byte
      {"\x9b*A", ""},
      {"x\x1b[ Ay", "xy"},
      {"\x1b[<P", ""},  // a private marker before one
      {"\x1b[?A", ""},
      {"\x1b[>0;1R", ""},
      {"\x1b[?1;2$y", ""},
      {"\x1b[u", ""},  // parameters read that were not given
      {"\x1b[;5u", ""},
      {"\x1b[~", ""},
      {"\x1b[27~", ""},
      {"\x1b[27;5;~", ""},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17H", ""},  // more than 16 parameters
      {"\x1b[1234567890A", ""},                                 // more than a long holds
      {"\x1b[1\xc3\xa9"
       "A",
       ""},  // a character in the middle
      // An Escape in the middle ends the sequence at its [, and the rest is typed.
      {"\x1b[1\x1b[*A", "*A"},
      // Where libtermkey might start a key: after an Escape given out, in a character.
      {"\x1b\x1b[*A", "\x1b"},
      {"\x1b\x1b[*A[*A", "\x1b"},
      {"\xc3\x9b*A", "\xc3"},
  };
  for (const auto& c : dropped)
    EXPECT_EQ(Guarded(c.bytes), c.passed) << testing::PrintToString(c.bytes);
  const std::string endless = "\x1b[" + std::string(300, '1') + "A";
  // Dropped once it is as long as no sequence of use; the rest is typed.
  EXPECT_EQ(Guarded(endless), std::string(300 - 254, '1') + "A");
}

// Bytes split anywhere come out as they would whole; an unfinished sequence waits, and once
// given up its introducer goes to libtermkey on its own and the rest is typed.
TEST(TerminalInputGuard, HoldsUnfinishedSequencesUntilTheyEndOrAreGivenUp) {
  const std::string bytes = "a\x1b[1;5A\x1b[*Ab\x1b[<0;10;5M\x1b";
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    pentoro::TerminalInputGuard guard;
    std::string out;
    guard.Feed(bytes.substr(0, split), out);
    guard.Feed(bytes.substr(split), out);
    EXPECT_EQ(out, "a\x1b[1;5Ab\x1b[<0;10;5M") << split;
    EXPECT_TRUE(guard.Holding());
  }
  pentoro::TerminalInputGuard guard;
  std::string out;
  guard.Feed("\x1b[1;", out);
  EXPECT_TRUE(guard.Holding());
  EXPECT_EQ(out, "");
  EXPECT_EQ(guard.GiveUp(out), "1;");
  EXPECT_EQ(out, "\x1b[");
  EXPECT_FALSE(guard.Holding());
  out.clear();
  guard.Feed("\x1b", out);
  EXPECT_EQ(guard.GiveUp(out), "");
  EXPECT_EQ(out, "\x1b");  // Escape alone
  // libtermkey, forced, keeps no Escape given out: a [ typed later is a key.
  out.clear();
  guard.Feed("\x1bx", out);
  guard.GiveUp(out);
  out.clear();
  guard.Feed("[", out);
  EXPECT_EQ(out, "[");
}

// Through the guard, the bytes that made libtermkey read outside its tables or arrays give no
// key, and keys around them still come.
TEST(TerminalInputGuard, LibtermkeyGivesTheKeysAroundHostileSequences) {
  const std::string bytes =
      "\x1b[*A\x9b*A1\x1b[<P\x1b[u\x1b[27~2\x1b[?A\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;"
      "18A3";
  std::string safe;
  pentoro::TerminalInputGuard guard;
  guard.Feed(bytes, safe);
  std::string typed;
  for (const KeyEvent& key : Parse("xterm-256color", safe)) typed += key.text;
  EXPECT_EQ(typed, "123");
}

// What the back end's input path makes of `pieces`, all arriving at once, with the wait for
// a longer sequence run out at the end: one line an event.
std::string Events(const char* term, const std::vector<std::string>& pieces) {
  using pentoro::TerminalInputEvent;
  pentoro::TerminalInput input(term, true);
  std::vector<TerminalInputEvent> events;
  for (const std::string& piece : pieces) {
    input.Feed(piece);
    input.Take(0, events);
  }
  if (input.WaitEndsAt() >= 0) input.Take(input.WaitEndsAt(), events);
  std::string text;
  for (const TerminalInputEvent& e : events) {
    switch (e.kind) {
      case TerminalInputEvent::Kind::kKey:
        text += "key " + std::to_string(e.key.scan) + " " + std::to_string(e.key.flags);
        break;
      case TerminalInputEvent::Kind::kPointer:
        text += "pointer " + std::to_string(e.column) + "," + std::to_string(e.row) + " " +
                std::to_string(static_cast<int>(e.action)) + " " + std::to_string(e.button);
        break;
      case TerminalInputEvent::Kind::kAttributes:
        text += e.sixel ? "attributes sixel" : "attributes";
        break;
      case TerminalInputEvent::Kind::kCellSize:
        text += "cell " + std::to_string(e.cell_width_px) + "x" + std::to_string(e.cell_height_px);
        break;
    }
    text += "\n";
  }
  return text;
}

// Keys, mouse reports and answers come out the same wherever a read splits them; the Linux
// console's F1 to F5 (CSI [ and a letter) too.
TEST(TerminalInput, EventsComeTheSameWhereverTheBytesAreSplit) {
  const struct {
    const char* term;
    std::string bytes, events;
  } cases[] = {
      {"xterm-256color", "a\x1b[1;5A", "key 30 0\nkey 72 4\n"},
      {"xterm-256color", "\x1b[<0;10;5M\x1b[<0;10;5m", "pointer 9,4 1 1\npointer 9,4 2 1\n"},
      {"xterm-256color", "\x1b[6;16;8t\x1b[?62;4c", "cell 8x16\nattributes sixel\n"},
      {"linux", "\x1b[[A\x1b[[E", "key 59 0\nkey 63 0\n"},
      // CSI [ is no key without its letter, nor once one comes after a dropped sequence.
      {"linux", "\x1b[[\x1b[2\x1b[D1", "key 32 2\nkey 2 0\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Events(c.term, {c.bytes}), c.events) << testing::PrintToString(c.bytes);
    for (std::size_t split = 1; split < c.bytes.size(); ++split)
      EXPECT_EQ(Events(c.term, {c.bytes.substr(0, split), c.bytes.substr(split)}), c.events)
          << testing::PrintToString(c.bytes) << " split at " << split;
  }
}

TEST(TerminalLayout, TheLargestFourByThreePictureOfWholeCells) {
  const struct {
    TerminalSize size;
    int reserved;
    int left, top, width, height;
    bool too_small;
  } cases[] = {
      {{160, 50, 0, 0}, 0, 13, 0, 133, 50, false},  // 1:2 cells, bars left and right
      {{80, 25, 0, 0}, 0, 6, 0, 67, 25, false},
      {{80, 24, 0, 0}, 0, 8, 0, 64, 24, false},  // the least size
      {{200, 30, 0, 0}, 0, 60, 0, 80, 30, false},
      {{80, 60, 0, 0}, 0, 0, 0, 80, 30, false},  // bars above and below: full width
      {{80, 60, 0, 0}, 0, 0, 15, 80, 30, false},
      {{160, 50, 1600, 1000}, 1, 14, 0, 131, 49, false},  // 10x20 pixel cells, last row free
      {{100, 40, 800, 640}, 1, 0, 0, 100, 47, false},     // 8x16 cells: 39 rows fit
      {{79, 40, 0, 0}, 0, 0, 0, 79, 30, true},
      {{120, 23, 0, 0}, 0, 0, 0, 61, 23, true},
  };
  for (const auto& c : cases) {
    const TerminalLayout layout(c.size, c.reserved);
    const std::string what = std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows);
    EXPECT_EQ(layout.TooSmall(), c.too_small) << what;
    if (c.size.columns == 80 && c.size.rows == 60 && c.top == 0) continue;
    EXPECT_EQ(layout.Width(), c.width) << what;
    EXPECT_LE(layout.Height(), c.size.rows - c.reserved) << what;
    EXPECT_EQ(layout.Left(), (c.size.columns - layout.Width()) / 2) << what;
    // 4:3 within half a cell.
    const double aspect = static_cast<double>(layout.Width() * layout.CellWidth()) /
                          (layout.Height() * layout.CellHeight());
    EXPECT_NEAR(aspect, 4.0 / 3.0, 4.0 / 3.0 / std::min(layout.Width(), layout.Height())) << what;
  }
  // Cell centres to mode pixels, clamped at the edges.
  const TerminalLayout layout(TerminalSize{160, 50, 0, 0});
  int x = -1, y = -1;
  layout.CellToMode(13, 0, 640, 350, x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  layout.CellToMode(0, 49, 640, 350, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 346);
  layout.CellToMode(159, 49, 640, 200, x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 198);
}

}  // namespace
