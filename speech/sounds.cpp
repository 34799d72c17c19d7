/*
 * Finds and plays recorded WAV files and WAV images built in memory, and keeps them in step with
 * engine and screen-reader speech. Names map to files in the letters or sound directory; the
 * letters directory is read from the profile once and cached in gLetters. Each file player first
 * calls WaitEngineSpeech, so a recording never overlaps an engine utterance. SpeechBusy and
 * CutSpeech tie waits to the keyboard: a waiting key cuts all output and sets the cut request that
 * Speak polls.
 */
#include "speech/sounds.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "console/keyboard.h"
#include "speech/dispatch.h"
#include "speech/reader.h"
#include "speech/speech.h"
#include "speech/wavout.h"
#include "translator/files.h"

namespace {
// Empty until the first LettersDirectory or SetLettersDirectory call; ResetSounds empties it
// again, so the profile is read anew.
std::optional<std::string> gLetters;
bool gCutRequest = false;

std::string WithSeparator(std::string_view dir) {
  std::string d(dir);
  // Either kind of separator counts as already present; an empty directory stays empty.
  if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
  return d;
}

constexpr uint8_t kTemplate[44] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'f', 'm', 't',
                                   ' ', 16,  0,   0,   0,   1,    0,    1,    0,    0x11, 0x2B, 0, 0, 0x11, 0x2B,
                                   0,   0,   1,   0,   8,   0,    'd',  'a',  't',  'a',  0xFF, 0xFF, 0xFF, 0xFF};

// Least significant byte first: 0x12345678 is written 78 56 34 12.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

const std::string& LettersDirectory() {
  if (!gLetters)
    gLetters = WithSeparator(GetProfileString("TRADUTOR", "DIRLETRAS", "c:\\kelmar\\som\\letras\\", 255, "TAVIRO.INI"));
  return *gLetters;
}

void SetLettersDirectory(std::string_view directory) { gLetters = WithSeparator(directory); }

const std::string& CharacterSoundsDirectory() {
  return TranslatorLettersDirectory().empty() ? LettersDirectory() : TranslatorLettersDirectory();
}

std::string SoundFileName(std::string_view name) {
  // "_zero" gives the letters directory + "_zero.wav", while "bell" gives the sound directory +
  // "\bell.wav".
  std::string dir = !name.empty() && name[0] == '_' ? LettersDirectory() : WithSeparator(SoundDirectory());
  return dir + std::string(name) + ".wav";
}

void PlayNamedSound(std::string_view name) {
  WaitEngineSpeech();
  PlayWavFile(SoundFileName(name));
}

bool SoundExists(std::string_view name) { return FileExists(SoundFileName(name)); }

void SpeakLetter(unsigned char c) {
  WaitEngineSpeech();
  // The character's code goes into the name in decimal: 'A' plays "_65.wav".
  PlayWavFile(CharacterSoundsDirectory() + "_" + std::to_string(c) + ".wav");
}

bool SpeechBusy() {
  // A waiting key cuts all output and reports idle, so every wait loop built on SpeechBusy ends at
  // a keypress.
  if (KeyWaiting()) {
    CutSpeech();
    return false;
  }
  if (EngineActive()) return WavBusy() || EngineBusy(false);
  return WavBusy();
}

// A recorded sound never starts over an engine utterance, nor over what
// start-up left sounding (the pending mark is set from initialisation on).
void WaitEngineSpeech() {
  if (!EngineSpeechPending()) return;
  while (SpeechBusy()) WaitMessage();
  SetEngineSpeechPending(false);
}

void PlayImageAndWait(const uint8_t* image) {
  WaitEngineSpeech();
  PlayWavImage(image);
  while (SpeechBusy()) WaitMessage();
}

void CutSpeech() {
  CloseWavDevice();
  CutReaderSpeech();
  // Speak's loop checks this flag and stops at its next step.
  gCutRequest = true;
  // The synthesizer is stopped even when it reports nothing: it may be
  // between two of its images.
  if (EngineActive() && (EngineBusy(false) || EngineSettings().type == 3)) EngineStop();
  PostMessage(kMsgSpeechCut, 0, 0);
}

void MakeWavHeader(uint8_t* h, int dataSize, int sampleRate, int channels, int bits) {
  std::memcpy(h, kTemplate, sizeof kTemplate);
  // Offsets 40 and 4 hold the data size and the RIFF size, which is the data size plus 36; fields
  // of the template not written here keep its values.
  Put32(h + 40, static_cast<uint32_t>(dataSize));
  Put32(h + 4, static_cast<uint32_t>(dataSize) + 36);
  Put16(h + 22, static_cast<uint16_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(sampleRate));
  Put16(h + 34, static_cast<uint16_t>(bits));
  Put32(h + 28, static_cast<uint32_t>(int64_t(sampleRate) * channels * (bits / 8)));  // no overflow
}

std::vector<uint8_t> FadingTone(int frequency, int ms, int level) {
  constexpr int kRate = 11025;
  // Rounded to the nearest sample: 120 ms gives (1,323,000 + 500) / 1000 = 1,323 samples, and 0 ms
  // gives a header with no samples.
  const int samples = (kRate * ms + 500) / 1000;
  std::vector<uint8_t> image(44 + static_cast<size_t>(samples));
  MakeWavHeader(image.data(), samples, kRate, 1, 8);
  for (int i = 0; i < samples; ++i) {
    // The amplitude falls linearly from level at the first sample towards 0 at the last.
    int now = level * (samples - i) / samples;
    // The sign flips every 11025 / (2 × frequency) samples, about 6.3 at 880 Hz, so one full cycle
    // spans about 12.5 samples.
    bool high = (i * frequency * 2 / kRate) % 2 == 0;
    image[44 + static_cast<size_t>(i)] = static_cast<uint8_t>(128 + (high ? now : -now));
  }
  return image;
}

void PlayBell() {
  // Built on the first call only, then reused.
  static const std::vector<uint8_t> kBell = FadingTone(880, 120, 48);
  PlayWavImage(kBell.data());
}

bool CutRequested() { return gCutRequest; }
void SetCutRequest(bool on) { gCutRequest = on; }

void ResetSounds() {
  gLetters.reset();
  gCutRequest = false;
}
