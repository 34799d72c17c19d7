#include "app/connect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/choose.h"
#include "app/messages.h"
#include "app/netshtext.h"
#include "app/networks.h"
#include "app/pipe.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "platform/clock.h"
#include "platform/latin1.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "speech/speak.h"
#include "speech/sounds.h"
#include "speech/speech.h"

namespace {
constexpr const char* kNsV1 = "http://www.microsoft.com/networking/WLAN/profile/v1";
constexpr const char* kNsV3 = "http://www.microsoft.com/networking/WLAN/profile/v3";

std::string gProfilePath;

// Names and keys are plain bytes to XML, never markup.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The raw name with its name printable and its line end kept.
std::string PrintableRaw(std::string_view raw) {
  size_t end = raw.size() >= 2 ? raw.size() - 2 : 0;
  return PrintableName(raw.substr(0, end)) + std::string(raw.substr(end));
}

std::string Hex(std::string_view s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The reason in the user's language: words for the errors a user can meet,
// the number for any other (the system's own text would be English).
std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return L1("não há espaço livre no disco");
    case EROFS: return L1("o disco é somente para leitura");
    case EACCES:
    case EPERM: return L1("permissão negada");
    case ENOENT: return L1("a pasta não existe");
    default: return "erro do sistema " + std::to_string(error);
  }
}

// Writes the whole text readable and writable by the owner only; "" or the reason.
std::string WritePrivate(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Reason(errno);
  std::string reason;
  if (fchmod(fd, 0600) != 0) reason = Reason(errno);
  size_t done = 0;
  while (reason.empty() && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (close(fd) != 0 && reason.empty()) reason = Reason(errno);
  return reason;
}

// A folder of the user's that nobody else can read, for when the sound
// directory cannot take the profile.
std::string PrivateDirectory() {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && *state) base = state;
  else if (home && *home) base = std::string(home) + "/.local/state";
  else return "";
  std::string dir = base + "/zelnar";
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  // Only a real folder of the user's own, closed to everyone else, takes the key.
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return "";
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return "";
  return dir;
}

// Writes the profile to the sound directory, else to the private folder.
// Returns the reason of the failure, or "" with gProfilePath set.
std::string WriteProfile(const std::string& text) {
  std::string path = ResolvePath(SoundDirectory() + "\\" + "zelnar.xml");
  // Never into the installation, even where it could be written (as root).
  std::string reason = InsideInstallation(path) ? Reason(EROFS) : WritePrivate(path, text);
  if (reason.empty()) {
    gProfilePath = path;
    return "";
  }
  std::string dir = PrivateDirectory();
  if (dir.empty()) return reason;
  path = dir + "/zelnar.xml";
  std::string second = WritePrivate(path, text);
  if (!second.empty()) return second;
  gProfilePath = path;
  return "";
}
}  // namespace

const std::string& ProfilePath() { return gProfilePath; }

std::string ProfileText(const ProfileSettings& settings) {
  const std::string raw = settings.name + "\r\n";
  // The profile is known by the printable name; its hex keeps every byte.
  const std::string name = Escape(PrintableRaw(raw));
  const Security security = settings.security;
  const bool open = security == Security::kOpen;
  const bool enterprise = security == Security::kEnterprise;
  std::string t;
  auto line = [&t](std::string_view s) {
    t += s;
    t += "\r\n";
  };
  // The name and the key are Latin-1 bytes: the declaration says so, so that
  // every name is well-formed XML and reads back as the same bytes.
  line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  line(std::string("<WLANProfile xmlns=\"") + kNsV1 + "\">");
  line("        <name>" + name + "</name>");
  line("        <SSIDConfig>");
  line("                <SSID>");
  line("                        <hex>" + Hex(settings.name) + "</hex>");
  line("                        <name>" + name + "</name>");
  line("                </SSID>");
  if (settings.hidden) line("                <nonBroadcast>true</nonBroadcast>");
  line("        </SSIDConfig>");
  line("        <connectionType>ESS</connectionType>");
  line("        <connectionMode>auto</connectionMode>");
  line("        <MSM>");
  line("                <security>");
  line("                        <authEncryption>");
  line(open                         ? " <authentication>open</authentication>"
       : enterprise                 ? " <authentication>WPA2</authentication>"
       : security == Security::kSae ? " <authentication>WPA3SAE</authentication>"
                                    : " <authentication>WPA2PSK</authentication>");
  line(open ? " <encryption>none</encryption>" : " <encryption>AES</encryption>");
  line(enterprise ? "                                <useOneX>true</useOneX>"
                  : "                                <useOneX>false</useOneX>");
  line("                        </authEncryption>");
  if (enterprise) {
    // PEAP (25) with MSCHAPv2 (26) inside. The server's certificate is always
    // checked: against the system's authorities (no root of our own named),
    // for the realm's name, with no question that could let another through.
    constexpr const char* kCommon = "http://www.microsoft.com/provisioning/EapCommon";
    line("                        <OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\">");
    line("                                <authMode>user</authMode>");
    line("                                <EAPConfig>");
    line("<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">");
    line("<EapMethod>");
    line(std::string("<Type xmlns=\"") + kCommon + "\">25</Type>");
    line(std::string("<VendorId xmlns=\"") + kCommon + "\">0</VendorId>");
    line(std::string("<VendorType xmlns=\"") + kCommon + "\">0</VendorType>");
    line(std::string("<AuthorId xmlns=\"") + kCommon + "\">0</AuthorId>");
    line("</EapMethod>");
    line("<Config xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">");
    line("<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">");
    line("<Type>25</Type>");
    line("<EapType xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1\">");
    line("<ServerValidation>");
    line("<DisableUserPromptForServerValidation>true</DisableUserPromptForServerValidation>");
    line("<ServerNames>" + Escape(settings.realm) + "</ServerNames>");
    line("</ServerValidation>");
    line("<FastReconnect>true</FastReconnect>");
    line("<InnerEapOptional>false</InnerEapOptional>");
    line("<Eap xmlns=\"http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1\">");
    line("<Type>26</Type>");
    line("<EapType xmlns=\"http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1\">");
    line("<UseWinLogonCredentials>false</UseWinLogonCredentials>");
    line("</EapType>");
    line("</Eap>");
    line("<EnableQuarantineChecks>false</EnableQuarantineChecks>");
    line("<RequireCryptoBinding>false</RequireCryptoBinding>");
    line("<PeapExtensions>");
    line("<PerformServerValidation xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">true</PerformServerValidation>");
    line("<AcceptServerName xmlns=\"http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV2\">true</AcceptServerName>");
    line("</PeapExtensions>");
    line("</EapType>");
    line("</Eap>");
    line("</Config>");
    line("</EapHostConfig>");
    line("                                </EAPConfig>");
    line("                        </OneX>");
  } else if (!open) {
    line("                        <sharedKey>");
    line("<keyType>passPhrase</keyType>");
    line(" <protected>false</protected>");
    line("<keyMaterial>" + Escape(settings.key) + "</keyMaterial>");
    line("                        </sharedKey>");
  }
  line("                </security>");
  line("        </MSM>");
  line(std::string("        <MacRandomization xmlns=\"") + kNsV3 + "\">");
  line(" <enableRandomization>false</enableRandomization>");
  line("        </MacRandomization>");
  line("</WLANProfile>");
  return t;
}

std::string ProfileText(std::string_view raw, std::string_view key, bool open) {
  ProfileSettings settings;
  settings.name = std::string(raw.size() >= 2 ? raw.substr(0, raw.size() - 2) : std::string_view());
  settings.security = open ? Security::kOpen : Security::kKey;
  settings.key = key;
  return ProfileText(settings);
}

std::string EapUserDataText(std::string_view user, std::string_view password) {
  std::string t;
  auto line = [&t](std::string_view s) {
    t += s;
    t += "\r\n";
  };
  line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  line("<EapHostUserCredentials xmlns=\"http://www.microsoft.com/provisioning/EapHostUserCredentials\" "
       "xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\" "
       "xmlns:baseEap=\"http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials\">");
  line("<EapMethod>");
  line("<eapCommon:Type>25</eapCommon:Type>");
  line("<eapCommon:AuthorId>0</eapCommon:AuthorId>");
  line("</EapMethod>");
  line("<Credentials xmlns:eapUser=\"http://www.microsoft.com/provisioning/EapUserPropertiesV1\" "
       "xmlns:MsPeap=\"http://www.microsoft.com/provisioning/MsPeapUserPropertiesV1\" "
       "xmlns:MsChapV2=\"http://www.microsoft.com/provisioning/MsChapV2UserPropertiesV1\">");
  line("<baseEap:Eap>");
  line("<baseEap:Type>25</baseEap:Type>");
  line("<MsPeap:EapType>");
  line("<MsPeap:RoutingIdentity>" + Escape(user) + "</MsPeap:RoutingIdentity>");
  line("<baseEap:Eap>");
  line("<baseEap:Type>26</baseEap:Type>");
  line("<MsChapV2:EapType>");
  line("<MsChapV2:Username>" + Escape(user) + "</MsChapV2:Username>");
  line("<MsChapV2:Password>" + Escape(password) + "</MsChapV2:Password>");
  line("<MsChapV2:LogonDomain></MsChapV2:LogonDomain>");
  line("</MsChapV2:EapType>");
  line("</baseEap:Eap>");
  line("</MsPeap:EapType>");
  line("</baseEap:Eap>");
  line("</Credentials>");
  line("</EapHostUserCredentials>");
  return t;
}

namespace {
// F2 at the key prompt: what has been typed, letter by letter (capitals said
// so); nothing of it is shown. A key stops it and is taken by the line.
bool SpellTypedKey(unsigned char number, const std::string& line) {
  if (number != kKeyNumberF2) return false;
  if (line.empty()) Speak("vazio");
  else Spell(line);
  return true;
}

// A line typed at a prompt of the catalogue; hidden: not shown (a password),
// F2 spells it as at the key prompt. The same line input as the key's: Enter
// with nothing, or ESC, withdraws.
std::string Ask(const char* code, bool hidden) {
  SayMessage(code);
  if (hidden) HideText();
  std::string line = ReadLineOrEscape(hidden ? SpellTypedKey : nullptr).value_or("");
  if (hidden) RestoreColours();
  return line;
}

// The pre-shared key, at least 6 characters; empty when the user withdrew.
std::string AskKey() {
  SayMessage("ZLCHSFIO");
  std::string key;
  for (;;) {
    HideText();  // the key is not readable on the screen
    std::optional<std::string> typed = ReadLineOrEscape(SpellTypedKey);
    key = typed.value_or("");
    if (!typed) break;  // ESC: the way out, not a key too short
    if (key.size() < 6) {
      RestoreColours();  // the refusal is read, the next try hidden again
      SayMessage("ZLCHINV");
    }
    if (key.size() > 5 || key.empty()) break;
  }
  RestoreColours();
  return key;
}

// The 802.1X user name, with the realm after its "@" that the server's
// certificate must carry: without one the server could not be checked, so it
// is asked again. Empty when the user withdrew.
std::string AskUser() {
  for (;;) {
    std::string user = Ask("ZLUSUAR", false);
    size_t at = user.rfind('@');
    if (user.empty() || (at != std::string::npos && at + 1 < user.size())) return user;
    SayMessage("ZLSEMREA");
  }
}

// The name of a network that hides it; empty when the user withdrew. No
// network name is longer than 32 bytes.
std::string AskHiddenName() {
  for (;;) {
    std::string name = Ask("ZLNOCULT", false);
    if (name.size() <= 32) return name;
    SayMessage("ZLNOMLON");
  }
}

// The 802.1X credentials file of the last profile, removed once its connect
// has answered; empty when there is none.
std::string gUserDataPath;

// Asks what the network needs (a key, or a user and password), writes the
// profile and hands it to netsh; false when the user withdrew or the profile
// could not be written.
bool AddProfile(std::string_view name, Security security, bool hidden) {
  ProfileSettings settings;
  settings.name = name;
  settings.security = security;
  settings.hidden = hidden;
  std::string user, password;
  if (security == Security::kEnterprise) {
    user = AskUser();
    if (!user.empty()) password = Ask("ZLSENHA", true);
    if (password.empty()) {
      SayMessage("ZLDESIST");
      return false;
    }
    settings.realm = user.substr(user.rfind('@') + 1);
  } else if (security != Security::kOpen) {
    // An open network has no key to ask for: one could never succeed.
    settings.key = AskKey();
    if (settings.key.empty()) {
      SayMessage("ZLDESIST");
      return false;
    }
  }
  SayMessage("ZLAGUARD");
  SleepMs(2000);
  if (EndingBySignal()) return false;  // the key is not written for a program that is ending
  std::string reason = WriteProfile(ProfileText(settings));
  std::string command = "netsh wlan add profile filename=\"" + QuoteArgument(gProfilePath) + "\"";
  if (reason.empty() && security == Security::kEnterprise) {
    // The password goes in a file of the user's own beside the profile,
    // never on a command line.
    gUserDataPath = gProfilePath.substr(0, gProfilePath.rfind('/') + 1) + "zelnar-eap.xml";
    reason = WritePrivate(gUserDataPath, EapUserDataText(user, password));
    command += " eapuserdata=\"" + QuoteArgument(gUserDataPath) + "\"";
  }
  if (!reason.empty()) {
    SayMessage("ZLERRO");
    SpeakWriteLn(L1("não foi possível gravar o perfil da rede: ") + reason, TextKind::kError);
    return false;
  }
  StartCommand(command);
  return true;
}
}  // namespace

namespace {
// How long an association may take before the connect is given up, and how
// often a soft tone says that it is still going on.
constexpr int kAnswerLimitMs = 30000;
constexpr int kToneEveryMs = 2000;

// Networks whose saved key was refused in this run: choosing one again asks
// for the key and replaces the profile, instead of trying the refused key for
// ever. The saved profile is never deleted for it (it may be another tool's
// that only lacks its secret here): only a key typed here replaces it.
std::set<std::string> gRefusedKeys;

// A profile added for a connection that then failed holds a key that did not
// work: without it the next choice of the network asks the key again, instead
// of trying the wrong one for ever.
void ForgetProfile(const std::string& name) {
  RunQuery("netsh wlan delete profile name=\"" + QuoteArgument(PrintableName(name)) + "\"");
}

// 660 Hz for 60 ms, quiet and fading: softer than any message.
void ProgressTone() {
  static const std::vector<uint8_t> kTone = FadingTone(660, 60, 24);
  PlayImageAndWait(kTone.data());  // a key cuts it
}

// Waits until the running command has answered (ended, all its output read),
// keeping the window alive and sounding the tone meanwhile; false when the
// limit came first. Never shorter than the one second netsh used to be given.
// A key pressed meanwhile only silences what sounds: it is taken here, so
// that it cuts neither the later tones nor the result the user waits for.
bool AwaitAnswer() {
  const int64_t limit = std::max<int64_t>(ScaledMs(kAnswerLimitMs), 1000);
  const int64_t every = std::max<int64_t>(ScaledMs(kToneEveryMs), 100);
  const int64_t start = NowMs();
  int64_t tone = start + every;
  for (;;) {
    int64_t now = NowMs();
    int64_t left = std::min<int64_t>(start + limit - now, 100);
    if (left <= 0) return WaitCommand(0);
    if (WaitCommand(static_cast<int>(std::min<int64_t>(left, std::max<int64_t>(tone - now, 1))))) return true;
    PumpMessages();
    while (KeyWaiting()) TakeKey();
    if (NowMs() >= tone) {
      ProgressTone();
      tone += every;
    }
  }
}

}  // namespace

void ConnectNetwork(std::string_view raw) {
  const Security security = NetworkSecurity(raw);
  if (security == Security::kUnsupported) {
    SayMessage("ZLNSUPOR");
    return;
  }
  // netsh knows the network by its own name: whole lines are compared with
  // it, so "Nova" is not taken for "CasaNova". A network that hides its name
  // is joined by the name the user gives.
  std::string name = NetworkName(raw);
  const bool hidden = name.empty();
  if (hidden) {
    name = AskHiddenName();
    if (name.empty()) {
      SayMessage("ZLDESIST");
      return;
    }
  }
  std::string profiles = RunQuery("netsh wlan show profiles");
  const std::string profile = PrintableName(name);  // the name its profile has
  bool added = false;
  const bool listed = ProfileListed(profiles, profile);
  if (!listed || gRefusedKeys.count(name)) {
    if (!AddProfile(name, security, hidden)) return;
    added = !listed;
  }
  // The hidden entry is never the connected network: that one shows its name.
  bool connected = !hidden && ShowsConnected(InterfacesText(), name);
  // name= keeps any name a name: never a keyword or an option of netsh.
  std::string command = connected ? std::string("netsh wlan ") + "disconnect"
                                  : "netsh wlan connect name=\"" + QuoteArgument(profile) + "\"";
  SayMessage(connected ? "ZLSOLDCO" : "ZLSOLCON");
  SpeakWriteLn(hidden ? PrintableName(name) + "\r\n" : PrintableRaw(raw), TextKind::kProgress);
  StartCommand("cmd /c " + command);
  bool answered = AwaitAnswer();
  std::string result = ReadCommandOutput();
  EndCommand();
  // The password has reached netsh (its profile was added before the connect).
  if (!gUserDataPath.empty()) {
    unlink(gUserDataPath.c_str());
    gUserDataPath.clear();
  }
  PlayNamedSound("ok");
  // netsh's word of success, looked for outside the network's name: a
  // failure about "Êxito Total" does not say it.
  std::string said = result;
  for (size_t at; (at = said.find(name)) != std::string::npos;) said.erase(at, name.size());
  const bool success = said.find("xito") != std::string::npos;
  // Success is what the interface shows afterwards, not what netsh said or
  // left unsaid.
  std::string failure;
  if (!answered) {
    failure = L1("a conexão não terminou em 30 segundos.");
  } else if (!result.empty() && !success) {
    failure = AnswerStart(result);
  } else if (ShowsSsid(RunQuery("netsh wlan show interfaces"), name) == connected) {
    failure = connected ? L1("a interface ainda mostra a rede conectada.")
                        : L1("a interface não mostra a rede conectada.");
  }
  if (!failure.empty()) {
    SayMessage("ZLERRO");
    SpeakWriteLn(failure, TextKind::kError);
    if (added) ForgetProfile(name);
    // What the user typed was refused: the next choice asks it again.
    for (const char* refusal : {"a chave de segurança da rede não está correta", "o usuário ou a senha não foram aceitos",
                                "o certificado do servidor não foi aceito"})
      if (said.find(L1(refusal)) != std::string::npos) gRefusedKeys.insert(name);
    return;
  }
  gRefusedKeys.erase(name);
  SayMessage(success ? (connected ? "ZLDESCON" : "ZLESTABE") : "ZLSUCESS");
  if (connected) return;
  // Connected is not yet online: a login page or a dead end is said at once.
  Internet internet = CheckInternet(true);
  if (internet == Internet::kPortal) SayMessage("ZLPORTAL");
  if (internet == Internet::kNone || internet == Internet::kLimited) SayMessage("ZLSEMNET");
}

namespace {
// S or s to the question just asked; the caller emptied the key queue before
// asking, so that only a key pressed since answers it.
bool AskYes() {
  unsigned char k = ReadKeySpoken();
  if (k == 0) {
    TakeKey();  // a key without a character is no answer
    return false;
  }
  return k == 'S' || k == 's';
}
}  // namespace

bool ForgetNetwork(std::string_view raw, std::string* said) {
  const std::string name = NetworkName(raw);
  const std::string profile = PrintableName(name);  // the name its profile has, and is shown by
  auto say = [said](const std::string& text) {
    SpeakWriteLn(text);
    *said = text;
  };
  auto fail = [said](const std::string& answer, const char* none) {
    SayMessage("ZLERRO");
    std::string text = answer.empty() ? L1(none) : answer;
    SpeakWriteLn(text, TextKind::kError);
    *said = MessageText("ZLERRO") + text.substr(0, text.find_first_of("\r\n"));
  };
  if (!ProfileListed(RunQuery("netsh wlan show profiles"), profile)) {
    say(L1("A rede ") + profile + L1(" não está salva."));
    return false;
  }
  DiscardKeys();
  // The name between two recorded halves: the translator would read the
  // question's marks one by one.
  SayMessage("ZLESQUEC");
  SpeakWrite(profile);
  SayMessage("ZLSIMNAO");
  if (!AskYes()) {
    SayMessage("ZLCANCEL");
    *said = MessageText("ZLCANCEL");
    return false;
  }
  bool changed = false;
  // The connection in use goes first, so that nothing stays joined with a
  // profile that is gone.
  if (ShowsConnected(InterfacesText(), name)) {
    std::string answer = RunQuery(std::string("netsh wlan ") + "disconnect");
    changed = true;
    if (answer.find("xito") == std::string::npos) {
      fail(answer, "a rede não foi desconectada.");
      return changed;
    }
  }
  std::string answer = RunQuery("netsh wlan delete profile name=\"" + QuoteArgument(profile) + "\"");
  // Success is the profile gone from netsh's list, not a word of its answer.
  if (ProfileListed(RunQuery("netsh wlan show profiles"), profile)) {
    fail(answer, "o perfil da rede não foi excluído.");
    return changed;
  }
  gRefusedKeys.erase(name);
  say(L1("Rede ") + profile + L1(" esquecida."));
  return true;
}

bool SwitchRadioOn() {
  DiscardKeys();
  SayMessage("ZLLIGAR");
  if (!AskYes()) {
    SayMessage("ZLSEMRAD");
    return false;
  }
  // As netsh enables an interface; it answers nothing when it did.
  std::string answer =
      RunQuery("netsh interface set interface name=\"" + QuoteArgument(InterfaceName()) + "\" admin=enabled");
  if (!answer.empty()) {
    SayMessage("ZLERRO");
    SpeakWriteLn(answer, TextKind::kError);
    return false;
  }
  return true;
}

void ResetConnectState() {
  gRefusedKeys.clear();
  gUserDataPath.clear();
}
