#include "app/choose.h"

#include <string>
#include <string_view>

#include "app/connect.h"
#include "app/messages.h"
#include "app/networks.h"
#include "app/zelnar.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "speech/speak.h"
#include "speech/sounds.h"

namespace {
constexpr char kListKeys[] = {char(kKeyNumberF1), char(kKeyNumberF5), char(kKeyNumberDelete), 0};
// The help's lines, one recorded message each.
constexpr const char* kHelp[] = {"ZLAJUD01", "ZLAJUD02", "ZLAJUD03", "ZLAJUD04", "ZLAJUD05",
                                 "ZLAJUD06", "ZLAJUD07", "ZLAJUD08", "ZLAJUD09", "ZLAJUD10"};
// "F1 para ajuda." stands after the list's title.
constexpr int kHintColumn = 32, kHintRow = 8;

bool gHintSaid = false;

// Once in a run, after the first network has been heard.
void SayHelpHint() {
  if (gHintSaid) return;
  gHintSaid = true;
  const int column = CursorColumn(), row = CursorRow();
  const unsigned char attribute = CurrentAttribute();
  RestoreColours();
  MoveCursor(kHintColumn, kHintRow);
  SayMessage("ZLAJUDA");
  SetCurrentAttribute(attribute);
  MoveCursor(column, row);  // the caret rests on the network again
}

// A key as the queue gives it; a key without a character gives 0 and *number.
unsigned char TakeWholeKey(unsigned char* number) {
  unsigned char k = TakeKey();
  CutSpeech();
  *number = k == 0 ? TakeKey() : 0;
  return k;
}

enum class Relist { kShow, kScan, kRescan };

// The title and the list again: as last scanned, scanned, or scanned after
// the radio looked again. What the last act said stays under the title,
// printed, for as long as the list is there.
void ShowList(Relist how, const std::string& status = "") {
  ShowSplash();
  SayMessage("ZLLISTA");
  if (!status.empty()) WriteLn(status);
  if (how == Relist::kScan) ScanNetworks();
  else if (how == Relist::kRescan) RescanNetworks();
  else if (LastScan() == EmptyScan::kListed) ShowNetworkMenu();
}

// Where the network with this raw name is in the list now, else 1.
int Find(const std::string& raw) {
  const auto& list = NetworkList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == raw) return static_cast<int>(i) + 1;
  return 1;
}

// The scan found nothing: why, and F5 lists again, ESC leaves, F1 helps.
// Keys typed while netsh was waited for do not cut the reason.
bool ListAgainAfterEmpty(EmptyScan why) {
  DiscardKeys();
  SayMessage(EmptyScanMessage(why));
  for (;;) {
    unsigned char number = 0;
    unsigned char k = TakeWholeKey(&number);
    if (k == 27) return false;
    if (k == 0 && number == kKeyNumberF5) return true;
    if (k == 0 && number == kKeyNumberF1) {
      SayHelp();
      ShowList(Relist::kShow);
      SayMessage(EmptyScanMessage(why));
      continue;
    }
    ErrorBeep();
  }
}
}  // namespace

void SayHelp() {
  ClearScreen();
  for (const char* code : kHelp) WriteLn(MessageText(code));
  for (const char* code : kHelp) {
    if (KeyWaiting()) break;
    PlayNamedSound(code);
  }
  unsigned char number = 0;
  TakeWholeKey(&number);
}

int ChooseNetwork() {
  int current = 1;
  for (;;) {
    const EmptyScan why = LastScan();
    if (why == EmptyScan::kUnavailable) return 0;  // the scan has said why
    if (why == EmptyScan::kRadioOff) {
      if (!SwitchRadioOn()) return 0;
      ShowList(Relist::kRescan);
      continue;
    }
    if (why != EmptyScan::kListed) {
      if (!ListAgainAfterEmpty(why)) return 0;
      ShowList(Relist::kRescan);
      continue;
    }
    unsigned char key = 0;
    const int n = RunMenuKeys(current, kListKeys, &key, SayHelpHint);
    if (key == 0) {
      SpeakWriteLn("Saiu");
      return n;
    }
    current = n != 0 ? n : 1;
    const std::string raw = n != 0 ? NetworkList()[static_cast<size_t>(n) - 1] : "";
    if (key == kKeyNumberF1) {
      SayHelp();
      ShowList(Relist::kShow);
    } else if (key == kKeyNumberF5) {
      ShowList(Relist::kRescan);
      current = Find(raw);
    } else if (raw.empty()) {
      ErrorBeep();  // Delete with no network current
      ShowList(Relist::kShow);
    } else {
      // Forgetting may have disconnected it: the list is read again then.
      std::string said;
      const bool changed = ForgetNetwork(raw, &said);
      ShowList(changed ? Relist::kScan : Relist::kShow, said);
      current = Find(raw);
    }
  }
}

void ResetChooseForTest() { gHintSaid = false; }
