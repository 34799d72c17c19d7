/*
 * Detects screen readers by reading the file system. ProcessRunning walks a process folder and
 * reads each numeric entry's status file for its name and real user id. SpeakupActive reads the
 * first line of Speakup's synthesizer file. The two public checks take their paths from
 * ZELNAR_PROC and ZELNAR_SPEAKUP, and fall back to the system paths when those are unset or empty.
 */
#include "platform/screenreader.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {
std::string FromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  size_t start = 0;
  while (start < s.size() && static_cast<unsigned char>(s[start]) <= ' ') ++start;
  return s.substr(start);
}

// A process's name (the kernel's, at most 15 characters) and its real user,
// from its status file; false when it has gone meanwhile.
bool ReadStatus(const std::string& file, std::string& name, long& uid) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  bool haveName = false, haveUid = false;
  // Reading stops once both fields are found. The Uid line's first number is the real user id.
  while ((!haveName || !haveUid) && std::getline(in, line)) {
    if (line.rfind("Name:", 0) == 0) {
      name = Trimmed(line.substr(5));
      haveName = true;
    } else if (line.rfind("Uid:", 0) == 0) {
      uid = std::strtol(line.c_str() + 4, nullptr, 10);
      haveUid = true;
    }
  }
  return haveName && haveUid;
}
}  // namespace

bool ProcessRunning(std::string_view procRoot, std::initializer_list<std::string_view> names, bool orRoot) {
  const std::string root(procRoot);
  DIR* dir = opendir(root.c_str());
  if (!dir) return false;
  const long me = static_cast<long>(getuid());
  bool found = false;
  while (!found) {
    dirent* e = readdir(dir);
    if (!e) break;
    // A leading digit from 1 to 9 marks a process entry, and every other entry is skipped.
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;  // processes only
    std::string processName;
    long uid = -1;
    // A process that exits between the listing and the read is skipped.
    if (!ReadStatus(root + "/" + e->d_name + "/status", processName, uid)) continue;
    if (uid != me && !(orRoot && uid == 0)) continue;
    for (std::string_view name : names) found = found || processName == name;
  }
  closedir(dir);
  return found;
}

bool SpeakupActive(std::string_view synthFile) {
  std::ifstream in{std::string(synthFile)};
  std::string synth;
  if (!in || !std::getline(in, synth)) return false;
  synth = Trimmed(synth);
  // An empty first line or the word none means no synthesizer is chosen.
  return !synth.empty() && synth != "none";
}

bool DesktopReaderRunning() { return ProcessRunning(FromEnv("ZELNAR_PROC", "/proc"), {"orca"}, false); }

bool ConsoleReaderActive() {
  return SpeakupActive(FromEnv("ZELNAR_SPEAKUP", "/sys/accessibility/speakup/synth")) ||
         ProcessRunning(FromEnv("ZELNAR_PROC", "/proc"), {"fenrir", "fenrir-daemon"}, true);
}
