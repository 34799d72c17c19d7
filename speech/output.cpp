#include "speech/output.h"

#include <string>

#include "console/console.h"
#include "speech/sounds.h"
#include "speech/speak.h"

namespace {
TextWatcher gWatcher = nullptr;

void Tell(TextKind kind, std::string_view text, int cursor) {
  if (gWatcher) gWatcher(kind, text, cursor);
}

// Text written in the background's colour cannot be read on the screen, and
// is not given away elsewhere either.
bool Hidden() {
  const unsigned char a = CurrentAttribute();
  return (a & 0x0F) == (a >> 4);
}
}  // namespace

void SetTextWatcher(TextWatcher watcher) { gWatcher = watcher; }

void SayFixedText(TextKind kind, std::string_view text, bool lineEnd, std::string_view soundName, bool sayText) {
  Write(text);
  if (lineEnd) WriteLn();
  else FlushOutput();
  Tell(kind, text, -1);
  if (sayText) Speak(text);
  PlayNamedSound(soundName);
}

void SayText(TextKind kind, std::string_view text, bool lineEnd) {
  Write(text);
  FlushOutput();
  Tell(kind, text, -1);
  Speak(text);
  if (lineEnd) WriteLn();
}

void SayMenuItem(std::string_view text, std::string_view soundName, bool spell) {
  Tell(spell ? TextKind::kSpelled : TextKind::kMenuItem, text, 0);
  if (spell) Spell(text);
  else if (!soundName.empty() && SoundExists(soundName)) PlayNamedSound(soundName);
  else Speak(text);
}

void SayKey(unsigned char key) {
  const char c = static_cast<char>(key);
  Tell(TextKind::kKey, std::string_view(&c, 1), -1);
  SpeakLetter(key);
}

void EchoLine(std::string_view line, std::string_view echo) {
  WriteText(echo.data(), static_cast<int>(echo.size()));
  const std::string shown = Hidden() ? std::string(line.size(), ' ') : std::string(line);
  Tell(TextKind::kEcho, shown, static_cast<int>(shown.size()));
}
