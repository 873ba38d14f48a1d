// pentoro --analyse FILE: replays a --record file headless and judges every decision of the
// human players against the advisor's best option.
#pragma once

#include "cli/AdvisorCommands.h"

namespace pentoro {

// Prints the report on standard output; the exit status (2 for a file that cannot be read or
// is no script, 5 when the replay diverges from the recording).
int AnalyseRecording(const AdvisorFlags& flags);

}  // namespace pentoro
