#include <windows.h>

#include <cstdlib>

#include "platform/standard_streams.h"

namespace tellwick {
namespace {

// Old consoles refuse a single write much larger than this (their buffer is
// 64 KiB); longer text goes in pieces.
constexpr std::size_t kConsoleWriteUnits = 8192;

HANDLE handle_of(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

// Windows has no SIGPIPE, and files are opened as handles that never take
// the place of a standard stream: a missing standard output makes its
// writes fail, which the writer sees.
bool prepare_standard_streams() { return true; }

// The reader gone: Windows says "the pipe is being closed" or "broken";
// Wine says that no process is on the other end.
bool failed_on_closed_pipe(int error) {
  const unsigned long system_error = _doserrno;
  return error == EPIPE || system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ||
         system_error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace tellwick

namespace tellwick {

// Only a console handle has a console mode; a file or a pipe has none.
bool is_console(StandardStream stream) {
  DWORD mode = 0;
  const HANDLE handle = handle_of(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool write_console(StandardStream stream, const char16_t* text, std::size_t length) {
  const HANDLE handle = handle_of(stream);
  while (length > 0) {
    std::size_t piece = length < kConsoleWriteUnits ? length : kConsoleWriteUnits;
    // A surrogate pair stays in one piece.
    if (piece < length && piece > 1 && is_high_surrogate(text[piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(handle, text, static_cast<DWORD>(piece), &written, nullptr) || written == 0) return false;
    text += written;
    length -= written;
  }
  return true;
}

}  // namespace tellwick
