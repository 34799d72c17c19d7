/*
 * Simulates netsh's WLAN commands over a scenario. RunSim loads and parses the scenario and the
 * command, waits the scenario's delays, then takes a file lock and reads the persisted state, so
 * separate runs of the tool share the connection, the radio switch and the stored profiles. The
 * state file is tagged with the scenario's identity (its resolved path, or "embedded"); a state
 * written for another scenario is ignored and the scenario's own starting point is used. Commands
 * that change state take the lock exclusively and rewrite the file through SaveState; the others
 * take it shared.
 */
#include "tools/netsh/sim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/netsh/commands.h"
#include "tools/netsh/nmreasons.h"
#include "tools/netsh/profile_xml.h"
#include "tools/netsh/scenario.h"
#include "tools/netsh/util.h"

namespace {
// What the calls change, on top of the scenario's starting point.
struct SimState {
  // This only matters when the scenario has "fail radio"; enabling the interface sets it.
  bool radio_on = false;  // switched on over a scenario's "fail radio"
  bool connected = false;
  std::string connected_ssid;
  std::vector<SimProfile> profiles;
};

// An empty string becomes "-" and any other string is written with ToHex, so every field stays one
// blank-free word that ParseState can read back with >>.
std::string HexOrDash(const std::string& s) { return s.empty() ? "-" : ToHex(s); }
bool DashOrHex(const std::string& s, std::string* out) {
  if (s == "-") {
    out->clear();
    return true;
  }
  return FromHex(s, out);
}

// The header with its version, the scenario id, an optional radio line and the connection line
// come first, then one line per profile with its fields in the fixed order that ParseState reads.
std::string SerializeState(const std::string& scenario_id, const SimState& st) {
  std::string t = "zelnar-wifi-state 2\n";
  t += "scenario " + HexOrDash(scenario_id) + "\n";
  if (st.radio_on) t += "radio on\n";
  t += st.connected ? "connected " + HexOrDash(st.connected_ssid) + "\n" : "disconnected\n";
  for (const SimProfile& p : st.profiles)
    t += "profile " + HexOrDash(p.name) + " " + HexOrDash(p.ssid) + (p.open ? " open " : " secured ") +
         HexOrDash(p.key) + " " + HexOrDash(p.auth) + (p.hidden ? " hidden " : " shown ") +
         (p.enterprise ? "eap " : "psk ") + HexOrDash(p.user) + " " + HexOrDash(p.password) + " " +
         std::to_string(p.eap) + " " + std::to_string(p.inner) + (p.validate ? " check " : " nocheck ") +
         HexOrDash(p.serverNames) + "\n";
  return t;
}

// False when the text is not a state of this scenario (then the scenario's
// own starting point holds).
bool ParseState(const std::string& text, const std::string& scenario_id, SimState* out) {
  std::istringstream in(text);
  std::string line;
  // Any other header, including another version, rejects the whole text.
  if (!std::getline(in, line) || line != "zelnar-wifi-state 2") return false;
  SimState st;
  bool scenario_ok = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kw, a;
    words >> kw >> a;
    if (kw == "scenario") {
      std::string id;
      // Only the last scenario line counts. If it does not name this scenario, everything read is
      // discarded at the end.
      scenario_ok = DashOrHex(a, &id) && id == scenario_id;
    } else if (kw == "radio") {
      st.radio_on = a == "on";
    } else if (kw == "connected") {
      // An undecodable SSID leaves the state disconnected.
      st.connected = DashOrHex(a, &st.connected_ssid);
    } else if (kw == "profile") {
      SimProfile p;
      std::string ssid, open, key, auth, hidden, eap, user, password, check, names;
      words >> ssid >> open >> key >> auth >> hidden >> eap >> user >> password >> p.eap >> p.inner >> check >> names;
      // One undecodable field rejects the whole state, not just this profile.
      if (!DashOrHex(a, &p.name) || !DashOrHex(ssid, &p.ssid) || !DashOrHex(key, &p.key) ||
          !DashOrHex(auth, &p.auth) || !DashOrHex(user, &p.user) || !DashOrHex(password, &p.password) ||
          !DashOrHex(names, &p.serverNames))
        return false;
      p.open = open == "open";
      p.hidden = hidden == "hidden";
      p.enterprise = eap == "eap";
      p.validate = check == "check";
      st.profiles.push_back(p);
    }
  }
  // out is written only on success, which keeps OpenState's starting point when the text is
  // rejected.
  if (!scenario_ok) return false;
  *out = st;
  return true;
}

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

void MakeParentDirs(const std::string& path) {
  // Each ancestor directory is created in turn and errors are ignored, so directories that already
  // exist are fine. Starting at 1 skips the leading "/": for "/a/b/s.state" it makes /a, then
  // /a/b.
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
}

// The first profile with that exact name is returned.
const SimProfile* FindProfile(const std::vector<SimProfile>& profiles, const std::string& name) {
  for (const SimProfile& p : profiles)
    if (p.name == name) return &p;
  return nullptr;
}

// The result indexes networks, keys, logins and internet alike; -1 means the SSID is not in range.
int FindNetwork(const Scenario& sc, const std::string& ssid) {
  for (size_t i = 0; i < sc.networks.size(); ++i)
    if (sc.networks[i].name == ssid) return static_cast<int>(i);
  return -1;
}

struct Sim {
  Scenario sc;
  std::string scenario_id;
  std::string state_path;
  int lock_fd = -1;
  SimState st;
};

// realpath makes different spellings of the same file share one state. If it fails, the path as
// given is the id.
bool LoadScenario(const std::string& scenario_path, Sim* sim, std::string* error) {
  std::string text;
  if (scenario_path.empty()) {
    text = EmbeddedDemoScenario();
    sim->scenario_id = "embedded";
  } else {
    if (!ReadWhole(scenario_path, &text)) {
      *error = "n\xE3o foi poss\xEDvel ler o cen\xE1rio " + scenario_path;
      return false;
    }
    char* real = realpath(scenario_path.c_str(), nullptr);
    sim->scenario_id = real ? real : scenario_path;
    std::free(real);
  }
  if (!ParseScenario(text, &sim->sc, error)) {
    *error = "cen\xE1rio " + (scenario_path.empty() ? std::string("embutido") : scenario_path) + ", " + *error;
    return false;
  }
  return true;
}

// Takes the lock (exclusive when the call changes the state) and reads the
// state, or the scenario's starting point when there is none.
void OpenState(Sim* sim, bool exclusive) {
  // A non-empty ZELNAR_WIFI_STATE overrides the default location.
  const char* env = std::getenv("ZELNAR_WIFI_STATE");
  sim->state_path = env && *env ? env : DefaultSimStatePath();
  MakeParentDirs(sim->state_path);
  std::string lock_path = sim->state_path + ".lock";
  // The lock is taken on a sibling file, not on the state file itself. If it cannot be opened, the
  // call goes on without a lock.
  sim->lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (sim->lock_fd >= 0) {
    // flock is retried only when a signal interrupts it; any other error leaves the call unlocked.
    while (flock(sim->lock_fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  // The scenario's starting point is set first, so a missing or rejected state file leaves it in
  // place.
  sim->st.connected = sim->sc.connected;
  sim->st.connected_ssid = sim->sc.connected_ssid;
  sim->st.profiles = sim->sc.profiles;
  std::string text;
  if (ReadWhole(sim->state_path, &text)) ParseState(text, sim->scenario_id, &sim->st);
}

bool SaveState(Sim* sim) { return ReplaceFile(sim->state_path, SerializeState(sim->scenario_id, sim->st)); }

InterfaceInfo Interface(const Sim& sim) {
  InterfaceInfo info;
  info.name = sim.sc.iface;
  // A connected SSID that the scenario does not have is shown as disconnected.
  int i = sim.st.connected ? FindNetwork(sim.sc, sim.st.connected_ssid) : -1;
  if (i >= 0) {
    info.connected = true;
    info.network = sim.sc.networks[i];
    // The profile shown defaults to the network's name; the first stored profile for that SSID
    // replaces it.
    info.profile = info.network.name;
    for (const SimProfile& p : sim.st.profiles)
      if (p.ssid == info.network.name) {
        info.profile = p.name;
        break;
      }
  }
  return info;
}

// Whether the profile's kind of security is one the network takes: a
// WPA3-only network needs SAE, an 802.1X network needs the 802.1X profile.
bool SecurityFits(const Network& net, const SimProfile& p) {
  if (net.Open()) return true;
  if (net.Enterprise()) return p.enterprise;
  if (p.open || p.enterprise) return false;
  bool sae = p.auth == "WPA3SAE";
  // A WPA3-Personal network takes only SAE profiles. Any other protected network takes non-SAE
  // profiles, and takes SAE only when its auth contains WPA3. For example, a "WPA2-Personal"
  // network with a WPA3SAE profile gives sae = true and no WPA3 in the name, so the result is
  // false.
  return net.auth == "WPA3-Personal" ? sae : !sae || net.auth.find("WPA3") != std::string::npos;
}

// The server's certificate is one a system authority signed, for the name
// ServerName gives; the profile accepts it only when it checks it and the
// name is one of its server names or below one.
bool CertificateAccepted(const SimProfile& p, const std::string& server) {
  // Without validation or without server names, no certificate is accepted.
  if (!p.validate || p.serverNames.empty()) return false;
  const std::string& want = p.serverNames;
  // The match is on whole labels: with want "rede.local", "radius.rede.local" passes because a '.'
  // comes before the suffix, while "xrede.local" fails.
  return server == want ||
         (server.size() > want.size() && server.compare(server.size() - want.size(), want.size(), want) == 0 &&
          server[server.size() - want.size() - 1] == '.');
}

Answer Connect(Sim* sim, const std::string& name) {
  const SimProfile* p = FindProfile(sim->st.profiles, name);
  // A missing profile is reported before any configured NetworkManager failure.
  if (!p) return {NoProfileText(name, sim->sc.iface), "", 1};
  // NetworkManager's failure, answered as the NetworkManager backend does.
  if (!sim->sc.nmcli_failure.empty()) return NmConnectFailure(name, sim->sc.nmcli_failure);
  int i = FindNetwork(sim->sc, p->ssid);
  // A network that hides its name is found only by a profile that says so.
  if (i < 0 || (sim->sc.networks[i].hidden && !p->hidden)) return {OutOfRangeText(name), "", 1};
  const Network& net = sim->sc.networks[i];
  if (!SecurityFits(net, *p)) return {ConnectFailedText("o perfil n\xE3o usa a seguran\xE7" "a desta rede."), "", 1};
  if (net.Enterprise()) {
    const SimLogin& login = sim->sc.logins[i];
    // Checks run in the order method, certificate, credentials, so a bad certificate is reported
    // even when the password is also wrong.
    if (p->eap != 25 || p->inner != 26) return {ConnectFailedText("a rede n\xE3o aceitou o m\xE9todo EAP."), "", 1};
    if (!CertificateAccepted(*p, ServerName(login))) return {CertificateRefusedText(name), "", 1};
    if (p->user != login.user || p->password != login.password) return {LoginRefusedText(name), "", 1};
  } else if (!net.Open() && p->key != sim->sc.keys[i]) {
    return {WrongKeyText(name), "", 1};
  }
  sim->st.connected = true;
  sim->st.connected_ssid = net.name;
  // The connection lasts past this process only once the state is saved.
  if (!SaveState(sim)) return {ConnectFailedText("estado n\xE3o gravado."), "", 1};
  return {ConnectedText(), "", 0};
}

Answer AddProfile(Sim* sim, const std::string& path, const std::string& userdata) {
  WlanProfile wp;
  Answer refused;
  // RefuseProfile fills refused and returns true for a missing or corrupt file.
  if (RefuseProfile(ReadWlanProfile(path, &wp), &refused)) return refused;
  SimProfile p;
  p.name = wp.name;
  p.ssid = wp.ssid;
  p.open = wp.open;
  p.key = wp.key;
  p.auth = wp.auth;
  p.hidden = wp.hidden;
  p.enterprise = wp.enterprise;
  p.eap = wp.eap;
  p.inner = wp.inner;
  p.validate = wp.validate;
  p.serverNames = wp.serverNames;
  // The user data file is read only for 802.1X profiles. Without one, user and password stay
  // empty, and Connect will then refuse the login.
  if (wp.enterprise && !userdata.empty() &&
      RefuseProfile(ReadEapUserData(userdata, &p.user, &p.password), &refused))
    return refused;
  bool updated = false;
  // Every stored profile with the same name is replaced; the name is appended only when there is
  // none, and updated selects the wording of the answer.
  for (SimProfile& old : sim->st.profiles)
    if (old.name == p.name) {
      old = p;
      updated = true;
    }
  if (!updated) sim->st.profiles.push_back(p);
  if (!SaveState(sim)) return {ProfileFailedText("estado n\xE3o gravado."), "", 1};
  return {ProfileAddedText(p.name, sim->sc.iface, updated), "", 0};
}

// What the connected network reaches, in the words of "show connectivity".
std::string Connectivity(const Sim& sim) {
  int i = sim.st.connected ? FindNetwork(sim.sc, sim.st.connected_ssid) : -1;
  if (i < 0) return "nenhuma";
  const std::string& v = sim.sc.internet[i];
  // The scenario's values are mapped to the words "show connectivity" prints; any other value
  // reads as none.
  return v == "full" ? "internet" : v == "limited" ? "limitada" : v == "portal" ? "portal" : "nenhuma";
}

// The networks as listed: a hidden one shows its name once it is the
// connected one, as the radio has then learnt it.
std::vector<Network> Listed(const Sim& sim) {
  std::vector<Network> nets = sim.sc.networks;
  for (Network& n : nets)
    if (sim.st.connected && n.name == sim.st.connected_ssid) n.hidden = false;
  return nets;
}

// The connection in use is left alone: only the stored profile goes.
Answer DeleteProfile(Sim* sim, const std::string& name) {
  std::vector<SimProfile>& list = sim->st.profiles;
  size_t before = list.size();
  // Every profile with that name is removed; the size comparison tells whether there was any.
  std::erase_if(list, [&](const SimProfile& p) { return p.name == name; });
  if (list.size() == before) return {ProfileNotFoundText(name), "", 1};
  if (!SaveState(sim)) return {DeleteFailedText("estado n\xE3o gravado."), "", 1};
  return {ProfileDeletedText(name, sim->sc.iface), "", 0};
}
}  // namespace

std::string DefaultSimStatePath() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // XDG_STATE_HOME is used only when it is an absolute path; otherwise HOME is used, or /tmp when
  // HOME is unset or empty.
  if (xdg && *xdg == '/') return std::string(xdg) + "/zelnar/wifi-sim.state";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/zelnar/wifi-sim.state";
}

Answer RunSim(const std::string& scenario_path, const std::vector<std::string>& args) {
  Sim sim;
  std::string error;
  // A scenario error comes with status 2 and its text in the second field, unlike the status 1 of
  // command refusals.
  if (!LoadScenario(scenario_path, &sim, &error)) return {"", "netsh: " + error + "\r\n", 2};
  Command cmd = ParseCommand(args);
  if (cmd.kind == CommandKind::kUnknown) return {"", UnknownCommandText(cmd.words), 1};
  // The delays come before OpenState, so a slow simulated call holds no lock while waiting.
  SleepMs(sim.sc.delay_ms);
  // An association takes its time before connect answers, outside the lock.
  if (cmd.kind == CommandKind::kConnect) SleepMs(sim.sc.associate_ms);
  if (cmd.kind == CommandKind::kShowConnectivity) SleepMs(sim.sc.probe_ms);
  // A silent scenario answers nothing, and only after the delays.
  if (sim.sc.silent) return {};
  // These failures are answered before the state is read, so they never take the lock.
  if (sim.sc.failure == SimFailure::kServiceStopped) return {ServiceStoppedText(), "", 1};
  if (sim.sc.failure == SimFailure::kNoInterface) return {NoInterfaceText(), "", 1};
  // These are the commands that call SaveState, so they need the exclusive lock.
  bool changes = cmd.kind == CommandKind::kConnect || cmd.kind == CommandKind::kDisconnect ||
                 cmd.kind == CommandKind::kAddProfile || cmd.kind == CommandKind::kDeleteProfile ||
                 cmd.kind == CommandKind::kEnableInterface;
  OpenState(&sim, changes);
  // With the radio off the interface and its profiles are still there.
  if (sim.sc.failure == SimFailure::kRadioOff && !sim.st.radio_on && NeedsRadio(cmd)) return {RadioOffText(), "", 1};
  switch (cmd.kind) {
    case CommandKind::kShowInterfaces:
      return {InterfacesText(Interface(sim)), "", 0};
    case CommandKind::kShowNetworks:
      return {NetworksText(sim.sc.iface, Listed(sim), cmd.bssid), "", 0};
    case CommandKind::kShowConnectivity:
      return {ConnectivityText(Connectivity(sim)), "", 0};
    case CommandKind::kShowProfiles: {
      std::vector<std::string> names;
      for (const SimProfile& p : sim.st.profiles) names.push_back(p.name);
      return {ProfilesText(sim.sc.iface, names), "", 0};
    }
    case CommandKind::kConnect:
      if (!cmd.named) return {MissingNameText("connect"), "", 1};
      return Connect(&sim, cmd.name);  // the empty name is the hidden network's
    case CommandKind::kDisconnect:
      // Disconnect succeeds even when nothing was connected.
      sim.st.connected = false;
      sim.st.connected_ssid.clear();
      if (!SaveState(&sim)) return {ConnectFailedText("estado n\xE3o gravado."), "", 1};
      return {DisconnectedText(sim.sc.iface), "", 0};
    case CommandKind::kAddProfile:
      return AddProfile(&sim, cmd.filename, cmd.userdata);
    case CommandKind::kDeleteProfile:
      if (!cmd.named) return {MissingNameText("delete profile"), "", 1};
      return DeleteProfile(&sim, cmd.name);
    case CommandKind::kScan:
      return {};  // every command reads the scenario again
    case CommandKind::kEnableInterface:
      // The name must equal the scenario's interface exactly. radio_on is saved, so later runs
      // pass the radio check.
      if (cmd.name != sim.sc.iface) return {EnableFailedText("n\xE3o h\xE1 interface sem fio com esse nome."), "", 1};
      sim.st.radio_on = true;
      if (!SaveState(&sim)) return {EnableFailedText("estado n\xE3o gravado."), "", 1};
      return {};
    case CommandKind::kUnknown:
      break;
  }
  return {};
}
