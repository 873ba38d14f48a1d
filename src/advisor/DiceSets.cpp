// The 252 multisets of five dice, the keeps, and the chances of each roll.
#include "advisor/DiceSets.h"

#include <algorithm>

namespace pentoro::advisor {

namespace {

int Key(const FaceCounts& c) {
  int key = 0;
  for (int f = 6; f >= 1; --f) key = key * 6 + c[static_cast<std::size_t>(f)];
  return key;
}

}  // namespace

const DiceSets& DiceSets::Get() {
  static const DiceSets sets;
  return sets;
}

DiceSets::DiceSets() : index_(46656, -1) {
  // Every multiset, five dice first, in a fixed order within each size.
  int next = 0;
  for (int size = 5; size >= 0; --size) {
    first_of_size_[static_cast<std::size_t>(size)] = next;
    FaceCounts c{};
    // Counts of faces 1..6 with the given total, in lexicographic order.
    auto fill = [&](auto&& self, int face, int left) -> void {
      if (face == 6) {
        c[6] = static_cast<std::uint8_t>(left);
        const auto i = static_cast<std::size_t>(next++);
        counts_[i] = c;
        size_[i] = static_cast<std::uint8_t>(size);
        index_[static_cast<std::size_t>(Key(c))] = static_cast<std::int16_t>(i);
        return;
      }
      for (int n = left; n >= 0; --n) {
        c[static_cast<std::size_t>(face)] = static_cast<std::uint8_t>(n);
        self(self, face + 1, left - n);
      }
    };
    fill(fill, 1, size);
  }
  first_of_size_[6] = kKeeps;

  for (int k = 0; k < kKeeps; ++k) {
    const FaceCounts& c = counts_[static_cast<std::size_t>(k)];
    for (int f = 1; f <= 6; ++f) {
      FaceCounts more = c;
      if (size_[static_cast<std::size_t>(k)] < 5) {
        ++more[static_cast<std::size_t>(f)];
        child_[static_cast<std::size_t>(k)][static_cast<std::size_t>(f - 1)] =
            index_[static_cast<std::size_t>(Key(more))];
      }
      if (c[static_cast<std::size_t>(f)] > 0) {
        FaceCounts less = c;
        --less[static_cast<std::size_t>(f)];
        const auto ki = static_cast<std::size_t>(k);
        parents_[ki][parent_count_[ki]++] = index_[static_cast<std::size_t>(Key(less))];
      }
    }
  }

  constexpr int kFactorial[] = {1, 1, 2, 6, 24, 120};
  for (int r = 0; r < kRolls; ++r) {
    int ways = 120;
    for (int f = 1; f <= 6; ++f)
      ways /= kFactorial[counts_[static_cast<std::size_t>(r)][static_cast<std::size_t>(f)]];
    probability_[static_cast<std::size_t>(r)] = ways / 7776.0;
  }
}

int DiceSets::Index(const FaceCounts& counts) const {
  return index_[static_cast<std::size_t>(Key(counts))];
}

FaceCounts CountFaces(const std::array<int, 5>& faces) {
  FaceCounts c{};
  for (const int f : faces) ++c[static_cast<std::size_t>(std::clamp(f, 1, 6))];
  return c;
}

int Sum(const FaceCounts& counts) {
  int sum = 0;
  for (int f = 1; f <= 6; ++f) sum += f * counts[static_cast<std::size_t>(f)];
  return sum;
}

int FiveAlikeFace(const FaceCounts& counts) {
  for (int f = 1; f <= 6; ++f)
    if (counts[static_cast<std::size_t>(f)] == 5) return f;
  return 0;
}

}  // namespace pentoro::advisor
