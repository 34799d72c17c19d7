// The synthesizer's text normalisation, exceptions and abbreviations.
#include <gtest/gtest.h>

#include <string>

#include "support/testenv.h"
#include "synth/excessoes.h"
#include "synth/preproc.h"

namespace {

class SynthText : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comment lines and the blanks around '=' are dropped, and CRLF endings are accepted.
    ASSERT_TRUE(synth::LoadAbbreviations(dir.Write("portug.abr", "; comment\nSr=senhor\n CPF = cadastro de pessoa\r\n")));
  }
  TempDir dir;
};

// A leading minus is read as a word. A hyphen between blanks becomes a comma pause, and one inside
// a word stays. Between digit groups it is read as its own word, with each digit spoken alone.
TEST_F(SynthText, SignsAndHyphens) {
  EXPECT_EQ(synth::Normalise("-5"), "menos cinco ");
  EXPECT_EQ(synth::Normalise("a - e"), "a , e");
  EXPECT_EQ(synth::Normalise("a-e"), "a-e");
  EXPECT_EQ(synth::Normalise("2222-3333"), " dois dois dois dois tra\xE7o tr\xEAs tr\xEAs tr\xEAs tr\xEAs ");
}

// A comma is the decimal mark. A full stop before exactly three digits groups thousands; before
// any other count it is read aloud, with the digits after it.
TEST_F(SynthText, DecimalsAndThousands) {
  EXPECT_EQ(synth::Normalise("3,14"), "tr\xEAs v\xEDrgula quatorze ");
  EXPECT_EQ(synth::Normalise("1.5"), "um ponto cinco ");
  EXPECT_EQ(synth::Normalise("1.000"), "mil  ");  // the scale word's blank, then the number's
  EXPECT_EQ(synth::Normalise("1.000 reais"), "mil   reais");
  EXPECT_EQ(synth::Normalise("1.0000"), "um ponto zero zero zero zero ");
}

// Leading zeros make each digit be read alone. Of the sixteen digits, the first fifteen are read
// as one number and the last on its own.
TEST_F(SynthText, LeadingZerosAndLongNumbers) {
  EXPECT_EQ(synth::Normalise("007"), "zero zero sete ");
  EXPECT_EQ(synth::Normalise("1234567890123456"),
            "cento e vinte e tr\xEAs trilh\xF5" "es quatrocentos e cinq\xFC" "enta e seis bilh\xF5" "es "
            "setecentos e oitenta e nove milh\xF5" "es doze mil e trezentos e quarenta e cinco seis ");
}

// Round thousands and millions end in a blank, while the other results do not.
TEST_F(SynthText, Cardinals) {
  EXPECT_EQ(synth::Cardinal(21), "vinte e um");
  EXPECT_EQ(synth::Cardinal(110), "cento e dez");
  EXPECT_EQ(synth::Cardinal(101), "cento e um");
  EXPECT_EQ(synth::Cardinal(100), "cem");
  EXPECT_EQ(synth::Cardinal(1001), "mil e um");
  EXPECT_EQ(synth::Cardinal(1100), "mil e cem");
  EXPECT_EQ(synth::Cardinal(2000), "dois mil ");
  EXPECT_EQ(synth::Cardinal(1000000), "um milh\xE3o ");
  EXPECT_EQ(synth::Cardinal(2000000), "dois milh\xF5" "es ");
  EXPECT_EQ(synth::Cardinal(0), "zero");
}

// An ordinal mark may also be written as a letter and a full stop, and it has feminine and plural
// forms.
TEST_F(SynthText, Ordinals) {
  EXPECT_EQ(synth::Normalise("1\xBA"), "primeiro ");
  EXPECT_EQ(synth::Normalise("1o."), "primeiro ");
  EXPECT_EQ(synth::Normalise("2\xAA"), "segunda ");
  EXPECT_EQ(synth::Normalise("3as."), "terceiras ");
  EXPECT_EQ(synth::Normalise("2500\xBA"), "dois mil e quinhentos ");
  // From 2000 on an ordinal is read as the cardinal; 1999 is the last ordinal.
  EXPECT_EQ(synth::Normalise("2000\xBA"), "dois mil  ");
  EXPECT_EQ(synth::Normalise("1999\xBA"), "mil\xE9simo nongent\xE9simo nonag\xE9simo nono ");
  EXPECT_EQ(synth::Ordinal('m', 21), "vig\xE9simo primeiro");
  EXPECT_EQ(synth::Ordinal('m', 1121), "mil\xE9simo cent\xE9simo vig\xE9simo primeiro");
}

// With no blank after the full stop, the abbreviation is left as written. An upper-case word that
// is no abbreviation is spelled out letter by letter.
TEST_F(SynthText, AbbreviationsNeedAFullStopAndABlank) {
  EXPECT_EQ(synth::Normalise("Sr. Silva"), "senhor Silva");
  EXPECT_EQ(synth::Normalise("o Sr."), "o Sr.");
  EXPECT_EQ(synth::Normalise("CPF. dele"), "cadastro de pessoa dele");
  EXPECT_EQ(synth::Normalise("BR"), "b\xEA\xE9rre");
}

// Tabs and line breaks vanish without a blank, and a control byte becomes blanks. A lower-case
// word with no vowel, such as "cd" or "txt", is spelled out.
TEST_F(SynthText, SymbolsAndControlCharacters) {
  EXPECT_EQ(synth::Normalise("fim.txt"), "fim ponto t\xEAxist\xEA");
  EXPECT_EQ(synth::Normalise("a\te\r\n"), "ae");
  EXPECT_EQ(synth::Normalise("a#e"), "a sustenido e");
  EXPECT_EQ(synth::Normalise("\xA7"), "par\xE1grafo");
  EXPECT_EQ(synth::Normalise("?"), "interroga\xE7\xE3o");
  EXPECT_EQ(synth::Normalise("cd"), " s\xEA d\xEA");
  EXPECT_EQ(synth::Normalise("a\x01" "e"), "a  e");
}

// Names exist only for bytes from 0xA1 to 0xFC, and even inside that range some bytes, such as
// 0xDD, have none.
TEST_F(SynthText, SymbolNames) {
  EXPECT_EQ(synth::SymbolName(0xE0), "A grave");
  EXPECT_EQ(synth::SymbolName(0xE7), "C\xEA cedilha");
  EXPECT_EQ(synth::SymbolName(0xF7), "vezes");
  EXPECT_EQ(synth::SymbolName(0xFD), "");
  EXPECT_EQ(synth::SymbolName(0xDD), "");
  EXPECT_EQ(synth::SymbolName(0xA1), "exclama\xE7\xE3o reversa");  // the first and last of the upper names
  EXPECT_EQ(synth::SymbolName(0xFC), "U com trema");
  EXPECT_EQ(synth::SymbolName(127), "");
  EXPECT_EQ(synth::SymbolName(31), "");
}

// The key keeps its full stop, so a lookup for the bare abbreviation finds nothing. A line without
// '=' still counts as an entry.
TEST_F(SynthText, AbbreviationWrittenWithItsFullStopNeverMatches) {
  ASSERT_TRUE(synth::LoadAbbreviations(dir.Write("b.abr", "Sr. = Senhor\nsem igual\n")));
  EXPECT_EQ(synth::Abbreviation("Sr"), "");
  EXPECT_EQ(synth::Abbreviation(""), "");
  EXPECT_EQ(synth::AbbreviationCount(), 2);
}

// Lookups ignore case, so "a2000" finds "A2000". The entry past the table's limit is dropped, and
// a missing file makes the load fail.
TEST_F(SynthText, AbbreviationsBeyondTheTableAreIgnored) {
  std::string file;
  for (int i = 1; i <= synth::kMaxAbbreviations + 1; ++i) file += "A" + std::to_string(i) + "=x" + std::to_string(i) + "\n";
  ASSERT_TRUE(synth::LoadAbbreviations(dir.Write("big.abr", file)));
  EXPECT_EQ(synth::AbbreviationCount(), synth::kMaxAbbreviations);
  EXPECT_EQ(synth::Abbreviation("a2000"), "x2000");
  EXPECT_EQ(synth::Abbreviation("a2001"), "");
  EXPECT_FALSE(synth::LoadAbbreviations(dir.path() + "/missing.abr"));
}

TEST_F(SynthText, ExceptionsKeepTheirPluralAndNasalEndings) {
  // The replacement ends at '|', and blank lines are skipped. A line without '=' becomes an entry
  // whose word ends in '|' and whose replacement is empty.
  ASSERT_TRUE(synth::LoadExceptions(dir.Write("e.exc", "casa=kaza|note\r\nlar=lah\n\nsem igual\n")));
  std::string w = "CASAS";
  // The stem CASA matches, and the trailing S survives the replacement; LARSMS keeps its SMS the
  // same way, while CASO is left alone.
  synth::ExceptionLookup(w);
  EXPECT_EQ(w, "KAZAS");
  w = "LARSMS";
  synth::ExceptionLookup(w);
  EXPECT_EQ(w, "LAHSMS");
  w = "CASO";
  synth::ExceptionLookup(w);
  EXPECT_EQ(w, "CASO");
  ASSERT_EQ(synth::ExceptionTable().size(), 3u);
  EXPECT_EQ(synth::ExceptionTable()[2].word, "SEM IGUAL|");
  EXPECT_EQ(synth::ExceptionTable()[2].replacement, "");
}

// When the plural is itself an entry, its own replacement is used instead of the stem's.
TEST_F(SynthText, AWordThatIsAnEntryTakesItsOwn) {
  ASSERT_TRUE(synth::LoadExceptions(dir.Write("e.exc", "CASAS=KAZES\nCASA=KAZA\n")));
  std::string w = "CASAS";
  synth::ExceptionLookup(w);
  EXPECT_EQ(w, "KAZES");
}

// The first key of 1000 letters is cut to 252 letters plus its '|' and is still kept. Only
// kMaxExceptions entries load, so W15001 stays as it was.
TEST_F(SynthText, ExceptionsStopAtTheTableAndLongLinesEndWithin) {
  std::string file(1000, 'Q');
  file += "=LONG\n";
  for (int i = 2; i <= synth::kMaxExceptions + 1; ++i) file += "W" + std::to_string(i) + "=R" + std::to_string(i) + "\n";
  ASSERT_TRUE(synth::LoadExceptions(dir.Write("big.exc", file)));
  ASSERT_EQ(synth::ExceptionTable().size(), static_cast<size_t>(synth::kMaxExceptions));
  std::string last = "W15000", beyond = "W15001";
  synth::ExceptionLookup(last);
  synth::ExceptionLookup(beyond);
  EXPECT_EQ(last, "R15000");
  EXPECT_EQ(beyond, "W15001");
  EXPECT_EQ(synth::ExceptionTable().front().word, std::string(252, 'Q') + "|");
  EXPECT_FALSE(synth::LoadExceptions(dir.path() + "/missing.exc"));
}

// Every byte value, long runs of digits and hyphens, and a 100000-letter word go through in one
// call, and the long word comes out whole.
TEST_F(SynthText, AnyBytesNormaliseWithoutHarm) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string huge(100000, 'a');
  std::string out = synth::Normalise(all + std::string(30, '9') + std::string(2000, '-') + "!?.,;:" + huge);
  EXPECT_NE(out.find(huge), std::string::npos);
}

}  // namespace
