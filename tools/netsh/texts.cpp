// The Portuguese texts of netsh, byte for byte (Latin-1, CR LF).
#include "tools/netsh/wlan.h"

namespace {
// Every line of a full answer ends with CR LF.
const char* const kEol = "\r\n";

// Labels shorter than width are padded with blanks; longer ones are kept whole, which moves their
// value's column.
std::string Pad(std::string label, size_t width) {
  if (label.size() < width) label.append(width - label.size(), ' ');
  return label;
}

// "    Label<blanks>: value": the interface block's labels take 23 characters.
std::string IfLine(const std::string& label, const std::string& value) {
  // "Nome" is padded to 23 and followed by ": ", so the value starts after 4 + 23 + 2 = 29
  // characters.
  return "    " + Pad(label, 23) + ": " + value + kEol;
}
}  // namespace

std::string InterfacesText(const InterfaceInfo& iface) {
  std::string t = kEol;
  t += "H\xE1 1 interface no sistema:";
  t += kEol;
  t += kEol;
  t += IfLine("Nome", iface.name);
  t += IfLine("Descri\xE7\xE3o", iface.description);
  // The GUID is the same fixed value on every call.
  t += IfLine("GUID", "6f1a9c2e-4b7d-4e0a-9c3f-2d5b8e7a1c40");
  // The physical address line appears only when an address is known.
  if (!iface.mac.empty()) t += IfLine("Endere\xE7o f\xEDsico", iface.mac);
  if (iface.connected) {
    const Network& n = iface.network;
    // The first access point supplies the BSSID, radio, channel and signal. With none, a default
    // AccessPoint is used.
    AccessPoint ap = n.aps.empty() ? AccessPoint{} : n.aps.front();
    t += IfLine("Estado", "conectado");
    t += IfLine("SSID", n.name);
    t += IfLine("BSSID", ap.bssid);
    t += IfLine("Tipo de rede", "Infraestrutura");
    // The literal is split so that the hex escape ends before "d", which would otherwise be read
    // as another hex digit; the other split literals have the same reason.
    t += IfLine("Tipo de r\xE1" "dio", ap.radio);
    t += IfLine("Autentica\xE7\xE3o", n.auth);
    t += IfLine("Codifica\xE7\xE3o", n.cipher);
    t += IfLine("Modo de conex\xE3o", "Conex\xE3o autom\xE1tica");
    // The channel line appears only for a positive channel.
    if (ap.channel > 0) t += IfLine("Canal", std::to_string(ap.channel));
    // The rates are fixed, whatever the network.
    t += IfLine("Receber taxa (Mbps)", "144.4");
    t += IfLine("Transmitir taxa (Mbps)", "144.4");
    t += IfLine("Sinal", std::to_string(ap.signal) + "%");
    t += IfLine("Perfil", iface.profile);
  } else {
    t += IfLine("Estado", "desconectado");
  }
  t += kEol;
  // This line is written out in full rather than through IfLine, so its colon sits where the
  // literal puts it.
  t += "    Status da rede hospedada  : N\xE3o dispon\xEDvel";
  t += kEol;
  t += kEol;
  return t;
}

std::string NetworksText(const std::string& iface, const std::vector<Network>& nets, bool bssid) {
  std::string t = "Nome da interface : " + iface + kEol;
  // The singular form is used only for exactly one network; zero takes the plural.
  t += nets.size() == 1 ? std::string("H\xE1 1 rede vis\xEDvel no momento.")
                        : "H\xE1 " + std::to_string(nets.size()) + " redes vis\xEDveis no momento.";
  t += kEol;
  t += kEol;
  int n = 0;
  for (const Network& net : nets) {
    // SSIDs are numbered from 1, and a hidden network's name is left empty after the colon.
    t += "SSID " + std::to_string(++n) + " : " + (net.hidden ? std::string() : net.name) + kEol;
    t += std::string("    Tipo de rede            : Infraestrutura") + kEol;
    t += "    Autentica\xE7\xE3o            : " + net.auth + kEol;
    t += "    Criptografia            : " + net.cipher + kEol;
    // Access point lines appear only when BSSIDs were asked for.
    if (!bssid) continue;
    int k = 0;
    for (const AccessPoint& ap : net.aps) {
      // "BSSID k" is padded to 24, one more than the interface block's labels.
      t += "    " + Pad("BSSID " + std::to_string(++k), 24) + ": " + ap.bssid + kEol;
      // The value starts 20 characters after the start of "Sinal".
      t += "         Sinal             : " + std::to_string(ap.signal) + "%" + kEol;
      t += "         Tipo de r\xE1" "dio      : " + ap.radio + kEol;
      if (ap.channel > 0) t += "         Canal              : " + std::to_string(ap.channel) + kEol;
    }
  }
  return t;
}

std::string ProfilesText(const std::string& iface, const std::vector<std::string>& names) {
  std::string t = kEol;
  // The header is followed by three line ends.
  t += "Perfis na interface " + iface + ":" + kEol + kEol + kEol;
  t += "Perfis de Pol\xEDtica de Grupo (somente leitura)";
  t += kEol;
  // The read-only section always lists none. The user section lists each name, or none when the
  // list is empty.
  t += "---------------------------------";
  t += kEol;
  t += "    <Nenhum>";
  t += kEol;
  t += kEol;
  t += "Perfis de Usu\xE1rios";
  t += kEol;
  t += "-------------";
  t += kEol;
  if (names.empty()) t += std::string("    <Nenhum>") + kEol;
  for (const std::string& name : names) t += "    Perfil de Todos os Usu\xE1rios : " + name + kEol;
  t += kEol;
  return t;
}

std::string ConnectedText() {
  return std::string("Solicita\xE7\xE3o de conex\xE3o conclu\xED" "da com \xEAxito.") + kEol;
}

std::string DisconnectedText(const std::string& iface) {
  return "Solicita\xE7\xE3o de desconex\xE3o conclu\xED" "da com \xEAxito para a interface \"" + iface +
         "\"." + kEol;
}

std::string ServiceStoppedText() {
  return std::string(
             "O Servi\xE7o de Configura\xE7\xE3o Autom\xE1tica de Rede Sem Fio (wlansvc) n\xE3o "
             "est\xE1 em execu\xE7\xE3o.") + kEol;
}

std::string RadioOffText() {
  return std::string("A interface de rede local sem fio est\xE1 desligada e n\xE3o oferece suporte \xE0 opera\xE7\xE3o "
                     "solicitada.") + kEol;
}

std::string NoInterfaceText() {
  return std::string("N\xE3o h\xE1 nenhuma interface sem fio no sistema.") + kEol;
}

std::string NoProfileText(const std::string& name, const std::string& iface) {
  return "N\xE3o h\xE1 nenhum perfil \"" + name + "\" atribu\xED" "do \xE0 interface \"" + iface +
         "\"." + kEol;
}

std::string OutOfRangeText(const std::string& name) {
  return "A rede especificada pelo perfil \"" + name +
         "\" n\xE3o est\xE1 dispon\xEDvel para conex\xE3o." + kEol;
}

std::string WrongKeyText(const std::string& name) {
  return "Falha ao conectar \xE0 rede \"" + name + "\": a chave de seguran\xE7" "a da rede n\xE3o est\xE1 correta." +
         kEol;
}

std::string CertificateRefusedText(const std::string& name) {
  return "Falha ao conectar \xE0 rede \"" + name + "\": o certificado do servidor n\xE3o foi aceito." + kEol;
}

std::string LoginRefusedText(const std::string& name) {
  return "Falha ao conectar \xE0 rede \"" + name + "\": o usu\xE1rio ou a senha n\xE3o foram aceitos." + kEol;
}

// The connectivity answer uses the interface block's label layout.
std::string ConnectivityText(const std::string& value) { return IfLine("Conectividade", value); }

std::string ConnectFailedText(const std::string& reason) {
  return "Falha na solicita\xE7\xE3o de conex\xE3o: " + reason + kEol;
}

std::string ProfileAddedText(const std::string& name, const std::string& iface, bool updated) {
  // updated chooses between the "updated" and "added" wording.
  return "O perfil " + name + (updated ? " foi atualizado" : " foi adicionado") + " na interface " +
         iface + "." + kEol;
}

std::string ProfileFailedText(const std::string& reason) {
  return "Falha ao adicionar o perfil: " + reason + kEol;
}

std::string MissingNameText(const std::string& usage) {
  return "O par\xE2metro \"name\" \xE9 obrigat\xF3rio. Uso: " + usage + " name=<perfil>" + kEol;
}

std::string ProfileDeletedText(const std::string& name, const std::string& iface) {
  return "O perfil \"" + name + "\" foi exclu\xED" "do da interface \"" + iface + "\"." + kEol;
}

std::string ProfileNotFoundText(const std::string& name) {
  return "O perfil \"" + name + "\" n\xE3o foi encontrado em nenhuma interface." + kEol;
}

std::string DeleteFailedText(const std::string& reason) {
  return "Falha ao excluir o perfil: " + reason + kEol;
}

std::string UnknownCommandText(const std::string& words) {
  return "O seguinte comando n\xE3o foi encontrado: " + words + "." + kEol;
}

std::string TrimLineEnd(std::string name) {
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

std::string ProfileFileMissingText() {
  return std::string("O sistema n\xE3o pode encontrar o arquivo especificado.") + kEol;
}

std::string ProfileCorruptText() {
  // The corrupt-profile answer is two lines, each ending in CR LF.
  return std::string("Erro de formato de perfil 0x80420011:") + kEol +
         "O perfil de conex\xE3o de rede est\xE1 corrompido." + kEol;
}

std::string DisconnectFailedText(const std::string& reason) {
  return "Falha na solicita\xE7\xE3o de desconex\xE3o: " + reason + kEol;
}

std::string NotAllowedText() {
  // This reason text, like the others below it, has no line end; the texts that take a reason,
  // such as ConnectFailedText, add kEol after it.
  return "o NetworkManager n\xE3o deixou este usu\xE1rio alterar as redes sem fio. Use o Zelnar numa "
         "sess\xE3o aberta no pr\xF3prio computador, ou com sudo, ou pe\xE7" "a ao administrador que ponha "
         "seu usu\xE1rio no grupo netdev.";
}

std::string KeyInvalidText() {
  // The stated rule is 8 to 63 characters with no blank at either end.
  return "a chave de seguran\xE7" "a deve ter de 8 a 63 caracteres, sem espa\xE7o no come\xE7o nem no fim.";
}

std::string HiddenNetworkText() {
  return "a rede oculta n\xE3o mostra seu nome, e sem ele o NetworkManager n\xE3o pode conectar.";
}

std::string SsidUnusableText() {
  return "o nome desta rede n\xE3o pode ser guardado no NetworkManager.";
}

std::string NmTimeoutText() {
  return "o NetworkManager n\xE3o respondeu a tempo.";
}

std::string EapMethodText() {
  return "a rede corporativa s\xF3 pode ser configurada com PEAP e MSCHAPv2.";
}

std::string ServerUncheckedText() {
  return "o perfil n\xE3o confere o certificado do servidor, e sem isso a senha n\xE3o \xE9 enviada.";
}

std::string NoAuthoritiesText() {
  return "n\xE3o h\xE1 autoridades de certifica\xE7\xE3o no sistema para conferir o servidor; instale o pacote "
         "ca-certificates.";
}

std::string LoginUnusableText() {
  return "o usu\xE1rio e a senha n\xE3o podem ter espa\xE7o no come\xE7o nem no fim, nem caracteres de controle.";
}

std::string RadioStillOffText() {
  return "o adaptador de rede sem fio continuou desligado; ele pode ter uma chave pr\xF3pria de ligar.";
}

std::string ScanFailedText(const std::string& reason) {
  // The reason is placed after the prefix, followed by the single line end.
  return "Falha ao procurar redes: " + reason + kEol;
}

std::string EnableFailedText(const std::string& reason) {
  // Used by RunSim's enable command with the reasons it gives.
  return "Falha ao habilitar a interface: " + reason + kEol;
}
