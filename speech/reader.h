// Sharing the machine with the user's screen reader: Zelnar's own voices,
// the user's speech-dispatcher (the screen reader's voice, speed and
// language), or no speech at all while the screen reader reads the window.
#pragma once
#include <string_view>

#include "speech/output.h"

// The setting FALA: PROPRIA, LEITOR, NENHUMA; AUTO and anything else look at
// the machine: no speech in a terminal a console screen reader reads, the
// screen reader's speech where a desktop screen reader runs for this user,
// Zelnar's own voices otherwise.
SpeechMode ChooseSpeechMode(std::string_view setting);

// Opens the connection to speech-dispatcher under the client name "zelnar";
// the voice, rate and pitch are set only when VOZ, VELOCIDADE or TOM of
// section SERVFALA are. False when no daemon answers.
bool OpenReader();
// Hands a text over with the priority of its kind; false once the daemon is
// gone (the connection is then closed).
bool ReaderSay(TextKind kind, std::string_view text);
// Cancels what Zelnar gave the daemon, nothing of other programs.
void CutReaderSpeech();
// Waits while the daemon still says what it was given (a key stops the
// wait), then closes the connection.
void FinishReader();
void CloseReader();
