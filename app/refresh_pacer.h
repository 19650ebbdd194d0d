#pragma once
// Paces the refreshes of a long loop: a loop that runs through a contact in microseconds
// shows its progress and lets its window handle events about twenty times a second, not
// after every contact, where painting would cost more than the work.

#include <chrono>
#include <functional>

namespace velmora {

class TRefreshPacer {
public:
  using TTime = std::chrono::steady_clock::time_point;
  using TClock = std::function<TTime()>;

  static constexpr std::chrono::milliseconds kWindowInterval{50};

  // clock: the steady clock when none is given (tests pass their own).
  explicit TRefreshPacer(std::chrono::milliseconds interval = kWindowInterval,
                         TClock clock = nullptr);

  // True at the first call, then once interval has passed since the last true.
  bool Due();

private:
  std::chrono::milliseconds FInterval;
  TClock FClock;
  bool FStarted = false;
  TTime FLast;
};

} // namespace velmora
