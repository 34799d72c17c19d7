/*
 * Turns the words of a command line into a Command. It first rebuilds the typed line for error
 * text. It then matches either "interface set interface" or a "wlan" verb and object, with
 * keywords compared in any letter case, and reads only the key=value words that command takes.
 * Lines it does not recognise, or that lack a required option, keep the kind kUnknown.
 */
#include "tools/netsh/commands.h"

#include "tools/netsh/wlan.h"

namespace {
std::string Lower(std::string s) {
  // Only ASCII A–Z are folded; other bytes pass through unchanged.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "key=value" with the key in any case; false when the word is not one.
bool Param(const std::string& word, const std::string& key, std::string* value) {
  // The word must be longer than the key, so "name=" matches with an empty value. For example,
  // "Name=Home" with key "name" gives "Home".
  if (word.size() <= key.size() || Lower(word.substr(0, key.size() + 1)) != key + "=") return false;
  *value = word.substr(key.size() + 1);
  return true;
}
}  // namespace

Command ParseCommand(const std::vector<std::string>& args) {
  Command c;
  // The words are joined with single spaces, so the original spacing between them is not kept.
  for (const std::string& a : args) c.words += (c.words.empty() ? "" : " ") + TrimLineEnd(a);
  std::string value;
  if (args.size() >= 5 && Lower(args[0]) == "interface" && Lower(args[1]) == "set" && Lower(args[2]) == "interface") {
    bool enabled = false;
    for (size_t i = 3; i < args.size(); ++i) {
      if (Param(args[i], "name", &value)) {
        c.name = TrimLineEnd(value);
        c.named = true;
      } else if (Param(args[i], "admin", &value)) {
        enabled = Lower(TrimLineEnd(value)) == "enabled";
      }
    }
    // Both parts are needed. A name without admin=enabled still fills c.name but leaves the kind
    // unknown, and a later admin= word overrides an earlier one.
    if (c.named && enabled) c.kind = CommandKind::kEnableInterface;
    return c;
  }
  if (args.size() < 2 || Lower(args[0]) != "wlan") return c;
  std::string verb = Lower(args[1]);
  std::string what = args.size() > 2 ? Lower(args[2]) : "";
  if (verb == "show" && what == "interfaces") {
    c.kind = CommandKind::kShowInterfaces;
  } else if (verb == "show" && what == "networks") {
    c.kind = CommandKind::kShowNetworks;
    for (size_t i = 3; i < args.size(); ++i)
      if (Param(args[i], "mode", &value) && Lower(value) == "bssid") c.bssid = true;
  } else if (verb == "show" && what == "profiles") {
    c.kind = CommandKind::kShowProfiles;
  } else if (verb == "show" && what == "connectivity") {
    c.kind = CommandKind::kShowConnectivity;
    for (size_t i = 3; i < args.size(); ++i)
      if (Param(args[i], "check", &value) && Lower(value) == "yes") c.check = true;
  } else if (verb == "connect") {
    c.kind = CommandKind::kConnect;
    // This is an alias of c.named, so the loop stops at the first word that supplies a name.
    bool& have = c.named;
    for (size_t i = 2; i < args.size() && !have; ++i) {
      if (Param(args[i], "name", &value)) {
        c.name = TrimLineEnd(value);
        have = true;
      } else if (!Param(args[i], "ssid", &value) && !Param(args[i], "interface", &value)) {
        // The program hands the name as a plain word of its own.
        c.name = TrimLineEnd(args[i]);
        have = true;
      }
    }
  } else if (verb == "scan" && args.size() == 2) {
    c.kind = CommandKind::kScan;
  } else if (verb == "disconnect") {
    c.kind = CommandKind::kDisconnect;
  } else if (verb == "add" && what == "profile") {
    for (size_t i = 3; i < args.size(); ++i) {
      std::string* file = Param(args[i], "filename", &value) ? &c.filename
                          : Param(args[i], "eapuserdata", &value) ? &c.userdata
                                                                  : nullptr;
      if (!file) continue;
      value = TrimLineEnd(value);
      // One pair of surrounding quotes is removed, so "\"my file.xml\"" becomes my file.xml.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      *file = value;
    }
    // A later filename= or eapuserdata= overwrites an earlier one. Without a non-empty filename,
    // the command stays unknown.
    if (!c.filename.empty()) c.kind = CommandKind::kAddProfile;
  } else if (verb == "delete" && what == "profile") {
    c.kind = CommandKind::kDeleteProfile;
    // Only name= names the profile: a plain word is not taken, as netsh does not.
    for (size_t i = 3; i < args.size(); ++i)
      if (Param(args[i], "name", &value)) {
        c.name = TrimLineEnd(value);
        c.named = true;
        break;
      }
  }
  return c;
}
