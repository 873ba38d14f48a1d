// The game's random source: a 64-bit generator whose state the clock can be mixed into.
#pragma once

#include <cstdint>

namespace pentoro {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0);
  void Seed(std::uint64_t seed);
  // Mixes the clock's bits into the current state (it does not replace it), so draws within
  // one clock tick still differ.
  void Reseed(double clock_seconds);
  // Uniform real in [0, 1) with 53 random bits; never 1.
  double Next();
  std::uint64_t NextBits();

 private:
  std::uint64_t s_[4];
};

}  // namespace pentoro
