// How loud the recorded-voice player's own output is where a shortened
// segment ends, beside the same segment cut plainly at the length the player
// asked for. Every segment of DIFONES3 that the segment cut shortens
// (CORTEFON3=400, SOBRAFON3=550, voice/taviro.ini) is played alone by the player, unstressed,
// into the capture double; its last 3 ms are set against the 10 ms before
// them (RMS), and the peak of its last 1 ms is taken (of 127). A click is a
// stop from full loudness: near 1 and a large peak.
//   build/bench/voice_joins
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/waveout_capture.h"
#include "speech/speech.h"
#include "translator/files.h"
#include "translator/player.h"

namespace {
struct Ending {
  double rmsRatio;  // RMS of the last 3 ms / RMS of the 10 ms before
  int peak;         // largest distance from the centre line in the last 1 ms
};

double Rms(const std::vector<uint8_t>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += (x[i] - 128.0) * (x[i] - 128.0);
  return std::sqrt(sum / static_cast<double>(to - from));
}

Ending EndOf(const std::vector<uint8_t>& x) {
  const size_t n = x.size();
  int peak = 0;
  for (size_t i = n - 11; i < n; ++i) peak = std::max(peak, std::abs(x[i] - 128));
  return {Rms(x, n - 33, n) / (Rms(x, n - 143, n - 33) + 1e-9), peak};
}

void Report(const char* label, std::vector<Ending> e) {
  std::vector<double> ratio;
  std::vector<int> peak;
  for (const Ending& x : e) ratio.push_back(x.rmsRatio), peak.push_back(x.peak);
  std::sort(ratio.begin(), ratio.end());
  std::sort(peak.begin(), peak.end());
  const size_t n = e.size();
  std::printf("%s: %zu shortened segments; RMS of the last 3 ms / RMS of the 10 ms before: median %.2f, p90 %.2f; "
              "peak of the last 1 ms (of 127): median %d, p90 %d, max %d\n",
              label, n, ratio[n / 2], ratio[n * 9 / 10], peak[n / 2], peak[n * 9 / 10], peak.back());
}
}  // namespace

int main() {
  setenv("ZELNAR_DRIVES", ZELNAR_BUILD_DIR "/drives", 0);
  setenv("ZELNAR_TIME_SCALE", "0", 1);
  StartWaveCapture();
  InitSpeechModule();
  StartSpeech(0, "");
  EndTranslator();
  SetDatabaseName("DIFONES3");
  SetDiphoneTiming(400, 550, WordPause());
  if (StartTranslator() != 0) {
    std::fprintf(stderr, "voice_joins: DIFONES3 did not open\n");
    return 1;
  }
  std::vector<Ending> plain, played;
  for (const IndexRecord& rec : DiphoneIndex()) {
    // Only segments of two letters or more after the '$' are ever cut.
    if (rec.name.size() < 3 || rec.name[0] != '$') continue;
    const long length = rec.length;
    const long keep = std::max<long>(length - SegmentCut(), std::min<long>(length, SegmentFloor()));
    if (keep >= length || keep < 143) continue;
    std::vector<uint8_t> cut(static_cast<size_t>(keep));
    if (ReadDiphoneData(rec.offset, cut.size(), cut.data()) != cut.size()) continue;
    // Lower case: an upper-case vowel is a stressed one, never cut.
    std::string piece;
    for (char c : rec.name.substr(1)) piece += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    ResetPlayer();
    ClearWaveCaptureLog();
    PlayPiece(piece, 1.0);
    FlushSpeechBuffer();
    std::vector<uint8_t> out;
    for (const CapturedBlock& b : WaveCapture().blocks) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    if (out.size() < 143) continue;
    plain.push_back(EndOf(cut));
    played.push_back(EndOf(out));
  }
  if (played.empty()) {
    std::fprintf(stderr, "voice_joins: no shortened segment was played\n");
    return 1;
  }
  Report("cut plainly at the asked length", plain);
  Report("as the player plays it         ", played);
  return 0;
}
