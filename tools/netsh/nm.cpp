#include "tools/netsh/nm.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>

#include "platform/latin1.h"
#include "tools/netsh/commands.h"
#include "tools/netsh/nmcli.h"
#include "tools/netsh/nmreasons.h"
#include "tools/netsh/profile_xml.h"
#include "tools/netsh/util.h"

namespace {
// How long switching the radio on may take before the adapter is usable.
constexpr int kRadioWaitMs = 10000, kRadioPollMs = 200;
// NM_SETTING_SECRET_FLAG_NOT_REQUIRED: NetworkManager keeps the key, and
// after a failure asks no secret agent for another.
constexpr const char* kPskNotRequired = "4";

// How netsh shows an SSID: UTF-8 names in Latin-1 (a code for each
// character it cannot hold); names that are not UTF-8 are taken as Latin-1
// already. A line end or zero byte inside a name would break the line layout
// the program reads.
std::string ShownName(const std::string& ssid) {
  std::string shown = ShownText(ssid);
  for (char& c : shown)
    if (c == '\r' || c == '\n' || c == '\0') c = '?';
  return shown;
}

void Security(const std::string& sec, std::string* auth, std::string* cipher) {
  auto has = [&](const char* w) { return sec.find(w) != std::string::npos; };
  if (has("802.1X")) {
    *auth = has("WPA3") && !has("WPA2") ? "WPA3-Enterprise" : "WPA2-Enterprise";
    *cipher = "CCMP";
  } else if (has("WPA3")) {
    *auth = "WPA3-Personal";
    *cipher = "CCMP";
  } else if (has("WPA2")) {
    *auth = "WPA2-Personal";
    *cipher = "CCMP";
  } else if (has("WPA1") || has("WPA")) {
    *auth = "WPA-Personal";
    *cipher = "TKIP";
  } else if (has("WEP")) {
    *auth = "Aberta";
    *cipher = "WEP";
  } else {
    *auth = "Aberta";
    *cipher = "Nenhuma";
  }
}

// Access points grouped into networks by their SSID's bytes, in the order
// nmcli lists them (strongest first).
std::vector<Network> Networks(const std::vector<NmAp>& aps, std::vector<std::string>* ssids) {
  std::vector<Network> nets;
  for (const NmAp& ap : aps) {
    size_t i = 0;
    while (i < ssids->size() && (*ssids)[i] != ap.ssid) ++i;
    if (i == ssids->size()) {
      Network n;
      n.name = ShownName(ap.ssid);
      Security(ap.security, &n.auth, &n.cipher);
      nets.push_back(n);
      ssids->push_back(ap.ssid);
    }
    nets[i].aps.push_back({ap.bssid, ap.signal, ap.channel > 14 ? "802.11ac" : "802.11n", ap.channel});
  }
  return nets;
}

// nmcli's failure told in words the user can act on (tools/netsh/nmreasons.cpp).
std::string Reason(const RunResult& r) {
  if (r.timed_out) return NmTimeoutText();
  return NmReason(r.err.empty() ? r.out : r.err);
}

// A folder of the user's own, closed to others, for the lock and the note
// that pass between two netsh runs; empty when there is none.
std::string PrivateFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (runtime && *runtime) dir = std::string(runtime) + "/zelnar";
  else if (home && *home) dir = std::string(home) + "/.local/state/zelnar";
  else return "";
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return "";
  return dir;
}

// The program starts connect while add profile may still run: every command
// waits for the one before it.
void LockCommands() {
  std::string dir = PrivateFolder();
  if (dir.empty()) return;
  int fd = open((dir + "/netsh-nm.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Held until the process ends.
}

// Why the last add profile of a network failed, kept for the connect that
// follows it: the program reads only the connect's answer.
std::string NotePath() {
  std::string dir = PrivateFolder();
  return dir.empty() ? "" : dir + "/netsh-nm-add.failed";
}

void WriteNote(const std::string& name, const std::string& reason) {
  std::string path = NotePath();
  if (!path.empty()) ReplaceFile(path, name + "\n" + reason);
}

// The reason noted for NAME, once; empty when there is none.
std::string TakeNote(const std::string& name) {
  std::string path = NotePath();
  if (path.empty()) return "";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "";
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  size_t nl = text.find('\n');
  if (nl == std::string::npos || text.substr(0, nl) != name) return "";
  unlink(path.c_str());
  return text.substr(nl + 1);
}

void ForgetNote() {
  std::string path = NotePath();
  if (!path.empty()) unlink(path.c_str());
}

std::string StableUuid(const std::string& ssid);

// The system's certificate authorities (Debian's ca-certificates), against
// which an 802.1X server is checked.
constexpr const char* kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";

// The 802.1X settings of a profile: PEAP with MSCHAPv2 inside, the server's
// certificate checked against the system's authorities for the realm (its
// name is the realm or ends with "." and the realm). Only the realm goes on
// the command line, in the outer identity eduroam recommends; the user and
// the password go to the editor. False with the reason when the profile
// cannot be joined so.
bool EnterpriseSettings(const WlanProfile& wp, std::vector<std::string>* add, std::string* reason) {
  if (wp.eap != 25 || wp.inner != 26) {
    *reason = EapMethodText();
    return false;
  }
  if (!wp.validate || wp.serverNames.empty()) {
    *reason = ServerUncheckedText();
    return false;
  }
  struct stat st;
  if (stat(kSystemAuthorities, &st) != 0) {
    *reason = NoAuthoritiesText();
    return false;
  }
  const std::string realm = Latin1ToUtf8(wp.serverNames);
  for (const char* setting : {"wifi-sec.key-mgmt", "wpa-eap", "802-1x.eap", "peap", "802-1x.phase2-auth", "mschapv2",
                              "802-1x.ca-cert", kSystemAuthorities, "802-1x.domain-suffix-match"})
    add->push_back(setting);
  add->push_back(realm);
  // The password is NetworkManager's to keep, never asked of a desktop agent,
  // as the key is.
  add->push_back("802-1x.password-flags");
  add->push_back(kPskNotRequired);
  // NetworkManager takes no 802.1X connection without an identity: the
  // anonymous one stands in until the editor gives the user's.
  for (const char* setting : {"802-1x.anonymous-identity", "802-1x.identity"}) {
    add->push_back(setting);
    add->push_back("anonymous@" + realm);
  }
  return true;
}

// Of the saved connections shown as NAME, the one we added ourselves is
// started when there is one: when the user typed a key again for a network
// whose older connection (another tool's) holds a wrong one, the new key is
// the one used.
Answer Connect(const NmDevice& dev, const std::string& name) {
  std::vector<NmConnection> named;
  for (const NmConnection& c : NmWifiConnections())
    if (ShownName(c.name) == name) named.push_back(c);
  const std::string ours = StableUuid(Latin1ToUtf8(name));
  auto chosen = std::find_if(named.begin(), named.end(), [&](const NmConnection& c) { return c.uuid == ours; });
  if (chosen == named.end()) chosen = named.begin();
  if (chosen != named.end()) {
    const NmConnection& c = *chosen;
    RunResult r = NmConnectionUp(c.uuid, dev.name);
    if (r.status == 0) return {ConnectedText(), "", 0};
    if (r.timed_out) return {ConnectFailedText(NmTimeoutText()), "", 1};
    // An 802.1X refusal is the login's or the server certificate's.
    const bool eap = NmConnectionSetting(c.uuid, "802-11-wireless-security.key-mgmt").rfind("wpa-eap", 0) == 0;
    return NmConnectFailure(name, r.err + r.out, eap);
  }
  std::string noted = TakeNote(name);
  if (!noted.empty()) return {ConnectFailedText(noted), "", 1};
  return {NoProfileText(name, dev.name), "", 1};
}

// Every saved Wi-Fi connection shown as NAME goes (two can show alike), each
// by its UUID so no name ever reaches nmcli's command line. One this user may
// not delete (another user's, or the system's without the right) is said,
// after the others are gone.
Answer DeleteProfile(const NmDevice& dev, const std::string& name) {
  bool found = false;
  std::string refused;
  for (const NmConnection& c : NmWifiConnections()) {
    if (ShownName(c.name) != name) continue;
    found = true;
    RunResult r = NmConnectionDelete(c.uuid);
    if (r.status != 0 && refused.empty()) refused = Reason(r);
  }
  if (!found) return {ProfileNotFoundText(name), "", 1};
  if (!refused.empty()) return {DeleteFailedText(refused), "", 1};
  return {ProfileDeletedText(name, dev.name), "", 0};
}

// Looks again for the networks in range, waiting for the scan to end.
Answer Rescan(const NmDevice& dev) {
  RunResult r = NmRescan(dev.name);
  if (r.status == 0) return {};
  return {"", ScanFailedText(Reason(r)), 1};
}

// The radio switched on, and the adapter waited for until it can be used:
// the scan that follows finds the networks.
Answer RadioOn() {
  RunResult r = NmRadioWifiOn();
  if (r.status != 0) return {EnableFailedText(Reason(r)), "", 1};
  for (int waited = 0; waited < kRadioWaitMs; waited += kRadioPollMs) {
    std::vector<NmDevice> devices;
    if (NmWifiDevices(&devices))
      for (const NmDevice& d : devices)
        if (d.state != "unavailable" && d.state != "unmanaged") return {};
    SleepMs(kRadioPollMs);
  }
  return {EnableFailedText(RadioStillOffText()), "", 1};
}

// The same SSID always gets the same UUID, so adding it again replaces it.
std::string StableUuid(const std::string& ssid) {
  unsigned long long h1 = 1469598103934665603ULL, h2 = 1099511628211ULL * 31;
  for (unsigned char c : ssid) {
    h1 = (h1 ^ c) * 1099511628211ULL;
    h2 = (h2 ^ c) * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  std::string hex = ToHex(std::string(reinterpret_cast<const char*>(&h1), 8) +
                          std::string(reinterpret_cast<const char*>(&h2), 8));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  hex[12] = '4';
  hex[16] = "89ab"[HexDigit(hex[16]) & 3];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// NetworkManager's connectivity in the words of "show connectivity": the
// last check's result (NetworkManager checks on every change of connection),
// or a new check; one that takes longer than the program waits for is not
// waited for here either.
std::string Connectivity(bool check) {
  std::string state = NmConnectivity(check, 3000);
  return state == "full"      ? "internet"
         : state == "limited" ? "limitada"
         : state == "portal"  ? "portal"
         : state == "none"    ? "nenhuma"
                              : "desconhecida";
}

Answer AddFailed(const std::string& name, const std::string& reason) {
  WriteNote(name, reason);
  return {ProfileFailedText(reason), "", 1};
}

// The connection is added through NetworkManager, owned by the user who runs
// us (polkit lets a local user change connections of his own without a
// password). The key goes to nmcli's editor on its standard input, never on a
// command line, and the connection starts on its own only once it holds it.
Answer AddProfile(const std::string& device, const std::string& file, const std::string& userdata) {
  WlanProfile wp;
  Answer refused;
  if (RefuseProfile(ReadWlanProfile(file, &wp), &refused)) return refused;
  std::string user, password;
  if (wp.enterprise) {
    if (RefuseProfile(ReadEapUserData(userdata, &user, &password), &refused)) return refused;
    user = Latin1ToUtf8(user);
    password = Latin1ToUtf8(password);
    if (!NmKeyFitsEditor(user) || !NmKeyFitsEditor(password)) return AddFailed(wp.name, LoginUnusableText());
  }
  // A hidden network shows no name, and NetworkManager joins a network by it.
  if (wp.ssid.empty()) return AddFailed(wp.name, HiddenNetworkText());
  // The program knows the SSID as netsh showed it; a network in range shown
  // the same way gives back the exact bytes (names Latin-1 cannot hold).
  std::string ssid, security;
  bool found = false;
  for (const NmAp& ap : NmAccessPoints(device))
    if (ShownName(ap.ssid) == wp.ssid) {
      ssid = ap.ssid;
      security = ap.security;
      found = true;
      break;
    }
  if (!found) ssid = Latin1ToUtf8(wp.ssid);
  if (ssid.empty() || ssid.size() > 32 || ssid.find('\0') != std::string::npos)
    return AddFailed(wp.name, SsidUnusableText());
  std::string key = Latin1ToUtf8(wp.key);
  if (!wp.open && !wp.enterprise && !NmKeyFitsEditor(key)) return AddFailed(wp.name, KeyInvalidText());
  // A hidden network in range shows no name: its kind of security is the profile's.
  if (!found && wp.auth == "WPA3SAE") security = "WPA3";
  std::string id = IsValidUtf8(ssid) && ShownName(ssid) == wp.name ? ssid : Latin1ToUtf8(wp.name);
  std::string uuid = StableUuid(ssid);
  bool updated = false;
  for (const NmConnection& c : NmWifiConnections())
    if (c.uuid == uuid) updated = true;
  if (updated) {
    RunResult r = NmConnectionDelete(uuid);
    if (r.status != 0) return AddFailed(wp.name, Reason(r));
  }
  std::vector<std::string> add = {"type", "wifi", "con-name", id, "ssid", ssid,
                                  "connection.uuid", uuid, "connection.autoconnect", wp.open ? "yes" : "no"};
  if (geteuid() != 0)
    if (passwd* pw = getpwuid(geteuid())) {
      add.push_back("connection.permissions");
      add.push_back(std::string("user:") + pw->pw_name);
    }
  if (wp.hidden) {
    // NetworkManager then asks for the network by its name.
    add.push_back("802-11-wireless.hidden");
    add.push_back("yes");
  }
  std::string why;
  if (wp.enterprise && !EnterpriseSettings(wp, &add, &why)) return AddFailed(wp.name, why);
  if (!wp.open && !wp.enterprise) {
    // A WPA3-only router takes SAE alone; one that also speaks WPA2 takes the
    // pre-shared key, which every driver knows.
    bool saeOnly = security.find("WPA3") != std::string::npos && security.find("WPA2") == std::string::npos &&
                   security.find("WPA1") == std::string::npos;
    add.push_back("wifi-sec.key-mgmt");
    add.push_back(saeOnly ? "sae" : "wpa-psk");
    // The key is NetworkManager's to keep and is never asked of anyone: a
    // wrong one fails back to us instead of opening the desktop's password
    // dialog behind our window.
    add.push_back("wifi-sec.psk-flags");
    add.push_back(kPskNotRequired);
  }
  RunResult r = NmConnectionAdd(add);
  if (r.status != 0) return AddFailed(wp.name, Reason(r));
  if (!wp.open) {
    // The editor asks whether to save a connection that now starts on its
    // own: the "yes" answers it.
    std::string secrets = wp.enterprise ? "set 802-1x.identity " + user + "\nset 802-1x.password " + password
                                        : "set 802-11-wireless-security.psk " + key;
    RunResult e = NmConnectionEdit(uuid, secrets + "\nset connection.autoconnect yes\nsave persistent\nyes\nquit\n");
    if (!NmEditSaved(e)) {
      NmConnectionDelete(uuid);
      return AddFailed(wp.name, Reason(e));
    }
  }
  ForgetNote();
  return {ProfileAddedText(wp.name, device.empty() ? "Wi-Fi" : device, updated), "", 0};
}
}  // namespace

Answer RunNm(const std::vector<std::string>& args) {
  Command cmd = ParseCommand(args);
  if (cmd.kind == CommandKind::kUnknown) return {"", UnknownCommandText(cmd.words), 1};
  // Without NetworkManager there is no wireless service to answer.
  if (cmd.kind == CommandKind::kAddProfile || cmd.kind == CommandKind::kConnect ||
      cmd.kind == CommandKind::kDeleteProfile || cmd.kind == CommandKind::kShowProfiles)
    LockCommands();
  std::vector<NmDevice> devices;
  if (FindOnPath("nmcli").empty() || !NmWifiDevices(&devices)) return {ServiceStoppedText(), "", 1};
  if (devices.empty()) {
    if (cmd.kind == CommandKind::kAddProfile) return AddProfile("", cmd.filename, cmd.userdata);
    return {NoInterfaceText(), "", 1};
  }
  // With two adapters (a USB one beside an internal one that is switched off
  // or left to another tool) the one NetworkManager can use is the interface.
  auto usable = std::find_if(devices.begin(), devices.end(), [](const NmDevice& d) {
    return d.state != "unavailable" && d.state != "unmanaged";
  });
  const NmDevice& dev = usable != devices.end() ? *usable : devices.front();
  bool connected = dev.state.rfind("connected", 0) == 0;
  // NetworkManager's "unavailable": the radio is off (airplane mode, the
  // radio key), so nothing can be seen or joined until it is switched on.
  if (dev.state == "unavailable" && NeedsRadio(cmd)) return {RadioOffText(), "", 1};
  switch (cmd.kind) {
    case CommandKind::kShowInterfaces: {
      InterfaceInfo info;
      info.name = dev.name;
      info.mac.clear();
      if (connected) {
        std::vector<NmAp> aps = NmAccessPoints(dev.name);
        for (const NmAp& ap : aps)
          if (ap.active) {
            std::vector<std::string> ssids;
            info.network = Networks({ap}, &ssids).front();
            info.connected = true;
            info.profile = ShownName(dev.connection);
            break;
          }
      }
      return {InterfacesText(info), "", 0};
    }
    case CommandKind::kShowNetworks: {
      std::vector<std::string> ssids;
      return {NetworksText(dev.name, Networks(NmAccessPoints(dev.name), &ssids), cmd.bssid), "", 0};
    }
    case CommandKind::kShowProfiles: {
      std::vector<std::string> names;
      for (const NmConnection& c : NmWifiConnections()) names.push_back(ShownName(c.name));
      return {ProfilesText(dev.name, names), "", 0};
    }
    case CommandKind::kConnect:
      if (!cmd.named) return {MissingNameText("connect"), "", 1};  // the empty name is the hidden network's
      return Connect(dev, cmd.name);
    case CommandKind::kDisconnect: {
      if (!connected) return {DisconnectedText(dev.name), "", 0};
      RunResult r = NmDeviceDisconnect(dev.name);
      if (r.status == 0) return {DisconnectedText(dev.name), "", 0};
      return {DisconnectFailedText(Reason(r)), "", 1};
    }
    case CommandKind::kAddProfile:
      return AddProfile(dev.name, cmd.filename, cmd.userdata);
    case CommandKind::kShowConnectivity:
      return {ConnectivityText(Connectivity(cmd.check)), "", 0};
    case CommandKind::kDeleteProfile:
      if (cmd.name.empty()) return {MissingNameText("delete profile"), "", 1};
      return DeleteProfile(dev, cmd.name);
    case CommandKind::kScan:
      return Rescan(dev);
    case CommandKind::kEnableInterface:
      return RadioOn();
    case CommandKind::kUnknown:
      break;
  }
  return {};
}
