/*
 * Runs nmcli through RunProgram in a fixed untranslated locale and turns its terse output into
 * device, access point and connection records. The list queries ask for a fixed field list with -t
 * -f, and TerseLines splits the output into rows, dropping any row with fewer fields than asked so
 * the fixed indexes read from it stay in range. Commands that change something hand back the
 * RunResult unread, for the caller to judge its status, timeout and text. Nothing is kept between
 * calls.
 */
#include "tools/netsh/nmcli.h"

#include <cctype>
#include <cstdlib>

namespace {
// A terse line: fields split at ':' with "\:" and "\\" escaped.
std::vector<std::string> SplitTerse(const std::string& line) {
  // Starts with one empty field, so a line with no ':' gives a single field and a trailing ':'
  // gives an empty last field.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    // A backslash takes the next character as it stands, so "a\:b:c" gives "a:b" and "c"; a
    // backslash at the very end is kept as a plain character.
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (line[i] == ':') {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

std::vector<std::vector<std::string>> TerseLines(const std::string& out, size_t min_fields) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  // The last line is read even without a line end; pos then passes out.size() and ends the loop.
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    std::vector<std::string> f = SplitTerse(line);
    if (f.size() >= min_fields) rows.push_back(f);
  }
  return rows;
}

// Text that is not a number gives 0, with no error.
int ToInt(const std::string& s) { return std::atoi(s.c_str()); }
}  // namespace

RunResult Nmcli(const std::vector<std::string>& args, const std::string& input, int timeoutMs) {
  std::vector<std::string> argv = {"nmcli"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Untranslated values and UTF-8 names whatever the user's locale; gettext
  // reads LANGUAGE before LC_ALL unless it is empty.
  return RunProgram(argv, input, {"LC_ALL=C.UTF-8", "LANGUAGE="}, timeoutMs);
}

bool NmWifiDevices(std::vector<NmDevice>* wifi) {
  RunResult r = Nmcli({"-t", "-f", "DEVICE,TYPE,STATE,CONNECTION", "device"});
  // Appends to WIFI without clearing it; on false nothing was appended.
  if (!r.started || r.status != 0) return false;
  for (const auto& f : TerseLines(r.out, 4))
    if (f[1] == "wifi") wifi->push_back({f[0], f[2], f[3]});
  return true;
}

std::vector<NmAp> NmAccessPoints(const std::string& device) {
  // SSID-HEX carries the exact SSID bytes, whatever ':' or non-UTF-8 bytes they hold, and
  // "--rescan no" lists what is already known without starting a scan.
  std::vector<std::string> args = {"-t", "-f", "ACTIVE,SSID-HEX,BSSID,MODE,CHAN,SIGNAL,SECURITY",
                                   "device", "wifi", "list", "--rescan", "no"};
  if (!device.empty()) {
    args.push_back("ifname");
    args.push_back(device);
  }
  RunResult r = Nmcli(args);
  std::vector<NmAp> aps;
  if (!r.started || r.status != 0) return aps;
  for (const auto& f : TerseLines(r.out, 7)) {
    NmAp ap;
    ap.active = f[0] == "yes";
    std::string hex = f[1];
    // The prefix is optional; an SSID that FromHex cannot decode drops that access point.
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0) hex = hex.substr(2);
    if (!FromHex(hex, &ap.ssid)) continue;
    ap.bssid = f[2];
    // Lower case so the same BSSID compares equal however nmcli printed it.
    for (char& c : ap.bssid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ap.mode = f[3];
    ap.channel = ToInt(f[4]);
    ap.signal = ToInt(f[5]);
    ap.security = f[6];
    aps.push_back(ap);
  }
  return aps;
}

std::vector<NmConnection> NmWifiConnections() {
  RunResult r = Nmcli({"-t", "-f", "NAME,UUID,TYPE", "connection", "show"});
  std::vector<NmConnection> list;
  if (!r.started || r.status != 0) return list;
  for (const auto& f : TerseLines(r.out, 3))
    if (f[2] == "802-11-wireless" || f[2] == "wifi") list.push_back({f[0], f[1], f[2]});
  return list;
}

RunResult NmConnectionUp(const std::string& uuid, const std::string& device) {
  // The -w wait of kNmConnectWaitSeconds stays inside the run's own kNmcliTimeoutMs limit.
  return Nmcli({"-w", std::to_string(kNmConnectWaitSeconds), "connection", "up", "uuid", uuid, "ifname", device});
}

RunResult NmConnectionDelete(const std::string& uuid) { return Nmcli({"connection", "delete", "uuid", uuid}); }

RunResult NmConnectionAdd(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"connection", "add"};
  all.insert(all.end(), args.begin(), args.end());
  return Nmcli(all);
}

RunResult NmConnectionEdit(const std::string& uuid, const std::string& script) {
  RunResult r = Nmcli({"connection", "edit", "uuid", uuid}, script);
  // The editor writes its errors among its other output.
  size_t at = r.out.find("Error:");
  // Only the text from the first "Error:" on becomes err, so Reason reads the editor's error
  // rather than its whole session; with no error, err stays as the process wrote it.
  if (at != std::string::npos) r.err = r.out.substr(at);
  return r;
}

bool NmEditSaved(const RunResult& r) { return r.out.find("successfully updated") != std::string::npos; }

bool NmKeyFitsEditor(const std::string& key) {
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7F) return false;
  return !key.empty() && key.front() != ' ' && key.back() != ' ';
}

RunResult NmDeviceDisconnect(const std::string& device) { return Nmcli({"device", "disconnect", device}); }

std::string NmConnectivity(bool check, int timeoutMs) {
  std::vector<std::string> args = {"networking", "connectivity"};
  if (check) args.push_back("check");
  RunResult r = Nmcli(args, "", timeoutMs);
  // Empty on failure or timeout, which Connectivity shows as unknown.
  if (!r.started || r.timed_out || r.status != 0) return "";
  return r.out.substr(0, r.out.find('\n'));
}

std::string NmConnectionSetting(const std::string& uuid, const std::string& property) {
  // With -g nmcli prints the value alone; only its first line is kept.
  RunResult r = Nmcli({"-g", property, "connection", "show", "uuid", uuid});
  if (!r.started || r.status != 0) return "";
  return r.out.substr(0, r.out.find('\n'));
}

RunResult NmRescan(const std::string& device) {
  // "--rescan yes" makes nmcli scan before listing; Rescan reads only the status, not the list.
  return Nmcli({"-t", "-f", "SSID", "device", "wifi", "list", "--rescan", "yes", "ifname", device});
}

RunResult NmRadioWifiOn() { return Nmcli({"radio", "wifi", "on"}); }
