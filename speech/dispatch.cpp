/*
 * Routes each speech call to the engine picked by the code stored at EngineStart: 3 the
 * synthesizer glue, 5 or 54 SAPI 5, any other SAPI 4; calls made before a start go to SAPI 4.
 */
#include "speech/dispatch.h"

#include "console/console.h"
#include "speech/sapi4.h"
#include "speech/sapi5.h"
#include "synth/glue.h"

namespace {
int gCode = 4;

bool IsSapi5(int code) { return code == 5 || code == 54; }
}  // namespace

bool EngineStart(int voice, int speed, int pitch, std::string_view outputFile, int code) {
  gCode = code;
  bool started = code == 3 ? SynthGlueStart(voice, speed, pitch, outputFile)
                 : IsSapi5(code) ? Sapi5Start(code, voice, speed, pitch, outputFile)
                                 : Sapi4Start(voice, speed, pitch, outputFile);
  // Polls every 50 ms until nothing is queued, so a started engine is idle on return.
  if (started)
    while (EngineBusy(true)) ConsoleDelay(50);
  return started;
}

void EngineFinish() {
  if (gCode == 3) SynthGlueFinish();
  else if (IsSapi5(gCode)) Sapi5Finish(gCode);
  else Sapi4Finish();
}

bool EngineSpeak(std::string_view text) {
  if (IsSapi5(gCode)) return Sapi5Speak(gCode, text);
  // Only SAPI 5 can report failure; the other engines always count as taking the text.
  if (gCode == 3) SynthGlueSpeak(text);
  else Sapi4Speak(text);
  return true;
}

bool EngineBusy(bool queuedOnly) {
  PumpMessages();  // notifications already waiting are counted
  if (gCode == 3) return SynthGlueBusy(queuedOnly);
  if (IsSapi5(gCode)) return Sapi5Busy(gCode, queuedOnly);
  return Sapi4Busy(queuedOnly);
}

void EngineStop() {
  if (gCode == 3) SynthGlueStop();
  else if (IsSapi5(gCode)) Sapi5Stop(gCode);
  else Sapi4Stop();
}
