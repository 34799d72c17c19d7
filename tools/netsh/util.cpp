/*
 * Helpers for hex text, UTF-8 checks and display, finding and running child programs through pipes
 * with a time limit, sleeping, and replacing a file in one step. RunProgram resolves argv[0] with
 * FindOnPath before it forks, then feeds the child's input and drains its output and error streams
 * from one poll loop. ShownText and Latin1FromFileText decode only after IsValidUtf8 has accepted
 * the bytes.
 */
#include "tools/netsh/util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/latin1.h"

extern char** environ;

// Returns -1 for any character that is not a hex digit; FromHex rejects the pair on that.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // High nibble first: byte 0xA7 gives "A" then "7".
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string* out) {
  // An odd length fails before out is touched; a bad digit later fails with out holding the bytes
  // decoded so far.
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The sequence length comes from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. A continuation byte or 0xF8 and above as lead gives 0 and fails.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    if (len == 2 && c < 0xC2) return false;  // overlong
    for (int k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

std::string Latin1FromFileText(std::string_view s) {
  return IsValidUtf8(s) ? Utf8ToLatin1(s) : std::string(s);
}

std::string ShownText(std::string_view s) {
  if (!IsValidUtf8(s)) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Plain thresholds are enough because IsValidUtf8 already accepted the string.
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. For "é"
    // (C3 A9) that is 3, then 3<<6 | 0x29 = 0xE9, which fits Latin-1 and stays one byte.
    unsigned long code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else {
      char buf[24];
      // %04lX pads to at least four hex digits, so U+00100 is not possible and U+1F600 keeps five.
      std::snprintf(buf, sizeof buf, "[U+%04lX]", code);
      out += buf;
    }
  }
  return out;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The test uses <= so that the empty entry after a trailing colon is searched too. Any empty
  // entry stands for the current directory.
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
      return full;
    start = end + 1;
  }
  return "";
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                     const std::vector<std::string>& extra_env, int timeout_ms) {
  RunResult r;
  // argv.at(0) throws on an empty argv. A name not found returns with started false.
  std::string exe = FindOnPath(argv.at(0));
  if (exe.empty()) return r;
  int in[2], out[2], err[2];
  // O_CLOEXEC closes the parent's pipe ends in the child at exec, while dup2 gives fds 0 to 2
  // copies without the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return r;
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  if (pipe2(err, O_CLOEXEC) != 0) return r;
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extra_env)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env_store.push_back(entry);
  }
  for (const std::string& x : extra_env) env_store.push_back(x);
  std::vector<char*> envp, args;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  // execve needs mutable char*, so pointers go into a copy rather than the const argv.
  std::vector<std::string> argv_copy = argv;
  for (std::string& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(exe.c_str(), args.data(), envp.data());
    // Reached only if execve failed. The caller then sees started true and status 127.
    _exit(127);
  }
  r.started = true;
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is small (a few lines); a child that does not read it must not
  // block us, so it is written alongside the reads.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  int in_fd = in[1];
  // With no input, stdin closes at once so the child reads end of file.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (out_open || err_open || in_fd >= 0) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds left of the budget, which also bounds the poll wait.
    long long left = timeout_ms - ((now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000);
    if (left <= 0) {
      // A child that hangs must not hang us with it.
      kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    // fds holds only the streams still open, so each one's slot is recorded.
    if (out_open) { out_i = n; fds[n++] = {out[0], POLLIN, 0}; }
    if (err_open) { err_i = n; fds[n++] = {err[0], POLLIN, 0}; }
    if (in_fd >= 0) { in_i = n; fds[n++] = {in_fd, POLLOUT, 0}; }
    if (poll(fds, n, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[65536];
    if (out_i >= 0 && fds[out_i].revents) {
      ssize_t got = read(out[0], buf, sizeof buf);
      // A read of 0 (end of file) or an error ends that stream.
      if (got > 0) r.out.append(buf, got); else out_open = false;
    }
    if (err_i >= 0 && fds[err_i].revents) {
      ssize_t got = read(err[0], buf, sizeof buf);
      if (got > 0) r.err.append(buf, got); else err_open = false;
    }
    if (in_i >= 0 && fds[in_i].revents) {
      // POLLERR or POLLHUP without POLLOUT counts as a failed write and stops the feeding.
      ssize_t put = (fds[in_i].revents & POLLOUT) ? write(in_fd, input.data() + written, input.size() - written) : -1;
      if (put > 0) written += put;
      if (put <= 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out[0]);
  close(err[0]);
  int wstatus = 0;
  // The child is reaped even after SIGKILL, so no zombie is left.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, including the timeout kill, gives -1.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

void SleepMs(int ms) {
  if (ms <= 0) return;
  // 1500 ms becomes {1 s, 500000000 ns}.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  // nanosleep stores the time still left in ts, so an interrupted sleep resumes for only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  unlink(tmp.c_str());  // a leftover of a process that had our number; never followed
  // O_EXCL refuses an existing name, including a link placed there after the unlink.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // fchmod sets 0600 exactly, whatever the umask removed at creation.
  fchmod(fd, 0600);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // fsync comes before the rename so the new name never points at unwritten data.
  bool ok = done == text.size() && fsync(fd) == 0;
  // close runs even after a failed write, so the descriptor is not leaked.
  ok = close(fd) == 0 && ok;
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
  // errno is kept across unlink so the caller sees the cause of the first failure.
  int saved = errno;
  unlink(tmp.c_str());
  errno = saved;
  return false;
}
