// Which character's series each export file of a log folder holds. Several
// characters (and several working folders) share a log folder, and an
// export file's name tells only a minute: the exporter keeps this record
// beside the files, and the history window lists a character's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace tellwick {

// The record's file in the log folder, written under the folder's lock.
constexpr char16_t kExportOwnersName[] = u".tellwick.owners";

struct ExportOwner {
  std::u16string file_name;  // the export file's name, without folder
  std::u16string character;  // the character folder whose series it holds
  FileTime chunk0_time = 0;  // the series' chunk 0, as the export took it
};

// The record's text: a line "<file name>\t<character>\t<chunk 0 time as 16
// hex digits>\n" an export file, in UTF-8. A later line of one file name
// stands for an earlier one.
std::string format_export_owners(const std::vector<ExportOwner>& owners);
// What the text records, one owner a file name, in the order the names
// first stand; lines that are not whole are passed over.
std::vector<ExportOwner> parse_export_owners(std::string_view text);

// The record of the log folder (ending in a separator); empty when there is none yet.
std::vector<ExportOwner> read_export_owners(const std::u16string& log_folder);

// Whether two file names of the log folder name one file: a name written by
// hand in another case still does on Windows.
bool same_log_file_name(std::u16string_view a, std::u16string_view b);

// The owner recorded for `file_name`, compared as above; nullptr when none is.
const ExportOwner* owner_of(const std::vector<ExportOwner>& owners, std::u16string_view file_name);

}  // namespace tellwick
