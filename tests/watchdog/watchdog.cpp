// Every test of a program has a time limit: one that would wait for ever (a
// key nobody types, a daemon that never answers) stops the program with its
// name within the limit, instead of holding the whole run until ctest gives
// up on it. ZELNAR_TEST_LIMIT sets the limit in seconds (60 unless set); a
// sanitizer build runs about five times slower and gets five times as long.
// (Fine for one test at a time: gtest runs them so.)
#include "tests/watchdog/watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif
#else
constexpr int kSlowdown = 1;
#endif

// Never destroyed: the watching thread still waits on it when the program
// ends, and a condition variable destroyed under a waiter blocks the exit.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::string test;
  bool running = false;
  Clock::time_point deadline;
  int limit = 0;  // seconds, the running test's
};
State& g = *new State;

int DefaultLimit() {
  const char* s = std::getenv("ZELNAR_TEST_LIMIT");
  int limit = s ? std::atoi(s) : 0;
  return (limit > 0 ? limit : 60) * kSlowdown;
}

void Watch() {
  std::unique_lock<std::mutex> lock(g.mutex);
  for (;;) {
    if (!g.running) {
      g.changed.wait(lock);
      continue;
    }
    if (g.changed.wait_until(lock, g.deadline) == std::cv_status::timeout && g.running && Clock::now() >= g.deadline) {
      std::fprintf(stderr, "\n%s did not end within %d s: the program is stopped\n", g.test.c_str(), g.limit);
      std::fflush(stderr);
      _exit(1);
    }
  }
}

class Watchdog : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    {
      std::lock_guard<std::mutex> lock(g.mutex);
      g.test = std::string(test.test_suite_name()) + "." + test.name();
      g.limit = DefaultLimit();
      g.deadline = Clock::now() + std::chrono::seconds(g.limit);
      g.running = true;
    }
    g.changed.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    {
      std::lock_guard<std::mutex> lock(g.mutex);
      g.running = false;
    }
    g.changed.notify_all();
  }
};

}  // namespace

void SetTestTimeLimit(int seconds) {
  {
    std::lock_guard<std::mutex> lock(g.mutex);
    g.limit = seconds * kSlowdown;
    g.deadline = Clock::now() + std::chrono::seconds(g.limit);
  }
  g.changed.notify_all();
}

namespace {
// Started when the test program loads, before main.
const bool gInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  std::thread(Watch).detach();
  return true;
}();
}  // namespace
