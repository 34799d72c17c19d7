// The list of networks as the user works it: the menu with its keys beside
// Enter and ESC (F1 help, F5 list again, Delete forget), the radio switched
// off, and a scan that found nothing.
#pragma once

// Key numbers (after the 0 of a key without a character).
constexpr unsigned char kKeyNumberF1 = 59, kKeyNumberF2 = 60, kKeyNumberF5 = 63, kKeyNumberDelete = 83;

// After ScanNetworks: the number of the network chosen from the list (from
// 1), or 0 when the user left it or there was none to choose.
int ChooseNetwork();
// The keys, printed at once and said until a key; the next key goes back.
void SayHelp();
// The help hint not yet said (tests).
void ResetChooseForTest();
