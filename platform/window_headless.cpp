// The headless window: nothing is shown; what would be drawn is kept per cell
// and input comes from the test through the side door.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/window_backend.h"
#include "platform/window_headless.h"

namespace {
// gMutex guards only gEvents and gWoken, which injection and WakeWindow may touch from other
// threads; the title, caret, counter and cells are not locked.
std::mutex gMutex;
std::condition_variable gSignal;
std::deque<WindowEvent> gEvents;
bool gWoken = false;
// Run by HeadlessWait just before it blocks, so a test can inject input at the moment the program
// waits.
std::function<void()> gIdle;

std::string gTitle;
bool gMaximised = false;
bool gCaret = false;
int gCaretColumn = 0, gCaretRow = 0;
int gDrawCalls = 0;
DrawnCell gCells[kWindowRows][kWindowColumns];

void HeadlessWorkArea(int* width, int* height) {
  *width = kDefaultWorkWidth;
  *height = kDefaultWorkHeight;
}

bool HeadlessOpen(const WindowSetup& setup, int* cw, int* ch, int* ascent) {
  gTitle = setup.title;
  gMaximised = setup.maximised;
  gCaret = false;
  gDrawCalls = 0;
  // Open clears every cell and the caret. Sizes of zero or less fall back to 8 x 16, and ascent is
  // four fifths of the height: 16 gives 64 / 5 = 12, and 28 gives 22.
  for (auto& row : gCells)
    for (auto& cell : row) cell = DrawnCell{};
  *cw = setup.cellWidth > 0 ? setup.cellWidth : 8;
  *ch = setup.cellHeight > 0 ? setup.cellHeight : 16;
  *ascent = *ch * 4 / 5;
  // The focus-in goes behind anything injected since the last close, so it is not always the first
  // event polled.
  InjectWindowEvent(WindowEvent{WindowEventType::kFocusIn});
  return true;
}

void HeadlessClose() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Queued input is dropped on close, so it does not reach the next open.
  gEvents.clear();
}

void HeadlessTitleSet(std::string_view latin1) { gTitle = std::string(latin1); }

void HeadlessDrawRun(int column, int row, const char* text, int count, uint32_t fg, uint32_t bg) {
  // Counted before clipping, so runs that land wholly off the grid still count.
  ++gDrawCalls;
  if (row < 0 || row >= kWindowRows) return;
  // A run of 5 at column -2 skips text[0] and text[1] and writes text[2..4] to columns 0 to 2;
  // characters past column 79 are dropped.
  for (int i = 0; i < count && column + i < kWindowColumns; ++i) {
    if (column + i < 0) continue;
    gCells[row][column + i] = DrawnCell{static_cast<unsigned char>(text[i]), fg, bg};
  }
}

bool HeadlessScroll(int rows, uint32_t bg) {
  // With rows 3, rows 1 and 2 move up into 0 and 1 and row 2 becomes spaces in bg on bg; rows from
  // 3 down are left as they were.
  if (rows < 1 || rows > kWindowRows) return false;
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < kWindowColumns; ++c) gCells[r - 1][c] = gCells[r][c];
  for (int c = 0; c < kWindowColumns; ++c) gCells[rows - 1][c] = DrawnCell{' ', bg, bg};
  return true;
}

void HeadlessShowCaret(int column, int row) {
  gCaret = true;
  gCaretColumn = column;
  gCaretRow = row;
}
void HeadlessHideCaret() { gCaret = false; }
void HeadlessDrawImage(int, int, int, int, const uint32_t*) {}
void HeadlessDrawStretched(int, int, const uint32_t*, int, int, int, int) {}
// Keeping no pixels makes ReadWindowPixels report false for this backend.
bool HeadlessReadPixels(std::vector<uint32_t>*, int*, int*) { return false; }


bool HeadlessPoll(WindowEvent* event) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gEvents.empty()) return false;
  *event = gEvents.front();
  gEvents.pop_front();
  return true;
}

void HeadlessWait(int timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // A wake given while nobody waited is used up here, ending this one wait at once.
    if (!gEvents.empty() || gWoken) {
      gWoken = false;
      return;
    }
  }
  // The hook runs outside the lock, so it can call InjectWindowEvent, which takes gMutex, without
  // deadlock.
  if (gIdle) gIdle();
  std::unique_lock<std::mutex> lock(gMutex);
  auto ready = [] { return !gEvents.empty() || gWoken; };
  if (timeout_ms < 0)
    gSignal.wait(lock, ready);
  else
    gSignal.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
  // The wake is cleared whatever ended the wait, so a wake that arrives along with an event is
  // used up as well.
  gWoken = false;
}

void HeadlessWake() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Set under the lock before notifying, so a waiter between its check and its sleep cannot miss
    // it.
    gWoken = true;
  }
  gSignal.notify_all();
}

// keyUps is true and shownCells is null, so the whole 80 x 25 grid is shown.
const WindowBackend kHeadless = {
    "headless",        HeadlessWorkArea,   HeadlessOpen,          HeadlessClose,
    HeadlessTitleSet,  HeadlessDrawRun,    HeadlessScroll,        HeadlessShowCaret,
    HeadlessHideCaret, HeadlessDrawImage,  HeadlessDrawStretched, HeadlessReadPixels,
    HeadlessPoll,      HeadlessWait,       HeadlessWake, true, nullptr,
};
}  // namespace

const WindowBackend* HeadlessWindowBackend() { return &kHeadless; }

void InjectWindowEvent(const WindowEvent& event) {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gEvents.push_back(event);
  }
  gSignal.notify_all();
}

void InjectKeyDown(int key, unsigned mods) {
  WindowEvent e;
  e.type = WindowEventType::kKeyDown;
  e.key = key;
  e.mods = mods;
  InjectWindowEvent(e);
}

void InjectKeyUp(int key, unsigned mods) {
  WindowEvent e;
  e.type = WindowEventType::kKeyUp;
  e.key = key;
  e.mods = mods;
  InjectWindowEvent(e);
}

void InjectChar(int ch, unsigned mods) {
  WindowEvent e;
  e.type = WindowEventType::kChar;
  e.ch = ch;
  e.mods = mods;
  InjectWindowEvent(e);
}

void InjectKeyPress(int key, int ch, unsigned mods) {
  InjectKeyDown(key, mods);
  // A negative ch gives only the down and up, as for keys that type nothing.
  if (ch >= 0) InjectChar(ch, mods);
  InjectKeyUp(key, mods);
}

void InjectText(const std::string& latin1) {
  // Each byte becomes down, char and up: 'a' gives key 65 without modifiers and character 97, and
  // 'A' gives key 65 with Shift and character 65.
  for (unsigned char c : latin1) {
    int key = 0;
    unsigned mods = 0;
    if (c >= 'a' && c <= 'z') key = c - 32;
    else if (c >= 'A' && c <= 'Z') { key = c; mods = kModShift; }
    else if (c >= '0' && c <= '9') key = c;
    else if (c == ' ') key = kKeySpace;
    else if (c == 13) key = kKeyEnter;
    else if (c == 8) key = kKeyBackspace;
    else if (c == 27) key = kKeyEscape;
    else if (c == 9) key = kKeyTab;
    else key = 0xDE;  // some punctuation key: no key number of its own
    InjectKeyPress(key, c, mods);
  }
}

void SetHeadlessIdleHook(std::function<void()> hook) { gIdle = std::move(hook); }
std::string HeadlessTitle() { return gTitle; }
bool HeadlessMaximised() { return gMaximised; }
// Either pointer may be null; the last position is reported even while the caret is hidden.
bool HeadlessCaretShown(int* column, int* row) {
  if (column) *column = gCaretColumn;
  if (row) *row = gCaretRow;
  return gCaret;
}
int HeadlessDrawCalls() { return gDrawCalls; }
DrawnCell HeadlessDrawnCell(int column, int row) {
  // A cell off the grid reads as a default DrawnCell.
  if (column < 0 || column >= kWindowColumns || row < 0 || row >= kWindowRows) return DrawnCell{};
  return gCells[row][column];
}
