/*
 * Matches nmcli's failure text, lower-cased, against a table of phrases in order and gives the
 * first matching row's Portuguese reason and failure kind. A row either names one of netsh's own
 * text functions, gives a fixed Latin-1 sentence, or, with keep set, puts nmcli's first line after
 * its sentence. Text that matches no row gets a general sentence followed by that line.
 * NmConnectFailure turns the kind into connect's answer, with 802.1X wording when eap is set.
 */
#include "tools/netsh/nmreasons.h"

#include <cctype>

#include "tools/netsh/util.h"

namespace {
// When text is set it is used alone, and reason and keep are not read.
struct Row {
  const char* words;  // lower case, found anywhere in nmcli's text
  NmFailure kind;
  const char* reason;  // Latin-1
  bool keep = false;   // nmcli's words follow the sentence
  std::string (*text)() = nullptr;  // the reason, where netsh's texts have it
};

// First match wins: the specific before the general.
const Row kReasons[] = {
    {"not authorized", NmFailure::kOther, "", false, NotAllowedText},
    {"insufficient privileges", NmFailure::kOther, "", false, NotAllowedText},
    {"permission denied", NmFailure::kOther, "", false, NotAllowedText},
    {"psk: property is invalid", NmFailure::kOther, "", false, KeyInvalidText},
    {"secrets were required", NmFailure::kWrongKey, "a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.", false},
    {"no valid secrets", NmFailure::kWrongKey, "a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.", false},
    {"invalid secrets", NmFailure::kWrongKey, "a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.", false},
    {"password", NmFailure::kWrongKey, "a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta.", false},
    {"supplicant", NmFailure::kSupplicant,
     "a rede n\xE3o aceitou a autentica\xE7\xE3o deste computador; confira a chave e tente de novo perto do "
     "roteador.", false},
    {"no network with ssid", NmFailure::kNotFound, "a rede n\xE3o est\xE1 ao alcance.", false},
    {"could not be found", NmFailure::kNotFound, "a rede n\xE3o est\xE1 ao alcance.", false},
    {"no access point with ssid", NmFailure::kNotFound, "a rede n\xE3o est\xE1 ao alcance.", false},
    {"timeout expired", NmFailure::kOther,
     "a rede n\xE3o respondeu a tempo; aproxime-se do roteador e tente de novo.", false},
    {"timed out", NmFailure::kOther, "a rede n\xE3o respondeu a tempo; aproxime-se do roteador e tente de novo.",
     false},
    {"busy", NmFailure::kOther, "o adaptador de rede sem fio est\xE1 ocupado; tente de novo em alguns segundos.",
     false},
    {"could not be readied", NmFailure::kOther,
     "o adaptador de rede sem fio n\xE3o ficou pronto; tente de novo em alguns segundos.", false},
    {"ip configuration", NmFailure::kOther,
     "a rede n\xE3o deu um endere\xE7o a este computador; tente de novo ou reinicie o roteador.", false},
    {"activation failed", NmFailure::kOther, "o NetworkManager n\xE3o conseguiu ativar a conex\xE3o: ", true},
};

std::string Lower(std::string s) {
  // Lower case so the table's phrases, kept lower case, match however nmcli capitalised them.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// nmcli's first line, without its "Error: " and its line end, in Latin-1.
std::string FirstLine(const std::string& words) {
  // Leading blanks and line ends are skipped, so a message that starts on its second line still
  // gives its text; all-blank input gives "".
  size_t start = words.find_first_not_of(" \r\n");
  std::string line = start == std::string::npos ? "" : words.substr(start);
  line = line.substr(0, line.find('\n'));
  if (line.rfind("Error: ", 0) == 0) line = line.substr(7);
  // Converted to Latin-1 like the table's sentences, with control bytes replaced so the line
  // layout the program reads stays whole.
  line = Latin1FromFileText(TrimLineEnd(line));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return line;
}
}  // namespace

std::string NmReason(const std::string& words, NmFailure* kind) {
  const std::string lower = Lower(words);
  for (const Row& row : kReasons) {
    // The whole text is searched, not only its first line: "Error: Connection activation failed:
    // Secrets were required" meets "secrets were required" before "activation failed" and so
    // counts as a wrong key.
    if (lower.find(row.words) == std::string::npos) continue;
    if (kind) *kind = row.kind;
    if (row.text) return row.text();
    return row.keep ? row.reason + FirstLine(words) : row.reason;
  }
  // Unknown text always counts as kOther.
  if (kind) *kind = NmFailure::kOther;
  return "o NetworkManager recusou o pedido: " + FirstLine(words);
}

Answer NmConnectFailure(const std::string& name, const std::string& words, bool eap) {
  NmFailure kind = NmFailure::kOther;
  std::string reason = NmReason(words, &kind);
  // kSupplicant becomes a certificate refusal only on 802.1X; otherwise it falls through to the
  // general answer with its reason.
  if (kind == NmFailure::kWrongKey) return {eap ? LoginRefusedText(name) : WrongKeyText(name), "", 1};
  if (kind == NmFailure::kSupplicant && eap) return {CertificateRefusedText(name), "", 1};
  if (kind == NmFailure::kNotFound) return {OutOfRangeText(name), "", 1};
  return {ConnectFailedText(reason), "", 1};
}
