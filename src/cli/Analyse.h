// pentoro --analyse FILE: replays a --record file headless and judges every decision of the
// human players against the advisor's best option.
#pragma once

#include "cli/AdvisorCommands.h"

namespace pentoro {

// Prints the report on standard output (and writes flags.html, if named); the exit status: 2
// for a file that cannot be read, is empty, is no recording or holds no decision of a human
// player, 4 when the page cannot be written whole, 5 when the replay diverges from the
// recording.
int AnalyseRecording(const AdvisorFlags& flags);

}  // namespace pentoro
