// No speech of its own in a terminal that a console screen reader reads: the
// whole program in tmux, Speakup's switch (a stand-in file) on, FALA left at
// AUTO. Everything heard is a tone, and the terminal's cursor stands where a
// screen reader that follows it must read: on the highlighted item, and at
// the end of the line being typed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/testenv.h"

namespace {

const char* kRadio =
    "interface Wi-Fi\n"
    "network \"CasaAzul\" WPA2-Personal CCMP key=azul2024casa\n"
    "ap 00:11:22:33:44:55 88 802.11n 6\n"
    "network \"Vizinho\" WPA2-Personal CCMP key=vizinho2024\n"
    "ap 66:77:88:99:aa:bb 40 802.11g 1\n"
    "connected \"CasaAzul\"\n"
    "profile \"CasaAzul\"\n";

class SilentTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ShellOutput("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    if (access(ZELNAR_BUILD_DIR "/netsh", X_OK) != 0) GTEST_SKIP() << "build/netsh is not built";
    server_ = "tmux -L zelnar-silent-" + std::to_string(getpid());
    const std::string scenario = dir_.Write("radio.scenario", kRadio);
    dir_.Write("windows/TAVIRO.INI", "[SINTETIZADOR]\r\nDIFONES3=DIFONES3\r\n");
    dir_.Write("speakup/synth", "soft\n");
    dir_.Write("proc/.keep", "");  // no desktop screen reader
    wav_ = dir_.path() + "/heard.wav";
    const std::string command =
        "cd " ZELNAR_BUILD_DIR " && env ZELNAR_VIDEO=terminal ZELNAR_AUDIO=wav:" + wav_ +
        " ZELNAR_TIME_SCALE=0.01 ZELNAR_WIFI=sim:" + scenario + " ZELNAR_WIFI_STATE=" + dir_.path() +
        "/wifi.state WINDIR=" + dir_.path() + "/windows ZELNAR_SPEAKUP=" + dir_.path() +
        "/speakup/synth ZELNAR_PROC=" + dir_.path() + "/proc XDG_STATE_HOME=" + dir_.path() + "/state ./zelnar; echo EXIT=\\$?; sleep 60";
    ShellOutput(server_ + " -f /dev/null new-session -d -s t -x 100 -y 30 \"" + command + "\"");
  }
  void TearDown() override {
    if (!server_.empty()) ShellOutput(server_ + " kill-server 2>/dev/null");
  }
  std::string Pane() { return ShellOutput(server_ + " capture-pane -p -t t"); }
  std::string Format(const std::string& format) {
    std::string s = ShellOutput(server_ + " display -p -t t '" + format + "'");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) { ShellOutput(server_ + " send-keys -t t " + keys); }
  // Waits (bounded) until `ready` holds for the pane; the pane then.
  template <class F>
  std::string WaitUntil(F ready) {
    std::string pane;
    for (int i = 0; i < 100; ++i) {
      pane = Pane();
      if (ready(pane)) break;
      usleep(50000);
    }
    return pane;
  }
  std::string WaitFor(const std::string& text) {
    return WaitUntil([&](const std::string& pane) { return pane.find(text) != std::string::npos; });
  }
  // "column,row" of `text` in the pane (0-based), as tmux gives the cursor.
  static std::string PlaceOf(const std::string& pane, const std::string& text) {
    size_t at = pane.find(text);
    if (at == std::string::npos) return "?";
    size_t lineStart = pane.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    int row = 0;
    for (size_t i = 0; i < lineStart; ++i) row += pane[i] == '\n';
    return std::to_string(at - lineStart) + "," + std::to_string(row);
  }
  std::string Cursor() { return Format("#{cursor_x},#{cursor_y}"); }
  // Waits (bounded) until the cursor stands at `place`; where it stands then.
  std::string CursorAt(const std::string& place) {
    std::string at;
    for (int i = 0; i < 100 && (at = Cursor()) != place; ++i) usleep(50000);
    return at;
  }
  // Samples of the transcript that are not silence (16-bit, 22,050 Hz).
  int64_t SoundingSamples() {
    std::ifstream in(wav_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int64_t sounding = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
      const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
      sounding += s > 256 || s < -256;
    }
    return sounding;
  }

  TempDir dir_;
  std::string server_, wav_;
};

TEST_F(SilentTerminal, OnlyTonesAreHeardAndTheCursorFollowsTheHighlight) {
  std::string pane = WaitFor("Vizinho");
  ASSERT_NE(pane.find("Vizinho"), std::string::npos) << pane;
  const std::string first = PlaceOf(pane, "CasaAzul");
  EXPECT_EQ(CursorAt(first), first);
  EXPECT_EQ(Format("#{cursor_flag}"), "1");
  // Past the top: the error tone, which drops keys typed before it; the
  // cursor (shown only while a key is awaited) leaves the item.
  Keys("Up");
  for (int i = 0; i < 100 && (Cursor() == first || Format("#{cursor_flag}") != "1"); ++i) usleep(50000);
  Keys("Down");  // back on the first item
  EXPECT_EQ(CursorAt(first), first);
  Keys("Down");
  EXPECT_EQ(CursorAt(PlaceOf(pane, "Vizinho")), PlaceOf(pane, "Vizinho"));
  Keys("Enter");
  pane = WaitFor("Digite a chave");
  ASSERT_NE(pane.find("Digite a chave"), std::string::npos) << pane;
  Keys("abc");
  // The key is hidden, but the cursor stands after its third character, on
  // the line below the prompt.
  const std::string prompt = PlaceOf(pane, "Digite a chave");
  const std::string typed = "3," + std::to_string(std::stoi(prompt.substr(prompt.find(',') + 1)) + 1);
  EXPECT_EQ(CursorAt(typed), typed);
  Keys("Enter");  // too short: asked again
  Keys("Enter");  // empty: given up, and the list again, on its first item
  EXPECT_EQ(CursorAt(first), first);
  Keys("Escape");
  pane = WaitFor("Confirma fim ?");
  ASSERT_NE(pane.find("Confirma fim ?"), std::string::npos) << pane;
  Keys("s");
  pane = WaitFor("EXIT=");
  ASSERT_NE(pane.find("EXIT=0"), std::string::npos) << pane;
  // The error tone (46 ms) and the menu's choice (60 ms): a tenth of a second
  // or so, where the spoken texts of the run would take many seconds.
  const int64_t sounding = SoundingSamples();
  EXPECT_GT(sounding, 22050 / 40);
  EXPECT_LT(sounding, 22050 / 4);
}

}  // namespace
