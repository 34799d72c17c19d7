// The synthesizer with its installed voice data: the melody by the kind of
// sentence, how it reads times, units, codes, addresses, abbreviations and
// initials, and a phoneme line that the voice refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/messagebox.h"
#include "platform/waveout_capture.h"
#include "speech/dispatch.h"
#include "synth/didibrisa.h"
#include "synth/mbrola.h"
#include "synth/portug.h"
#include "synth/preproc.h"
#include "synth/prosodia.h"
#include "tests/support/soundtest.h"
#include "tests/support/testenv.h"

namespace {
namespace m = synth::mbrola;
using Lines = std::vector<std::string>;
const std::string kData = std::string(ZELNAR_BUILD_DIR) + "/drives/c/kelmar/davuridi/";

void Quiet(std::string_view) {}

Lines PhonemeLines(const std::string& text) {
  return synth::Prosody(synth::LetterToSound(synth::AssignPitchCodes(synth::Tokenise(synth::Normalise(text)), true)),
                        1.0, 0.8);
}

// The pitch points of the phoneme lines, in Hz, in order.
std::vector<int> PitchPoints(const std::string& text) {
  std::vector<int> out;
  for (const std::string& l : PhonemeLines(text)) {
    std::istringstream f(l);
    std::string name;
    int ms = 0, position = 0, hz = 0;
    if (f >> name >> ms)
      while (f >> position >> hz) out.push_back(hz);
  }
  return out;
}

// The write hook: the line numbered gReplaceAt (from 1) gets another phoneme
// name (gRename) or becomes another line (gReplacement).
int (*gRealWrite)(char*) = nullptr;
int gWrites = 0, gReplaceAt = -1;
std::string gRename, gReplacement;
int ReplacingWrite(char* line) {
  if (++gWrites != gReplaceAt) return gRealWrite(line);
  std::string l = line;
  l = gRename.empty() ? gReplacement : gRename + l.substr(l.find(' '));
  return gRealWrite(l.data());
}

size_t CapturedSamples() {
  size_t n = 0;
  for (const CapturedBlock& b : WaveCapture().blocks) n += b.bytes.size() / 2;
  return n;
}

class SynthSentence : public ::testing::Test {
 protected:
  SynthSentence() { SetMessageBoxObserver(Quiet); }
  ~SynthSentence() override {
    synth::SynthClose();
    SetMessageBoxObserver(nullptr);
  }
  void SetUp() override {
    synth::ResetProsodyState();
    ASSERT_TRUE(synth::SynthStart(kData + "br4", kData + "portug.nrl", kData + "portug.exc", kData + "portug.abr",
                                  kData + "portug.pro", kData + "portug.dfn"));
    synth::SynthSetFactors(1.0, 0.8);
  }
  // Speaks the text with the write hook in place; false when MBROLA reported an error.
  bool SpeakReplacing(const std::string& text, int at, const std::string& rename, const std::string& line) {
    gRealWrite = m::write_MBR;
    gWrites = 0;
    gReplaceAt = at;
    gRename = rename;
    gReplacement = line;
    m::write_MBR = ReplacingWrite;
    bool ok = synth::SynthSpeak(text);
    m::write_MBR = gRealWrite;
    return ok;
  }
  SoundTestEnv env;
};
}  // namespace

TEST_F(SynthSentence, AQuestionWithAQuestionWordFallsAtItsEnd) {
  // The question word starts high; the last word has its stress low and ends
  // lower still, and the pause keeps that pitch.
  EXPECT_EQ(PitchPoints("Onde fica a rede?"), (std::vector<int>{130, 163, 140, 140, 140, 130, 122, 122, 104, 84, 84, 130}));
  EXPECT_EQ(PhonemeLines("Por que caiu?"),
            (Lines{";", "_ 48 50 130", "", ";Por", "p 68 50 122", "o 68", "r2 56", "", ";que", "k 72 50 122",
                   "i 87 80 122", "", ";caiu", "k 72 50 122", "a 72", "i 87 80 104", "w 58 50 84", "", ";?",
                   "_ 360 50 84", ";", "_ 48 50 130", "", "_ 48"}));
}

TEST_F(SynthSentence, AQuestionWordAfterAPrepositionOrAConjunctionCounts) {
  // The last word's points: start, stress, end.
  auto last3 = [](const std::string& text) {
    std::vector<int> p = PitchPoints(text);
    return std::vector<int>(p.end() - 5, p.end() - 2);  // before the two pauses
  };
  EXPECT_EQ(last3("De onde veio?"), (std::vector<int>{140, 104, 84}));
  EXPECT_EQ(last3("E quem ligou?"), last3("Quem ligou?"));
  EXPECT_EQ(last3("O que houve?"), last3("Que houve?"));  // "o que" opens one too
  EXPECT_EQ(last3("De novo veio?"), (std::vector<int>{130, 179, 179}));  // no question word: it rises
}

TEST_F(SynthSentence, AYesNoQuestionRisesAndStaysHigh) {
  EXPECT_EQ(PitchPoints("A rede caiu?"), (std::vector<int>{130, 122, 122, 140, 130, 130, 179, 179, 179, 130}));
}

TEST_F(SynthSentence, ATextWithNoFinalMarkEndsAsAStatement) {
  // A menu item: the comma rises to go on and its pause stays there; the
  // last word falls, as with a full stop.
  EXPECT_EQ(PhonemeLines("Rede, sinal 88%"),
            (Lines{";", "_ 48 50 130", "", ";Rede", "rr 68 50 130", "e 98 80 122", "dj 116", "i 87 50 150", "",
                   ";,", "_ 200 50 150", ";sinal", "s 84 50 130", "i 60", "n 52", "a 104 80 140", "w 58 50 130", "",
                   ";oitenta", "o 68 50 130", "y 40", "t 64", "en 116 80 140", "t 92", "a2 81 50 130", "", ";e",
                   "i 60 50 122", "", ";oito", "o 98 80 140", "y 58", "t 92", "u 81 50 130", "", ";por",
                   "p 68 50 122", "o 68", "r2 56", "", ";cento", "s 84 50 122", "en 116 80 122", "t 92",
                   "u 81 50 93", "", "_ 48 50 93"}));
  std::vector<int> stop = PitchPoints("sinal 88%."), none = PitchPoints("sinal 88%");
  stop.pop_back();  // the phrase after the full stop
  EXPECT_EQ(none, stop);
}

TEST_F(SynthSentence, TimesUnitsCodesAndAddressesAreReadAsBraziliansSayThem) {
  EXPECT_EQ(synth::Normalise("8h30"), "oito e trinta ");
  EXPECT_EQ(synth::Normalise("23h"), "vinte e tr\xEAs horas ");
  EXPECT_EQ(synth::Normalise("8h"), "oito horas ");
  EXPECT_EQ(synth::Normalise("1h05"), "uma e cinco ");
  EXPECT_EQ(synth::Normalise("8h01"), "oito e um ");
  EXPECT_EQ(synth::Normalise("1h"), "uma hora ");
  EXPECT_EQ(synth::Normalise("12,5 Mbps"), "doze v\xEDrgula cinco megabits por segundo ");
  EXPECT_EQ(synth::Normalise("5GHz"), "cinco gigahertz ");
  EXPECT_EQ(synth::Normalise("1 GB"), "um gigabaite ");
  EXPECT_EQ(synth::Normalise("88%"), "oitenta e oito por cento ");
  EXPECT_EQ(synth::Normalise("3A7C"), "tr\xEAs a sete  s\xEA ");
  EXPECT_EQ(synth::Normalise("GVT-9F3E"), "j\xEAv\xEAt\xEA nove \xE9" "fe tr\xEAs \xE9 ");
  EXPECT_EQ(synth::Normalise("192.168.0.1"), "cento e noventa e dois ponto cento e sessenta e oito ponto zero ponto um ");
  EXPECT_EQ(synth::Normalise("1.000.000"), "um milh\xE3o  ");  // still a number in thousands
}

TEST_F(SynthSentence, AbbreviationsAndInitialsDoNotEndTheSentence) {
  EXPECT_EQ(synth::Normalise("apto. 12"), "apartamento doze ");
  EXPECT_EQ(synth::Normalise("Av. Paulista, n.\xBA 5"), "avenida Paulista, n\xFAmero cinco ");
  EXPECT_EQ(synth::Normalise("Jo\xE3o R. Silva"), "Jo\xE3o \xE9rre Silva");
  EXPECT_EQ(synth::Normalise("R. Augusta"), "rua Augusta");  // no name before it: the street
}

TEST_F(SynthSentence, ALineTheVoiceRefusesKeepsThePhonemesBeforeItAndTheLength) {
  const std::string text = "Casa azul.";
  EXPECT_TRUE(SpeakReplacing(text, -1, "", ""));
  const size_t whole = CapturedSamples();
  ClearWaveCaptureLog();
  // The fifth line written (the last "a" of "casa") names a phoneme the voice lacks.
  EXPECT_FALSE(SpeakReplacing(text, 5, "qq", ""));
  EXPECT_EQ(CapturedSamples(), whole);
  ClearWaveCaptureLog();
  // A phoneme of 70 s is cut to the longest one allowed, a minute.
  EXPECT_FALSE(SpeakReplacing(text, 5, "", "a 70000\r\n"));
  EXPECT_GT(CapturedSamples(), whole + 59 * 16000);
}
