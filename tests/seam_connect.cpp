// Connecting, disconnecting and the key prompt, against a scripted netsh on
// the search path; the console and speech are doubles that record calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/connect.h"
#include "app/messages.h"
#include "app/networks.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "speech/speak.h"
#include "speech/sounds.h"
#include "speech/speech.h"
#include "tests/support/calllog.h"
#include "tests/support/testenv.h"

namespace {
// Every double appends a tagged entry here (Write:, Play:, Key:, ReadLine: and so on), and the
// tests search it in order. SetUp clears it, and some tests clear it again between steps.
std::vector<std::string> gCalls;
// Script of typed lines, taken from the front. Running out throws ScriptRanOut, so a prompt the
// test did not expect ends the test with an error instead of waiting for input.
std::deque<std::string> gLines;
// gInterfaces is what InterfacesText returns; gSoundDir is what SoundDirectory returns, the first
// folder where the profile is written.
std::string gInterfaces, gSoundDir;
// Raw names, with their CR LF, that NetworkSecurity reports as kOpen or kEnterprise.
std::vector<std::string> gOpenNetworks, gEnterpriseNetworks;
struct ScriptRanOut {};
bool gSignalAfterLine = false;  // SIGTERM comes once the key is typed
void Record(const std::string& c) { gCalls.push_back(c); }
}  // namespace

// The console doubles record their text, so the tests can check the order of output, hidden typing
// and colour restores.
void Write(std::string_view text) { Record("Write:" + std::string(text)); }
void WriteLn(std::string_view text) { Record("WriteLn:" + std::string(text)); }
void FlushOutput() {}
void HideText() { Record("HideText"); }
void RestoreColours() { Record("RestoreColours"); }
// A line of the script; "\x00N" in it is the key without a character N,
// handed to the line's key handler with what was typed before it; a line of
// "\x1B" stands for ESC, which ends the line with nothing.
std::optional<std::string> ReadLineOrEscape(LineKeyHandler onKey) {
  // No line of the script is left, so the read throws instead of returning.
  if (gLines.empty()) throw ScriptRanOut();
  std::string script = gLines.front(), l;
  gLines.pop_front();
  for (size_t i = 0; i < script.size(); ++i) {
    // A NUL with a byte after it is a key; a lone NUL at the very end stays text. The handler gets
    // the line typed so far, and the log says whether it took the key.
    if (script[i] == '\0' && i + 1 < script.size()) {
      // The byte after the NUL is the key number: "\0<" logs Key:60 and "\0H" logs Key:72 in the
      // F2 tests.
      unsigned char number = static_cast<unsigned char>(script[++i]);
      Record("Key:" + std::to_string(number) + (onKey && onKey(number, l) ? " taken" : " left"));
    } else {
      l += script[i];
    }
  }
  // The line is logged before the ESC check, so an escape appears as "ReadLine:" followed by the
  // ESC byte.
  Record("ReadLine:" + l);
  // The signal arrives after the line has been read, so the code under test already holds the key
  // when the end signal comes.
  if (gSignalAfterLine) raise(SIGTERM);
  if (l == "\x1B") return std::nullopt;
  return l;
}
const std::string& InterfacesText() { return gInterfaces; }
// The open list is checked first, then the enterprise list; a name in neither is kKey, so tests
// that set neither list get the key prompt.
Security NetworkSecurity(std::string_view raw) {
  for (const std::string& n : gOpenNetworks)
    if (n == raw) return Security::kOpen;
  for (const std::string& n : gEnterpriseNetworks)
    if (n == raw) return Security::kEnterprise;
  return Security::kKey;
}
// Reports kUnknown whatever it is asked.
Internet CheckInternet(bool) { return Internet::kUnknown; }
// As the scan gives it for networks one to nine: the raw name less its CR LF.
std::string NetworkName(std::string_view raw) {
  // For "CasaAzul\r\n" this gives "CasaAzul"; a raw name shorter than two bytes gives an empty
  // name.
  return std::string(raw.size() >= 2 ? raw.substr(0, raw.size() - 2) : std::string_view());
}
void Speak(std::string_view text) { Record("Speak:" + std::string(text)); }
void Spell(std::string_view text) { Record("Spell:" + std::string(text)); }
void SpeakWrite(std::string_view text) { Record("SpeakWrite:" + std::string(text)); }
void SpeakWriteLn(std::string_view text, TextKind) { Record("SpeakWriteLn:" + std::string(text)); }
// Sounds are logged by name, and most of the tests order on these Play: entries.
void PlayNamedSound(std::string_view name) { Record("Play:" + std::string(name)); }
// The rest of the output module's needs.
bool SoundExists(std::string_view) { return false; }
void SpeakLetter(unsigned char c) { Record(std::string("SpeakLetter:") + static_cast<char>(c)); }
void WriteText(const char* bytes, int count) { Record("WriteText:" + std::string(bytes, size_t(count))); }
unsigned char CurrentAttribute() { return 0x0F; }
// Each tone played while waiting logs Tone, and the timeout test expects three of them.
void PlayImageAndWait(const uint8_t*) { Record("Tone"); }
std::vector<uint8_t> FadingTone(int, int, int) { return std::vector<uint8_t>(44); }
void PumpMessages() {}
bool KeyWaiting() { return false; }
unsigned char TakeKey() { return 0; }
void DiscardKeys() { Record("DiscardKeys"); }
// Any question asked with a spoken key is answered 'n'.
unsigned char ReadKeySpoken() { return 'n'; }
std::string InterfaceName() { return "Wi-Fi"; }
const std::string& SoundDirectory() { return gSoundDir; }

namespace {

// A netsh that logs its arguments (one per line, a blank line after each
// call) and answers from files of the test's folder.
const char* kFakeNetsh = R"sh(#!/bin/sh
d=$(dirname "$0")
for a in "$@"; do printf '%s\n' "$a" >> "$d/args.log"; done
echo >> "$d/args.log"
case "$2 $3" in
  "show profiles") [ -f "$d/profiles.slow" ] && sleep 1.2; cat "$d/profiles" 2>/dev/null ;;
  "add profile") cp "${4#filename=}" "$d/added.xml"; [ -n "$5" ] && cp "${5#eapuserdata=}" "$d/users.xml"
    sleep 0.3; touch "$d/added.done" ;;
  "show interfaces") cat "$d/interfaces" 2>/dev/null ;;
  "connect "*) [ -f "$d/added.xml" ] && [ ! -f "$d/added.done" ] && echo "profile addition unfinished"
    [ -f "$d/connect.delay" ] && sleep "$(cat "$d/connect.delay")"
    cat "$d/connect"
    [ -f "$d/lies" ] || printf '    SSID                   : %s\r\n' "${3#name=}" > "$d/interfaces" ;;
  "disconnect "*|"disconnect") cat "$d/disconnect"; [ -f "$d/lies" ] || : > "$d/interfaces" ;;
  "delete profile") echo "O perfil foi excluido." ;;
esac
)sh";

class Connect : public ::testing::Test {
 protected:
  // Clears the doubles' shared state and the connect module's own state, so that no test sees what
  // an earlier test left behind.
  void SetUp() override {
    gCalls.clear();
    gLines.clear();
    gOpenNetworks.clear();
    gEnterpriseNetworks.clear();
    ResetConnectState();
    // Writes the fake netsh into bin_, which path_ puts first on PATH.
    std::string netsh = bin_.Write("netsh", kFakeNetsh);
    // Without the execute bit the fake could not be run by name.
    chmod(netsh.c_str(), 0755);
    // Creates the som folder in sound_; the profile is written there while this folder exists.
    mkdir((sound_.path() + "/som").c_str(), 0755);
    gSoundDir = sound_.path() + "/som";
    // By default the interface is on CasaAzul, so choosing CasaAzul means disconnecting.
    gInterfaces = "    SSID                   : CasaAzul\r\n";
    // The fake prints these files for connect and disconnect; tests overwrite them to script a
    // refusal or silence.
    bin_.Write("connect", "A solicita\xE7\xE3o de conex\xE3o foi conclu\xED" "da com \xEAxito.\r\n");
    bin_.Write("disconnect", "A solicita\xE7\xE3o de desconex\xE3o foi conclu\xED" "da com \xEAxito.\r\n");
  }
  // args.log holds each call's arguments one per line with a blank line after each call, so one
  // call reads as "wlan\nshow\nprofiles\n\n".
  std::string Args() const { return ReadFileBytes(bin_.path() + "/args.log"); }
  size_t Find(const std::string& call, size_t from = 0) const { return FindCall(gCalls, call, from); }
  void ExpectInOrder(const std::vector<std::string>& calls) const { ExpectCallsInOrder(gCalls, calls); }
  // These are declared before the ScopedEnv members, and members are built in declaration order,
  // so the paths exist before path_ and xdg_ read them.
  TempDir bin_, sound_, state_;
  ScopedEnv path_{"PATH", bin_.path() + ":/usr/bin:/bin"};
  // Sets ZELNAR_TIME_SCALE to 0.01 so the code's own waits pass in a fraction of their time; some
  // tests set it back to 1.
  ScopedEnv scale_{"ZELNAR_TIME_SCALE", "0.01"};
  ScopedEnv xdg_{"XDG_STATE_HOME", state_.path()};
};

const std::string kConnected = "Conex\xE3o estabelecida";
const std::string kAskKey = "Digite a chave de seguran\xE7" "a da rede sem fio";
const std::string kShortKey = "A chave d\xE9ve ter mais de 5 caract\xE9res.";

TEST_F(Connect, ChoosingTheConnectedNetworkDisconnects) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : CasaAzul\r\n");
  ConnectNetwork("CasaAzul\r\n");
  // A stored profile plus the interface on CasaAzul leads to disconnect instead of connect,
  // followed by a fresh read of the interfaces.
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\nwlan\ndisconnect\n\nwlan\nshow\ninterfaces\n\n");
  ExpectInOrder({"Write:Solicitando desconex\xE3o de rede ", "Play:ZLSOLDCO", "SpeakWriteLn:CasaAzul\r\n", "Play:ok",
                 "Write:Rede desconectada", "Play:ZLDESCON"});
}

TEST_F(Connect, StoredProfileConnectsWithoutAKey) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n");
  ConnectNetwork("Biblioteca\r\n");
  // The name reaches netsh as name=, then the interface is read again.
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\nwlan\nconnect\nname=Biblioteca\n\nwlan\nshow\ninterfaces\n\n");
  // The stored profile means no key is asked for.
  EXPECT_EQ(Find("Write:" + kAskKey), std::string::npos);
  ExpectInOrder({"Write:Solicitando conex\xE3o de ", "Play:ZLSOLCON", "SpeakWriteLn:Biblioteca\r\n", "Play:ok",
                 "Write:" + kConnected, "Play:ZLESTABE"});
}

TEST_F(Connect, ASlowProfileListIsWaitedFor) {
  // NetworkManager can take over a second to list its connections: a list
  // cut short would ask again for the key of a network it already knows.
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n");
  // The fake sleeps 1.2 s before listing whenever profiles.slow exists.
  bin_.Write("profiles.slow", "");
  ConnectNetwork("Biblioteca\r\n");
  EXPECT_EQ(Find("Write:" + kAskKey), std::string::npos);
  ExpectInOrder({"Play:ZLSOLCON", "Write:" + kConnected});
}

TEST_F(Connect, RefusalIsReadOutAndSilenceIsTakenAsSuccess) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n");
  bin_.Write("connect", "A rede especificada n\xE3o est\xE1 dispon\xEDvel.\r\n");
  ConnectNetwork("Biblioteca\r\n");
  // Any text from connect is a refusal; it is read out with two more line ends after its own.
  ExpectInOrder({"Play:ok", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ", "Play:ZLERRO",
                 "SpeakWriteLn:A rede especificada n\xE3o est\xE1 dispon\xEDvel.\r\n\r\n\r\n"});
  gCalls.clear();
  // Empty output; the fake still writes the SSID into interfaces, so the check that follows finds
  // the network and reports success.
  bin_.Write("connect", "");
  ConnectNetwork("Biblioteca\r\n");
  ExpectInOrder({"Play:ok", "Write:A opera\xE7\xE3o foi realizada com sucesso.", "Play:ZLSUCESS"});
}

// The word of success inside the network's own name is not netsh's.
TEST_F(Connect, ARefusalNamingTheNetworkIsReadOut) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : \xCAxito Total\r\n");
  // The refusal holds the network's name, so the success word inside that name must not turn it
  // into a success.
  bin_.Write("connect", "Falha ao conectar \xE0 rede \"\xCAxito Total\".\r\n");
  ConnectNetwork("\xCAxito Total\r\n");
  ExpectInOrder({"Play:ZLERRO", "SpeakWriteLn:Falha ao conectar \xE0 rede \"\xCAxito Total\".\r\n\r\n\r\n"});
}

TEST_F(Connect, SilenceWithTheInterfaceDisconnectedIsAnError) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n");
  bin_.Write("connect", "");
  // With lies present, the fake leaves the interfaces text as it was, so after a silent connect
  // the interface does not show the network.
  bin_.Write("lies", "");
  ConnectNetwork("Biblioteca\r\n");
  ExpectInOrder({"Play:ok", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ", "Play:ZLERRO",
                 "SpeakWriteLn:a interface n\xE3o mostra a rede conectada."});
  EXPECT_EQ(Find("Play:ZLSUCESS"), std::string::npos);
}

TEST_F(Connect, SuccessThatLeavesTheInterfaceDisconnectedIsAnErrorAndForgetsTheKey) {
  bin_.Write("lies", "");
  gLines = {"chave-nova"};
  ConnectNetwork("Nova\r\n");
  ExpectInOrder({"Play:ok", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ", "Play:ZLERRO",
                 "SpeakWriteLn:a interface n\xE3o mostra a rede conectada."});
  EXPECT_EQ(Find("Play:ZLESTABE"), std::string::npos);
  // The profile written for the new network is deleted after the failed check.
  EXPECT_NE(Args().find("wlan\ndelete\nprofile\nname=Nova\n\n"), std::string::npos) << Args();
}

TEST_F(Connect, AnswerAfterMoreThanTheOldSecondIsWaitedFor) {
  // Real time for this test, so the 1.2 s answer is longer than a second and must still be waited
  // for.
  ScopedEnv realTime("ZELNAR_TIME_SCALE", "1");
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Biblioteca\r\n");
  bin_.Write("connect.delay", "1.2");
  ConnectNetwork("Biblioteca\r\n");
  ExpectInOrder({"Play:ZLSOLCON", "Play:ok", "Write:" + kConnected, "Play:ZLESTABE"});
}

TEST_F(Connect, NoAnswerWithinTheLimitIsAnErrorWithTonesMeanwhileAndForgetsTheKey) {
  // Scaled down, the 30 s limit is the one second netsh always had.
  bin_.Write("connect.delay", "40");
  gLines = {"chave-nova"};
  ConnectNetwork("Nova\r\n");
  // Three tones are played while waiting, before the error is reported.
  ExpectInOrder({"Play:ZLSOLCON", "Tone", "Tone", "Tone", "Play:ok", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ",
                 "Play:ZLERRO", "SpeakWriteLn:a conex\xE3o n\xE3o terminou em 30 segundos."});
  EXPECT_NE(Args().find("wlan\ndelete\nprofile\nname=Nova\n\n"), std::string::npos) << Args();
  EXPECT_EQ(Args().find("wlan\nshow\ninterfaces"), std::string::npos) << "a connect with no answer is not checked";
}

TEST_F(Connect, NamesAreMatchedWholeAndNeverBecomeOptions) {
  // "Rede" is not connected because "MinhaRede" is; "Nova" has no profile because "CasaNova" has.
  gInterfaces = "    SSID                   : MinhaRede\r\n";
  // Each profile name is compared as a whole line: Rede has one, and CasaNova does not count for
  // Nova.
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : CasaNova\r\n    Perfil de Todos os Usu\xE1rios : Rede\r\n");
  ConnectNetwork("Rede\r\n");
  ExpectInOrder({"Play:ZLSOLCON", "Write:" + kConnected});
  gCalls.clear();
  gLines = {"chave-nova"};
  ConnectNetwork("Nova\r\n");
  // Nova has no profile of its own, so the key is asked for.
  ExpectInOrder({"Write:" + kAskKey, "Play:ZLSOLCON", "Write:" + kConnected});
  // A name that looks like the command's own words stays one name.
  gCalls.clear();
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : name=CasaAzul\r\n"
                         "    Perfil de Todos os Usu\xE1rios : ssid=x interface=y\r\n");
  ConnectNetwork("name=CasaAzul\r\n");
  ConnectNetwork("ssid=x interface=y\r\n");
  // Each name reaches netsh as one argument after name=, with its own "name=" and spaces kept
  // inside.
  EXPECT_NE(Args().find("wlan\nconnect\nname=name=CasaAzul\n\n"), std::string::npos) << Args();
  EXPECT_NE(Args().find("wlan\nconnect\nname=ssid=x interface=y\n\n"), std::string::npos) << Args();
}

TEST_F(Connect, TheHiddenNetworkIsJoinedByTheNameTypedAndNeverTakenForTheConnectedOne) {
  // Its raw name is only a line end, which every interfaces and profiles text holds.
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : CasaAzul\r\n");
  gInterfaces = "    SSID                   : Casa Oculta\r\n";
  // The first line is the hidden network's name, the second its key.
  gLines = {"Casa Oculta", "rede-oculta"};
  // A raw name of only CR LF is the hidden network.
  ConnectNetwork("\r\n");
  EXPECT_EQ(Find("Play:ZLSOLDCO"), std::string::npos);
  ExpectInOrder({"Write:Digite o nome da rede oculta: ", "ReadLine:Casa Oculta", "Write:" + kAskKey, "Play:ZLSOLCON",
                 "SpeakWriteLn:Casa Oculta\r\n", "Write:" + kConnected});
  EXPECT_NE(Args().find("wlan\nconnect\nname=Casa Oculta\n\n"), std::string::npos) << Args();
  // The profile added for a hidden network carries nonBroadcast right after its SSID.
  EXPECT_NE(ReadFileBytes(bin_.path() + "/added.xml").find("</SSID>\r\n                <nonBroadcast>true</nonBroadcast>\r\n"),
            std::string::npos);
}

TEST_F(Connect, KeyRulesShortThenEmptyWithdraws) {
  // Five characters are refused as too short; the empty line that follows withdraws.
  gLines = {"12345", ""};
  ConnectNetwork("Nova\r\n");
  // The key typed hidden, the refusal in the user's colours.
  ExpectInOrder({"Write:" + kAskKey, "Play:ZLCHSFIO", "HideText", "ReadLine:12345", "RestoreColours",
                 "Write:" + kShortKey, "Play:ZLCHINV", "HideText", "ReadLine:", "RestoreColours",
                 "Write:" + kShortKey, "RestoreColours", "Write:Cancelado", "Play:ZLDESIST"});
  // Withdrawn: no profile, no connect.
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\n");
  EXPECT_EQ(Find("Write:" + kAskKey, Find("ReadLine:12345")), std::string::npos) << "the prompt is not repeated";
}

// F2 while the key is typed: what was typed so far, letter by letter, or
// "vazio"; nothing of it printed, and no other key is taken.
TEST_F(Connect, F2SpellsTheKeyTypedSoFar) {
  // F2 with nothing typed, three letters, F2 again, three more letters, then key 72, which the
  // handler leaves alone.
  gLines = {std::string("\0<", 2) + "Ab1" + std::string("\0<", 2) + "cde" + std::string("\0H", 2), ""};
  ConnectNetwork("Nova\r\n");
  ExpectInOrder({"HideText", "Speak:vazio", "Key:60 taken", "Spell:Ab1", "Key:60 taken", "Key:72 left",
                 "ReadLine:Ab1cde"});
  // The spelled key never reaches the screen.
  EXPECT_EQ(Find("Write:Ab1"), std::string::npos);
  EXPECT_EQ(Find("SpeakWriteLn:Ab1"), std::string::npos);
}

TEST_F(Connect, EscapeAtTheKeyPromptCancelsAtOnce) {
  // A short key first, then ESC at the second prompt.
  gLines = {"12345", "\x1B"};
  ConnectNetwork("Nova\r\n");
  ExpectInOrder({"Play:ZLCHSFIO", "ReadLine:12345", "Play:ZLCHINV", "HideText", "ReadLine:\x1B", "RestoreColours",
                 "Write:Cancelado", "Play:ZLDESIST"});
  // Not called too short on the way out.
  EXPECT_EQ(Find("Play:ZLCHINV", Find("ReadLine:\x1B")), std::string::npos);
  // Only the profile list was asked for: no profile was added and no connect was made.
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\n");
}

TEST_F(Connect, NoKeyIsWrittenOnceAnEndSignalCame) {
  // The test runs in a child, so the raised SIGTERM and the end-signal handlers stay out of the
  // test program.
  pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    setenv("ZELNAR_TIME_SCALE", "1", 1);  // the wait before the profile as it really is
    CatchEndSignals();
    // The signal is raised as soon as the key line has been read.
    gSignalAfterLine = true;
    gLines = {"abc123"};
    int64_t start = NowMs();
    ConnectNetwork("CasaAzul2\r\n");
    // Nothing waited for the 2 s before the profile: the user wants out now.
    std::_Exit(NowMs() - start < 1500 ? 0 : 1);
  }
  int status = 0;
  waitpid(program, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // No profile file in either folder, and netsh was only asked for its profiles.
  EXPECT_FALSE(FileExists(sound_.path() + "/som/zelnar.xml"));
  EXPECT_FALSE(FileExists(state_.path() + "/zelnar/zelnar.xml"));
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\n");
}

TEST_F(Connect, AFailedConnectSaysOnlyTheStartOfALongAnswer) {
  bin_.Write("profiles", "    Perfil de Todos os Usu\xE1rios : Nova\r\n");
  // The blank lines are dropped and only the first three lines are said, followed by "...".
  bin_.Write("connect", "\r\nFalha um\r\nFalha dois\r\n\r\nFalha tr\xEAs\r\nFalha quatro\r\n");
  ConnectNetwork("Nova\r\n");
  EXPECT_NE(Find("SpeakWriteLn:Falha um\r\nFalha dois\r\nFalha tr\xEAs...\r\n"), std::string::npos);
  gCalls.clear();
  // A single 400-byte line is cut to its first 300 bytes, then "...".
  bin_.Write("connect", std::string(400, 'x') + "\r\n");
  ConnectNetwork("Nova\r\n");
  EXPECT_NE(Find("SpeakWriteLn:" + std::string(300, 'x') + "...\r\n"), std::string::npos);
}

TEST_F(Connect, ControlBytesInANameAreQuestionMarksOnScreenAndInTheProfile) {
  const std::string name = "Casa\x1B" "Azul\x08\x07";
  gLines = {"abc123"};
  ConnectNetwork(name + "\r\n");
  EXPECT_NE(Find("SpeakWriteLn:Casa?Azul??\r\n"), std::string::npos);
  // The profile is known by that printable name; its hex keeps every byte.
  std::string profile = ReadFileBytes(bin_.path() + "/added.xml");
  // The control bytes show as question marks in the profile name, and the raw CR LF still comes
  // before its closing tag.
  EXPECT_NE(profile.find("        <name>Casa?Azul??\r\n</name>\r\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("<hex>43617361" "1B" "417A756C" "0807</hex>"), std::string::npos) << profile;
  // Every byte of the file is printable or a line end.
  for (unsigned char c : profile) EXPECT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << int(c);
  // netsh is asked to connect by the same printable name the profile was given.
  EXPECT_NE(Args().find("wlan\nconnect\nname=Casa?Azul??\n\n"), std::string::npos) << Args();
}

TEST_F(Connect, EveryKeyOfOneToFiveCharactersIsRefused) {
  // Six lines of one to five characters; the sixth is five Latin-1 bytes. The empty line after
  // them withdraws.
  gLines = {"1", "12", "123", "1234", "12345", "\xE7\xE3o\xE9!", ""};
  ConnectNetwork("Nova\r\n");
  size_t refused = 0;
  for (const std::string& c : gCalls) refused += c == "Play:ZLCHINV";
  EXPECT_EQ(refused, 7u);  // six short lines, then the empty one that withdraws
  EXPECT_NE(Find("Play:ZLDESIST"), std::string::npos);
  EXPECT_EQ(Find("Play:ZLAGUARD"), std::string::npos);
}

TEST_F(Connect, SixCharacterKeyWritesTheProfileAndConnects) {
  gLines = {"abc123"};
  ConnectNetwork("CasaAzul2\r\n");
  ExpectInOrder({"ReadLine:abc123", "RestoreColours", "Write:Por favor, aguarde.", "Play:ZLAGUARD",
                 "Play:ZLSOLCON", "Write:" + kConnected});
  std::string path = sound_.path() + "/som/zelnar.xml";
  EXPECT_EQ(ProfilePath(), path);
  EXPECT_EQ(Args(), "wlan\nshow\nprofiles\n\nwlan\nadd\nprofile\nfilename=" + path + "\n\nwlan\nconnect\nname=CasaAzul2\n\nwlan\nshow\ninterfaces\n\n");
  // The addition finished before the connect started.
  EXPECT_EQ(Find("SpeakWriteLn:profile addition unfinished\r\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The profile holding the key is readable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The fake copied the file it was given, and it matches ProfileText for the same raw name and
  // key.
  EXPECT_EQ(ReadFileBytes(bin_.path() + "/added.xml"), ProfileText("CasaAzul2\r\n", "abc123", false));
}

TEST_F(Connect, OpenNetworkGetsAnOpenProfileWithoutAKey) {
  gOpenNetworks = {"Praca\r\n"};
  ConnectNetwork("Praca\r\n");
  EXPECT_EQ(Find("Write:" + kAskKey), std::string::npos);
  std::string xml = ReadFileBytes(sound_.path() + "/som/zelnar.xml");
  EXPECT_NE(xml.find(" <authentication>open</authentication>\r\n"), std::string::npos);
  EXPECT_NE(xml.find(" <encryption>none</encryption>\r\n"), std::string::npos);
  // An open profile has no sharedKey block at all.
  EXPECT_EQ(xml.find("sharedKey"), std::string::npos);
  ExpectInOrder({"Play:ZLAGUARD", "Play:ZLSOLCON", "Write:" + kConnected});
}

TEST_F(Connect, ProfileFallsBackToAPrivateFolderThenReportsFailure) {
  // The sound folder does not exist, so the profile goes to the folder under XDG_STATE_HOME.
  gSoundDir = sound_.path() + "/missing";
  gLines = {"segredo1"};
  ConnectNetwork("Nova\r\n");
  std::string fallback = state_.path() + "/zelnar/zelnar.xml";
  EXPECT_EQ(ProfilePath(), fallback);
  struct stat st;
  ASSERT_EQ(stat((state_.path() + "/zelnar").c_str(), &st), 0);
  // The fallback folder is created for its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ExpectInOrder({"Play:ZLSOLCON", "Write:" + kConnected});

  gCalls.clear();
  gLines = {"segredo1"};
  // A state path that cannot hold a folder makes both places fail, so the error is reported before
  // any connect.
  ScopedEnv noState("XDG_STATE_HOME", "/proc/zelnar-cannot-be-here");
  ConnectNetwork("Outra\r\n");
  ExpectInOrder({"Play:ZLAGUARD", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ", "Play:ZLERRO",
                 "SpeakWriteLn:n\xE3o foi poss\xEDvel gravar o perfil da rede: a pasta n\xE3o existe"});
  EXPECT_EQ(Find("Play:ZLSOLCON"), std::string::npos) << "nothing is connected without a profile";
}

TEST_F(Connect, AFallbackFolderOfAnotherUserIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  gSoundDir = sound_.path() + "/missing";
  std::string other = state_.path() + "/zelnar";
  // A folder open to everyone and owned by another user id is put where the fallback would be.
  ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
  ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(other.c_str(), 0777), 0);
  gLines = {"segredo1"};
  ConnectNetwork("Nova\r\n");
  // The key is never written where someone else can replace or read it.
  EXPECT_NE(access((other + "/zelnar.xml").c_str(), F_OK), 0);
  ExpectInOrder({"Play:ZLAGUARD", "Write:Erro na opera\xE7\xE3o, c\xF3" "digo: ", "Play:ZLERRO"});
  EXPECT_EQ(Find("Play:ZLSOLCON"), std::string::npos);
}

TEST_F(Connect, HostileNameConnectsToItselfAndRunsNothing) {
  std::string pwned = bin_.path() + "/pwned";
  // The name holds quotes and shell operators that would run touch if a shell read the command
  // line.
  std::string name = "a\" & touch " + pwned + " & \"";
  gLines = {"chave-secreta"};
  ConnectNetwork(name + "\r\n");
  // The touch never ran.
  EXPECT_NE(access(pwned.c_str(), F_OK), 0);
  std::string args = Args();
  // The whole name reached netsh as one argument.
  EXPECT_NE(args.find("wlan\nconnect\nname=" + name + "\n\n"), std::string::npos) << args;
  // The profile stays well-formed: the name is escaped in both name elements.
  std::string xml = ReadFileBytes(ProfilePath());
  EXPECT_NE(xml.find("<name>a&quot; &amp; touch "), std::string::npos);
  EXPECT_EQ(xml.find("<name>a\""), std::string::npos);
}

TEST(Profile, EveryLineWithItsBlanks) {
  // Runs of 8, 16, 24 and 32 blanks set the indentation of the expected lines.
  const std::string b8(8, ' '), b16(16, ' '), b24(24, ' '), b32(32, ' ');
  const std::vector<std::string> lines = {
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
      "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">",
      b8 + "<name>CasaAzul", "</name>",
      b8 + "<SSIDConfig>",
      b16 + "<SSID>",
      b24 + "<hex>43617361417A756C</hex>",
      b24 + "<name>CasaAzul", "</name>",
      b16 + "</SSID>",
      b8 + "</SSIDConfig>",
      b8 + "<connectionType>ESS</connectionType>",
      b8 + "<connectionMode>auto</connectionMode>",
      b8 + "<MSM>",
      b16 + "<security>",
      b24 + "<authEncryption>",
      " <authentication>WPA2PSK</authentication>",
      " <encryption>AES</encryption>",
      b32 + "<useOneX>false</useOneX>",
      b24 + "</authEncryption>",
      b24 + "<sharedKey>",
      "<keyType>passPhrase</keyType>",
      " <protected>false</protected>",
      "<keyMaterial>segredo</keyMaterial>",
      b24 + "</sharedKey>",
      b16 + "</security>",
      b8 + "</MSM>",
      b8 + "<MacRandomization xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v3\">",
      " <enableRandomization>false</enableRandomization>",
      b8 + "</MacRandomization>",
      "</WLANProfile>"};
  std::string expected;
  for (const std::string& l : lines) expected += l + "\r\n";
  // Two lines split by the raw name's own CR LF are "<name>CasaAzul" and "</name>".
  EXPECT_EQ(ProfileText("CasaAzul\r\n", "segredo", false), expected);
}

TEST(Profile, LinesAndBlanksAsNetshExpects) {
  std::string t = ProfileText("CasaAzul\r\n", "k<&>y", false);
  std::vector<std::string> lines;
  // The text ends in CR LF, so the last find lands on the final line's end and the loop stops
  // right after it.
  for (size_t at = 0; at < t.size();) {
    size_t end = t.find("\r\n", at);
    lines.push_back(t.substr(at, end - at));
    at = end + 2;
  }
  // The raw name's own line end puts each closing name tag on a line of its own.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  EXPECT_EQ(lines[1], "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">");
  EXPECT_EQ(lines[2], "        <name>CasaAzul");
  EXPECT_EQ(lines[3], "</name>");
  EXPECT_EQ(lines[6], std::string(24, ' ') + "<hex>43617361417A756C</hex>");
  EXPECT_EQ(lines[7], "                        <name>CasaAzul");
  EXPECT_EQ(lines[16], " <authentication>WPA2PSK</authentication>");
  EXPECT_EQ(lines[17], " <encryption>AES</encryption>");
  EXPECT_EQ(lines[18], std::string(32, ' ') + "<useOneX>false</useOneX>");
  EXPECT_EQ(lines[21], "<keyType>passPhrase</keyType>");
  EXPECT_EQ(lines[22], " <protected>false</protected>");
  // The key's special XML characters are escaped as entities.
  EXPECT_EQ(lines[23], "<keyMaterial>k&lt;&amp;&gt;y</keyMaterial>");
  EXPECT_EQ(lines[27], "        <MacRandomization xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v3\">");
  EXPECT_EQ(lines[28], " <enableRandomization>false</enableRandomization>");
  EXPECT_EQ(lines[30], "</WLANProfile>");
  // Latin-1 bytes as two upper-case digits each.
  EXPECT_NE(ProfileText("Caf\xE9\r\n", "x", false).find("<hex>436166E9</hex>"), std::string::npos);
}

// The password reaches netsh only in a file of the user's own, gone once the
// connect has answered.
TEST_F(Connect, AnEnterprisePasswordIsOnNoCommandLineAndItsFileGoes) {
  gEnterpriseNetworks = {"eduroam\r\n"};
  // The user name, then a password holding a quote and a shell substitution.
  gLines = {"aluno@ufx.br", "s3gr\"edo $(x)"};
  ConnectNetwork("eduroam\r\n");
  ExpectInOrder({"Write:Usu\xE1rio: ", "ReadLine:aluno@ufx.br", "Write:Senha: ", "HideText", "ReadLine:s3gr\"edo $(x)",
                 "RestoreColours", "Play:ZLSOLCON", "Write:" + kConnected});
  // The password is on no netsh command line.
  EXPECT_EQ(Args().find("s3gr"), std::string::npos) << Args();
  EXPECT_NE(Args().find("eapuserdata="), std::string::npos) << Args();
  // In the user data file the quote is escaped, and "$(x)" is kept as typed.
  EXPECT_NE(ReadFileBytes(bin_.path() + "/users.xml").find("<MsChapV2:Password>s3gr&quot;edo $(x)</MsChapV2:Password>"),
            std::string::npos);
  EXPECT_EQ(ReadFileBytes(bin_.path() + "/added.xml").find("s3gr"), std::string::npos);
  // The user data file is gone once the connect has answered.
  EXPECT_NE(access((gSoundDir + "/zelnar-eap.xml").c_str(), F_OK), 0);
}

// Without a realm the server could not be checked: the user is asked again.
TEST_F(Connect, AnEnterpriseUserWithoutARealmIsAskedAgainAndEmptyWithdraws) {
  gEnterpriseNetworks = {"eduroam\r\n"};
  // "aluno" has no @ and "aluno@" has nothing after it; both are refused, and the empty line that
  // follows withdraws.
  gLines = {"aluno", "aluno@", ""};
  ConnectNetwork("eduroam\r\n");
  ExpectInOrder({"ReadLine:aluno", "Play:ZLSEMREA", "ReadLine:aluno@", "Play:ZLSEMREA", "ReadLine:", "Play:ZLDESIST"});
  EXPECT_EQ(Find("Write:Senha: "), std::string::npos);
  // No connect is attempted.
  EXPECT_EQ(Args().find("connect"), std::string::npos) << Args();
}
// F2 spells the password as it spells the key; the user's name is shown, so
// F2 there is left alone.
TEST_F(Connect, F2SpellsThePasswordTypedSoFar) {
  gEnterpriseNetworks = {"eduroam\r\n"};
  // F2 typed at the user name is left alone; in the password, typed after "se", it spells "se".
  gLines = {"aluno@ufx.br" + std::string("\0<", 2), "se" + std::string("\0<", 2) + "nha"};
  ConnectNetwork("eduroam\r\n");
  ExpectInOrder({"Key:60 left", "ReadLine:aluno@ufx.br", "HideText", "Spell:se", "Key:60 taken", "ReadLine:senha"});
}
}  // namespace
