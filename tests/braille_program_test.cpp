// The whole program with a braille display on a real BRLTTY (its virtual
// driver and a display of the test's own): the display shows what is said,
// its keys move and choose in the menu and type a security key, the screen
// comes back on it at the end, and a daemon killed in the middle stops
// nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "console/console.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_headless.h"
#include "tests/support/brltty_daemon.h"
#include "tests/support/e2e.h"
#include "tests/support/screen.h"

namespace {
const char* kRadio =
    "interface Wi-Fi\n"
    "network \"CasaAzul\" WPA2-Personal CCMP key=azul2024casa\n"
    "ap 00:11:22:33:44:55 88 802.11n 6\n"
    "network \"Padaria\" WPA2-Personal CCMP key=paoquente77\n"
    "ap 18:0f:76:5e:01:9a 54 802.11n 11\n"
    "network \"Biblioteca\" Aberta Nenhuma\n"
    "ap 66:77:88:99:aa:bb 40 802.11g 1\n"
    "connected \"CasaAzul\"\n"
    "profile \"CasaAzul\"\n";

const std::string kFirst = "CasaAzul, conectado, segura, sinal 88%";
const std::string kSecond = "Padaria, segura, sinal 54%";
const std::string kThird = "Biblioteca, sinal 40%";

// The row of the screen that holds the text, or 0.
int RowOf(const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (ScreenRow(row).find(text) != std::string::npos) return row;
  return 0;
}

// The highlighted item as the screen shows it: the row in the highlight colour.
bool Highlighted(const std::string& text) {
  const int row = RowOf(text);
  if (row == 0) return false;
  const size_t column = ScreenRow(row).find(text);
  return (ReadScreenCell(int(column) + 1, row).attr & 0x0F) == 14;
}

// A key pressed on the display, waited for until it has reached the program.
void Press(PrivateBrltty& display, const std::string& command) {
  display.Send(command);
  for (int i = 0; i < 250 && !MessagesPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(MessagesPending()) << command;
}

std::string Hex(unsigned char c) {
  const char* digits = "0123456789abcdef";
  return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

class BrailleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramDriver::NetshAvailable()) GTEST_SKIP() << "build/netsh is not built";
    ASSERT_TRUE(display.Ready());
  }
  // A step: once the display shows the first item, `then`.
  std::function<void()> AtFirst(std::function<void()> then) {
    return [this, then] {
      ASSERT_TRUE(display.WaitShown(kFirst)) << display.Shown();
      then();
    };
  }
  // BRLTTY shows its own screen again (its vr driver redraws when a command comes).
  bool GivenBack() {
    display.Send("Noop");
    return display.WaitShown("no screen");
  }
  PrivateBrltty display;
};

// A step in the menu: the display shows the item highlighted on the screen
// (the one said), then a key is pressed on the display.
std::function<void()> InMenu(PrivateBrltty& display, const std::string& item, const std::string& command) {
  return [&display, item, command] {
    ASSERT_TRUE(display.WaitShown(item)) << display.Shown();
    EXPECT_TRUE(Highlighted(item));
    Press(display, command);
  };
}

TEST_F(BrailleProgram, TheDisplayShowsTheItemSaidAndItsKeysMoveAndChoose) {
  ProgramDriver run(kRadio);
  run.Then(InMenu(display, kFirst, "LnDn"), {})
      .Then(InMenu(display, kSecond, "Bot"), {})
      .Then(InMenu(display, kThird, "Top"), {})
      .Then(InMenu(display, kFirst, "LnDn"), {})
      // A routing key past the item's text chooses nothing ...
      .Then(InMenu(display, kSecond, "Route 39"), {})
      // ... one over it chooses the item, whose security key is asked.
      .Then(InMenu(display, kSecond, "Route 3"), {});
  // The key, typed on the display's keyboard: one blank cell a character.
  const std::string key = "paoquente77";
  for (size_t i = 0; i < key.size(); ++i) {
    run.Then(
        [this, &key, i] {
          // What is typed so far shows as blank cells, never as the key.
          if (i > 0) {
            EXPECT_TRUE(display.WaitShown("")) << display.Shown();
          }
          Press(display, "PassChar " + Hex(static_cast<unsigned char>(key[i])));
        },
        {});
  }
  run.Then([&] { Press(display, "Return"); }, {})
      .Then(
          [&] {
            // Connected, and the list said again from its top.
            EXPECT_TRUE(RowOf("Padaria, conectado, segura, sinal 54%") > 0) << ScreenText();
            ASSERT_TRUE(display.WaitShown("CasaAzul, segura, sinal 88%")) << display.Shown();
            Press(display, "KEY_ESCAPE");
          },
          {})
      .Then(
          [&] {
            ASSERT_TRUE(display.WaitShown("Confirma fim ?")) << display.Shown();
            Press(display, "PassChar 0x73");
          },
          {});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.StepsDone(), 20);
  // The program has ended: BRLTTY shows its own screen again.
  EXPECT_TRUE(GivenBack()) << display.Shown();
}

TEST_F(BrailleProgram, ADaemonKilledMidRunStopsNothingAndIsFoundAgain) {
  ProgramDriver run(kRadio);
  run.Then(AtFirst([&] { display.Kill(); }), ::Press(kKeyDown))
      .Then(
          [&] {
            // Still running, and answering the keyboard.
            EXPECT_TRUE(Highlighted(kSecond));
            ASSERT_TRUE(display.Restart());
            // The daemon is asked again at most once a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
          },
          ::Press(kKeyDown))
      .Then(
          [&] {
            EXPECT_TRUE(Highlighted(kThird));
            EXPECT_TRUE(display.WaitShown(kThird)) << display.Shown();
          },
          PressEscape())
      .Then([] {}, TypeText("s"));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.StepsDone(), 4);
}

TEST_F(BrailleProgram, TheDisplayIsGivenBackWhenASignalEndsTheProgram) {
  ProgramDriver run(kRadio);
  // As the session's end sends it.
  run.Then(AtFirst([] { PostMessage(kMsgEndSignal, SIGTERM); }), {}).Then([] {}, {});
  EXPECT_EQ(run.Run(), 128 + SIGTERM);
  EXPECT_TRUE(GivenBack()) << display.Shown();
}

TEST_F(BrailleProgram, BrailleOffLeavesTheDisplayToBrltty) {
  ProgramDriver run(kRadio, "BRAILLE=N\r\n");  // in section ZELNAR
  run.Then(
         [&] {
           EXPECT_TRUE(Highlighted(kFirst));
           display.Send("Noop");
           EXPECT_FALSE(display.WaitShown(kFirst, 500));
           EXPECT_EQ(display.Shown(), "no screen");
         },
         PressEscape())
      .Then([] {}, TypeText("s"));
  EXPECT_EQ(run.Run(), 0);
}
}  // namespace
