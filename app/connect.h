// Connecting to, and disconnecting from, the chosen network.
#pragma once
#include <string>
#include <string_view>

void ConnectNetwork(std::string_view rawName);
// Asks the key (none for an open network), writes the profile and hands it
// to netsh; false when the user withdrew or the profile could not be written.
bool AddProfile(std::string_view rawName);

// Delete on a network: asks, and forgets the saved profile of the network
// (disconnecting first when it is the connected one). True when netsh
// changed something, so that the list is read again; *said is the last
// sentence printed and said.
bool ForgetNetwork(std::string_view rawName, std::string* said);
// The radio is off: asks whether to switch it on and does; true when it was
// switched on.
bool SwitchRadioOn();

// The 29 lines of the WLAN profile (fewer for an open network), CR LF ended.
std::string ProfileText(std::string_view rawName, std::string_view key, bool open);
// Where the last profile was written.
const std::string& ProfilePath();
// Forgets which networks' saved keys were refused in this run (for tests).
void ResetConnectState();
