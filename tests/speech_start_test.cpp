// Speech start-up: the speed index, the per-speed keys, the reading rules
// and defaults, the directories, the engine settings and the failure report.
#include "speech/dispatch.h"
#include "speech/speech.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "speech/sounds.h"
#include "speech/wavout.h"
#include "platform/waveout_capture.h"
#include "platform/window_headless.h"
#include "tests/support/screen.h"
#include "tests/support/soundtest.h"
#include "tests/support/translatortest.h"
#include "translator/files.h"

namespace {

// Each test starts from a reset translator and speech module with the quick and cut flags off.
// Five voice databases, DB1 to DB5, are installed so that whichever speed index is chosen finds
// its database, and DatabaseName then shows which speed won.
class SpeechStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTranslator();
    ResetSpeechModule();
    SetQuickFlag(false);
    SetCutFlag(false);
    for (int n = 1; n <= 5; ++n) install_.Database({}, "DB" + std::to_string(n));
  }
  // FinishSpeech runs before ResetTranslator. The flags are cleared again because a start can set
  // them, as the CORTAFALA3=sim case does.
  void TearDown() override {
    FinishSpeech();
    ResetTranslator();
    SetQuickFlag(false);
    SetCutFlag(false);
  }
  // Settings with one database per speed, DB1 to DB5, and `more`.
  void Start(const std::string& tradutor, const std::string& sintetizador = "", const std::string& more = "",
             int speed = 0, const std::string& sounds = "C:\\som") {
    // The settings are `tradutor`, then the [SINTETIZADOR] header, then one DIFONESn=DBn line per
    // speed, then `sintetizador`, then `more`. Because `more` comes last it can open its own
    // section, such as [SERVFALA]. For example, Start("VELOCIDADE=5\r\n") writes
    // "VELOCIDADE=5\r\n[SINTETIZADOR]\r\nDIFONES1=DB1\r\n…DIFONES5=DB5\r\n".
    std::string s;
    for (int n = 1; n <= 5; ++n) s += "DIFONES" + std::to_string(n) + "=DB" + std::to_string(n) + "\r\n";
    install_.Settings(tradutor + "[SINTETIZADOR]\r\n" + s + sintetizador + more);
    // A `speed` of 0 leaves the choice to the settings. Any other value overrides VELOCIDADE, as
    // the caller-speed case shows.
    StartSpeech(speed, sounds);
  }

  SoundTestEnv env_;
  TranslatorInstall install_;
};

TEST_F(SpeechStart, SpeedFromTheSettingsPicksThePerSpeedKeys) {
  // PAUSAPONTO3=333 is there to show that only keys ending in the chosen speed's digit are read.
  Start("VELOCIDADE=5\r\n", "PAUSAPONTO5=111\r\nPAUSAPONTO3=333\r\nCORTEFON5=12\r\nSOBRAFON5=34\r\nINTERPAL5=56\r\n");
  EXPECT_EQ(SpeedIndex(), 5);
  EXPECT_EQ(DatabaseName(), "DB5");
  EXPECT_EQ(PauseFullStop(), 111);
  EXPECT_EQ(SegmentCut(), 12);
  EXPECT_EQ(SegmentFloor(), 34);
  EXPECT_EQ(WordPause(), 56);
  EXPECT_NE(SpeechBuffer(), nullptr);  // the translator started
}

TEST_F(SpeechStart, SpeedOutOfRangeOrAbsentIsThree) {
  // The values 7, 0 and -2 fall outside 1 to 5, "x" is no number, and the empty string leaves the
  // key absent. Every one of these falls back to speed 3 and DB3.
  for (const char* v : {"VELOCIDADE=7\r\n", "VELOCIDADE=0\r\n", "", "VELOCIDADE=-2\r\n", "VELOCIDADE=x\r\n"}) {
    ResetTranslator();
    Start(v);
    EXPECT_EQ(SpeedIndex(), 3) << v;
    EXPECT_EQ(DatabaseName(), "DB3") << v;
  }
  ResetTranslator();
  Start("VELOCIDADE=2x\r\n");
  EXPECT_EQ(SpeedIndex(), 2);  // the digits before the first wrong character
  ResetTranslator();
  Start("VELOCIDADE=5\r\n", "", "", 1);
  EXPECT_EQ(SpeedIndex(), 1);  // a speed given by the caller wins
}

TEST_F(SpeechStart, PausesKeepTheirDefaultsUnlessAWholeNumber) {
  // "abc" is not a whole number, so the comma pause keeps its default of 150. The absent keys keep
  // 250 and 200.
  Start("", "PAUSAVIRG3=abc\r\n");
  EXPECT_EQ(PauseComma(), 150);
  EXPECT_EQ(PauseFullStop(), 250);
  EXPECT_EQ(PauseColon(), 200);
  ResetTranslator();
  // "0" is whole, so it replaces the default. "$10" is read as hexadecimal 16. "20ms" has trailing
  // text, so the colon pause stays at 200.
  Start("", "PAUSAVIRG3=0\r\nPAUSAPONTO3=$10\r\nPAUSADOISPONTOS3=20ms\r\n");
  EXPECT_EQ(PauseComma(), 0);
  EXPECT_EQ(PauseFullStop(), 16);
  EXPECT_EQ(PauseColon(), 200);
}

TEST_F(SpeechStart, TimingValuesHandedToTheTranslator) {
  // Unlike the pauses, these keys take a partly numeric value: "300x" gives 300 and "0x20" is read
  // as hexadecimal 32.
  Start("", "CORTEFON3=300x\r\nSOBRAFON3=12y\r\nINTERPAL3=0x20\r\n");
  EXPECT_EQ(SegmentCut(), 300);   // what converted
  EXPECT_EQ(SegmentFloor(), 0);   // not a number: 0
  EXPECT_EQ(WordPause(), 32);
  ResetTranslator();
  // Without any timing keys, all three values are 0.
  Start("");
  EXPECT_EQ(SegmentCut(), 0);
  EXPECT_EQ(SegmentFloor(), 0);
  EXPECT_EQ(WordPause(), 0);
}

TEST_F(SpeechStart, PerSpeedValuesAreClampedToTheirRanges) {
  // The traced ranges are 0 to 65535 for CORTEFON and SOBRAFON, 0 to 110250 for INTERPAL, and 0 to
  // 10000 for the pauses. So -2000000000 becomes 0 and 2147483647 becomes 10000.
  Start("", "CORTEFON3=-2000000000\r\nSOBRAFON3=99999999\r\nINTERPAL3=-5\r\nPAUSAPONTO3=2147483647\r\n"
            "PAUSAVIRG3=-1\r\nPAUSADOISPONTOS3=10000\r\n");
  EXPECT_EQ(SegmentCut(), 0);
  EXPECT_EQ(SegmentFloor(), 65535);
  EXPECT_EQ(WordPause(), 0);
  EXPECT_EQ(PauseFullStop(), 10000);
  EXPECT_EQ(PauseComma(), 0);
  EXPECT_EQ(PauseColon(), 10000);
  ResetTranslator();
  // Each value here lies one step past its limit and lands on the limit itself.
  Start("", "CORTEFON3=65536\r\nSOBRAFON3=-1\r\nINTERPAL3=110251\r\n");
  EXPECT_EQ(SegmentCut(), 65535);
  EXPECT_EQ(SegmentFloor(), 0);
  EXPECT_EQ(WordPause(), 110250);
}

TEST_F(SpeechStart, YesNoFlagsOfTheWavOutput) {
  // Per SettingYes, "Nao" counts as no while "x" counts as yes. An empty value counts as no.
  Start("", "CORTAFALA3=Nao\r\nRAPIDINHO3=x\r\n");
  EXPECT_FALSE(CutFlag());
  EXPECT_TRUE(QuickFlag());
  ResetTranslator();
  Start("", "CORTAFALA3=sim\r\nRAPIDINHO3=\r\n");
  EXPECT_TRUE(CutFlag());
  EXPECT_FALSE(QuickFlag());
}

TEST_F(SpeechStart, NoEngineUnlessSapiIsYes) {
  // With SAPI=N, [SERVFALA] is ignored and the engine settings keep their initial type 4 and voice
  // 0. The second start shows that an absent SAPI key behaves the same way.
  Start("SAPI=N\r\n", "", "[SERVFALA]\r\nTIPOSAPI=5\r\nVOZ=2\r\n");
  EXPECT_FALSE(EngineActive());
  EXPECT_EQ(EngineSettings().type, 4);  // untouched
  EXPECT_EQ(EngineSettings().voice, 0);
  ResetTranslator();
  Start("", "", "[SERVFALA]\r\nTIPOSAPI=5\r\n");
  EXPECT_EQ(EngineSettings().type, 4);
}

TEST_F(SpeechStart, EngineSpeedAboveTenOnlyForTheSapi4Engine) {
  // With TIPOSAPI=5, a speed of 150 ends up as 0. "7x" still gives pitch 7.
  Start("SAPI=S\r\n", "", "[SERVFALA]\r\nTIPOSAPI=5\r\nVELOCIDADE=150\r\nVOZ=2\r\nTOM=7x\r\n");
  EXPECT_EQ(EngineSettings().type, 5);
  EXPECT_EQ(EngineSettings().speed, 0);
  EXPECT_EQ(EngineSettings().voice, 2);
  EXPECT_EQ(EngineSettings().pitch, 7);
  EXPECT_TRUE(EngineActive());  // espeak-ng answers as SAPI 5
  // The engine is active at this point, so it is finished before the next start.
  EngineFinish();
  ResetTranslator();
  Start("SAPI=sim\r\n", "", "[SERVFALA]\r\nTIPOSAPI=4\r\nVELOCIDADE=150\r\n");
  EXPECT_EQ(EngineSettings().speed, 150);
  ResetTranslator();
  // "1" counts as yes. The speed 9 is not above ten, so it is kept with type 0.
  Start("SAPI=1\r\n", "", "[SERVFALA]\r\nVELOCIDADE=9\r\n");
  EXPECT_EQ(EngineSettings().type, 0);  // absent: 0, which the dispatch takes as SAPI 4
  EXPECT_EQ(EngineSettings().speed, 9);
}

TEST_F(SpeechStart, DirectoriesGetTheirFinalBackslash) {
  // "C:\\som" gains a trailing backslash. An empty directory stays empty, and "D:\\x\\" is not
  // given a second backslash.
  Start("");
  EXPECT_EQ(SoundDirectory(), "C:\\som\\");
  EXPECT_EQ(LettersDirectory(), install_.Letters() + "\\");
  ResetTranslator();
  Start("", "", "", 0, "");
  EXPECT_EQ(SoundDirectory(), "");
  ResetTranslator();
  Start("", "", "", 0, "D:\\x\\");
  EXPECT_EQ(SoundDirectory(), "D:\\x\\");
}

TEST_F(SpeechStart, SettingReaders) {
  // `whole` is false when text follows the digits or no digits are found. Leading blanks and a
  // sign are accepted, and "$" or "0x" mark hexadecimal. A value past int range saturates at
  // 2147483647.
  bool whole = false;
  EXPECT_EQ(SettingInteger("2x", &whole), 2);
  EXPECT_FALSE(whole);
  EXPECT_EQ(SettingInteger("  -15", &whole), -15);
  EXPECT_TRUE(whole);
  EXPECT_EQ(SettingInteger("$1F", &whole), 31);
  EXPECT_TRUE(whole);
  EXPECT_EQ(SettingInteger("0x10", &whole), 16);
  EXPECT_EQ(SettingInteger("", &whole), 0);
  EXPECT_FALSE(whole);
  EXPECT_EQ(SettingInteger("abc", &whole), 0);
  EXPECT_FALSE(whole);
  EXPECT_EQ(SettingInteger("99999999999", &whole), 2147483647);
  EXPECT_TRUE(SettingYes("S"));
  EXPECT_TRUE(SettingYes("sim"));
  EXPECT_TRUE(SettingYes("1"));
  EXPECT_TRUE(SettingYes("x"));
  EXPECT_FALSE(SettingYes("N"));
  EXPECT_FALSE(SettingYes("nao"));
  EXPECT_FALSE(SettingYes(""));
}

// The exit action receives only the code, so the output path is passed through this global.
std::string gHeard;

// At the end of the program: what sounded is saved.
void SaveSound(int code) {
  // This runs in the death-test child. It writes every captured block's raw bytes to the file so
  // the parent can compare the sound, then calls _Exit, which skips atexit handlers and static
  // destructors.
  std::FILE* f = std::fopen(gHeard.c_str(), "wb");
  for (const CapturedBlock& b : WaveCapture().blocks) std::fwrite(b.bytes.data(), 1, b.bytes.size(), f);
  std::fclose(f);
  std::_Exit(code);
}

TEST_F(SpeechStart, TranslatorFailureIsReportedHeardAndEndsWithItsCode) {
  TempDir out;
  gHeard = out.path() + "/heard.raw";
  install_.Settings("[TRADUTOR]\r\ndirLetras=" + install_.Letters() + "\r\nDIRDIFONES=" + install_.Diphones() +
                    "\r\n[SINTETIZADOR]\r\nDIFONES3=VOZ1\r\n");
  install_.Database({{"$A", "a"}}, "VOZ1");
  // Removing regras.rgr makes the translator's start fail, and the child is expected to exit with
  // code 2.
  std::remove((install_.Diphones() + "/regras.rgr").c_str());
  // Nobody sees the headless window: no Enter is waited for, the two lines
  // go to standard error as well.
  EXPECT_EXIT(
      {
        alarm(10);  // a wait for Enter fails here instead of hanging
        UseHeadlessConsole();
        SetConsoleExitAction(SaveSound);
        StartSpeech(0, "C:\\som");
        std::_Exit(3);  // never reached: the program ends inside
      },
      ::testing::ExitedWithCode(2),
      "^Zelnar: Erro de inicializa\xC3\xA7\xC3\xA3o: 2\nZelnar: Banco de dados de voz: VOZ1\n$");
  // The error tone: 1,378 Hz for 512 samples, ending on the centre line.
  const uint8_t cycle[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  // The expected sound is the eight-sample cycle repeated over 512 samples, with the last sample
  // forced to the centre value 128.
  std::string tone;
  for (int i = 0; i < 512; ++i) tone += static_cast<char>(cycle[i % 8]);
  tone.back() = static_cast<char>(128);
  EXPECT_EQ(ReadFileBytes(gHeard), tone);
}

TEST_F(SpeechStart, AnEmptyIndexIsAStartFailure) {
  install_.Settings("[TRADUTOR]\r\ndirLetras=" + install_.Letters() + "\r\nDIRDIFONES=" + install_.Diphones() +
                    "\r\n[SINTETIZADOR]\r\nDIFONES3=VOZ1\r\n");
  install_.Database({{"$A", "a"}}, "VOZ1");
  // Opening the index for writing and closing it at once leaves VOZ1.IND at zero bytes.
  std::fclose(std::fopen((install_.Diphones() + "/VOZ1.IND").c_str(), "wb"));
  // The empty pattern matches any standard error output, so only the exit code of 1 is checked.
  EXPECT_EXIT(
      {
        alarm(10);
        UseHeadlessConsole();
        // Straight out: static objects of the parent's threads cannot be
        // destroyed in this child.
        SetConsoleExitAction([](int code) { std::_Exit(code); });
        StartSpeech(0, "C:\\som");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
