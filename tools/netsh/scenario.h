// The simulated radio: a scenario file (format in README.md) read into the
// networks in range, the starting connection and profiles, and the switches
// that make the tool slow, silent or failing.
#pragma once
#include <string>
#include <vector>

#include "tools/netsh/wlan.h"

struct SimProfile {
  std::string name;
  std::string ssid;
  bool open = false;
  std::string key;
  std::string auth;         // the profile's authentication value; empty: as the network's
  bool hidden = false;      // non-broadcast: joins a network that hides its name
  bool enterprise = false;  // 802.1X with user and password
  std::string user, password;
  int eap = 0, inner = 0;   // EAP types (25 PEAP, 26 MSCHAPv2)
  bool validate = false;    // the server's certificate is checked
  std::string serverNames;
};

// The one login an 802.1X network accepts.
struct SimLogin {
  std::string user;
  std::string password;
};

enum class SimFailure { kNone, kServiceStopped, kNoInterface, kRadioOff };

struct Scenario {
  std::string iface = "Wi-Fi";
  std::vector<Network> networks;
  std::vector<std::string> keys;  // passphrase of networks[i]; empty when open
  std::vector<SimLogin> logins;   // login of networks[i] when it is 802.1X
  std::vector<std::string> internet;  // connectivity of networks[i]: full, limited, portal, none
  int probe_ms = 0;               // show connectivity answers this much later
  bool connected = false;
  std::string connected_ssid;
  std::vector<SimProfile> profiles;
  int delay_ms = 0;
  int associate_ms = 0;  // connect answers this much later again
  bool silent = false;
  SimFailure failure = SimFailure::kNone;
  std::string nmcli_failure;  // "fail nmcli WORDS": connect fails as NetworkManager says WORDS
};

// The realm of an 802.1X user name: what follows its last "@"; empty without one.
std::string Realm(const std::string& user);
// The name on the certificate of an 802.1X network's server: its login's realm.
std::string ServerName(const SimLogin& login);

// Parses scenario text; false with a message naming the line on a fault.
bool ParseScenario(const std::string& text, Scenario* out, std::string* error);
// The demo scenario built into the tool ("sim:" with no path).
const std::string& EmbeddedDemoScenario();
