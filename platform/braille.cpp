/*
 * Forwards every braille call to one backend's function table. Until SelectBrailleBackend chooses,
 * the BrlAPI backend is used.
 */
#include "platform/braille.h"

#include "platform/braille_backend.h"

namespace {
const BrailleBackend* gBackend = nullptr;
const BrailleBackend* Backend() { return gBackend ? gBackend : BrlapiBrailleBackend(); }
}  // namespace

void SelectBrailleBackend(std::string_view name) {
  // Any name other than "none" selects the BrlAPI backend.
  gBackend = name == "none" ? NoBrailleBackend() : BrlapiBrailleBackend();
}

void OpenBraille(void (*keysWaiting)(), unsigned long window) { Backend()->open(keysWaiting, window); }
bool BrailleConnected() { return Backend()->connected(); }
int BrailleCells() { return Backend()->cells(); }
void WriteBraille(std::string_view latin1, int cursor) { Backend()->write(latin1, cursor); }
bool ReadBrailleKey(BrailleKey* key) { return Backend()->readKey(key); }
void CloseBraille(int limitMs) { Backend()->close(limitMs); }
