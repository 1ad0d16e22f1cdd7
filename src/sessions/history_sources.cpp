#include "sessions/history_sources.h"

#include <algorithm>
#include <cstdio>

#include "gamelog/game_folders.h"
#include "platform/local_time.h"
#include "reading/history_reader.h"

namespace tellwick {
namespace {

constexpr std::size_t kStemLength = 15;  // YYYY.MM.DD.hhmm
constexpr std::u16string_view kExtension = u".log";
constexpr std::u16string_view kUnclaimedMark = u"その他の記録 ";

std::u16string_view file_name_of(std::u16string_view path) {
  const std::size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::vector<HistorySource> history_sources(const std::u16string& character, const std::u16string& character_folder,
                                           const std::u16string& log_folder, const std::vector<ExportOwner>& owners,
                                           bool& listed) {
  std::vector<HistorySource> sources;
  sources.push_back(HistorySource{true, character_folder, false});
  FileTime current_series = 0;
  const bool has_current = file_write_time(chunk_file_path(character_folder, 0).c_str(), current_series);
  std::vector<std::u16string> paths;
  listed = export_files_in(log_folder, paths);
  std::vector<HistorySource> unclaimed;
  for (auto p = paths.rbegin(); p != paths.rend(); ++p) {
    const ExportOwner* owner = owner_of(owners, file_name_of(*p));
    if (owner == nullptr) {
      unclaimed.push_back(HistorySource{false, *p, true});
    } else if (same_log_file_name(owner->character, character) && !(has_current && owner->chunk0_time == current_series)) {
      sources.push_back(HistorySource{false, *p, false});
    }
  }
  sources.insert(sources.end(), unclaimed.begin(), unclaimed.end());
  return sources;
}

std::u16string source_file_label(const HistorySource& source) {
  return (source.unclaimed ? std::u16string(kUnclaimedMark) : u"") + export_file_label(source.path);
}

std::u16string session_time_label(std::int64_t first, std::int64_t last) {
  CalendarSecond a;
  CalendarSecond b;
  if (!local_calendar_second(first, a) || !local_calendar_second(last, b)) return u"";
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", a.year, a.month, a.day, a.hour, a.minute);
  std::u16string label(text, text + n);
  label += u'–';
  if (a.year != b.year) {
    n = std::snprintf(text, sizeof text, "%04d/%02d/%02d ", b.year, b.month, b.day);
  } else if (a.month != b.month || a.day != b.day) {
    n = std::snprintf(text, sizeof text, "%02d/%02d ", b.month, b.day);
  } else {
    n = 0;
  }
  label.append(text, text + n);
  n = std::snprintf(text, sizeof text, "%02d:%02d", b.hour, b.minute);
  label.append(text, text + n);
  return label;
}

std::u16string export_file_label(std::u16string_view path) {
  const std::u16string_view name = file_name_of(path);
  if (!is_export_file_name(name)) return std::u16string(name);
  std::u16string label;
  label += name.substr(0, 4);
  label += u'/';
  label += name.substr(5, 2);
  label += u'/';
  label += name.substr(8, 2);
  label += u' ';
  label += name.substr(11, 2);
  label += u':';
  label += name.substr(13, 2);
  const std::u16string_view number = name.substr(kStemLength, name.size() - kStemLength - kExtension.size());
  if (!number.empty()) {
    label += u" (";
    label += number.substr(1);
    label += u')';
  }
  return label;
}

std::u16string grouped_number(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::u16string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
    grouped += static_cast<char16_t>(digits[i]);
  }
  return grouped;
}

std::u16string counted_label(std::u16string_view label, std::size_t entries) {
  return std::u16string(label) + u"  " + grouped_number(entries) + u"件";
}

void read_history_source(HistoryPrinter& printer, const HistorySource& source) {
  if (source.current_log) {
    read_chunk_series(printer, source.path);
  } else {
    read_export_file(printer, source.path);
  }
  flush_history(printer);
}

SourceSummary summarize_source(const HistorySource& source, const std::atomic<bool>* stop) {
  HistoryPrinter printer;
  SourceSummary summary;
  printer.sinks.entry = [&](std::uint32_t time, std::uint32_t, std::string_view, std::string_view) {
    if (summary.entries++ == 0) summary.first_time = time;
    summary.last_time = time;
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) printer.stopped = true;
  };
  printer.sinks.message = [&](std::string_view) { ++summary.complaints; };
  read_history_source(printer, source);
  return summary;
}

std::u16string summarized_label(const HistorySource& source, const SourceSummary& summary) {
  const std::u16string times = summary.entries > 0 ? session_time_label(summary.first_time, summary.last_time) : u"";
  if (times.empty()) return counted_label(source_file_label(source), summary.entries);
  return (source.unclaimed ? std::u16string(kUnclaimedMark) : u"") + counted_label(times, summary.entries);
}

}  // namespace tellwick
