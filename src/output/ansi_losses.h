// Characters that the ANSI code page cannot hold are written as its default
// character "?": the player's text is changed, so an export keeps count and
// tells it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tellwick {

struct AnsiLosses {
  std::uint64_t count = 0;
  char32_t first = 0;            // the first such character
  std::uint64_t first_line = 0;  // its line in what was written, from 1; 0 while there is none
  std::uint64_t lines = 0;       // line ends written, counted only until the first is found
};

// Takes note of one line of UTF-8 (`utf8[length]` its zero terminator) that
// was converted into the `size` ANSI bytes at `ansi`.
void note_ansi_losses(AnsiLosses& losses, const char* utf8, std::size_t length, const char* ansi, std::size_t size);

// `later` was written right after what `losses` counts.
void add_ansi_losses(AnsiLosses& losses, const AnsiLosses& later);

}  // namespace tellwick
