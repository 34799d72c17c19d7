// build/netsh over NetworkManager, with a fake nmcli first on PATH that
// replays recorded answers (tests/data/nmcli) and records every call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/netsh_child.h"
#include "tests/support/testenv.h"

namespace fs = std::filesystem;

namespace {
using Call = std::vector<std::string>;

// UUIDs the recorded connections answer gives the saved profiles "Caf\xE9 Central",
// "[U+6C60][U+888B] Caf\xE9" and "Rede:Dois", as the expected up and delete calls below show; the
// program must pass these, never the names, to nmcli.
const std::string kUuidCafe = "5b0c2a3e-7f41-4c55-9a1e-0d3b2c4f6a10";
const std::string kUuidIkebukuro = "7d2e4f60-1a3b-4c5d-8e9f-a0b1c2d3e4f5";
const std::string kUuidDois = "3f9a8b7c-6d5e-4f30-a1b2-c3d4e5f60718";
// Expected whole output both when nmcli cannot be found on PATH and when nmcli reports that
// NetworkManager is not running, so one constant serves both cases.
const std::string kStopped =
    "O Servi\xE7o de Configura\xE7\xE3o Autom\xE1tica de Rede Sem Fio (wlansvc) n\xE3o est\xE1 em "
    "execu\xE7\xE3o.\r\n";

// Success messages carry this Latin-1 word; failure tests check for its absence rather than
// matching every failure text exactly.
bool HasSuccessWord(const std::string& s) { return s.find("\xEAxito") != std::string::npos; }

// Sandbox for one test: a private temp tree holding the fake nmcli, its recorded answers and its
// call log, plus helpers to change answers and read back the calls.
class FakeNm {
 public:
  // Builds bin/, data/ and run/ under the temp dir, then copies every file of the recorded set;
  // the file named nmcli goes to bin/ (it becomes the command), all others to data/ as answers.
  FakeNm() {
    std::string src = std::string(ZELNAR_SOURCE_DIR) + "/tests/data/nmcli";
    fs::create_directories(dir_.path() + "/bin");
    fs::create_directories(dir_.path() + "/data");
    fs::create_directories(dir_.path() + "/run");
    for (const auto& e : fs::directory_iterator(src)) {
      std::string name = e.path().filename().string();
      fs::copy_file(e.path(), dir_.path() + (name == "nmcli" ? "/bin/" : "/data/") + name);
    }
  }
  // Runs the program with bin/ first on PATH so the fake nmcli is found before any real one; the
  // log and data paths tell the fake where to record and replay, and XDG_RUNTIME_DIR points at the
  // private run/ dir. backend "" is used to test the default backend choice.
  NetshResult Run(const std::vector<std::string>& args, const std::string& backend = "nm") const {
    return RunNetsh(args, {"ZELNAR_WIFI=" + backend, "PATH=" + dir_.path() + "/bin:/usr/bin:/bin",
                           "FAKE_NMCLI_LOG=" + Log(), "FAKE_NMCLI_DATA=" + dir_.path() + "/data",
                           "XDG_RUNTIME_DIR=" + dir_.path() + "/run"});
  }
  std::string Out(const std::vector<std::string>& args) const { return Run(args).out; }
  // Replaces a recorded answer (NAME.out, NAME.err or NAME.rc).
  void Answer(const std::string& file, const std::string& text) const { dir_.Write("data/" + file, text); }
  // Removing an answer file, not emptying it, is how a test makes the fake give no output for that
  // call.
  void Forget(const std::string& file) const { fs::remove(dir_.path() + "/data/" + file); }
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  // The fake records here what was fed on stdin to the connection edit call; the add-profile tests
  // expect the editor commands, key included, to arrive only this way.
  std::string EditorInput() const { return ReadFileBytes(dir_.path() + "/data/edit.stdin"); }
  std::string Log() const { return dir_.path() + "/calls.log"; }
  // Parses the log, one argument per line with a line "--" after each call. Example:
  // "device\ndisconnect\nwlp2s0\n--\n" starts as {{}}, fills {{device,disconnect,wlp2s0}}, "--"
  // appends {}, and the pop leaves one call. An argument holding '\n' is split here, so such tests
  // read the raw log instead.
  std::vector<Call> Calls() const {
    std::vector<Call> calls(1);
    std::string log = ReadFileBytes(Log());
    size_t pos = 0;
    while (pos < log.size()) {
      size_t end = log.find('\n', pos);
      std::string line = log.substr(pos, end - pos);
      pos = end + 1;
      if (line == "--") calls.emplace_back();
      else calls.back().push_back(line);
    }
    // The last "--" always opens an empty call that no argument follows; dropping it leaves only
    // real calls, and an empty log yields no calls.
    calls.pop_back();
    return calls;
  }
  // Deletes the log so the next Calls() returns only what later runs record.
  void ClearCalls() const { fs::remove(Log()); }

 private:
  TempDir dir_;
};

// Expected argument lists of the three queries the program makes; -t gives terse ':'-separated
// output and -f picks the fields in that order.
const Call kDevices = {"-t", "-f", "DEVICE,TYPE,STATE,CONNECTION", "device"};
// Listing uses --rescan no, so the program reads the cached scan rather than triggering one, and
// asks only for the chosen interface.
const Call kWifiList = {"-t",   "-f",       "ACTIVE,SSID-HEX,BSSID,MODE,CHAN,SIGNAL,SECURITY",
                        "device", "wifi",   "list",
                        "--rescan", "no",   "ifname",
                        "wlp2s0"};
const Call kConnections = {"-t", "-f", "NAME,UUID,TYPE", "connection", "show"};

// Default answers: six networks, "Caf\xE9 Central" seen through two BSSIDs shown under one SSID
// entry, an empty name, and a name with characters outside Latin-1 shown as [U+XXXX] codes.
TEST(NetshNm, NetworksGroupedBySsidBytesInLatin1) {
  FakeNm nm;
  // Builds one access-point block; "r\xE1" "dio" is split because a hex escape swallows every
  // following hex digit, and \xE1dio would read as one out-of-range escape. The same split appears
  // in "conclu\xED" "da" and "pe\xE7" "a" below.
  auto ap = [](int n, const std::string& bssid, int signal, const std::string& radio, int channel) {
    return "    BSSID " + std::to_string(n) + "                 : " + bssid + "\r\n         Sinal             : " +
           std::to_string(signal) + "%\r\n         Tipo de r\xE1" "dio      : " + radio +
           "\r\n         Canal              : " + std::to_string(channel) + "\r\n";
  };
  auto net = [](int n, const std::string& name, const std::string& auth, const std::string& cipher) {
    return "SSID " + std::to_string(n) + " : " + name + "\r\n    Tipo de rede            : Infraestrutura\r\n" +
           "    Autentica\xE7\xE3o            : " + auth + "\r\n    Criptografia            : " + cipher + "\r\n";
  };
  std::string expected = "Nome da interface : wlp2s0\r\nH\xE1 6 redes vis\xEDveis no momento.\r\n\r\n" +
                         net(1, "Caf\xE9 Central", "WPA2-Personal", "CCMP") +
                         ap(1, "3c:84:6a:10:22:01", 72, "802.11ac", 36) + ap(2, "3c:84:6a:10:22:02", 41, "802.11n", 11) +
                         net(2, "Biblioteca", "Aberta", "Nenhuma") + ap(1, "66:77:88:99:aa:bb", 40, "802.11n", 1) +
                         net(3, "", "WPA2-Personal", "CCMP") + ap(1, "52:0f:76:5e:01:9b", 30, "802.11n", 11) +
                         net(4, "[U+6C60][U+888B] Caf\xE9", "WPA2-Personal", "CCMP") + ap(1, "a0:8c:fd:91:00:7e", 55, "802.11n", 6) +
                         net(5, "Latin\xE9", "WPA2-Personal", "CCMP") + ap(1, "00:1a:2b:3c:4d:5e", 20, "802.11n", 6) +
                         net(6, "Rede:Dois", "WPA3-Personal", "CCMP") + ap(1, "e4:8d:8c:71:33:02", 18, "802.11n", 1);
  // Only the device list and the wifi list are queried; no connection query is needed to list
  // networks.
  NetshResult r = nm.Run({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kWifiList}));
}

// An overlong sequence is no UTF-8: the bytes are Latin-1, never a '/'.
TEST(NetshNm, AnOverlongSequenceInAnSsidIsLatin1) {
  FakeNm nm;
  // Answer fields follow kWifiList's -f order: ACTIVE, SSID-HEX, BSSID, MODE, CHAN, SIGNAL,
  // SECURITY; colons inside the BSSID come escaped as "\:" in terse output.
  nm.Answer("wifi-list.out", "no:C0AF:66\\:77\\:88\\:99\\:AA\\:BB:Infra:1:40:WPA2\n");
  EXPECT_NE(nm.Out({"wlan", "show", "networks"}).find("SSID 1 : \xC0\xAF\r\n"), std::string::npos);
}

// nmcli's security words as netsh's authentication and cipher.
TEST(NetshNm, EachSecurityHasItsAuthenticationAndCipher) {
  FakeNm nm;
  struct Case {
    const char *security, *auth, *cipher;
  };
  // Each nmcli SECURITY word and the authentication and cipher expected for it; an empty security
  // field means an open network.
  for (Case c : {Case{"WPA2 802.1X", "WPA2-Enterprise", "CCMP"}, Case{"WPA1", "WPA-Personal", "TKIP"},
                 Case{"WPA", "WPA-Personal", "TKIP"}, Case{"WEP", "Aberta", "WEP"}, Case{"", "Aberta", "Nenhuma"}}) {
    // Same single access point each round, only the SECURITY field changes, so each output holds
    // exactly one network block to search.
    nm.Answer("wifi-list.out", std::string("no:41:66\\:77\\:88\\:99\\:AA\\:BB:Infra:1:40:") + c.security + "\n");
    std::string out = nm.Out({"wlan", "show", "networks"});
    EXPECT_NE(out.find(std::string("    Autentica\xE7\xE3o            : ") + c.auth + "\r\n    Criptografia            : " +
                       c.cipher + "\r\n"),
              std::string::npos)
        << c.security << "\n" << out;
  }
}

TEST(NetshNm, LineEndsInsideAnSsidDoNotBreakTheLayout) {
  FakeNm nm;
  // "Ca\r\nsa" and a name with a zero byte, as SSID-HEX gives them.
  nm.Answer("wifi-list.out", "no:43610D0A7361:02\\:00\\:00\\:00\\:00\\:01:Infra:1:50:WPA2\n"
                             "no:410042:02\\:00\\:00\\:00\\:00\\:02:Infra:1:50:WPA2\n");
  std::string t = nm.Out({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_NE(t.find("SSID 1 : Ca??sa\r\n    Tipo de rede"), std::string::npos);
  EXPECT_NE(t.find("SSID 2 : A?B\r\n    Tipo de rede"), std::string::npos);
  // No zero byte survives anywhere in the output.
  EXPECT_EQ(t.find(std::string(1, '\0')), std::string::npos);
  // The shown name still finds the exact bytes for a new profile.
  std::string xml = nm.Write("z.xml", ProfileXml("Ca??sa", "chave12345"));
  // The profile is written with the shown, '?'-replaced name, yet the add must still reach
  // NetworkManager with the original bytes.
  EXPECT_NE(nm.Out({"wlan", "add", "profile", "filename=" + xml}).find("adicionado"), std::string::npos);
  // One argument a line in the log: the line end inside the name is its own.
  EXPECT_NE(ReadFileBytes(nm.Log()).find("\nssid\nCa\r\nsa\nconnection.uuid\n"), std::string::npos);
}

TEST(NetshNm, InterfacesShowTheActiveAccessPoint) {
  FakeNm nm;
  std::string t = nm.Out({"wlan", "show", "interfaces"});
  EXPECT_NE(t.find("    Nome                   : wlp2s0\r\n"), std::string::npos);
  EXPECT_NE(t.find("    Estado                 : conectado\r\n"), std::string::npos);
  // The SSID label is padded to the same width as the other rows: four spaces, "SSID", 19 spaces,
  // then ": ".
  EXPECT_NE(t.find("    SSID" + std::string(19, ' ') + ": Caf\xE9 Central\r\n"), std::string::npos);
  EXPECT_NE(t.find("    BSSID                  : 3c:84:6a:10:22:01\r\n"), std::string::npos);
  EXPECT_NE(t.find("    Sinal                  : 72%\r\n"), std::string::npos);
  EXPECT_NE(t.find("    Perfil                 : Caf\xE9 Central\r\n"), std::string::npos);
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kWifiList}));

  // NetworkManager's other words for a connection that is up.
  nm.Answer("devices.out", "wlp2s0:wifi:connected (externally):Caf\xC3\xA9 Central\n");
  EXPECT_NE(nm.Out({"wlan", "show", "interfaces"}).find("    Estado                 : conectado\r\n"), std::string::npos);

  nm.Answer("devices.out", "wlp2s0:wifi:disconnected:\n");
  nm.ClearCalls();
  // Calls are cleared so the check below sees only this run.
  t = nm.Out({"wlan", "show", "interfaces"});
  EXPECT_NE(t.find("    Estado                 : desconectado\r\n"), std::string::npos);
  EXPECT_EQ(t.find("SSID"), std::string::npos);
  // With no active connection the wifi list is not queried and no SSID line is printed.
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices}));
}

TEST(NetshNm, SavedWifiConnectionsAreTheProfiles) {
  FakeNm nm;
  std::string t = nm.Out({"wlan", "show", "profiles"});
  // Only wifi connections from kConnections become profiles; the wired one stays out.
  EXPECT_NE(t.find("Perfis na interface wlp2s0:"), std::string::npos);
  EXPECT_NE(t.find("    Perfil de Todos os Usu\xE1rios : Caf\xE9 Central\r\n"), std::string::npos);
  EXPECT_NE(t.find("    Perfil de Todos os Usu\xE1rios : [U+6C60][U+888B] Caf\xE9\r\n"), std::string::npos);
  EXPECT_NE(t.find("    Perfil de Todos os Usu\xE1rios : Rede:Dois\r\n"), std::string::npos);
  EXPECT_EQ(t.find("Wired"), std::string::npos);
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kConnections}));
}

TEST(NetshNm, ConnectActivatesTheSavedConnection) {
  FakeNm nm;
  // The trailing "\r\n" on the name is dropped before matching, so it still finds the "Caf\xE9
  // Central" profile; the bare name works as well as name=.
  NetshResult r = nm.Run({"wlan", "connect", "Caf\xE9 Central\r\n"});
  EXPECT_EQ(r.out, "Solicita\xE7\xE3o de conex\xE3o conclu\xED" "da com \xEAxito.\r\n");
  // Activation goes by UUID on the chosen interface with -w 20, nmcli's wait limit in seconds.
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kConnections,
                                           {"-w", "20", "connection", "up", "uuid", kUuidCafe, "ifname", "wlp2s0"}}));
  // A name Latin-1 cannot hold is shown with its characters' codes, and that name connects.
  nm.ClearCalls();
  // The [U+XXXX] form shown by show profiles is accepted back as input and resolves to the right
  // UUID.
  EXPECT_TRUE(HasSuccessWord(nm.Out({"wlan", "connect", "name=[U+6C60][U+888B] Caf\xE9"})));
  EXPECT_EQ(nm.Calls().back(), (Call{"-w", "20", "connection", "up", "uuid", kUuidIkebukuro, "ifname", "wlp2s0"}));
}

TEST(NetshNm, ConnectFailuresHaveNoSuccessWord) {
  FakeNm nm;
  // "Biblioteca" is in range but has no saved connection, so only the device and connection
  // queries run.
  NetshResult none = nm.Run({"wlan", "connect", "Biblioteca"});
  EXPECT_EQ(none.out, "N\xE3o h\xE1 nenhum perfil \"Biblioteca\" atribu\xED" "do \xE0 interface \"wlp2s0\".\r\n");
  EXPECT_EQ(nm.Calls().size(), 2u);  // nothing activated
  // With the recorded answers, activating Rede:Dois fails for missing or wrong secrets, which maps
  // to the wrong-key message.
  NetshResult secrets = nm.Run({"wlan", "connect", "Rede:Dois"});
  EXPECT_EQ(secrets.out, "Falha ao conectar \xE0 rede \"Rede:Dois\": a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.\r\n");
  nm.Answer("up-" + kUuidCafe + ".err",
            "Error: Connection activation failed: No suitable device found for this connection (device wlp2s0 "
            "not available because profile is not compatible with device (no access point with SSID "
            "'Caf\xC3\xA9 Central')).\n");
  // A nonzero exit code plus no stdout makes the fake report a failed activation with the given
  // error text.
  nm.Answer("up-" + kUuidCafe + ".rc", "4\n");
  nm.Forget("up-" + kUuidCafe + ".out");
  NetshResult far = nm.Run({"wlan", "connect", "Caf\xE9 Central"});
  EXPECT_EQ(far.out, "A rede especificada pelo perfil \"Caf\xE9 Central\" n\xE3o est\xE1 dispon\xEDvel para conex\xE3o.\r\n");
  // nmcli's own words when the radio does not see it at all: the same.
  nm.Answer("up-" + kUuidCafe + ".err", "Error: No network with SSID 'Caf\xC3\xA9 Central' found.\n");
  EXPECT_EQ(nm.Out({"wlan", "connect", "Caf\xE9 Central"}), far.out);
  // A timeout gets its own advice message instead of nmcli's text.
  nm.Answer("up-" + kUuidCafe + ".err", "Error: Timeout expired (20 seconds)\n");
  NetshResult other = nm.Run({"wlan", "connect", "Caf\xE9 Central"});
  EXPECT_EQ(other.out, "Falha na solicita\xE7\xE3o de conex\xE3o: a rede n\xE3o respondeu a tempo; aproxime-se do "
                       "roteador e tente de novo.\r\n");
  // Every failure kind: no success word and a nonzero exit status.
  for (const NetshResult* r : {&none, &secrets, &far, &other}) {
    EXPECT_FALSE(HasSuccessWord(r->out));
    EXPECT_NE(r->status, 0);
  }
}

TEST(NetshNm, DisconnectTheWifiDevice) {
  FakeNm nm;
  EXPECT_EQ(nm.Out({"wlan", "disconnect"}),
            "Solicita\xE7\xE3o de desconex\xE3o conclu\xED" "da com \xEAxito para a interface \"wlp2s0\".\r\n");
  // Disconnect needs only the device list to find the interface, then one device disconnect call.
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, {"device", "disconnect", "wlp2s0"}}));
  nm.Answer("disconnect.err", "Error: Device 'wlp2s0' (/org/freedesktop/NetworkManager/Devices/3) disconnecting failed.\n");
  nm.Answer("disconnect.rc", "4\n");
  NetshResult r = nm.Run({"wlan", "disconnect"});
  EXPECT_FALSE(HasSuccessWord(r.out));
  // A failure the table does not know: a Portuguese sentence, then nmcli's words.
  EXPECT_EQ(r.out, "Falha na solicita\xE7\xE3o de desconex\xE3o: o NetworkManager recusou o pedido: Device 'wlp2s0' "
                   "(/org/freedesktop/NetworkManager/Devices/3) disconnecting failed.\r\n");
}

// Expected delete call; deletion always goes by UUID, never by name.
Call DeleteCall(const std::string& uuid) { return {"connection", "delete", "uuid", uuid}; }

TEST(NetshNm, DeleteProfileDeletesTheSavedConnectionByUuid) {
  FakeNm nm;
  // As with connect, the trailing "\r\n" after the name is ignored.
  NetshResult r = nm.Run({"wlan", "delete", "profile", "name=Caf\xE9 Central\r\n"});
  EXPECT_EQ(r.out, "O perfil \"Caf\xE9 Central\" foi exclu\xED" "do da interface \"wlp2s0\".\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kConnections, DeleteCall(kUuidCafe)}));
  // Names as show profiles shows them: codes for what Latin-1 cannot hold, ':' unescaped.
  nm.ClearCalls();
  EXPECT_EQ(nm.Out({"wlan", "delete", "profile", "name=[U+6C60][U+888B] Caf\xE9"}),
            "O perfil \"[U+6C60][U+888B] Caf\xE9\" foi exclu\xED" "do da interface \"wlp2s0\".\r\n");
  EXPECT_EQ(nm.Calls().back(), DeleteCall(kUuidIkebukuro));
  nm.ClearCalls();
  // ':' in the name must not need the "\:" escaping nmcli uses in terse output.
  EXPECT_EQ(nm.Run({"wlan", "delete", "profile", "name=Rede:Dois"}).status, 0);
  EXPECT_EQ(nm.Calls().back(), DeleteCall(kUuidDois));
}

TEST(NetshNm, DeleteProfileOfAnUnknownNameRunsNoDelete) {
  FakeNm nm;
  // Not saved, a wired connection, a different case, and an SSID in range without a profile.
  for (const std::string& name : {std::string("Padaria"), std::string("Wired connection 1"),
                                  std::string("caf\xE9 central"), std::string("Biblioteca")}) {
    nm.ClearCalls();
    NetshResult r = nm.Run({"wlan", "delete", "profile", "name=" + name});
    EXPECT_EQ(r.out, "O perfil \"" + name + "\" n\xE3o foi encontrado em nenhuma interface.\r\n");
    EXPECT_NE(r.status, 0);
    // For an unknown name, nothing beyond the two queries runs; no delete is attempted.
    EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kConnections})) << name;
  }
  // No name= at all: nothing asked of NetworkManager beyond the device.
  nm.ClearCalls();
  // A bare name without name= is refused with the usage text before the connection list is read.
  NetshResult r = nm.Run({"wlan", "delete", "profile", "Caf\xE9 Central"});
  EXPECT_EQ(r.out, "O par\xE2metro \"name\" \xE9 obrigat\xF3rio. Uso: delete profile name=<perfil>\r\n");
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices}));
}

TEST(NetshNm, DeleteProfileNamesNeverReachTheCommandLine) {
  FakeNm nm;
  // Two connections shown alike (UTF-8 and Latin-1 bytes), and names that look like options.
  nm.Answer("connections.out",
            "Caf\xC3\xA9 Central:11111111-1111-4111-8111-111111111111:802-11-wireless\n"
            "Caf\xE9 Central:22222222-2222-4222-8222-222222222222:802-11-wireless\n"
            "--help:33333333-3333-4333-8333-333333333333:802-11-wireless\n"
            "id:44444444-4444-4444-8444-444444444444:802-11-wireless\n"
            "Outra:55555555-5555-4555-8555-555555555555:802-11-wireless\n");
  EXPECT_EQ(nm.Run({"wlan", "delete", "profile", "name=Caf\xE9 Central"}).status, 0);
  // Both matching connections are deleted, each by its own UUID, in the order listed.
  EXPECT_EQ(nm.Calls(), (std::vector<Call>{kDevices, kConnections, DeleteCall("11111111-1111-4111-8111-111111111111"),
                                           DeleteCall("22222222-2222-4222-8222-222222222222")}));
  for (const auto& [name, uuid] : std::vector<std::pair<std::string, std::string>>{
           {"--help", "33333333-3333-4333-8333-333333333333"}, {"id", "44444444-4444-4444-8444-444444444444"}}) {
    nm.ClearCalls();
    EXPECT_EQ(nm.Out({"wlan", "delete", "profile", "name=" + name}),
              "O perfil \"" + name + "\" foi exclu\xED" "do da interface \"wlp2s0\".\r\n");
    std::vector<Call> calls = nm.Calls();
    EXPECT_EQ(calls.back(), DeleteCall(uuid));
    // No call argument anywhere may equal the name itself; only UUIDs identify the connection.
    for (const Call& c : calls)
      for (const std::string& a : c) EXPECT_NE(a, name);
  }
}

TEST(NetshNm, DeleteProfileFailureHasNoSuccessWord) {
  FakeNm nm;
  // No stdout, an error text and exit code 4 make the delete fail.
  nm.Forget("delete-" + kUuidCafe + ".out");
  nm.Answer("delete-" + kUuidCafe + ".err",
            "Error: Connection deletion failed: Insufficient privileges.\n");
  nm.Answer("delete-" + kUuidCafe + ".rc", "4\n");
  NetshResult r = nm.Run({"wlan", "delete", "profile", "name=Caf\xE9 Central"});
  // polkit's refusal, in words the user can act on.
  EXPECT_EQ(r.out, "Falha ao excluir o perfil: o NetworkManager n\xE3o deixou este usu\xE1rio alterar as redes sem fio. "
                   "Use o Zelnar numa sess\xE3o aberta no pr\xF3prio computador, ou com sudo, ou pe\xE7" "a ao "
                   "administrador que ponha seu usu\xE1rio no grupo netdev.\r\n");
  EXPECT_FALSE(HasSuccessWord(r.out));
  EXPECT_NE(r.status, 0);
}

TEST(NetshNm, AddProfileGivesTheKeyToTheEditorOnly) {
  FakeNm nm;
  // Quotes, $( ), ';' and backticks in the key would change a shell command; the test shows the
  // key never appears as an argument.
  const std::string key = "s3nh@ \"$(secreta)\";`x`";
  // The program knows this network as "[U+6C60][U+888B] Caf\xE9"; NetworkManager gets its real bytes.
  std::string xml = nm.Write("zelnar.xml", ProfileXml("[U+6C60][U+888B] Caf\xE9", key));
  NetshResult r = nm.Run({"wlan", "add", "profile", "filename=" + xml});
  EXPECT_EQ(r.out, "O perfil [U+6C60][U+888B] Caf\xE9 foi adicionado na interface wlp2s0.\r\n");
  std::vector<Call> calls = nm.Calls();
  // Five calls in all, the fourth being the add and the fifth the edit that stores the key.
  ASSERT_EQ(calls.size(), 5u);
  const Call& add = calls[3];
  // 14 is the 8 name arguments, the "connection.uuid" pair and the 4 security arguments at the
  // end; more appear when run as a user other than root.
  ASSERT_GE(add.size(), 14u);  // and the owner, when not run as root
  // Name and SSID both go to NetworkManager as UTF-8 bytes, decoded from the [U+XXXX] codes and
  // the Latin-1 byte of the shown name.
  EXPECT_EQ(Call(add.begin(), add.begin() + 8),
            (Call{"connection", "add", "type", "wifi", "con-name", "\xE6\xB1\xA0\xE8\xA2\x8B Caf\xC3\xA9", "ssid",
                  "\xE6\xB1\xA0\xE8\xA2\x8B Caf\xC3\xA9"}));
  // The key is never asked of a desktop's secret agent.
  EXPECT_EQ(Call(add.end() - 4, add.end()), (Call{"wifi-sec.key-mgmt", "wpa-psk", "wifi-sec.psk-flags", "4"}));
  // add[9] is the value after "connection.uuid", the UUID the program chose for the new
  // connection; the edit targets exactly that connection.
  EXPECT_EQ(calls[4], (Call{"connection", "edit", "uuid", add[9]}));
  // The editor stdin sets the key, turns on autoconnect, saves persistently and answers the
  // confirmation before quitting.
  EXPECT_EQ(nm.EditorInput(), "set 802-11-wireless-security.psk " + key +
                                  "\nset connection.autoconnect yes\nsave persistent\nyes\nquit\n");
  // "secreta" is part of the key; its absence from the log shows the key never appeared as a
  // command-line argument.
  EXPECT_EQ(ReadFileBytes(nm.Log()).find("secreta"), std::string::npos);
}

TEST(NetshNm, AWpa3OnlyNetworkGetsSae) {
  FakeNm nm;
  std::string xml = nm.Write("zelnar.xml", ProfileXml("Rede:Dois", "chave-dois-2024"));
  EXPECT_EQ(nm.Run({"wlan", "add", "profile", "filename=" + xml}).status, 0);
  std::vector<Call> calls = nm.Calls();
  ASSERT_EQ(calls.size(), 5u);
  // end()-4 to end()-2 is the key-mgmt name and value, skipping the trailing psk-flags pair.
  EXPECT_EQ(Call(calls[3].end() - 4, calls[3].end() - 2), (Call{"wifi-sec.key-mgmt", "sae"}));
}

// SAE alone would shut out the older drivers that know only the pre-shared key.
TEST(NetshNm, ARouterOfferingWpa2AndWpa3KeepsThePreSharedKey) {
  FakeNm nm;
  // The wifi list is replaced by one access point whose SECURITY reads "WPA2 WPA3"; with it the
  // profile keeps wpa-psk rather than sae.
  nm.Answer("wifi-list.out", "no:526564653A446F6973:E4\\:8D\\:8C\\:71\\:33\\:02:Infra:1:18:WPA2 WPA3\n");
  std::string xml = nm.Write("zelnar.xml", ProfileXml("Rede:Dois", "chave-dois-2024"));
  EXPECT_EQ(nm.Run({"wlan", "add", "profile", "filename=" + xml}).status, 0);
  std::vector<Call> calls = nm.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(Call(calls[3].end() - 4, calls[3].end() - 2), (Call{"wifi-sec.key-mgmt", "wpa-psk"}));
}

// A key typed again for a network another tool saved: the connection we
// added with it is the one started.
TEST(NetshNm, ConnectPrefersTheConnectionWeAdded) {
  FakeNm nm;
  std::string xml = nm.Write("zelnar.xml", ProfileXml("Caf\xE9 Central", "nova-chave-1"));
  ASSERT_EQ(nm.Run({"wlan", "add", "profile", "filename=" + xml}).status, 0);
  // The fourth call's tenth argument is the UUID the add gave our connection.
  const std::string ours = nm.Calls().at(3).at(9);
  // Starts from the source copy of the default connections answer, so the connection another tool
  // saved under this name stays listed beside ours.
  nm.Answer("connections.out", ReadFileBytes(std::string(ZELNAR_SOURCE_DIR) + "/tests/data/nmcli/connections.out") +
                                   "Caf\xC3\xA9 Central:" + ours + ":802-11-wireless\n");
  nm.ClearCalls();
  nm.Run({"wlan", "connect", "name=Caf\xE9 Central"});
  // With two connections of one name, the one this program added is activated.
  EXPECT_EQ(nm.Calls().back(), (Call{"-w", "20", "connection", "up", "uuid", ours, "ifname", "wlp2s0"}));
}

// A key typed again replaces the connection we added before: deleted, then added.
TEST(NetshNm, AProfileAddedAgainIsUpdated) {
  FakeNm nm;
  std::string xml = nm.Write("zelnar.xml", ProfileXml("Biblioteca", "chave12345"));
  ASSERT_EQ(nm.Run({"wlan", "add", "profile", "filename=" + xml}).status, 0);
  const std::string ours = nm.Calls().at(3).at(9);
  // Now our earlier connection is the saved "Biblioteca", so a second add of the same profile
  // finds it.
  nm.Answer("connections.out", "Biblioteca:" + ours + ":802-11-wireless\n");
  nm.ClearCalls();
  NetshResult r = nm.Run({"wlan", "add", "profile", "filename=" + xml});
  EXPECT_EQ(r.out, "O perfil Biblioteca foi atualizado na interface wlp2s0.\r\n");
  EXPECT_EQ(r.status, 0);
  std::vector<Call> calls = nm.Calls();
  // Six calls: the three queries, delete of our old UUID, the new add, then the edit.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[3], (Call{"connection", "delete", "uuid", ours}));
  EXPECT_EQ(calls[4].at(1), "add");
}

TEST(NetshNm, AddProfileRefusedByPolkitIsToldAtConnect) {
  FakeNm nm;
  // An add refused for privileges, with exit code 1.
  nm.Answer("add.err", "Error: Failed to add 'Biblioteca' connection: Insufficient privileges\n");
  nm.Answer("add.rc", "1\n");
  const std::string why =
      "o NetworkManager n\xE3o deixou este usu\xE1rio alterar as redes sem fio. Use o Zelnar numa sess\xE3o "
      "aberta no pr\xF3prio computador, ou com sudo, ou pe\xE7" "a ao administrador que ponha seu usu\xE1rio no "
      "grupo netdev.\r\n";
  std::string xml = nm.Write("k.xml", ProfileXml("Biblioteca", "chave12345"));
  EXPECT_EQ(nm.Out({"wlan", "add", "profile", "filename=" + xml}), "Falha ao adicionar o perfil: " + why);
  // The program reads only the connect that follows.
  NetshResult r = nm.Run({"wlan", "connect", "name=Biblioteca"});
  EXPECT_EQ(r.out, "Falha na solicita\xE7\xE3o de conex\xE3o: " + why);
  EXPECT_NE(r.status, 0);
  // Told once: a later connect finds no profile, as before.
  EXPECT_EQ(nm.Out({"wlan", "connect", "name=Biblioteca"}),
            "N\xE3o h\xE1 nenhum perfil \"Biblioteca\" atribu\xED" "do \xE0 interface \"wlp2s0\".\r\n");
  // A refused activation of an existing profile gives the same privileges message.
  nm.Answer("up-" + kUuidCafe + ".err", "Error: Connection activation failed: Not authorized to control networking.\n");
  nm.Answer("up-" + kUuidCafe + ".rc", "4\n");
  EXPECT_EQ(nm.Out({"wlan", "connect", "Caf\xE9 Central"}), "Falha na solicita\xE7\xE3o de conex\xE3o: " + why);
}

TEST(NetshNm, AKeyTheEditorWouldReadOtherwiseIsRefused) {
  FakeNm nm;
  const std::string why =
      "Falha ao adicionar o perfil: a chave de seguran\xE7" "a deve ter de 8 a 63 caracteres, sem espa\xE7o no "
      "come\xE7o nem no fim.\r\n";
  // A newline would let the key end the editor's set line and start another command; a leading or
  // trailing space falls outside the stated key rule. Each is refused before any add.
  for (const std::string& key : {std::string("chave\nsave"), std::string(" chave123"), std::string("chave123 ")}) {
    nm.ClearCalls();
    std::string xml = nm.Write("k.xml", ProfileXml("Biblioteca", key));
    EXPECT_EQ(nm.Out({"wlan", "add", "profile", "filename=" + xml}), why);
    for (const Call& c : nm.Calls()) EXPECT_NE(c.at(1), "add");
  }
  // NetworkManager's own refusal of the key: the added connection goes again.
  nm.ClearCalls();
  // The editor's output carries NetworkManager's own rejection of the key.
  nm.Answer("edit.out", "Error: connection verification failed: 802-11-wireless-security.psk: property is invalid\n");
  std::string xml = nm.Write("k.xml", ProfileXml("Biblioteca", "chave1"));
  EXPECT_EQ(nm.Out({"wlan", "add", "profile", "filename=" + xml}), why);
  // After the editor's rejection, the connection just added is deleted so no profile without a key
  // remains, and the same key message is shown.
  EXPECT_EQ(nm.Calls().back().at(1), "delete");
}

// The hidden network: no name to give NetworkManager, told as such at connect.
TEST(NetshNm, AHiddenNetworkIsToldWhyItCannotBeJoined) {
  FakeNm nm;
  const std::string why = "a rede oculta n\xE3o mostra seu nome, e sem ele o NetworkManager n\xE3o pode conectar.\r\n";
  // An empty name: the add fails with the hidden-network reason.
  std::string xml = nm.Write("k.xml", ProfileXml("", "chave12345"));
  EXPECT_EQ(nm.Out({"wlan", "add", "profile", "filename=" + xml}), "Falha ao adicionar o perfil: " + why);
  // connect with an empty name= gives the same reason under the connect prefix.
  EXPECT_EQ(nm.Out({"wlan", "connect", "name="}), "Falha na solicita\xE7\xE3o de conex\xE3o: " + why);
}

TEST(NetshNm, WithoutNetworkManagerTheServiceIsStopped) {
  FakeNm nm;
  // nmcli absent from PATH.
  TempDir empty;
  // Both the explicit nm backend and the default one (empty ZELNAR_WIFI) give the stopped message
  // when nmcli cannot be found.
  for (const char* backend : {"nm", ""}) {
    NetshResult r = RunNetsh({"wlan", "show", "networks", "mode=bssid"},
                             {std::string("ZELNAR_WIFI=") + backend, "PATH=" + empty.path()});
    EXPECT_EQ(r.out, kStopped);
    EXPECT_EQ(r.out.find("SSID"), std::string::npos);
  }
  // nmcli present, NetworkManager not running.
  nm.Answer("devices.err", "Error: NetworkManager is not running.\n");
  // Exit code 8 with this error text stands for a NetworkManager that is not running; every
  // command then gives the stopped message.
  nm.Answer("devices.rc", "8\n");
  EXPECT_EQ(nm.Out({"wlan", "show", "interfaces"}), kStopped);
  EXPECT_EQ(nm.Out({"wlan", "connect", "Caf\xE9 Central"}), kStopped);
  EXPECT_EQ(nm.Out({"wlan", "delete", "profile", "name=Caf\xE9 Central"}), kStopped);
  EXPECT_EQ(nm.Run({"wlan", "show", "networks"}, "").out, kStopped);
}

// Airplane mode or the radio key: NetworkManager keeps the device, "unavailable".
TEST(NetshNm, RadioSwitchedOff) {
  FakeNm nm;
  // NetworkManager still lists the device while the radio is off, with state "unavailable".
  nm.Answer("devices.out", "wlp2s0:wifi:unavailable:\n");
  const std::string off =
      "A interface de rede local sem fio est\xE1 desligada e n\xE3o oferece suporte \xE0 opera\xE7\xE3o "
      "solicitada.\r\n";
  EXPECT_EQ(nm.Out({"wlan", "show", "networks", "mode=bssid"}), off);
  EXPECT_EQ(nm.Out({"wlan", "connect", "name=Caf\xE9 Central"}), off);
  // show interfaces still lists the interface rather than failing.
  EXPECT_NE(nm.Out({"wlan", "show", "interfaces"}).find("wlp2s0"), std::string::npos);
}

TEST(NetshNm, TheUsableOfTwoAdaptersIsTheInterface) {
  // A fresh FakeNm per state keeps the calls of each round apart.
  for (const std::string state : {"unavailable", "unmanaged"}) {
    FakeNm nm;
    // The first adapter cannot be used in either state, so the second, disconnected one is listed.
    nm.Answer("devices.out", "wlp1s0:wifi:" + state + ":\nwlx00c0ca:wifi:disconnected:\n");
    nm.Out({"wlan", "show", "networks", "mode=bssid"});
    EXPECT_EQ(nm.Calls().back(), (Call{"-t", "-f", "ACTIVE,SSID-HEX,BSSID,MODE,CHAN,SIGNAL,SECURITY", "device", "wifi",
                                       "list", "--rescan", "no", "ifname", "wlx00c0ca"}))
        << state;
  }
}

TEST(NetshNm, NoWifiDevice) {
  FakeNm nm;
  // Only wired and loopback devices: every wlan command gives the no-interface message.
  nm.Answer("devices.out", "enp3s0:ethernet:connected:Wired connection 1\nlo:loopback:unmanaged:\n");
  for (auto args : std::vector<Call>{{"wlan", "show", "interfaces"}, {"wlan", "show", "networks", "mode=bssid"},
                                     {"wlan", "connect", "Caf\xE9 Central"}, {"wlan", "disconnect"},
                                     {"wlan", "delete", "profile", "name=Caf\xE9 Central"}})
    EXPECT_EQ(nm.Out(args), "N\xE3o h\xE1 nenhuma interface sem fio no sistema.\r\n");
  // No call may begin with "connection", as delete, add and edit calls do.
  for (const Call& c : nm.Calls()) EXPECT_NE(c.at(0), "connection") << "nothing touched without an interface";
}

// A profile can be saved before the adapter is plugged in: NetworkManager
// keeps it for any device.
TEST(NetshNm, AProfileIsAddedWithoutAWifiDevice) {
  FakeNm nm;
  // With no wifi device the add still runs to the edit step; the message names the Wi-Fi interface
  // generically.
  nm.Answer("devices.out", "enp3s0:ethernet:connected:Wired connection 1\n");
  std::string xml = nm.Write("k.xml", ProfileXml("Biblioteca", "chave12345"));
  NetshResult r = nm.Run({"wlan", "add", "profile", "filename=" + xml});
  EXPECT_EQ(r.out, "O perfil Biblioteca foi adicionado na interface Wi-Fi.\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(nm.Calls().back().at(1), "edit");
}

TEST(NetshNm, UnknownCommandRunsNothing) {
  FakeNm nm;
  // An unknown subcommand: the error goes to stderr and nmcli is never run.
  NetshResult r = nm.Run({"wlan", "export", "profile", "name=x"});
  EXPECT_EQ(r.err, "O seguinte comando n\xE3o foi encontrado: wlan export profile name=x.\r\n");
  EXPECT_TRUE(nm.Calls().empty());
}
}  // namespace
