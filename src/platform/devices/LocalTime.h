// The local time of day of a real clock, for the back ends that run in real time.
#pragma once

#include <chrono>

namespace pentoro {

// Seconds since local midnight at `now`, with the fraction of the second.
double LocalTimeOfDay(std::chrono::system_clock::time_point now);

}  // namespace pentoro
