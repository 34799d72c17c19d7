// NetworkManager's failures, as nmcli words them (untranslated), told in
// Portuguese a user can act on: one table for every command, and for the
// simulated radio's "fail nmcli" that plays them.
#pragma once
#include <string>

#include "tools/netsh/wlan.h"

enum class NmFailure {
  kOther,
  kWrongKey,  // netsh's own wrong-key answer
  kNotFound,  // netsh's own out-of-range answer
  kSupplicant,  // the supplicant gave up: on 802.1X, the server's certificate refused
};

// The Portuguese reason for nmcli's words (its error stream or output); a
// failure the table does not know keeps nmcli's first line after a
// Portuguese sentence. *kind, when given, tells the kinds netsh words itself.
std::string NmReason(const std::string& words, NmFailure* kind = nullptr);
// What connect to NAME answers when NetworkManager failed with these words;
// eap: an 802.1X connection, whose refusals are the login's (secrets asked
// again) or the server certificate's (the supplicant gave up).
Answer NmConnectFailure(const std::string& name, const std::string& words, bool eap = false);
