// A made-up MBROLA voice of two phonemes, a and b, and the pause, whose
// "a-b" is there only when asked for: a 100 Hz pulse train with its marks.
// Its users link the voice format's reader (mbrola_db).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "synth/mbrola/database.h"

inline std::string TinyVoice(bool withAB) {
  mbr::Database db;
  std::vector<std::pair<std::string, std::string>> pairs = {{"_", "a"}, {"a", "_"}, {"_", "b"}, {"b", "_"},
                                                            {"a", "a"}, {"b", "a"}, {"_", "_"}};
  if (withAB) pairs.push_back({"a", "b"});
  for (auto& [l, r] : pairs) {
    mbr::Diphone d;
    d.left = l, d.right = r;
    d.first = static_cast<uint32_t>(db.samples.size());
    d.count = 3200, d.begin = 320, d.boundary = 1600, d.end = 2880;
    d.firstMark = static_cast<uint32_t>(db.marks.size());
    for (uint32_t m = 80; m < d.count; m += 160) db.marks.push_back(m), ++d.markCount;
    for (uint32_t n = 0; n < d.count; ++n) db.samples.push_back(static_cast<int16_t>(n % 160 < 8 ? 8000 : 0));
    db.diphones.push_back(d);
  }
  return mbr::EncodeDatabase(db);
}
