// The engine dispatch and the SAPI 4 and SAPI 5 engines over doubles of the
// platform's speech objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sapi4.h"
#include "platform/spvoice.h"
#include "platform/waveout_capture.h"
#include "speech/dispatch.h"
#include "speech/sapi4.h"
#include "tests/support/calllog.h"
#include "tests/support/soundtest.h"

namespace {
// Doubles of the SAPI 4 and SAPI 5 speech objects log each call as a readable line in gCalls, so
// the tests check the engines by comparing call sequences. The fixture installs the double
// factories before each test, and resets the globals the doubles read. Afterwards it finishes the
// engine and expects gLive back at zero, so every start, stop and failure path must release each
// object it was handed. The sink pointers the doubles capture let a test fire the engine's
// notifications itself, such as TextDataStarted or AudioStart. EngineStart takes the engine code
// last: 3 uses no SAPI object, 0, 4 and 7 go to the enumerator, and 5 and 54 create a voice.
std::vector<std::string> gCalls;
// Raised by the Counted and Voice constructors and lowered by their destructors.
int gLive = 0;  // double objects not yet released

// ---- SAPI 4 doubles ----
int gModes = 3;
// Each flag makes one double method fail with kS4Fail; the fixture clears them all.
bool gRegisterFails = false, gAttributesFail = false, gTextDataFails = false;
// Set by Register and cleared when the Central is destroyed, so a later test never reaches a dead
// sink through it.
TtsNotifySink* gSink = nullptr;
// The buffer sink of the last TextData call. The fixture never clears it, so a test must speak
// before using it.
TtsBufNotifySink* gBufferSink = nullptr;
// The fixed waits skipped from gWaitsBefore to the last audio reset.
int64_t gWaitsBefore = 0, gWaitedBeforeReset = -1;

// Adds reference counting to a double: the object starts with the one reference its creator hands
// out, and deletes itself when Release brings the count to zero.
template <typename Base>
struct Counted : Base {
  unsigned long refs = 1;
  Counted() { ++gLive; }
  virtual ~Counted() { --gLive; }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override {
    unsigned long n = --refs;
    // The count is returned from the local copy because refs no longer exists after delete this.
    if (n == 0) delete this;
    return n;
  }
};

// No behaviour of its own; it is counted only so that a device the engine never releases shows in
// gLive.
struct Audio : Counted<AudioMultiMediaDevice> {};

struct Attributes : Counted<TtsAttributes> {
  int SpeedSet(uint32_t v) override {
    gCalls.push_back("SpeedSet " + std::to_string(v));
    return 0;
  }
  // The parameter is 16 bits wide, so the pitch -1 given at start is logged as 65535.
  int PitchSet(uint16_t v) override {
    gCalls.push_back("PitchSet " + std::to_string(v));
    return 0;
  }
};

struct Central : Counted<TtsCentral> {
  ~Central() override { gSink = nullptr; }
  // A failing Register does not touch the sink. A succeeding one keeps a reference to it and hands
  // out key 7, which UnRegister later logs.
  int Register(TtsNotifySink* s, uint32_t* key) override {
    if (gRegisterFails) return kS4Fail;
    gSink = s;
    s->AddRef();
    *key = 7;
    return 0;
  }
  // Drops the reference Register took, so the sink's count balances only if the engine
  // unregisters.
  int UnRegister(uint32_t key) override {
    gCalls.push_back("UnRegister " + std::to_string(key));
    gSink->Release();
    return 0;
  }
  // The logged size is one more than the text's length, as in "TextData 5. 3".
  int TextData(int, uint32_t, const char* data, uint32_t size, TtsBufNotifySink* sink) override {
    gCalls.push_back("TextData " + std::string(data) + " " + std::to_string(size));
    gBufferSink = sink;
    return gTextDataFails ? kS4Fail : 0;
  }
  int AudioReset() override {
    gCalls.push_back("AudioReset");
    // Records the fixed waits skipped between gWaitsBefore and this reset, so a test can tell
    // whether the engine waited before resetting.
    gWaitedBeforeReset = SkippedMs() - gWaitsBefore;
    return 0;
  }
  // Each query hands out a new object with one reference, which the engine must release.
  int QueryAttributes(TtsAttributes** a) override {
    if (gAttributesFail) return kS4Fail;
    *a = new Attributes;
    return 0;
  }
};

struct Enumerator : Counted<TtsEnum> {
  int next = 0;
  int Reset() override {
    next = 0;
    return 0;
  }
  // Numbers the modes 1 to gModes. With gModes at zero the first call already returns kS4NoMore,
  // and EngineStart fails.
  int Next(uint32_t, TtsModeInfo* mode, uint32_t*) override {
    if (next >= gModes) return kS4NoMore;
    mode->bytes[kModeIdOffset] = static_cast<uint8_t>(++next);
    return 0;
  }
  int Select(const uint8_t id[16], TtsCentral** central, AudioMultiMediaDevice*) override {
    gCalls.push_back("Select " + std::to_string(id[0]));
    // A mode id of zero is refused.
    if (id[0] == 0) return kS4Fail;
    *central = new Central;
    return 0;
  }
};

int MakeAudio(AudioMultiMediaDevice** a) {
  *a = new Audio;
  return 0;
}
// Logs "enumerator", which must be the first call for codes 0, 4 and 7.
int MakeEnumerator(TtsEnum** e) {
  gCalls.push_back("enumerator");
  *e = new Enumerator;
  return 0;
}
const Sapi4Factory kSapi4Doubles{MakeAudio, MakeEnumerator};

// ---- SAPI 5 double ----
int gVoices = 3;
// Each busy wait answers kWaitTimeout once; after that every wait answers kWaitObject.
int gBusyWaits = 0;  // waits that time out before the event is set
bool gSpeakRefused = false;
bool gGone = false;  // the service behind the voice closed its end

// Counted in gLive like the SAPI 4 doubles, and logs "released" with its code when destroyed, so
// tests see when the engine drops it.
struct Voice : SpVoice {
  int code;
  explicit Voice(int c) : code(c) { ++gLive; }
  ~Voice() override {
    --gLive;
    gCalls.push_back("released " + std::to_string(code));
  }
  // Accepts only the full event set.
  bool SetEventInterests(int i) override { return i == kAllVoiceEvents; }
  int VoiceCount() override { return gVoices; }
  bool SetVoice(int i) override {
    gCalls.push_back("voice " + std::to_string(i));
    return true;
  }
  bool SetRate(int r) override {
    gCalls.push_back("rate " + std::to_string(r));
    return true;
  }
  bool Speak(std::string_view text, int flags) override {
    gCalls.push_back("speak '" + std::string(text) + "' " + std::to_string(flags));
    return !gSpeakRefused;
  }
  bool Gone() override { return gGone; }
  int WaitSpeakComplete(int ms) override {
    gCalls.push_back("wait " + std::to_string(ms));
    if (gBusyWaits > 0) {
      --gBusyWaits;
      return kWaitTimeout;
    }
    return kWaitObject;
  }
};
// Logs "create" with the engine code, which tests expect as the first call for codes 5 and 54.
std::unique_ptr<SpVoice> MakeVoice(int code) {
  gCalls.push_back("create " + std::to_string(code));
  return std::make_unique<Voice>(code);
}

std::vector<unsigned> gMessages;
void Record(const Message& m) { gMessages.push_back(m.code); }

class EnginesTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so every flag and count the doubles read is reset here.
  EnginesTest() {
    gCalls.clear();
    gModes = 3;
    gVoices = 3;
    gBusyWaits = 0;
    gRegisterFails = gAttributesFail = gTextDataFails = gSpeakRefused = gGone = false;
    SetSapi4Factory(&kSapi4Doubles);
    SetSpVoiceFactory(MakeVoice);
  }
  ~EnginesTest() override {
    // Runs first, so the engine releases its doubles while the factories are still set and before
    // gLive is checked.
    EngineFinish();
    SetSapi4Factory(nullptr);
    SetSpVoiceFactory(nullptr);
    EXPECT_EQ(gLive, 0);
  }
  // The messages posted so far, taken from the queue.
  std::vector<unsigned> Posted() {
    // Installs Record and drains the queue, so each call returns only what was posted since the
    // last one.
    gMessages.clear();
    SetMessageHandler(Record);
    DispatchMessages();
    return gMessages;
  }
  SoundTestEnv env;
};
}  // namespace

TEST_F(EnginesTest, CodesRouteToTheirEngines) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 3));  // the synthesizer: none of the SAPI objects
  EXPECT_TRUE(gCalls.empty());
  EngineFinish();
  for (int code : {0, 4, 7}) {
    gCalls.clear();
    ASSERT_TRUE(EngineStart(1, 0, 0, "", code));
    EXPECT_EQ(FindCall(gCalls, "enumerator"), 0u) << code;
    EngineFinish();
  }
  for (int code : {5, 54}) {
    gCalls.clear();
    ASSERT_TRUE(EngineStart(1, 0, 0, "", code));
    EXPECT_EQ(gCalls.front(), "create " + std::to_string(code));
    EngineFinish();
    EXPECT_EQ(gCalls.back(), "released " + std::to_string(code));
  }
}

TEST_F(EnginesTest, StartWaitsUntilNothingIsQueued) {
  gBusyWaits = 3;
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 5));
  // Three timeouts and then the event: four waits of 20 ms.
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "wait 20"), 4);
}

TEST_F(EnginesTest, Sapi4SelectsTheVoiceNumbersMode) {
  ASSERT_TRUE(EngineStart(0, 0, 0, "", 4));
  EXPECT_EQ(FindCall(gCalls, "Select 1"), 1u);
  EngineFinish();
  gCalls.clear();
  ASSERT_TRUE(EngineStart(3, 0, 0, "", 4));
  EXPECT_EQ(FindCall(gCalls, "Select 3"), 1u);
  EngineFinish();
  gCalls.clear();
  // Voice 9 with three modes selects mode 3.
  ASSERT_TRUE(EngineStart(9, 0, 0, "", 4));  // past the last mode: the last one
  EXPECT_EQ(FindCall(gCalls, "Select 3"), 1u);
  EngineFinish();
  gModes = 0;
  EXPECT_FALSE(EngineStart(1, 0, 0, "", 4));
}

TEST_F(EnginesTest, Sapi4SpeedAndPitchZeroLeaveTheDefaults) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  EXPECT_EQ(FindCall(gCalls, "SpeedSet 0"), std::string::npos);
  EXPECT_EQ(FindCall(gCalls, "PitchSet 0"), std::string::npos);
  EngineFinish();
  ASSERT_TRUE(EngineStart(1, 150, -1, "", 4));
  // Speed 150 and pitch -1 are both set, in that order, and pitch -1 arrives as 65535.
  ExpectCallsInOrder(gCalls, {"SpeedSet 150", "PitchSet 65535"});
}

TEST_F(EnginesTest, Sapi4FailingRegisterOrAttributesReleasesEverything) {
  gRegisterFails = true;
  EXPECT_FALSE(EngineStart(1, 0, 0, "", 4));
  EXPECT_EQ(gLive, 0);
  gRegisterFails = false;
  gAttributesFail = true;
  EXPECT_FALSE(EngineStart(1, 0, 0, "", 4));
  EXPECT_EQ(gLive, 0);
  // Once attributes fail, the registration is undone as the last call.
  EXPECT_EQ(FindCall(gCalls, "UnRegister 7"), gCalls.size() - 1);
}

TEST_F(EnginesTest, Sapi4SendsTrimmedTextsAndADigitWithAFullStop) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  gCalls.clear();
  EngineSpeak(" \t5\r\n");
  EngineSpeak("   ");
  EngineSpeak("");
  EngineSpeak(" Ol\xE1, 25 ");
  EngineSpeak("0");
  // The blank and empty texts send nothing. A lone digit gets a full stop, and the other text is
  // trimmed but otherwise sent as given.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"TextData 5. 3", "TextData Ol\xE1, 25 8", "TextData 0. 3"}));
}

// A text handed over while another is queued waits 20 ms first.
TEST_F(EnginesTest, Sapi4WaitsBeforeATextBehindAnother) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  int64_t before = SkippedMs();
  EngineSpeak("um");
  EXPECT_EQ(SkippedMs() - before, 0);
  // Marks the first text as queued, so the second one waits 20 ms first.
  gBufferSink->TextDataStarted(0);
  EngineSpeak("dois");
  EXPECT_EQ(SkippedMs() - before, 20);
}

TEST_F(EnginesTest, Sapi4QueuedOnlyIgnoresSoundStillPlaying) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  EngineSpeak("Bom dia");
  gBufferSink->TextDataStarted(0);
  gSink->AudioStart(0);
  EXPECT_TRUE(EngineBusy(true));
  gBufferSink->TextDataDone(0, 0);
  EXPECT_FALSE(EngineBusy(true));
  EXPECT_TRUE(EngineBusy(false));
  gSink->AudioStop(0);
  EXPECT_FALSE(EngineBusy(false));
  // The extra done leaves the count at nothing queued, so a single start makes the engine busy
  // again.
  gBufferSink->TextDataDone(0, 0);  // one too many stays at nothing queued
  gBufferSink->TextDataStarted(0);
  EXPECT_TRUE(EngineBusy(true));
}

TEST_F(EnginesTest, Sapi4StopResetsAudioOnlyWhilePlaying) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  EngineSpeak("Bom dia");
  gBufferSink->TextDataStarted(0);
  EngineStop();
  // Only queued text, no audio yet: stop resets no audio.
  EXPECT_EQ(FindCall(gCalls, "AudioReset"), std::string::npos);
  EXPECT_FALSE(EngineBusy(false));
  gBufferSink->TextDataStarted(0);
  gSink->AudioStart(0);
  gWaitsBefore = SkippedMs();
  EngineStop();
  EXPECT_NE(FindCall(gCalls, "AudioReset"), std::string::npos);
  EXPECT_EQ(gWaitedBeforeReset, 50);  // the engine's last sound ends before the reset
  EXPECT_EQ(SkippedMs() - gWaitsBefore, 200);
  EXPECT_FALSE(EngineBusy(false));
}

TEST_F(EnginesTest, Sapi4RefusedTextStopsTheEngine) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  EngineSpeak("um");
  gBufferSink->TextDataStarted(0);
  gSink->AudioStart(0);
  gTextDataFails = true;
  EngineSpeak("dois");
  EXPECT_NE(FindCall(gCalls, "AudioReset"), std::string::npos);
  EXPECT_FALSE(EngineBusy(false));
}

TEST_F(EnginesTest, Sapi4LongTextGoesInPiecesCutAtBlanks) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 4));
  std::string text;
  while (text.size() < 100000) text += "palavra" + std::to_string(text.size()) + " ";
  gCalls.clear();
  EngineSpeak(text);
  ASSERT_EQ(gCalls.size(), 2u);
  // Drops the "TextData " prefix, nine characters long; the rfind calls below then drop the logged
  // size.
  std::string first = gCalls[0].substr(9), second = gCalls[1].substr(9);
  first = first.substr(0, first.rfind(' '));
  second = second.substr(0, second.rfind(' '));
  EXPECT_LT(first.size(), kSapi4Buffer);
  // The blank the text was cut at belongs to neither piece, and the text's trailing blank is not
  // sent.
  EXPECT_EQ(first + " " + second, text.substr(0, text.size() - 1));
}

TEST_F(EnginesTest, Sapi5VoiceNumberAndRate) {
  ASSERT_TRUE(EngineStart(2, 4, 9, "", 5));
  ExpectCallsInOrder(gCalls, {"voice 1", "rate 4"});
  EngineFinish();
  for (int voice : {5, 0, -1}) {
    gCalls.clear();
    ASSERT_TRUE(EngineStart(voice, 4, 0, "", 54));
    // Voices 5, 0 and -1 each select voice 0 and rate 0 with code 54.
    ExpectCallsInOrder(gCalls, {"voice 0", "rate 0"});
    EngineFinish();
  }
  gVoices = 0;
  EXPECT_FALSE(EngineStart(1, 0, 0, "", 5));
}

TEST_F(EnginesTest, Sapi5SpeaksAsynchronouslyAndReportsARefusal) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 5));
  gCalls.clear();
  EXPECT_TRUE(EngineSpeak(""));
  EXPECT_TRUE(EngineSpeak("Ol\xE1"));
  // Empty text goes out as one space; every speak carries flags 17.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"speak ' ' 17", "speak 'Ol\xE1' 17"}));
  gSpeakRefused = true;
  EXPECT_FALSE(EngineSpeak("nada"));
  // A refused speak plays no wave blocks.
  EXPECT_TRUE(WaveCapture().blocks.empty());  // no beep in place of the words
}

// A daemon that stopped answering would not answer a new connection either.
TEST_F(EnginesTest, Sapi54RefusedByADaemonStillThereGivesUpAtOnce) {
  ASSERT_TRUE(EngineStart(2, 4, 0, "", 54));
  gSpeakRefused = true;
  gCalls.clear();
  EXPECT_FALSE(EngineSpeak("nada"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"speak 'nada' 17"}));
}

// speech-dispatcher restarted: a new connection with the voice and rate of
// the start, once in the run.
TEST_F(EnginesTest, Sapi54ConnectsAgainOnceWhenRefused) {
  ASSERT_TRUE(EngineStart(2, 4, 0, "", 54));
  gSpeakRefused = gGone = true;
  gCalls.clear();
  EXPECT_FALSE(EngineSpeak("nada"));
  // With the service gone, the voice is released and created again. The start's voice and rate are
  // set once more, and the text is retried once.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"speak 'nada' 17", "released 54", "create 54", "voice 1", "rate 4",
                                              "speak 'nada' 17"}));
  gCalls.clear();
  EXPECT_FALSE(EngineSpeak("nada"));
  // The reconnect has been used, so a second refusal makes one attempt only.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"speak 'nada' 17"}));
}

TEST_F(EnginesTest, Sapi5EveryBusyAnswerPostsAWakeUp) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 5));
  Posted();
  gBusyWaits = 2;
  EXPECT_TRUE(EngineBusy(true));
  // Each busy answer posts kMsgEngineBusy; the answer that is not busy posts nothing.
  EXPECT_EQ(Posted(), (std::vector<unsigned>{kMsgEngineBusy}));
  EXPECT_TRUE(EngineBusy(false));
  EXPECT_EQ(Posted(), (std::vector<unsigned>{kMsgEngineBusy}));
  EXPECT_FALSE(EngineBusy(false));
  EXPECT_TRUE(Posted().empty());
}

// With a key waiting the query does not wait: the cut is not held back.
TEST_F(EnginesTest, Sapi5AKeyWaitingMakesTheQueryNotWait) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 5));
  gBusyWaits = 1;
  gCalls.clear();
  PressKey('x');
  EXPECT_TRUE(EngineBusy(false));
  // A pending key makes the engine wait 0 ms instead of 20.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"wait 0"}));
  DropKeys();
}

TEST_F(EnginesTest, Sapi5StopPurgesWithASpace) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 54));
  gCalls.clear();
  EngineStop();
  // Stop speaks a single space with flags 2.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"speak ' ' 2"}));
}

TEST_F(EnginesTest, Sapi5FinishWaitsForTheEnd) {
  ASSERT_TRUE(EngineStart(1, 0, 0, "", 5));
  gBusyWaits = 2;
  gCalls.clear();
  EngineFinish();
  // Two timeouts, then the event, and only then the voice is released.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"wait 20", "wait 20", "wait 20", "released 5"}));
}
