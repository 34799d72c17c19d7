/*
 * Loads a prosody configuration made of sections, plus a diphone list, into tables shared by the
 * whole process, and uses them to time and pitch phonemes. Tokenise splits normalised text into
 * lines of the form "[cc]token", taking class codes from the keys section. AssignPitchCodes
 * matches each token's class, with its neighbours' classes, against the rules and prefixes the
 * token with three pitch digits. Prosody reads phoneme lines that carry such codes and gives each
 * phoneme a duration in milliseconds and optional pitch points; it inserts a short filler wherever
 * a phoneme pair is missing from the diphone list. LoadProsody and LoadDiphones must succeed
 * before these functions give configured output, and gCurrentName keeps its value across Prosody
 * calls.
 */
#include "synth/prosodia.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/messagebox.h"
#include "platform/paths.h"
#include "speech/speak.h"

namespace synth {
namespace {

// One duration entry: a phoneme name of at most two characters, as loaded, with its length in
// milliseconds.
struct Duration {
  std::string name;
  int ms = 0;
};

std::vector<Duration> gDurations;
// Sorted by word after loading, so ClassCode can use a binary search.
std::vector<TChave> gKeys;
// Kept in file order; AssignPitchCodes uses the first rule that matches.
std::vector<TProsodia> gRules;
// Restored to 230 at the start of every load.
int gBaseHz = 230;
// Percentages of gBaseHz, indexed by pitch digit. An entry of 0 means that digit adds no pitch
// point. LoadProsody does not reset this table.
int gPitchTable[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
std::vector<std::string> gDiphones;  // upper case, sorted
// Cleared at every empty phoneme line and by ResetProsodyState.
std::string gCurrentName;            // carried from one utterance to the next

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return std::string(s.substr(a, b - a));
}

// A whole decimal integer, blanks around it allowed.
bool ParseInt(std::string_view s, int& value) {
  // strtol accepts a leading sign but the whole trimmed text must be used: " 12 " parses, "12ms"
  // fails, and value stays unchanged on failure.
  std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// The lines of one section: after the line whose trimmed text is `name`, up to
// the end or a line beginning with '['; empty, '*' and ';' lines skipped.
bool SectionLines(const std::vector<std::string>& file, const std::string& name, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < file.size() && Trim(file[i]) != name) ++i;
  if (i == file.size()) return false;
  // Lines are not trimmed here, so only a '[' in the first column ends the section.
  for (++i; i < file.size() && (file[i].empty() || file[i][0] != '['); ++i) {
    const std::string& l = file[i];
    if (l.empty() || l[0] == '*' || l[0] == ';') continue;
    out.push_back(l);
  }
  return true;
}

// Lets a loader report the error and stop the load in one return statement.
bool Fail(const std::string& text) {
  ShowMessageBox(text);
  return false;
}

bool IsNameChar(unsigned char c) {
  // '@', '_' and '2' count as name characters, so names such as "r2" and "_" are read whole.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == '@' ||
         c == '_' || c == '2';
}

// The letters of the tokeniser's words.
bool IsTokenLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  static const std::string_view kAccented = "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9\xDA\xDC";
  // Lower-case accented bytes are moved down 32 codes into the upper-case list.
  if (c >= 0xE0) c = static_cast<unsigned char>(c - 32);
  return kAccented.find(static_cast<char>(c)) != std::string_view::npos;
}

// A plain byte comparison. Sorting and searching must both use this same comparator for
// binary_search to work.
bool LessNoCase(const std::string& a, const std::string& b) { return a < b; }

// Halves to even; a value beyond an int (a file's absurd duration or pitch)
// stays at the int's end instead of wrapping.
int Rounded(double x) {
  // nearbyint follows the current rounding mode, which by default gives 2.5 → 2 and 3.5 → 4.
  return static_cast<int>(std::clamp(std::nearbyint(x), double{INT32_MIN}, double{INT32_MAX}));
}

const std::string kFaultyPhoneme = "Configura\xE7\xE3o da pros\xF3" "dia: fonema errado: ";
const std::string kFaultyKey = "Configura\xE7\xE3o da pros\xF3" "dia: chave errada: ";

}  // namespace

bool LoadProsody(const std::string& path) {
  // The pitch table is not reset here. A load that fails partway keeps whatever was read before
  // the failure.
  gDurations.clear();
  gKeys.clear();
  gRules.clear();
  gBaseHz = 230;
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) return Fail("Configura\xE7\xE3o da pros\xF3" "dia n\xE3o foi achada");
  std::vector<std::string> file;
  for (std::string l; std::getline(in, l);) {
    // Removing the carriage return lets files with CRLF line ends match the section headers.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    file.push_back(l);
  }

  std::vector<std::string> lines;
  if (!SectionLines(file, "[DURA\xC7\xC3O]", lines)) return Fail("Dura\xE7\xE3o dos difones errada ou ausente");
  for (const std::string& l : lines) {
    size_t eq = l.find('=');
    if (eq == std::string::npos) return Fail(kFaultyPhoneme + l);
    // The name is cut to two characters, and the duration defaults to 100 ms.
    Duration d{Trim(std::string_view(l).substr(0, eq)).substr(0, 2), 100};
    // A bad number only shows a message and keeps 100 ms; unlike the other errors, the load goes
    // on.
    if (!ParseInt(std::string_view(l).substr(eq + 1), d.ms)) {
      ShowMessageBox(kFaultyPhoneme + l);
      d.ms = 100;
    }
    if (static_cast<int>(gDurations.size()) < kMaxDurations) gDurations.push_back(d);
  }

  lines.clear();
  if (!SectionLines(file, "[CHAVES]", lines)) return Fail("Pros\xF3" "dia: palavras chaves ausentes");
  for (const std::string& l : lines) {
    size_t eq = l.find('=');
    if (eq == std::string::npos) return Fail(kFaultyKey + l);
    // The code is cut to two characters, the width that Tokenise writes between the brackets.
    TChave k{UpperLatin(Trim(std::string_view(l).substr(0, eq))),
             UpperLatin(Trim(std::string_view(l).substr(eq + 1))).substr(0, 2)};
    if (static_cast<int>(gKeys.size()) < kMaxKeys) gKeys.push_back(k);
  }
  // A stable sort keeps file order among equal words, so ClassCode's lower_bound finds the first
  // one listed.
  std::stable_sort(gKeys.begin(), gKeys.end(), [](const TChave& a, const TChave& b) { return a.word < b.word; });

  lines.clear();
  if (!SectionLines(file, "[PROS\xD3" "DIA]", lines)) return Fail("Pros\xF3" "dia: especifica\xE7\xF5" "es ausentes");
  for (const std::string& raw : lines) {
    std::string l = UpperLatin(raw);
    // The line is passed through UpperLatin before the prefixes are matched.
    if (l.rfind("HERTZ=", 0) == 0) {
      if (!ParseInt(std::string_view(l).substr(6), gBaseHz)) return Fail(kFaultyKey + raw);
      continue;
    }
    if (l.rfind("TABHERTZ=", 0) == 0) {
      // Ten whole numbers, or the load fails: a short table would leave digits without a pitch.
      std::istringstream values(l.substr(9));
      int table[10], count = 0;
      // Values past the tenth are ignored. A bad value fails the load before the copy, so
      // gPitchTable keeps its old contents.
      for (std::string v; count < 10 && std::getline(values, v, ',');)
        if (!ParseInt(v, table[count++])) return Fail(kFaultyKey + raw);
      if (count < 10) return Fail(kFaultyKey + raw);
      std::copy(table, table + 10, gPitchTable);
      continue;
    }
    size_t eq = l.find('=');
    if (eq == std::string::npos) return Fail(kFaultyKey + raw);
    TProsodia r;
    r.code = Trim(std::string_view(l).substr(eq + 1));
    // The token lines hold exactly three pitch characters before their '|'.
    if (r.code.size() != 3) return Fail(kFaultyKey + raw);
    // Adding "|||" makes both searches succeed even when fields are missing, and a missing field
    // becomes empty, which matches any class. For "CJ|XX=468": previous is "CJ", current is "XX",
    // and next is empty.
    std::string patterns = Trim(std::string_view(l).substr(0, eq)) + "|||";
    size_t a = patterns.find('|'), b = patterns.find('|', a + 1);
    r.previous = patterns.substr(0, a).substr(0, 3);
    r.current = patterns.substr(a + 1, b - a - 1).substr(0, 3);
    r.next = patterns.substr(b + 1, patterns.find('|', b + 1) - b - 1).substr(0, 3);
    if (static_cast<int>(gRules.size()) < kMaxProsodyRules) gRules.push_back(r);
  }
  return true;
}

bool LoadDiphones(const std::string& path) {
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) return false;
  std::vector<std::string> list;
  for (std::string raw; std::getline(in, raw);) {
    std::string l = Trim(raw);
    // Lines that start with '!', '*' or ';' are comments.
    if (l.empty() || l[0] == '!' || l[0] == '*' || l[0] == ';') continue;
    size_t i = 0;
    while (i < l.size() && IsNameChar(l[i])) ++i;
    std::string first = l.substr(0, i);
    // Skips the separator after the first name, then any further non-name bytes, so "a  e" gives
    // the pair a-e.
    if (i < l.size()) ++i;
    while (i < l.size() && !IsNameChar(l[i])) ++i;
    size_t start = i;
    while (i < l.size() && IsNameChar(l[i])) ++i;
    list.push_back(UpperLatin(first + "-" + l.substr(start, i - start)));
  }
  // On an open or read failure the previous list is kept; it is replaced only on success.
  if (in.bad()) return false;
  std::sort(list.begin(), list.end(), LessNoCase);
  gDiphones = std::move(list);
  return true;
}

void ReleaseDiphones() { gDiphones.clear(); }

bool HasDiphone(std::string_view pair) {
  return std::binary_search(gDiphones.begin(), gDiphones.end(), UpperLatin(pair), LessNoCase);
}

std::string ClassCode(std::string_view word) {
  std::string w = UpperLatin(word);
  // An exact match is required. An unknown word returns empty, and Tokenise then uses "XX".
  auto it = std::lower_bound(gKeys.begin(), gKeys.end(), w, [](const TChave& k, const std::string& s) { return k.word < s; });
  return it != gKeys.end() && it->word == w ? it->code : std::string();
}

std::vector<std::string> Tokenise(std::string_view t) {
  // Starts with a phrase boundary, which RuleClasses treats as the start of a phrase.
  std::vector<std::string> out{"[--]"};
  size_t pos = 0;
  const size_t n = t.size();
  while (true) {
    while (pos < n && t[pos] == ' ') ++pos;
    if (pos >= n) break;
    std::string cls, token;
    // Two or more dots become a single "." token of class ".-", unlike a lone full stop, whose
    // class is "..".
    if (t[pos] == '.' && pos + 1 < n && t[pos + 1] == '.') {
      while (pos < n && t[pos] == '.') ++pos;
      cls = ".-";
      token = ".";
    } else if (!IsTokenLetter(t[pos])) {
      token = std::string(1, t[pos++]);
      cls = token + token;
    } else {
      size_t start = pos;
      while (pos < n && IsTokenLetter(t[pos])) ++pos;
      token = std::string(t.substr(start, pos - start));
      cls = ClassCode(token);
      if (cls.empty()) cls = "XX";
    }
    out.push_back("[" + cls + "]" + token);
    // Each '!', '.' or '?', including an ellipsis, opens a new phrase.
    if (token[0] == '!' || token[0] == '.' || token[0] == '?') out.push_back("[--]");
  }
  return out;
}

namespace {
// The token is the text after the four-byte "[cc]" prefix.
std::string TokenOf(const std::string& line) { return line.size() > 4 ? UpperLatin(line.substr(4)) : std::string(); }

bool IsQue(const std::string& token) { return token == "QUE" || token == "QU\xCA"; }

// Whether the phrase whose words start at `first` opens with a question word:
// a word of class QW, "que" or "o que", after any conjunctions other than
// "que" and prepositions ("E onde fica?", "De onde", "Por que", "Com quem").
bool OpensWithQuestionWord(const std::vector<const std::string*>& lines, const std::vector<std::string>& classes,
                           size_t first) {
  size_t i = first;
  while (i < lines.size() && ((classes[i] == "CJ" && !IsQue(TokenOf(*lines[i]))) || classes[i] == "PR")) ++i;
  if (i >= lines.size()) return false;
  const std::string word = TokenOf(*lines[i]);
  if (classes[i] == "QW" || IsQue(word)) return true;
  return word == "O" && i + 1 < lines.size() && IsQue(TokenOf(*lines[i + 1]));
}

// The classes the pitch rules see. The three-class window cannot see a
// sentence's kind, so it is settled here: a question that opens with a
// question word ends like a statement (its mark is seen as "W?", not "??"),
// and a text that ends on a word, with no mark (a menu item, netsh's
// answers), ends as a statement (its last word sees ".." after it).
std::vector<std::string> RuleClasses(const std::vector<const std::string*>& lines) {
  std::vector<std::string> classes;
  // The class is the two bytes after '['.
  for (const std::string* l : lines) classes.push_back(l->size() >= 3 ? l->substr(1, 2) : std::string());
  size_t phrase = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A "--" line marks the next line as the start of a phrase.
    if (classes[i] == "--") phrase = i + 1;
    else if (classes[i] == "??" && OpensWithQuestionWord(lines, classes, phrase)) classes[i] = "W?";
  }
  // This extra class lies past the last line, so only the last token sees it, as its next class.
  if (!lines.empty() && lines.back()->size() > 4 && IsTokenLetter(static_cast<unsigned char>((*lines.back())[4])))
    classes.push_back("..");
  return classes;
}
}  // namespace

std::vector<std::string> AssignPitchCodes(const std::vector<std::string>& tokens, bool useRules) {
  std::vector<const std::string*> lines;
  // Empty strings are dropped first, so classes and lines line up by index.
  for (const std::string& l : tokens)
    if (!l.empty()) lines.push_back(&l);
  const std::vector<std::string> classes = RuleClasses(lines);
  // Past the end it returns empty, except for the ".." that RuleClasses may append.
  auto classOf = [&](size_t i) { return i < classes.size() ? classes[i] : std::string(); };
  std::vector<std::string> out;
  out.reserve(lines.size());
  char lastDigit = '5';
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string prev = i ? classOf(i - 1) : std::string(), cur = classOf(i), next = classOf(i + 1);
    std::string code;
    if (useRules) {
      // Takes the first rule whose non-empty fields equal the classes. Because the first token's
      // previous class is empty, only a rule with an empty previous field can match it.
      for (const TProsodia& r : gRules) {
        if ((r.previous.empty() || r.previous == prev) && (r.current.empty() || r.current == cur) &&
            (r.next.empty() || r.next == next)) {
          code = r.code;
          break;
        }
      }
    }
    // When useRules is false or no rule matches, the code is "555".
    if (code.empty()) code = "555";
    // A leading '?' takes the previous token's last digit, which starts at '5': after "468", the
    // code "?32" becomes "832".
    if (code[0] == '?') code[0] = lastDigit;
    lastDigit = code[2];
    // The output line is the code, a '|', and the token text; a "[--]" line gives an empty token.
    out.push_back(code + "|" + (lines[i]->size() > 4 ? lines[i]->substr(4) : std::string()));
  }
  return out;
}

// Stored names have at most two characters, and any name with no exact match gets 100 ms.
int DurationOf(std::string_view name) {
  for (const Duration& d : gDurations)
    if (d.name == name) return d.ms;
  return 100;
}

int BaseFrequency() { return gBaseHz; }
// digit indexes the ten-entry table, so it must be 0..9.
int PitchTable(int digit) { return gPitchTable[digit]; }
const std::vector<TProsodia>& ProsodyRules() { return gRules; }
void ResetProsodyState() { gCurrentName.clear(); }

std::vector<std::string> Prosody(const std::vector<std::string>& phonemes, double pitchFactor, double rateFactor) {
  std::vector<std::string> out;
  out.reserve(phonemes.size() + phonemes.size() / 4);
  // prev starts as "_" on each call, so the first phoneme is checked as a pair with a pause.
  std::string prev = "_", code = "555";
  int percentage = 100, pitchState = 0;
  size_t wordLength = 0;
  // Returns a pitch point. With entry 110, pitchFactor 1.0 and base 230, Rounded(25300)/100 = 253,
  // giving " 50 253". A non-digit or a table entry of 0 adds nothing.
  auto point = [&](char digit, int position) -> std::string {
    if (digit < '0' || digit > '9') return "";
    int entry = gPitchTable[digit - '0'];
    if (entry == 0) return "";
    int hz = Rounded(entry * pitchFactor * gBaseHz) / 100;
    return " " + std::to_string(position) + " " + std::to_string(hz);
  };
  for (size_t i = 0; i < phonemes.size(); ++i) {
    std::string line = phonemes[i];
    const bool lastOfWord = i + 1 == phonemes.size() || phonemes[i + 1].empty();
    // An empty line marks a word boundary: it restores normal length and clears the current
    // phoneme, so no pair is checked.
    if (line.empty()) {
      percentage = 100;
      gCurrentName.clear();
    } else if (line[0] == ';' && line.size() >= 5 && line[4] == '|') {
      code = line.substr(1, 3);
      line = ";" + line.substr(5);
      wordLength = line.size();
      pitchState = 0;
    } else {
      // A '>' marks the stressed phoneme. The 145% length applies to it and to the phonemes after
      // it until an empty line or a 0xA8 byte, and pitchState 2 gives it the middle pitch point.
      if (line[0] == '>') {
        percentage = 145;
        line.erase(0, 1);
        if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xA8) line.erase(0, 1);
        pitchState = 2;
      } else if (static_cast<unsigned char>(line[0]) == 0xA8) {
        line.erase(0, 1);
        percentage = 100;
      }
      int d = 100;
      // For pauses, "_" lasts 100 ms, "_ N" lasts N ms (100 if N does not parse), and other '_'
      // names are looked up. The line is then reduced to "_".
      if (!line.empty() && line[0] == '_') {
        if (line == "_") d = 100;
        else if (line[1] == ' ') ParseInt(std::string_view(line).substr(2), d);
        else d = DurationOf(line);
        line = "_";
      } else {
        d = DurationOf(line);
        // Before the stress, a word longer than 13 bytes is shortened to 80% and one longer than 9
        // to 90%: 120 ms in a 12-byte word becomes 108.
        if (pitchState < 2) {
          if (wordLength > 13) d = static_cast<int>(int64_t{d} * 80 / 100);
          else if (wordLength > 9) d = static_cast<int>(int64_t{d} * 90 / 100);
        }
      }
      gCurrentName = line;
      // Duration times percentage times rate, divided by 100: 120 ms at 145% and rate 1.0 gives
      // 17400/100 = 174.
      int ms = Rounded(static_cast<double>(d) * percentage * rateFactor) / 100;
      line = gCurrentName + " " + std::to_string(ms);
      // The first phoneme gets a point at 50 from the first digit. The stressed phoneme gets one
      // at 80 from the second digit. After the stress, the last phoneme of the word gets one at 50
      // from the third digit. A word without '>' gets only the first point.
      if (pitchState == 0) {
        line += point(code[0], 50);
        pitchState = 1;
      } else if (pitchState == 2) {
        line += point(code[1], 80);
        pitchState = 3;
      } else if (pitchState == 3 && lastOfWord) {
        line += point(code[2], 50);
      }
    }
    if (!gCurrentName.empty()) {
      // When the pair is missing from the diphone list, a 50 ms filler goes before the line: "y
      // 50" if the pair with y exists, otherwise "_ 50". After "r2", a pause is preferred whenever
      // "r2-_" exists.
      if (!HasDiphone(prev + "-" + gCurrentName)) {
        if (prev == "r2" && HasDiphone("r2-_")) out.push_back("_ 50");
        else out.push_back(HasDiphone(prev + "-y") ? "y 50" : "_ 50");
      }
      if (!line.empty()) prev = gCurrentName;
    }
    // Every input line is passed on, including empty boundaries and the ";..." header lines.
    out.push_back(line);
  }
  return out;
}

}  // namespace synth
