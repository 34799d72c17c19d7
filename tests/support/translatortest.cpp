/*
 * Builds a fake translator installation in a temporary folder and points WINDIR at it. The
 * constructor writes the settings file, empty rules and exceptions, and an empty database, and
 * each setter overwrites its files. The free functions join the blocks the wave-output capture has
 * recorded.
 */
#include "tests/support/translatortest.h"

#include "platform/waveout_capture.h"
#include "tests/support/soundtest.h"

// windir_ saves WINDIR's earlier value and restores it on destruction; the setenv just after gives
// it the real path.
TranslatorInstall::TranslatorInstall() : windir_("WINDIR", "") {
  setenv("WINDIR", (dir_.path() + "/windows").c_str(), 1);
  dir_.Write("letras/.keep", "");
  dir_.Write("dif/.keep", "");
  Settings();
  Rules("");
  Database({});
}

TranslatorInstall::~TranslatorInstall() = default;

void TranslatorInstall::LettersAsOneSegment(size_t samples, char sample) {
  std::string rules;
  // Each upper-case letter gets the rule "(L)= x|".
  for (char c = 'A'; c <= 'Z'; ++c) rules += std::string("(") + c + ")= x|\n";
  Rules(rules);
  Database({{"$X", std::string(samples, sample)}});
}

void TranslatorInstall::Settings(const std::string& more) {
  dir_.Write("windows/TAVIRO.INI", "[TRADUTOR]\r\ndirLetras=" + Letters() + "\r\nDIRDIFONES=" + Diphones() + "\r\n" + more);
}

void TranslatorInstall::Database(const std::map<std::string, std::string>& segments, const std::string& name) {
  std::string index, data;
  // An empty index does not start: a database of no segment the player ever
  // names holds one record that no lookup finds.
  const std::map<std::string, std::string> none{{"#", ""}};
  // Each record is 15 bytes, written in map key order: the key length, the key in 8 bytes padded
  // with zeros and cut at 8, a 16-bit length and a 32-bit data offset, both low byte first. For
  // "$X" with 100 bytes at offset 0: 2, "$X", 100 then 0, and four zero bytes.
  for (const auto& [key, bytes] : segments.empty() ? none : segments) {
    std::string r(15, '\0');
    r[0] = static_cast<char>(key.size());
    key.copy(&r[1], 8);
    uint32_t len = static_cast<uint32_t>(bytes.size()), off = static_cast<uint32_t>(data.size());
    r[9] = static_cast<char>(len);
    r[10] = static_cast<char>(len >> 8);
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(11 + i)] = static_cast<char>(off >> (8 * i));
    index += r;
    data += bytes;
  }
  dir_.Write("dif/" + name + ".IND", index);
  dir_.Write("dif/" + name + ".DIF", data);
}

void TranslatorInstall::Rules(const std::string& rules, const std::string& exceptions) {
  dir_.Write("dif/regras.rgr", rules);
  dir_.Write("dif/portug.exc", exceptions);
}

void TranslatorInstall::Letter(const std::string& name, const std::string& samples) {
  // The sample bytes are wrapped as an 11,025 Hz, 8-bit, mono PCM WAV.
  dir_.Write("letras/" + name + ".wav", PcmWav(samples, 11025, 8, 1));
}

std::string CapturedBytes() {
  std::string all;
  for (const CapturedBlock& b : WaveCapture().blocks) all.append(b.bytes.begin(), b.bytes.end());
  return all;
}

int CapturedBlockCount() { return static_cast<int>(WaveCapture().blocks.size()); }
