// The 64-bit random source and the mixing of the clock into its state.
#include "platform/devices/Random.h"

#include <bit>

namespace pentoro {

namespace {

// splitmix64: spreads any 64-bit value over the whole word, so that close seeds and close
// clock readings still give unrelated generator states.
std::uint64_t SplitMix64(std::uint64_t& x) {
  x += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = x;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
  for (std::uint64_t& word : s_) word = SplitMix64(seed);
}

void Random::Reseed(double clock_seconds) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(clock_seconds);
  s_[0] ^= SplitMix64(bits);
  // xoshiro must never reach the all-zero state, from which it only ever returns zeros.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) Seed(bits);
  NextBits();
}

// xoshiro256**
std::uint64_t Random::NextBits() {
  const std::uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = std::rotl(s_[3], 45);
  return result;
}

double Random::Next() {
  // The top 53 bits fill a double's mantissa exactly, so the largest value is 1 - 2^-53.
  return static_cast<double>(NextBits() >> 11) * 0x1.0p-53;
}

}  // namespace pentoro
