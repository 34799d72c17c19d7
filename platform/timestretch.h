// Time-scaling of recorded speech: shorter (or longer) at the same pitch.
#pragma once
#include <cstdint>
#include <vector>

// The samples of a mono block (8-bit unsigned or 16-bit signed little-endian,
// as the WAV output plays them) played `tempo` times as fast, in the same
// format and at the same pitch. A tempo of 1 or less, or an empty block,
// gives the samples unchanged.
std::vector<uint8_t> TimeStretch(const uint8_t* data, int bytes, int sampleRate, int bits, double tempo);
