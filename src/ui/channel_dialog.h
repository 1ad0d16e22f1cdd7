// The dialog in which a player combines channels as the game's log tabs do
// (パーティ + フリーカンパニー + Tell): every channel choice with a check box.
#pragma once

#include <windows.h>

#include <string>

namespace tellwick {

// Asks which choices to combine, the channels of `key` checked at first.
// True with `key` set to the combination's when the player chose OK with
// something checked; false, `key` unchanged, otherwise.
bool ask_channel_combination(HWND owner, std::string& key);

}  // namespace tellwick
