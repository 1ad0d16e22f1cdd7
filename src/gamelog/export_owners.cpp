#include "gamelog/export_owners.h"

#include <cstdint>

#include "gamelog/hex_digits.h"
#include "platform/encoding.h"

namespace tellwick {
namespace {

// A name is a file or folder name; one this long is no record of ours.
constexpr std::size_t kLongestName = 1024;
constexpr std::size_t kTimeDigits = 16;

std::string utf8_of(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  out.resize(utf16_to_utf8(text.data(), text.size(), out.data(), out.size()));
  return out;
}

std::u16string utf16_of(std::string_view text) {
  const std::string terminated(text);  // the converter wants the terminator after the input
  std::u16string out(terminated.size(), u'\0');
  out.resize(utf8_to_utf16(terminated.c_str(), terminated.size(), out.data(), out.size()));
  return out;
}

bool parse_time(std::string_view digits, FileTime& time) {
  if (digits.size() != kTimeDigits) return false;
  time = 0;
  for (const char c : digits) {
    const int value = kHexValues.value[static_cast<unsigned char>(c)];
    if (value < 0) return false;
    time = time << 4 | static_cast<FileTime>(value);
  }
  return true;
}

bool parse_line(std::string_view line, ExportOwner& owner) {
  const std::size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return false;
  const std::size_t second_tab = line.find('\t', first_tab + 1);
  if (second_tab == std::string_view::npos) return false;
  const std::string_view file = line.substr(0, first_tab);
  const std::string_view character = line.substr(first_tab + 1, second_tab - first_tab - 1);
  if (file.empty() || character.empty() || file.size() > kLongestName || character.size() > kLongestName) return false;
  if (!parse_time(line.substr(second_tab + 1), owner.chunk0_time)) return false;
  owner.file_name = utf16_of(file);
  owner.character = utf16_of(character);
  return true;
}

}  // namespace

std::string format_export_owners(const std::vector<ExportOwner>& owners) {
  std::string text;
  for (const ExportOwner& owner : owners) {
    text += utf8_of(owner.file_name);
    text += '\t';
    text += utf8_of(owner.character);
    text += '\t';
    for (int shift = 60; shift >= 0; shift -= 4) text += kHexUpper[(owner.chunk0_time >> shift) & 0xF];
    text += '\n';
  }
  return text;
}

std::vector<ExportOwner> parse_export_owners(std::string_view text) {
  std::vector<ExportOwner> owners;
  std::size_t start = 0;
  // A last line without its line end was cut short while being written.
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    ExportOwner owner;
    if (parse_line(text.substr(start, end - start), owner)) {
      bool replaced = false;
      for (ExportOwner& known : owners) {
        if (!same_log_file_name(known.file_name, owner.file_name)) continue;
        known = owner;
        replaced = true;
      }
      if (!replaced) owners.push_back(std::move(owner));
    }
    start = end + 1;
  }
  return owners;
}

std::vector<ExportOwner> read_export_owners(const std::u16string& log_folder) {
  FileContents contents;
  if (!read_whole_file((log_folder + kExportOwnersName).c_str(), contents)) return {};
  return parse_export_owners(std::string_view(reinterpret_cast<const char*>(contents.data.get()), contents.size));
}

namespace {

char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

bool same_log_file_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

const ExportOwner* owner_of(const std::vector<ExportOwner>& owners, std::u16string_view file_name) {
  for (const ExportOwner& owner : owners) {
    if (same_log_file_name(owner.file_name, file_name)) return &owner;
  }
  return nullptr;
}

}  // namespace tellwick
