/*
 * Compares each clock reading with the last due one to throttle refreshes.
 */
#include "app/refresh_pacer.h"

namespace velmora {

TRefreshPacer::TRefreshPacer(std::chrono::milliseconds interval, TClock clock)
    : FInterval(interval), FClock(std::move(clock)) {}

bool TRefreshPacer::Due() {
  const TTime now = FClock ? FClock() : std::chrono::steady_clock::now();
  // FStarted skips the comparison until FLast holds a reading.
  if (FStarted && now - FLast < FInterval) {
    return false;
  }
  FStarted = true;
  FLast = now;
  return true;
}

} // namespace velmora
