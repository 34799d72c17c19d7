// The user's refreshable braille display beside the screen: it shows the
// text being said (the highlighted menu item, each message until the next
// one, the line being typed with its cursor), and its keys reach the key
// queue as the keyboard's do. The setting BRAILLE (section ZELNAR; S, the
// default, or N) switches it off.
#pragma once
#include <string_view>

// Connects to the display where there is one and watches every text given
// out (speech/output.h); returns at once, saying nothing, when there is
// none. The display is given back at the program's end.
void StartBrailleDisplay();
// Gives the display back to BRLTTY, which shows the screen again.
void StopBrailleDisplay();
