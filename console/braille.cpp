#include "console/braille.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "console/keyboard.h"
#include "platform/braille.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {
bool gStarted = false;
bool gExitHook = false;
std::string gShown;      // the text on the display
bool gItem = false;      // it is a menu item: a routing key over it chooses it
bool gGoesOn = false;    // the next message goes on after it
std::atomic<bool> gPosted{false};

// Main thread: the keys the display's connection has read.
void TakeKeys(intptr_t) {
  gPosted = false;
  BrailleKey key;
  while (ReadBrailleKey(&key)) {
    switch (key.kind) {
      case BrailleKey::kChar: QueueTypedChar(key.ch); break;
      case BrailleKey::kRoute:
        if (gItem && key.position >= 0 && key.position < int(gShown.size())) QueueTypedChar(13);
        break;
      case BrailleKey::kKey:
        if (key.key == kKeyEnter) QueueTypedChar(13);
        else if (key.key == kKeyEscape) QueueTypedChar(27);
        else if (key.key == kKeyBackspace) QueueTypedChar(8);
        else if (key.key == kKeyTab) QueueTypedChar(9);
        else HandleKeyDown(key.key, 0, false);  // 0 and its key number, as the keyboard gives it
        break;
    }
  }
}

// The connection's thread: one call posted at a time, however many keys come.
void KeysWaiting() {
  if (!gPosted.exchange(true)) PostCall(TakeKeys, 0);
}

void Release() { StopBrailleDisplay(); }
}  // namespace

void StartBrailleDisplay() {
  if (gStarted) return;
  const std::string setting = GetProfileString("ZELNAR", "BRAILLE", "S", 80, "TAVIRO.INI");
  SelectBrailleBackend(!setting.empty() && (setting[0] == 'N' || setting[0] == 'n') ? "none" : "brlapi");
  gStarted = true;
  gShown.clear();
  gItem = gGoesOn = false;
  gPosted = false;
  OpenBraille(KeysWaiting);
  if (!gExitHook) {
    std::atexit(Release);
    gExitHook = true;
  }
}

void ShowOnBraille(std::string_view text, int cursor, bool menuItem) {
  if (!gStarted) return;
  gShown.assign(text);
  gItem = menuItem;
  gGoesOn = false;
  WriteBraille(text, cursor);
}

void ShowMessageOnBraille(std::string_view text) {
  std::string shown = gGoesOn ? gShown + std::string(text) : std::string(text);
  ShowOnBraille(shown, -1, false);
  gGoesOn = !text.empty() && text.back() == ' ';
}

void ShowLineOnBraille(std::string_view line, bool hidden) {
  ShowOnBraille(hidden ? std::string(line.size(), ' ') : std::string(line), int(line.size()), false);
}

void StopBrailleDisplay() {
  if (!gStarted) return;
  gStarted = false;
  // Long enough for BRLTTY to take the display back; a daemon that does not
  // answer is not waited for.
  CloseBraille(500);
}
