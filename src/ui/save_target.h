// Where the history window may save what it shows. The game's folder and
// the files exports keep in the log folder are only ever read: a path is
// judged by the file or folder it opens, not by how it is spelled (\\?\ and
// \\.\ forms, 8.3 names, another case, trailing dots and spaces, links).
#pragma once

#include <windows.h>

#include <string>

namespace tellwick {

// Opens `path` for writing the history, created if missing and emptied only
// once it is known to be allowed. INVALID_HANDLE_VALUE with `refused` set
// when the path lies in `game_folder` or names an export, recipe, temporary
// or bookkeeping file of `log_folder`; with it clear when the file could
// not be opened at all. A file made for nothing is removed again.
HANDLE open_history_save_target(const std::wstring& path, const std::wstring& game_folder,
                                const std::wstring& log_folder, bool& refused);

}  // namespace tellwick
