// What the braille display costs the program's start: the whole program, in
// this process (headless window, simulated radio, silent sound, waits scaled
// down), from its start to the first menu waiting for a key, with braille
// off (BRAILLE=N), with no BRLTTY to connect to, and with a "daemon" that
// takes the connection and never answers.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "console/braille.h"
#include "tests/support/e2e.h"
#include "tests/support/testenv.h"

namespace {
const char* kRadio =
    "interface Wi-Fi\n"
    "network \"CasaAzul\" WPA2-Personal CCMP key=azul2024casa\n"
    "ap 00:11:22:33:44:55 88 802.11n 6\n"
    "connected \"CasaAzul\"\n"
    "profile \"CasaAzul\"\n";

// A loopback socket: listening (taking connections, never answering) or
// closed (refusing them); its port as BrlAPI numbers it.
struct Loopback {
  int fd = -1;
  int port = 0;
  explicit Loopback(bool listening) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port) - 4101;
    if (listening) listen(fd, 16);
    else close(fd), fd = -1;
  }
  ~Loopback() {
    if (fd >= 0) close(fd);
  }
};

void StartToMenu(benchmark::State& state, const std::string& settings, bool daemonListening) {
  if (!ProgramDriver::NetshAvailable()) return state.SkipWithError("build/netsh is not built");
  Loopback daemon(daemonListening);
  ScopedEnv host("BRLAPI_HOST", "127.0.0.1:" + std::to_string(daemon.port));
  ScopedEnv auth("BRLAPI_AUTH", "none");
  for (auto _ : state) {
    state.PauseTiming();
    {
      ProgramDriver run(kRadio, settings);
      run.Then([] { ProgramDriver::Stop(); }, {});
      state.ResumeTiming();
      run.Run();
      state.PauseTiming();
    }
    StopBrailleDisplay();  // the connection's end is the program's end, not its start
    state.ResumeTiming();
  }
}

void BM_StartBrailleOff(benchmark::State& state) { StartToMenu(state, "BRAILLE=N\r\n", false); }
void BM_StartNoDaemon(benchmark::State& state) { StartToMenu(state, "", false); }
void BM_StartSilentDaemon(benchmark::State& state) { StartToMenu(state, "", true); }
BENCHMARK(BM_StartBrailleOff)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartNoDaemon)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartSilentDaemon)->Iterations(10)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
