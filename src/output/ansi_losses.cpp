#include "output/ansi_losses.h"

#include <algorithm>
#include <cstring>

#include "gamelog/control_sequence.h"
#include "platform/encoding.h"

namespace tellwick {
namespace {

std::size_t count_of(const char* text, std::size_t size, char c) {
  return static_cast<std::size_t>(std::count(text, text + size, c));
}

// Each character of the line that the ANSI code page gives as "?" only,
// though it is no "?" itself: `each(character, line ends before it)`. A
// character outside the BMP, a surrogate pair, gives "??".
template <typename Each>
void for_each_loss(const char* utf8, std::size_t length, Each each) {
  char16_t wide[kRenderedLineCapacity];
  const std::size_t units = utf8_to_utf16(utf8, length, wide, kRenderedLineCapacity);
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const bool pair =
        i + 1 < units && wide[i] >= 0xD800 && wide[i] <= 0xDBFF && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    const std::size_t size = pair ? 2 : 1;
    if (wide[i] == u'\n') ++line_ends;
    if (wide[i] >= 0x80) {
      char ansi[8];
      const std::size_t n = utf16_to_ansi(wide + i, size, ansi, sizeof ansi);
      if (n > 0 && count_of(ansi, n, '?') == n) {
        each(pair ? 0x10000 + ((char32_t{wide[i]} - 0xD800) << 10) + (char32_t{wide[i + 1]} - 0xDC00)
                  : char32_t{wide[i]},
             line_ends);
      }
    }
    i += size - 1;
  }
}

}  // namespace

void note_ansi_losses(AnsiLosses& losses, const char* utf8, std::size_t length, const char* ansi, std::size_t size) {
  // Nearly every line holds no "?" at all once converted.
  if (size > 0 && std::memchr(ansi, '?', size) != nullptr) {
    const std::size_t written = count_of(ansi, size, '?');
    const std::size_t own = count_of(utf8, length, '?');
    if (written > own) {
      for_each_loss(utf8, length, [&losses](char32_t character, std::size_t line_ends) {
        if (losses.first_line == 0) {
          losses.first = character;
          losses.first_line = losses.lines + line_ends + 1;
        }
        ++losses.count;
      });
    }
  }
  if (losses.first_line == 0) losses.lines += count_of(ansi, size, '\n');
}

void add_ansi_losses(AnsiLosses& losses, const AnsiLosses& later) {
  if (losses.first_line == 0) {
    if (later.first_line != 0) {
      losses.first = later.first;
      losses.first_line = losses.lines + later.first_line;
    } else {
      losses.lines += later.lines;
    }
  }
  losses.count += later.count;
}

}  // namespace tellwick
