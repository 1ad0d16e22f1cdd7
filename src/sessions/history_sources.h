// What the history window can show: the character's chunk series as the
// game holds it now, the character's own export files, newest first, and
// apart from them those no record gives to any character.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamelog/export_owners.h"
#include "lines/history_printer.h"
#include "sessions/history_session.h"

namespace tellwick {

struct HistorySource {
  bool current_log = false;  // the chunk series of `path`, a character folder
  std::u16string path;       // otherwise an export file
  // An export file that no record gives to any character: one written
  // before the log folder kept its record, shown only apart and never searched.
  bool unclaimed = false;
};

// The current log of the character folder first, then the export files
// `owners` give to `character`, newest first, then the unclaimed ones,
// newest first. An export of the series the current log shows is left out:
// the current log holds all it holds. Other characters' exports are never
// listed. `listed` is false when the log folder could not be listed (the
// current log is there all the same).
std::vector<HistorySource> history_sources(const std::u16string& character, const std::u16string& character_folder,
                                           const std::u16string& log_folder, const std::vector<ExportOwner>& owners,
                                           bool& listed);

// "2024/05/01 21:07" for "2024.05.01.2107.log", "2024/05/01 21:07 (2)" for
// "…_2.log" (a path or a name): the time the series began, as the name keeps it.
std::u16string export_file_label(std::u16string_view name);

// The name a source goes by before it is read: the time its file name
// keeps, with "その他の記録 " before it for an unclaimed export.
std::u16string source_file_label(const HistorySource& source);

// "2022/08/26 00:17–02:30" for the first and last entries' times (seconds
// since 1970, shown in local time); the last one's date is written too when
// it is another day: "2022/08/26 23:40–08/27 01:10".
std::u16string session_time_label(std::int64_t first, std::int64_t last);

// "1,234,567".
std::u16string grouped_number(std::size_t n);

// The label with the number of entries: "2024/05/01 21:07  1,234件".
std::u16string counted_label(std::u16string_view label, std::size_t entries);

// Prints the source's entries and tells its bad input; messages go to the
// printer's message sink.
void read_history_source(HistoryPrinter& printer, const HistorySource& source);

// What a reading of a source shows in all: the number of entries and the
// first and last entries' times.
struct SourceSummary {
  std::size_t entries = 0;
  std::int64_t first_time = 0;
  std::int64_t last_time = 0;
  std::size_t complaints = 0;  // messages about bad input the reading gave
};

// Reads the source through for its summary. `stop` is looked at between entries.
SourceSummary summarize_source(const HistorySource& source, const std::atomic<bool>* stop = nullptr);

// The label of a source once its summary is known: "2022/08/26 00:17–02:30
// 115,000件", with "その他の記録 " before it for an unclaimed export; the
// name's time when the source has no entry.
std::u16string summarized_label(const HistorySource& source, const SourceSummary& summary);

}  // namespace tellwick
