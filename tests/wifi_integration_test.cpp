// Scanning, connecting, typing a key and disconnecting through real child
// processes: the program's own netsh stand-in on its simulated radio, the
// console on the headless window, keys typed as a user would.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>

#include "app/choose.h"
#include "app/connect.h"
#include "app/netshtext.h"
#include "app/networks.h"
#include "app/pipe.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "platform/latin1.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_headless.h"
#include "speech/speech.h"
#include "tests/support/screen.h"
#include "tests/support/testenv.h"

namespace {

const std::string kBuild = ZELNAR_BUILD_DIR;

class Wifi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access((kBuild + "/netsh").c_str(), X_OK) != 0) GTEST_SKIP() << "build/netsh is not built";
    ResetMessages();
    ResetConnectState();
    UseHeadlessConsole();
    // The sound directory must exist before StartSpeech is handed it.
    mkdir((dir_.path() + "/som").c_str(), 0700);
    StartSpeech(0, dir_.path() + "/som");
    // Every test starts on the demo scenario; WriteScenario or UseScenario in a test replaces it
    // before the first scan.
    UseScenario(std::string(ZELNAR_SOURCE_DIR) + "/tools/netsh/demo.scenario");
    // From here on, any key wait no step answers fails the test instead of hanging.
    SetHeadlessIdleHook(Stuck);
  }
  // A key awaited that no test typed fails the test at once, instead of a
  // wait for ever: Enter and ESC get the program out of any question.
  static void Stuck() {
    // Idle calls that come while nothing waits for a key are ignored, so only a real key wait
    // counts as stuck.
    if (!AwaitingKey()) return;
    // The screen is attached so the failure shows which question was left unanswered.
    ADD_FAILURE() << "a key was awaited that the test did not give:\n" << Latin1ToUtf8(ScreenText());
    // ESC is queued before Enter: one or the other leaves any question, and the program then runs
    // to its end.
    InjectKeyPress(kKeyEscape, 27);
    InjectKeyPress(kKeyEnter, 13);
  }
  void TearDown() override {
    // Cleared first, so no hook of this test runs while the console and message state are reset
    // below.
    SetHeadlessIdleHook(nullptr);
    ResetChooseForTest();
    ResetConsole();
    ResetMessages();
  }
  // What the user does the next time the program waits for a key.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // The list as the user works it, the steps typing the keys; every screen
  // seen on the way is kept.
  int Choose() {
    // Runs at every idle moment while ChooseNetwork runs: each screen that differs from the last
    // one recorded is kept, and at a key wait the oldest step is popped and run. With no step
    // left, a key wait falls to Stuck, which fails the test.
    SetHeadlessIdleHook([this] {
      std::string now = Latin1ToUtf8(ScreenText());
      // Consecutive identical screens are stored once, so seen_ holds the screens in the order
      // they changed.
      if (seen_.empty() || seen_.back() != now) seen_.push_back(now);
      if (!AwaitingKey()) return;
      if (steps_.empty()) return Stuck();
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
    // The value is the chosen item's 1-based place in the list, or 0 when the list is left with
    // ESC; in F5ListsAgainKeepingTheNetwork, Beta at NetworkList()[2] comes back as 3.
    int n = ChooseNetwork();
    // Restored at once, so later calls in the same test go back to failing on an unanswered key.
    SetHeadlessIdleHook(Stuck);
    // A step still queued means the run ended sooner than the test expected.
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps not reached";
    return n;
  }
  // Whether a screen seen during Choose showed the text.
  bool Seen(const std::string& utf8) const {
    // Searches every screen recorded during Choose, not only the last one, because a message can
    // be replaced before the list returns.
    for (const std::string& screen : seen_)
      if (screen.find(utf8) != std::string::npos) return true;
    return false;
  }
  std::string AllSeen() const {
    std::string all;
    // The separator keeps the screens apart in a failure message.
    for (const std::string& screen : seen_) all += screen + "\n----\n";
    return all;
  }
  // A key pressed (with its character for Enter and ESC).
  static void Key(int key) { InjectKeyPress(key, key == kKeyEnter ? 13 : key == kKeyEscape ? 27 : -1); }
  // At the next key wait: the screen shows the text, then the keys are pressed.
  void ThenShows(const std::string& utf8, std::function<void()> keys) {
    // utf8 and keys are captured by value because the step runs later, after ThenShows has
    // returned.
    Then([this, utf8, keys] {
      // The check runs only at the moment of the key wait, and the keys are pressed even if it
      // fails, so the run still goes on.
      EXPECT_NE(Screen().find(utf8), std::string::npos) << utf8 << "\n" << Screen();
      keys();
    });
  }
  // A letter typed as a key press, in order with the keys above.
  static void Letter(char c) { InjectKeyPress(kKeyA + c - 'a', c); }
  std::string Profiles() { return Latin1ToUtf8(RunQuery("netsh wlan show profiles")); }
  // The third argument 1 overwrites the variable, so a later call replaces the scenario for the
  // next scan.
  void UseScenario(const std::string& path) { setenv("ZELNAR_WIFI", ("sim:" + path).c_str(), 1); }
  // A scenario of the test's own, written from UTF-8 text.
  void WriteScenario(const std::string& text) { UseScenario(dir_.Write("test.scenario", text)); }
  // Keys the user types before the program asks for them.
  void Type(const std::string& utf8) {
    // Everything is queued at once, before the program asks. '\n' becomes 13 as Enter, and UTF-8
    // is first turned into Latin-1 so accented letters arrive as single bytes.
    for (unsigned char c : Utf8ToLatin1(utf8)) PostMessage(kMsgChar, c == '\n' ? 13 : c, 0);
  }
  // The raw name the last scan found for a shown name.
  std::string Raw(const std::string& utf8) {
    // List entries are Latin-1 and end in CR LF, so the wanted name is built the same way before
    // comparing.
    std::string want = Utf8ToLatin1(utf8) + "\r\n";
    for (const std::string& raw : NetworkList())
      if (raw == want || NetworkName(raw) + "\r\n" == want) return raw;  // from the tenth on, a blank first
    ADD_FAILURE() << "not listed: " << utf8;
    return want;
  }
  // The menu of the last scan as the user sees it while it waits for a key;
  // then ESC leaves it.
  std::string MenuAsShown() {
    std::string seen;
    // Only the first idle moment is recorded: it stores the screen and presses ESC, and every
    // later call returns at once because seen is no longer empty.
    SetHeadlessIdleHook([&seen] {
      if (!seen.empty()) return;
      seen = Latin1ToUtf8(ScreenText());
      InjectKeyPress(kKeyEscape, 27);
    });
    // Waits until the ESC leaves the menu; the hook captures seen by reference, so it must be
    // restored before seen goes out of scope.
    RunMenu();
    SetHeadlessIdleHook(Stuck);
    return seen;
  }
  std::string Screen() { return Latin1ToUtf8(ScreenFlat()); }
  // The screen's rows, trailing blanks dropped, joined by '\n'.
  std::string Rows() { return Latin1ToUtf8(ScreenText()); }
  // The colours of the first cell that shows text, as foreground and background.
  void ColoursOf(const std::string& latin1, int* fg, int* bg) {
    // The flat screen is 80 columns per row with no separators, so an index maps straight to a
    // cell.
    std::string flat = ScreenFlat();
    size_t at = flat.find(latin1);
    ASSERT_NE(at, std::string::npos);
    // The cell is 1-based: index 165 gives column 165 % 80 + 1 = 6 and row 165 / 80 + 1 = 3.
    Cell c = ReadScreenCell(static_cast<int>(at % 80) + 1, static_cast<int>(at / 80) + 1);
    *fg = c.attr & 15;
    *bg = c.attr >> 4;
  }

  // Filled by Then and ThenShows before Choose, and emptied in order, one step per key wait.
  std::deque<std::function<void()>> steps_;
  std::vector<std::string> seen_;
  // Declared before the environment fields below, because state_ and xdg_ read its path while
  // being built; they are also destroyed first, restoring the environment before the directory
  // goes away.
  TempDir dir_;
  ScopedEnv path_{"PATH", kBuild + ":" + std::string(getenv("PATH") ? getenv("PATH") : "")};
  // The simulated radio's state file sits in the temporary directory, so connections and profiles
  // from one test never reach the next.
  ScopedEnv state_{"ZELNAR_WIFI_STATE", dir_.path() + "/wifi.state"};
  ScopedEnv audio_{"ZELNAR_AUDIO", "null"};
  // A scale of 0 means the program's fixed waits are not actually waited, which keeps each test
  // fast.
  ScopedEnv scale_{"ZELNAR_TIME_SCALE", "0"};
  ScopedEnv video_{"ZELNAR_VIDEO", "headless"};
  // The built voice installation, so that speech starts as in the program.
  ScopedEnv drives_{"ZELNAR_DRIVES", kBuild + "/drives"};
  // Empty, so no settings file under a system directory is found.
  ScopedEnv windir_{"WINDIR", ""};
  ScopedEnv xdg_{"XDG_STATE_HOME", dir_.path() + "/state"};
};

TEST_F(Wifi, ScanListsTheDemoNetworks) {
  ScanNetworks();
  // The demo scenario lists twelve networks; every later index into it, such as the hidden network
  // at 5, depends on that order.
  ASSERT_EQ(NetworkList().size(), 12u);
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("CasaAzul, conectado, segura, sinal 88%"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Café Central, segura, sinal 72%"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Biblioteca Municipal, sinal 40%"), std::string::npos) << menu;
}

TEST_F(Wifi, StoredProfileConnectsWithoutAskingAndTheNextScanShowsIt) {
  ScanNetworks();
  // The demo has a saved profile for this network, so no key is asked for.
  ConnectNetwork(Raw("Escritório Santos"));
  std::string screen = Screen();
  EXPECT_EQ(screen.find("Digite a chave"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Solicitando conexão de Escritório Santos"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
  ClearScreen();
  ScanNetworks();
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("Escritório Santos, conectado, segura"), std::string::npos) << menu;
  // Connecting to another network leaves the first one no longer connected.
  EXPECT_EQ(menu.find("CasaAzul, conectado"), std::string::npos) << menu;
}

TEST_F(Wifi, WrongKeyIsReportedInTheToolsWordsThenTheRightKeyConnects) {
  ScanNetworks();
  // Running the menu first reproduces the program's own order of events before a connection.
  MenuAsShown();  // as in the program: the menu runs, then the connection step
  // Typed before the connect call, so the characters are already queued when the key prompt
  // appears.
  Type("errada123\n");
  ConnectNetwork(Raw("Café Central"));
  std::string screen = Screen();
  EXPECT_NE(screen.find("Digite a chave de segurança da rede sem fio"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Erro na operação, código: "), std::string::npos) << screen;
  EXPECT_NE(screen.find("chave de segurança da rede não está correta"), std::string::npos) << screen;
  int fg = -1, bg = -2;
  ColoursOf("errada123", &fg, &bg);
  // Typed key characters are drawn in the background's colour; any other value of fg, including
  // the initial -1 against -2, fails.
  EXPECT_EQ(fg, bg) << "the key must not be readable";

  // The profile with the wrong key is gone: the key is asked again.
  ClearScreen();
  ScanNetworks();
  Type("cafezinho10\n");
  ConnectNetwork(Raw("Café Central"));
  screen = Screen();
  EXPECT_NE(screen.find("Digite a chave de segurança da rede sem fio"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
  ClearScreen();
  ScanNetworks();
  EXPECT_NE(MenuAsShown().find("Café Central, conectado, segura"), std::string::npos);
}

TEST_F(Wifi, ChoosingTheConnectedNetworkDisconnects) {
  ScanNetworks();
  ConnectNetwork(Raw("CasaAzul"));
  std::string screen = Screen();
  EXPECT_NE(screen.find("Solicitando desconexão de rede CasaAzul"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Rede desconectada"), std::string::npos) << screen;
  ClearScreen();
  ScanNetworks();
  EXPECT_EQ(MenuAsShown().find("CasaAzul, conectado"), std::string::npos);
}

TEST_F(Wifi, ShortKeysAreRefusedAndAnEmptyLineWithdraws) {
  ScanNetworks();
  // Two lines: a five-character key, refused, then an empty line at the repeated question, which
  // withdraws.
  Type("12345\n\n");
  ConnectNetwork(Raw("Padaria Pão Quente"));
  std::string screen = Screen();
  size_t first = screen.find("A chave déve ter mais de 5 caractéres.");
  ASSERT_NE(first, std::string::npos) << screen;
  // The search restarts after the first match, so the refusal must have been printed twice.
  EXPECT_NE(screen.find("A chave déve ter mais de 5 caractéres.", first + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cancelado"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Solicitando"), std::string::npos) << screen;
}

TEST_F(Wifi, OpenNetworkConnectsWithoutAKey) {
  ScanNetworks();
  ConnectNetwork(Raw("Biblioteca Municipal"));
  std::string screen = Screen();
  EXPECT_EQ(screen.find("Digite a chave"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
}

TEST_F(Wifi, AnOpenNetworkShownAsAbrirConnectsWithoutAKey) {
  // The scenario gives the security as "Abrir", a second spelling of an open network that must
  // skip the key prompt.
  WriteScenario("network \"Praça\" Abrir Nenhuma\nap 00:11:22:33:44:55 80 802.11n 6\n");
  ScanNetworks();
  ConnectNetwork(Raw("Praça"));
  std::string screen = Screen();
  EXPECT_EQ(screen.find("Digite a chave"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
}

TEST_F(Wifi, SecuredNetworkNamedOpenStillAsksItsKey) {
  // Only the name says "open"; the WPA2 security decides that a key is asked.
  WriteScenario("interface Wi-Fi\n"
                "network \"Rede Aberta\" WPA2-Personal CCMP key=chave-da-rede\n"
                "ap 00:11:22:33:44:55 80 802.11n 6\n");
  ScanNetworks();
  Type("chave-da-rede\n");
  ConnectNetwork(Raw("Rede Aberta"));
  std::string screen = Screen();
  EXPECT_NE(screen.find("Digite a chave de segurança da rede sem fio"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
}

TEST_F(Wifi, HostileNamesConnectAndRunNothing) {
  std::string pwned = dir_.path() + "/pwned";
  // The scenario format's escapes make this a name holding quotes and shell operators; if it ever
  // reached a shell, the file named by pwned would appear.
  std::string hostile1 = "a\\\" & touch " + pwned + " & \\\"";
  // Command substitution in both the $() and backtick forms, plus ; | < >, covers the other ways a
  // shell could run a name.
  std::string hostile2 = "$(touch " + pwned + ")`touch " + pwned + "`;|<x>";
  WriteScenario("interface Wi-Fi\n"
                "network \"" + hostile1 + "\" WPA2-Personal CCMP key=chave-segura\n"
                "ap 00:11:22:33:44:55 80 802.11n 6\n"
                "network \"" + hostile2 + "\" WPA2-Personal CCMP key=outra-chave\n"
                "ap 00:11:22:33:44:66 70 802.11n 6\n");
  ScanNetworks();
  ASSERT_EQ(NetworkList().size(), 2u);
  Type("chave-segura\n");
  ConnectNetwork(NetworkList()[0]);
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
  // The profile handed to netsh is well-formed XML naming the network exactly.
  pugi::xml_document doc;
  // ProfilePath is the profile file written for the last connect, so the first hostile name is the
  // one read back.
  ASSERT_TRUE(doc.load_file(ProfilePath().c_str()));
  std::string name = doc.select_node("//SSIDConfig/SSID/name").node().text().get();
  EXPECT_EQ(name, "a\" & touch " + pwned + " & \"\n");  // XML reads CR LF as LF
  ClearScreen();
  Type("outra-chave\n");
  ConnectNetwork(NetworkList()[1]);
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
  // Checked only after both names have connected, so a command run by either would leave the file.
  EXPECT_NE(access(pwned.c_str(), F_OK), 0) << "a network name ran a command";
}

TEST_F(Wifi, NetworksFromTheTenthOnConnectDespiteTheirLeadingBlank) {
  // A generated scenario of twelve networks, one access point each; from the tenth on, the list
  // entry begins with a blank.
  WriteScenario("interface Wi-Fi\ngenerate 12 1\n");
  ScanNetworks();
  ASSERT_EQ(NetworkList().size(), 12u);
  ASSERT_EQ(NetworkList()[10], " Rede Gerada 11\r\n");
  Type("senha1011\n");
  ConnectNetwork(NetworkList()[10]);
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
  ClearScreen();
  ScanNetworks();
  // The leading blank is still part of the name shown in the menu after connecting.
  EXPECT_NE(MenuAsShown().find(" Rede Gerada 11, conectado"), std::string::npos);
}

TEST_F(Wifi, FortyNetworksWithTwoAccessPointsEachAreAllListed) {
  // Forty networks with two access points each must still come out as forty entries, one per
  // network.
  WriteScenario("interface Wi-Fi\ngenerate 40 2\n");
  ScanNetworks();
  EXPECT_EQ(NetworkList().size(), 40u);
  EXPECT_EQ(NetworkList()[39], " Rede Gerada 40\r\n");
}

TEST_F(Wifi, TheHiddenNetworkIsJoinedByItsNameThenListedByIt) {
  ScanNetworks();
  // The hidden network has an empty name in the list, just CR LF.
  ASSERT_EQ(NetworkList()[5], "\r\n");
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("Rede oculta, segura, sinal 30%"), std::string::npos) << menu;
  // Two answers queued at once: the hidden name at the name prompt, then the key.
  Type("Casa Oculta\nrede-oculta\n");
  ConnectNetwork(NetworkList()[5]);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Digite o nome da rede oculta: Casa Oculta"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Digite a chave"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Solicitando conexão de Casa Oculta"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
  // The profile says the network hides its name.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(ProfilePath().c_str()));
  // nonBroadcast set to true marks the profile as one for a network that does not broadcast its
  // name.
  EXPECT_STREQ(doc.child("WLANProfile").child("SSIDConfig").child("nonBroadcast").text().get(), "true");
  ClearScreen();
  ScanNetworks();
  menu = MenuAsShown();
  EXPECT_NE(menu.find("Casa Oculta, conectado, segura, sinal 30%"), std::string::npos) << menu;
}

TEST_F(Wifi, AHiddenNameThatIsNotInRangeFailsAndLeavesNoProfile) {
  ScanNetworks();
  // The name holds quotes and "name=x", and the network it names is not in range.
  Type("Outra \"Casa\" name=x\nrede-oculta\n");
  ConnectNetwork(NetworkList()[5]);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Erro na operação, código: A rede especificada pelo perfil \"Outra \"Casa\" name=x\" não está "
                        "disponível"),
            std::string::npos)
      << screen;
  // The failed connect leaves no saved profile for the typed name.
  EXPECT_EQ(RunQuery("netsh wlan show profiles").find("Outra"), std::string::npos);
}

TEST_F(Wifi, AnEmptyOrTooLongHiddenNameAsksNothingMore) {
  ScanNetworks();
  Type("\n");
  ConnectNetwork(NetworkList()[5]);
  // Rows joins lines with '\n', so this checks that "Cancelado" comes on the very next line after
  // the empty name.
  EXPECT_NE(Rows().find("Digite o nome da rede oculta:\nCancelado"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("Digite a chave"), std::string::npos) << Screen();
  ClearScreen();
  // 33 characters is one over the maximum; the second Enter leaves the repeated question empty, so
  // nothing is requested.
  Type(std::string(33, 'x') + "\n\n");
  ConnectNetwork(NetworkList()[5]);
  EXPECT_NE(Screen().find("O nome de uma rede tem no máximo 32 caracteres."), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("Solicitando"), std::string::npos) << Screen();
}

TEST_F(Wifi, DualBandRoutersAreListedOncePerNetwork) {
  // Each network here is heard through several access points; the list must show each once.
  UseScenario(std::string(ZELNAR_SOURCE_DIR) + "/tools/netsh/dualband.scenario");
  ScanNetworks();
  // Six entries in total, one per network, whatever the number of access points.
  ASSERT_EQ(NetworkList().size(), 6u);
  std::string menu = MenuAsShown();
  for (const char* item : {"CasaAzul, segura, sinal 88%", "Apartamento 302, segura, sinal 71%",
                           "Sinal forte, segura, sinal 35%", "Rede, segura, sinal 60%",
                           "MinhaRede, conectado, segura, sinal 58%", "Wi-Fi Aberta da Praça, sinal 40%"})
    EXPECT_NE(menu.find(item), std::string::npos) << item << "\n" << menu;
}

TEST_F(Wifi, AWrongKeyOnASlowNetworkIsAFailure) {
  ScopedEnv slower("ZELNAR_TIME_SCALE", "0.1");  // 3 s for the association's answer
  WriteScenario("associate 1500\nnetwork \"Escola\" WPA2-Personal CCMP key=escola2024\nap 00:1a:2b:3c:4d:01 74 802.11n\n");
  ScanNetworks();
  Type("errada-de-novo\n");
  ConnectNetwork(Raw("Escola"));
  std::string screen = Screen();
  EXPECT_NE(screen.find("Erro na operação, código: Falha ao conectar à rede \"Escola\": a chave"), std::string::npos)
      << screen;
  // Neither "sucesso" nor "estabelecida" may appear anywhere on screen, so a late success message
  // would also fail this check.
  EXPECT_EQ(screen.find("sucesso"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("estabelecida"), std::string::npos) << screen;
}

// The key only silences the wait: it is not left to cut the result.
TEST_F(Wifi, AKeyDuringASlowConnectCutsOnlyTheSpeech) {
  ScopedEnv slower("ZELNAR_TIME_SCALE", "0.1");
  WriteScenario("associate 1500\nnetwork \"Escola\" WPA2-Personal CCMP key=escola2024\nap 00:1a:2b:3c:4d:01 74 802.11n\n"
                "profile \"Escola\"\n");
  ScanNetworks();
  // A single key is queued while the slow association is waited for.
  Type("x");
  ConnectNetwork(Raw("Escola"));
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
  // The key was consumed during the wait, so nothing is left to answer a later question.
  EXPECT_FALSE(KeyWaiting());
}

// A saved key the network refuses is asked again at the next choice, and the
// key typed then replaces it.
TEST_F(Wifi, ARefusedSavedKeyIsAskedAgain) {
  // The saved profile holds a key the network refuses, so the first connect fails without asking
  // for a key.
  WriteScenario("network \"Longe\" WPA2-Personal CCMP key=longe12345\nap 00:1a:2b:3c:4d:01 74 802.11n\n"
                "profile \"Longe\" key=errada123\n");
  ScanNetworks();
  ConnectNetwork(Raw("Longe"));
  EXPECT_NE(Screen().find("a chave de segurança da rede não está correta"), std::string::npos) << Screen();
  ClearScreen();
  Type("longe12345\n");
  ConnectNetwork(Raw("Longe"));
  // The second choice asks for the key again despite the earlier saved profile.
  EXPECT_NE(Screen().find("Digite a chave de segurança"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
}

TEST_F(Wifi, ASlowScanIsWaitedFor) {
  WriteScenario("delay 1700\nnetwork \"Escola\" WPA2-Personal CCMP key=escola2024\nap 00:1a:2b:3c:4d:01 74 802.11n\n");
  ScanNetworks();
  EXPECT_EQ(NetworkList(), std::vector<std::string>{"Escola\r\n"});
}

TEST_F(Wifi, StoppedServiceIsSaidInsteadOfAnEmptyMenu) {
  WriteScenario("fail service\n");
  ScanNetworks();
  EXPECT_TRUE(NetworkList().empty());
  // An empty list alone does not tell a stopped service from no networks; this flag does.
  EXPECT_TRUE(WirelessUnavailable());
  EXPECT_NE(Screen().find("O serviço de rede sem fio não está funcionando; não há redes para listar."),
            std::string::npos) << Screen();
  Type("qualquer-chave\n");
  // A name chosen from an earlier list, so the connect is tried even though this scan found
  // nothing.
  ConnectNetwork("Qualquer\r\n");  // as if chosen from an older list
  std::string screen = Screen();
  EXPECT_NE(screen.find("Erro na operação, código: O Serviço de Configuração Automática"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Conexão estabelecida"), std::string::npos) << screen;
}

// eduroam: user and password, the server checked for the user's realm.
TEST_F(Wifi, EduroamIsJoinedWithUserAndPassword) {
  ScanNetworks();
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("eduroam, corporativa, sinal 63%"), std::string::npos) << menu;
  // A user without a realm is asked again.
  Type("aluno\naluno@ufx.br\nsegredo123\n");
  ConnectNetwork(Raw("eduroam"));
  std::string screen = Rows();
  EXPECT_EQ(screen.find("Digite a chave"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Usuário: aluno\nDigite o usuário com o domínio depois da arroba, como aluno@ufx.br."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Usuário: aluno@ufx.br\nSenha:"), std::string::npos) << screen;
  // The password is typed as the key is: in the background's colour.
  int fg = -1, bg = -2;
  ColoursOf("segredo123", &fg, &bg);
  // The password gets the same invisible colours as a key.
  EXPECT_EQ(fg, bg);
  EXPECT_NE(screen.find("Conexão estabelecida"), std::string::npos) << screen;
  // The password is in no file of ours once the connect has answered.
  std::string dir = ProfilePath().substr(0, ProfilePath().rfind('/'));
  // The temporary EAP file beside the profile must be gone once the connect has answered.
  EXPECT_NE(access((dir + "/zelnar-eap.xml").c_str(), F_OK), 0);
  EXPECT_EQ(ReadFileBytes(ProfilePath()).find("segredo123"), std::string::npos);
}

TEST_F(Wifi, AWrongPasswordOrRealmIsSaidAndAskedAgain) {
  ScanNetworks();
  Type("aluno@ufx.br\nerrada\n");
  ConnectNetwork(Raw("eduroam"));
  // Wrong password: the refusal is said in words, and no eduroam profile is kept afterwards.
  EXPECT_NE(Screen().find("Erro na operação, código: Falha ao conectar à rede \"eduroam\": o usuário ou a senha não foram "
                          "aceitos."),
            std::string::npos)
      << Screen();
  EXPECT_EQ(RunQuery("netsh wlan show profiles").find("eduroam"), std::string::npos);
  ClearScreen();
  // A different realm gets a server certificate refusal instead of a password one.
  Type("aluno@ufy.br\nsegredo123\n");
  ConnectNetwork(Raw("eduroam"));
  EXPECT_NE(Screen().find("\"eduroam\": o certificado do servidor não foi aceito."), std::string::npos) << Screen();
  ClearScreen();
  Type("\n");
  ConnectNetwork(Raw("eduroam"));
  // An empty user line cancels at once.
  EXPECT_NE(Rows().find("Usuário:\nCancelado"), std::string::npos) << Screen();
}

// Every printable Latin-1 byte of a password reaches netsh as typed.
TEST_F(Wifi, APasswordOfEveryPrintableByteIsTakenAsTyped) {
  // All printable ASCII, then the printable upper half of Latin-1; each range is one password,
  // tried in its own round.
  for (auto [first, last] : {std::pair{0x20, 0x7E}, std::pair{0xA0, 0xFF}}) {
    std::string password, escaped;
    for (int c = first; c <= last; ++c) {
      password += static_cast<char>(c);
      char buf[8];
      // Each byte is written as a \xNN escape in the scenario, so quotes, backslashes and spaces
      // need no other quoting.
      snprintf(buf, sizeof buf, "\\x%02X", c);
      escaped += buf;
    }
    WriteScenario("network \"eduroam\" WPA2-Enterprise CCMP user=aluno@ufx.br \"password=" + escaped +
                  "\"\nap 00:1d:a2:60:11:01 63 802.11ac\n");
    ScanNetworks();
    // Typed a little at a time while the program waits: the key queue holds 64.
    std::string rest = "aluno@ufx.br\n" + password + "\n";
    // Typing waits until the queue is empty and then adds at most 32 characters, keeping within
    // the queue's 64.
    SetHeadlessIdleHook([&rest] {
      if (rest.empty() || KeyWaiting()) return;
      for (unsigned char c : rest.substr(0, 32)) PostMessage(kMsgChar, c == '\n' ? 13 : c, 0);
      rest.erase(0, 32);
    });
    ConnectNetwork(Raw("eduroam"));
    // Cleared before rest goes out of scope at the end of the round, since the hook captures it by
    // reference.
    SetHeadlessIdleHook(nullptr);
    EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << first << Screen();
    ClearScreen();
    // The profile saved in this round would otherwise change the next round's connect.
    unlink((dir_.path() + "/wifi.state").c_str());  // the next round starts afresh
  }
}

TEST_F(Wifi, ALoginPageIsSaidAfterTheConnectionAndInTheItem) {
  ScanNetworks();
  Type("hotel2024\n");
  ConnectNetwork(Raw("Hotel Atlântico"));
  // The login notice comes on the line right after the connection message.
  EXPECT_NE(Rows().find("Conexão estabelecida\nA rede pede login numa página da web; abra o navegador para entrar."),
            std::string::npos)
      << Screen();
  ClearScreen();
  ScanNetworks();
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("Hotel Atlântico, conectado, pede login, segura, sinal 77%"), std::string::npos) << menu;
}

TEST_F(Wifi, NoInternetIsSaidAndAFullOneOrASlowCheckSaysNothing) {
  // Three open networks: one without internet, one limited, one with no internet line; limited is
  // said the same way as none.
  WriteScenario("network \"Rodoviária\" Aberta Nenhuma\nap 00:00:00:00:00:01 52 802.11n\ninternet \"Rodoviária\" none\n"
                "network \"Praia\" Aberta Nenhuma\nap 00:00:00:00:00:02 50 802.11n\ninternet \"Praia\" limited\n"
                "network \"Casa\" Aberta Nenhuma\nap 00:00:00:00:00:03 40 802.11n\n");
  ScanNetworks();
  ConnectNetwork(Raw("Rodoviária"));
  EXPECT_NE(Rows().find("Conexão estabelecida\nA rede não dá acesso à internet."), std::string::npos) << Screen();
  ClearScreen();
  ScanNetworks();
  std::string menu = MenuAsShown();
  EXPECT_NE(menu.find("Rodoviária, conectado, sem internet, sinal 52%"), std::string::npos) << menu;
  ClearScreen();
  ConnectNetwork(Raw("Praia"));
  EXPECT_NE(Rows().find("Conexão estabelecida\nA rede não dá acesso à internet."), std::string::npos) << Screen();
  ClearScreen();
  ConnectNetwork(Raw("Casa"));
  EXPECT_NE(Rows().find("Conexão estabelecida"), std::string::npos) << Screen();
  // A network with full access says nothing about the internet at all.
  EXPECT_EQ(Screen().find("internet"), std::string::npos) << Screen();
}

TEST_F(Wifi, AConnectivityCheckThatHangsIsLeftUnsaidAfterThreeSeconds) {
  // The connectivity probe hangs for far longer than the program will wait; the network is already
  // connected with a profile, so the scan itself runs the check.
  WriteScenario("probe 20000\nnetwork \"Hotel\" Aberta Nenhuma\nap 00:00:00:00:00:01 52 802.11n\n"
                "internet \"Hotel\" portal\nconnected \"Hotel\"\nprofile \"Hotel\"\n");
  auto start = std::chrono::steady_clock::now();
  ScanNetworks();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The window 2.9–4.5 s shows the scan waited about three seconds, then gave up instead of
  // waiting out the probe.
  EXPECT_LT(seconds, 4.5);
  EXPECT_GE(seconds, 2.9);
  std::string menu = MenuAsShown();
  // The portal result never arrived, so the item has no login note.
  EXPECT_NE(menu.find("Hotel, conectado, sinal 52%"), std::string::npos) << menu;
}

TEST_F(Wifi, AWpa3NetworkGetsAnSaeProfile) {
  UseScenario(std::string(ZELNAR_SOURCE_DIR) + "/tools/netsh/networks.scenario");
  ScanNetworks();
  Type("wpa3segura\n");
  ConnectNetwork(Raw("Casa WPA3"));
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(ProfilePath().c_str()));
  // The WPA3 network's profile names SAE as its authentication.
  EXPECT_STREQ(
      doc.child("WLANProfile").child("MSM").child("security").child("authEncryption").child("authentication").text().get(),
      "WPA3SAE");
}

TEST_F(Wifi, AWepNetworkIsSaidToBeUnsupportedAndAsksNothing) {
  UseScenario(std::string(ZELNAR_SOURCE_DIR) + "/tools/netsh/networks.scenario");
  ScanNetworks();
  // A key is queued only to show it is never asked for; "Digite" must not appear anywhere.
  Type("12345678\n");
  ConnectNetwork(Raw("Loja Antiga"));
  std::string screen = Screen();
  EXPECT_NE(screen.find("O Zelnar não sabe entrar nesta rede: ela usa uma segurança antiga, como WEP,"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Digite"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Solicitando"), std::string::npos) << screen;
}

// Delete on a saved network: asked, forgotten, and its next choice asks the key.
TEST_F(Wifi, DeleteForgetsASavedNetworkAndItsNextChoiceAsksTheKey) {
  ScanNetworks();
  Then([this] {
    // A letter jumps to the first network starting with it.
    Letter('e');  // Escritório Santos
    Key(kKeyDelete);
  });
  ThenShows("Esquecer a rede Escritório Santos? (S/N)", [] { Letter('s'); });
  // After the delete, the highlight stays on the deleted network, and Enter chooses it.
  Then([this] { Key(kKeyEnter); });  // the highlight stayed on it
  // Escritório Santos is the seventh item of the demo list.
  EXPECT_EQ(Choose(), 7);
  EXPECT_TRUE(Seen("Rede Escritório Santos esquecida.")) << AllSeen();
  EXPECT_EQ(Profiles().find("Escritório Santos"), std::string::npos) << Profiles();
  ClearScreen();
  Type("santos2020\n");
  ConnectNetwork(Raw("Escritório Santos"));
  EXPECT_NE(Screen().find("Digite a chave de segurança da rede sem fio"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("Conexão estabelecida"), std::string::npos) << Screen();
}

TEST_F(Wifi, DeleteOnANetworkWithoutAProfileSaysSoAndAsksNothing) {
  ScanNetworks();
  Then([this] {
    Letter('c');  // Café Central
    Key(kKeyDelete);
  });
  // No question is asked, so the next key wait is the list again, left with ESC.
  Then([this] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
  EXPECT_TRUE(Seen("A rede Café Central não está salva.")) << AllSeen();
  EXPECT_FALSE(Seen("Esquecer")) << AllSeen();
}

// Keys typed before the question never answer it; N keeps the profile.
TEST_F(Wifi, OnlyAKeyPressedAfterTheQuestionAnswersIt) {
  ScanNetworks();
  Then([this] {
    Letter('e');
    Key(kKeyDelete);
    // The 's' typed before the question is asked does not answer it.
    Letter('s');
  });
  // Only this 'n', pressed at the question, answers it and keeps the profile.
  Then([this] { Letter('n'); });
  Then([this] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
  EXPECT_TRUE(Seen("Cancelado")) << AllSeen();
  EXPECT_NE(Profiles().find("Escritório Santos"), std::string::npos) << Profiles();
}

// netsh refusing the delete: its words are said and kept under the title,
// and the profile is still there.
TEST_F(Wifi, ADeleteNetshRefusesIsSaid) {
  TempDir bin;
  std::string netsh = bin.Write("netsh", "#!/bin/sh\nif [ \"$2\" = delete ]; then\n"
                                         "  printf 'Falha ao excluir o perfil: acesso negado.\\r\\n'; exit 1\nfi\n"
                                         "exec " + kBuild + "/netsh \"$@\"\n");
  chmod(netsh.c_str(), 0755);
  // Prepended ahead of the fixture's PATH, so this fake is found first.
  ScopedEnv path("PATH", bin.path() + ":" + std::string(getenv("PATH")));
  ScanNetworks();
  Then([] {
    Letter('e');
    Key(kKeyDelete);
  });
  Then([] { Letter('s'); });
  ThenShows("Erro na operação, código: Falha ao excluir o perfil: acesso negado.", [] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
  EXPECT_NE(Profiles().find("Escritório Santos"), std::string::npos) << Profiles();
}

TEST_F(Wifi, ForgettingTheConnectedNetworkDisconnectsItFirst) {
  ScanNetworks();
  // The highlight starts on the first item, the connected CasaAzul.
  Then([this] { Key(kKeyDelete); });  // CasaAzul, connected
  Then([this] { Letter('s'); });
  // The list comes back without "conectado": the network was disconnected before it was forgotten.
  ThenShows("CasaAzul, segura, sinal 88%", [] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
  EXPECT_TRUE(Seen("Rede CasaAzul esquecida.")) << AllSeen();
  EXPECT_FALSE(ShowsSsid(RunQuery("netsh wlan show interfaces"), "CasaAzul"));
}

// Quotes, backslashes, a leading "-" and "name=" are the name and nothing else.
TEST_F(Wifi, AHostileNameIsForgottenAsItselfAndNothingElse) {
  // Three saved networks whose names look like switches and "name=" arguments; the first,
  // strongest one is deleted.
  WriteScenario("network \"-a \\\"b\\\" \\\\c name=d\" WPA2-Personal CCMP key=chave-um\nap 00:11:22:33:44:55 80 802.11n\n"
                "network \"name=d\" WPA2-Personal CCMP key=chave-dois\nap 00:11:22:33:44:66 70 802.11n\n"
                "network \"-a\" WPA2-Personal CCMP key=chave-tres\nap 00:11:22:33:44:77 60 802.11n\n"
                "profile \"-a \\\"b\\\" \\\\c name=d\"\nprofile \"name=d\"\nprofile \"-a\"\n");
  ScanNetworks();
  Then([this] { Key(kKeyDelete); });
  Then([this] { Letter('s'); });
  Then([this] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
  std::string profiles = Profiles();
  // Only the exact first name is removed; the two names it contains as parts must survive.
  EXPECT_EQ(profiles.find("-a \"b\" \\c name=d"), std::string::npos) << profiles;
  EXPECT_NE(profiles.find(": name=d\r\n"), std::string::npos) << profiles;
  EXPECT_NE(profiles.find(": -a\r\n"), std::string::npos) << profiles;
}

// F5 reads the radio again and keeps the highlight on the same network.
TEST_F(Wifi, F5ListsAgainKeepingTheNetwork) {
  const std::string two = "network \"Alfa\" Aberta Nenhuma\nap 00:11:22:33:44:55 80 802.11n\n"
                          "network \"Beta\" Aberta Nenhuma\nap 00:11:22:33:44:66 70 802.11n\n";
  WriteScenario(two);
  ScanNetworks();
  Then([this, two] {
    // Run at the first key wait: the radio now also has Nova, with the strongest signal, ahead of
    // Alfa and Beta.
    WriteScenario("network \"Nova\" Aberta Nenhuma\nap 00:11:22:33:44:77 90 802.11n\n" + two);
    // Down moves from Alfa to Beta before F5.
    Key(kKeyDown);
    // kKeyF1 + 4 is F5.
    Key(kKeyF1 + 4);
  });
  ThenShows("Nova, sinal 90%", [] { Key(kKeyEnter); });
  // Beta is now third, after Nova and Alfa, and still highlighted, so Enter returns 3.
  EXPECT_EQ(Choose(), 3);
  EXPECT_EQ(NetworkList()[2], "Beta\r\n");
}

// F1: the keys printed and said; a key goes back to the list. The hint is
// said once, after the first network.
TEST_F(Wifi, F1ShowsTheKeysAndAKeyGoesBack) {
  ScanNetworks();
  ThenShows("F1 para ajuda.", [] { Key(kKeyF1); });
  Then([this] {
    for (const char* line : {"Teclas do Zelnar:", "F1: esta ajuda. F5: lista as redes de novo. Delete: esquece a rede salva.",
                             "Na chave: F2 soletra o que foi digitado", "Tecle algo para voltar à lista."})
      EXPECT_NE(Screen().find(line), std::string::npos) << line << "\n" << Screen();
    // Any key returns to the list; Down is used here.
    Key(kKeyDown);
  });
  Then([this] {
    EXPECT_NE(Screen().find("Lista de redes disponíveis"), std::string::npos) << Screen();
    // After returning from help, the hint is not shown again.
    EXPECT_EQ(Screen().find("F1 para ajuda."), std::string::npos) << "said once\n" << Screen();
    Key(kKeyEscape);
  });
  EXPECT_EQ(Choose(), 0);
}

const char* const kRadioOffScenario =
    "fail radio\nnetwork \"Escola\" WPA2-Personal CCMP key=escola2024\nap 00:1a:2b:3c:4d:01 74 802.11n\n";

TEST_F(Wifi, WithTheRadioOffSSwitchesItOnAndListsTheNetworks) {
  WriteScenario(kRadioOffScenario);
  ScanNetworks();
  // The scan records why it is empty, and the list uses that reason to ask about the radio.
  EXPECT_EQ(LastScan(), EmptyScan::kRadioOff);
  ThenShows("A rede sem fio está desligada. Ligar? (S/N)", [] { Letter('s'); });
  // After S switches the radio on, the list is read again and shows the network.
  ThenShows("Escola, segura, sinal 74%", [] { Key(kKeyEnter); });
  EXPECT_EQ(Choose(), 1);
}

TEST_F(Wifi, WithTheRadioOffNLeavesItOff) {
  WriteScenario(kRadioOffScenario);
  ScanNetworks();
  Then([this] { Letter('n'); });
  EXPECT_EQ(Choose(), 0);
  // Refusing keeps the radio off, which the message says, and a new scan still finds it off.
  EXPECT_NE(Screen().find("A rede sem fio está desligada; ligue-a ou saia do modo avião e abra o Zelnar."),
            std::string::npos) << Screen();
  ScanNetworks();
  EXPECT_EQ(LastScan(), EmptyScan::kRadioOff);
}

// A netsh that answers nothing: the reason, then F5 lists once it answers.
TEST_F(Wifi, ANetshThatAnswersNothingIsSaidAndF5ListsAgain) {
  WriteScenario("silent\n");
  ScanNetworks();
  Then([this] {
    EXPECT_NE(Screen().find("O serviço de rede sem fio não respondeu. F5 lista de novo, ESC sai."), std::string::npos)
        << Screen();
    WriteScenario("network \"Escola\" Aberta Nenhuma\nap 00:1a:2b:3c:4d:01 74 802.11n\n");
    Key(kKeyF1 + 4);
  });
  ThenShows("Escola, sinal 74%", [] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
}

TEST_F(Wifi, NoNetworkInRangeIsSaidAndEscLeaves) {
  WriteScenario("interface Wi-Fi\n");
  ScanNetworks();
  // Down on the empty list only sounds the error tone; the next key wait is again the list.
  ThenShows("Nenhuma rede encontrada. F5 lista de novo, ESC sai.", [] { Key(kKeyDown); });  // the error tone
  Then([] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
}

TEST_F(Wifi, AnAnswerThatIsNotTheListIsSaid) {
  TempDir bin;
  // A fake netsh whose only answer is a line that is not a network list, whatever it is asked.
  std::string netsh = bin.Write("netsh", "#!/bin/sh\nprintf 'erro interno 0x80\\r\\n'\n");
  chmod(netsh.c_str(), 0755);
  ScopedEnv path("PATH", bin.path() + ":" + std::string(getenv("PATH")));
  ScanNetworks();
  // Not empty and not a list, so the scan marks it as unreadable.
  EXPECT_EQ(LastScan(), EmptyScan::kUnreadable);
  ThenShows("O serviço de rede sem fio respondeu o que não se lê. F5 lista de novo, ESC sai.",
            [] { Key(kKeyEscape); });
  EXPECT_EQ(Choose(), 0);
}

}  // namespace
