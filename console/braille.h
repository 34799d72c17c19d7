// The user's refreshable braille display beside the screen: it shows the
// text being said (the highlighted menu item, each message until the next
// one, the line being typed with its cursor), and its keys reach the key
// queue as the keyboard's do. The setting BRAILLE (section ZELNAR; S, the
// default, or N) switches it off.
#pragma once
#include <string_view>

// Connects to the display where there is one; returns at once, saying
// nothing, when there is none. The display is given back at the program's
// end.
void StartBrailleDisplay();
// Shows a text with the cursor at `cursor` (from 0; -1: none). A routing
// key over a menu item's text chooses it like Enter.
void ShowOnBraille(std::string_view text, int cursor, bool menuItem);
// A message being said: shown until the next one. A text that ends in a
// blank is the first part of one said in parts ("Solicitando conex\xE3o de "
// and the network's name), and the next text goes on after it.
void ShowMessageOnBraille(std::string_view text);
// The line being typed, the cursor after it; a line hidden on the screen (a
// security key) is shown as one blank cell per character.
void ShowLineOnBraille(std::string_view line, bool hidden);
// Gives the display back to BRLTTY, which shows the screen again.
void StopBrailleDisplay();
