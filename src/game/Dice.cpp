// The five dice: faces, throws and the marks that set dice aside for the next roll. A marked
// die gets its next face at once, hidden, so unmarking can put the old face back.
#include <cmath>

#include "game/Game.h"

namespace pentoro {

void Game::DrawFace() {
  pc_.Randomize();
  const double r = pc_.Rnd();
  const int face = pc_.ThrownFace(static_cast<int>(std::floor(r * 6)) + 1);
  s_.DieValue[static_cast<std::size_t>(s_.DieIndex)] = static_cast<integer>(face);
}

void Game::ThrowAll() {
  for (s_.DieIndex = 1; s_.DieIndex <= 5; ++s_.DieIndex) {
    const auto i = static_cast<std::size_t>(s_.DieIndex);
    s_.UndoDice[i] = s_.DieValue[i];
    DrawFace();
  }
}

void Game::ClearMarks() {
  for (s_.DieIndex = 1; s_.DieIndex <= 5; ++s_.DieIndex)
    s_.DiscardMark[static_cast<std::size_t>(s_.DieIndex)] = 0;
}

void Game::ToggleMark(int n) {
  const auto i = static_cast<std::size_t>(n);
  s_.DiscardMark[0] = 1;
  if (s_.DiscardMark[i] == 1 && s_.PcPlaying != 1) {
    s_.DieValue[i] = s_.ShownValue[i];
    s_.DieX = static_cast<single>(n * 100);
    DrawDie();
    s_.DiscardMark[i] = 0;
    s_.DiscardMark[0] = 0;
    for (std::size_t k = 1; k <= 5; ++k)
      if (s_.DiscardMark[k] == 1) s_.DiscardMark[0] = 1;
  } else {
    s_.ShownValue[i] = s_.DieValue[i];
    s_.DieIndex = static_cast<integer>(n);
    s_.DiscardMark[i] = 1;
    DrawFace();
    s_.DieX = static_cast<single>(n * 100);
    DrawDieBlank();
  }
}

}  // namespace pentoro
