// The program kept running: 500 passes of the main cycle (connect,
// disconnect, ESC and "n", each result checked) on the headless window, the simulated radio and
// null sound, waits scaled down (100 passes under AddressSanitizer). After a
// warm-up nothing may grow: resident memory (within 1 MB), open files,
// threads, child processes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/window.h"
#include "platform/window_headless.h"
#include "tests/support/e2e.h"
#include "tests/support/screen.h"
#include "tests/watchdog/watchdog.h"

namespace {
const char* kRadio =
    "interface Wi-Fi\n"
    "network \"CasaAzul\" WPA2-Personal CCMP key=azul2024casa\n"
    "ap 00:11:22:33:44:55 88 802.11n 6\n"
    "network \"Biblioteca\" Aberta Nenhuma\n"
    "ap 66:77:88:99:aa:bb 40 802.11g 1\n"
    "connected \"CasaAzul\"\n"
    "profile \"CasaAzul\"\n";

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELNAR_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZELNAR_ASAN)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under AddressSanitizer every netsh run is several times slower, and the
// memory check is the sanitizer's own: there a fifth of the passes.
constexpr int kPasses = kAddressSanitizer ? 100 : 500;
constexpr int kWarmUpPasses = kPasses / 5;

struct Usage {
  long rssKb = 0;
  int files = 0, threads = 0, children = 0;
};

int CountEntries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

long StatusField(const std::string& name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

// Processes whose parent is this one, zombies included.
int Children() {
  int n = 0;
  pid_t self = getpid();
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      std::istringstream rest(line.substr(line.rfind(')') + 2));
      char state;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == self) ++n;
    }
    closedir(d);
  }
  return n;
}

Usage Measure() {
  Usage u;
  u.rssKb = StatusField("VmRSS");
  u.files = CountEntries("/proc/self/fd");
  u.threads = static_cast<int>(StatusField("Threads"));
  u.children = Children();
  return u;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Soak, PassesOfTheMainCycleGrowNothing) {
  if (!ProgramDriver::NetshAvailable()) GTEST_SKIP() << "build/netsh is not built";
  SetTestTimeLimit(1100);
  ProgramDriver run(kRadio);
  int passes = 0, listed = 0, connected = 0, disconnected = 0;
  Usage warm, last;
  // Each pass, at the waits for a key: in the menu the open network is
  // chosen by its letter, which connects it; in the menu again it is chosen
  // again, which disconnects it; in the menu again ESC, and at "Confirma fim ?"
  // the answer n. Each result is checked in the list that follows it, scanned
  // afresh from the radio: the network is, then is no longer, connected. The
  // keys follow what the screen shows, so a slow moment cannot put them out of
  // step.
  enum class Next { kConnect, kDisconnect, kLeave } next = Next::kConnect;
  auto choose = [] {
    InjectText("b");
    InjectKeyPress(kKeyEnter, 13);
  };
  auto step = [&] {
    std::string screen = ScreenText();
    if (Contains(screen, "Confirma fim ?")) {
      InjectText("n");
      return;
    }
    if (Contains(screen, "Biblioteca")) ++listed;
    switch (next) {
      case Next::kConnect:
        ++passes;
        if (passes == kWarmUpPasses) warm = Measure();
        if (passes > kPasses) {
          last = Measure();
          ProgramDriver::Stop();
        }
        choose();
        next = Next::kDisconnect;
        break;
      case Next::kDisconnect:
        if (Contains(screen, "Biblioteca, conectado, sinal 40%")) ++connected;
        else ADD_FAILURE() << "pass " << passes << ": no connection\n" << screen;
        choose();
        next = Next::kLeave;
        break;
      case Next::kLeave:
        if (Contains(screen, "Biblioteca, sinal 40%")) ++disconnected;
        else ADD_FAILURE() << "pass " << passes << ": not disconnected\n" << screen;
        InjectKeyPress(kKeyEscape, 27);
        next = Next::kConnect;
        break;
    }
    if (::testing::Test::HasFailure()) ProgramDriver::Stop();
  };
  for (int i = 0; i < 4 * kPasses + 1; ++i) run.Then(step, {});
  run.Run();
  ASSERT_EQ(passes, kPasses + 1);
  EXPECT_EQ(connected, kPasses);
  EXPECT_EQ(disconnected, kPasses);
  EXPECT_GT(listed, 0) << "no scan found the networks";
  EXPECT_EQ(last.files, warm.files);
  EXPECT_EQ(last.threads, warm.threads);
  EXPECT_LE(last.children, warm.children);
  // Under AddressSanitizer freed memory waits in its quarantine, so resident
  // memory grows by design; leaks are the sanitizer's own report there.
  if (!kAddressSanitizer) {
    EXPECT_LE(last.rssKb - warm.rssKb, 1024) << "resident memory went from " << warm.rssKb << " kB to " << last.rssKb;
  }
  std::printf("soak: after %d passes %ld kB, %d files, %d threads, %d children; after %d passes %ld kB, %d, %d, %d; "
              "networks listed in %d passes\n",
              kWarmUpPasses, warm.rssKb, warm.files, warm.threads, warm.children, kPasses, last.rssKb, last.files,
              last.threads, last.children, listed);
}
}  // namespace
