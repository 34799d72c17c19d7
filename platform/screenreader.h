// The screen readers at work for this user, as the system shows them. Cheap:
// one small file per process, nothing asked of anyone.
#pragma once
#include <initializer_list>
#include <string_view>

// A desktop screen reader (Orca) running as this user.
bool DesktopReaderRunning();
// A screen reader of the text consoles: Speakup with a synthesizer chosen,
// or Fenrir running as this user or as the system's own service (root).
bool ConsoleReaderActive();

// Where the two look (tests point them elsewhere): the process folder
// (ZELNAR_PROC, else /proc) and Speakup's synthesizer switch
// (ZELNAR_SPEAKUP, else /sys/accessibility/speakup/synth).
// A process named one of `names` of this user (or of root, with orRoot).
bool ProcessRunning(std::string_view procRoot, std::initializer_list<std::string_view> names, bool orRoot);
bool SpeakupActive(std::string_view synthFile);
