// The start-up, the main cycle, the end and the message catalogue, with the
// console, speech, scan and connection replaced by doubles that record calls.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "app/connect.h"
#include "app/messages.h"
#include "app/networks.h"
#include "app/zelnar.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/menu.h"
#include "console/picture.h"
#include "platform/clock.h"
#include "speech/speak.h"
#include "speech/sounds.h"
#include "speech/speech.h"
#include "tests/support/calllog.h"
#include "tests/support/testenv.h"

namespace {
// Every double appends one "Name:arguments" string here in call order, and the tests match whole
// runs against it; MainCycle's SetUp clears it, and the Catalogue tests clear it themselves.
std::vector<std::string> gCalls;
// What ChooseNetwork returns, one value per call, taken from the front; an empty queue throws
// ScriptRanOut.
std::deque<int> gMenuResults;
// The keys ReadKeySpoken hands out, front first; once they run out the run stops through
// ScriptRanOut.
std::deque<unsigned char> gKeys;
// What NetworkList returns; entries keep their line ends, so choice 2 of {"CasaAzul\r\n",
// "Biblioteca\r\n"} reaches ConnectNetwork as "Biblioteca\r\n".
std::vector<std::string> gNetworks;
// Written by StartSpeech and returned by SoundDirectory, so the program reads back exactly the
// directory it started speech with.
std::string gSound;
// When true, ChooseNetwork returns 0 at once and leaves gMenuResults untouched.
bool gUnavailable = false;
// The terminal size ShownCells reports; the size tests show no warning is spoken at exactly 80 by
// 25.
int gShownColumns = 80, gShownRows = 25;

// Thrown by DoneConsole so that RunZelnar unwinds back into the test instead of leaving the
// process.
struct ProgramEnded {};
// Thrown when a test's scripted menu results or keys are used up, ending a run that would
// otherwise wait for input forever.
struct ScriptRanOut {};

void Record(const std::string& call) { gCalls.push_back(call); }
}  // namespace

// The doubles.
void Write(std::string_view text) { Record("Write:" + std::string(text)); }
void WriteLn(std::string_view text) { Record("WriteLn:" + std::string(text)); }
void FlushOutput() { Record("Flush"); }
void ClearScreen() { Record("ClearScreen"); }
void MoveCursor(int c, int r) { Record("MoveCursor:" + std::to_string(c) + "," + std::to_string(r)); }
void SetBackground(int c) { Record("SetBackground:" + std::to_string(c)); }
void RestoreColours() { Record("RestoreColours"); }
void ConsoleTitle(std::string_view t) { Record("ConsoleTitle:" + std::string(t)); }
// Throws after recording, so nothing the program does after finishing the console can run;
// RunProgram counts this as a proper end.
void DoneConsole(int) {
  Record("DoneConsole");
  throw ProgramEnded();
}
// Always reports failure; the start-up test still expects ShowPicture to follow.
bool LoadPicture(std::string_view path) {
  Record("LoadPicture:" + std::string(path));
  return false;
}
void ShowPicture(int x, int y) { Record("ShowPicture:" + std::to_string(x) + "," + std::to_string(y)); }
void RemovePicture() { Record("RemovePicture"); }
// Records the call before anything else, so a call is logged even when it throws.
int ChooseNetwork() {
  Record("ChooseNetwork");
  if (gUnavailable) return 0;  // the scan has said why: no list to choose from
  // Throwing here, rather than returning 0, lets a test tell a run that used up its script from
  // one that ended normally.
  if (gMenuResults.empty()) throw ScriptRanOut();
  int n = gMenuResults.front();
  gMenuResults.pop_front();
  return n;
}
void ScanNetworks() { Record("ScanNetworks"); }
const std::vector<std::string>& NetworkList() { return gNetworks; }
void ConnectNetwork(std::string_view raw) { Record("ConnectNetwork:" + std::string(raw)); }
void StartSpeech(int speed, std::string_view dir) {
  gSound = dir;
  Record("StartSpeech:" + std::to_string(speed) + "," + std::string(dir));
}
void FinishSpeech() { Record("FinishSpeech"); }
void ShownCells(int* columns, int* rows) {
  *columns = gShownColumns;
  *rows = gShownRows;
}
// The plain sleep is recorded, not slept: the pause of the end is seen in its place.
void SleepMs(int64_t ms) { Record("SleepMs:" + std::to_string(ms)); }
// Returns whatever StartSpeech last stored.
const std::string& SoundDirectory() { return gSound; }
void Speak(std::string_view text) { Record("Speak:" + std::string(text)); }
void SpeakWriteLn(std::string_view text, TextKind) { Record("SpeakWriteLn:" + std::string(text)); }
// The key is logged only after it is taken, so an exhausted queue logs nothing; a byte such as
// 0xF3 is logged as that raw byte.
unsigned char ReadKeySpoken() {
  if (gKeys.empty()) throw ScriptRanOut();
  unsigned char k = gKeys.front();
  gKeys.pop_front();
  Record(std::string("ReadKeySpoken:") + static_cast<char>(k));
  return k;
}
void PlayNamedSound(std::string_view name) { Record("PlayNamedSound:" + std::string(name)); }
// The rest of the output module's needs.
void Spell(std::string_view text) { Record("Spell:" + std::string(text)); }
bool SoundExists(std::string_view) { return false; }
void SpeakLetter(unsigned char c) { Record(std::string("SpeakLetter:") + static_cast<char>(c)); }
void WriteText(const char* bytes, int count) { Record("WriteText:" + std::string(bytes, size_t(count))); }
// A fixed attribute, whatever colours were set earlier.
unsigned char CurrentAttribute() { return 0x0F; }

namespace {

class MainCycle : public ::testing::Test {
 protected:
  // Resets every scripted global so that tests do not depend on each other's order; gSound needs
  // no reset because StartSpeech overwrites it.
  void SetUp() override {
    gCalls.clear();
    gMenuResults.clear();
    gKeys.clear();
    gNetworks.clear();
    gUnavailable = false;
    gShownColumns = 80;
    gShownRows = 25;
    // Creates the directory WINDIR points to, so a test can place TAVIRO.INI in it. dir_ exists by
    // now, because members are built before SetUp runs.
    mkdir((dir_.path() + "/windows").c_str(), 0755);
  }
  // Runs the program until it ends; true when it ended through DoneConsole.
  bool RunProgram() {
    // Both exceptions come from the doubles: ProgramEnded means the program reached DoneConsole,
    // and ScriptRanOut means it still wanted input, which returns false.
    try {
      RunZelnar();
    } catch (const ProgramEnded&) {
      return true;
    } catch (const ScriptRanOut&) {
    }
    return false;
  }
  // Counts exact matches only; a partial text does not count.
  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : gCalls) n += c == call;
    return n;
  }
  size_t Find(const std::string& call, size_t from = 0) const { return FindCall(gCalls, call, from); }
  void ExpectInOrder(const std::vector<std::string>& calls) const { ExpectCallsInOrder(gCalls, calls); }

  TempDir dir_;
  // Declared after dir_ so that dir_.path() is already valid when WINDIR is set from it.
  ScopedEnv windir_{"WINDIR", dir_.path() + "/windows"};
};

TEST_F(MainCycle, StartUpOrderThenEndOnS) {
  // One pass in which nothing is chosen (0), then 's' answers the end question.
  gMenuResults = {0};
  gKeys = {'s'};
  ASSERT_TRUE(RunProgram());
  const std::string title = "Zelnar - Gerenciador de redes Wi-Fi";
  const std::vector<std::string> expected = {
      "StartSpeech:0,C:\\kelmar\\som\\zelnar", "ClearScreen", "ConsoleTitle:Zelnar", "Write:" + title, "WriteLn:",
      "PlayNamedSound:ZLINIC",
      // the splash
      "ClearScreen", "RemovePicture", "LoadPicture:C:\\kelmar\\som\\zelnar\\BRENIQ.BMP", "ShowPicture:650,10",
      "SetBackground:1", "WriteLn:" + title, "RestoreColours", "MoveCursor:6,3"};
  ASSERT_GE(gCalls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(gCalls[i], expected[i]) << "call " << i;
  // The calls at expected.size() and expected.size() + 2 are left unchecked; only the two cursor
  // moves after the splash's first one are pinned.
  EXPECT_EQ(gCalls[expected.size() + 1], "MoveCursor:6,4");
  EXPECT_EQ(gCalls[expected.size() + 3], "MoveCursor:4,8");
  ExpectInOrder({"MoveCursor:4,8", "ClearScreen", "MoveCursor:4,8", "Write:Lista de redes dispon\xEDveis",
                 "PlayNamedSound:ZLLISTA", "ScanNetworks", "ChooseNetwork", "Write:Confirma fim ? ",
                 "PlayNamedSound:ZLCONFIM", "ReadKeySpoken:s", "Write:At\xE9 a pr\xF3xima pessoal!",
                 "PlayNamedSound:ZLFIM", "FinishSpeech", "DoneConsole"});
  // The end: the farewell, the 300 ms pause, then speech and console finish.
  const std::vector<std::string> end = {"Write:At\xE9 a pr\xF3xima pessoal!", "WriteLn:", "PlayNamedSound:ZLFIM",
                                        "SleepMs:300", "FinishSpeech", "DoneConsole"};
  ASSERT_GE(gCalls.size(), end.size());
  // Compares the last six calls, which fixes the 300 ms pause between the farewell sound and
  // FinishSpeech.
  EXPECT_EQ(std::vector<std::string>(gCalls.end() - static_cast<long>(end.size()), gCalls.end()), end);
}

TEST_F(MainCycle, ATerminalSmallerThanTheScreenIsSaidOnceAndTheProgramGoesOn) {
  // A run of two passes in a terminal of that size; how often the sentence was said.
  auto saidIn = [this](int columns, int rows) {
    gCalls.clear();
    gShownColumns = columns;
    gShownRows = rows;
    // Two passes: the first menu gives 0 and 'n' starts another pass, then the second gives 0 and
    // 's' ends the run.
    gMenuResults = {0, 0};
    gKeys = {'n', 's'};
    EXPECT_TRUE(RunProgram());
    size_t said = 0;
    // Any call that contains the sentence counts, whatever double carried it.
    for (const std::string& c : gCalls) said += c.find("A janela do terminal") != std::string::npos;
    return said;
  };
  // Both sizes short: one warning, said before ZLINIC and before either scan, so not repeated per
  // pass.
  EXPECT_EQ(saidIn(79, 20), 1u);
  ExpectInOrder({"ConsoleTitle:Zelnar",
                 "SpeakWriteLn:A janela do terminal tem 79 colunas e 20 linhas; o Zelnar precisa de 80 por 25.",
                 "PlayNamedSound:ZLINIC", "ScanNetworks", "ScanNetworks"});
  EXPECT_EQ(saidIn(80, 25), 0u);
  // One short side alone is enough to be warned.
  EXPECT_EQ(saidIn(80, 24), 1u);
  EXPECT_EQ(Count("SpeakWriteLn:A janela do terminal tem 80 colunas e 24 linhas; o Zelnar precisa de 80 por 25."), 1u);
}

TEST_F(MainCycle, CapitalSEndsAndOtherKeysStartANewPass) {
  gMenuResults = {0, 0, 0};
  // 'n' and 0xF3 each start a new pass; 'S' ends, so three passes run in total.
  gKeys = {'n', 0xF3, 'S'};  // only a to z fold: an accented key is just another key
  ASSERT_TRUE(RunProgram());
  EXPECT_EQ(Count("ScanNetworks"), 3u);
  EXPECT_EQ(Count("ChooseNetwork"), 3u);
  EXPECT_EQ(Count("PlayNamedSound:ZLFIM"), 1u);
  // Each pass starts from the splash.
  EXPECT_EQ(Count("LoadPicture:C:\\kelmar\\som\\zelnar\\BRENIQ.BMP"), 4u);
}

TEST_F(MainCycle, ChoosingConnectsAndScansAgainBeforeTheNextPass) {
  // Names keep "\r\n", the way the program is handed them.
  gNetworks = {"CasaAzul\r\n", "Biblioteca\r\n"};
  // 2 picks the second network; the 0 then stands for the pass that follows the connection.
  gMenuResults = {2, 0};
  gKeys = {'s'};
  ASSERT_TRUE(RunProgram());
  ExpectInOrder({"ScanNetworks", "ChooseNetwork", "PlayNamedSound:menu_selected",
                 "ConnectNetwork:Biblioteca\r\n", "ScanNetworks", "ClearScreen", "PlayNamedSound:ZLLISTA",
                 "ScanNetworks", "ChooseNetwork", "PlayNamedSound:ZLCONFIM"});
  // Three scans: one per pass, plus the one right after connecting.
  EXPECT_EQ(Count("ScanNetworks"), 3u);
  EXPECT_EQ(Count("ChooseNetwork"), 2u);
  // No end question after a choice.
  EXPECT_LT(Find("PlayNamedSound:ZLCONFIM"), gCalls.size());
  EXPECT_GT(Find("PlayNamedSound:ZLCONFIM"), Find("ConnectNetwork:Biblioteca\r\n"));
}

TEST_F(MainCycle, WithoutANetworkChosenTheEndQuestionFollows) {
  // No menu results are scripted, since ChooseNetwork returns 0 before reading them.
  gUnavailable = true;  // the scan has said why
  gKeys = {'s'};
  ASSERT_TRUE(RunProgram());
  ExpectInOrder({"PlayNamedSound:ZLLISTA", "ScanNetworks", "ChooseNetwork", "Write:Confirma fim ? ",
                 "PlayNamedSound:ZLCONFIM"});
  EXPECT_EQ(Count("PlayNamedSound:menu_selected"), 0u);
}

TEST_F(MainCycle, SoundDirectoryFromTheSettingsUsedAsItStands) {
  // A settings file in the WINDIR directory whose DIRZELNAR value ends in a backslash.
  dir_.Write("windows/TAVIRO.INI", "[ZELNAR]\r\nDIRZELNAR=D:\\som\\\r\n");
  gMenuResults = {0};
  gKeys = {'s'};
  ASSERT_TRUE(RunProgram());
  // The value reaches StartSpeech with its trailing backslash unchanged.
  EXPECT_EQ(gCalls[0], "StartSpeech:0,D:\\som\\");
  EXPECT_NE(Find("LoadPicture:D:\\som\\\\BRENIQ.BMP"), std::string::npos);  // doubled, never trimmed
}

std::vector<std::string> gWatched;
// Keeps the kind as a number followed by the text; the cursor argument is ignored.
void Watch(TextKind kind, std::string_view text, int) {
  gWatched.push_back(std::to_string(static_cast<int>(kind)) + " " + std::string(text));
}

// The end question reaches a watcher as a question, the farewell as a message.
TEST_F(MainCycle, TheWatcherSeesTheEndQuestionAsAQuestion) {
  gWatched.clear();
  SetTextWatcher(Watch);
  gMenuResults = {0};
  gKeys = {'s'};
  ASSERT_TRUE(RunProgram());
  // Clears the watcher so later tests run without it.
  SetTextWatcher(nullptr);
  const auto kind = [](TextKind k) { return std::to_string(static_cast<int>(k)) + " "; };
  // Only four texts reach the watcher, and the end question is the only one marked as a question.
  EXPECT_EQ(gWatched, (std::vector<std::string>{kind(TextKind::kMessage) + "Zelnar - Gerenciador de redes Wi-Fi",
                                                kind(TextKind::kMessage) + "Lista de redes dispon\xEDveis",
                                                kind(TextKind::kQuestion) + "Confirma fim ? ",
                                                kind(TextKind::kMessage) + "At\xE9 a pr\xF3xima pessoal!"}));
}

// The catalogue, through SayMessage.
TEST(Catalogue, EveryCodeItsTextAndLineEnd) {
  struct Row {
    const char* code;
    const char* text;
    bool lineEnd;
  };
  // lineEnd false marks texts that end in a space and wait for more, such as ZLERRO's "código: ";
  // those are followed by a flush instead of a line end.
  const Row rows[] = {
      {"ZLINIC", "Zelnar - Gerenciador de redes Wi-Fi", true},
      {"ZLDESIST", "Cancelado", true},
      {"ZLCANCEL", "Cancelado", true},
      {"ZLESTABE", "Conex\xE3o estabelecida", true},
      {"ZLAGUARD", "Por favor, aguarde.", true},
      {"ZLCHINV", "A chave d\xE9ve ter mais de 5 caract\xE9res.", true},
      {"ZLCHSFIO", "Digite a chave de seguran\xE7" "a da rede sem fio", true},
      {"ZLDESCON", "Rede desconectada", true},
      {"ZLERRO", "Erro na opera\xE7\xE3o, c\xF3" "digo: ", false},
      {"ZLLISTA", "Lista de redes dispon\xEDveis", true},
      {"ZLSOLCON", "Solicitando conex\xE3o de ", false},
      {"ZLSOLDCO", "Solicitando desconex\xE3o de rede ", false},
      {"ZLSUCESS", "A opera\xE7\xE3o foi realizada com sucesso.", true},
      {"ZLCONFIM", "Confirma fim ? ", true},
      {"ZLSEMSRV", "O servi\xE7o de rede sem fio n\xE3o est\xE1 funcionando; n\xE3o h\xE1 redes para listar.", true},
      {"ZLSEMADP", "Nenhum adaptador de rede sem fio foi encontrado; n\xE3o h\xE1 redes para listar.", true},
      {"ZLSEMRAD", "A rede sem fio est\xE1 desligada; ligue-a ou saia do modo avi\xE3o e abra o Zelnar.", true},
      {"ZLFIM", "At\xE9 a pr\xF3xima pessoal!", true},
  };
  for (const Row& row : rows) {
    gCalls.clear();
    // Each listed code gives exactly three calls, with no Speak.
    SayMessage(row.code);
    // Printed first, then played; nothing spoken for a listed code.
    std::vector<std::string> expected = {std::string("Write:") + row.text, row.lineEnd ? "WriteLn:" : "Flush",
                                         std::string("PlayNamedSound:") + row.code};
    EXPECT_EQ(gCalls, expected) << row.code;
  }
}

TEST(Catalogue, UnlistedCodesArePrintedSpokenAndAskedFor) {
  gCalls.clear();
  // The lookup is case-sensitive, so lowercase "zlfim" counts as unlisted.
  SayMessage("zlfim");
  const std::string text = "--- Mensagem inv\xE1lida: zlfim ---";
  // An unlisted code is printed and spoken as the invalid-message text, then still played under
  // the code exactly as given.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Write:" + text, "WriteLn:", "Speak:" + text, "PlayNamedSound:zlfim"}));
  gCalls.clear();
  // An empty code takes the same path, leaving two spaces in the text and an empty sound name.
  SayMessage("");
  const std::string empty = "--- Mensagem inv\xE1lida:  ---";
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Write:" + empty, "WriteLn:", "Speak:" + empty, "PlayNamedSound:"}));
}

}  // namespace
