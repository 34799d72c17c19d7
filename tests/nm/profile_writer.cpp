// Prints the profile file the program writes, for tests/nm/nm_test.py:
//   profile_writer KIND NAME SECRET USER PASSWORD REALM
// KIND psk, sae, hidden (a key network that hides its name), eap (802.1X),
// or user (the 802.1X credentials file of USER and PASSWORD). Bytes as given.
#include <cstdio>
#include <string>

#include "app/connect.h"

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const std::string kind = argv[1];
  std::string text;
  if (kind == "user") {
    text = EapUserDataText(argv[4], argv[5]);
  } else {
    ProfileSettings s;
    s.name = argv[2];
    s.key = argv[3];
    s.realm = argv[6];
    s.hidden = kind == "hidden";
    s.security = kind == "eap" ? Security::kEnterprise : kind == "sae" ? Security::kSae : Security::kKey;
    text = ProfileText(s);
  }
  fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
