// The five-of-a-kind banner: two lines of the word flashing across text row 2 for three
// seconds, then the bonus for a further five of a kind.
#include "game/Game.h"

namespace pentoro {

namespace {

const text kBannerLineA =
    "PENTORO         PENTORO         PENTORO         PENTORO         PENTORO        ";
const text kBannerLineB =
    "        PENTORO         PENTORO        PENTORO         PENTORO          PENTORO ";

}  // namespace

void Game::ShowBanner() {
  if (s_.Restoring == 1 || s_.UndoStage == 1) return;
  s_.BannerUp = 1;
  const double start = pc_.Timer();
  while (ElapsedSince(start) < 3) {
    if (s_.SoundOn == 1) pc_.Sound(1000, 1);
    pc_.Locate(2, 1);
    SetTextColor(15);
    pc_.Print(kBannerLineA, true);
    pc_.Locate(2, 1);
    Pause(0.1);
    SetTextColor(4);
    pc_.Print(kBannerLineB, true);
    if (s_.SoundOn == 1) pc_.Sound(300, 1);
    pc_.Locate(2, 1);
    Pause(0.1);
  }
  SetTextColor(2);
  ClearMessageField();
  if (RowValue(card::Pentoro) == 50 && !RowEmpty(card::Pentoro))
    s_.TurnCard[card::BonusPentoro] = NumberText(RowValue(card::BonusPentoro) + 100);
  s_.BannerUp = 0;
}

}  // namespace pentoro
