// The braille display through a real BRLTTY (its virtual driver, no
// hardware) and a display of the test's own: what is written is what the
// display shows, its keys come back as the program's keys, a daemon that
// dies or never answers stops nothing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/braille.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "platform/braille.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "speech/output.h"
#include "tests/support/brltty_daemon.h"
#include "tests/support/screen.h"
#include "tests/support/testenv.h"

namespace {
const std::string kItem = "CasaAzul, conectado, segura, sinal 88%";
std::atomic<int> gTold{0};
void Told() { ++gTold; }

// Waits at most 5 s for the connection to take the display.
bool WaitConnected() {
  for (int i = 0; i < 250 && !BrailleConnected(); ++i) SleepMs(20);
  return BrailleConnected();
}

// The daemon up, and the display taken by the connection.
bool Connect(PrivateBrltty& daemon) {
  if (!daemon.Ready()) return false;
  OpenBraille(Told, 0);
  return WaitConnected();
}

// The next key the display sent, waited for at most 5 s.
bool NextKey(BrailleKey* key) {
  for (int i = 0; i < 250; ++i) {
    if (ReadBrailleKey(key)) return true;
    SleepMs(20);
  }
  return false;
}

// The daemon up, the display taken and showing the item.
void ShowItem(PrivateBrltty& daemon) {
  ASSERT_TRUE(Connect(daemon));
  WriteBraille(kItem, -1);
  ASSERT_TRUE(daemon.WaitShown(kItem)) << daemon.Shown();
}

class Braille : public ::testing::Test {
 protected:
  void SetUp() override {
    gTold = 0;
    SelectBrailleBackend("brlapi");
  }
  void TearDown() override { CloseBraille(1000); }
};

TEST_F(Braille, TextIsShownAsWritten) {
  PrivateBrltty daemon;
  ASSERT_TRUE(Connect(daemon));
  EXPECT_EQ(BrailleCells(), 40);
  WriteBraille("Conex\xE3o estabelecida", -1);
  EXPECT_TRUE(daemon.WaitShown("Conex\xE3o estabelecida")) << daemon.Shown();
}

TEST_F(Braille, EveryLatin1CharacterArrives) {
  PrivateBrltty daemon(160);
  ASSERT_TRUE(Connect(daemon));
  std::string text;
  for (int c = 33; c <= 126; ++c) text += char(c);
  for (int c = 161; c <= 226; ++c) text += char(c);
  ASSERT_EQ(text.size(), 160u);
  WriteBraille(text, -1);
  EXPECT_TRUE(daemon.WaitShown(text)) << daemon.Shown();
  // The rest of the upper half, and control bytes, which show as blanks.
  text.clear();
  for (int c = 227; c <= 255; ++c) text += char(c);
  WriteBraille(text + "\x01\x1b\x7f" + "fim", -1);
  EXPECT_TRUE(daemon.WaitShown(text + "   fim")) << daemon.Shown();
}

class BrailleSizes : public Braille, public ::testing::WithParamInterface<int> {};

TEST_P(BrailleSizes, ALongTextIsPannedByTheDisplaysKeys) {
  const int cells = GetParam();
  PrivateBrltty daemon(cells);
  ASSERT_TRUE(Connect(daemon));
  EXPECT_EQ(BrailleCells(), cells);
  WriteBraille(kItem, -1);
  EXPECT_TRUE(daemon.WaitShown(kItem.substr(0, size_t(cells)))) << daemon.Shown();
  if (size_t(cells) >= kItem.size()) return;
  daemon.Send("FWinRt");
  std::string second = kItem.substr(size_t(cells), size_t(cells));
  while (!second.empty() && second.back() == ' ') second.pop_back();
  EXPECT_TRUE(daemon.WaitShown(second)) << daemon.Shown();
  daemon.Send("FWinLt");
  EXPECT_TRUE(daemon.WaitShown(kItem.substr(0, size_t(cells)))) << daemon.Shown();
  // Panning is the display's: no key reaches the program.
  BrailleKey key;
  EXPECT_FALSE(ReadBrailleKey(&key));
}

INSTANTIATE_TEST_SUITE_P(Cells, BrailleSizes, ::testing::Values(1, 12, 40, 80, 160));

TEST_F(Braille, TheCursorsPartOfALongLineIsShown) {
  PrivateBrltty daemon(12);
  ASSERT_TRUE(Connect(daemon));
  // The cursor at 30 lies in the third part of twelve cells (24 to 35).
  WriteBraille(kItem, 30);
  EXPECT_TRUE(daemon.WaitShown(kItem.substr(24, 12))) << daemon.Shown();
}

TEST_F(Braille, KeysComeBackAsTheProgramsKeys) {
  PrivateBrltty daemon;
  ShowItem(daemon);
  BrailleKey key;
  struct Expected {
    const char* command;
    BrailleKey::Kind kind;
    int key;
    unsigned char ch;
    int position;
  };
  const Expected cases[] = {
      {"LnDn", BrailleKey::kKey, kKeyDown, 0, 0},       {"LnUp", BrailleKey::kKey, kKeyUp, 0, 0},
      {"Top", BrailleKey::kKey, kKeyHome, 0, 0},        {"Bot", BrailleKey::kKey, kKeyEnd, 0, 0},
      {"Return", BrailleKey::kKey, kKeyEnter, 0, 0},    {"KEY_ESCAPE", BrailleKey::kKey, kKeyEscape, 0, 0},
      {"KEY_BACKSPACE", BrailleKey::kKey, kKeyBackspace, 0, 0},
      {"KEY_FUNCTION 1", BrailleKey::kKey, kKeyF1 + 1, 0, 0},
      {"Route 3", BrailleKey::kRoute, 0, 0, 3},         {"PassChar 0x61", BrailleKey::kChar, 0, 'a', 0},
      {"PassChar 0xe7", BrailleKey::kChar, 0, 0xE7, 0}, {"PassDots 3", BrailleKey::kChar, 0, 'b', 0},
  };
  for (const Expected& e : cases) {
    daemon.Send(e.command);
    ASSERT_TRUE(NextKey(&key)) << e.command;
    EXPECT_EQ(key.kind, e.kind) << e.command;
    EXPECT_EQ(key.key, e.key) << e.command;
    EXPECT_EQ(key.ch, e.ch) << e.command;
    EXPECT_EQ(key.position, e.position) << e.command;
  }
  EXPECT_GE(gTold.load(), 1);
  // A key the program has no use for stays BRLTTY's.
  daemon.Send("WinUp");
  SleepMs(300);  // BRLTTY runs a command of its own before it takes the next
  daemon.Send("LnDn");
  ASSERT_TRUE(NextKey(&key));
  EXPECT_EQ(key.key, kKeyDown);
}

TEST_F(Braille, ARoutingKeyOnAPannedTextCountsFromTheTextsStart) {
  PrivateBrltty daemon(12);
  ASSERT_TRUE(Connect(daemon));
  WriteBraille(kItem, -1);
  ASSERT_TRUE(daemon.WaitShown(kItem.substr(0, 12)));
  daemon.Send("FWinRt");
  ASSERT_TRUE(daemon.WaitShown(kItem.substr(12, 12)));
  daemon.Send("Route 2");
  BrailleKey key;
  ASSERT_TRUE(NextKey(&key));
  EXPECT_EQ(key.kind, BrailleKey::kRoute);
  EXPECT_EQ(key.position, 14);
}

TEST_F(Braille, TheScreenComesBackWhenTheDisplayIsGivenBack) {
  PrivateBrltty daemon;
  ShowItem(daemon);
  CloseBraille(1000);
  daemon.Send("Noop");  // the vr driver redraws only when a command comes
  EXPECT_TRUE(daemon.WaitShown("no screen")) << daemon.Shown();
}

TEST_F(Braille, ADaemonThatDiesIsAskedAgainAtTheNextText) {
  PrivateBrltty daemon;
  ASSERT_TRUE(Connect(daemon));
  daemon.Kill();
  for (int i = 0; i < 250 && BrailleConnected(); ++i) SleepMs(20);
  EXPECT_FALSE(BrailleConnected());
  WriteBraille("sem leitor", -1);  // nobody there: nothing happens
  ASSERT_TRUE(daemon.Restart());
  SleepMs(1100);  // past the pause between two tries
  WriteBraille("Rede desconectada", -1);
  EXPECT_TRUE(daemon.WaitShown("Rede desconectada")) << daemon.Shown();
}

TEST_F(Braille, NoDaemonMeansNoDisplay) {
  PrivateBrltty daemon;  // names a port, but is never waited for: killed at once
  daemon.Kill();
  OpenBraille(Told, 0);
  WriteBraille(kItem, -1);
  SleepMs(200);
  EXPECT_FALSE(BrailleConnected());
  EXPECT_EQ(BrailleCells(), 0);
}

TEST_F(Braille, ADaemonWithoutADisplayMeansNoDisplay) {
  PrivateBrltty daemon(0);  // its "no braille" driver reports a display of 1 x 1
  ASSERT_TRUE(daemon.Ready());
  // BrlAPI closes the connections that come while its driver starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  OpenBraille(Told, 0);
  WriteBraille(kItem, -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(BrailleConnected());
  EXPECT_EQ(BrailleCells(), 0);
}

TEST_F(Braille, ADaemonThatNeverAnswersHoldsNothingUp) {
  // A socket that takes the connection and never says a word.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ScopedEnv host("BRLAPI_HOST", "127.0.0.1:" + std::to_string(ntohs(a.sin_port) - 4101));
  ScopedEnv auth("BRLAPI_AUTH", "none");
  int64_t start = NowMs();
  OpenBraille(Told, 0);
  for (int i = 0; i < 20; ++i) WriteBraille(kItem, i);
  CloseBraille(200);
  EXPECT_LT(NowMs() - start, 2000);
  EXPECT_FALSE(BrailleConnected());
  close(s);
}

TEST_F(Braille, TheNoneBackendShowsNothing) {
  PrivateBrltty daemon;
  ASSERT_TRUE(daemon.Ready());
  SelectBrailleBackend("none");
  OpenBraille(Told, 0);
  WriteBraille(kItem, -1);
  SleepMs(300);
  EXPECT_FALSE(BrailleConnected());
  EXPECT_EQ(daemon.Shown(), "no screen");
}
}  // namespace

namespace {
// The display beside the console: its keys in the key queue, the texts given
// out on it.
class BrailleConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessConsole();
    ASSERT_TRUE(daemon.Ready());
  }
  void TearDown() override { ResetConsole(); }
  // The display taken, showing a message.
  void ShowMessage() {
    StartBrailleDisplay();
    SayFixedText(TextKind::kMessage, "Lista", true, "ZLLISTA", false);
    ASSERT_TRUE(daemon.WaitShown("Lista")) << daemon.Shown();
  }
  PrivateBrltty daemon;
};

// Every code in the key queue after `ms` of pumping.
std::string QueuedAfter(int ms) {
  for (int i = 0; i < ms / 20; ++i) {
    KeyWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string codes;
  while (KeyWaiting()) codes += char(TakeKey());
  return codes;
}

TEST_F(BrailleConsole, KeysArriveAsTheKeyboardsCodes) {
  ShowMessage();
  for (const char* command : {"LnUp", "Bot", "KEY_ESCAPE", "PassChar 0xe7", "Return", "Route 1"}) {
    daemon.Send(command);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A routing key chooses nothing on a message.
  EXPECT_EQ(QueuedAfter(500), std::string("\0\x48\0\x4f\x1b\xe7\r", 7));
}

TEST_F(BrailleConsole, ARoutingKeyOverTheItemIsEnter) {
  StartBrailleDisplay();
  SayMenuItem(kItem, "", true);  // spelled: said by recorded letters, none here
  SayMenuItem(kItem, "", false);
  ASSERT_TRUE(daemon.WaitShown(kItem)) << daemon.Shown();
  daemon.Send("Route 37");  // the item's last character
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  daemon.Send("Route 38");  // past its end
  EXPECT_EQ(QueuedAfter(500), "\r");
}

TEST_F(BrailleConsole, AKeyFloodKeepsTheQueuesRule) {
  ShowMessage();
  // Fifty keys, as fast as BRLTTY takes them from its driver (one each
  // 40 ms or so), while the program does not look at its keys.
  for (int i = 0; i < 50; ++i) {
    daemon.Send("LnDn");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string codes = QueuedAfter(1000);
  // 64 codes: the keys of two codes each that found room, whole.
  ASSERT_EQ(codes.size(), 64u);
  for (size_t i = 0; i < codes.size(); i += 2) EXPECT_EQ(codes.substr(i, 2), std::string("\0\x50", 2)) << i;
}

TEST_F(BrailleConsole, AnAnswerIsShownAfterItsQuestion) {
  StartBrailleDisplay();
  SayFixedText(TextKind::kQuestion, "Confirma fim ? ", true, "ZLCONFIM", false);
  SayKey('n');
  EXPECT_TRUE(daemon.WaitShown("Confirma fim ? n")) << daemon.Shown();
  SayFixedText(TextKind::kMessage, "Lista", true, "ZLLISTA", false);
  EXPECT_TRUE(daemon.WaitShown("Lista")) << daemon.Shown();
}

TEST_F(BrailleConsole, AHiddenKeyShowsAsBlankCellsWithTheCursorAfterThem) {
  StartBrailleDisplay();
  HideText();
  EchoLine("abc", "c");
  // Dots 7 and 8 mark the cursor: the fourth cell, after three blank ones.
  EXPECT_TRUE(daemon.WaitDots(" | | |78|")) << daemon.Dots();
  RestoreColours();
  EchoLine("abcd", "d");
  EXPECT_TRUE(daemon.WaitShown("abcd")) << daemon.Shown();
}

TEST_F(BrailleConsole, BrailleOffConnectsNothing) {
  TempDir windows;
  windows.Write("TAVIRO.INI", "[ZELNAR]\r\nBRAILLE=N\r\n");
  ScopedEnv windir("WINDIR", windows.path());
  StartBrailleDisplay();
  SayMenuItem(kItem, "", true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(BrailleConnected());
  EXPECT_EQ(daemon.Shown(), "no screen");
}
}  // namespace
