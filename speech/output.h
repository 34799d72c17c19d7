// Every text the program shows and says passes here: it is printed, then said
// by the speech in use, and handed to whoever watches the texts (a braille
// display). Nothing else in the program prints and speaks a text itself.
#pragma once
#include <string_view>

// What a text is to the user; the speech may treat each kind its own way.
enum class TextKind {
  kMenuItem,  // the highlighted item of a menu
  kMessage,   // a result or a plain statement
  kError,
  kQuestion,
  kProgress,  // something under way (a connection asked for)
  kPrompt,    // asks for a line to be typed
  kEcho,      // the line being typed, with its cursor
  kSpelled,   // a menu item spelled letter by letter
  kKey,       // a key pressed, said back
};

// A fixed text of the catalogue: printed (with its line end when lineEnd),
// then its recorded file soundName played; with sayText the text is spoken
// before that (a text no recording exists for).
void SayFixedText(TextKind kind, std::string_view text, bool lineEnd, std::string_view soundName, bool sayText);
// A free text: printed, spoken, then its line end when lineEnd.
void SayText(TextKind kind, std::string_view text, bool lineEnd);
// The highlighted menu item, already drawn: spelled, or said by its recording
// soundName when there is one, or by its text.
void SayMenuItem(std::string_view text, std::string_view soundName, bool spell);
// A key said back as it is pressed.
void SayKey(unsigned char key);
// The line being typed: echo is what goes to the screen for the key just
// typed (the character, a backspace, the line end); the line is its state
// after it, the cursor at its end.
void EchoLine(std::string_view line, std::string_view echo);

// Who says the texts: Zelnar's own voices (recorded files, the translator or
// an engine), the user's speech service, or nobody (the texts are printed and
// a screen reader reads them; tones still sound).
enum class SpeechMode { kOwn, kReader, kNone };
// Hands a text with its kind to the user's speech service; false once that
// service has gone.
using ReaderVoice = bool (*)(TextKind kind, std::string_view text);
// With kReader, `reader` says the texts until it fails; from then on the own
// voices do, for the rest of the run, after saying so once.
void SetSpeechMode(SpeechMode mode, ReaderVoice reader = nullptr);
SpeechMode CurrentSpeechMode();

// Sees every text as it is given out: its kind, the text (a typed line that
// is hidden on the screen comes as blanks) and the cursor's place in it
// (0-based; -1 when the text has no cursor). One watcher, set at start;
// nullptr removes it.
using TextWatcher = void (*)(TextKind kind, std::string_view text, int cursor);
void SetTextWatcher(TextWatcher watcher);
