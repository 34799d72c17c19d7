// Reads a WLAN profile file (the XML the program hands to "add profile").
#pragma once
#include <string>

struct WlanProfile {
  std::string name;  // the profile's name, line end trimmed
  std::string ssid;  // exact bytes: from <hex>, else from the SSID's <name>; empty for a hidden network
  bool open = false; // authentication "open"; otherwise a passphrase network
  std::string key;   // keyMaterial
  std::string auth;  // the authentication value as written (WPA2PSK, WPA3SAE, WPA2, WPA3ENT, ...)
  bool hidden = false;      // nonBroadcast: the network does not show its name
  bool enterprise = false;  // useOneX: 802.1X with the EAP settings below
  int eap = 0;              // outer EAP type (25 PEAP)
  int inner = 0;            // inner EAP type (26 MSCHAPv2)
  bool validate = false;    // the server's certificate is checked
  std::string serverNames;  // the names the server's certificate may carry (a domain and its subdomains)
};

enum class ProfileRead { kOk, kMissing, kCorrupt };

ProfileRead ReadWlanProfile(const std::string& path, WlanProfile* out);

// The user name and password of an 802.1X credentials file (EAP user data).
ProfileRead ReadEapUserData(const std::string& path, std::string* user, std::string* password);

struct Answer;
// netsh's answer to a profile file it cannot use; false when the file was read.
bool RefuseProfile(ProfileRead read, Answer* answer);
