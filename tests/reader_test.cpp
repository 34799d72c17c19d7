// Sharing the machine with a screen reader: which speech the setting FALA
// and the machine choose, and the user's speech-dispatcher (a private daemon
// the test starts, logging every command) taking Zelnar's texts with their
// priorities, until it dies and Zelnar's own voice takes over.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/messages.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "platform/screenreader.h"
#include "platform/waveout_capture.h"
#include "speech/output.h"
#include "speech/reader.h"
#include "speech/sounds.h"
#include "speech/speak.h"
#include "speech/speech.h"
#include "tests/support/soundtest.h"
#include "tests/support/speechd_daemon.h"
#include "tests/support/testenv.h"
#include "tests/support/translatortest.h"
#include "translator/files.h"
#include "translator/player.h"

namespace {

constexpr char kTranslator = static_cast<char>(200);  // every sample the test translator plays

// A process named `name` of this user: a copy of sleep under that name.
class StandIn {
 public:
  StandIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.path() + "/" + name;
    dir.Write(name, ReadAll("/bin/sleep"));
    chmod(path.c_str(), 0755);
    pid_ = fork();
    if (pid_ == 0) {
      execl(path.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(100000);  // until the kernel knows it by its new name
  }
  ~StandIn() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  static std::string ReadAll(const char* path) {
    std::string out;
    if (FILE* f = std::fopen(path, "rb")) {
      char buffer[65536];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
      std::fclose(f);
    }
    return out;
  }
  pid_t pid_ = -1;
};

TEST(ScreenReaderDetection, ADesktopReaderOfThisUserIsFoundByItsName) {
  TempDir dir;
  ScopedEnv proc("ZELNAR_PROC", "/proc");
  EXPECT_FALSE(DesktopReaderRunning());
  {
    StandIn orca(dir, "orca");
    EXPECT_TRUE(DesktopReaderRunning());
    EXPECT_EQ(ChooseSpeechMode("AUTO"), SpeechMode::kReader);
    EXPECT_EQ(ChooseSpeechMode("qualquer coisa"), SpeechMode::kReader);  // taken as AUTO
    EXPECT_EQ(ChooseSpeechMode("propria"), SpeechMode::kOwn);
  }
  EXPECT_FALSE(DesktopReaderRunning());
  EXPECT_EQ(ChooseSpeechMode(""), SpeechMode::kOwn);
}

TEST(ScreenReaderDetection, AnotherUsersReaderIsIgnored) {
  TempDir proc;
  const std::string other = std::to_string(getuid() + 1000);
  proc.Write("812/status", "Name:\torca\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t" + other + "\t" + other +
                               "\t" + other + "\t" + other + "\n");
  proc.Write("self/status", "Name:\torca\nUid:\t" + std::to_string(getuid()) + "\n");  // not a process folder
  ScopedEnv env("ZELNAR_PROC", proc.path());
  EXPECT_FALSE(DesktopReaderRunning());
  proc.Write("901/status", "Name:\torca\nUid:\t" + std::to_string(getuid()) + "\t0\t0\t0\n");
  EXPECT_TRUE(DesktopReaderRunning());
}

TEST(ScreenReaderDetection, ConsoleReaders) {
  TempDir dir;
  ScopedEnv proc("ZELNAR_PROC", dir.path() + "/proc");
  ScopedEnv speakup("ZELNAR_SPEAKUP", dir.path() + "/synth");
  EXPECT_FALSE(ConsoleReaderActive());  // no Speakup in the kernel
  dir.Write("synth", "none\n");
  EXPECT_FALSE(ConsoleReaderActive());
  dir.Write("synth", "soft\n");
  EXPECT_TRUE(ConsoleReaderActive());
  dir.Write("synth", "none\n");
  dir.Write("proc/77/status", "Name:\tfenrir-daemon\nUid:\t0\t0\t0\t0\n");  // the system's own service
  EXPECT_TRUE(ConsoleReaderActive());
}

TEST(ScreenReaderDetection, TheSettingNamesTheSpeech) {
  TempDir empty;
  ScopedEnv proc("ZELNAR_PROC", empty.path());
  EXPECT_EQ(ChooseSpeechMode("LEITOR"), SpeechMode::kReader);
  EXPECT_EQ(ChooseSpeechMode(" nenhuma "), SpeechMode::kNone);
  EXPECT_EQ(ChooseSpeechMode("PROPRIA"), SpeechMode::kOwn);
  EXPECT_EQ(ChooseSpeechMode("PR\xD3PRIA"), SpeechMode::kOwn);
  EXPECT_EQ(ChooseSpeechMode("AUTO"), SpeechMode::kOwn);  // no screen reader here
}

class ReaderSpeech : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTranslator();
    ResetPlayer();
    ResetSpeechModule();
    install_.LettersAsOneSegment(300, kTranslator);
  }
  void TearDown() override {
    FinishSpeech();
    ResetSpeechModule();
    ResetTranslator();
  }
  // `translator`: more keys of section TRADUTOR.
  void Start(const std::string& settings, const std::string& translator = "") {
    install_.Settings(translator + "[SINTETIZADOR]\r\nDIFONES3=T\r\n" + settings);
    StartSpeech(0, install_.path());
    ClearWaveCaptureLog();
  }
  static bool TranslatorSpoke() { return CapturedBytes().find(kTranslator) != std::string::npos; }
  // Where `what` first stands in the log after `from`; npos when it does not.
  static size_t At(const std::string& log, const std::string& what, size_t from = 0) { return log.find(what, from); }
  // The daemon's log once it holds `last` (it writes a little behind), or
  // after 5 s as it stands.
  static std::string LogUpTo(const PrivateSpeechd& daemon, const std::string& last) {
    std::string log;
    for (int i = 0; i < 100 && (log = daemon.Log()).find(last) == std::string::npos; ++i) usleep(50000);
    return log;
  }

  SoundTestEnv env_;
  TranslatorInstall install_;
};

TEST_F(ReaderSpeech, ItemsGoAsTextResultsAsMessageAndAKeyCancels) {
  PrivateSpeechd daemon(5);
  ASSERT_TRUE(daemon.Ready()) << "speech-dispatcher did not start";
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n");
  ASSERT_EQ(CurrentSpeechMode(), SpeechMode::kReader);
  SayMenuItem("CasaAzul", "", false);
  SayMessage("ZLESTABE");
  SayMessage("ZLAGUARD");
  PressKey('x');
  KeyWaiting();
  CutSpeech();
  DropKeys();
  SayMenuItem("Biblioteca", "", true);
  FinishSpeech();
  EXPECT_FALSE(TranslatorSpoke());  // nothing in Zelnar's own voice

  const std::string log = LogUpTo(daemon, "|B i b l i o t e c a|");
  EXPECT_NE(At(log, ":zelnar:main\""), std::string::npos);  // the client name a user's configuration finds
  const size_t start = At(log, "Queueing message |Usando a voz do leitor de tela.| with priority 2");
  const size_t item = At(log, "Queueing message |CasaAzul| with priority 3");
  const size_t result = At(log, "Queueing message |Conex\xC3\xA3o estabelecida| with priority 2");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(item, std::string::npos);
  ASSERT_NE(result, std::string::npos);
  EXPECT_LT(start, item);
  EXPECT_LT(item, result);
  // The connection under way goes as progress (speech-dispatcher's 5).
  EXPECT_NE(At(log, "Queueing message |Por favor, aguarde.| with priority 5", result), std::string::npos);
  const size_t cancel = At(log, "DATA:|CANCEL SELF", result);
  ASSERT_NE(cancel, std::string::npos);
  EXPECT_NE(At(log, "Queueing message |B i b l i o t e c a| with priority 3", cancel), std::string::npos);
  // The user's voice, rate, pitch and language stand.
  for (const char* set : {"SET SELF RATE", "SET SELF PITCH", "SET SELF VOICE", "SET SELF SYNTHESIS_VOICE",
                          "SET SELF LANGUAGE"})
    EXPECT_EQ(At(log, set), std::string::npos) << set;
}

TEST_F(ReaderSpeech, TheConfiguredRateAndPitchAreSet) {
  PrivateSpeechd daemon(5);
  ASSERT_TRUE(daemon.Ready());
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n[SERVFALA]\r\nVELOCIDADE=3\r\nTOM=-2\r\n");
  ASSERT_EQ(CurrentSpeechMode(), SpeechMode::kReader);
  FinishSpeech();
  const std::string log = LogUpTo(daemon, "SET SELF PITCH");
  EXPECT_NE(At(log, "DATA:|SET SELF RATE 30"), std::string::npos);
  EXPECT_NE(At(log, "DATA:|SET SELF PITCH -20"), std::string::npos);
  EXPECT_EQ(At(log, "SET SELF SYNTHESIS_VOICE"), std::string::npos);  // VOZ is not set
}

TEST_F(ReaderSpeech, TheDaemonDyingBetweenTwoItemsHandsTheNextToZelnarsOwnVoice) {
  PrivateSpeechd daemon(5);
  ASSERT_TRUE(daemon.Ready());
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n");
  ASSERT_EQ(CurrentSpeechMode(), SpeechMode::kReader);
  SayMenuItem("Um", "", false);
  daemon.Kill();
  EXPECT_FALSE(TranslatorSpoke());
  SayMenuItem("Dois", "", false);
  EXPECT_EQ(CurrentSpeechMode(), SpeechMode::kOwn);
  EXPECT_TRUE(TranslatorSpoke());
  EXPECT_EQ(At(daemon.Log(), "|Dois|"), std::string::npos);
}

// Keys typed ahead while the daemon speaks: each one cancels, the menu goes
// through them all and its last item is the one said.
TEST_F(ReaderSpeech, AKeyFloodInTheMenuCancelsEachItemAndSaysTheLast) {
  PrivateSpeechd daemon(5);
  ASSERT_TRUE(daemon.Ready());
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n");
  ASSERT_EQ(CurrentSpeechMode(), SpeechMode::kReader);
  OpenMenu(5, 5, 30, 10, 1);
  for (int n = 1; n <= 9; ++n) AddMenuItem("", "Item " + std::to_string(n));
  for (int n = 0; n < 8; ++n) PressKey('i');  // each to the next item that starts with I
  PressKey(13);
  EXPECT_EQ(RunMenu(), 9);
  FinishSpeech();
  const std::string log = LogUpTo(daemon, "|Item 9|");
  size_t cancels = 0;
  for (size_t at = 0; (at = log.find("DATA:|CANCEL SELF", at)) != std::string::npos; ++at) ++cancels;
  EXPECT_GE(cancels, 9u);
  EXPECT_NE(At(log, "Queueing message |Item 9| with priority 3"), std::string::npos);
}

// One connection to the daemon: the user's voice, not the SAPI 5.4 engine too.
TEST_F(ReaderSpeech, TheSapi54EngineStaysOffWhileTheReadersVoiceSpeaks) {
  PrivateSpeechd daemon;
  ASSERT_TRUE(daemon.Ready());
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n[SERVFALA]\r\nTIPOSAPI=54\r\n", "SAPI=S\r\n");
  EXPECT_EQ(CurrentSpeechMode(), SpeechMode::kReader);
  EXPECT_FALSE(EngineActive());
}

TEST_F(ReaderSpeech, NoDaemonAtTheStartMeansZelnarsOwnVoice) {
  TempDir dir;
  ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + dir.path() + "/none.sock");
  Start("[ZELNAR]\r\nFALA=LEITOR\r\n");
  EXPECT_EQ(CurrentSpeechMode(), SpeechMode::kOwn);
  SayMenuItem("Um", "", false);
  EXPECT_TRUE(TranslatorSpoke());
}

TEST_F(ReaderSpeech, NoneSaysNothingButTones) {
  Start("[ZELNAR]\r\nFALA=NENHUMA\r\n");
  EXPECT_EQ(CurrentSpeechMode(), SpeechMode::kNone);
  SayMenuItem("Um", "", false);
  SayText(TextKind::kMessage, "Saiu", true);
  SayMessage("ZLESTABE");
  EXPECT_EQ(CapturedBlockCount(), 0);
  ErrorBeep();
  EXPECT_EQ(CapturedBlockCount(), 1);
}

// The SAPI 5.4 engine over a daemon that dies: one new connection is tried,
// then the translator says the words.
TEST_F(ReaderSpeech, TheSapi54EngineAfterTheDaemonsDeathSpeaksWordsNotBeeps) {
  PrivateSpeechd daemon;
  ASSERT_TRUE(daemon.Ready());
  Start("[ZELNAR]\r\nFALA=PROPRIA\r\n[SERVFALA]\r\nTIPOSAPI=54\r\n", "SAPI=S\r\n");
  ASSERT_TRUE(EngineActive());
  daemon.Kill();
  Speak("Dois");
  EXPECT_FALSE(EngineActive());
  EXPECT_TRUE(TranslatorSpoke());
  Speak("Tres");
  EXPECT_TRUE(TranslatorSpoke());
}

}  // namespace
