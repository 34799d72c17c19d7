/*
 * Rewrites Latin-1 text as Portuguese words that a speech synthesiser can say, while phrase
 * punctuation passes through unchanged. Normalise scans the text once from left to right and hands
 * the byte at the cursor to a reader: times, addresses, codes, numbers, words or symbols. Each
 * reader takes the position by reference and moves it only when it succeeds, so a reader that
 * fails leaves the cursor where the next one can try. Cardinal, Ordinal and SymbolName build words
 * from the constant tables. The abbreviation list is shared state that LoadAbbreviations replaces
 * on each call, and it must be loaded before any word can be expanded.
 */
#include "synth/preproc.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "speech/speak.h"

namespace synth {
namespace {

// Indexed by one digit. The zero entry is used only where digits are read one at a time, in codes
// and in hyphenated telephone numbers.
const char* const kUnits[10] = {"zero", "um", "dois", "tr\xEAs", "quatro",
                                "cinco", "seis", "sete", "oito", "nove"};
// Used when the tens digit is 1, indexed by the units digit.
const char* const kTeens[10] = {"dez", "onze", "doze", "treze", "quatorze",
                                "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Entries 0 and 1 stay empty because GroupWords handles a zero tens digit and the teens elsewhere.
const char* const kTens[10] = {"", "", "vinte", "trinta", "quarenta",
                               "cinq\xFC" "enta", "sessenta", "setenta", "oitenta", "noventa"};
// Entry 1 is the form used before more words; an exact hundred returns early in GroupWords.
const char* const kHundreds[10] = {"", "cento", "duzentos", "trezentos", "quatrocentos",
                                   "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Indexed by the position of a three-digit group in Cardinal's 15-digit string, from the 10^12
// group down to the units group. The units group's empty entry adds no scale word, and every other
// entry ends in a blank.
const char* const kScaleOne[5] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil ", ""};
const char* const kScaleMany[5] = {"trilh\xF5" "es ", "bilh\xF5" "es ", "milh\xF5" "es ", "mil ", ""};
// Indexed by the digit of one decimal place in Ordinal. Every word in these tables ends in 'o',
// which the feminine form replaces.
const char* const kOrdUnits[10] = {"", "primeiro", "segundo", "terceiro", "quarto",
                                   "quinto", "sexto", "s\xE9timo", "oitavo", "nono"};
const char* const kOrdTens[10] = {"", "d\xE9" "cimo", "vig\xE9simo", "trig\xE9simo", "quadrag\xE9simo",
                                  "quinquag\xE9simo", "sexag\xE9simo", "septuag\xE9simo", "octag\xE9simo",
                                  "nonag\xE9simo"};
const char* const kOrdHundreds[10] = {"", "cent\xE9simo", "ducent\xE9simo", "tricent\xE9simo",
                                      "quadrigent\xE9simo", "quingent\xE9simo", "seiscent\xE9simo",
                                      "septigent\xE9simo", "octigent\xE9simo", "nongent\xE9simo"};

// Names of the codes 32..126, then 161..220; 224..252 borrow the name 32 below.
const char* const kNames32[95] = {
    "espa\xE7o",  // 32
    "exclama\xE7\xE3o",  // 33
    "aspas",  // 34
    "sustenido",  // 35
    "cifr\xE3o",  // 36
    "porcento",  // 37
    "\xE9 comercial",  // 38
    "ap\xF3strofo",  // 39
    "abre par\xEAnteses",  // 40
    "fecha par\xEAnteses",  // 41
    "asterisco",  // 42
    "mais",  // 43
    "v\xEDrgula",  // 44
    "tra\xE7o",  // 45
    "ponto",  // 46
    "barra",  // 47
    "z\xE9ro",  // 48
    "um",  // 49
    "dois",  // 50
    "tr\xEAs",  // 51
    "quatro",  // 52
    "cinco",  // 53
    "seis",  // 54
    "s\xE9te",  // 55
    "oito",  // 56
    "n\xF3ve",  // 57
    "dois pontos",  // 58
    "ponto e v\xEDrgula",  // 59
    "menor que",  // 60
    "igual",  // 61
    "maior que",  // 62
    "interroga\xE7\xE3o",  // 63
    "arr\xF4""ba",  // 64
    "a",  // 65
    "b\xEA",  // 66
    " s\xEA",  // 67
    " d\xEA",  // 68
    "\xE9",  // 69
    "\xE9""fe",  // 70
    "j\xEA",  // 71
    "ag\xE1",  // 72
    "i",  // 73
    "j\xF3ta",  // 74
    "c\xE1",  // 75
    "\xE9le",  // 76
    "\xEAme",  // 77
    "\xEAne",  // 78
    "\xF3",  // 79
    "p\xEA",  // 80
    "qu\xEA",  // 81
    "\xE9rre",  // 82
    "\xE9sse",  // 83
    "t\xEA",  // 84
    "u",  // 85
    "v\xEA",  // 86
    "d\xE1""bliu",  // 87
    "xis",  // 88
    "\xEDpsilon",  // 89
    "z\xEA",  // 90
    "abre colchete",  // 91
    "barra invertida",  // 92
    "fecha colchete",  // 93
    "circunflexo",  // 94
    "sublinhado",  // 95
    "crase",  // 96
    "a",  // 97
    "b\xEA",  // 98
    " s\xEA",  // 99
    " d\xEA",  // 100
    "\xE9",  // 101
    "\xE9""fe",  // 102
    "j\xEA",  // 103
    "ag\xE1",  // 104
    "i",  // 105
    "jota",  // 106
    "c\xE1",  // 107
    "\xE9le",  // 108
    "\xEAme",  // 109
    "ene",  // 110
    "\xF3",  // 111
    "p\xEA",  // 112
    "qu\xEA",  // 113
    "\xE9rre",  // 114
    "\xE9sse",  // 115
    "t\xEA",  // 116
    "u",  // 117
    "v\xEA",  // 118
    "d\xE1""bliu",  // 119
    "xis",  // 120
    "\xEDpsilon",  // 121
    "z\xEA",  // 122
    "abre chave",  // 123
    "barra vertical",  // 124
    "fecha chave",  // 125
    "til",  // 126
};
// Starts at code 161, so SymbolName indexes it with c - 161.
const char* const kNames161[60] = {
    "exclama\xE7\xE3o reversa",  // 161
    "centavos de d\xF3lar",  // 162
    "libras",  // 163
    "s\xEDmbolo de moeda",  // 164
    "iene",  // 165
    "barra interrompida",  // 166
    "par\xE1grafo",  // 167
    "trema",  // 168
    "copyright",  // 169
    "ordinal feminino",  // 170
    "Aspas esquerdas",  // 171
    "nega\xE7\xE3o",  // 172
    "h\xED""fen",  // 173
    "Marca registrada",  // 174
    "m\xE1""cron",  // 175
    "grau",  // 176
    "mais ou menos",  // 177
    "elevado ao quadrado",  // 178
    "elevado ao cubo",  // 179
    "acento agudo",  // 180
    "mi",  // 181
    "pi",  // 182
    "ponto no meio",  // 183
    "cedilha",  // 184
    "expoente um",  // 185
    "ordinal masculino",  // 186
    "aspas direitas",  // 187
    "um quarto",  // 188
    "um meio",  // 189
    "tr\xEAs quartos",  // 190
    "interroga\xE7\xE3o reversa",  // 191
    "A grave",  // 192
    "A agudo",  // 193
    "A circunflexo",  // 194
    "A com til",  // 195
    "A com trema",  // 196
    "A bola",  // 197
    "A \xC9",  // 198
    "C\xEA cedilha",  // 199
    "\xC9 grave",  // 200
    "\xC9 agudo",  // 201
    "\xC9 circunflexo",  // 202
    "\xC9 com trema",  // 203
    "I grave",  // 204
    "I agudo",  // 205
    "I circunflexo",  // 206
    "I com trema",  // 207
    "D\xEA cortado",  // 208
    "N com til",  // 209
    "\xD3 grave",  // 210
    "\xD3 agudo",  // 211
    "\xD3 circunflexo",  // 212
    "\xD3 com til",  // 213
    "\xD3 tremado",  // 214
    "vezes",  // 215
    "\xD3 cortado",  // 216
    "U grave",  // 217
    "U agudo",  // 218
    "U circunflexo",  // 219
    "U com trema",  // 220
};

// A line whose text has no '=' is stored with an empty abbreviation and the whole line as its
// expansion.
struct AbbreviationEntry {
  std::string abbreviation;  // upper case
  std::string expansion;
};
// Filled in file order and searched from the front, so when a key appears twice the first entry
// wins.
std::vector<AbbreviationEntry> gAbbreviations;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Accepts ASCII letters, the listed upper-case accented codes, and their lower-case forms 32 codes
// higher, which are found by testing c - 32 recursively.
bool IsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC7: case 0xC9: case 0xCA: case 0xCC:
    case 0xCD: case 0xD1: case 0xD3: case 0xD4: case 0xD5: case 0xD9: case 0xDA: case 0xDC:
      return true;
    default:
      return c >= 0xE0 && IsLetter(static_cast<unsigned char>(c - 32)) && c != 0xF7;
  }
}

// Folds ASCII to upper case first. 'Y' counts as a consonant, and among accented bytes only the
// four listed codes do.
bool IsConsonant(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if (c >= 'A' && c <= 'Z') return c != 'A' && c != 'E' && c != 'I' && c != 'O' && c != 'U';
  return c == 0xC7 || c == 0xD1 || c == 0xE7 || c == 0xF1;
}

// Normalise copies these bytes unchanged. The blank is among them, and it is what keeps words
// apart in the output.
bool IsPhrasePunctuation(unsigned char c) {
  switch (c) {
    case ' ': case '!': case '(': case ')': case ',': case '.': case ':': case ';': case '?':
      return true;
    default:
      return false;
  }
}

// Space and every control byte count as blank.
bool IsBlankOrControl(unsigned char c) { return c <= 32; }

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlankOrControl(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && IsBlankOrControl(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The words of one group of three digits.
std::string GroupWords(const char* g) {
  // Expects three ASCII digits. For 115, h=1 adds "cento e " and d=1 returns early with the teen
  // word, giving "cento e quinze"; for 020 the result is just "vinte".
  int h = g[0] - '0', d = g[1] - '0', u = g[2] - '0';
  if (h == 0 && d == 0 && u == 0) return "";
  if (h == 1 && d == 0 && u == 0) return "cem";
  std::string out;
  if (h != 0) {
    out += kHundreds[h];
    if (d != 0 || u != 0) out += " e ";
  }
  if (d == 1) return out + kTeens[u];
  if (d != 0) {
    out += kTens[d];
    if (u != 0) out += " e ";
  }
  if (u > 0) out += kUnits[u];
  return out;
}

// Only ASCII letters count here, so accented letters never extend a code, a unit or the end of a
// time or address.
bool IsAlnum(unsigned char c) { return IsDigit(c) || (c < 128 && IsLetter(c)); }
bool IsUpper(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDC && IsLetter(c)); }

// Folds ASCII case only. It returns false when s would run past the end of t.
bool StartsWithNoCase(std::string_view t, size_t pos, std::string_view s) {
  if (pos + s.size() > t.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(t[pos + i]), b = static_cast<unsigned char>(s[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Units said after a number, singular and plural; the longest spelling of
// a unit stands before its shorter ones.
struct Unit {
  const char* written;
  const char* one;
  const char* many;
};
const Unit kUnitTable[] = {
    {"Mbps", "megabit por segundo", "megabits por segundo"},
    {"Kbps", "quilobit por segundo", "quilobits por segundo"},
    {"Gbps", "gigabit por segundo", "gigabits por segundo"},
    {"GHz", "gigahertz", "gigahertz"},
    {"MHz", "megahertz", "megahertz"},
    {"kHz", "quilohertz", "quilohertz"},
    {"TB", "terabaite", "terabaites"},
    {"GB", "gigabaite", "gigabaites"},
    {"MB", "megabaite", "megabaites"},
    {"KB", "quilobaite", "quilobaites"},
    {"km", "quil\xF4metro", "quil\xF4metros"},
    {"kg", "quilo", "quilos"},
    {"%", "por cento", "por cento"},
};

// The unit at pos (one blank before it allowed), not followed by a letter or
// digit; advances pos past it.
const Unit* UnitAt(std::string_view t, size_t& pos) {
  // One leading blank is allowed, so both "10 km" and "10km" match. On a miss, pos is left
  // unchanged.
  size_t at = pos < t.size() && t[pos] == ' ' ? pos + 1 : pos;
  for (const Unit& u : kUnitTable) {
    size_t len = std::char_traits<char>::length(u.written);
    // A match must be followed by the end of the text or by a byte that is not a letter or digit,
    // so "kg" is not found inside "kgf". Matching ignores case, so "mb" matches MB.
    if (StartsWithNoCase(t, at, u.written) && (at + len >= t.size() || !IsAlnum(t[at + len]))) {
      pos = at + len;
      return &u;
    }
  }
  return nullptr;
}

// Takes pos by value, so the caller's cursor does not move.
bool IsUnitAt(std::string_view t, size_t pos) { return UnitAt(t, pos) != nullptr; }

// Returns 0 past the end, which lets look-ahead tests compare without bounds checks.
unsigned char At(std::string_view t, size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; }

// Whether the word before the one at `start` begins with a capital: the
// start of a name.
bool AfterName(std::string_view t, size_t start) {
  // Needs exactly one blank right before start and at least two bytes before it.
  if (start < 2 || t[start - 1] != ' ') return false;
  size_t i = start - 1;
  while (i > 0 && t[i - 1] == ' ') --i;
  size_t end = i;
  while (i > 0 && IsLetter(t[i - 1])) --i;
  // When a non-letter such as a comma sits before the blanks, i equals end and the result is
  // false.
  return i < end && IsUpper(At(t, i));
}

// "1" and "2" as the feminine "uma" and "duas" (hours).
std::string Feminine(int64_t value) {
  // Only the final word changes: 21 gives "vinte e uma", 22 gives "vinte e duas", and 12 stays
  // "doze".
  std::string w = Cardinal(value);
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, "um") == 0) return w + "a";
  if (w.size() >= 4 && w.compare(w.size() - 4, 4, "dois") == 0) return w.substr(0, w.size() - 4) + "duas";
  return w;
}

// A time such as 8h, 23h or 8h30 (an "min" after the minutes allowed):
// "oito horas", "vinte e tr\xEAs horas", "oito e trinta".
bool ReadTime(std::string_view t, size_t& pos, std::string& out) {
  size_t i = pos, n = t.size();
  int hours = 0, digits = 0;
  while (i < n && IsDigit(t[i]) && digits < 3) hours = hours * 10 + (t[i++] - '0'), ++digits;
  if (digits == 0 || digits > 2 || hours > 23 || i >= n || (t[i] != 'h' && t[i] != 'H')) return false;
  ++i;
  int minutes = -1;
  // Minutes need exactly two digits. A single digit after the 'h' leaves a digit at t[i], and the
  // check below rejects the whole time.
  if (i + 1 < n && IsDigit(t[i]) && IsDigit(t[i + 1])) {
    minutes = (t[i] - '0') * 10 + (t[i + 1] - '0');
    i += 2;
    if (minutes > 59) return false;
    if (StartsWithNoCase(t, i, "min")) i += 3;
  }
  if (i < n && IsAlnum(t[i])) return false;
  std::string h = hours == 0 ? "zero" : Feminine(hours);
  // With minutes, "8h05" reads the unit word for 5 after "oito e". With no minutes or zero
  // minutes, "hora" is singular only for 1 ("1h" gives "uma hora").
  if (minutes > 0) out = h + " e " + (minutes < 10 ? kUnits[minutes] : Cardinal(minutes));
  else out = h + (hours == 1 ? " hora" : " horas");
  // The cursor moves only on success, so a failed time leaves it for ReadAddress.
  pos = i;
  return true;
}

// An address of four numbers up to 255 joined by full stops (192.168.0.1),
// each read whole, joined by "ponto".
bool ReadAddress(std::string_view t, size_t& pos, std::string& out) {
  size_t i = pos, n = t.size();
  std::string words;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      // Every group after the first must start with a full stop followed by a digit.
      if (i + 1 >= n || t[i] != '.' || !IsDigit(t[i + 1])) return false;
      ++i;
      words += " ponto ";
    }
    size_t start = i;
    int value = 0;
    while (i < n && IsDigit(t[i]) && i - start < 4) value = value * 10 + (t[i++] - '0');
    size_t len = i - start;
    if (len > 3 || value > 255 || (len > 1 && t[start] == '0')) return false;
    words += value == 0 ? "zero" : Cardinal(value);
  }
  // A fifth group or a trailing letter or digit rejects the match, so "1.2.3.4.5" is not read as
  // an address.
  if (i < n && (IsAlnum(t[i]) || (t[i] == '.' && i + 1 < n && IsDigit(t[i + 1])))) return false;
  out = words;
  pos = i;
  return true;
}

// A network name's code that starts with a digit, such as 3A7C or 9F3E: its
// letters stand alone or in pairs. Said digit by digit and letter by letter.
bool ReadCode(std::string_view t, size_t& pos, std::string& out) {
  // letters counts all letters; run counts the letters since the last digit.
  size_t i = pos, n = t.size(), letters = 0, run = 0;
  while (i < n && IsAlnum(t[i])) {
    if (IsDigit(t[i])) {
      run = 0;
    } else {
      ++letters;
      // Three letters in a row mean a word beside the number (for example "10abc"), not a code.
      if (++run > 2) return false;
    }
    ++i;
  }
  // A run of digits only is an ordinary number.
  if (letters == 0) return false;
  std::string words;
  for (size_t k = pos; k < i; ++k) {
    if (!words.empty()) words += ' ';
    // Digits are named from kUnits and letters from SymbolName, with one blank between names.
    words += IsDigit(t[k]) ? kUnits[t[k] - '0'] : SymbolName(static_cast<unsigned char>(t[k]));
  }
  out = words;
  pos = i;
  return true;
}

}  // namespace

std::string SymbolName(unsigned char c) {
  // Lower-case accented codes 224..252 share the names of the codes 32 below them. Bytes outside
  // 32..126 and 161..220 after that step, such as controls, 127..160, 221..223 and 253..255, give
  // an empty name.
  if (c >= 224 && c <= 252) c = static_cast<unsigned char>(c - 32);
  if (c >= 32 && c <= 126) return kNames32[c - 32];
  if (c >= 161 && c <= 220) return kNames161[c - 161];
  return "";
}

std::string Cardinal(int64_t value) {
  // Zero, negative values and values from kMaxCardinal up all give "zero".
  if (value <= 0 || value >= kMaxCardinal) return "zero";
  char digits[16];
  // Zero-padded to 15 digits, so the string splits into five three-digit groups, highest first.
  std::snprintf(digits, sizeof digits, "%015lld", static_cast<long long>(value));
  std::string groups[5];
  int last = -1;
  for (int i = 0; i < 5; ++i) {
    const char* g = digits + 3 * i;
    groups[i] = GroupWords(g);
    bool zero = g[0] == '0' && g[1] == '0' && g[2] == '0';
    bool one = g[0] == '0' && g[1] == '0' && g[2] == '1';
    // A scale word is added only to a non-zero group, in the singular when the group is exactly
    // 001. For 2000000, group "002" becomes "dois" followed by the plural of the million word.
    if (!zero && kScaleOne[i][0] != '\0') groups[i] += std::string(" ") + (one ? kScaleOne[i] : kScaleMany[i]);
    if (!groups[i].empty()) last = i;
  }
  std::string out;
  bool earlier = false;
  for (int i = 0; i < 5; ++i) {
    if (groups[i].empty()) continue;
    // "e" goes only before the last non-empty group: 1234 becomes "um mil " + "e " + "duzentos e
    // trinta e quatro".
    if (i == last && earlier) out += "e ";
    out += groups[i];
    earlier = true;
  }
  // Drops the "um " before "mil", so 1234 reads "mil e duzentos e trinta e quatro". The check
  // keeps "um" before the million words, which also start with "mil".
  if (out.rfind("um mil", 0) == 0 && out.rfind("um milh", 0) != 0) out.erase(0, 3);
  return out;
}

std::string Ordinal(char gender, int64_t value) {
  // Values from 2000 up are read as cardinals, because the place loop gives the thousands place
  // one fixed word.
  if (value >= 2000) return Cardinal(value);
  if (value <= 0) return "zero";
  const char* const* tables[3] = {kOrdUnits, kOrdTens, kOrdHundreds};
  std::string out;
  // Builds from the units place upward and puts each word in front. For 23, the units word comes
  // first and the tens word is then placed before it; Trim removes the trailing blank.
  for (int place = 0; place < 4; ++place, value /= 10) {
    int digit = static_cast<int>(value % 10);
    if (digit == 0) continue;
    std::string word = place == 3 ? "mil\xE9simo" : tables[place][digit];
    if (gender == 'f') word.back() = 'a';
    out = word + " " + out;
  }
  return Trim(out);
}

std::string ReadNumber(std::string_view t, size_t& pos) {
  size_t n = t.size();
  // A stretch of digits with a hyphen (a telephone number) is read digit by digit.
  size_t end = pos;
  bool hyphen = false;
  while (end < n && (IsDigit(t[end]) || t[end] == '-')) hyphen |= t[end++] == '-';
  if (hyphen) {
    std::string out;
    for (; pos < end; ++pos) out += t[pos] == '-' ? std::string(" tra\xE7o") : std::string(" ") + kUnits[t[pos] - '0'];
    return out;
  }
  std::string zeros;
  // Each leading zero that has a digit after it adds "zero " and is skipped: "007" gives "zero
  // zero sete", and a lone "0" falls to Cardinal(0).
  while (pos + 1 < n && t[pos] == '0' && IsDigit(t[pos + 1])) {
    zeros += "zero ";
    ++pos;
  }
  // At most 15 digits: what follows is a new number.
  int64_t value = 0;
  int count = 0;
  while (pos < n && count < 15) {
    if (IsDigit(t[pos])) {
      value = value * 10 + (t[pos] - '0');
      ++count;
      ++pos;
    } else if (t[pos] == '.' && count <= 12 && pos + 3 < n + 0 && IsDigit(t[pos + 1]) && IsDigit(t[pos + 2]) &&
               IsDigit(t[pos + 3]) && (pos + 4 >= n || !IsDigit(t[pos + 4]))) {
      // A full stop counts as a thousands separator only when exactly three digits follow it and
      // at most 12 digits have been read: "1.234.567" gives 1234567, while "3.14" stops at the dot
      // and leaves the decimal part to Normalise.
      ++pos;  // thousands separator
    } else {
      break;
    }
  }
  auto at = [&](std::string_view s) { return t.substr(pos, s.size()) == s; };
  // The end of the text counts as a blank.
  unsigned char c = pos < n ? static_cast<unsigned char>(t[pos]) : ' ';
  if (pos >= n || c == ' ') return zeros + Cardinal(value);
  // The masculine and feminine ordinal signs, or the suffixes "o.", "a.", "os." and "as." after
  // the digits, give an ordinal; the plural forms add "s". The leading "zero" words are dropped on
  // these paths.
  if (c == 0xBA) return ++pos, Ordinal('m', value);
  if (c == 0xAA) return ++pos, Ordinal('f', value);
  if (at("o.")) return pos += 2, Ordinal('m', value);
  if (at("a.")) return pos += 2, Ordinal('f', value);
  if (at("os.")) return pos += 3, Ordinal('m', value) + "s";
  if (at("as.")) return pos += 3, Ordinal('f', value) + "s";
  // Any other byte that follows is left at pos for the caller to handle.
  return zeros + Cardinal(value);
}

std::string ReadWord(std::string_view t, size_t& pos) {
  size_t start = pos, n = t.size();
  // Stays true only while every letter read so far is a consonant; this decides whether the word
  // is spelt out.
  bool consonants = true;
  while (pos < n && IsLetter(t[pos])) {
    if (!IsConsonant(t[pos])) consonants = false;
    ++pos;
    // A single hyphen between two letters is kept inside the word and is never tested as a
    // consonant.
    if (pos + 1 < n && t[pos] == '-' && IsLetter(t[pos + 1])) ++pos;
  }
  std::string w(t.substr(start, pos - start));
  // A word with a vowel is returned as it is. A word of consonants only is spelt letter by letter,
  // unless a full stop follows it and it is a known abbreviation, which Normalise then expands.
  if (!consonants || (pos < n && t[pos] == '.' && !Abbreviation(w).empty())) return w;
  std::string spelt;
  // The letter names are joined with no separator.
  for (unsigned char c : w) spelt += SymbolName(c);
  return spelt;
}

std::string Normalise(std::string_view text) {
  std::string named;
  // Text of a single byte is replaced by that byte's name, so a lone "?" is spoken rather than
  // kept as a pause.
  if (text.size() == 1) {
    named = SymbolName(static_cast<unsigned char>(text[0]));
    text = named;
  }
  const std::string_view t = text;
  const size_t n = t.size();
  std::string out;
  out.reserve(n * 2);
  size_t pos = 0;
  while (pos < n) {
    unsigned char c = static_cast<unsigned char>(t[pos]);
    // A dash with blanks on both sides becomes a comma, which is a phrase pause.
    if (pos >= 1 && pos + 1 < n && t[pos - 1] == ' ' && c == '-' && t[pos + 1] == ' ') {
      out += ',';
      ++pos;
    } else if (c == '-' && pos >= 1 && pos + 1 < n && IsAlnum(t[pos - 1]) && IsAlnum(t[pos + 1])) {
      out += ' ';  // a hyphen inside a name (GVT-9F3E, AP-5) is not said
      ++pos;
    } else if (c == '-' && pos + 1 < n && IsDigit(t[pos + 1])) {
      // Only a hyphen not caught by the two cases above, as in "-5" or "x -3", is read as a minus
      // sign.
      out += "menos ";
      ++pos;
    } else if (IsDigit(c)) {
      std::string special;
      // Times and addresses are tried before ReadNumber. Otherwise "192.168" would be read as
      // 192168 with a thousands separator, and the digits of "8h" would be read as a plain number.
      if (ReadTime(t, pos, special) || ReadAddress(t, pos, special)) {
        out += special + " ";
        continue;
      }
      size_t start = pos;
      std::string number = ReadNumber(t, pos);
      // When letters that are not a unit follow the number, the text is read again from the
      // number's start as a code. If that succeeds, the number words are discarded. If it fails
      // (three letters in a row), the number stands and the letters are read as a word on the next
      // pass.
      if (pos < n && IsLetter(t[pos]) && !IsUnitAt(t, pos) && ReadCode(t, start, special)) {
        out += special + " ";
        pos = start;
        continue;
      }
      out += number + " ";
      bool whole = true;
      // Each comma or full stop followed by a digit adds its word and reads the next part with
      // ReadNumber. So "0,05" gives "zero", the comma word, then "zero cinco".
      while (pos + 1 < n && (t[pos] == ',' || t[pos] == '.') && IsDigit(t[pos + 1])) {
        out += t[pos] == ',' ? "v\xEDrgula " : "ponto ";
        ++pos;
        out += ReadNumber(t, pos) + " ";
        whole = false;
      }
      // The singular unit is used only for a whole "um": "1 km" is singular, while "1,5 km" and "2
      // km" are plural.
      if (const Unit* u = UnitAt(t, pos)) out += std::string(whole && number == "um" ? u->one : u->many) + " ";
    } else if (IsLetter(c)) {
      size_t start = pos;
      std::string w = ReadWord(t, pos);
      std::string expansion;
      // True when the word is followed by a full stop and a blank. Only then are initials and
      // abbreviations considered.
      const bool stop = pos + 1 < n && t[pos] == '.' && t[pos + 1] == ' ';
      // "n.\xBA", "n\xBA" or "n\xB0" (the ordinal or the degree sign): "n\xFAmero".
      const unsigned char sign = At(t, pos) == '.' ? At(t, pos + 1) : At(t, pos);
      // Covers "n" followed by the ordinal sign, with or without a dot, or by the degree sign
      // without a dot. pos then skips the sign, and the dot if present.
      if (pos - start == 1 && (c == 'n' || c == 'N') && (sign == 0xBA || (sign == 0xB0 && At(t, pos) != '.'))) {
        out += "n\xFAmero";
        pos += At(t, pos) == '.' ? 2 : 1;
        continue;
      }
      // A single letter touching a digit on either side is named alone, as the part of a code that
      // ReadCode did not take.
      if (pos - start == 1 && (IsDigit(At(t, pos)) || (start > 0 && IsDigit(t[start - 1])))) {
        out += SymbolName(c);  // a letter beside a digit is a code's letter (A7, 9F)
        continue;
      }
      // The ++pos skips the full stop, so no sentence end is emitted inside the name; the blank
      // after it is copied on the next pass.
      if (stop && pos - start == 1 && IsUpper(c) && IsUpper(At(t, pos + 2)) && AfterName(t, start)) {
        out += SymbolName(c);  // an initial inside a name: "Jo\xE3o R. Silva"
        ++pos;
        continue;
      }
      // Expansion needs the full stop and a blank after the word. When an expansion is found,
      // ++pos drops the full stop so it does not end a sentence.
      if (stop) expansion = Abbreviation(w);
      if (expansion.empty()) {
        out += w;
      } else {
        out += expansion;
        ++pos;
      }
    } else if (t.substr(pos, 3) == "...") {
      out += "... ";
      pos += 3;
    } else if (c == '.' && pos + 1 < n && t[pos + 1] != ' ') {
      // A full stop with a non-blank after it, as in file or host names, is spoken. A full stop
      // before a blank or at the end stays punctuation through IsPhrasePunctuation.
      out += " ponto ";
      ++pos;
    } else if (IsPhrasePunctuation(c)) {
      out += static_cast<char>(c);
      ++pos;
    } else if (c == 9 || c == 10 || c == 13) {
      // Tab, line feed and carriage return are dropped with no blank in their place.
      ++pos;
    } else {
      // Any other byte is named with blanks around it; a byte with no name leaves just the two
      // blanks.
      out += " " + SymbolName(c) + " ";
      ++pos;
    }
  }
  return out;
}

bool LoadAbbreviations(const std::string& path) {
  // The list is cleared first, so if the file cannot be opened, the list stays empty and the call
  // returns false.
  gAbbreviations.clear();
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::string s = Trim(line);
    if (s.empty() || s[0] == ';') continue;
    // Entries past kMaxAbbreviations are ignored.
    if (static_cast<int>(gAbbreviations.size()) >= kMaxAbbreviations) break;
    size_t eq = s.find('=');
    AbbreviationEntry e;
    if (eq == std::string::npos) {
      e.expansion = s;
    } else {
      // The key is passed through UpperLatin, just as Abbreviation does with the word, so both
      // sides are compared in the same form.
      e.abbreviation = UpperLatin(Trim(std::string_view(s).substr(0, eq)));
      // Expansions are cut to 999 bytes.
      e.expansion = Trim(std::string_view(s).substr(eq + 1)).substr(0, 999);
    }
    gAbbreviations.push_back(std::move(e));
  }
  return true;
}

std::string Abbreviation(std::string_view word) {
  // An empty word returns empty without searching the list.
  if (word.empty()) return "";
  std::string upper = UpperLatin(word);
  for (const AbbreviationEntry& e : gAbbreviations)
    if (e.abbreviation == upper) return e.expansion;
  return "";
}

int AbbreviationCount() { return static_cast<int>(gAbbreviations.size()); }

}  // namespace synth
