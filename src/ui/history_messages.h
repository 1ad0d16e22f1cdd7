// What the history window tells a player about a source it could not read
// whole. The readers report in English for the command line; the window
// says the same in Japanese.
#pragma once

#include <string>
#include <string_view>

namespace tellwick {

// A reader's message ("<path>: <what>") in Japanese, naming the file by its
// name. A message it does not know is shown as it is.
std::wstring japanese_message(std::string_view message);

}  // namespace tellwick
