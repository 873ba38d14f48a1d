// The dice as the advisor sees them: unordered. Five dice show one of 252 multisets of faces;
// the dice a player keeps before a roll are one of the 462 multisets of zero to five faces.
// Every table here is built once and shared read-only (by every solver thread too).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace pentoro::advisor {

inline constexpr int kRolls = 252;  // multisets of five dice
inline constexpr int kKeeps = 462;  // multisets of zero to five dice

// A fixed-size array read by any integer or enumerator (a roll, a keep, a face, a box), so that
// an index needs no cast where it is used. Like std::array it does not check the index.
template <typename T, std::size_t N>
struct Indexed : std::array<T, N> {
  template <typename I>
  requires std::is_integral_v<I> || std::is_enum_v<I>
  constexpr T& operator[](I i) { return std::array<T, N>::operator[](static_cast<std::size_t>(i)); }
  template <typename I>
  requires std::is_integral_v<I> || std::is_enum_v<I>
  constexpr const T& operator[](I i) const {
    return std::array<T, N>::operator[](static_cast<std::size_t>(i));
  }
};
template <typename T>
using PerRoll = Indexed<T, kRolls>;  // by roll
template <typename T>
using PerKeep = Indexed<T, kKeeps>;  // by keep

// How many dice show each face: counts[1..6], counts[0] unused.
using FaceCounts = Indexed<std::uint8_t, 7>;

class DiceSets {
 public:
  static const DiceSets& Get();

  // Keeps are numbered so that the five-dice multisets come first (keep index == roll index
  // for them), then those of four, three, two, one and zero dice; a keep of n dice is thrown up
  // to five by rolling 5 - n.
  const FaceCounts& Counts(int keep) const { return counts_[keep]; }
  // The keep with one more die showing `face` (keeps of fewer than five dice only).
  int Child(int keep, int face) const { return child_[keep][face - 1]; }
  // The distinct keeps with one die fewer (keeps of at least one die).
  std::span<const std::int16_t> Parents(int keep) const {
    return {parents_[keep].data(), parent_count_[keep]};
  }
  // Chance of rolling roll `r` with all five dice.
  double Probability(int r) const { return probability_[r]; }
  // The keep with these counts (their total 0..5).
  int Index(const FaceCounts& counts) const;
  // The empty keep (all five dice thrown).
  int Empty() const { return kKeeps - 1; }

 private:
  DiceSets();

  PerKeep<FaceCounts> counts_{};
  PerKeep<Indexed<std::int16_t, 6>> child_{};  // by keep and face - 1
  PerKeep<std::array<std::int16_t, 6>> parents_{};
  PerKeep<std::uint8_t> parent_count_{};
  PerRoll<double> probability_{};
  std::vector<std::int16_t> index_;  // by the counts read as a number in base 6
};

// The counts of five faces 1..6.
FaceCounts CountFaces(const std::array<int, 5>& faces);
int Sum(const FaceCounts& counts);
// The face all five dice show, or 0.
int FiveAlikeFace(const FaceCounts& counts);

}  // namespace pentoro::advisor
