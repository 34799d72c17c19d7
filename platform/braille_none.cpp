// No braille display: nothing is shown and no key ever comes.
#include "platform/braille_backend.h"

namespace {
void Open(void (*)(), unsigned long) {}
bool Connected() { return false; }
int Cells() { return 0; }
void Write(std::string_view, int) {}
bool ReadKey(BrailleKey*) { return false; }
void Close(int) {}
const BrailleBackend kNone = {Open, Connected, Cells, Write, ReadKey, Close};
}  // namespace

const BrailleBackend* NoBrailleBackend() { return &kNone; }
