/*
 * Speaks through one process-wide SAPI 5.4 voice object held in gReader. OpenReader creates it
 * with the SERVFALA settings. ReaderSay queues texts asynchronously at a priority chosen by their
 * kind, CutReaderSpeech purges the queue, and FinishReader waits it out before CloseReader drops
 * the object. Any refused text also drops the object.
 */
#include "speech/reader.h"

#include <memory>
#include <string>

#include "app/settings.h"
#include "console/keyboard.h"
#include "platform/screenreader.h"
#include "platform/spvoice.h"
#include "platform/window.h"
#include "speech/speak.h"
#include "speech/speech.h"

namespace {
// The voice object of the SAPI 5.4 engine is the connection: one per process.
std::unique_ptr<SpVoice> gReader;

int PriorityOf(TextKind kind) {
  switch (kind) {
    case TextKind::kMenuItem:
    case TextKind::kSpelled:
    case TextKind::kKey:
    case TextKind::kEcho:
      return kSpeakPriorityText;  // each one stands for the one before
    case TextKind::kProgress:
      return kSpeakPriorityProgress;
    default:
      return kSpeakPriorityMessage;  // never cut off by the next item
  }
}

// A text spelled: its characters apart, so that each is said as a letter.
std::string Spaced(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The blank goes before each character but the first: "ab" becomes "a b", with no trailing
    // blank.
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}
}  // namespace

SpeechMode ChooseSpeechMode(std::string_view setting) {
  // Uppercased and trimmed of blanks at both ends, so " leitor " matches exactly; any other value,
  // AUTO included, falls through to the checks of the machine.
  std::string s = UpperLatin(setting);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  if (s == "PROPRIA" || s == "PR\xD3PRIA") return SpeechMode::kOwn;
  if (s == "LEITOR") return SpeechMode::kReader;
  if (s == "NENHUMA") return SpeechMode::kNone;
  if (WindowBackendName() == "terminal" && ConsoleReaderActive()) return SpeechMode::kNone;
  if (DesktopReaderRunning()) return SpeechMode::kReader;
  return SpeechMode::kOwn;
}

bool OpenReader() {
  // Closed first, so a second call never leaves two voice objects open.
  CloseReader();
  gReader = CreateSpVoice(54);
  if (!gReader) return false;
  const std::string voice = ReadSetting("SERVFALA", "VOZ");
  const std::string rate = ReadSetting("SERVFALA", "VELOCIDADE");
  const std::string pitch = ReadSetting("SERVFALA", "TOM");
  // VOZ counts from 1 and SetVoice from 0, so VOZ=2 selects index 1; an empty setting leaves the
  // voice's own value.
  if (!voice.empty()) gReader->SetVoice(SettingInteger(voice) - 1);
  if (!rate.empty()) gReader->SetRate(SettingInteger(rate));
  if (!pitch.empty()) gReader->SetPitch(SettingInteger(pitch));
  return true;
}

bool ReaderSay(TextKind kind, std::string_view text) {
  if (!gReader) return false;
  const std::string said = kind == TextKind::kSpelled ? Spaced(text) : std::string(text);
  if (gReader->Speak(said, kSpeakAsync | kSpeakIsNotXml | PriorityOf(kind))) return true;
  // Once the object is dropped, every later call returns false at once until OpenReader runs
  // again.
  CloseReader();
  return false;
}

void CutReaderSpeech() {
  // A blank spoken with the purge flag discards everything still queued.
  if (gReader) gReader->Speak(" ", kSpeakPurgeBeforeSpeak);
}

void FinishReader() {
  if (!gReader) return;
  // Polls in 50 ms steps; a waiting key ends the wait early, and the object is closed either way.
  while (gReader->WaitSpeakComplete(50) == kWaitTimeout && !KeyWaiting()) {
  }
  CloseReader();
}

void CloseReader() { gReader.reset(); }
