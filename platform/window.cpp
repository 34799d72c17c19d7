/*
 * Routes every window call to one backend table, picked on first use by Backend() and kept in
 * gBackend until SelectWindowBackend or ResetWindow replaces or clears it. Drawing, caret, title,
 * scrolling, pixel reads and polling check gOpen and do nothing, or return false, until OpenWindow
 * succeeds. WorkArea, WaitWindowEvent, WakeWindow and WindowReportsKeyUps reach the backend
 * whether or not it is open. The cell geometry starts at 8 x 16 with ascent 12, and the backend's
 * open overwrites it.
 */
#include "platform/window.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/window_backend.h"

namespace {
const WindowBackend* gBackend = nullptr;
bool gOpen = false;
int gCellWidth = 8, gCellHeight = 16, gAscent = 12;

const WindowBackend* ByName(std::string_view name) {
  if (name == "sdl") return SdlWindowBackend();
  if (name == "terminal") return TerminalWindowBackend();
  return HeadlessWindowBackend();
}

const WindowBackend* Backend() {
  if (gBackend) return gBackend;
  const char* asked = std::getenv("ZELNAR_VIDEO");
  // A set but empty ZELNAR_VIDEO counts as unset and falls through to detection.
  if (asked && *asked) {
    gBackend = ByName(asked);
  } else if ((std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && SdlDisplayAvailable()) {
    gBackend = SdlWindowBackend();
  } else if (isatty(0) && isatty(1)) {
    // The terminal is chosen only when both standard input and standard output are terminals.
    gBackend = TerminalWindowBackend();
  } else {
    gBackend = HeadlessWindowBackend();
  }
  return gBackend;
}
}  // namespace

std::string WindowBackendName() { return Backend()->name; }
void SelectWindowBackend(std::string_view name) {
  // Closing first makes the old backend's close run before gBackend changes, so the new backend
  // never gets a close for a window it did not open.
  if (gOpen) CloseWindow();
  gBackend = ByName(name);
}

void WorkArea(int* width, int* height) { Backend()->workArea(width, height); }

bool OpenWindow(const WindowSetup& setup) {
  // A second open does nothing and keeps the backend and geometry of the first.
  if (gOpen) return true;
  if (!Backend()->open(setup, &gCellWidth, &gCellHeight, &gAscent)) {
    // A desktop window that cannot open gives way to the terminal, and that
    // to no screen at all.
    if (gBackend == SdlWindowBackend() && isatty(0) && isatty(1)) {
      gBackend = TerminalWindowBackend();
      if (gBackend->open(setup, &gCellWidth, &gCellHeight, &gAscent)) {
        gOpen = true;
        return true;
      }
    }
    // Headless is the last resort: if even it fails, gBackend stays headless and gOpen stays
    // false.
    gBackend = HeadlessWindowBackend();
    if (!gBackend->open(setup, &gCellWidth, &gCellHeight, &gAscent)) return false;
  }
  gOpen = true;
  return true;
}

void CloseWindow() {
  if (!gOpen) return;
  gOpen = false;
  Backend()->close();
}

bool WindowOpen() { return gOpen; }
bool WindowSeen() {
  if (Backend() == HeadlessWindowBackend()) return false;
  // A terminal backend counts as seen only while both standard streams are terminals, checked at
  // each call; sdl always counts as seen.
  return Backend() != TerminalWindowBackend() || (isatty(0) && isatty(1));
}
void SetWindowTitle(std::string_view latin1) { if (gOpen) Backend()->title(latin1); }
int CellWidth() { return gCellWidth; }
int CellHeight() { return gCellHeight; }
int CellAscent() { return gAscent; }
// With the initial geometry this is 8 * 80 = 640 pixels; only after OpenWindow does it follow the
// backend's cell size.
int WindowPixelWidth() { return gCellWidth * kWindowColumns; }
int WindowPixelHeight() { return gCellHeight * kWindowRows; }

void ShownCells(int* columns, int* rows) {
  *columns = kWindowColumns;
  *rows = kWindowRows;
  // Starts at the full 80 x 25 and lets the backend clip it; a closed window or a backend with a
  // null shownCells reports the full grid.
  if (gOpen && Backend()->shownCells) Backend()->shownCells(columns, rows);
}

void DrawRun(int column, int row, const char* latin1, int count, uint32_t fg, uint32_t bg) {
  if (gOpen && count > 0) Backend()->drawRun(column, row, latin1, count, fg, bg);
}
bool ScrollUpOneRow(int rows, uint32_t bg) { return gOpen && Backend()->scrollUp(rows, bg); }
void ShowCaret(int column, int row) { if (gOpen) Backend()->showCaret(column, row); }
void HideCaret() { if (gOpen) Backend()->hideCaret(); }
void DrawImage(int x, int y, int width, int height, const uint32_t* pixels) {
  if (gOpen && width > 0 && height > 0) Backend()->drawImage(x, y, width, height, pixels);
}
void DrawImageStretched(int width, int height, const uint32_t* pixels, int sx, int sy, int sw,
                        int sh) {
  if (gOpen && width > 0 && height > 0 && sw > 0 && sh > 0)
    Backend()->drawStretched(width, height, pixels, sx, sy, sw, sh);
}
bool ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
  return gOpen && Backend()->readPixels(pixels, width, height);
}

// Needs no open window, so calling it may be what chooses the backend.
bool WindowReportsKeyUps() { return Backend()->keyUps; }

bool PollWindowEvent(WindowEvent* event) { return gOpen && Backend()->poll(event); }
void WaitWindowEvent(int timeout_ms) { Backend()->wait(timeout_ms); }
void WakeWindow() { Backend()->wake(); }

// After this, the next call chooses a backend again from the environment.
void ResetWindow() {
  CloseWindow();
  gBackend = nullptr;
}
