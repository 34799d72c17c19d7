// Connecting to, and disconnecting from, the chosen network.
#pragma once
#include <string>
#include <string_view>

#include "app/networks.h"

void ConnectNetwork(std::string_view rawName);
// Delete on a network: asks, and forgets the saved profile of the network
// (disconnecting first when it is the connected one). True when netsh
// changed something, so that the list is read again; *said is the last
// sentence printed and said.
bool ForgetNetwork(std::string_view rawName, std::string* said);
// The radio is off: asks whether to switch it on and does; true when it was
// switched on.
bool SwitchRadioOn();

// What a profile file says of its network.
struct ProfileSettings {
  std::string name;  // the network's own name, no line end
  Security security = Security::kKey;
  std::string key;   // the pre-shared key (kKey, kSae)
  bool hidden = false;  // the network does not broadcast its name
  std::string realm;    // 802.1X: the name the server's certificate must carry, or one below it
};
// The WLAN profile, CR LF ended: the 29 lines of a WPA2-Personal network;
// an open network has no key lines; a hidden one says so after its SSID; an
// 802.1X network (PEAP with MSCHAPv2 inside) has the EAP configuration with
// the server's certificate checked against the system's authorities and the
// realm, instead of the key.
std::string ProfileText(const ProfileSettings& settings);

std::string ProfileText(std::string_view rawName, std::string_view key, bool open);
// The 802.1X user's credentials for netsh's "eapuserdata=" file.
std::string EapUserDataText(std::string_view user, std::string_view password);
// Where the last profile was written.
const std::string& ProfilePath();
// Forgets which networks' saved keys were refused in this run (for tests).
void ResetConnectState();
