// The network scan's reading of netsh's text.
#include <gtest/gtest.h>

#include "app/networks.h"

namespace {

// netsh's lines: CR LF ends every one.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string t;
  // Each entry gets its CR LF, the last one included, so an empty entry gives a bare CR LF, the
  // blank line netsh prints.
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

// Builds a one-interface listing with the given name as the SSID value. The BSSID line after it
// also holds the letters SSID, which the tests use to check that only the SSID label is matched.
std::string Interfaces(const std::string& ssid) {
  return Lines({"", "H\xE1 1 interface no sistema:", "", "    Nome                   : Wi-Fi",
                "    Estado                 : conectado", "    SSID                   : " + ssid,
                "    BSSID                  : 00:11:22:33:44:55"});
}

// One network block: a numbered label, then authentication, cipher, one access point whose last
// octet is 10 + n, its signal and its radio type. The signal is passed as text so that a test can
// pass "x" and cut the whole Sinal line out afterwards.
std::string Network(int n, const std::string& name, const std::string& auth, const std::string& cipher,
                    const std::string& signal) {
  return Lines({"SSID " + std::to_string(n) + " : " + name, "    Tipo de rede            : Infraestrutura",
                "    Autentica\xE7\xE3o            : " + auth, "    Criptografia            : " + cipher,
                "    BSSID 1                 : 00:11:22:33:44:" + std::to_string(10 + n),
                "         Sinal             : " + signal, "         Tipo de r\xE1" "dio      : 802.11n"});
}

// The count is only text; each test writes it to match the number of Network blocks it appends.
std::string Header(int count) {
  return Lines({"", "Nome da interface : Wi-Fi", "H\xE1 " + std::to_string(count) + " redes vis\xEDveis no momento.", ""});
}

// Traced: CasaAzul with its CR LF is found in the interfaces text, so it gets conectado;
// WPA2-Personal makes it kKey and adds segura. Biblioteca with Aberta is kOpen and gets no
// security word, only its signal.
TEST(Scan, WorkedExample) {
  std::string networks = Header(2) + Network(1, "CasaAzul", "WPA2-Personal", "CCMP", "88%") +
                         Network(2, "Biblioteca", "Aberta", "Nenhuma", "40%");
  ScanResult r = ParseNetworks(Interfaces("CasaAzul"), networks);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0], "CasaAzul, conectado, segura, sinal 88%");
  EXPECT_EQ(r.items[1], "Biblioteca, sinal 40%");
  EXPECT_EQ(r.rawNames[0], "CasaAzul\r\n");
  EXPECT_EQ(r.rawNames[1], "Biblioteca\r\n");
  EXPECT_EQ(r.security[0], Security::kKey);
  EXPECT_EQ(r.security[1], Security::kOpen);
}

// "Rede" is the start of "Rede2", but "Rede\r\n" is not in the interfaces text, so only Rede2 is
// marked connected.
TEST(Scan, ConnectedNeedsTheWholeNameWithItsLineEnd) {
  std::string networks = Header(2) + Network(1, "Rede", "WPA2-Personal", "CCMP", "50%") +
                         Network(2, "Rede2", "WPA2-Personal", "CCMP", "60%");
  ScanResult r = ParseNetworks(Interfaces("Rede2"), networks);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0], "Rede, segura, sinal 50%");
  EXPECT_EQ(r.items[1], "Rede2, conectado, segura, sinal 60%");
}

TEST(Scan, ControlBytesInANameAreShownAndSaidAsQuestionMarks) {
  std::string networks = Header(1) + Network(1, "Casa\x1B" "Azul\x08\x7F\x07", "WPA2-Personal", "CCMP", "50%");
  ScanResult r = ParseNetworks(Interfaces("Casa\x1B" "Azul\x08\x7F\x07"), networks);
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0], "Casa?Azul???, conectado, segura, sinal 50%");
  EXPECT_EQ(r.rawNames[0], "Casa\x1B" "Azul\x08\x7F\x07\r\n") << "the network itself keeps its bytes";
}

TEST(Scan, SecurityBelongsToEachNetworkOwnStretch) {
  std::string networks = Header(2) + Network(1, "Aberta1", "Aberta", "Nenhuma", "70%") +
                         Network(2, "Fechada", "WPA2-Personal", "CCMP", "20%");
  // With empty interfaces text nothing is connected, and each network's security comes from the
  // lines between its own label and the next one, so Aberta1 being open does not carry over to
  // Fechada.
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0], "Aberta1, sinal 70%");
  EXPECT_EQ(r.items[1], "Fechada, segura, sinal 20%");
}

// What a Portuguese Windows prints for an open network.
TEST(Scan, AbrirIsOpenLikeAberta) {
  // The second network is named Abrir, but its authentication is WPA2-Personal, so it stays kKey.
  std::string networks = Header(2) + Network(1, "Praca", "Abrir", "Nenhuma", "50%") +
                         Network(2, "Abrir", "WPA2-Personal", "CCMP", "60%");
  ScanResult r = ParseNetworks("", networks);
  EXPECT_EQ(r.security, (std::vector<Security>{Security::kOpen, Security::kKey}));
}

TEST(Scan, OpenComesFromTheAuthenticationLineNotTheName) {
  // Names that hold the word: only the authentication value makes a network open.
  std::string networks = Header(3) + Network(1, "Rede Aberta", "WPA2-Personal", "CCMP", "70%") +
                         Network(2, "Aberta", "WPA2-Personal", "CCMP", "60%") +
                         Network(3, "Praca", "Aberta", "Nenhuma", "50%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.security.size(), 3u);
  EXPECT_EQ(r.security[0], Security::kKey);
  EXPECT_EQ(r.security[1], Security::kKey);
  EXPECT_EQ(r.security[2], Security::kOpen);
  // "segura" shows that the word Aberta in the name did not change the security.
  EXPECT_EQ(r.items[0], "Rede Aberta, segura, sinal 70%");
}

TEST(Scan, MissingSignalTakesTheNextOneOrNothing) {
  std::string first = Network(1, "Quieta", "WPA2-Personal", "CCMP", "x");
  // Erases from the indented Sinal line up to the radio type line, which removes exactly the
  // signal line and leaves the rest of the block intact.
  first.erase(first.find("         Sinal"), first.find("         Tipo de r") - first.find("         Sinal"));
  std::string networks = Header(2) + first + Network(2, "Proxima", "Aberta", "Nenhuma", "33%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 2u);
  // Quieta has no signal line of its own, so it takes the next Sinal line in the text, which
  // belongs to Proxima and holds 33%.
  EXPECT_EQ(r.items[0], "Quieta, segura, sinal 33%");
  std::string last = Network(1, "Unica", "Aberta", "Nenhuma", "x");
  last.erase(last.find("         Sinal"), last.find("         Tipo de r") - last.find("         Sinal"));
  r = ParseNetworks("", Header(1) + last);
  ASSERT_EQ(r.items.size(), 1u);
  // When no later signal line exists the value is empty, which leaves "sinal " with its trailing
  // blank.
  EXPECT_EQ(r.items[0], "Unica, sinal ");
}

TEST(Scan, TheHiddenNetworkIsNeverTheConnectedOne) {
  // Its raw name is only a line end, which any interfaces text holds.
  std::string networks = Header(2) + Network(1, "", "WPA2-Personal", "CCMP", "15%") +
                         Network(2, "Visivel", "WPA2-Personal", "CCMP", "90%");
  ScanResult r = ParseNetworks(Interfaces("Outra"), networks);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.rawNames[0], "\r\n");
  // The empty name is shown as "Rede oculta"; its raw name "\r\n" occurs in Interfaces("Outra"),
  // yet the item does not say conectado.
  EXPECT_EQ(r.items[0], "Rede oculta, segura, sinal 15%");
  EXPECT_EQ(r.items[1], "Visivel, segura, sinal 90%");
}

TEST(Scan, EnterpriseNetworksAreCorporateAndEachKindOfSecurityIsKnown) {
  std::string networks = Header(6) + Network(1, "eduroam", "WPA2-Enterprise", "CCMP", "63%") +
                         Network(2, "Norte", "WPA3-Enterprise", "GCMP-256", "48%") +
                         Network(3, "Casa WPA3", "WPA3-Personal", "CCMP", "70%") +
                         Network(4, "Antiga", "Aberta", "WEP", "44%") +
                         Network(5, "Loja", "Compartilhada", "WEP", "30%") +
                         Network(6, "Silva", "WPA-Personal", "TKIP", "22%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 6u);
  // WPA2-Enterprise and WPA3-Enterprise become kEnterprise and are shown as corporativa, while
  // WPA3-Personal becomes kSae and is shown as segura, like kKey.
  EXPECT_EQ(r.items[0], "eduroam, corporativa, sinal 63%");
  EXPECT_EQ(r.items[1], "Norte, corporativa, sinal 48%");
  EXPECT_EQ(r.items[2], "Casa WPA3, segura, sinal 70%");
  // Aberta with WEP and Compartilhada are kUnsupported, and that kind gets no security word in the
  // item, as an open network does.
  EXPECT_EQ(r.items[3], "Antiga, sinal 44%");
  EXPECT_EQ(r.security, (std::vector<Security>{Security::kEnterprise, Security::kEnterprise, Security::kSae,
                                               Security::kUnsupported, Security::kUnsupported, Security::kKey}));
}

// Only the connected item carries the internet state: kPortal adds "pede login", kNone and
// kLimited both add "sem internet", and kFull and kUnknown add nothing. The word sits between
// conectado and the security word.
TEST(Scan, TheConnectedItemSaysALoginPageOrNoInternet) {
  std::string networks = Header(2) + Network(1, "Hotel", "WPA2-Personal", "CCMP", "77%") +
                         Network(2, "Outra", "WPA2-Personal", "CCMP", "50%");
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kPortal).items[0],
            "Hotel, conectado, pede login, segura, sinal 77%");
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kNone).items[0],
            "Hotel, conectado, sem internet, segura, sinal 77%");
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kLimited).items[0],
            "Hotel, conectado, sem internet, segura, sinal 77%");
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kFull).items[0], "Hotel, conectado, segura, sinal 77%");
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kUnknown).items[0],
            "Hotel, conectado, segura, sinal 77%");
  // The other network's item has no internet word, even when the state is kPortal.
  EXPECT_EQ(ParseNetworks(Interfaces("Hotel"), networks, Internet::kPortal).items[1], "Outra, segura, sinal 50%");
}

TEST(Scan, ConnectivityIsReadFromItsOwnLineOnly) {
  EXPECT_EQ(ParseConnectivity("    Conectividade          : portal\r\n"), Internet::kPortal);
  EXPECT_EQ(ParseConnectivity("    Conectividade          : internet\r\n"), Internet::kFull);
  EXPECT_EQ(ParseConnectivity("    Conectividade          : limitada\r\n"), Internet::kLimited);
  EXPECT_EQ(ParseConnectivity("    Conectividade          : nenhuma\r\n"), Internet::kNone);
  EXPECT_EQ(ParseConnectivity("    Conectividade          : desconhecida\r\n"), Internet::kUnknown);
  EXPECT_EQ(ParseConnectivity("    Conectividade          : port"), Internet::kUnknown);  // cut short
  // The value must follow the Conectividade label; the same word after the SSID label is kUnknown.
  EXPECT_EQ(ParseConnectivity("    SSID                   : portal\r\n"), Internet::kUnknown);
  EXPECT_EQ(ParseConnectivity(""), Internet::kUnknown);
}

// Counting from zero, the name is cut from byte 9 of the label line. That byte is the first letter
// after "SSID 1 : ", but the blank before the name after "SSID 10 : ", so from the tenth network
// the raw name and the item begin with a blank.
TEST(Scan, TenthNetworkBeginsWithABlank) {
  std::string networks = Header(12);
  for (int n = 1; n <= 12; ++n) networks += Network(n, "Rede" + std::to_string(n), "WPA2-Personal", "CCMP", "50%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 12u);
  EXPECT_EQ(r.items[8], "Rede9, segura, sinal 50%");
  EXPECT_EQ(r.items[9], " Rede10, segura, sinal 50%");
  EXPECT_EQ(r.rawNames[11], " Rede12\r\n");
  // The blank belongs to the label's layout, not to the name.
  EXPECT_EQ(r.names[8], "Rede9");
  EXPECT_EQ(r.names[9], "Rede10");
  EXPECT_EQ(r.names[11], "Rede12");
}

// After "SSID 100 : " the same byte 9 is the colon, so the raw name and the item begin with ": ",
// while names still gives R100.
TEST(Scan, FromTheHundredthNetworkTheCutStartsAtTheColon) {
  std::string networks = Header(100);
  for (int n = 1; n <= 100; ++n) networks += Network(n, "R" + std::to_string(n), "WPA2-Personal", "CCMP", "50%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 100u);
  EXPECT_EQ(r.rawNames[99], ": R100\r\n");
  EXPECT_EQ(r.items[99], ": R100, segura, sinal 50%");
  EXPECT_EQ(r.names[99], "R100");
}

TEST(Scan, AccessPointLinesNeverBecomeNetworks) {
  // A dual-band router: the first network's "BSSID 2" line holds "SSID 2"
  // before the second network's own label.
  std::string first = Network(1, "DoisPontos", "WPA2-Personal", "CCMP", "80%");
  first += Lines({"    BSSID 2                 : 00:11:22:33:44:99", "         Sinal             : 61%"});
  std::string networks = Header(2) + first + Network(2, "Segunda", "Aberta", "Nenhuma", "30%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 2u);
  // DoisPontos keeps the 80% of its first access point; the 61% of its second one is not taken as
  // its signal.
  EXPECT_EQ(r.items[0], "DoisPontos, segura, sinal 80%");
  EXPECT_EQ(r.items[1], "Segunda, sinal 30%");
  // Segunda's raw name comes from its own label line, not from the "SSID 2" inside the BSSID 2
  // line before it.
  EXPECT_EQ(r.rawNames[1], "Segunda\r\n");
}

TEST(Scan, NamesThatHoldLabelsChangeNoOtherField) {
  // Each field comes from its own line, never from the name's.
  std::string quiet = Network(1, "Sinal forte", "Aberta", "Nenhuma", "x");
  quiet.erase(quiet.find("         Sinal"), quiet.find("         Tipo de r") - quiet.find("         Sinal"));
  std::string networks = Header(3) + quiet + Network(2, "CCMP Aberta", "Aberta", "Nenhuma", "45%") +
                         Network(3, "SSID 3 : Falsa", "WPA2-Personal", "CCMP", "20%");
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 3u);
  // The name begins with Sinal but is not taken as a signal line, so this network gets the next
  // network's 45%.
  EXPECT_EQ(r.items[0], "Sinal forte, sinal 45%");
  EXPECT_EQ(r.items[1], "CCMP Aberta, sinal 45%");
  // The label line "SSID 3 : SSID 3 : Falsa" yields one network whose name keeps its inner label,
  // not a fourth network.
  EXPECT_EQ(r.items[2], "SSID 3 : Falsa, segura, sinal 20%");
  EXPECT_EQ(r.security[1], Security::kOpen);
}

TEST(Scan, ConnectedIsTheWholeNameOfTheInterfaceLine) {
  std::string networks = Header(2) + Network(1, "Rede", "WPA2-Personal", "CCMP", "50%") +
                         Network(2, "MinhaRede", "WPA2-Personal", "CCMP", "60%");
  ScanResult r = ParseNetworks(Interfaces("MinhaRede"), networks);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0], "Rede, segura, sinal 50%");
  EXPECT_EQ(r.items[1], "MinhaRede, conectado, segura, sinal 60%");
  // The access point's "BSSID" line is not the "SSID" line.
  r = ParseNetworks(Interfaces("Outra") + "    BSSID                  : Rede\r\n", networks);
  // The line holds both "SSID" and "Rede\r\n", yet Rede is not connected.
  EXPECT_EQ(r.items[0], "Rede, segura, sinal 50%");
}

TEST(Scan, EmptyOrForeignTextGivesNothing) {
  EXPECT_TRUE(ParseNetworks("", "").items.empty());
  // Text with no network label gives no networks.
  EXPECT_TRUE(ParseNetworks("", "O servi\xE7o n\xE3o est\xE1 em execu\xE7\xE3o.\r\n").rawNames.empty());
}

TEST(Scan, FortyNetworksWithTwoAccessPointsEach) {
  std::string networks = Header(40);
  for (int n = 1; n <= 40; ++n) {
    std::string name = "N" + std::to_string(n);
    networks += Network(n, name, "WPA2-Personal", "CCMP", "50%");
    // Every network gets a second access point line, so forty BSSID 2 lines are mixed into the
    // text.
    networks += Lines({"    BSSID 2                 : 00:11:22:33:55:66", "         Sinal             : 40%"});
  }
  ScanResult r = ParseNetworks("", networks);
  ASSERT_EQ(r.items.size(), 40u);
  for (int n = 1; n <= 40; ++n)
    EXPECT_EQ(r.names[n - 1], "N" + std::to_string(n));
  EXPECT_EQ(r.items[1], "N2, segura, sinal 50%");
  // From the tenth network the item keeps the leading blank, although names gave "N40" above.
  EXPECT_EQ(r.items[39], " N40, segura, sinal 50%");
}

}  // namespace
