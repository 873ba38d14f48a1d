// The dice as the advisor sees them: unordered. Five dice show one of 252 multisets of faces;
// the dice a player keeps before a roll are one of the 462 multisets of zero to five faces.
// Every table here is built once and shared read-only (by every solver thread too).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pentoro::advisor {

// How many dice show each face: counts[1..6], counts[0] unused.
using FaceCounts = std::array<std::uint8_t, 7>;

inline constexpr int kRolls = 252;  // multisets of five dice
inline constexpr int kKeeps = 462;  // multisets of zero to five dice

class DiceSets {
 public:
  static const DiceSets& Get();

  // Keeps are numbered so that the five-dice multisets come first (keep index == roll index
  // for them), then those of four, three, two, one and zero dice; a keep of n dice is thrown up
  // to five by rolling 5 - n.
  const FaceCounts& Counts(int keep) const { return counts_[static_cast<std::size_t>(keep)]; }
  int Size(int keep) const { return size_[static_cast<std::size_t>(keep)]; }
  // The keep with one more die showing `face` (keeps of fewer than five dice only).
  int Child(int keep, int face) const {
    return child_[static_cast<std::size_t>(keep)][static_cast<std::size_t>(face - 1)];
  }
  // The distinct keeps with one die fewer (keeps of at least one die).
  std::span<const std::int16_t> Parents(int keep) const {
    const auto k = static_cast<std::size_t>(keep);
    return {parents_[k].data(), parent_count_[k]};
  }
  // Chance of rolling roll `r` with all five dice.
  double Probability(int r) const { return probability_[static_cast<std::size_t>(r)]; }
  // The keep with these counts (their total 0..5).
  int Index(const FaceCounts& counts) const;
  // The first keep of each size, and one past the last.
  int FirstOfSize(int size) const { return first_of_size_[static_cast<std::size_t>(size)]; }
  int EndOfSize(int size) const {
    return size == 5 ? kRolls : first_of_size_[static_cast<std::size_t>(size + 1)];
  }
  // The empty keep (all five dice thrown).
  int Empty() const { return kKeeps - 1; }

 private:
  DiceSets();

  std::array<FaceCounts, kKeeps> counts_{};
  std::array<std::uint8_t, kKeeps> size_{};
  std::array<std::array<std::int16_t, 6>, kKeeps> child_{};
  std::array<std::array<std::int16_t, 6>, kKeeps> parents_{};
  std::array<std::uint8_t, kKeeps> parent_count_{};
  std::array<double, kRolls> probability_{};
  std::array<int, 7> first_of_size_{};
  std::vector<std::int16_t> index_;  // by the counts read as a number in base 6
};

// The counts of five faces 1..6.
FaceCounts CountFaces(const std::array<int, 5>& faces);
int Sum(const FaceCounts& counts);
// The face all five dice show, or 0.
int FiveAlikeFace(const FaceCounts& counts);

}  // namespace pentoro::advisor
