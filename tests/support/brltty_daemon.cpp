/*
 * Runs a private BRLTTY child process whose virtual braille driver waits on a Unix socket and
 * whose BrlAPI listens on a loopback port, and plays the display side of that socket. The
 * constructor picks the socket and port and calls Start, which forks the daemon. Ready then
 * connects the display, starts a reader thread that parses the driver's "Visual" and "Braille"
 * lines into shown_ and dots_ under m_ and signals changed_, announces the cells, and waits first
 * for the first text and then for BrlAPI. Shown, Dots and the Wait methods read that shared state,
 * and Send writes commands. Kill stops the child and then the display; Restart runs Kill, removes
 * the socket, then Start and Ready.
 */
#include "tests/support/brltty_daemon.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/latin1.h"

namespace {
// A loopback port nobody holds now, as BrlAPI numbers it (after 4101).
int FreePort() {
  // The address leaves sin_port at 0, so bind takes whatever port the kernel hands out and
  // getsockname reads it back. Closing the socket frees the port again, so it is only unused at
  // this moment.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(s);
  // BrlAPI's "host:N" means port 4101 + N, so a kernel port of 40000 returns 35899. When bind
  // fails or the port is 4101 or lower, the fallback is 1000 plus the pid modulo 20000.
  return port > 4101 ? port - 4101 : 1000 + getpid() % 20000;
}

// The string of a `Visual "..."` or `Braille "..."` line, its escapes undone.
std::string VisualText(const std::string& line) {
  std::string out;
  size_t i = line.find('"');
  if (i == std::string::npos) return out;
  // Reads from just after the first quote up to the next one. A backslash followed by X or x and
  // two more characters becomes that hex byte, so \x41 gives 'A'; any other escaped character,
  // such as \" or \\, is kept as written.
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      if ((line[i] == 'X' || line[i] == 'x') && i + 2 < line.size()) {
        out += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        continue;
      }
    }
    out += line[i];
  }
  // The bytes are joined as UTF-8 and turned into Latin-1. The blanks the driver pads the unused
  // cells with are then cut.
  out = Utf8ToLatin1(out);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
}  // namespace

PrivateBrltty::PrivateBrltty(int cells) : cells_(cells) {
  // The test's daemon has no screen to follow: the client's path is the root.
  for (const char* name : {"WINDOWID", "WINDOWPATH", "XDG_VTNR"}) unsetenv(name);
  // The path stays the same across Restart, and the reconnect depends on that.
  socket_ = dir_.path() + "/vr.sock";
  port_ = FreePort();
  // Each ScopedEnv puts back the variable's earlier value, or removes it, when the object is
  // destroyed.
  host_ = std::make_unique<ScopedEnv>("BRLAPI_HOST", "127.0.0.1:" + std::to_string(port_));
  auth_ = std::make_unique<ScopedEnv>("BRLAPI_AUTH", "none");
  Start();
}

PrivateBrltty::~PrivateBrltty() { Kill(); }

void PrivateBrltty::Start() {
  // The empty files make the work and updatable directories exist before BRLTTY is pointed at them
  // with -W and -U.
  dir_.Write("work/.keep", "");
  dir_.Write("updatable/.keep", "");
  std::string log = dir_.path() + "/brltty.log";
  std::string work = dir_.path() + "/work", updatable = dir_.path() + "/updatable", pidFile = dir_.path() + "/brltty.pid";
  std::string api = "host=127.0.0.1:" + std::to_string(port_) + ",auth=none";
  std::string device = "server:" + socket_;
  // With 0 cells the "no" driver opens no socket, and Ready then only waits for BrlAPI.
  const char* driver = cells_ > 0 ? "vr" : "no";
  // The log is opened for appending, so the output of a daemon started by Restart follows the
  // first one's.
  pid_ = fork();
  if (pid_ == 0) {
    std::freopen(log.c_str(), "a", stdout);
    std::freopen(log.c_str(), "a", stderr);
    // Debian keeps it in /usr/sbin, outside an ordinary user's PATH.
    for (const char* program : {"brltty", "/usr/sbin/brltty", "/sbin/brltty"})
      execlp(program, "brltty", "-b", driver, "-d", device.c_str(), "-x", "no", "-s", "no", "-n", "-e", "-q", "-f",
             "/dev/null", "-P", pidFile.c_str(), "-W", work.c_str(), "-U", updatable.c_str(), "-o", "alert-tunes=no",
             "-A", api.c_str(), static_cast<char*>(nullptr));
    // Each execlp returns only when its program cannot run. If none runs, exit code 127 ends the
    // child, and Ready sees that through waitpid.
    _exit(127);
  }
}

bool PrivateBrltty::Ready() {
  // One 10-second deadline covers the connect, the first text and BrlAPI together.
  int64_t end = NowMs() + 10000;
  if (cells_ == 0) return ApiListening(end);
  while (fd_ < 0) {
    // Stops early when the fork failed or the child has already exited. WNOHANG lets waitpid check
    // without blocking.
    if (NowMs() > end || pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socket_.c_str(), sizeof a.sun_path - 1);
    // The driver's server socket may not exist yet, so a failed connect is retried every 20 ms.
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      fd_ = s;
      break;
    }
    close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    // Clearing both strings makes the wait below see this display's first text and not one left
    // over from before a Restart.
    shown_.clear();
    dots_.clear();
  }
  // The thread gets its own copy of the descriptor, so StopDisplay setting fd_ to -1 does not
  // change what the reader uses.
  reader_ = std::thread([this, fd = fd_] { Reader(fd); });
  Send("cells " + std::to_string(cells_));
  {
    // The first text BRLTTY shows ("no screen", as much as fits).
    std::unique_lock<std::mutex> lock(m_);
    // The time left is clamped at zero, so an expired deadline checks the predicate once instead
    // of passing a negative duration.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(end - NowMs(), 0)),
                           [&] { return !shown_.empty(); }))
      return false;
  }
  return ApiListening(end);
}

bool PrivateBrltty::ApiListening(int64_t end) {
  // BrlAPI answers once its port takes connections.
  while (NowMs() < end) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each attempt uses a fresh socket, and a connect that succeeds is closed at once.
    a.sin_port = htons(uint16_t(4101 + port_));
    bool listening = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (listening) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void PrivateBrltty::Reader(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // recv returns 0 or -1 once StopDisplay shuts the socket down, and that ends the thread.
    if (n <= 0) return;
    pending.append(buffer, size_t(n));
    size_t end;
    // Only complete lines are handled; the bytes after the last newline stay in pending for the
    // next recv.
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      std::lock_guard<std::mutex> lock(m_);
      if (line.rfind("Visual ", 0) == 0) shown_ = VisualText(line);
      else if (line.rfind("Braille ", 0) == 0) dots_ = VisualText(line);
      // Every complete line wakes the waiters, even one that is neither Visual nor Braille. A
      // predicate that is still false simply goes on waiting.
      changed_.notify_all();
    }
  }
}

std::string PrivateBrltty::Shown() {
  std::lock_guard<std::mutex> lock(m_);
  return shown_;
}

std::string PrivateBrltty::Dots() {
  std::lock_guard<std::mutex> lock(m_);
  return dots_;
}

bool PrivateBrltty::WaitDots(const std::string& prefix, int ms) {
  std::unique_lock<std::mutex> lock(m_);
  // The predicate is checked before any wait, so dots that already match return true at once.
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return dots_.rfind(prefix, 0) == 0; });
}

bool PrivateBrltty::WaitShown(const std::string& text, int ms) {
  std::unique_lock<std::mutex> lock(m_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return shown_ == text; });
}

void PrivateBrltty::Send(const std::string& command) {
  if (fd_ < 0) return;
  std::string line = command + "\n";
  // MSG_NOSIGNAL keeps a daemon that has closed its end from raising SIGPIPE in the test; a failed
  // send is ignored.
  ssize_t ignored = send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
  (void)ignored;
}

void PrivateBrltty::StopDisplay() {
  // shutdown wakes the reader blocked in recv, so the join can return. The close comes after the
  // join, so the reader never uses a closed descriptor.
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void PrivateBrltty::Kill() {
  if (pid_ > 0) {
    // SIGKILL cannot be caught, and waitpid reaps the child before pid_ is cleared.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  StopDisplay();
}

bool PrivateBrltty::Restart() {
  Kill();
  // The killed daemon leaves its socket file behind, and a Unix socket cannot bind to a path that
  // already exists.
  unlink(socket_.c_str());
  Start();
  return Ready();
}
