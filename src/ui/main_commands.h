// What the main window's buttons do.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>

namespace tellwick {

constexpr std::size_t kCharacterPathCapacity = 256;

constexpr UINT_PTR kPutOffExportTimerId = 189;

// Exports the selected character whether or not anything changed, and says
// where the export went. While another export into the log folder is under
// way it says that it waits, and tries again on the timer below.
void manual_export(HWND window);

// Handles the timer of a manual export put off: tries it again, and gives
// up, telling the failure, once the other export has held the folder for
// as long as any export waits.
void on_put_off_export_timer(HWND window);

// Lets the user name the selected character; refills the list afterwards.
void change_character_name(HWND window);

// Opens the log folder in the file manager.
void open_log_folder(HWND window);

// Opens the history window on the selected character.
void show_history(HWND window);

// Runs the materia detector over the first dropped file.
void take_dropped_file(HDROP drop);

}  // namespace tellwick
