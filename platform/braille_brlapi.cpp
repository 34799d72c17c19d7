// The braille display through BRLTTY's BrlAPI (libbrlapi). BRLAPI_HOST and
// BRLAPI_AUTH are read by the library as usual.
//
// libbrlapi waits for the daemon's replies without a limit, so everything it
// does runs on one thread of the connection's own: the program hands it the
// latest text and takes the keys it has read, and never waits for it, except
// for a bounded moment when the display is given back at the end.
#include <brlapi.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/braille_backend.h"
#include "platform/window.h"

namespace {
using Clock = std::chrono::steady_clock;
// A daemon that is not there is asked again at the next text, but not more
// often than this: a key flood must not become a flood of connections.
constexpr std::chrono::milliseconds kRetryPause{1000};
constexpr size_t kKeyRoom = 64;  // keys the program has not taken yet

struct Connection {
  std::mutex m;
  std::condition_variable released;
  int wake = -1;  // eventfd: the thread looks at its state again
  void (*keysWaiting)() = nullptr;
  unsigned long window = 0;  // the X window the program is seen in, or 0
  // Set by the program.
  std::string text;
  int cursor = -1;
  bool textChanged = false;
  bool retry = false;
  bool stop = false;
  // Set by the thread.
  bool connected = false;
  int cells = 0;
  bool ended = false;
  std::deque<BrailleKey> keys;

  void Wake() {
    uint64_t one = 1;
    ssize_t ignored = write(wake, &one, sizeof one);
    (void)ignored;
  }
};

std::shared_ptr<Connection> gConnection;

// BrlAPI reports a broken connection through this; the default aborts.
void IgnoreException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

// The virtual console (/dev/ttyN) this process runs on when the session does
// not say it; 0 otherwise.
int OwnVirtualConsole() {
  if (std::getenv("WINDOWPATH") || std::getenv("XDG_VTNR")) return 0;
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return 0;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return 0;
  // The seventh field, after the command's name in parentheses.
  const char* p = std::strrchr(line, ')');
  unsigned long tty = 0;
  if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %lu", &tty) != 1) return 0;
  const unsigned major = (tty >> 8) & 0xFF, minor = (tty & 0xFF) | ((tty >> 12) & 0xFFF00);
  return major == 4 && minor >= 1 && minor <= 63 ? int(minor) : 0;
}

// One connection's thread: owns the handle, the shown window of the text and
// its start.
class Link {
 public:
  explicit Link(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
  void Run();

 private:
  bool Connect();
  void Disconnect();
  void Draw();
  void TakeKeys();
  void Translate(brlapi_keyCode_t code);
  void Push(const BrailleKey& key);

  std::shared_ptr<Connection> c_;
  std::unique_ptr<char[]> storage_;
  brlapi_handle_t* h_ = nullptr;
  int fd_ = -1;
  int cells_ = 0;
  std::string text_;
  int cursor_ = -1;
  int start_ = 0;  // the text's first character on the display
  Clock::time_point lastTry_{};
  bool tried_ = false;
};

bool Link::Connect() {
  lastTry_ = Clock::now();
  tried_ = true;
  storage_ = std::make_unique<char[]>(brlapi_getHandleSize());
  h_ = reinterpret_cast<brlapi_handle_t*>(storage_.get());
  fd_ = brlapi__openConnection(h_, nullptr, nullptr);
  if (fd_ < 0) {
    h_ = nullptr;
    return false;
  }
  brlapi__setExceptionHandler(h_, IgnoreException);
  char driver[64] = "";
  unsigned x = 0, y = 0;
  // The daemon without a display runs its "no braille" driver, 1 x 1 cells.
  bool display = brlapi__getDriverName(h_, driver, sizeof driver) >= 0 && std::strcmp(driver, "NoBraille") != 0 &&
                 brlapi__getDisplaySize(h_, &x, &y) >= 0 && x * y > 0;
  // The program's place in BRLTTY's tree of terminals: the library puts the
  // virtual console of the session first (WINDOWPATH, XDG_VTNR); below it,
  // the X window the program is seen in. A console session without those
  // (sudo drops them) names its virtual console itself. The root alone (a
  // terminal with neither) works where the tty cannot be told, as in a
  // terminal emulator or tmux.
  int path = c_->window ? int(c_->window) : OwnVirtualConsole();
  if (display) display = brlapi__enterTtyModeWithPath(h_, path ? &path : nullptr, path ? 1 : 0, "") >= 0;
  if (!display) {
    brlapi__closeConnection(h_);
    h_ = nullptr;
    return false;
  }
  // Only what the program answers to; every other key stays BRLTTY's.
  brlapi__ignoreAllKeys(h_);
  brlapi_keyCode_t commands[] = {BRLAPI_KEY_CMD_LNUP,     BRLAPI_KEY_CMD_LNDN,     BRLAPI_KEY_CMD_TOP,
                                 BRLAPI_KEY_CMD_BOT,      BRLAPI_KEY_CMD_TOP_LEFT, BRLAPI_KEY_CMD_BOT_LEFT,
                                 BRLAPI_KEY_CMD_FWINLT,   BRLAPI_KEY_CMD_FWINRT,   BRLAPI_KEY_CMD_RETURN};
  for (brlapi_keyCode_t& command : commands) command |= BRLAPI_KEY_TYPE_CMD;
  brlapi__acceptKeys(h_, brlapi_rangeType_key, commands, sizeof commands / sizeof commands[0]);
  const brlapi_keyCode_t route = BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE;
  brlapi__acceptKeys(h_, brlapi_rangeType_command, &route, 1);
  const brlapi_keyCode_t symbols = BRLAPI_KEY_TYPE_SYM;
  brlapi__acceptKeys(h_, brlapi_rangeType_type, &symbols, 1);
  cells_ = static_cast<int>(x * y);
  std::lock_guard<std::mutex> lock(c_->m);
  c_->connected = true;
  c_->cells = cells_;
  return true;
}

void Link::Disconnect() {
  if (h_) brlapi__closeConnection(h_);
  h_ = nullptr;
  fd_ = -1;
  std::lock_guard<std::mutex> lock(c_->m);
  c_->connected = false;
  c_->cells = 0;
}

void Link::Draw() {
  if (!h_) return;
  std::string shown = start_ < int(text_.size()) ? text_.substr(size_t(start_), size_t(cells_)) : "";
  shown.resize(size_t(cells_), ' ');
  for (char& ch : shown)
    if (static_cast<unsigned char>(ch) < ' ' || ch == 127) ch = ' ';
  brlapi_writeArguments_t w = BRLAPI_WRITEARGUMENTS_INITIALIZER;
  w.regionBegin = 1;
  w.regionSize = cells_;
  w.text = shown.data();
  w.textSize = cells_;
  w.cursor = cursor_ >= start_ && cursor_ < start_ + cells_ ? cursor_ - start_ + 1 : BRLAPI_CURSOR_OFF;
  w.charset = const_cast<char*>("ISO-8859-1");
  if (brlapi__write(h_, &w) < 0) Disconnect();
}

void Link::Push(const BrailleKey& key) {
  void (*tell)() = nullptr;
  {
    std::lock_guard<std::mutex> lock(c_->m);
    if (c_->keys.size() >= kKeyRoom) return;  // a flood the program cannot follow
    c_->keys.push_back(key);
    tell = c_->keysWaiting;
  }
  if (tell) tell();
}

void Link::Translate(brlapi_keyCode_t code) {
  BrailleKey key;
  const brlapi_keyCode_t type = code & BRLAPI_KEY_TYPE_MASK;
  if (type == BRLAPI_KEY_TYPE_CMD) {
    const brlapi_keyCode_t command = code & BRLAPI_KEY_CMD_BLK_MASK ? code & BRLAPI_KEY_CMD_BLK_MASK
                                                                     : code & BRLAPI_KEY_CODE_MASK;
    const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
    switch (command) {
      case BRLAPI_KEY_CMD_LNUP: key.key = kKeyUp; break;
      case BRLAPI_KEY_CMD_LNDN: key.key = kKeyDown; break;
      case BRLAPI_KEY_CMD_TOP: case BRLAPI_KEY_CMD_TOP_LEFT: key.key = kKeyHome; break;
      case BRLAPI_KEY_CMD_BOT: case BRLAPI_KEY_CMD_BOT_LEFT: key.key = kKeyEnd; break;
      case BRLAPI_KEY_CMD_RETURN: key.key = kKeyEnter; break;
      case BRLAPI_KEY_CMD_FWINLT:
      case BRLAPI_KEY_CMD_FWINRT: {
        // Panning is the display's own business: the program never sees it.
        const int last = std::max(0, (int(text_.size()) - 1) / cells_ * cells_);
        start_ = std::clamp(start_ + (command == BRLAPI_KEY_CMD_FWINLT ? -cells_ : cells_), 0, last);
        Draw();
        return;
      }
      case BRLAPI_KEY_CMD_ROUTE:
        key.kind = BrailleKey::kRoute;
        key.position = start_ + argument;
        break;
      default: return;
    }
    return Push(key);
  }
  const brlapi_keyCode_t symbol = code & BRLAPI_KEY_CODE_MASK;
  if (symbol & BRLAPI_KEY_SYM_UNICODE) {
    const brlapi_keyCode_t unicode = symbol & (BRLAPI_KEY_SYM_UNICODE - 1);
    if (unicode < 32 || unicode > 255) return;  // nothing Latin-1 holds
    key.kind = BrailleKey::kChar;
    key.ch = static_cast<unsigned char>(unicode);
    return Push(key);
  }
  if (symbol >= 32 && symbol <= 255) {
    key.kind = BrailleKey::kChar;
    key.ch = static_cast<unsigned char>(symbol);
    return Push(key);
  }
  if (symbol >= BRLAPI_KEY_SYM_FUNCTION && symbol < BRLAPI_KEY_SYM_FUNCTION + 12) {
    key.key = kKeyF1 + static_cast<int>(symbol - BRLAPI_KEY_SYM_FUNCTION);
    return Push(key);
  }
  switch (symbol) {
    case BRLAPI_KEY_SYM_BACKSPACE: key.key = kKeyBackspace; break;
    case BRLAPI_KEY_SYM_TAB: key.key = kKeyTab; break;
    case BRLAPI_KEY_SYM_LINEFEED: key.key = kKeyEnter; break;
    case BRLAPI_KEY_SYM_ESCAPE: key.key = kKeyEscape; break;
    case BRLAPI_KEY_SYM_HOME: key.key = kKeyHome; break;
    case BRLAPI_KEY_SYM_LEFT: key.key = kKeyLeft; break;
    case BRLAPI_KEY_SYM_UP: key.key = kKeyUp; break;
    case BRLAPI_KEY_SYM_RIGHT: key.key = kKeyRight; break;
    case BRLAPI_KEY_SYM_DOWN: key.key = kKeyDown; break;
    case BRLAPI_KEY_SYM_PAGE_UP: key.key = kKeyPageUp; break;
    case BRLAPI_KEY_SYM_PAGE_DOWN: key.key = kKeyPageDown; break;
    case BRLAPI_KEY_SYM_END: key.key = kKeyEnd; break;
    case BRLAPI_KEY_SYM_INSERT: key.key = kKeyInsert; break;
    case BRLAPI_KEY_SYM_DELETE: key.key = kKeyDelete; break;
    default: return;
  }
  Push(key);
}

void Link::TakeKeys() {
  brlapi_keyCode_t code;
  for (;;) {
    int got = brlapi__readKeyWithTimeout(h_, 0, &code);
    if (got == 1) Translate(code);
    else if (got == 0) return;
    else if (errno == EINTR && brlapi_errno == BRLAPI_ERROR_LIBCERR) continue;
    else return Disconnect();
    if (!h_) return;
  }
}

void Link::Run() {
  for (;;) {
    bool draw = false, retry = false;
    {
      std::lock_guard<std::mutex> lock(c_->m);
      if (c_->stop) break;
      if (c_->textChanged) {
        text_ = c_->text;
        cursor_ = c_->cursor;
        c_->textChanged = false;
        draw = true;
      }
      retry = c_->retry;
      c_->retry = false;
    }
    if (draw && cells_ > 0) start_ = cursor_ >= 0 ? cursor_ / cells_ * cells_ : 0;
    if (!h_ && (retry || !tried_) && (!tried_ || Clock::now() - lastTry_ >= kRetryPause) && Connect()) {
      start_ = cursor_ >= 0 ? cursor_ / cells_ * cells_ : 0;
      draw = true;
    }
    if (draw) Draw();
    pollfd fds[2] = {{c_->wake, POLLIN, 0}, {h_ ? fd_ : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      ssize_t ignored = read(c_->wake, &count, sizeof count);
      (void)ignored;
    }
    if (h_ && fds[1].revents) TakeKeys();
  }
  // Given back: BRLTTY shows the screen again.
  if (h_) {
    brlapi__leaveTtyMode(h_);
    brlapi__closeConnection(h_);
    h_ = nullptr;
  }
  std::lock_guard<std::mutex> lock(c_->m);
  c_->connected = false;
  c_->ended = true;
  c_->released.notify_all();
}

void Open(void (*keysWaiting)(), unsigned long window) {
  if (gConnection) return;
  // A daemon gone away must not end the program when the library writes to it.
  signal(SIGPIPE, SIG_IGN);
  auto c = std::make_shared<Connection>();
  c->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (c->wake < 0) return;
  c->keysWaiting = keysWaiting;
  c->window = window;
  gConnection = c;
  std::thread([c] { Link(c).Run(); }).detach();
}

bool Connected() {
  if (!gConnection) return false;
  std::lock_guard<std::mutex> lock(gConnection->m);
  return gConnection->connected;
}

int Cells() {
  if (!gConnection) return 0;
  std::lock_guard<std::mutex> lock(gConnection->m);
  return gConnection->cells;
}

void Write(std::string_view latin1, int cursor) {
  if (!gConnection) return;
  {
    std::lock_guard<std::mutex> lock(gConnection->m);
    gConnection->text.assign(latin1);
    gConnection->cursor = cursor;
    gConnection->textChanged = true;
    gConnection->retry = !gConnection->connected;
  }
  gConnection->Wake();
}

bool ReadKey(BrailleKey* key) {
  if (!gConnection) return false;
  std::lock_guard<std::mutex> lock(gConnection->m);
  if (gConnection->keys.empty()) return false;
  *key = gConnection->keys.front();
  gConnection->keys.pop_front();
  return true;
}

void Close(int limitMs) {
  std::shared_ptr<Connection> c = std::move(gConnection);
  gConnection.reset();
  if (!c) return;
  std::unique_lock<std::mutex> lock(c->m);
  c->stop = true;
  c->keysWaiting = nullptr;
  lock.unlock();
  c->Wake();
  lock.lock();
  // A thread held by a daemon that never answers is left behind with its
  // connection; the process's end closes it.
  if (c->released.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return c->ended; })) close(c->wake);
}

const BrailleBackend kBrlapi = {Open, Connected, Cells, Write, ReadKey, Close};
}  // namespace

const BrailleBackend* BrlapiBrailleBackend() { return &kBrlapi; }
