// build/netsh over the simulated radio, run as a child process: the exact
// bytes it prints, its switches, and the state its calls leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/connect.h"
#include "app/netshtext.h"
#include "platform/paths.h"
#include "tests/netsh_child.h"
#include "tests/support/testenv.h"

namespace {
// Each test writes a scenario text into a fresh temp folder and runs netsh on it, one child
// process per call. All calls through one Radio share one scenario and one state file, so what
// connect, disconnect, add profile and delete profile change in one call is what the next call
// reads. Expected text is compared byte for byte, with CRLF line ends and Latin-1 bytes.
// ProfileText, ProfileXml and EapUserDataText build the profile files that add profile reads, and
// xmllint checks some of them against a schema. kSmall is the base of most tests: a keyed network
// that has a profile and is connected, and an open one with no profile.
const std::string kSmall =
    "network \"CasaAzul\" WPA2-Personal CCMP key=segredo123\n"
    "ap 00:11:22:33:44:55 88 802.11n\n"
    "network \"Biblioteca\" Aberta Nenhuma\n"
    "ap 66:77:88:99:aa:bb 40 802.11g\n"
    "connected \"CasaAzul\"\n"
    "profile \"CasaAzul\"\n";

// Expected output of show networks mode=bssid for kSmall. Networks are numbered in scenario order.
// Each access point becomes a BSSID n block, with its signal and radio type indented one level
// deeper. Every line ends in CRLF, and accented letters are single Latin-1 bytes.
const std::string kExampleNetworks =
    "Nome da interface : Wi-Fi\r\n"
    "H\xE1 2 redes vis\xEDveis no momento.\r\n"
    "\r\n"
    "SSID 1 : CasaAzul\r\n"
    "    Tipo de rede            : Infraestrutura\r\n"
    "    Autentica\xE7\xE3o            : WPA2-Personal\r\n"
    "    Criptografia            : CCMP\r\n"
    "    BSSID 1                 : 00:11:22:33:44:55\r\n"
    "         Sinal             : 88%\r\n"
    "         Tipo de r\xE1" "dio      : 802.11n\r\n"
    "SSID 2 : Biblioteca\r\n"
    "    Tipo de rede            : Infraestrutura\r\n"
    "    Autentica\xE7\xE3o            : Aberta\r\n"
    "    Criptografia            : Nenhuma\r\n"
    "    BSSID 1                 : 66:77:88:99:aa:bb\r\n"
    "         Sinal             : 40%\r\n"
    "         Tipo de r\xE1" "dio      : 802.11g\r\n";

// The tests use this as the sign that connect or disconnect succeeded. It looks for the word
// anywhere in the text, so every failure sentence has to avoid that word, and
// FailuresAreSentencesWithoutTheSuccessWord checks this.
bool HasSuccessWord(const std::string& s) { return s.find("\xEAxito") != std::string::npos; }

// Counts matches, including overlapping ones, because the next search starts one byte after the
// previous match and not after its end. For example, "aa" in "aaa" counts 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// One simulated radio: its scenario file and its state file in a temp folder.
class Radio {
 public:
  // dir_ is declared before scenario_, so the folder exists before the scenario is written into
  // it. The stored path is the one Write returns.
  explicit Radio(const std::string& scenario) { scenario_ = dir_.Write("radio.scenario", scenario); }
  NetshResult Run(const std::vector<std::string>& args) const {
    // Every call gets the same two settings: the scenario path after a sim: prefix, and the state
    // file in the same temp folder. The state file does not exist until some call writes it.
    return RunNetsh(args, {"ZELNAR_WIFI=sim:" + scenario_, "ZELNAR_WIFI_STATE=" + StatePath()});
  }
  std::string Out(const std::vector<std::string>& args) const { return Run(args).out; }
  // The Radio never creates this file itself. Tests check that it is absent to show that no call
  // wrote any state.
  std::string StatePath() const { return dir_.path() + "/wifi.state"; }
  // Returns the written file's path. Tests reuse a name such as p.xml, and the later bytes are the
  // ones the next add profile reads.
  std::string WriteFile(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  const std::string& scenario() const { return scenario_; }

 private:
  // Owns the temp folder that holds the scenario, the state file and every file written through
  // WriteFile.
  TempDir dir_;
  std::string scenario_;
};

// The \x00 escape puts a zero byte inside the first network's name. The output must show it as
// '?', and the second network must still be listed, so the zero byte neither ends the name nor the
// listing.
TEST(NetshSimText, AZeroByteInANameIsShownAndHidesNoNetwork) {
  Radio radio("network \"A\\x00B\" Aberta Nenhuma\nap 00:11:22:33:44:55 88 802.11n\n"
              "network \"Depois\" Aberta Nenhuma\nap 66:77:88:99:aa:bb 40 802.11g\n");
  std::string out = radio.Out({"wlan", "show", "networks"});
  // No raw zero byte may reach standard output at all.
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_NE(out.find("SSID 1 : A?B\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SSID 2 : Depois\r\n"), std::string::npos) << out;
}

// The fixture and the expected text describe the same two networks. This test therefore pins down
// the whole layout, the empty error stream and exit status 0 in one comparison.
TEST(NetshSimText, NetworksTextIsTheWorkedExampleByteForByte) {
  Radio radio(kSmall);
  NetshResult r = radio.Run({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_EQ(r.out, kExampleNetworks);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Without mode=bssid the access points are left out.
  std::string plain = radio.Out({"wlan", "show", "networks"});
  EXPECT_EQ(plain.find("BSSID"), std::string::npos);
  // Without bssid, the SSID line is followed directly by the network-type line, and numbering is
  // unchanged.
  EXPECT_NE(plain.find("SSID 2 : Biblioteca\r\n    Tipo de rede"), std::string::npos);
}

// Worked example for the column: "Sinal" is 5 bytes, followed by 13 spaces, then ": ". That makes
// 5 + 13 + 2 = 20, so the value starts 20 bytes after the label's first byte.
TEST(NetshSimText, SignalValueStartsTwentyCharactersAfterTheLabel) {
  Radio radio(kSmall);
  std::string t = radio.Out({"wlan", "show", "networks", "mode=bssid"});
  size_t s = t.find("Sinal");
  ASSERT_NE(s, std::string::npos);
  // The value is read together with its CRLF. Any extra or missing space in the label column
  // shifts it and fails the check.
  EXPECT_EQ(t.substr(s + 20, 5), "88%\r\n");
}

// The header and tail are the same whether connected or not. Disconnecting replaces the whole
// connection block with a single state line.
TEST(NetshSimText, InterfacesTextConnectedAndDisconnected) {
  Radio radio(kSmall);
  const std::string head =
      "\r\nH\xE1 1 interface no sistema:\r\n\r\n"
      "    Nome                   : Wi-Fi\r\n"
      "    Descri\xE7\xE3o              : Adaptador de rede sem fio\r\n"
      "    GUID                   : 6f1a9c2e-4b7d-4e0a-9c3f-2d5b8e7a1c40\r\n"
      "    Endere\xE7o f\xEDsico        : f4:8c:50:12:34:56\r\n";
  const std::string tail = "\r\n    Status da rede hospedada  : N\xE3o dispon\xEDvel\r\n\r\n";
  // The SSID label is padded like the others: 4 spaces + "SSID" + 19 spaces = 27 columns before
  // the colon. That matches "    Estado" followed by its 17 spaces.
  EXPECT_EQ(radio.Out({"wlan", "show", "interfaces"}),
            head +
                "    Estado                 : conectado\r\n"
                "    SSID" + std::string(19, ' ') + ": CasaAzul\r\n"
                "    BSSID                  : 00:11:22:33:44:55\r\n"
                "    Tipo de rede           : Infraestrutura\r\n"
                "    Tipo de r\xE1" "dio          : 802.11n\r\n"
                "    Autentica\xE7\xE3o           : WPA2-Personal\r\n"
                "    Codifica\xE7\xE3o            : CCMP\r\n"
                "    Modo de conex\xE3o        : Conex\xE3o autom\xE1tica\r\n"
                "    Receber taxa (Mbps)    : 144.4\r\n"
                "    Transmitir taxa (Mbps) : 144.4\r\n"
                "    Sinal                  : 88%\r\n"
                "    Perfil                 : CasaAzul\r\n" + tail);
  // Disconnect must report success, and the next call, a separate process, must read the
  // disconnected state back from the state file.
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "disconnect"})));
  EXPECT_EQ(radio.Out({"wlan", "show", "interfaces"}),
            head + "    Estado                 : desconectado\r\n" + tail);
}

// A second profile line in the scenario appends a second user profile. Profiles are listed in
// scenario order, and the group-policy section holds only its empty-list line.
TEST(NetshSimText, ProfilesTextListsEachProfileOnItsOwnLine) {
  Radio radio(kSmall + "profile \"Biblioteca\"\n");
  EXPECT_EQ(radio.Out({"wlan", "show", "profiles"}),
            "\r\nPerfis na interface Wi-Fi:\r\n\r\n\r\n"
            "Perfis de Pol\xEDtica de Grupo (somente leitura)\r\n"
            "---------------------------------\r\n"
            "    <Nenhum>\r\n\r\n"
            "Perfis de Usu\xE1rios\r\n"
            "-------------\r\n"
            "    Perfil de Todos os Usu\xE1rios : CasaAzul\r\n"
            "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n"
            "\r\n");
  // A scenario with no profile lines leaves the user section with the same empty-list line that
  // the group-policy section has.
  Radio none("network \"A\" Aberta Nenhuma\nap 00:00:00:00:00:01 10 802.11g\n");
  EXPECT_NE(none.Out({"wlan", "show", "profiles"}).find("-------------\r\n    <Nenhum>\r\n"), std::string::npos);
}

// An empty quoted name in the scenario gives a network with an empty SSID. It is still numbered,
// here as the third, and it is counted in the header.
TEST(NetshSimText, HiddenNetworkHasAnEmptyName) {
  Radio radio(kSmall + "network \"\" WPA2-Personal CCMP key=oculta123\nap 52:00:00:00:00:01 30 802.11n\n");
  std::string t = radio.Out({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_NE(t.find("\r\nSSID 3 : \r\n    Tipo de rede            : Infraestrutura\r\n"), std::string::npos);
  EXPECT_NE(t.find("H\xE1 3 redes"), std::string::npos);
  // Its profile names the empty SSID; name= alone then connects to it.
  std::string xml = radio.WriteFile("h.xml", ProfileText("\r\n", "oculta123", false));
  EXPECT_EQ(radio.Run({"wlan", "add", "profile", "filename=" + xml}).status, 0);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name="})));
  // The interfaces block shows the connected SSID as nothing after the colon, still followed by
  // CRLF.
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find("    SSID                   : \r\n"), std::string::npos);
}

// Covers bytes 0x01 to 0xFF in batches of 32: 1–32, 33–64, and so on up to 225–255, where the last
// batch stops at 0xFF after 31 bytes. That makes eight profile names, each added to the same
// radio.
TEST(NetshSimProfile, EveryByteOfANameIsWellFormedAndReadBackExactly) {
  Radio radio(kSmall);
  for (int first = 0x01; first <= 0xFF; first += 32) {
    std::string name;
    // The inner loop's bound c <= 0xFF stops the last batch at byte 255, so the value never wraps
    // back to a zero byte.
    for (int c = first; c < first + 32 && c <= 0xFF; ++c) name += static_cast<char>(c);
    // A key is typed: it holds no control bytes (the line input takes none).
    std::string key;
    // Drops bytes below 0x20. For the first batch, 1–32, only the space byte 32 is left in the
    // key.
    for (char c : name)
      if (static_cast<unsigned char>(c) >= 0x20) key += c;
    // The same all.xml is rewritten each round. Each add adds a new profile, because every batch
    // gives a different name.
    std::string xml = radio.WriteFile("all.xml", ProfileText(name + "\r\n", key, false));
    // A validating parser takes the program's own profile as it stands.
    EXPECT_EQ(system(("xmllint --noout " + xml + " 2>/dev/null").c_str()), 0) << "bytes from " << first;
    // A non-zero status prints add's own answer to help locate the failing batch.
    NetshResult added = radio.Run({"wlan", "add", "profile", "filename=" + xml});
    EXPECT_EQ(added.status, 0) << added.out;
    // Known by its printable name (control bytes as '?'), as the list shows it.
    EXPECT_NE(radio.Out({"wlan", "show", "profiles"}).find(" : " + PrintableName(name) + "\r\n"), std::string::npos)
        << "bytes from " << first;
  }
}

TEST(NetshSimText, NamesAreLatin1BytesWhateverTheScenarioSpelling) {
  // UTF-8 text, a \x escape, and a line already in Latin-1 all give one byte.
  Radio radio(
      "network \"Caf\xC3\xA9 Central\" Aberta Nenhuma\nap 00:00:00:00:00:01 50 802.11n\n"
      "network \"P\\xE3o\" Aberta Nenhuma\nap 00:00:00:00:00:02 50 802.11n\n"
      "network \"Cora\xE7\xE3o\" Aberta Nenhuma\nap 00:00:00:00:00:03 50 802.11n\n"
      "network \"a\\\"b\\\\c\" Aberta Nenhuma\nap 00:00:00:00:00:04 50 802.11n\n");
  // Three spellings in the scenario must end up as the same kind of output: a single Latin-1 byte
  // per accented letter.
  std::string t = radio.Out({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_NE(t.find("SSID 1 : Caf\xE9 Central\r\n"), std::string::npos);
  EXPECT_NE(t.find("SSID 2 : P\xE3o\r\n"), std::string::npos);
  EXPECT_NE(t.find("SSID 3 : Cora\xE7\xE3o\r\n"), std::string::npos);
  // The scenario's "a\"b\\c" unescapes to a"b\c: backslash escapes a quote and a backslash inside
  // the quoted name.
  EXPECT_NE(t.find("SSID 4 : a\"b\\c\r\n"), std::string::npos);
}

// Characters beyond Latin-1 are written as [U+hex] tokens, while Latin-1 letters stay single
// bytes. Two names that differ only in one such character therefore print differently.
TEST(NetshSimText, NamesOutsideLatin1AreShownByTheirCodesAndNeverAlike) {
  Radio radio("network \"Caf\xC3\xA9 \xF0\x9F\x98\x80\" Aberta Nenhuma\nap 00:00:00:00:00:01 50 802.11n\n"
              "network \"Caf\xC3\xA9 \xF0\x9F\x98\x8E\" Aberta Nenhuma\nap 00:00:00:00:00:02 50 802.11n\n"
              "network \"\xD0\xA1\xD0\xB5\xD1\x82\xD1\x8C\" Aberta Nenhuma\nap 00:00:00:00:00:03 50 802.11n\n");
  std::string t = radio.Out({"wlan", "show", "networks"});
  EXPECT_NE(t.find("SSID 1 : Caf\xE9 [U+1F600]\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("SSID 2 : Caf\xE9 [U+1F60E]\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("SSID 3 : [U+0421][U+0435][U+0442][U+044C]\r\n"), std::string::npos) << t;
  // The profile is named by the printable spelling that the network list shows. Connect by that
  // spelling then reaches the second network, not the first.
  radio.Run({"wlan", "add", "profile",
             "filename=" + radio.WriteFile("p.xml", ProfileText("Caf\xE9 [U+1F60E]\r\n", "", true))});
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=Caf\xE9 [U+1F60E]"})));
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find(": Caf\xE9 [U+1F60E]\r\n"), std::string::npos);
}

// "generate N M" makes N networks named Rede Gerada 1..N, each with M access points. With 40 and
// 2, that gives 40 SSID lines, 40 second-BSSID lines and 40 × 2 = 80 signal lines.
TEST(NetshSimText, ManyNetworksAreAllPrintedEvenBeyondAPipeBuffer) {
  Radio forty("generate 40 2\n");
  std::string t = forty.Out({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_NE(t.find("H\xE1 40 redes"), std::string::npos);
  EXPECT_EQ(Count(t, "\r\nSSID "), 40u);
  EXPECT_EQ(Count(t, "    BSSID 2 "), 40u);
  EXPECT_EQ(Count(t, "Sinal"), 80u);
  EXPECT_NE(t.find("SSID 10 : Rede Gerada 10\r\n"), std::string::npos);
  EXPECT_NE(t.find("SSID 40 : Rede Gerada 40\r\n"), std::string::npos);

  // With 300 networks of 3 access points, the output exceeds 65536 bytes, the usual pipe capacity
  // on Linux. All 300 must arrive, and the text must end in a complete CRLF rather than being cut
  // short.
  Radio big("generate 300 3\n");
  std::string b = big.Out({"wlan", "show", "networks", "mode=bssid"});
  EXPECT_GT(b.size(), 65536u);
  EXPECT_EQ(Count(b, "\r\nSSID "), 300u);
  EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
  EXPECT_NE(b.find("SSID 300 : Rede Gerada 300\r\n"), std::string::npos);
}

TEST(NetshSimSwitches, SlowAnswersAfterTheDelayAndCompletely) {
  // "delay 300" holds back the answer by at least 300 ms, but the answer is still the full
  // byte-exact listing.
  Radio radio(kSmall + "delay 300\n");
  auto start = std::chrono::steady_clock::now();
  NetshResult r = radio.Run({"wlan", "show", "networks", "mode=bssid"});
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(ms.count(), 300);
  EXPECT_EQ(r.out, kExampleNetworks);
  // An association slower than every other answer: only connect waits for it.
  Radio slow(kSmall + "associate 300\n");
  // With "associate 300", the network listing is unchanged. Only connect is timed below, and it
  // must still take at least 300 ms and succeed.
  EXPECT_EQ(slow.Out({"wlan", "show", "networks", "mode=bssid"}), kExampleNetworks);
  start = std::chrono::steady_clock::now();
  NetshResult c = slow.Run({"wlan", "connect", "name=CasaAzul"});
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 300);
  EXPECT_TRUE(HasSuccessWord(c.out));
}

// With "silent", every command, including the ones that would change state, prints nothing on
// either stream.
TEST(NetshSimSwitches, SilentPrintsNothingAndChangesNothing) {
  Radio radio(kSmall + "silent\n");
  for (auto args : std::vector<std::vector<std::string>>{{"wlan", "show", "interfaces"},
                                                         {"wlan", "show", "networks", "mode=bssid"},
                                                         {"wlan", "show", "profiles"},
                                                         {"wlan", "delete", "profile", "name=CasaAzul"},
                                                         {"wlan", "disconnect"}}) {
    NetshResult r = radio.Run(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
  // Delete and disconnect left no state file, so silent calls change nothing.
  EXPECT_FALSE(FileExists(radio.StatePath()));
}

// Under "fail service" or "fail interface", each command prints only that case's one fixed
// sentence on standard output, whatever it asked for. This includes connect with a plain-word
// name.
TEST(NetshSimSwitches, FailingServiceAndMissingInterface) {
  const std::string stopped =
      "O Servi\xE7o de Configura\xE7\xE3o Autom\xE1tica de Rede Sem Fio (wlansvc) n\xE3o est\xE1 em "
      "execu\xE7\xE3o.\r\n";
  const std::string no_iface = "N\xE3o h\xE1 nenhuma interface sem fio no sistema.\r\n";
  Radio service(kSmall + "fail service\n");
  Radio iface(kSmall + "fail interface\n");
  for (auto args : std::vector<std::vector<std::string>>{{"wlan", "show", "interfaces"},
                                                         {"wlan", "show", "networks", "mode=bssid"},
                                                         {"wlan", "show", "profiles"},
                                                         {"wlan", "connect", "CasaAzul"},
                                                         {"wlan", "delete", "profile", "name=CasaAzul"},
                                                         {"wlan", "disconnect"}}) {
    EXPECT_EQ(service.Out(args), stopped);
    EXPECT_EQ(iface.Out(args), no_iface);
  }
  // Nothing was deleted: no state was ever written.
  EXPECT_FALSE(FileExists(service.StatePath()));
  EXPECT_FALSE(FileExists(iface.StatePath()));
  // The service still fails on a later call, so no listing ever appears.
  EXPECT_EQ(service.Out({"wlan", "show", "networks"}).find("SSID 1"), std::string::npos);
}

TEST(NetshSimState, ConnectDisconnectAndAddProfilePersistAcrossCalls) {
  // The scenario spells the name in UTF-8, while the commands below use the Latin-1 spelling that
  // the program prints.
  Radio radio(kSmall + "network \"Padaria P\xC3\xA3o Quente\" WPA2-Personal CCMP key=paoquente77\n"
                       "ap 18:0f:76:5e:01:9a 54 802.11n\n");
  const std::string padaria = "Padaria P\xE3o Quente";
  // No profile yet: refused, and nothing changes.
  NetshResult r = radio.Run({"wlan", "connect", padaria});
  EXPECT_EQ(r.out, "N\xE3o h\xE1 nenhum perfil \"" + padaria + "\" atribu\xED" "do \xE0 interface \"Wi-Fi\".\r\n");
  EXPECT_FALSE(HasSuccessWord(r.out));

  // Adding the same file twice: the first add reports the profile added, and the second reports it
  // updated, with no second entry.
  std::string xml = radio.WriteFile("zelnar.xml", ProfileXml(padaria, "paoquente77"));
  EXPECT_EQ(radio.Out({"wlan", "add", "profile", "filename=" + xml}),
            "O perfil " + padaria + " foi adicionado na interface Wi-Fi.\r\n");
  EXPECT_NE(radio.Out({"wlan", "show", "profiles"}).find("Usu\xE1rios : " + padaria + "\r\n"), std::string::npos);
  EXPECT_EQ(radio.Out({"wlan", "add", "profile", "filename=" + xml}),
            "O perfil " + padaria + " foi atualizado na interface Wi-Fi.\r\n");

  // The program hands the raw name, line end included: it is not part of it.
  EXPECT_EQ(radio.Out({"wlan", "connect", padaria + "\r\n"}), "Solicita\xE7\xE3o de conex\xE3o conclu\xED" "da com \xEAxito.\r\n");
  std::string iface = radio.Out({"wlan", "show", "interfaces"});
  EXPECT_NE(iface.find("    SSID                   : " + padaria + "\r\n"), std::string::npos);
  // Connecting to the new network replaced the earlier connection, so the old name no longer
  // appears anywhere in the interfaces block.
  EXPECT_EQ(iface.find("CasaAzul"), std::string::npos);

  EXPECT_EQ(radio.Out({"wlan", "disconnect"}),
            "Solicita\xE7\xE3o de desconex\xE3o conclu\xED" "da com \xEAxito para a interface \"Wi-Fi\".\r\n");
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find("Estado                 : desconectado"),
            std::string::npos);
  // name= works as well as the plain word.
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=CasaAzul"})));
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find(": CasaAzul\r\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(radio.StatePath().c_str(), &st), 0);
  // The state file's permission bits must be exactly owner read and write: 0600, with nothing for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The disconnect recorded under the first scenario must not carry over. A second scenario file
// with the same contents, given the same state file, still starts connected.
TEST(NetshSimState, AnotherScenarioStartsFromItsOwnPoint) {
  Radio radio(kSmall);
  ASSERT_TRUE(HasSuccessWord(radio.Out({"wlan", "disconnect"})));
  TempDir other;
  std::string scenario = other.Write("b.scenario", kSmall);
  // Same state file, other scenario: the old state does not leak into it.
  NetshResult r = RunNetsh({"wlan", "show", "interfaces"},
                           {"ZELNAR_WIFI=sim:" + scenario, "ZELNAR_WIFI_STATE=" + radio.StatePath()});
  EXPECT_NE(r.out.find("Estado                 : conectado"), std::string::npos);
}

// Sixteen threads each run add profile and then connect (even i) or disconnect (odd i) as separate
// processes at the same time. None of the adds may be lost.
TEST(NetshSimState, ConcurrentCallsKeepEveryChange) {
  Radio radio(kSmall);
  const int kCalls = 16;
  std::vector<std::string> files;
  for (int i = 0; i < kCalls; ++i)
    files.push_back(radio.WriteFile("p" + std::to_string(i) + ".xml", ProfileXml("Perfil " + std::to_string(i), "chave12345")));
  std::vector<std::thread> threads;
  std::vector<NetshResult> results(kCalls);
  for (int i = 0; i < kCalls; ++i)
    threads.emplace_back([&, i] {
      results[i] = radio.Run({"wlan", "add", "profile", "filename=" + files[i]});
      radio.Run(i % 2 ? std::vector<std::string>{"wlan", "disconnect"}
                      : std::vector<std::string>{"wlan", "connect", "CasaAzul"});
    });
  for (std::thread& t : threads) t.join();
  std::string profiles = radio.Out({"wlan", "show", "profiles"});
  for (int i = 0; i < kCalls; ++i) {
    // Each profile name is new, so every answer must say added, and none may report updated.
    EXPECT_NE(results[i].out.find("foi adicionado"), std::string::npos) << i;
    EXPECT_EQ(Count(profiles, ": Perfil " + std::to_string(i) + "\r\n"), 1u) << i;
  }
  // 16 added profiles plus the scenario's CasaAzul gives 17 profile lines.
  EXPECT_EQ(Count(profiles, "Perfil de Todos"), kCalls + 1u);
  std::string state = ReadFileBytes(radio.StatePath());
  // rfind with position 0 checks only for a match at the very start. The state file must open with
  // its header line, so it was not left half-written by the racing processes.
  EXPECT_EQ(state.rfind("zelnar-wifi-state 2\n", 0), 0u);
}

TEST(NetshSimConnect, FailuresAreSentencesWithoutTheSuccessWord) {
  // Four refusals from one scenario: Escritório has a profile with the wrong key, Longe Daqui has
  // a profile but no network, Biblioteca has a network but no profile, and one connect names
  // nothing.
  Radio radio(kSmall +
              "network \"Escrit\xC3\xB3rio\" WPA2-Personal CCMP key=certa12345\nap 9c:00:00:00:00:01 47 802.11ac\n"
              "profile \"Escrit\xC3\xB3rio\" key=errada1234\n"
              "profile \"Longe Daqui\" key=qualquer99\n");
  // The command's Latin-1 name matches the profile that the scenario spelled in UTF-8.
  NetshResult wrong = radio.Run({"wlan", "connect", "Escrit\xF3rio"});
  EXPECT_EQ(wrong.out, "Falha ao conectar \xE0 rede \"Escrit\xF3rio\": a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.\r\n");
  NetshResult far = radio.Run({"wlan", "connect", "Longe Daqui"});
  EXPECT_EQ(far.out, "A rede especificada pelo perfil \"Longe Daqui\" n\xE3o est\xE1 dispon\xEDvel para conex\xE3o.\r\n");
  NetshResult none = radio.Run({"wlan", "connect", "Biblioteca"});
  EXPECT_NE(none.out.find("N\xE3o h\xE1 nenhum perfil \"Biblioteca\""), std::string::npos);
  NetshResult empty = radio.Run({"wlan", "connect"});
  EXPECT_NE(empty.out.find("obrigat\xF3rio"), std::string::npos);
  // name= alone names the hidden network, which has no profile here.
  EXPECT_NE(radio.Out({"wlan", "connect", "name=\r\n"}).find("N\xE3o h\xE1 nenhum perfil \"\""), std::string::npos);
  for (const NetshResult* r : {&wrong, &far, &none, &empty}) {
    EXPECT_FALSE(HasSuccessWord(r->out));
    // Every refusal must also exit non-zero, not just avoid the success word.
    EXPECT_NE(r->status, 0);
  }
  // None of them changed the connection.
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find(": CasaAzul\r\n"), std::string::npos);
  // The right key replaces the wrong one.
  std::string xml = radio.WriteFile("e.xml", ProfileXml("Escrit\xF3rio", "certa12345"));
  // Adding a profile under an existing name reports it updated, and the new key replaces the wrong
  // one.
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + xml}).find("atualizado"), std::string::npos);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "Escrit\xF3rio"})));
}

TEST(NetshSimConnect, OpenNetworkNeedsAProfileButNoKey) {
  Radio radio(kSmall);
  // Even an open network is refused until a profile for it exists.
  EXPECT_FALSE(HasSuccessWord(radio.Out({"wlan", "connect", "Biblioteca"})));
  // The profile is built with an empty key and the last flag set, and that is enough for the open
  // network.
  std::string xml = radio.WriteFile("open.xml", ProfileXml("Biblioteca", "", true));
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + xml}).find("adicionado"), std::string::npos);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "Biblioteca"})));
  // An open profile cannot reach a secured network.
  radio.Out({"wlan", "add", "profile", "filename=" + radio.WriteFile("casa.xml", ProfileXml("CasaAzul", "", true))});
  // The same kind of keyless profile for the keyed network is still refused.
  EXPECT_FALSE(HasSuccessWord(radio.Out({"wlan", "connect", "CasaAzul"})));
}

// Names full of shell metacharacters and markup are used as network names, profile names and
// connect arguments. Each must round-trip as plain bytes, and no command inside them may run.
TEST(NetshSimConnect, HostileNamesAreJustBytes) {
  const std::vector<std::string> names = {"a\" & touch PWNED & \"", "$(touch PWNED)", "`touch PWNED`",
                                          "x; touch PWNED", "<b>&amp;</b> | >PWNED"};
  std::string scenario;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string quoted;
    // Escapes only '"' and '\\' with a backslash, which is the quoting the scenario parser undoes.
    for (char c : names[i]) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    scenario += "network \"" + quoted + "\" WPA2-Personal CCMP key=chave" + std::to_string(1000 + i) + "\n";
    // The last BSSID digit is i, giving 0 to 4 here, which stays a single hex digit while there
    // are fewer than ten names.
    scenario += "ap 02:00:00:00:00:0" + std::to_string(i) + " 50 802.11n\n";
  }
  Radio radio(scenario);
  std::string t = radio.Out({"wlan", "show", "networks", "mode=bssid"});
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(t.find("SSID " + std::to_string(i + 1) + " : " + names[i] + "\r\n"), std::string::npos) << names[i];
    std::string xml = radio.WriteFile("h" + std::to_string(i) + ".xml",
                                      ProfileXml(names[i], "chave" + std::to_string(1000 + i)));
    EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + xml}).find("adicionado"), std::string::npos);
    // The CRLF after the name is dropped by the program, as when it hands over the raw line.
    EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", names[i] + "\r\n"}))) << names[i];
    EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find(": " + names[i] + "\r\n"), std::string::npos);
  }
  // Relative to the test's working directory: if any name had been run by a shell, this file would
  // exist.
  EXPECT_FALSE(FileExists("PWNED"));
}

TEST(NetshSimProfile, BadFilesAndTheNameFallback) {
  Radio radio(kSmall);
  // A missing file gives the not-found sentence on standard output rather than a crash or an empty
  // answer.
  EXPECT_EQ(radio.Out({"wlan", "add", "profile", "filename=/nonexistent/zelnar.xml"}),
            "O sistema n\xE3o pode encontrar o arquivo especificado.\r\n");
  // The XML is cut off before its closing tag, so it is not well-formed, and add reports the
  // profile as corrupt.
  std::string bad = radio.WriteFile("bad.xml", "<WLANProfile><name>x</name>");
  EXPECT_EQ(radio.Out({"wlan", "add", "profile", "filename=" + bad}),
            "Erro de formato de perfil 0x80420011:\r\nO perfil de conex\xE3o de rede est\xE1 corrompido.\r\n");
  std::string badhex = radio.WriteFile("badhex.xml", ProfileXml("Biblioteca", "", true));
  std::string text = ReadFileBytes(badhex);
  // "<hex>" is 5 bytes long, so this overwrites the first two hex digits of the SSID with "ZZ".
  // These are not hex, and the profile must be refused as corrupt.
  text.replace(text.find("<hex>") + 5, 2, "ZZ");
  radio.WriteFile("badhex.xml", text);
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + badhex}).find("corrompido"), std::string::npos);
  // Without <hex> the SSID's <name> is used, its line end trimmed.
  std::string nohex = ProfileXml("Biblioteca", "", true);
  // Erases from the indented <hex> line through "</hex>\r\n" (8 bytes), computed as end minus
  // start. The 24-space indent must match what ProfileXml writes, or find would fail.
  nohex.erase(nohex.find("                        <hex>"), nohex.find("</hex>\r\n") + 8 - nohex.find("                        <hex>"));
  std::string path = radio.WriteFile("nohex.xml", nohex);
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + path}).find("adicionado"), std::string::npos);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "Biblioteca"})));
  // The fallback profile is stored under its trimmed name once, with no second entry carrying a
  // line end.
  EXPECT_EQ(Count(radio.Out({"wlan", "show", "profiles"}), "Biblioteca\r\n"), 1u);
}

TEST(NetshSimProfile, WindowsStyleAndQuotedFileNames) {
  Radio radio(kSmall);
  TempDir drives;
  // The Windows path C:\kelmar\som\zelnar\zelnar.xml is expected to resolve to
  // c/kelmar/som/zelnar/zelnar.xml under the drives root given in the third setting.
  drives.Write("c/kelmar/som/zelnar/zelnar.xml", ProfileXml("Biblioteca", "", true));
  NetshResult r = RunNetsh({"wlan", "add", "profile", "filename=C:\\kelmar\\som\\zelnar\\zelnar.xml"},
                           {"ZELNAR_WIFI=sim:" + radio.scenario(), "ZELNAR_WIFI_STATE=" + radio.StatePath(),
                            "ZELNAR_DRIVES=" + drives.path()});
  EXPECT_EQ(r.out, "O perfil Biblioteca foi adicionado na interface Wi-Fi.\r\n");
  std::string xml = radio.WriteFile("a b.xml", ProfileXml("Biblioteca", "", true));
  // The quotes around the path and the trailing CRLF are removed, so a path containing a space is
  // found. It is the same profile name, so the answer says updated.
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=\"" + xml + "\"\r\n"}).find("atualizado"),
            std::string::npos);
}

// Expected answer of a delete that removed the named profile.
std::string DeletedText(const std::string& name) {
  return "O perfil \"" + name + "\" foi exclu\xED" "do da interface \"Wi-Fi\".\r\n";
}
// Expected answer of a delete whose name matches no profile.
std::string NotFoundText(const std::string& name) {
  return "O perfil \"" + name + "\" n\xE3o foi encontrado em nenhuma interface.\r\n";
}

TEST(NetshSimDelete, DeletedProfileIsGoneButTheConnectionStays) {
  Radio radio(kSmall + "profile \"Biblioteca\"\n");
  // The CRLF after the name is dropped before matching, so this deletes CasaAzul.
  NetshResult r = radio.Run({"wlan", "delete", "profile", "name=CasaAzul\r\n"});
  EXPECT_EQ(r.out, DeletedText("CasaAzul"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::string profiles = radio.Out({"wlan", "show", "profiles"});
  EXPECT_EQ(profiles.find(": CasaAzul\r\n"), std::string::npos);
  EXPECT_NE(profiles.find("    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n"), std::string::npos);
  // Still connected to the network whose profile went away.
  std::string iface = radio.Out({"wlan", "show", "interfaces"});
  EXPECT_NE(iface.find("    Estado                 : conectado\r\n"), std::string::npos);
  // Deleting the profile left the live connection untouched: the state still reads connected to
  // CasaAzul.
  EXPECT_NE(iface.find("    SSID" + std::string(19, ' ') + ": CasaAzul\r\n"), std::string::npos);
  // But it cannot be connected to again, and it cannot be deleted twice.
  ASSERT_TRUE(HasSuccessWord(radio.Out({"wlan", "disconnect"})));
  NetshResult again = radio.Run({"wlan", "connect", "CasaAzul"});
  EXPECT_EQ(again.out, "N\xE3o h\xE1 nenhum perfil \"CasaAzul\" atribu\xED" "do \xE0 interface \"Wi-Fi\".\r\n");
  NetshResult twice = radio.Run({"wlan", "delete", "profile", "name=CasaAzul"});
  EXPECT_EQ(twice.out, NotFoundText("CasaAzul"));
  EXPECT_NE(twice.status, 0);
  struct stat st;
  ASSERT_EQ(stat(radio.StatePath().c_str(), &st), 0);
  // The rewrite made by delete keeps the state file at 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Keywords in any case; a profile added back connects again.
  EXPECT_EQ(radio.Out({"WLAN", "Delete", "PROFILE", "NAME=Biblioteca"}), DeletedText("Biblioteca"));
  EXPECT_NE(radio.Out({"wlan", "show", "profiles"}).find("-------------\r\n    <Nenhum>\r\n"), std::string::npos);
  std::string xml = radio.WriteFile("casa.xml", ProfileXml("CasaAzul", "segredo123"));
  EXPECT_NE(radio.Out({"wlan", "add", "profile", "filename=" + xml}).find("adicionado"), std::string::npos);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "CasaAzul"})));
}

// Names are compared exactly. A network without a profile, a different letter case, a trailing
// space and an empty name all give not-found and exit non-zero.
TEST(NetshSimDelete, UnknownOrMissingNameDeletesNothing) {
  Radio radio(kSmall);
  for (const std::string& name :
       {std::string("Biblioteca"), std::string("casaazul"), std::string("CasaAzul "), std::string("")}) {
    NetshResult r = radio.Run({"wlan", "delete", "profile", "name=" + name});
    EXPECT_EQ(r.out, NotFoundText(name));
    EXPECT_FALSE(HasSuccessWord(r.out));
    EXPECT_NE(r.status, 0);
  }
  // Only name= names the profile; without it, the usage.
  for (auto args : std::vector<std::vector<std::string>>{{"wlan", "delete", "profile"},
                                                         {"wlan", "delete", "profile", "CasaAzul"}}) {
    NetshResult r = radio.Run(args);
    EXPECT_EQ(r.out, "O par\xE2metro \"name\" \xE9 obrigat\xF3rio. Uso: delete profile name=<perfil>\r\n");
    EXPECT_NE(r.status, 0);
  }
  // No failed delete wrote a state file, and CasaAzul is still listed once.
  EXPECT_FALSE(FileExists(radio.StatePath()));
  EXPECT_EQ(Count(radio.Out({"wlan", "show", "profiles"}), ": CasaAzul\r\n"), 1u);
}

TEST(NetshSimDelete, HostileAndOptionLikeNamesDeleteExactlyThatProfile) {
  const std::vector<std::string> names = {"a\" & del PWNED & \"", "$(touch PWNED)", "--help", "-h",
                                          "name=CasaAzul", "a=b", "Caf\xE9 \"Central\"", "x; rm -rf PWNED"};
  std::string scenario = kSmall;
  for (const std::string& n : names) {
    std::string quoted;
    for (char c : n) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    scenario += "profile \"" + quoted + "\" key=qualquer99\n";
  }
  Radio radio(scenario);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(radio.Out({"wlan", "delete", "profile", "name=" + names[i] + "\r\n"}), DeletedText(names[i]))
        << names[i];
    std::string profiles = radio.Out({"wlan", "show", "profiles"});
    EXPECT_EQ(profiles.find(": " + names[i] + "\r\n"), std::string::npos) << names[i];
    // Every profile not yet deleted must still be listed after each delete.
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(profiles.find(": " + names[j] + "\r\n"), std::string::npos);
    EXPECT_NE(profiles.find(": CasaAzul\r\n"), std::string::npos);
  }
  EXPECT_FALSE(FileExists("PWNED"));
}

// The first 12 profiles are added up front. Then 12 threads each delete one of them and add a
// different one, all at once. Finally none of the first set may remain, and each of the second set
// must appear once.
TEST(NetshSimDelete, ConcurrentAddsAndDeletesKeepEveryChange) {
  Radio radio(kSmall);
  const int kCalls = 12;
  std::vector<std::string> files;
  for (int i = 0; i < 2 * kCalls; ++i)
    files.push_back(radio.WriteFile("p" + std::to_string(i) + ".xml", ProfileXml("Perfil " + std::to_string(i), "chave12345")));
  for (int i = 0; i < kCalls; ++i) ASSERT_EQ(radio.Run({"wlan", "add", "profile", "filename=" + files[i]}).status, 0);
  std::vector<std::thread> threads;
  std::vector<NetshResult> deleted(kCalls);
  for (int i = 0; i < kCalls; ++i)
    threads.emplace_back([&, i] {
      deleted[i] = radio.Run({"wlan", "delete", "profile", "name=Perfil " + std::to_string(i)});
      radio.Run({"wlan", "add", "profile", "filename=" + files[kCalls + i]});
    });
  for (std::thread& t : threads) t.join();
  std::string profiles = radio.Out({"wlan", "show", "profiles"});
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(deleted[i].out, DeletedText("Perfil " + std::to_string(i)));
    EXPECT_EQ(Count(profiles, ": Perfil " + std::to_string(i) + "\r\n"), 0u) << i;
    EXPECT_EQ(Count(profiles, ": Perfil " + std::to_string(kCalls + i) + "\r\n"), 1u) << i;
  }
  // 12 new profiles plus CasaAzul gives 13 profile lines.
  EXPECT_EQ(Count(profiles, "Perfil de Todos"), kCalls + 1u);
}

TEST(NetshSimCommands, UnknownCommandsGoToTheErrorStream) {
  Radio radio(kSmall);
  NetshResult r = radio.Run({"wlan", "show", "drivers"});
  EXPECT_EQ(r.out, "");
  // The command's words are echoed back joined by single spaces, on the error stream only, and the
  // exit status is non-zero.
  EXPECT_EQ(r.err, "O seguinte comando n\xE3o foi encontrado: wlan show drivers.\r\n");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(radio.Run({"lan", "show"}).err, "O seguinte comando n\xE3o foi encontrado: lan show.\r\n");
  // Keywords in any letter case, as netsh takes them.
  EXPECT_EQ(radio.Out({"WLAN", "Show", "Networks", "MODE=BSSID"}), kExampleNetworks);
}

TEST(NetshSimScenario, BrokenScenarioIsReportedOnTheErrorStream) {
  Radio radio("network \"Sem fecho WPA2-Personal CCMP key=x\n");
  NetshResult r = radio.Run({"wlan", "show", "networks"});
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("linha 1"), std::string::npos);
  Radio nokey("network \"A\" WPA2-Personal CCMP\n");
  // A keyed network with no key= is refused, and the message names the missing key=.
  EXPECT_NE(nokey.Run({"wlan", "show", "networks"}).err.find("key="), std::string::npos);
  // A line end written into a name would break the layout the program reads.
  Radio lineEnd("network \"A\\x0dB\" Aberta Nenhuma\n");
  // A \x0d escape inside a name is refused while the scenario is read, and the refusal names the
  // line-end problem.
  EXPECT_NE(lineEnd.Run({"wlan", "show", "networks"}).err.find("nome com fim de linha"), std::string::npos);
}

TEST(NetshSimScenario, DemoScenarioIsTheEmbeddedOneAndHasThePracticeCases) {
  TempDir dir;
  std::string state = "ZELNAR_WIFI_STATE=" + dir.path() + "/s";
  // The source-directory macro points at the demo scenario file in the source tree.
  std::string demo = std::string(ZELNAR_SOURCE_DIR) + "/tools/netsh/demo.scenario";
  std::vector<std::string> args = {"wlan", "show", "networks", "mode=bssid"};
  std::string file = RunNetsh(args, {"ZELNAR_WIFI=sim:" + demo, state}).out;
  // A sim: setting with nothing after the colon selects the built-in scenario, which must list
  // exactly what the demo file lists.
  std::string embedded = RunNetsh(args, {"ZELNAR_WIFI=sim:", state}).out;
  EXPECT_EQ(file, embedded);
  // At least eight networks, with the case kinds the trailing notes mark below.
  EXPECT_GE(Count(file, "\r\nSSID "), 8u);
  EXPECT_NE(file.find(" : \r\n    Tipo de rede"), std::string::npos);        // hidden
  EXPECT_NE(file.find(" : Caf\xE9 Central\r\n"), std::string::npos);         // accented
  EXPECT_NE(file.find("    BSSID 2 "), std::string::npos);                   // two access points
  EXPECT_NE(file.find(": Aberta\r\n"), std::string::npos);                   // open
  // The built-in scenario starts connected and has at least two profiles. These calls share the
  // state path used above.
  std::string iface = RunNetsh({"wlan", "show", "interfaces"}, {"ZELNAR_WIFI=sim:", state}).out;
  EXPECT_NE(iface.find("conectado"), std::string::npos);
  std::string profiles = RunNetsh({"wlan", "show", "profiles"}, {"ZELNAR_WIFI=sim:", state}).out;
  EXPECT_GE(Count(profiles, "Perfil de Todos"), 2u);
}
// The networks people meet beyond the home router.
const std::string kOutside =
    "network \"Casa Oculta\" WPA2-Personal CCMP key=oculta123 hidden\n"
    "ap 52:00:00:00:00:01 30 802.11n\n"
    "network \"eduroam\" WPA2-Enterprise CCMP user=aluno@ufx.br password=segredo123\n"
    "ap 52:00:00:00:00:02 63 802.11ac\n"
    "network \"Casa WPA3\" WPA3-Personal CCMP key=wpa3segura\n"
    "ap 52:00:00:00:00:03 70 802.11ax\n"
    "network \"Hotel\" Aberta Nenhuma\n"
    "ap 52:00:00:00:00:04 77 802.11n\n"
    "internet \"Hotel\" portal\n"
    "network \"Ponto\" Aberta Nenhuma\n"
    "ap 52:00:00:00:00:05 50 802.11n\n"
    "internet \"Ponto\" none\n"
    "network \"Praia\" Aberta Nenhuma\n"
    "ap 52:00:00:00:00:06 50 802.11n\n"
    "internet \"Praia\" limited\n"
    "network \"Casa\" Aberta Nenhuma\n"
    "ap 52:00:00:00:00:07 50 802.11n\n";

// Adds the profile the program writes for these settings (and the user's
// credentials for 802.1X); the answer of add profile.
NetshResult AddProfileOf(const Radio& radio, const ProfileSettings& settings, const std::string& user = "",
                         const std::string& password = "") {
  // Files are always written as p.xml and u.xml, so each call overwrites the last one.
  // eapuserdata= is added only for enterprise security.
  std::vector<std::string> args = {"wlan", "add", "profile", "filename=" + radio.WriteFile("p.xml", ProfileText(settings))};
  if (settings.security == Security::kEnterprise)
    args.push_back("eapuserdata=" + radio.WriteFile("u.xml", EapUserDataText(user, password)));
  return radio.Run(args);
}

// Fields not set here, such as hidden and realm, keep ProfileSettings' defaults.
ProfileSettings Settings(const std::string& name, Security security, const std::string& key = "") {
  ProfileSettings s;
  s.name = name;
  s.security = security;
  s.key = key;
  return s;
}

TEST(NetshSimOutside, AHiddenNetworkIsListedWithoutItsNameAndJoinedOnlyByANonBroadcastProfile) {
  Radio radio(kOutside);
  std::string t = radio.Out({"wlan", "show", "networks", "mode=bssid"});
  // A network marked hidden in the scenario is listed with an empty SSID, and its real name
  // appears nowhere.
  EXPECT_NE(t.find("SSID 1 : \r\n    Tipo de rede"), std::string::npos) << t;
  EXPECT_EQ(t.find("Casa Oculta"), std::string::npos) << t;
  // A profile that does not say the network hides its name never finds it.
  ProfileSettings plain = Settings("Casa Oculta", Security::kKey, "oculta123");
  ASSERT_EQ(AddProfileOf(radio, plain).status, 0);
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=Casa Oculta"}),
            "A rede especificada pelo perfil \"Casa Oculta\" n\xE3o est\xE1 dispon\xEDvel para conex\xE3o.\r\n");
  // Re-adding under the same name with hidden set updates the profile. Only then does connect find
  // the network.
  plain.hidden = true;
  ASSERT_EQ(AddProfileOf(radio, plain).status, 0);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=Casa Oculta"})));
  EXPECT_NE(radio.Out({"wlan", "show", "interfaces"}).find("    SSID                   : Casa Oculta\r\n"),
            std::string::npos);
  // Connected, the radio has learnt its name and lists it.
  EXPECT_NE(radio.Out({"wlan", "show", "networks"}).find("SSID 1 : Casa Oculta\r\n"), std::string::npos);
}

TEST(NetshSimOutside, AnEnterpriseNetworkTakesItsLoginWithTheServerCheckedForTheRealm) {
  Radio radio(kOutside);
  ProfileSettings eap = Settings("eduroam", Security::kEnterprise);
  eap.realm = "ufx.br";
  // A wrong password is refused with the user-or-password sentence.
  ASSERT_EQ(AddProfileOf(radio, eap, "aluno@ufx.br", "errada").status, 0);
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=eduroam"}),
            "Falha ao conectar \xE0 rede \"eduroam\": o usu\xE1rio ou a senha n\xE3o foram aceitos.\r\n");
  // A server whose certificate is for another realm is not trusted.
  eap.realm = "ufy.br";
  ASSERT_EQ(AddProfileOf(radio, eap, "aluno@ufx.br", "segredo123").status, 0);
  const std::string refused =
      "Falha ao conectar \xE0 rede \"eduroam\": o certificado do servidor n\xE3o foi aceito.\r\n";
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=eduroam"}), refused);
  // A realm that only ends the server's name, not at a dot, is another one.
  eap.realm = "fx.br";
  ASSERT_EQ(AddProfileOf(radio, eap, "aluno@ufx.br", "segredo123").status, 0);
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=eduroam"}), refused);
  // Nor one that is not checked at all.
  eap.realm = "ufx.br";
  std::string unchecked = ProfileText(eap);
  // Replaces the 5 bytes ">true" with ">false", switching server validation off. The profile is
  // still added, but connect refuses it with the certificate sentence.
  unchecked.replace(unchecked.find(">true</PerformServerValidation>"), 5, ">false");
  NetshResult added = radio.Run({"wlan", "add", "profile", "filename=" + radio.WriteFile("p.xml", unchecked),
                                 "eapuserdata=" + radio.WriteFile("u.xml", EapUserDataText("aluno@ufx.br", "segredo123"))});
  ASSERT_EQ(added.status, 0);
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=eduroam"}), refused);
  // A key profile never joins it.
  ASSERT_EQ(AddProfileOf(radio, Settings("eduroam", Security::kKey, "segredo123")).status, 0);
  // A key profile for an enterprise network never connects.
  EXPECT_FALSE(HasSuccessWord(radio.Out({"wlan", "connect", "name=eduroam"})));
  ASSERT_EQ(AddProfileOf(radio, eap, "aluno@ufx.br", "segredo123").status, 0);
  // Only the realm that matches, with validation on and the right password, connects.
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=eduroam"})));
}

TEST(NetshSimOutside, AWpa3OnlyNetworkTakesAnSaeProfileOnly) {
  Radio radio(kOutside);
  // A key profile for a WPA3-only network is refused with the wrong-security sentence.
  ASSERT_EQ(AddProfileOf(radio, Settings("Casa WPA3", Security::kKey, "wpa3segura")).status, 0);
  EXPECT_EQ(radio.Out({"wlan", "connect", "name=Casa WPA3"}),
            "Falha na solicita\xE7\xE3o de conex\xE3o: o perfil n\xE3o usa a seguran\xE7" "a desta rede.\r\n");
  // The same name re-added with SAE security updates the profile and then connects.
  ASSERT_EQ(AddProfileOf(radio, Settings("Casa WPA3", Security::kSae, "wpa3segura")).status, 0);
  EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=Casa WPA3"})));
}

TEST(NetshSimOutside, ConnectivityIsThatOfTheConnectedNetwork) {
  Radio radio(kOutside);
  // Each call adds a keyless profile for the name (with the CRLF the program drops), connects, and
  // returns the connectivity line.
  auto connectivity = [&radio](const std::string& name) {
    radio.Run({"wlan", "add", "profile", "filename=" + radio.WriteFile("p.xml", ProfileText(name + "\r\n", "", true))});
    EXPECT_TRUE(HasSuccessWord(radio.Out({"wlan", "connect", "name=" + name})));
    return radio.Out({"wlan", "show", "connectivity"});
  };
  // An internet line in the scenario sets the connected network's connectivity: portal gives
  // portal, none gives nenhuma, limited gives limitada, and a network with no internet line gives
  // internet.
  EXPECT_EQ(connectivity("Hotel"), "    Conectividade          : portal\r\n");
  EXPECT_EQ(connectivity("Ponto"), "    Conectividade          : nenhuma\r\n");
  EXPECT_EQ(connectivity("Praia"), "    Conectividade          : limitada\r\n");
  EXPECT_EQ(connectivity("Casa"), "    Conectividade          : internet\r\n");
  radio.Run({"wlan", "disconnect"});
  // With no connection, connectivity reads nenhuma.
  EXPECT_EQ(radio.Out({"wlan", "show", "connectivity"}), "    Conectividade          : nenhuma\r\n");
}

TEST(NetshSimScenario, OutsideLinesAreCheckedAsTheyAreRead) {
  // An enterprise network needs password= as well as user=.
  Radio nologin("network \"eduroam\" WPA2-Enterprise CCMP user=aluno@ufx.br\n");
  EXPECT_NE(nologin.Run({"wlan", "show", "networks"}).err.find("password="), std::string::npos);
  Radio badinternet("network \"A\" Aberta Nenhuma\ninternet \"A\" sometimes\n");
  EXPECT_NE(badinternet.Run({"wlan", "show", "networks"}).err.find("linha 2"), std::string::npos);
  Radio early("internet \"A\" portal\nnetwork \"A\" Aberta Nenhuma\n");
  EXPECT_NE(early.Run({"wlan", "show", "networks"}).err.find("linha 1"), std::string::npos);
}
// xmllint's exit status for the file against the profile schema's namespaces.
int SchemaCheck(const std::string& file) {
  std::string xsd = std::string(ZELNAR_SOURCE_DIR) + "/tests/data/wlan/profile-v1.xsd";
  return system(("xmllint --noout --schema " + xsd + " " + file + " 2>/dev/null").c_str());
}

// What the XPath expression gives for the file, by xmllint.
std::string XPath(const std::string& file, const std::string& expression) {
  // The expression goes inside double quotes on the shell command line, so it may use only single
  // quotes, as every caller's does.
  std::string command = "xmllint --xpath \"" + expression + "\" " + file + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    // Reads all of xmllint's standard output in 256-byte pieces until fread returns 0.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  // Removes one trailing newline, so a string result compares exactly, for example "true".
  if (!out.empty() && out.back() == '\n') out.pop_back();
  // The result is empty when popen failed or xmllint printed nothing.
  return out;
}

TEST(NetshSimProfile, HiddenAndEnterpriseProfilesValidateAgainstTheSchema) {
  TempDir dir;
  // The name and key carry '"', '<', '&', '>' and '\''. The profile must escape them and still
  // validate.
  ProfileSettings hidden = Settings("Casa \"Oculta\" <&>", Security::kKey, "k<&>\"y'");
  hidden.hidden = true;
  std::string h = dir.Write("hidden.xml", ProfileText(hidden));
  EXPECT_EQ(SchemaCheck(h), 0);
  // Elements are matched by local name and namespace, so the check holds whatever prefix the
  // profile uses.
  EXPECT_EQ(XPath(h, "string(/*[local-name()='WLANProfile' and namespace-uri()="
                     "'http://www.microsoft.com/networking/WLAN/profile/v1']/*[local-name()='SSIDConfig']/"
                     "*[local-name()='nonBroadcast'])"),
            "true");
  ProfileSettings eap = Settings("eduroam", Security::kEnterprise);
  eap.realm = "ufx.br";
  std::string e = dir.Write("eap.xml", ProfileText(eap));
  EXPECT_EQ(SchemaCheck(e), 0);
  const std::string base = "//*[local-name()='Eap' and namespace-uri()="
                           "'http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1']";
  EXPECT_EQ(XPath(e, "string((" + base + ")[1]/*[local-name()='Type'])"), "25");  // PEAP
  EXPECT_EQ(XPath(e, "string((" + base + ")[2]/*[local-name()='Type'])"), "26");  // MSCHAPv2 inside
  // The realm is written as the server name that the client checks.
  EXPECT_EQ(XPath(e, "string(//*[local-name()='OneX' and namespace-uri()='http://www.microsoft.com/networking/OneX/v1']"
                     "//*[local-name()='ServerNames'])"),
            "ufx.br");
  EXPECT_EQ(XPath(e, "string(//*[local-name()='PerformServerValidation' and namespace-uri()="
                     "'http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2'])"),
            "true");
  // An enterprise profile carries no key material at all.
  EXPECT_EQ(XPath(e, "count(//*[local-name()='keyMaterial'])"), "0");
  // The user data, whose password has markup characters and a Latin-1 byte, must be well-formed
  // XML.
  std::string u = dir.Write("user.xml", EapUserDataText("aluno@ufx.br", "a<&>\"'\xE9"));
  EXPECT_EQ(system(("xmllint --noout " + u + " 2>/dev/null").c_str()), 0);
  // The schema does bite: a misplaced flag is refused.
  std::string wrong = ProfileText(hidden);
  // "nonBroadcast>true" is 17 bytes. Replacing the value with one the schema does not accept must
  // fail validation.
  wrong.replace(wrong.find("nonBroadcast>true"), 17, "nonBroadcast>sim");
  EXPECT_NE(SchemaCheck(dir.Write("wrong.xml", wrong)), 0);
  std::string noOneX = ProfileText(eap);
  // "<authMode>user" is 14 bytes. Changing the value to one the schema does not accept must fail
  // validation.
  noOneX.replace(noOneX.find("<authMode>user"), 14, "<authMode>todos");
  EXPECT_NE(SchemaCheck(dir.Write("wrong2.xml", noOneX)), 0);
}
}  // namespace

namespace {
// Answer to wlan calls while the radio is switched off.
const std::string kRadioOff =
    "A interface de rede local sem fio est\xE1 desligada e n\xE3o oferece suporte \xE0 opera\xE7\xE3o solicitada.\r\n";
}  // namespace

// The radio switched on as netsh enables an interface: it stays on for the
// calls that follow, and only the interface's own name switches it.
TEST(NetshSimRadio, SwitchedOnByEnablingTheInterface) {
  // "fail radio" starts the radio off: both show networks and scan print the off sentence.
  Radio radio(kSmall + "fail radio\n");
  EXPECT_EQ(radio.Out({"wlan", "show", "networks"}), kRadioOff);
  EXPECT_EQ(radio.Out({"wlan", "scan"}), kRadioOff);
  // Enabling an interface under another name fails with status 1 and leaves the radio off.
  NetshResult wrong = radio.Run({"interface", "set", "interface", "name=Ethernet", "admin=enabled"});
  EXPECT_EQ(wrong.out, "Falha ao habilitar a interface: n\xE3o h\xE1 interface sem fio com esse nome.\r\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(radio.Out({"wlan", "show", "networks"}), kRadioOff);
  // Enabling the Wi-Fi interface prints nothing and exits 0. The state persists, so later calls
  // list networks and scan quietly.
  NetshResult on = radio.Run({"interface", "set", "interface", "name=Wi-Fi", "admin=enabled"});
  EXPECT_EQ(on.out, "");
  EXPECT_EQ(on.status, 0);
  EXPECT_NE(radio.Out({"wlan", "show", "networks"}).find("SSID 1 : CasaAzul\r\n"), std::string::npos);
  NetshResult scan = radio.Run({"wlan", "scan"});
  EXPECT_EQ(scan.out + scan.err, "");
  EXPECT_EQ(scan.status, 0);
}

// "fail nmcli WORDS": connect answers as the NetworkManager backend does for
// those words of nmcli's, in Portuguese.
TEST(NetshSimConnect, NetworkManagerFailuresAreSaidInPortuguese) {
  const std::string wrongKey =
      "Falha ao conectar \xE0 rede \"CasaAzul\": a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.\r\n";
  const std::string failed = "Falha na solicita\xE7\xE3o de conex\xE3o: ";
  // Each pair is nmcli's words and the sentence connect must print. The wrong-secrets and
  // network-not-found cases reuse the Windows-style sentences. Known failures get their own
  // advice. An unrecognized activation failure is echoed after the prefix without "Error: ", and
  // any other text is echoed as a refusal.
  const std::pair<std::string, std::string> cases[] = {
      {"Error: Connection activation failed: Secrets were required, but not provided", wrongKey},
      {"Error: Connection activation failed: (53) The Wi-Fi network could not be found",
       "A rede especificada pelo perfil \"CasaAzul\" n\xE3o est\xE1 dispon\xEDvel para conex\xE3o.\r\n"},
      {"Error: Timeout expired (20 seconds)",
       failed + "a rede n\xE3o respondeu a tempo; aproxime-se do roteador e tente de novo.\r\n"},
      {"Error: Connection activation failed: (4) The device could not be readied for configuration",
       failed + "o adaptador de rede sem fio n\xE3o ficou pronto; tente de novo em alguns segundos.\r\n"},
      {"Error: Not authorized to control networking.",
       failed + "o NetworkManager n\xE3o deixou este usu\xE1rio alterar as redes sem fio. Use o Zelnar numa "
                "sess\xE3o aberta no pr\xF3prio computador, ou com sudo, ou pe\xE7" "a ao administrador que ponha "
                "seu usu\xE1rio no grupo netdev.\r\n"},
      {"Error: Connection activation failed: Unknown reason",
       failed + "o NetworkManager n\xE3o conseguiu ativar a conex\xE3o: Connection activation failed: Unknown reason\r\n"},
      {"Error: Something new", failed + "o NetworkManager recusou o pedido: Something new\r\n"},
  };
  for (const auto& [words, answer] : cases) {
    // The words are placed inside quotes on the scenario's fail nmcli line. None of them contains
    // a quote or backslash, so no escaping is needed.
    Radio radio(kSmall + "fail nmcli \"" + words + "\"\n");
    NetshResult r = radio.Run({"wlan", "connect", "name=CasaAzul"});
    EXPECT_EQ(r.out, answer) << words;
    // Every mapped failure exits with status 1.
    EXPECT_EQ(r.status, 1) << words;
  }
}
