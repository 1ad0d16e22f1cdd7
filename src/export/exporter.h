// Turns one character's chunk series into its export file and recipe file,
// and records what was exported in the character's settings section.
#pragma once

#include <chrono>
#include <string>

#include "export/export_flags.h"
#include "export/export_options.h"
#include "gamelog/game_folders.h"
#include "report/report.h"

namespace tellwick {

struct ExportResult {
  ExportFlags flags = ExportFlags::kNone;
  bool ran = false;            // got past its early returns: no change, or no chunk 0
  std::u16string export_path;  // the export file, once named
  std::u16string failed_path;  // the file that could not be saved, told as failed; empty when none
  bool busy = false;           // another export held the log folder: nothing was done
};

// Exports `character` into `log_folder` (ending in a separator). Manual mode
// always runs; automatic mode only when the chunk files changed. Its status
// texts go to `report`: the new series message, and a failure, except that
// an automatic export failing as `told_failure` (the failure its caller told
// last) says nothing at all, so that a folder that stays missing does not
// fill the status log every ten seconds.
//
// The files are written under temporary names, flushed to disk and put in
// place only when all of them was written, so a failed export never destroys
// an earlier one; the failure is told and nothing is recorded, so that the
// next automatic export tries again. The record is saved only once the files
// are on disk under their names.
//
// Everything from choosing the names to saving the record holds the log
// folder's lock. An export that finds it held waits up to `lock_wait`; when
// it is still held then, the result is `busy` and nothing was done. Busy
// after a wait longer than zero is a failure, told with the log folder as
// the file not saved; busy without a wait is for the caller to try again
// (the watch at its next cycle).
ExportResult export_character(const Character& character, const std::u16string& log_folder, ExportMode mode,
                              const ExportOptions& options, const ReportSink& report,
                              const std::u16string& told_failure,
                              std::chrono::milliseconds lock_wait = std::chrono::milliseconds::zero());

// The failure a caller that repeats exports remembers after one of them.
void remember_told_failure(std::u16string& told_failure, const ExportResult& result);

}  // namespace tellwick
