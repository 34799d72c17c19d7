// The network scan: what netsh reports, turned into the menu and the list of
// raw network names.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Fills the menu from netsh's answers; when netsh says there is no wireless
// service or adapter, says so instead and opens no menu.
void ScanNetworks();
// ScanNetworks after asking the radio to look again (F5): the networks
// listed are the ones in range now, not the ones last seen.
void RescanNetworks();
// Opens the menu again with the networks of the last scan.
void ShowNetworkMenu();
// Whether the last scan found no wireless service or adapter to ask.
bool WirelessUnavailable();

// Why the last scan listed nothing. The service and the adapter are said by
// the scan; the rest are said by the caller, who lets the user act.
enum class EmptyScan {
  kListed,      // there are networks
  kUnavailable, // no wireless service or adapter (said)
  kRadioOff,    // the radio is switched off
  kNoAnswer,    // netsh did not answer in time, or answered nothing
  kNone,        // netsh answered: no network in range
  kUnreadable,  // netsh answered something that is not its list
};
EmptyScan LastScan();
// The message code that says why the scan is empty and how to go on (F5, ESC).
const char* EmptyScanMessage(EmptyScan why);
// The interface name netsh showed in the last scan ("Wi-Fi" when none).
std::string InterfaceName();
// One raw name per network (the name with the CR LF that ended its line).
const std::vector<std::string>& NetworkList();
// The whole output of "netsh wlan show interfaces" of the last scan.
const std::string& InterfacesText();
// The kind of security a network asks for, from its authentication and
// cipher lines: none, a key (WPA/WPA2-Personal), a key for SAE
// (WPA3-Personal), a user and password (802.1X, WPA2/WPA3-Enterprise), or a
// kind the program cannot join (WEP, shared key, anything unknown).
enum class Security { kOpen, kKey, kSae, kEnterprise, kUnsupported };
Security SecurityOf(std::string_view authentication, std::string_view cipher);
// The security the last scan showed for the network; a raw name the scan did
// not give asks for a key.
Security NetworkSecurity(std::string_view rawName);

// Whether the connection in use reaches the internet, as netsh's "show
// connectivity" says within 3 s; unknown when it says nothing in time.
// check: a new check (after a connect), else the last one's result (a list).
enum class Internet { kUnknown, kFull, kLimited, kPortal, kNone };
Internet CheckInternet(bool check);
// The network's own name for a raw name of the last scan: from the tenth
// network on the raw name begins with a blank of netsh's label layout, which
// is not part of the name. A raw name the scan did not give loses its last
// two characters (its CR LF).
std::string NetworkName(std::string_view rawName);

// The menu texts and raw names the scan makes of the two netsh answers.
struct ScanResult {
  std::vector<std::string> items;
  std::vector<std::string> rawNames;
  std::vector<std::string> names;  // each network's own name, no CR LF
  std::vector<Security> security;
};
// internet: what the connected network reaches, said in its item.
ScanResult ParseNetworks(const std::string& interfacesText, const std::string& networksText,
                         Internet internet = Internet::kUnknown);
// The connectivity in the words of "netsh wlan show connectivity".
Internet ParseConnectivity(std::string_view text);
