/*
 * Reads netsh's text one line at a time: AnyLine hands each line, without its CR, to a callback
 * that can stop the walk, and LineLabel and LineValue split a line at its first colon. SsidValues,
 * ShowsSsid, ShowsConnected and ProfileListed are built on those two, so a name is only ever
 * matched whole against a value on its own line. AnswerStart shortens an answer for display, and
 * PrintableName masks control bytes.
 */
#include "app/netshtext.h"

#include <algorithm>
#include <functional>

namespace {
// Calls f with each line (no CR LF) until it returns true; whether it did.
bool AnyLine(std::string_view text, const std::function<bool(std::string_view)>& f) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (f(line)) return true;
    // With no LF left, the last line has been handed over; without this break, remove_prefix(npos
    // + 1) would remove nothing and the loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}
}  // namespace

std::string_view LineLabel(std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  size_t start = line.find_first_not_of(' ');
  // Searching from just before the colon drops the blanks in front of it: "  SSID   : x" gives
  // start 2, last 5, label "SSID".
  size_t last = line.find_last_not_of(' ', colon - (colon > 0 ? 1 : 0));
  if (colon == 0 || start >= colon || last == std::string_view::npos || last < start) return {};
  return line.substr(start, last + 1 - start);
}

std::string_view LineValue(std::string_view line) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  line.remove_prefix(colon + 1);
  // Only one blank is dropped, so a value that starts with more blanks keeps the rest.
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

std::vector<std::string_view> SsidValues(std::string_view interfaces) {
  std::vector<std::string_view> values;
  AnyLine(interfaces, [&values](std::string_view line) {
    if (LineLabel(line) == "SSID") values.push_back(LineValue(line));
    return false;
  });
  return values;
}

bool ShowsSsid(std::string_view interfaces, std::string_view name) {
  std::vector<std::string_view> values = SsidValues(interfaces);
  return std::find(values.begin(), values.end(), name) != values.end();
}

bool ShowsConnected(std::string_view interfaces, std::string_view name) {
  return !name.empty() && ShowsSsid(interfaces, name);
}

bool ProfileListed(std::string_view profiles, std::string_view name) {
  return AnyLine(profiles, [name](std::string_view line) {
    // Only the label's first 6 characters are compared, so any label starting with "Perfil"
    // counts.
    return LineLabel(line).substr(0, 6) == "Perfil" && LineValue(line) == name;
  });
}

std::string AnswerStart(std::string_view answer) {
  std::string kept;
  size_t lines = 0, characters = 0;
  bool cut = false;
  AnyLine(answer, [&](std::string_view line) {
    if (line.empty()) return false;  // blank lines would only use up the lines
    // The piece is cut to what remains of the 300 characters; lines of 200 and 150 keep 200 and
    // then 100, and the second line sets cut.
    std::string_view piece = line.substr(0, kAnswerCharacters - characters);
    // The assignment yields true, which stops AnyLine.
    if (lines == kAnswerLines || piece.empty()) return cut = true;
    if (lines++ > 0) kept += "\r\n";
    kept.append(piece);
    characters += piece.size();
    return cut = piece.size() < line.size();
  });
  // When nothing was cut, the answer is returned as it came, with its blank lines and line ends.
  return cut ? kept + "...\r\n" : std::string(answer);
}

std::string PrintableName(std::string_view name) {
  // Zero bytes and bytes from 0x80 up never match the test, so they are kept.
  std::string out(name);
  for (char& c : out)
    if ((c > 0 && c < ' ') || c == 0x7F) c = '?';
  return out;
}
