// Keeps the log folder's record of which character each export file holds
// (gamelog/export_owners.h). Called only while the folder's lock is held.
#pragma once

#include <string>
#include <vector>

#include "gamelog/export_owners.h"

namespace tellwick {

// Records `owner` for its export file, and first what the settings file
// already tells of exports made before the folder kept a record (each
// character's LOGFILE with its DATE). The record is rewritten whole under a
// temporary name and flushed before it takes its name; when nothing changed
// it is not written at all. False when it could not be written.
bool record_export_owner(const std::u16string& log_folder, const ExportOwner& owner);

// What is known of the log folder's export files: its record, and for a
// file it does not name, what the settings file tells as above.
std::vector<ExportOwner> known_export_owners(const std::u16string& log_folder);

}  // namespace tellwick
