// The nmcli client: runs NetworkManager's command-line tool with untranslated
// answers and reads its terse lines. It knows nothing of netsh.
#pragma once
#include <string>
#include <vector>

#include "tools/netsh/util.h"

struct NmDevice {
  std::string name;
  std::string state;       // "connected", "disconnected", "unavailable", ...
  std::string connection;  // the active connection's name, UTF-8
};

// One access point as nmcli lists it; ssid holds the exact bytes.
struct NmAp {
  std::string ssid;
  std::string bssid;  // lower case
  std::string mode;
  int channel = 0;
  int signal = 0;
  std::string security;  // nmcli's words: "WPA2 WPA3", "WEP", "802.1X", ""
  bool active = false;
};

struct NmConnection {
  std::string name;  // UTF-8, as NetworkManager keeps it
  std::string uuid;
  std::string type;
};

// How long one nmcli run may take before it is ended, and how long a
// connection is waited for within it.
constexpr int kNmcliTimeoutMs = 25000;
constexpr int kNmConnectWaitSeconds = 20;

// Runs nmcli with ARGS (no shell), INPUT on its standard input, ended after
// timeoutMs.
RunResult Nmcli(const std::vector<std::string>& args, const std::string& input = "",
                int timeoutMs = kNmcliTimeoutMs);

// The Wi-Fi devices; false when nmcli could not list them (no NetworkManager).
bool NmWifiDevices(std::vector<NmDevice>* wifi);
// The access points DEVICE (empty: every device) sees, strongest first.
std::vector<NmAp> NmAccessPoints(const std::string& device);
// The saved Wi-Fi connections.
std::vector<NmConnection> NmWifiConnections();

RunResult NmConnectionUp(const std::string& uuid, const std::string& device);
RunResult NmConnectionDelete(const std::string& uuid);
// ARGS: the settings after "connection add".
RunResult NmConnectionAdd(const std::vector<std::string>& args);
// Runs nmcli's editor on the connection with SCRIPT as its commands; the
// editor ends with status 0 whatever happened, so it says whether it saved.
RunResult NmConnectionEdit(const std::string& uuid, const std::string& script);
bool NmEditSaved(const RunResult& r);
// A key the editor would read otherwise than typed: a line end would start
// another editor command, and blanks at either end are dropped.
bool NmKeyFitsEditor(const std::string& key);
RunResult NmDeviceDisconnect(const std::string& device);

// NetworkManager's connectivity: "full", "limited", "portal", "none" or
// "unknown"; check: a new check rather than the last one's result; empty
// when it gave none within timeoutMs (or offers none).
std::string NmConnectivity(bool check, int timeoutMs);
// One property of a saved connection ("802-11-wireless-security.key-mgmt"),
// as nmcli prints it alone; empty when it has none.
std::string NmConnectionSetting(const std::string& uuid, const std::string& property);
// A new scan of DEVICE, waited for until it has ended.
RunResult NmRescan(const std::string& device);
// The Wi-Fi radio switched on (off by airplane mode or a switch of software).
RunResult NmRadioWifiOn();
