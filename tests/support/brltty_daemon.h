// A private BRLTTY for tests and benchmarks, with no hardware: its virtual
// braille driver (vr) waits on a socket in a temporary folder, and a small
// display of the test's own connects there, announces its cells, keeps the
// text BRLTTY shows on it and presses its keys. BrlAPI listens on a free
// loopback port without authentication; BRLAPI_HOST and BRLAPI_AUTH name it
// while the object lives.
#pragma once
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/testenv.h"

class PrivateBrltty {
 public:
  // cells 0: BRLTTY without a display (its "no braille" driver).
  explicit PrivateBrltty(int cells = 40);
  ~PrivateBrltty();
  PrivateBrltty(const PrivateBrltty&) = delete;
  PrivateBrltty& operator=(const PrivateBrltty&) = delete;

  // Waits at most 10 seconds for the daemon and its display: true once the
  // display shows what BRLTTY shows with no client ("no screen", as much of
  // it as fits) and BrlAPI takes connections.
  bool Ready();
  // The text of the display's cells now (Latin-1, blanks at the end cut).
  std::string Shown();
  // Waits at most `ms` for the display to show exactly `text`.
  bool WaitShown(const std::string& text, int ms = 5000);
  // A command line of the vr protocol: "LnDn", "Route 3", "PassChar 0x61".
  void Send(const std::string& command);
  // SIGKILL: the daemon goes away as a crash or an unplugged display does.
  void Kill();
  // A new daemon on the same socket and port, with a new display.
  bool Restart();
  // The dots of the cells now, as the vr driver sends them ("1|12| |78|":
  // each cell's raised dots, a blank for none).
  std::string Dots();
  // Waits at most `ms` for the cells' dots to begin with `prefix`.
  bool WaitDots(const std::string& prefix, int ms = 5000);

 private:
  void Start();
  bool ApiListening(int64_t end);
  void Reader(int fd);
  void StopDisplay();

  int cells_;
  TempDir dir_;
  std::string socket_;
  int port_ = 0;  // BrlAPI's port number after 4101
  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable changed_;
  std::string shown_;
  std::string dots_;
  std::unique_ptr<ScopedEnv> host_, auth_;
};
