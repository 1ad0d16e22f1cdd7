// Text for standard error, which often ends up in a terminal or a journal:
// the control characters that game text and file names may carry (the
// game's 0x1F field separator, an escape that would restyle a terminal) are
// shown as escapes instead of being sent raw.
#pragma once

#include <string>
#include <string_view>

namespace tellwick {

// UTF-8 text with every C0 control, DEL and C1 control written as "\x1f" or
// "\u0085", but for the line ends: "\n", and "\r" right before "\n". Bytes
// that are not UTF-8 pass unchanged.
std::string with_visible_controls(std::string_view utf8);

}  // namespace tellwick
