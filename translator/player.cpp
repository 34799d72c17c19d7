/*
 * Turns a phonetic text into 8-bit mono sound at 11025 Hz by chaining recorded segments in a
 * shared speech buffer. SpeakPhonetic reads the text one unit at a time with ReadUnit. SplitUnit
 * breaks each unit into pieces, and PlayPiece turns each piece into segment names. PlaySegment
 * plays each name from the diphone index or a character WAV file, falling back to shorter segments
 * or noise when a name is missing. Samples go after 44 bytes kept for a header, and
 * FlushSpeechBuffer writes the header, plays the block and empties it whenever the next chunk
 * would not fit.
 */
#include "translator/player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/messages.h"
#include "platform/paths.h"
#include "speech/sounds.h"
#include "speech/wavout.h"
#include "translator/files.h"

namespace {
constexpr int kHeader = 44;
constexpr int kSampleRate = 11025;

// Offset of the next free sample byte; kHeader means empty, because the first 44 bytes are kept
// for the WAV header.
int gFill = kHeader;
std::string_view gText;
size_t gPos = 0;  // 0-based reading position
// Is 1 at the start and after '[', 2 from a piece with an uppercase vowel, and 0 after such a
// piece; PlayDiphone shortens segments only below 2.
int gStressMode = 1;
// Nesting level of PlaySegment fallbacks, handed to the observer.
int gDepth = 0;
uint32_t gNoiseSeed = 0x2545F491u;
SegmentObserver gObserver = nullptr;

bool IsPhoneticConsonant(char c) { return c && std::strchr("bcdfgjklmnpqrstvxz", c); }
bool IsPhoneticVowel(char c) { return c && std::strchr("aeiouAEIOUwy", c); }
bool IsGlide(char c) { return c == 'w' || c == 'y'; }
bool IsMark(char c) { return c == '^' || c == '~'; }
bool IsStressedVowel(char c) { return c && std::strchr("AEIOU", c); }

void MakeRoom(int n) {
  // Flushing plays the block and resets gFill to kHeader; nothing more is written until SpeechBusy
  // reports false.
  if (gFill + n >= kSpeechBufferSize) {
    FlushSpeechBuffer();
    while (SpeechBusy()) WaitMessage();
  }
}

// Appends samples; what does not fit one block goes on in the next, so a
// segment longer than the buffer is played whole across blocks.
void AppendBytes(const uint8_t* data, size_t n) {
  while (n > 0) {
    // A chunk is at most the space after the header minus one, so after a flush gFill + chunk
    // stays below kSpeechBufferSize.
    size_t chunk = std::min<size_t>(n, kSpeechBufferSize - kHeader - 1);
    MakeRoom(static_cast<int>(chunk));
    // With no buffer the chunk is dropped, but data still advances, so the loop ends.
    if (uint8_t* buffer = SpeechBuffer()) {
      std::memcpy(buffer + gFill, data, chunk);
      gFill += static_cast<int>(chunk);
    }
    data += chunk;
    n -= chunk;
  }
}

void AppendNoise() {
  uint8_t noise[300];
  for (uint8_t& b : noise) {
    gNoiseSeed = gNoiseSeed * 1103515245u + 12345u;
    // Each linear congruential step gives a sample in 88..167, within 40 of the centre value 128.
    b = static_cast<uint8_t>(88 + (gNoiseSeed >> 16) % 80);
  }
  AppendBytes(noise, sizeof noise);
}

bool EqualNoCase(const char* a, const char* b) {
  // Compares exactly four characters, ignoring the case of ASCII letters.
  for (int i = 0; i < 4; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

uint32_t Little32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Skips n bytes by reading them; false on a short read.
bool Skip(std::FILE* f, uint32_t n) {
  uint8_t buf[4096];
  while (n > 0) {
    size_t want = std::min<size_t>(n, sizeof buf);
    if (std::fread(buf, 1, want, f) != want) return false;
    n -= static_cast<uint32_t>(want);
  }
  return true;
}

// The size of the "data" chunk with the file at its first sample, or 0.
uint32_t ReadWavDataSize(std::FILE* f) {
  uint8_t head[12];
  // Only the RIFF tag of the 12-byte head is checked; a "fmt " chunk must follow at once and is
  // skipped whole.
  if (std::fread(head, 1, 12, f) != 12 || !EqualNoCase(reinterpret_cast<char*>(head), "RIFF")) return 0;
  uint8_t chunk[8];
  if (std::fread(chunk, 1, 8, f) != 8 || !EqualNoCase(reinterpret_cast<char*>(chunk), "fmt ")) return 0;
  if (!Skip(f, Little32(chunk + 4))) return 0;
  // Chunks up to "data" are skipped by their stated sizes; end of file gives 0, as does an empty
  // data chunk, and callers treat 0 as failure.
  for (;;) {
    if (std::fread(chunk, 1, 8, f) != 8) return 0;
    if (EqualNoCase(reinterpret_cast<char*>(chunk), "data")) return Little32(chunk + 4);
    if (!Skip(f, Little32(chunk + 4))) return 0;
  }
}

bool PlayCharacterFile(const std::string& name) {
  std::FILE* f = std::fopen(ResolvePath(TranslatorLettersDirectory() + name + ".wav").c_str(), "rb");
  if (!f) return false;
  uint32_t size = ReadWavDataSize(f);
  if (size == 0) {
    std::fclose(f);
    return false;
  }
  std::vector<uint8_t> block(kSpeechBufferSize - kHeader);
  while (size > 0) {
    size_t got = std::fread(block.data(), 1, std::min<size_t>(size, block.size()), f);
    // A short file ends the copy early; the samples read are kept and the call still reports
    // success.
    if (got == 0) break;
    AppendBytes(block.data(), got);
    size -= static_cast<uint32_t>(got);
  }
  std::fclose(f);
  return true;
}

// A segment shortened by the cut or a factor would end mid-wave and click;
// it ends instead at its last crossing of the centre line within 20 ms.
// data holds n samples and, when the segment goes on, the one after them.
size_t EndAtZeroCrossing(const uint8_t* data, size_t n, size_t have) {
  const size_t kReach = kSampleRate / 50;
  // kReach is 220 samples. The scan returns the first i, going back from n, where sample i-1 sits
  // on the centre line or i-1 and i lie on opposite sides. With n = 1000, data[998] = 126 and
  // data[999] = 140, i = 999 gives a = -2, b = 12, so 999 samples are kept. This needs have > n,
  // which the caller ensures.
  for (size_t i = std::min(n, have - 1); i >= 1 && n - i < kReach; --i) {
    int a = data[i - 1] - 128, b = data[i] - 128;
    if (a == 0 || (a < 0) != (b < 0)) return i;
  }
  return n;
}

// After the zero crossing, the last 3 ms of a shortened segment still stop
// from full loudness within one period; they fade to silence instead, the
// last sample at the centre line.
void FadeOut(uint8_t* data, size_t n) {
  const size_t kFade = kSampleRate * 3 / 1000;
  // kFade is 33 samples, and m is at most half the segment. Sample n-1-i is scaled by i/m, so the
  // last sample becomes 128, and with m = 33 the sample eleven from the end keeps a third of its
  // swing.
  size_t m = std::min(kFade, n / 2);
  for (size_t i = 0; i < m; ++i) {
    uint8_t& v = data[n - 1 - i];
    v = static_cast<uint8_t>(128 + (v - 128) * static_cast<int>(i) / static_cast<int>(m));
  }
}

bool PlayDiphone(const std::string& name, int mode, double f) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  const IndexRecord* rec = FindDiphone(key);
  if (!rec) return false;
  long length = rec->length;
  // Unstressed names of three or more characters lose SegmentCut() samples but not below
  // SegmentFloor(), and segments already under the floor keep their length. With cut 500 and floor
  // 1800, length 2000 becomes 1800 and length 1000 stays 1000.
  if (mode < 2 && key.size() >= 3)
    length = std::max<long>(length - SegmentCut(), std::min<long>(length, SegmentFloor()));
  long n = static_cast<long>(length * f);
  if (n <= 0) return true;
  bool shortened = static_cast<uint32_t>(n) < rec->length;
  // The one extra sample lets EndAtZeroCrossing test the crossing right at the end.
  std::vector<uint8_t> data(static_cast<size_t>(n) + (shortened ? 1 : 0));
  size_t got = ReadDiphoneData(rec->offset, data.size(), data.data());
  size_t keep = std::min(got, static_cast<size_t>(n));
  // After a short read there is no extra sample, so the segment is only faded.
  if (shortened && got > keep) keep = EndAtZeroCrossing(data.data(), keep, got);
  if (shortened) FadeOut(data.data(), keep);
  AppendBytes(data.data(), keep);
  return true;
}

void PlaySegment(std::string name, int mode, double f) {
  // Names over 12 characters are cut, and the fallbacks below work on the cut name.
  if (name.size() > 12) name.resize(12);
  bool found = name[0] == '_' ? PlayCharacterFile(name) : PlayDiphone(name, mode, f);
  // Every attempt is reported, found or not.
  if (gObserver) gObserver(name, found, gDepth);
  if (found) return;
  // A missing name of at most two characters, such as "$x", becomes 300 samples of noise.
  if (name.size() <= 2) {
    AppendNoise();
    return;
  }
  ++gDepth;
  char x = name.back();
  auto endsWith = [&](std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  // A missing name ending in a vowel or glide splits off that letter: "$bra" plays "$br" at 0.9 of
  // the factor, then "$a".
  if (IsPhoneticVowel(x)) {
    PlaySegment(name.substr(0, name.size() - 1), mode, 0.9 * f);
    PlaySegment(std::string("$") + x, mode, f);
  } else if (endsWith("CIRC") && name.size() >= 7) {
    PlaySegment(name.substr(0, name.size() - 5), mode, 0.9 * f);
    PlaySegment("$" + name.substr(name.size() - 5), mode, f);
  } else if (endsWith("TIL")) {
    std::string r = name.substr(0, name.size() - 3);
    char last = r.back();
    if (last >= 'a' && last <= 'z') last = char(last - 32);
    if (last == 'I' || last == 'U') PlaySegment(r, mode, 0.9 * f);
    else PlaySegment(r + "CIRC", 2, 0.9 * f);
    PlaySegment("$nn", 1, 0.9);
  }
  --gDepth;
}

// Reads the next unit and moves past the character that ended it.
std::string ReadUnit() {
  std::string unit;
  // A leading '[' resets stress to mode 1 and is not part of the unit.
  if (gPos < gText.size() && gText[gPos] == '[') {
    gStressMode = 1;
    ++gPos;
  }
  auto add = [&](char c) {
    if (unit.size() < 40) unit += c;
  };
  while (gPos < gText.size()) {
    char c = gText[gPos];
    if (c == ' ' || c == ']') break;
    // '/' is dropped inside short units but ends a unit that is already over eight characters.
    if (c == '/') {
      if (unit.size() > 8) break;
      ++gPos;
      continue;
    }
    // '_' takes the next character literally, even a space or ']'.
    if (c == '_') {
      add('_');
      if (gPos + 1 < gText.size()) add(gText[gPos + 1]);
      gPos += 2;
      continue;
    }
    add(c);
    ++gPos;
  }
  // Steps past the space, ']' or '/' that ended the unit; SpeakPhonetic looks back at it.
  ++gPos;
  if (unit.size() == 2 && unit[0] == '_') {
    int pause = 0;
    // Punctuation units become silence instead and are returned empty: "_," gives 4000 samples,
    // about 0.36 s at 11025 Hz.
    switch (unit[1]) {
      case ',': pause = 4000; break;
      case '.': case ':': pause = 8000; break;
      case ';': pause = 6000; break;
    }
    if (pause) {
      unit.clear();
      AppendSilence(pause);
    }
  }
  return unit;
}
}  // namespace

void PlayPiece(std::string_view piece, double f) {
  std::string t(piece.substr(0, 12));
  if (t.empty()) return;
  std::string name = "$";
  bool stressed = false;
  if (t[0] == '_') {
    // The file is named by the decimal code of the next character, so "_," plays "_44".
    name = "_" + (t.size() > 1 ? std::to_string(static_cast<unsigned char>(t[1])) : std::string());
    if (t.size() > 1) PlaySegment(name, gStressMode, f);
    return;
  }
  for (char x : t) {
    // Stress is set before the pending name plays, so the whole segment holding the vowel is
    // stressed; later pieces then get mode 0.
    if (IsStressedVowel(x)) {
      gStressMode = 2;
      stressed = true;
    }
    // '^' and '~' close the name so far with a CIRC or TIL suffix, so "ba~" plays "$baTIL".
    if (x == '^') {
      PlaySegment(name + "CIRC", gStressMode, f);
      name = "$";
    } else if (x == '~') {
      PlaySegment(name + "TIL", gStressMode, f);
      name = "$";
    } else if (name.size() < 12) {
      name += x;
    }
  }
  if (name != "$") PlaySegment(name, gStressMode, f);
  if (stressed) gStressMode = 0;
}

void SplitUnit(std::string_view t, double f) {
  const size_t n = t.size();
  if (n == 0) return;
  if (n == 1) return PlayPiece(t, f);
  if (n >= 3) {
    // A leading consonant pair that is not a listed digraph loses its first consonant as a piece
    // of its own, at full factor: "bra" plays "b", then "ra".
    if (IsPhoneticConsonant(t[0]) && IsPhoneticConsonant(t[1])) {
      std::string_view two = t.substr(0, 2);
      if (two != "dj" && two != "nh" && two != "rr" && two != "ks" && t.substr(0, 3) != "tch") {
        PlayPiece(t.substr(0, 1), 1.0);
        return SplitUnit(t.substr(1), f);
      }
    }
    if (t.substr(n - 2) == "rr") {
      SplitUnit(t.substr(0, n - 2), f);
      return PlayPiece("rr", f);
    }
    // "bal" plays "ba", then "l".
    if (IsPhoneticConsonant(t[n - 1])) {
      SplitUnit(t.substr(0, n - 1), f);
      return SplitUnit(t.substr(n - 1), f);
    }
    // "baw" plays "ba" at 0.6, then the vowel again with its glide as "aw".
    if (IsGlide(t[n - 1]) && IsPhoneticVowel(t[n - 2])) {
      SplitUnit(t.substr(0, n - 1), 0.6);
      return PlayPiece(t.substr(n - 2), f);
    }
  }
  char mark = t[n - 2];
  // A mark between two letters moves to their end, so "a~o" plays "ao~". For "ba~o", "ba^" is
  // played at 0.6, with '~' turned into '^', followed by "ao~".
  if (IsMark(mark) && n >= 3) {
    std::string last{t[n - 3], t[n - 1], mark};
    if (n >= 4) {
      if (mark == '~') SplitUnit(std::string(t.substr(0, n - 2)) + "^", 0.6);
      else SplitUnit(t.substr(0, n - 1), 0.6);
      return PlayPiece(last, f);
    }
    return PlayPiece(std::string{t[0], t[2], t[1]}, f);
  }
  // Reached only with two characters, because longer units ending in 's' took the consonant rule:
  // "as" plays "a" at 0.7, then "s".
  if (t != "_s" && t.back() == 's') {
    SplitUnit(t.substr(0, 1), 0.7);
    return PlayPiece("s", f);
  }
  PlayPiece(t, f);
}

void AppendSilence(int count) {
  static const uint8_t kQuiet[100] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                      128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
  // Silence comes in whole blocks of 100 centre-line samples: a count under 100 adds nothing, and
  // 250 adds 200.
  for (int i = 0; i < count / 100; ++i) AppendBytes(kQuiet, sizeof kQuiet);
}

void FlushSpeechBuffer() {
  uint8_t* buffer = SpeechBuffer();
  if (gFill == kHeader || !buffer) return;
  // Writes the header into the 44 bytes before the samples: mono, 8-bit, 11025 Hz.
  MakeWavHeader(buffer, gFill - kHeader, kSampleRate, 1, 8);
  // Each speed has its own recorded segments: they are not time-scaled again.
  const double tempo = Tempo();
  SetTempo(1.0);
  PlayImageAndWait(buffer);
  SetTempo(tempo);
  gFill = kHeader;
}

void SpeakPhonetic(std::string_view s) {
  gFill = kHeader;
  gText = s;
  gPos = 0;
  gStressMode = 1;
  while (gPos < gText.size()) {
    std::string unit = ReadUnit();
    SplitUnit(unit, 1.0);
    // A unit ended by ']' or '/' is followed by WordPause() silence; a space adds none, and
    // neither does the last unit.
    if (gPos < gText.size() && gText[gPos - 1] != ' ') AppendSilence(WordPause());
  }
  FlushSpeechBuffer();
  // Clears the view so it does not outlive s.
  gText = {};
}

void SetSegmentObserver(SegmentObserver observer) { gObserver = observer; }

// Unlike SpeakPhonetic, this also restarts the noise sequence and the fallback depth, and removes
// the observer.
void ResetPlayer() {
  gFill = kHeader;
  gText = {};
  gPos = 0;
  gStressMode = 1;
  gDepth = 0;
  gNoiseSeed = 0x2545F491u;
  gObserver = nullptr;
}
