// The user's refreshable braille display. The BrlAPI backend
// (platform/braille_brlapi.cpp) reaches it through BRLTTY, the daemon that
// owns it; the none backend (platform/braille_none.cpp) is no display at all.
// Text is Latin-1; the daemon turns it into dots with the user's own table.
//
// No call waits on the daemon: the connection lives on a thread of its own,
// so a daemon that dies, hangs or never answers never stops or slows the
// program. A text longer than the display is shown a display's width at a
// time; the display's pan keys move over it without the program's help.
#pragma once
#include <string_view>

struct BrailleKey {
  enum Kind {
    kKey,    // a key of the console's keyboard: `key` (platform/window.h)
    kChar,   // a character typed on the display's keyboard: `ch` (Latin-1)
    kRoute,  // a routing key: `position` in the text shown, from 0
  };
  Kind kind = kKey;
  int key = 0;
  unsigned char ch = 0;
  int position = 0;
};

// "brlapi" (the default) or "none"; chosen before OpenBraille.
void SelectBrailleBackend(std::string_view name);

// Starts the connection: the display is taken for this program while it is
// in front (`window`: the X window it is seen in, platform/window.h
// WindowSystemId; 0: its virtual console) and keys pressed on it are kept
// for ReadBrailleKey, which `keysWaiting` is told about (on the connection's
// thread). Returns at once; a daemon that is not there yet is asked again at
// the next text.
void OpenBraille(void (*keysWaiting)(), unsigned long window);
// Whether a display is connected now.
bool BrailleConnected();
// The cells of the display (every row one after the other); 0 without one.
int BrailleCells();
// Shows the text with the cursor at `cursor` (from 0; -1: none), from the
// part that holds the cursor. The latest text wins; one the display has not
// taken yet is replaced. Without a connection, the daemon is asked again.
void WriteBraille(std::string_view latin1, int cursor);
// A key pressed on the display, without waiting; false when none is left.
bool ReadBrailleKey(BrailleKey* key);
// Gives the display back to the daemon, which shows the screen again;
// waits for that at most `limitMs`.
void CloseBraille(int limitMs);
