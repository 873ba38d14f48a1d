// The dice as the board shows them: the die body, a blank face, the pips of a face, the roll
// shown and all dice blanked.
#include "game/Game.h"

namespace pentoro {

namespace {

// Draws the five dice, with DieX serving as both the left edge and, divided by 100, the index of
// the die. Callers set DieX before DrawDie or DrawDieBlank, and both go through DrawDieBody, which
// also sets DiceTopY for the pips.
struct Pip {
  int dx, dy;
};

// Pip centres from the face's top-left corner, in drawing order, for faces 1..6.
constexpr Pip kPips[7][6] = {
    {},
    {{30, 20}},
    {{20, 10}, {40, 30}},
    {{20, 10}, {40, 30}, {30, 20}},
    {{20, 10}, {40, 30}, {40, 10}, {20, 30}},
    {{20, 10}, {40, 30}, {40, 10}, {20, 30}, {30, 20}},
    {{20, 10}, {40, 30}, {40, 10}, {20, 30}, {20, 20}, {40, 20}},
};

}  // namespace

void Game::DrawDieBody() {
  s_.DiceTopY = 237;
  // ClickSounded silences one die only, as it is cleared below on every call.
  if (s_.UndoStage != 1 && s_.Restoring != 1 && s_.SoundOn == 1 && s_.ClickSounded == 0 &&
      s_.ScoreDone != 1 && s_.QuietDraw != 1)
    pc_.Sound(800, 0.15);
  s_.ClickSounded = 0;
  const double x = s_.DieX, y = s_.DiceTopY;
  // The shadow goes first; the face then leaves 8 units of it showing at the right and 5 below.
  Box(x + 8, y + 5, x + 68, y + 45, s_.DieShadowColor);
  Box(x, y, x + 60, y + 40, s_.DieFaceColor);
}

void Game::DrawDieBlank() {
  if (s_.ColorDisplay == 1) {
    s_.DieShadowColor = 7, s_.DieFaceColor = 7;
    DrawDieBody();
    // The die colours are put back because DrawDie uses whatever is set.
    s_.DieShadowColor = 8, s_.DieFaceColor = 15;
  } else {
    s_.DieShadowColor = 0, s_.DieFaceColor = 0;
    DrawDieBody();
    s_.DieShadowColor = 0, s_.DieFaceColor = 1;
  }
}

void Game::DrawDie() {
  const auto i = static_cast<std::size_t>(s_.DieX / 100);
  // With dice 2 and 4 marked, a roll draws only those two, while a redraw draws 1, 3 and 5.
  if (s_.DiscardMark[0] == 1 && s_.DiscardMark[i] == 0 && s_.Redrawing == 0) return;
  if (s_.Redrawing == 1 && s_.DiscardMark[0] == 1 && s_.DiscardMark[i] == 1) return;
  DrawDieBody();
  const int face = s_.DieValue[i];
  if (face < 1 || face > 6) return;
  for (int p = 0; p < face; ++p) {
    const float cx = s_.DieX + static_cast<single>(kPips[face][p].dx);
    // Circle and Paint bypass Box, so y is scaled here.
    const float cy =
        static_cast<float>((s_.DiceTopY + static_cast<single>(kPips[face][p].dy)) * s_.YScale);
    const int color = static_cast<int>(s_.DieShadowColor);
    pc_.Circle(cx, cy, 4, color);
    pc_.Paint(cx, cy, color, color);
  }
}

void Game::ShowRoll() {
  for (s_.DieX = 100; s_.DieX <= 500; s_.DieX = s_.DieX + 100) DrawDie();
  if (FiveAlike()) {
    s_.BannerUp = 1;
    ShowBanner();
  }
  for (s_.DieLoop = 1; s_.DieLoop <= 5; s_.DieLoop = s_.DieLoop + 1) {
    const auto i = static_cast<std::size_t>(s_.DieLoop);
    s_.ShownValue[i] = s_.DieValue[i];
  }
  // After an undo the marks stay for this one call; "q" makes the next one clear them. Clearing
  // must follow the drawing, which reads them.
  if (s_.TurnEndKey == "U" || s_.TurnEndKey == "u") {
    s_.TurnEndKey = "q";
  } else {
    s_.DiscardMark[0] = 0;
    ClearMarks();
  }
}

void Game::BlankAllDice() {
  for (s_.DieX = 100; s_.DieX <= 500; s_.DieX = s_.DieX + 100) DrawDieBlank();
}

}  // namespace pentoro
