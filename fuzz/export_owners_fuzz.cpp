// The log folder's record of which character each export file holds, on any
// bytes: it never reads outside the input, keeps one owner a file name, and
// what it keeps is written back as text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gamelog/export_owners.h"

using namespace tellwick;

namespace {

bool same(const std::vector<ExportOwner>& a, const std::vector<ExportOwner>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].file_name != b[i].file_name || a[i].character != b[i].character || a[i].chunk0_time != b[i].chunk0_time) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<ExportOwner> owners = parse_export_owners(text);
  for (std::size_t i = 0; i < owners.size(); ++i) {
    if (owners[i].file_name.empty() || owners[i].character.empty()) std::abort();
    for (std::size_t j = i + 1; j < owners.size(); ++j) {
      if (same_log_file_name(owners[i].file_name, owners[j].file_name)) std::abort();
    }
  }
  // Names that held no text come back as replacement characters, which
  // read back as themselves: a second round changes nothing.
  const std::vector<ExportOwner> once = parse_export_owners(format_export_owners(owners));
  if (!same(parse_export_owners(format_export_owners(once)), once)) std::abort();
  return 0;
}
