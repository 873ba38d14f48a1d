// How a run ends: thrown through the game's routines (exit through the game, window closed,
// headless idle or time limit, a stop signal); main catches it, writes the outputs and returns
// `status`.
#pragma once

namespace pentoro {

struct RunEnd {
  int status = 0;
};

}  // namespace pentoro
