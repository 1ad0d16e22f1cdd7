// What an export keeps in the log folder beside the export files: the
// folder's lock and its record of which character each file holds. Tests
// that list the folder's exports pass over them.
#pragma once

#include <filesystem>

#include "export/log_folder_lock.h"
#include "gamelog/export_owners.h"

namespace tellwick::test {

inline bool is_log_folder_bookkeeping(const std::filesystem::path& file) {
  const std::filesystem::path name = file.filename();
  return name == std::filesystem::path(kLogFolderLockName) || name == std::filesystem::path(kExportOwnersName);
}

}  // namespace tellwick::test
