// Time on the time-of-day clock: how long since a moment, across midnight, and a pause that
// lets the key traps run while it waits.
#include "game/Game.h"

namespace pentoro {

double Game::ElapsedSince(double start) {
  double elapsed = pc_.Timer() - start;
  if (elapsed < 0) elapsed += 86400;  // the clock went past midnight
  return elapsed;
}

void Game::Pause(double seconds) {
  const double start = pc_.Timer();
  s_.WaitUntil = static_cast<single>(start + seconds);
  while (ElapsedSince(start) < seconds) {
  }
}

}  // namespace pentoro
