// The 252 multisets of five dice, the keeps, and the chances of each roll.
#include "advisor/DiceSets.h"

#include <algorithm>

namespace pentoro::advisor {

namespace {

int Key(const FaceCounts& c) {
  int key = 0;
  for (int f = 6; f >= 1; --f) key = key * 6 + c[f];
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
    FaceCounts c{};
    // Counts of faces 1..6 with the given total, in lexicographic order.
    auto fill = [&](auto&& self, int face, int left) -> void {
      if (face == 6) {
        c[6] = static_cast<std::uint8_t>(left);
        const int i = next++;
        counts_[i] = c;
        index_[static_cast<std::size_t>(Key(c))] = static_cast<std::int16_t>(i);
        return;
      }
      for (int n = left; n >= 0; --n) {
        c[face] = static_cast<std::uint8_t>(n);
        self(self, face + 1, left - n);
      }
    };
    fill(fill, 1, size);
  }

  for (int k = 0; k < kKeeps; ++k) {
    const FaceCounts& c = counts_[k];
    for (int f = 1; f <= 6; ++f) {
      // The keeps past the rolls hold fewer than five dice: they have a child for each face.
      if (k >= kRolls) {
        FaceCounts more = c;
        ++more[f];
        child_[k][f - 1] = static_cast<std::int16_t>(Index(more));
      }
      if (c[f] > 0) {
        FaceCounts less = c;
        --less[f];
        parents_[k][parent_count_[k]++] = static_cast<std::int16_t>(Index(less));
      }
    }
  }

  constexpr int kFactorial[] = {1, 1, 2, 6, 24, 120};
  for (int r = 0; r < kRolls; ++r) {
    int ways = 120;
    for (int f = 1; f <= 6; ++f) ways /= kFactorial[counts_[r][f]];
    probability_[r] = ways / 7776.0;
  }
}

int DiceSets::Index(const FaceCounts& counts) const {
  return index_[static_cast<std::size_t>(Key(counts))];
}

FaceCounts CountFaces(const std::array<int, 5>& faces) {
  FaceCounts c{};
  for (const int f : faces) ++c[std::clamp(f, 1, 6)];
  return c;
}

int Sum(const FaceCounts& counts) {
  int sum = 0;
  for (int f = 1; f <= 6; ++f) sum += f * counts[f];
  return sum;
}

int FiveAlikeFace(const FaceCounts& counts) {
  for (int f = 1; f <= 6; ++f)
    if (counts[f] == 5) return f;
  return 0;
}

}  // namespace pentoro::advisor
