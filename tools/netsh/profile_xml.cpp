#include "tools/netsh/profile_xml.h"

#include <pugixml.hpp>
#include <sys/stat.h>

#include "platform/paths.h"
#include "tools/netsh/wlan.h"
#include "tools/netsh/util.h"

namespace {
// Names come as the program writes them (Latin-1 bytes); a file written as
// UTF-8 by something else is read as UTF-8.
std::string NameText(const pugi::xml_node& node) {
  return TrimLineEnd(Latin1FromFileText(node.text().get()));
}

// The EAP parts come from several schemas, written with prefixes or with
// default namespaces: a child is found by its local name.
pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_node c : node.children()) {
    std::string_view n = c.name();
    size_t colon = n.find(':');
    if ((colon == std::string_view::npos ? n : n.substr(colon + 1)) == local) return c;
  }
  return {};
}

// The first element of that local name at any depth below node.
pugi::xml_node Find(const pugi::xml_node& node, const char* local) {
  return node.find_node([local](const pugi::xml_node& n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == local;
  });
}

bool LoadFile(const std::string& given, pugi::xml_document* doc, ProfileRead* result) {
  // The program may name the file the Windows way (C:\...\zelnar.xml).
  struct stat st;
  std::string path = given;
  if (stat(path.c_str(), &st) != 0) path = ResolvePath(given);
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *result = ProfileRead::kMissing;
    return false;
  }
  // Keep blanks-only key material; line ends become LF and are trimmed.
  if (!doc->load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)) {
    *result = ProfileRead::kCorrupt;
    return false;
  }
  return true;
}
}  // namespace

ProfileRead ReadWlanProfile(const std::string& given, WlanProfile* out) {
  pugi::xml_document doc;
  ProfileRead failed;
  if (!LoadFile(given, &doc, &failed)) return failed;
  pugi::xml_node root = doc.child("WLANProfile");
  if (!root) return ProfileRead::kCorrupt;
  pugi::xml_node ssid = root.child("SSIDConfig").child("SSID");
  if (!ssid) return ProfileRead::kCorrupt;
  WlanProfile p;
  std::string hex = ssid.child("hex").text().get();
  if (!hex.empty()) {
    if (!FromHex(hex, &p.ssid)) return ProfileRead::kCorrupt;
  } else {
    p.ssid = NameText(ssid.child("name"));
  }
  p.name = NameText(root.child("name"));
  if (p.name.empty()) p.name = p.ssid;
  p.hidden = std::string_view(root.child("SSIDConfig").child("nonBroadcast").text().get()) == "true";
  pugi::xml_node security = root.child("MSM").child("security");
  p.auth = security.child("authEncryption").child("authentication").text().get();
  p.open = p.auth.empty() || p.auth == "open";
  p.enterprise = std::string_view(security.child("authEncryption").child("useOneX").text().get()) == "true";
  if (p.enterprise) {
    // OneX > EAPConfig > EapHostConfig > Config > Eap (outer) > EapType > ... > Eap (inner).
    pugi::xml_node outer = Find(Child(security.child("OneX"), "EAPConfig"), "Eap");
    pugi::xml_node method = Child(outer, "EapType");
    p.eap = Child(outer, "Type").text().as_int();
    p.inner = Child(Child(method, "Eap"), "Type").text().as_int();
    pugi::xml_node server = Child(method, "ServerValidation");
    p.serverNames = Child(server, "ServerNames").text().get();
    p.validate = std::string_view(Find(method, "PerformServerValidation").text().get()) == "true";
  } else if (!p.open) {
    p.key = Latin1FromFileText(security.child("sharedKey").child("keyMaterial").text().get());
  }
  *out = p;
  return ProfileRead::kOk;
}

ProfileRead ReadEapUserData(const std::string& path, std::string* user, std::string* password) {
  pugi::xml_document doc;
  ProfileRead failed;
  if (!LoadFile(path, &doc, &failed)) return failed;
  pugi::xml_node root = Child(doc, "EapHostUserCredentials");
  pugi::xml_node name = Find(root, "Username");
  if (!root || !name) return ProfileRead::kCorrupt;
  *user = Latin1FromFileText(name.text().get());
  *password = Latin1FromFileText(Find(root, "Password").text().get());
  return ProfileRead::kOk;
}

bool RefuseProfile(ProfileRead read, Answer* answer) {
  if (read == ProfileRead::kOk) return false;
  *answer = {read == ProfileRead::kMissing ? ProfileFileMissingText() : ProfileCorruptText(), "", 1};
  return true;
}
