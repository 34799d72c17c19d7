// The console window: the 80 x 25 screen buffer, its painting through the
// window backend, the window procedure and the end of the program.
#include "console/console.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/braille.h"
#include "console/keyboard.h"
#include "console/picture.h"
#include "console/video.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "speech/sounds.h"

namespace {
// Row-major screen buffer: cell [row][column] is painted from the character here and the attribute
// in gAttrs.
unsigned char gChars[kScreenRows][kScreenColumns];
unsigned char gAttrs[kScreenRows][kScreenColumns];
// 0-based cursor. gColumn may equal kScreenColumns after the last column is written; the wrap then
// waits for the next printable byte.
int gColumn = 0, gRow = 0;
// Background in the high four bits, foreground in the low four; 0x07 only until InitConsole reads
// the user's attribute.
unsigned char gAttr = 0x07;
bool gCreated = false;
bool gFocused = false;
// True between BeginKeyWait and EndKeyWait; together with gFocused it decides whether the caret is
// shown.
bool gReading = false;
bool gExitHookInstalled = false;
// The changed columns of the current row not painted yet.
int gSpanFirst = 0, gSpanEnd = 0;

// Both stay null until set; while one is null, the window procedure drops the messages meant for
// it.
WaveDoneHandler gWaveDone = nullptr;
MouseHandler gMouse = nullptr;

void ExitProcess(int code) { std::exit(code); }
// SetConsoleExitAction replaces this; EndWith still calls std::exit after it in case it returns.
void (*gExit)(int) = ExitProcess;

// ColourRgb looks up palette entries here; an entry of 16 or more is past the table and draws
// black.
constexpr uint32_t kColourCodes[16] = {
    0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x8E008E, 0x442222, 0xC0C0C0,
    0x808080, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF,
};

// Paints columns [first, end) of one row, one DrawRun per run of equal attributes. For attributes
// 07 07 1F over columns 0-2, that is two runs: columns 0-1, then column 2. An empty or reversed
// span paints nothing.
void PaintSpan(int first, int end, int row) {
  if (first >= end) return;
  int c = first;
  while (c < end) {
    unsigned char attr = gAttrs[row][c];
    int runEnd = c + 1;
    while (runEnd < end && gAttrs[row][runEnd] == attr) ++runEnd;
    DrawRun(c, row, reinterpret_cast<const char*>(&gChars[row][c]), runEnd - c, ColourRgb(attr & 0x0F),
            ColourRgb(attr >> 4));
    c = runEnd;
  }
}

// Drawn after the text, so the picture lies over it; nothing is drawn without a picture or with
// empty pixels.
void PaintPicture() {
  const Picture* p = CurrentPicture();
  if (p && !p->pixels.empty()) DrawImage(p->x, p->y, p->width, p->height, p->pixels.data());
}

void PaintAll() {
  for (int r = 0; r < kScreenRows; ++r) PaintSpan(0, kScreenColumns, r);
  PaintPicture();
  if (gReading && gFocused) CaretOn();
}

// The pending span belongs to gRow, so it must be painted before the row changes; it then restarts
// empty at the cursor.
void FlushSpan() {
  PaintSpan(gSpanFirst, gSpanEnd, gRow);
  gSpanFirst = gSpanEnd = gColumn;
}

// An empty span restarts at [column, column+1). Otherwise it only grows: span [3,5) with column 8
// gives [3,9), so columns 5-7 are painted again too.
void Widen(int column) {
  if (gSpanFirst >= gSpanEnd) {
    gSpanFirst = column;
    gSpanEnd = column + 1;
    return;
  }
  if (column < gSpanFirst) gSpanFirst = column;
  if (column + 1 > gSpanEnd) gSpanEnd = column + 1;
}

// The blank row takes the current attribute, so scrolled-in and cleared rows show the current
// background.
void FillRow(int row) {
  std::memset(gChars[row], ' ', kScreenColumns);
  std::memset(gAttrs[row], gAttr, kScreenColumns);
}

// Below the last row, the buffer scrolls up by one and the bottom row is blanked; the cursor row
// stays 24.
void NewLine() {
  FlushSpan();
  if (gRow < kScreenRows - 1) {
    ++gRow;
    gSpanFirst = gSpanEnd = gColumn;
    return;
  }
  // Rows are contiguous, so rows 1-24 move to 0-23 in one block.
  std::memmove(gChars[0], gChars[1], sizeof gChars[0] * (kScreenRows - 1));
  std::memmove(gAttrs[0], gAttrs[1], sizeof gAttrs[0] * (kScreenRows - 1));
  FillRow(kScreenRows - 1);
  // Moving the pixels is gentler on the eye; it needs the window in front.
  if (!(Video().smoothScroll && gFocused && ScrollUpOneRow(kScreenRows, ColourRgb(gAttr >> 4))))
    PaintAll();
  // The new bottom row starts with an empty span at the cursor.
  gSpanFirst = gSpanEnd = gColumn;
}

void ClearBuffer() {
  for (int r = 0; r < kScreenRows; ++r) FillRow(r);
  gColumn = gRow = 0;
  gSpanFirst = gSpanEnd = 0;
}

// The backend's input becomes the window's messages.
void PollInput() {
  WindowEvent e;
  while (PollWindowEvent(&e)) {
    // Packs y into the high 16 bits and x into the low 16, as the mouse messages carry them;
    // MouseX and MouseY sign-extend them back.
    intptr_t mouse = (static_cast<intptr_t>(e.y & 0xFFFF) << 16) | (e.x & 0xFFFF);
    switch (e.type) {
      case WindowEventType::kKeyDown:
        // Alt without Ctrl becomes the system key message, which HandleKeyDown turns down while
        // break checking is on.
        PostMessage((e.mods & kModAlt) && !(e.mods & kModCtrl) ? kMsgSysKeyDown : kMsgKeyDown,
                    static_cast<uintptr_t>(e.key), e.mods);
        break;
      case WindowEventType::kKeyUp: PostMessage(kMsgKeyUp, static_cast<uintptr_t>(e.key), e.mods); break;
      // Only the low byte is posted: the Latin-1 code.
      case WindowEventType::kChar: PostMessage(kMsgChar, static_cast<uintptr_t>(e.ch & 0xFF), e.mods); break;
      case WindowEventType::kFocusIn: PostMessage(kMsgSetFocus); break;
      case WindowEventType::kFocusOut: PostMessage(kMsgKillFocus); break;
      case WindowEventType::kPaint: PostMessage(kMsgPaint); break;
      case WindowEventType::kClose: PostMessage(kMsgClose); break;
      case WindowEventType::kRightDown: PostMessage(kMsgRightDown, 0, mouse); break;
      case WindowEventType::kMouseMove: PostMessage(kMsgMouseMove, 0, mouse); break;
      case WindowEventType::kRightUp: PostMessage(kMsgRightUp, 0, mouse); break;
    }
  }
}
void WaitInput(int timeout_ms) { WaitWindowEvent(timeout_ms); }
void WakeInput() { WakeWindow(); }
// The event source that InitConsole installs: drain the events, wait up to a timeout, wake a
// waiter.
const EventSource kInput = {PollInput, WaitInput, WakeInput};

// The braille display is released before the exit action runs.
[[noreturn]] void EndWith(int code) {
  StopBrailleDisplay();  // BRLTTY shows the screen again
  gExit(code);
  std::exit(code);  // an exit action that returns still ends the program
}

void QuitAction() { AbortConsole(); }

// Asked to end from outside (SIGTERM, SIGHUP, SIGINT): the sound stops, the
// window closes and the terminal is put back; the exit status is the shell's
// for that signal.
[[noreturn]] void EndBySignal(int sig) {
  CutSpeech();  // no waiting for the speech to end: the user wants out now
  if (gCreated) {
    DiscardKeys();
    CloseWindow();
    gCreated = false;
  }
  // The shell's status for a signal: SIGTERM (15) gives 143.
  EndWith(128 + sig);
}

// DoneConsole and EndBySignal never return, so their cases need no break.
void WindowProcedure(const Message& m) {
  switch (m.code) {
    case kMsgSetFocus:
      gFocused = true;
      if (gReading) CaretOn();
      break;
    case kMsgKillFocus:
      gFocused = false;
      if (gReading) CaretOff();
      break;
    case kMsgPaint: PaintAll(); break;
    case kMsgClose: DoneConsole();
    case kMsgKeyDown:
    case kMsgSysKeyDown:
      // HandleKeyDown returns false only for system keys it leaves alone; kKeyF1 + 3 is F4, so
      // Alt+F4 ends the program with status 0.
      if (!HandleKeyDown(static_cast<int>(m.wparam), static_cast<unsigned>(m.lparam), m.code == kMsgSysKeyDown) &&
          m.wparam == kKeyF1 + 3 && (m.lparam & kModAlt))
        DoneConsole();  // Alt+F4 closes the window, as the platform does
      break;
    case kMsgKeyUp: HandleKeyUp(static_cast<int>(m.wparam), static_cast<unsigned>(m.lparam)); break;
    case kMsgChar: HandleChar(static_cast<int>(m.wparam), static_cast<unsigned>(m.lparam)); break;
    case kMsgRightDown:
    case kMsgMouseMove:
    case kMsgRightUp:
      if (gMouse) gMouse(m);
      break;
    case kMsgWaveDone:
      if (gWaveDone) gWaveDone(m);
      break;
    case kMsgEndSignal: EndBySignal(static_cast<int>(m.wparam));
    default: break;  // 1123 and 2980 only wake a waiter
  }
}

// Any other way out leaves the window marked as finished, and a terminal
// as it was found.
void AtProgramEnd() {
  // Runs from atexit; does nothing once DoneConsole, EndBySignal or ResetConsole has closed the
  // window.
  if (!gCreated) return;
  SetCheckBreak(false);
  SetWindowTitle("Programa terminado");
  CloseWindow();
  gCreated = false;
}

// The window title: the name of the running executable from /proc/self/exe, without its directory,
// cut to 80 characters. readlink writes no terminator, so only n bytes are taken; "zelnar" is used
// if the link cannot be read.
std::string ProgramFileName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "zelnar";
  std::string s(path, static_cast<size_t>(n));
  size_t slash = s.rfind('/');
  if (slash != std::string::npos) s.erase(0, slash + 1);
  return s.substr(0, 80);
}
}  // namespace

void SetWaveDoneHandler(WaveDoneHandler handler) { gWaveDone = handler; }
void SetMouseHandler(MouseHandler handler) { gMouse = handler; }
// A null action puts the default back.
void SetConsoleExitAction(void (*action)(int)) { gExit = action ? action : ExitProcess; }

// The index is masked to 0-15 and then passed through the user's palette.
uint32_t ColourRgb(int index) {
  unsigned code = Video().palette[index & 0x0F];
  return code < 16 ? kColourCodes[code] : 0x000000;
}

// Every console call starts here, so the first output opens the window. After ResetConsole the
// window can open again, but the atexit hook is still registered only once.
void InitConsole() {
  if (gCreated) return;
  SetMessageHandler(WindowProcedure);
  SetEventSource(&kInput);
  SetQuitAction(QuitAction);
  CatchEndSignals();
  // The magnifier is the default only when no mouse handler was set earlier.
  if (!gMouse) SetMouseHandler(MagnifierMessage);  // the right button magnifies
  if (!gExitHookInstalled) {
    std::atexit(AtProgramEnd);
    gExitHookInstalled = true;
  }
  int workWidth = 0, workHeight = 0;
  WorkArea(&workWidth, &workHeight);
  ReadVideoSettings(workWidth, workHeight);
  gAttr = Video().attribute;
  WindowSetup setup;
  setup.title = ProgramFileName();
  setup.fontFace = Video().fontFace;
  setup.cellWidth = Video().fontWidth;
  setup.cellHeight = Video().fontHeight;
  setup.maximised = Video().maximised;
  setup.smoothScroll = Video().smoothScroll;
  OpenWindow(setup);
  ClearBuffer();
  gCreated = true;
  gFocused = false;
  PaintAll();
  // Applied once the window is open; SetBrailleMode forces mode 0 when the window reports no key
  // releases.
  SetBrailleMode(Video().brailleMode);
}

// Bytes act as on a teletype: 7 rings, 8 blanks the previous cell, 10 moves to column 0 of the
// next row, 13 to column 0. Other bytes below 32 are ignored. For "AB\r\n" at column 5, A and B
// fill columns 5-6, span [5,7); CR goes to column 0; LF paints the span, then moves down.
void WriteText(const char* bytes, int count) {
  InitConsole();
  gSpanFirst = gSpanEnd = gColumn;
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 7) {
      PlayBell();
    } else if (b == 8) {
      if (gColumn > 0) {
        --gColumn;
        gChars[gRow][gColumn] = ' ';
        gAttrs[gRow][gColumn] = gAttr;
        Widen(gColumn);
      }
    } else if (b == 10) {
      NewLine();
      gColumn = 0;
      gSpanFirst = gSpanEnd = 0;
    } else if (b == 13) {
      gColumn = 0;
    } else if (b >= 32) {
      // Exactly 80 characters followed by CR LF leave no blank row, since the CR clears the
      // pending wrap first.
      if (gColumn == kScreenColumns) {  // the deferred wrap
        gColumn = 0;
        NewLine();
        gSpanFirst = gSpanEnd = 0;
      }
      gChars[gRow][gColumn] = b;
      gAttrs[gRow][gColumn] = gAttr;
      Widen(gColumn);
      ++gColumn;
    }
  }
  PaintSpan(gSpanFirst, gSpanEnd, gRow);
  gSpanFirst = gSpanEnd = gColumn;
}

void Write(std::string_view text) {
  WriteText(text.data(), static_cast<int>(text.size()));
  PumpMessages();
}
// CR LF leaves the cursor at column 0 of the next row.
void WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}
void FlushOutput() { PumpMessages(); }

void ClearScreen() {
  InitConsole();
  ClearBuffer();
  PaintAll();
}

void MoveCursor(int column, int row) {
  InitConsole();
  // Clamped to the screen: 0 or less gives column 1, above 80 gives column 80.
  gColumn = column < 1 ? 0 : column > kScreenColumns ? kScreenColumns - 1 : column - 1;
  gRow = row < 1 ? 0 : row > kScreenRows ? kScreenRows - 1 : row - 1;
  gSpanFirst = gSpanEnd = gColumn;
}

// Returns 81 while a wrap is pending after column 80.
int CursorColumn() { InitConsole(); return gColumn + 1; }
int CursorRow() { InitConsole(); return gRow + 1; }

void SetForeground(int colour) {
  InitConsole();
  // Only the low four bits of colour count; nothing changes while colours are switched off.
  if (Video().coloursEnabled) gAttr = static_cast<unsigned char>((gAttr & 0xF0) | (colour & 0x0F));
}

void SetBackground(int colour) {
  InitConsole();
  // Colour moves into the high four bits; anything above them is dropped by the mask.
  if (Video().coloursEnabled) gAttr = static_cast<unsigned char>(((colour << 4) | (gAttr & 0x0F)) & 0xFF);
}

void RestoreColours() {
  InitConsole();
  gAttr = Video().attribute;
}

// The foreground takes the background's index; with colours off, SetForeground leaves the text
// readable.
void HideText() { SetForeground(CurrentAttribute() >> 4); }

unsigned char CurrentAttribute() { InitConsole(); return gAttr; }
void SetCurrentAttribute(unsigned char attribute) { InitConsole(); gAttr = attribute; }

// Strips leading and trailing bytes at or below blank, keeps 140 characters and adds "..." when
// more were given.
void ConsoleTitle(std::string_view title) {
  InitConsole();
  while (!title.empty() && static_cast<unsigned char>(title.front()) <= ' ') title.remove_prefix(1);
  while (!title.empty() && static_cast<unsigned char>(title.back()) <= ' ') title.remove_suffix(1);
  std::string text(title.substr(0, 140));
  if (title.size() > 140) text += "...";
  SetWindowTitle(text);
}

void PumpMessages() {
  InitConsole();
  DispatchMessages();
}

void ConsoleDelay(unsigned ms) {
  InitConsole();
  // Only the low 16 bits count: 70000 ms sleeps 4464 ms.
  SleepMs(ms & 0xFFFF);
  DispatchMessages();
}

// Messages already posted are handled before the window closes; queued keys are dropped.
void DoneConsole(int exitCode) {
  if (gCreated) {
    DispatchMessages();
    DiscardKeys();
    CloseWindow();
    gCreated = false;
  }
  EndWith(exitCode);
}

// The window stays open here; with the default exit action, AtProgramEnd closes it from atexit.
void AbortConsole() {
  if (gReading && gFocused) CaretOff();
  EndWith(255);
}

Cell ReadScreenCell(int column, int row) {
  InitConsole();
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return Cell{' ', 0};
  return Cell{gChars[row - 1][column - 1], gAttrs[row - 1][column - 1]};
}

void WriteScreenCell(int column, int row, Cell c) {
  InitConsole();
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  gChars[row - 1][column - 1] = c.ch;
  gAttrs[row - 1][column - 1] = c.attr;
  PaintSpan(column - 1, column, row - 1);
}

void CaretOn() {
  // Over the enlarged view the caret would mark a cell that is not there.
  if (CurrentMagnifier().active) return;
  // While a wrap is pending, the caret stays on the last column.
  ShowCaret(gColumn < kScreenColumns ? gColumn : kScreenColumns - 1, gRow);
}
void CaretOff() { HideCaret(); }

void BeginKeyWait() {
  InitConsole();
  gReading = true;
  if (gFocused) CaretOn();
}

void EndKeyWait() {
  if (gFocused) CaretOff();
  gReading = false;
}

bool ConsoleFocused() { return gFocused; }
bool AwaitingKey() { return gReading; }

void InvalidateConsole() {
  InitConsole();
  PaintAll();
}

// The buffer keeps its text until the next InitConsole clears it; gExitHookInstalled stays set, so
// the atexit hook is not added twice.
void ResetConsole() {
  if (gCreated) CloseWindow();
  gCreated = false;
  gFocused = gReading = false;
  gColumn = gRow = 0;
  gAttr = 0x07;
  gWaveDone = nullptr;
  gMouse = nullptr;
  gExit = ExitProcess;
  StopBrailleDisplay();
  ResetKeyboard();
  ResetVideo();
  SetEventSource(nullptr);
  SetMessageHandler(nullptr);
}
