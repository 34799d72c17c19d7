// What each braille backend provides; braille.cpp forwards to the chosen one.
#pragma once
#include "platform/braille.h"

struct BrailleBackend {
  void (*open)(void (*keysWaiting)(), unsigned long window);
  bool (*connected)();
  int (*cells)();
  void (*write)(std::string_view latin1, int cursor);
  bool (*readKey)(BrailleKey* key);
  void (*close)(int limitMs);
};

const BrailleBackend* BrlapiBrailleBackend();
const BrailleBackend* NoBrailleBackend();
