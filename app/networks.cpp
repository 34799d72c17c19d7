#include "app/networks.h"

#include <unordered_set>

#include "app/messages.h"
#include "app/netshtext.h"
#include "app/pipe.h"
#include "console/menu.h"

namespace {
// Where the network list stands: its first cell, its width (it widens to its
// longest network), the rows it may take, and its background colour (blue).
constexpr int kMenuColumn = 5, kMenuRow = 10, kMenuWidth = 40, kMenuHeight = 10, kMenuBackground = 1;

std::vector<std::string> gList;
std::vector<std::string> gNames;
std::vector<Security> gSecurity;
std::vector<std::string> gItems;
std::string gInterfaces;
const char* gUnavailable = nullptr;
EmptyScan gEmpty = EmptyScan::kListed;

// One line of the text at a time, CR LF (or LF) not included.
struct Lines {
  std::string_view rest;
  bool Next(std::string_view* line) {
    if (rest.empty()) return false;
    size_t end = rest.find('\n');
    *line = rest.substr(0, end);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return true;
  }
};

// Where the line's network label "SSID n" starts (after the indent), or npos.
// The number must end there: "SSID 1" is not the start of "SSID 12".
size_t LabelAt(std::string_view line, const std::string& label) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos || line.compare(start, label.size(), label) != 0) return std::string_view::npos;
  size_t after = start + label.size();
  if (after < line.size() && line[after] >= '0' && line[after] <= '9') return std::string_view::npos;
  return start;
}

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string Label(int n) { return "SSID " + std::to_string(n); }

// What netsh answers when there is no wireless service or no adapter to ask.
const char* UnavailableMessage(const std::string& answer) {
  if (answer.find("(wlansvc)") != std::string::npos) return "ZLSEMSRV";
  if (answer.find("N\xE3o h\xE1 nenhuma interface sem fio") != std::string::npos) return "ZLSEMADP";
  return nullptr;
}

// The value of the text's first line labelled `label`, blanks at its end left out.
bool LabelValue(std::string_view text, std::string_view label, std::string_view* value) {
  Lines lines{text};
  std::string_view line;
  while (lines.Next(&line))
    if (LineLabel(line) == label) {
      if (value) *value = TrimEnd(LineValue(line));
      return true;
    }
  return false;
}

bool RadioOff(const std::string& answer) { return answer.find("sem fio est\xE1 desligada") != std::string::npos; }

bool Blank(const std::string& s) { return s.find_first_not_of(" \r\n\t") == std::string::npos; }

// Why a scan that found no network is empty.
EmptyScan WhyEmpty(bool answered, const std::string& interfaces, const std::string& networks) {
  if (UnavailableMessage(networks + interfaces)) return EmptyScan::kUnavailable;
  if (RadioOff(networks + interfaces)) return EmptyScan::kRadioOff;
  if (!answered || Blank(networks)) return EmptyScan::kNoAnswer;
  // netsh's list begins with the interface's name and says how many it sees.
  return LabelValue(networks, "Nome da interface", nullptr) ? EmptyScan::kNone : EmptyScan::kUnreadable;
}

}  // namespace

// One pass over the lines: each label is looked for from where the previous
// one was found, so the work grows with the text, not with its square.
ScanResult ParseNetworks(const std::string& interfaces, const std::string& networks, Internet internet) {
  ScanResult r;
  std::vector<std::string> signals, auths, ciphers;
  std::vector<bool> hasSignal, ccmp;
  std::string next = Label(1);
  Lines lines{networks};
  std::string_view line;
  while (lines.Next(&line)) {
    size_t at = LabelAt(line, next);
    if (at != std::string_view::npos) {
      // 9 characters after the label's start: from the tenth network on this
      // keeps a blank of the layout, which the network's own name does not.
      std::string raw = std::string(at + 9 <= line.size() ? line.substr(at + 9) : std::string_view()) + "\r\n";
      r.rawNames.push_back(raw);
      r.names.emplace_back(LineValue(line));
      signals.emplace_back();
      auths.emplace_back();
      ciphers.emplace_back();
      hasSignal.push_back(false);
      ccmp.push_back(false);
      next = Label(static_cast<int>(r.rawNames.size()) + 1);
      continue;
    }
    if (r.rawNames.empty()) continue;
    // The network's other lines: each field from its own line, never the name's.
    std::string_view label = LineLabel(line);
    if (label == "Autentica\xE7\xE3o") auths.back() = TrimEnd(LineValue(line));
    if (label == "Criptografia") ciphers.back() = TrimEnd(LineValue(line));
    if (line.find("CCMP") != std::string_view::npos) ccmp.back() = true;
    if (label == "Sinal" && !hasSignal.back()) {
      size_t value = line.find("Sinal") + 20;  // the value's column
      signals.back() = std::string(value < line.size() ? line.substr(value) : std::string_view());
      hasSignal.back() = true;
    }
  }
  // A network without a signal line takes the next one's that has one.
  for (size_t i = signals.size(); i-- > 1;)
    if (!hasSignal[i - 1] && hasSignal[i]) {
      signals[i - 1] = signals[i];
      hasSignal[i - 1] = true;
    }
  // Read once: every name is compared with the whole values of the SSID lines.
  std::vector<std::string_view> ssids = SsidValues(interfaces);
  std::unordered_set<std::string_view> connected(ssids.begin(), ssids.end());
  for (size_t i = 0; i < r.rawNames.size(); ++i) {
    const std::string& raw = r.rawNames[i];
    r.security.push_back(SecurityOf(auths[i], ciphers[i]));
    // A network that hides its name is said as such; its raw name stays empty.
    std::string shown = r.names[i].empty() ? "Rede oculta" : PrintableName(raw.substr(0, raw.size() - 2));
    // The hidden network's empty name is never the connected one.
    if (!r.names[i].empty() && connected.count(r.names[i])) {
      shown += ", conectado";
      if (internet == Internet::kPortal) shown += ", pede login";
      if (internet == Internet::kNone || internet == Internet::kLimited) shown += ", sem internet";
    }
    if (r.security.back() == Security::kEnterprise) shown += ", corporativa";
    else if (ccmp[i]) shown += ", segura";
    r.items.push_back(shown + ", sinal " + signals[i]);
  }
  return r;
}

Security SecurityOf(std::string_view auth, std::string_view cipher) {
  // A Portuguese Windows says "Abrir" (the verb) where other texts say "Aberta".
  if (auth == "Aberta" || auth == "Abrir") return cipher == "WEP" ? Security::kUnsupported : Security::kOpen;
  if (auth.find("Enterprise") != std::string_view::npos) return Security::kEnterprise;
  if (auth == "WPA3-Personal") return Security::kSae;
  if (auth == "WPA2-Personal" || auth == "WPA-Personal") return Security::kKey;
  return Security::kUnsupported;
}

Internet ParseConnectivity(std::string_view text) {
  Lines lines{text};
  std::string_view line;
  while (lines.Next(&line)) {
    if (LineLabel(line) != "Conectividade") continue;
    std::string_view v = TrimEnd(LineValue(line));
    if (v == "internet") return Internet::kFull;
    if (v == "limitada") return Internet::kLimited;
    if (v == "portal") return Internet::kPortal;
    if (v == "nenhuma") return Internet::kNone;
  }
  return Internet::kUnknown;
}

// A check that takes longer than this is left unsaid: the list and the
// connection's result do not wait for it.
constexpr int kInternetCheckMs = 3000;

Internet CheckInternet(bool check) {
  std::string command = std::string("netsh wlan show connectivity") + (check ? " check=yes" : "");
  return ParseConnectivity(RunQuery(command, nullptr, kInternetCheckMs));
}

namespace {
void Scan(bool again) {
  gList.clear();
  gNames.clear();
  gSecurity.clear();
  gItems.clear();
  // The radio looks again first; its answer is only whether it could.
  if (again) RunQuery("netsh wlan scan");
  bool answered = false;
  gInterfaces = RunQuery("netsh wlan show interfaces", &answered);
  // A netsh that did not answer once is not waited for twice.
  std::string networks = answered ? RunQuery("netsh wlan show networks mode=bssid", &answered) : "";
  // Only a connected interface has anything to check.
  Internet internet = SsidValues(gInterfaces).empty() ? Internet::kUnknown : CheckInternet(false);
  ScanResult r = ParseNetworks(gInterfaces, networks, internet);
  gEmpty = r.rawNames.empty() ? WhyEmpty(answered, gInterfaces, networks) : EmptyScan::kListed;
  // Without a wireless service there is nothing to choose from: the user is
  // told why, instead of being left in an empty menu.
  gUnavailable = gEmpty == EmptyScan::kUnavailable ? UnavailableMessage(networks + gInterfaces) : nullptr;
  if (gUnavailable) {
    SayMessage(gUnavailable);
    return;
  }
  gList = std::move(r.rawNames);
  gNames = std::move(r.names);
  gSecurity = std::move(r.security);
  gItems = std::move(r.items);
  if (gEmpty == EmptyScan::kListed) ShowNetworkMenu();
}
}  // namespace

void ScanNetworks() { Scan(false); }
void RescanNetworks() { Scan(true); }

void ShowNetworkMenu() {
  OpenMenu(kMenuColumn, kMenuRow, kMenuWidth, kMenuHeight, kMenuBackground);
  for (const std::string& item : gItems) AddMenuItem("", item);
}

EmptyScan LastScan() { return gEmpty; }

const char* EmptyScanMessage(EmptyScan why) {
  switch (why) {
    case EmptyScan::kNoAnswer: return "ZLSEMRES";
    case EmptyScan::kNone: return "ZLNENHUM";
    case EmptyScan::kUnreadable: return "ZLILEGIV";
    default: return nullptr;
  }
}

std::string InterfaceName() {
  std::string_view name;
  return LabelValue(gInterfaces, "Nome", &name) && !name.empty() ? std::string(name) : "Wi-Fi";
}

const std::vector<std::string>& NetworkList() { return gList; }
bool WirelessUnavailable() { return gUnavailable != nullptr; }
const std::string& InterfacesText() { return gInterfaces; }

Security NetworkSecurity(std::string_view rawName) {
  for (size_t i = 0; i < gList.size(); ++i)
    if (gList[i] == rawName) return gSecurity[i];
  return Security::kKey;
}

std::string NetworkName(std::string_view rawName) {
  for (size_t i = 0; i < gList.size(); ++i)
    if (gList[i] == rawName) return gNames[i];
  return std::string(rawName.size() >= 2 ? rawName.substr(0, rawName.size() - 2) : std::string_view());
}
