/*
 * Reads the display settings from the profile file into one shared settings record and parses the
 * numbers they hold. ReadVideoSettings starts from the defaults and fills each field in turn, and
 * Video hands out the result. ResetVideo goes back to the defaults. ReadWholeNumber and
 * ReadPalette are the parsers the settings use.
 */
#include "console/video.h"

#include <cmath>

#include "platform/profile.h"
#include "platform/window.h"

namespace {
VideoSettings gVideo;
constexpr const char* kFile = "TAVIRO.INI";

std::string Key(const char* section, const char* key, const char* defaultValue, size_t room = 80) {
  return GetProfileString(section, key, defaultValue, room, kFile);
}

// A value counts as yes when it starts with S or s; an empty one is no.
bool SaysYes(const std::string& value) { return !value.empty() && (value[0] == 'S' || value[0] == 's'); }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A size in pixels: the number given, or the work area scaled to the 1024 x
// 734 desktop the defaults were chosen on (rounded half to even).
int FontSize(const std::string& value, int work, double reference, double size) {
  // A given value is read as a number even when it holds no digits (then 0). Otherwise the size
  // scales with the work area: half the reference with size 13 gives 6.5, rounded to 6.
  if (!value.empty()) return ReadWholeNumber(value);
  return static_cast<int>(std::nearbyint(work / reference * size));
}
}  // namespace

// Leading blanks are skipped, then an optional sign, then a hex mark ($ or 0x). Reading stops at
// the first byte that is not a digit: "$1F" gives 31, and "12a" gives 12 with *whole false. *whole
// is true only when there was at least one digit and nothing is left after them.
int ReadWholeNumber(std::string_view text, bool* whole) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  long long value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (value < (1LL << 40)) value = value * base + d;  // an absurd length stays bounded
  }
  if (whole) *whole = digits > 0 && i == text.size();
  return static_cast<int>(negative ? -value : value);
}

// Slots are filled in order, and reading stops after the first entry that is not wholly a number.
// That entry still stores its low byte and later slots keep their values: "1,2,x" sets 1, 2 and 0.
void ReadPalette(std::string_view value, unsigned char palette[16]) {
  std::string rest(value);
  // The added comma ends the last entry like the others.
  rest += ',';
  for (int slot = 0; slot < 16; ++slot) {
    size_t comma = rest.find(',');
    if (comma == std::string::npos) return;
    // The blanks are trimmed before the number is read but counted in the
    // comma's position, so a blank after a comma ends the reading (kept).
    std::string_view trimmed = TrimBlanks(rest);
    bool whole = false;
    int number = ReadWholeNumber(trimmed.substr(0, std::min(comma, trimmed.size())), &whole);
    palette[slot] = static_cast<unsigned char>(number & 0xFF);
    if (!whole) return;
    rest.erase(0, comma + 1);
  }
}

void ReadVideoSettings(int workWidth, int workHeight) {
  gVideo = VideoSettings{};
  ReadPalette(Key("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"), gVideo.palette);
  gVideo.coloursEnabled = !SaysYes(Key("VIDEO", "CORESFIXAS", "N"));
  gVideo.smoothScroll = SaysYes(Key("VIDEO", "LENTO", "N"));
  // An empty value keeps the start colour (white-grey on black).
  int background = gVideo.attribute >> 4, foreground = gVideo.attribute & 0x0F;
  std::string value = Key("VIDEO", "CORFUNDO", "0");
  if (!value.empty()) background = ReadWholeNumber(value);
  value = Key("VIDEO", "CORLETRA", "15");
  if (!value.empty()) foreground = ReadWholeNumber(value);
  // Background 1 and foreground 14 give 0x1E.
  gVideo.attribute = static_cast<unsigned char>(((background << 4) | foreground) & 0xFF);
  value = Key("BRAILLE", "MODO", "0");
  // Only the low two bits of the first character's code are kept, so '2' gives 2 and '5' gives 1.
  gVideo.brailleMode = value.empty() ? 0 : static_cast<unsigned char>(value[0]) & 3;
  value = Key("VIDEO", "AMPLIF", "2", 2);
  gVideo.magnifier = value.empty() ? 0 : static_cast<unsigned char>(value[0]) & 7;
  // '0' and '8' keep no bits, and the magnifier then falls back to 2.
  if (gVideo.magnifier == 0) gVideo.magnifier = 2;
  gVideo.fontFace = Key("VIDEO", "FONTE", "Lucida Console");
  gVideo.fontWidth = FontSize(Key("VIDEO", "LARGURALETRA", ""), workWidth, kDefaultWorkWidth, 13.0);
  gVideo.fontHeight = FontSize(Key("VIDEO", "ALTURALETRA", ""), workHeight, kDefaultWorkHeight, 28.0);
  // Maximised unless the value says yes, so the default keeps the window unmaximised.
  gVideo.maximised = !SaysYes(Key("VIDEO", "CANTOTELA", "SIM"));
}

const VideoSettings& Video() { return gVideo; }
void ResetVideo() { gVideo = VideoSettings{}; }
