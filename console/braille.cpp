#include "console/braille.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "console/keyboard.h"
#include "platform/braille.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "speech/output.h"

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

void Show(std::string_view text, int cursor, bool item) {
  gShown.assign(text);
  gItem = item;
  gGoesOn = false;
  WriteBraille(text, cursor);
}

// Each text as it is given out. The highlighted item, a routing key over it
// choosing it; the line being typed with its cursor (a hidden key comes as
// blanks: one blank cell a character); every other text until the next one.
// A text that ends in a blank is the first part of one said in parts
// ("Solicitando conex\xE3o de " and the network's name; "Confirma fim ? " and
// the key answered), and the next goes on after it.
void Watch(TextKind kind, std::string_view text, int cursor) {
  switch (kind) {
    case TextKind::kMenuItem: return Show(text, -1, true);
    case TextKind::kSpelled:  // the item stays shown while spelled
    case TextKind::kHint: return;  // and while the hint after it is said
    case TextKind::kEcho: return Show(text, cursor, false);
    default: {
      const std::string shown = gGoesOn ? gShown + std::string(text) : std::string(text);
      Show(shown, -1, false);
      gGoesOn = !text.empty() && text.back() == ' ';
    }
  }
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
  OpenBraille(KeysWaiting, WindowSystemId());
  SetTextWatcher(Watch);
  if (!gExitHook) {
    std::atexit(Release);
    gExitHook = true;
  }
}

void StopBrailleDisplay() {
  if (!gStarted) return;
  gStarted = false;
  SetTextWatcher(nullptr);
  // Long enough for BRLTTY to take the display back; a daemon that does not
  // answer is not waited for.
  CloseBraille(500);
}
