#include "speech/output.h"

#include <string>

#include "console/console.h"
#include "speech/sounds.h"
#include "speech/speak.h"

namespace {
TextWatcher gWatcher = nullptr;
SpeechMode gMode = SpeechMode::kOwn;
ReaderVoice gReader = nullptr;

void Tell(TextKind kind, std::string_view text, int cursor) {
  if (gWatcher) gWatcher(kind, text, cursor);
}

// Text written in the background's colour cannot be read on the screen, and
// is not given away elsewhere either.
bool Hidden() {
  const unsigned char a = CurrentAttribute();
  return (a & 0x0F) == (a >> 4);
}

// True when the text has been dealt with without the own voices: said by the
// user's speech service, or not said at all.
bool SaidElsewhere(TextKind kind, std::string_view text) {
  if (gMode == SpeechMode::kNone) return true;
  if (gMode != SpeechMode::kReader) return false;
  if (gReader && gReader(kind, text)) return true;
  gMode = SpeechMode::kOwn;
  Speak("A voz do leitor de tela parou; o Zelnar fala com a pr\xF3pria voz.");
  return false;
}
}  // namespace

void SetSpeechMode(SpeechMode mode, ReaderVoice reader) {
  gMode = mode == SpeechMode::kReader && !reader ? SpeechMode::kOwn : mode;
  gReader = reader;
}

SpeechMode CurrentSpeechMode() { return gMode; }

void SetTextWatcher(TextWatcher watcher) { gWatcher = watcher; }

void SayFixedText(TextKind kind, std::string_view text, bool lineEnd, std::string_view soundName, bool sayText) {
  Write(text);
  if (lineEnd) WriteLn();
  else FlushOutput();
  Tell(kind, text, -1);
  if (SaidElsewhere(kind, text)) return;  // by its text: the recordings are Zelnar's own voice
  if (sayText) Speak(text);
  PlayNamedSound(soundName);
}

void SayText(TextKind kind, std::string_view text, bool lineEnd) {
  Write(text);
  FlushOutput();
  Tell(kind, text, -1);
  if (!SaidElsewhere(kind, text)) Speak(text);
  if (lineEnd) WriteLn();
}

void SayMenuItem(std::string_view text, std::string_view soundName, bool spell) {
  const TextKind kind = spell ? TextKind::kSpelled : TextKind::kMenuItem;
  Tell(kind, text, 0);
  if (SaidElsewhere(kind, text)) return;
  if (spell) Spell(text);
  else if (!soundName.empty() && SoundExists(soundName)) PlayNamedSound(soundName);
  else Speak(text);
}

void SayKey(unsigned char key) {
  const char c = static_cast<char>(key);
  Tell(TextKind::kKey, std::string_view(&c, 1), -1);
  if (!SaidElsewhere(TextKind::kKey, std::string_view(&c, 1))) SpeakLetter(key);
}

void EchoLine(std::string_view line, std::string_view echo) {
  WriteText(echo.data(), static_cast<int>(echo.size()));
  const std::string shown = Hidden() ? std::string(line.size(), ' ') : std::string(line);
  Tell(TextKind::kEcho, shown, static_cast<int>(shown.size()));
}
