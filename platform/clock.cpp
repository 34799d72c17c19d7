/*
 * Scales fixed waits by ZELNAR_TIME_SCALE, which is read anew on each call. SleepMs sleeps toward
 * a steady-clock deadline in 10 ms steps, so a flag set from a signal handler can end it, and it
 * keeps a running total of what the scale removed.
 */
#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

double TimeScale() {
  const char* s = std::getenv("ZELNAR_TIME_SCALE");
  if (!s || !*s) return 1.0;
  char* end = nullptr;
  double f = std::strtod(s, &end);
  // The negated test also rejects NaN. A factor of 0 is kept.
  if (end == s || !(f >= 0.0) || f > 1000.0) return 1.0;  // nonsense: real time
  return f;
}

int64_t ScaledMs(int64_t ms) {
  if (ms <= 0) return 0;
  return static_cast<int64_t>(static_cast<double>(ms) * TimeScale() + 0.5);
}

namespace {
std::atomic<int64_t> gSkipped{0};
std::atomic<bool> gCut{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside a signal handler");
}  // namespace

void SleepMs(int64_t ms) {
  int64_t t = ScaledMs(ms);
  // Only shortened waits count: 100 ms at scale 0 adds 100, and at scale 2 adds nothing.
  if (ms > t) gSkipped += ms - t;
  // In short steps, so that a cut ends the wait within one of them.
  constexpr int64_t kStepMs = 10;
  const int64_t end = NowMs() + t;
  for (int64_t left = t; left > 0 && !gCut; left = end - NowMs())
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kStepMs)));
}

void CutFixedWaits(bool on) { gCut = on; }

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SkippedMs() { return gSkipped.load(); }
