/*
 * Runs a private speech-dispatcher child from a temporary folder: a configuration naming the log
 * level, log directory, the espeak-ng module and pt-BR, plus a HOME whose ALSA default device is
 * null. The constructor writes those files, forks the daemon on its own Unix socket and sets
 * SPEECHD_ADDRESS. Ready polls the socket until a connect succeeds, Log reads the daemon's log
 * file, Freeze stops the process and Kill ends and reaps it.
 */
#include "tests/support/speechd_daemon.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"

PrivateSpeechd::PrivateSpeechd(int logLevel) {
  dir_.Write("conf/speechd.conf",
             "LogLevel " + std::to_string(logLevel) + "\nLogDir \"" + dir_.path() + "/log\"\nAudioOutputMethod \"alsa\"\n"
             "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n"
             "DefaultLanguage \"pt-BR\"\n");
  dir_.Write("conf/modules/espeak-ng.conf", "");
  // The null PCM device swallows the audio, so speech plays without a sound card.
  dir_.Write("home/.asoundrc", "pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
  dir_.Write("log/.keep", "");
  socket_ = dir_.path() + "/speechd.sock";
  std::string out = dir_.path() + "/log/daemon.out";
  std::string home = dir_.path() + "/home";
  std::string conf = dir_.path() + "/conf";
  pid_ = fork();
  if (pid_ == 0) {
    // Mode "w" empties the output file when the daemon starts.
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(out.c_str(), "w", stderr);
    // These setenv calls run only in the child, so the test process keeps its own HOME and
    // XDG_RUNTIME_DIR.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    execlp("speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S", socket_.c_str(),
           "-C", conf.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails; Ready then sees the exited child.
    _exit(127);
  }
  // The previous value comes back when the object is destroyed.
  address_ = std::make_unique<ScopedEnv>("SPEECHD_ADDRESS", "unix_socket:" + socket_);
}

PrivateSpeechd::~PrivateSpeechd() { Kill(); }

namespace {
// The daemon's socket file is there from its bind, a moment before it
// listens: a connect in between is refused, and a client would take the
// daemon for absent. It is ready once a connect succeeds.
bool Listening(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}
}  // namespace

bool PrivateSpeechd::Ready() {
  int64_t end = NowMs() + 20000;
  while (!Listening(socket_)) {
    // Gives up at the deadline, when the fork failed, or when the child has already exited.
    if (NowMs() > end || pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
    SleepMs(50);
  }
  return true;
}

std::string PrivateSpeechd::Log() const {
  std::ifstream in(dir_.path() + "/log/speech-dispatcher.log", std::ios::binary);
  // A log file that does not exist yet gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PrivateSpeechd::Freeze() {
  // The stopped process still holds its socket, and Kill's SIGKILL ends it even while it is
  // stopped.
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void PrivateSpeechd::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
