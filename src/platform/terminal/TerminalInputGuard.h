// What the terminal sends, made safe for libtermkey before it sees it. libtermkey reads a
// control sequence (ESC [ or the byte 0x9B, then parameter bytes, up to the first byte from
// 0x40 to 0x7F) into a table by its final byte without checking its other bytes: a private
// marker or an intermediate byte before certain final bytes (ESC [ * A, ESC [ < P) reads far
// outside that table, more than 16 parameters write past its array of them, and CSI u or
// CSI 27 ~ without their parameters read ones never set. So every such sequence is held back
// until it is whole, and only those of the shapes libtermkey handles soundly are passed on;
// the others are dropped whole. The game needs only plain ones: keys, SGR mouse reports
// (ESC [ < ... M or m), the device attributes (ESC [ ? ... c) and the cell size (ESC [ 6 ; h ;
// w t). One shape is held a byte longer than the grammar says: CSI [ and a letter, the Linux
// console's F1 to F5, goes out whole, so that libtermkey reads it alike however it arrives;
// CSI [ without a letter after it is dropped.
//
// The guard follows the bytes as they go out, not libtermkey's idea of where keys begin: every
// place a sequence could start is checked, so libtermkey finds no other sequence than those
// passed, wherever it takes a key to begin.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pentoro {

class TerminalInputGuard {
 public:
  // Longer unfinished sequences are given up at once.
  static constexpr std::size_t kMaxSequence = 256;

  // Appends to `out` what of `bytes` libtermkey may be given now; the start of a sequence that
  // is not finished yet (an Escape alone, or a sequence without its final byte) is held back.
  void Feed(std::string_view bytes, std::string& out);
  bool Holding() const { return !held_.empty(); }
  // The terminal has said nothing more for a while, and libtermkey is to be forced to take
  // what it has as it stands (termkey_getkey_force until it has nothing left). The introducer
  // of the held sequence, or the Escape held alone, is appended to `intro`, to be given to
  // libtermkey before it is forced (it makes them Alt+[ or Escape); the bytes held after it
  // are returned, to be fed anew once it has been forced.
  std::string GiveUp(std::string& intro);

  // Whether a whole sequence, introducer (ESC [, [ after an Escape already given out, or
  // 0x9B) of `intro_length` bytes, parameters and final byte, is one libtermkey takes soundly.
  static bool Acceptable(std::string_view sequence, std::size_t intro_length);

 private:
  void Take(unsigned char byte, std::string& out);
  void Give(std::string_view bytes, std::string& out);

  std::string held_;
  std::size_t intro_length_ = 0;  // of held_; 0 while held_ is an Escape alone
  bool after_escape_ = false;     // the last byte given out is ESC
};

}  // namespace pentoro
