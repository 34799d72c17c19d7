/*
 * Turns scenario text into a Scenario one line at a time: SplitWords cuts each line into words,
 * the first word selects the setting, and the remaining words fill it in. Each declared network
 * appends one entry to networks, keys, logins and internet together, so index i means the same
 * network in all four vectors. The "internet", "ap" and "profile" lines look up networks already
 * read, so they must come after the network they refer to. Realm and ServerName derive the
 * simulated 802.1X server's certificate name from a login, and out is written only when every line
 * parses.
 */
#include "tools/netsh/scenario.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/netsh/util.h"

namespace {
// Splits a line into words: blanks separate, "..." quotes with \" \\ \xHH,
// a # outside quotes starts a comment.
bool SplitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A # only starts a comment where a word would begin; inside a word such as a#b the copy loop
    // below keeps it.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    // A word runs through unquoted and quoted parts until a blank outside quotes, so ab"c d"e is
    // the single word "abc de".
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] != '"') {
        w += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          w += c;
          continue;
        }
        // A backslash as the last character leaves closed false, so the line fails with the
        // unclosed-quote message.
        if (i >= line.size()) break;
        char e = line[i++];
        // \x takes exactly two hex digits, and \x41 adds the byte 4*16+1 = 65. With fewer digits e
        // stays 'x' and falls through to the unknown-escape error.
        if (e == 'x' && i + 2 <= line.size() && HexDigit(line[i]) >= 0 &&
            HexDigit(line[i + 1]) >= 0) {
          w += static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
          i += 2;
        } else if (e == '"' || e == '\\') {
          w += e;
        } else if (e == 't') {
          w += '\t';
        } else {
          *error = "escape desconhecido";
          return false;
        }
      }
      if (!closed) {
        *error = "aspas sem fecho";
        return false;
      }
    }
    // An empty quoted pair "" still pushes an empty word, so a positional argument such as a
    // network name can be empty.
    words->push_back(w);
  }
  return true;
}

bool ToInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // Only a whole decimal string from 0 to 10000000 is accepted: "12ms" fails because end stops at
  // 'm', and "-3" fails the range check.
  if (*end != '\0' || v < 0 || v > 10000000) return false;
  *out = static_cast<int>(v);
  return true;
}

std::string TwoDigits(int v) {
  char buf[8];
  // Only the low byte is printed, so it is always two digits: 300 gives 300 & 0xFF = 44, written
  // "2c".
  std::snprintf(buf, sizeof buf, "%02x", v & 0xFF);
  return buf;
}

// Every fifth network is open. The BSSID spells the network and AP numbers in hex: i=3, k=2 gives
// 02:5a:00:03:00:02. The signal is 99 - (i*7 + k*13) % 90, which stays between 10 and 99; for i=3,
// k=2 that is 99 - 47 = 52. The passphrase for i=3 is "senha1003".
void Generate(Scenario* s, int count, int aps) {
  for (int i = 1; i <= count; ++i) {
    Network n;
    n.name = "Rede Gerada " + std::to_string(i);
    bool open = i % 5 == 0;
    n.auth = open ? "Aberta" : "WPA2-Personal";
    n.cipher = open ? "Nenhuma" : "CCMP";
    for (int k = 1; k <= aps; ++k)
      n.aps.push_back({"02:5a:" + TwoDigits(i >> 8) + ":" + TwoDigits(i) + ":" + TwoDigits(k >> 8) + ":" +
                           TwoDigits(k),
                       99 - (i * 7 + k * 13) % 90, k % 2 ? "802.11n" : "802.11ac", 0});
    // One entry goes into each of the four parallel vectors, as a declared network does.
    s->networks.push_back(n);
    s->keys.push_back(open ? "" : "senha" + std::to_string(1000 + i));
    s->logins.emplace_back();
    s->internet.push_back("full");
  }
}
}  // namespace

std::string Realm(const std::string& user) {
  // The last @ is used, so "a@b@c" has the realm "c".
  size_t at = user.rfind('@');
  return at == std::string::npos ? "" : user.substr(at + 1);
}

std::string ServerName(const SimLogin& login) {
  std::string realm = Realm(login.user);
  // A login without a realm gets a fixed default domain.
  return "radius." + (realm.empty() ? std::string("rede.local") : realm);
}

bool ParseScenario(const std::string& text, Scenario* out, std::string* error) {
  Scenario s;
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const std::string& why) {
    *error = "linha " + std::to_string(line_no) + ": " + why;
    return false;
  };
  // pos moves one past each newline, so a final newline ends the loop without an extra empty line,
  // and a last line without a newline is still read.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    // The CR is stripped so that CR LF files parse the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = ShownText(line);
    std::vector<std::string> w;
    std::string why;
    if (!SplitWords(line, &w, &why)) return fail(why);
    if (w.empty()) continue;
    const std::string& kw = w[0];
    // Each keyword matches only with its exact word count; any other count falls through to the
    // unrecognized-line failure.
    if (kw == "interface" && w.size() == 2) {
      s.iface = w[1];
    } else if (kw == "network" && w.size() >= 4) {
      Network n;
      n.name = w[1];
      n.auth = w[2];
      n.cipher = w[3];
      std::string key;
      SimLogin login;
      // The options after the fourth word may come in any order, and a repeated option overwrites
      // the earlier one.
      for (size_t i = 4; i < w.size(); ++i) {
        if (w[i].rfind("key=", 0) == 0) key = w[i].substr(4);
        else if (w[i].rfind("user=", 0) == 0) login.user = w[i].substr(5);
        else if (w[i].rfind("password=", 0) == 0) login.password = w[i].substr(9);
        else if (w[i] == "hidden") n.hidden = true;
        else return fail("esperava key=, user=, password= ou hidden");
      }
      if (n.name.find_first_of("\r\n") != std::string::npos) return fail("nome com fim de linha");
      // As NetworkManager's are shown: a zero byte would end the whole answer
      // where the program reads it, and every network after it with it.
      std::replace(n.name.begin(), n.name.end(), '\0', '?');
      // An 802.1X network needs both user= and password=. A protected network that is not 802.1X
      // needs key=.
      if (n.Enterprise() && (login.user.empty() || login.password.empty()))
        return fail("rede corporativa sem user= e password=");
      if (!n.Open() && !n.Enterprise() && key.empty()) return fail("rede segura sem key=");
      s.networks.push_back(n);
      // An open network stores an empty key even when key= was given.
      s.keys.push_back(n.Open() ? "" : key);
      s.logins.push_back(login);
      s.internet.push_back("full");
    } else if (kw == "internet" && w.size() == 3) {
      if (w[2] != "full" && w[2] != "limited" && w[2] != "portal" && w[2] != "none")
        return fail("esperava full, limited, portal ou none");
      bool found = false;
      // Every network of that name gets the setting; none found means the line came before its
      // network.
      for (size_t i = 0; i < s.networks.size(); ++i)
        if (s.networks[i].name == w[1]) {
          s.internet[i] = w[2];
          found = true;
        }
      if (!found) return fail("internet antes de network");
    } else if (kw == "probe" && w.size() == 2) {
      if (!ToInt(w[1], &s.probe_ms)) return fail("probe inv\xE1lido");
    } else if (kw == "ap" && (w.size() == 4 || w.size() == 5)) {
      // An ap line attaches to the most recently declared network.
      if (s.networks.empty()) return fail("ap antes de network");
      AccessPoint ap;
      ap.bssid = w[1];
      ap.radio = w[3];
      // The signal must be 0 to 100. The channel is optional.
      if (!ToInt(w[2], &ap.signal) || ap.signal > 100) return fail("sinal inv\xE1lido");
      if (w.size() == 5 && !ToInt(w[4], &ap.channel)) return fail("canal inv\xE1lido");
      s.networks.back().aps.push_back(ap);
    } else if (kw == "connected" && w.size() == 2) {
      s.connected = true;
      s.connected_ssid = w[1];
    } else if (kw == "profile" && (w.size() == 2 || w.size() == 3)) {
      SimProfile p;
      // With key= the profile is a passphrase profile for the SSID named w[1]. Without it, the
      // settings come from the networks of that name, the last matching one winning, and the
      // profile stays open if none matches or the network is open.
      p.name = p.ssid = w[1];
      p.open = true;
      if (w.size() == 3) {
        if (w[2].rfind("key=", 0) != 0) return fail("esperava key=");
        p.key = w[2].substr(4);
        p.open = false;
      } else {
        // A stored profile holds the network's own passphrase or login.
        for (size_t i = 0; i < s.networks.size(); ++i) {
          if (s.networks[i].name != p.ssid) continue;
          p.hidden = s.networks[i].hidden;
          if (s.networks[i].Open()) continue;
          p.open = false;
          p.key = s.keys[i];
          if (!s.networks[i].Enterprise()) continue;
          p.enterprise = p.validate = true;
          p.user = s.logins[i].user;
          p.password = s.logins[i].password;
          // The stored 802.1X profile is PEAP with MSCHAPv2, server checking on, and the login's
          // realm as the server name. Connect in the simulator checks exactly these against
          // ServerName.
          p.eap = 25;
          p.inner = 26;
          p.serverNames = Realm(p.user);
        }
      }
      s.profiles.push_back(p);
    } else if (kw == "delay" && w.size() == 2) {
      if (!ToInt(w[1], &s.delay_ms)) return fail("atraso inv\xE1lido");
    } else if (kw == "associate" && w.size() == 2) {
      if (!ToInt(w[1], &s.associate_ms)) return fail("associa\xE7\xE3o inv\xE1lida");
    } else if (kw == "silent" && w.size() == 1) {
      s.silent = true;
    } else if (kw == "fail" && w.size() == 3 && w[1] == "nmcli") {
      s.nmcli_failure = w[2];
    } else if (kw == "fail" && w.size() == 2 && (w[1] == "service" || w[1] == "interface" || w[1] == "radio")) {
      s.failure = w[1] == "service"     ? SimFailure::kServiceStopped
                  : w[1] == "interface" ? SimFailure::kNoInterface
                                        : SimFailure::kRadioOff;
    } else if (kw == "generate" && w.size() == 3) {
      int count = 0, aps = 0;
      if (!ToInt(w[1], &count) || !ToInt(w[2], &aps) || count > 5000 || aps > 50)
        return fail("generate inv\xE1lido");
      // Generated networks are appended after those already declared, so earlier and later lines
      // can still refer to them by name.
      Generate(&s, count, aps);
    } else {
      return fail("linha n\xE3o reconhecida: " + kw);
    }
  }
  *out = s;
  return true;
}
