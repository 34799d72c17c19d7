// The NetworkManager backend: what each wlan command means in NetworkManager
// (security words, grouping access points into networks, the lock and note
// between two runs), through the nmcli client of nmcli.h.
#pragma once
#include <string>
#include <vector>

#include "tools/netsh/wlan.h"

// args: every word after the program's name.
Answer RunNm(const std::vector<std::string>& args);
