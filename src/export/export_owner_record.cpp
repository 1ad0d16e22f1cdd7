#include "export/export_owner_record.h"

#include <string>
#include <vector>

#include "export/change_detection.h"
#include "platform/file.h"
#include "settings/character_record.h"

namespace tellwick {
namespace {

constexpr char16_t kTemporaryEnd[] = u".~00";

// The chunk 0 time a DATE key holds; false for a DATE that is no time.
bool date_key_time(const std::u16string& date, FileTime& time) {
  time = 0;
  if (date.size() != 16) return false;
  for (const char16_t c : date) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return false;
    time = time << 4 | static_cast<FileTime>(digit);
  }
  return format_date_key(time) == date;
}

// Exports recorded only in the settings file: those of every character
// before the log folder kept its own record.
bool add_settings_claims(std::vector<ExportOwner>& owners) {
  bool added = false;
  for (const RecordedExport& recorded : read_recorded_exports()) {
    FileTime time = 0;
    if (!date_key_time(recorded.date, time) || owner_of(owners, recorded.log_file) != nullptr) continue;
    owners.push_back(ExportOwner{recorded.log_file, recorded.character, time});
    added = true;
  }
  return added;
}

bool write_owners(const std::u16string& log_folder, const std::string& text) {
  const std::u16string path = log_folder + kExportOwnersName;
  const std::u16string temporary = path + kTemporaryEnd;
  // Only one export at a time gets here: what stands under the temporary
  // name was left by one that was killed.
  remove_unheld_file(temporary.c_str());
  const FileHandle file = create_new_output_file(temporary.c_str());
  if (file == kNoFile) return false;
  if (!write_file(file, text.data(), text.size())) {
    close_and_delete_file(file, temporary.c_str());
    return false;
  }
  return close_file_into_place(file, temporary.c_str(), path.c_str()) && sync_folder(log_folder.c_str());
}

}  // namespace

std::vector<ExportOwner> known_export_owners(const std::u16string& log_folder) {
  std::vector<ExportOwner> owners = read_export_owners(log_folder);
  add_settings_claims(owners);
  return owners;
}

bool record_export_owner(const std::u16string& log_folder, const ExportOwner& owner) {
  std::vector<ExportOwner> owners = read_export_owners(log_folder);
  bool changed = add_settings_claims(owners);
  bool found = false;
  for (ExportOwner& known : owners) {
    if (!same_log_file_name(known.file_name, owner.file_name)) continue;
    found = true;
    if (known.character == owner.character && known.chunk0_time == owner.chunk0_time) continue;
    known = owner;
    changed = true;
  }
  if (!found) {
    owners.push_back(owner);
    changed = true;
  }
  return !changed || write_owners(log_folder, format_export_owners(owners));
}

}  // namespace tellwick
