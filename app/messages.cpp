/*
 * Looks up the fixed Latin-1 text for each message code and says it. MessageText scans the
 * catalogue for the code and returns its text and whether a line end follows it. A code that is
 * not in the catalogue gets a marker text built around the code instead. SayMessage pairs that
 * text with a kind taken from the code and hands both to SayFixedText, along with the code and
 * whether the text is that marker. MessageCodes gives every catalogued code in catalogue order.
 */
#include "app/messages.h"

#include "speech/output.h"

namespace {
// One row of the catalogue. lineEnd is false where the caller continues the same line: after
// ZLERRO the reason is spoken, after ZLSOLCON the network's name, and after ZLESQUEC the name and
// then ZLSIMNAO.
struct Entry {
  const char* code;
  const char* text;  // Latin-1
  bool lineEnd;
};

// Letter for letter and blank for blank: the recorded files say these texts.
constexpr Entry kCatalogue[] = {
    {"ZLINIC", "Zelnar - Gerenciador de redes Wi-Fi", true},
    {"ZLDESIST", "Cancelado", true},
    {"ZLCANCEL", "Cancelado", true},
    {"ZLESTABE", "Conex\xE3" "o estabelecida", true},
    {"ZLAGUARD", "Por favor, aguarde.", true},
    {"ZLCHINV", "A chave d\xE9" "ve ter mais de 5 caract\xE9" "res.", true},
    {"ZLCHSFIO", "Digite a chave de seguran\xE7" "a da rede sem fio", true},
    {"ZLDESCON", "Rede desconectada", true},
    {"ZLERRO", "Erro na opera\xE7\xE3" "o, c\xF3" "digo: ", false},
    {"ZLLISTA", "Lista de redes dispon\xED" "veis", true},
    {"ZLSOLCON", "Solicitando conex\xE3" "o de ", false},
    {"ZLSOLDCO", "Solicitando desconex\xE3" "o de rede ", false},
    {"ZLSUCESS", "A opera\xE7\xE3" "o foi realizada com sucesso.", true},
    {"ZLCONFIM", "Confirma fim ? ", true},
    {"ZLSEMSRV", "O servi\xE7o de rede sem fio n\xE3o est\xE1 funcionando; n\xE3o h\xE1 redes para listar.", true},
    {"ZLSEMADP", "Nenhum adaptador de rede sem fio foi encontrado; n\xE3o h\xE1 redes para listar.", true},
    {"ZLSEMRAD", "A rede sem fio est\xE1 desligada; ligue-a ou saia do modo avi\xE3o e abra o Zelnar.", true},
    {"ZLNOCULT", "Digite o nome da rede oculta: ", false},
    {"ZLNOMLON", "O nome de uma rede tem no m\xE1ximo 32 caracteres.", true},
    {"ZLUSUAR", "Usu\xE1rio: ", false},
    {"ZLSENHA", "Senha: ", false},
    {"ZLSEMREA", "Digite o usu\xE1rio com o dom\xEDnio depois da arroba, como aluno@ufx.br.", true},
    {"ZLNSUPOR", "O Zelnar n\xE3o sabe entrar nesta rede: ela usa uma seguran\xE7" "a antiga, como WEP, ou de um tipo que o sistema n\xE3o oferece.", true},
    {"ZLPORTAL", "A rede pede login numa p\xE1gina da web; abra o navegador para entrar.", true},
    {"ZLSEMNET", "A rede n\xE3o d\xE1 acesso \xE0 internet.", true},
    {"ZLFIM", "At\xE9 a pr\xF3" "xima pessoal!", true},
    {"ZLLIGAR", "A rede sem fio est\xE1 desligada. Ligar? (S/N)", true},
    {"ZLSEMRES", "O servi\xE7o de rede sem fio n\xE3o respondeu. F5 lista de novo, ESC sai.", true},
    {"ZLNENHUM", "Nenhuma rede encontrada. F5 lista de novo, ESC sai.", true},
    {"ZLILEGIV", "O servi\xE7o de rede sem fio respondeu o que n\xE3o se l\xEA. F5 lista de novo, ESC sai.", true},
    {"ZLESQUEC", "Esquecer a rede ", false},
    {"ZLSIMNAO", "? (S/N)", true},
    {"ZLAJUDA", "F1 para ajuda.", false},
    {"ZLAJUD01", "Teclas do Zelnar:", true},
    {"ZLAJUD02", "Setas acima e abaixo passam pelas redes; Home e End v\xE3o \xE0 primeira e \xE0 \xFAltima.", true},
    {"ZLAJUD03", "Page Up e Page Down andam dez redes; uma letra vai \xE0 pr\xF3xima rede com ela.", true},
    {"ZLAJUD04", "Seta para a direita soletra a rede; seta para a esquerda a diz de novo.", true},
    {"ZLAJUD05", "Enter conecta \xE0 rede, ou desconecta a rede conectada.", true},
    {"ZLAJUD06", "ESC sai da lista e pergunta se quer terminar.", true},
    {"ZLAJUD07", "F1: esta ajuda. F5: lista as redes de novo. Delete: esquece a rede salva.", true},
    {"ZLAJUD08", "Na chave: F2 soletra o que foi digitado; ESC ou Enter sem nada cancela.", true},
    {"ZLAJUD09", "Braile: Alt+Ctrl+F11 liga as teclas F D S J K L; Alt+Ctrl+F12 desliga.", true},
    {"ZLAJUD10", "Tecle algo para voltar \xE0 lista.", true},
};

constexpr const char* kInvalid = "inv\xE1" "lida";
}  // namespace

std::string MessageText(std::string_view code, bool* lineEnd) {
  // The default covers an unknown code. For "XYZ" it gives "--- Mensagem inválida: XYZ ---" with a
  // line end, and SayMessage recognises this text by the word in kInvalid.
  std::string text = std::string("--- Mensagem ") + kInvalid + ": " + std::string(code) + " ---";
  bool end = true;
  // This is a linear search where the first match wins. ZLDESIST and ZLCANCEL have the same text
  // but stay separate codes, so each can still be looked up on its own.
  for (const Entry& e : kCatalogue) {
    if (code == e.code) {
      text = e.text;
      end = e.lineEnd;
      break;
    }
  }
  // lineEnd is optional, and a null pointer only skips reporting it.
  if (lineEnd) *lineEnd = end;
  return text;
}

// The codes come in catalogue order, one per row, so their count equals the number of rows.
std::vector<std::string> MessageCodes() {
  std::vector<std::string> codes;
  for (const Entry& e : kCatalogue) codes.emplace_back(e.code);
  return codes;
}

namespace {
// The kind decides how the text is presented. Every code not named here, an unknown one included,
// is a plain kMessage.
TextKind MessageKind(std::string_view code) {
  if (code == "ZLERRO" || code == "ZLCHINV" || code == "ZLSEMSRV" || code == "ZLSEMADP" || code == "ZLSEMRAD" ||
      code == "ZLSEMRES" || code == "ZLNENHUM" || code == "ZLILEGIV")
    return TextKind::kError;
  if (code == "ZLCONFIM" || code == "ZLLIGAR" || code == "ZLESQUEC" || code == "ZLSIMNAO") return TextKind::kQuestion;
  if (code == "ZLCHSFIO") return TextKind::kPrompt;
  if (code == "ZLAJUDA") return TextKind::kHint;
  if (code == "ZLAGUARD" || code == "ZLSOLCON" || code == "ZLSOLDCO") return TextKind::kProgress;
  return TextKind::kMessage;
}
}  // namespace

void SayMessage(std::string_view code) {
  bool lineEnd = true;
  std::string text = MessageText(code, &lineEnd);
  // The last argument is true for the unknown-code marker, since no catalogue text contains the
  // kInvalid word. The code is passed through unchanged.
  SayFixedText(MessageKind(code), text, lineEnd, code, text.find(kInvalid) != std::string::npos);
}
