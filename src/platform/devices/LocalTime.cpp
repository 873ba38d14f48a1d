// The local time of day of the real clock.
#include "platform/devices/LocalTime.h"

#include <algorithm>
#include <ctime>

namespace pentoro {

double LocalTimeOfDay(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto whole = std::chrono::system_clock::from_time_t(seconds);
  const double fraction = std::chrono::duration<double>(now - whole).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::max(0.0, fraction);
}

}  // namespace pentoro
