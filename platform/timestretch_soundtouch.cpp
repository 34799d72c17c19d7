// Time-scaling with SoundTouch (WSOLA): the rate and the pitch stay, the
// length shrinks by the tempo.
#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

#include "platform/timestretch.h"

std::vector<uint8_t> TimeStretch(const uint8_t* data, int bytes, int sampleRate, int bits, double tempo) {
  const int width = bits / 8;
  // A null or empty block yields an empty result rather than a copy.
  if (!data || bytes <= 0) return {};
  if (bytes < width || tempo <= 1.0 || (bits != 8 && bits != 16)) return std::vector<uint8_t>(data, data + bytes);
  const size_t frames = static_cast<size_t>(bytes / width);
  std::vector<float> in(frames);
  // Samples become floats in -1..1: an 8-bit 200 gives 0.5625, and a 16-bit 0x4000 gives 0.5.
  for (size_t i = 0; i < frames; ++i)
    in[i] = bits == 8 ? (static_cast<float>(data[i]) - 128.0f) / 128.0f
                      : static_cast<float>(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8))) / 32768.0f;
  soundtouch::SoundTouch st;
  st.setSampleRate(static_cast<unsigned>(sampleRate));
  st.setChannels(1);
  st.setTempo(tempo);
  st.setSetting(SETTING_USE_QUICKSEEK, 1);
  st.putSamples(in.data(), static_cast<unsigned>(frames));
  st.flush();
  // SoundTouch's flush pads the end with silence: the length is the tempo's.
  const size_t wanted = static_cast<size_t>(std::lround(static_cast<double>(frames) / tempo));
  std::vector<float> out(wanted + 4096);
  size_t got = 0;
  // Samples are taken until SoundTouch has none left or the buffer is full.
  while (got < out.size()) {
    unsigned n = st.receiveSamples(out.data() + got, static_cast<unsigned>(out.size() - got));
    if (n == 0) break;
    got += n;
  }
  got = std::min(got, wanted);
  std::vector<uint8_t> result(got * static_cast<size_t>(width));
  for (size_t i = 0; i < got; ++i) {
    // Values outside -1..1 are clamped. 8-bit output is scaled by 127 around 128, so 0.5 becomes
    // 192.
    float v = std::clamp(out[i], -1.0f, 1.0f);
    if (bits == 8) {
      result[i] = static_cast<uint8_t>(std::lround(v * 127.0f) + 128);
    } else {
      auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
      result[2 * i] = static_cast<uint8_t>(s);
      // The low byte is written first, matching the little-endian input.
      result[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
    }
  }
  return result;
}
