// The spoken option-list menu.
#pragma once
#include <string_view>

void OpenMenu(int column, int row, int width, int height, int background);
void AddMenuItem(std::string_view soundName, std::string_view text);
// The chosen item's number (from 1), or 0 when the user left.
int RunMenu();
// RunMenu that starts on item `start` (item 1 when there is no such item) and
// also ends on a key without a character whose key number is in `keys`;
// *key is that number (0 after Enter or ESC), and the result is then the
// item that was current (0 when none was). `afterFirst`, when given, runs
// once the first item has been announced, unless a key came first.
int RunMenuKeys(int start, std::string_view keys, unsigned char* key, void (*afterFirst)() = nullptr);
