// What the history window waits for: a real-shaped series of 1,150,000
// entries (a long year of play) exported as UTF-8, then read into a session
// as the window's reading does. Prints the time to the first rows, to the
// whole session, of filter changes, and the session's memory against the
// export file's size. Then the search of every session over copies of the
// export (about 1 GB in all), against grep -cF over the same files where
// there is a grep.
//   build/native/bench/history_window_bench
//   wine build/windows/history_window_bench.exe
// TELLWICK_BENCH_ENTRIES sets the size of the series (default 1150000),
// TELLWICK_BENCH_SEARCH_MB the size searched (default 1024).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chunkgen/chunk_series.h"
#include "export/export_flags.h"
#include "export/exporter.h"
#include "gamelog/game_folders.h"
#include "report/report.h"
#include "sessions/channel_choices.h"
#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_search.h"
#include "sessions/session_view.h"

namespace tellwick {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kPlayedStartTime = 0x6B0F2740;  // 2026-12-01 20:00 UTC
constexpr char16_t kCharacter[] = u"FFXIV_CHR0040000000000001";
constexpr std::size_t kFirstRows = 100;  // a screenful and more

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Loading {
  HistorySession session;
  double first_rows_ms = -1;
};

void load(const HistorySource& source, Loading& loading) {
  HistoryPrinter printer;
  const Clock::time_point start = Clock::now();
  printer.sinks.entry = [&](std::uint32_t time, std::uint32_t code, std::string_view sender, std::string_view message) {
    add_session_entry(loading.session, time, code, sender, message);
    if (loading.session.count == kFirstRows) loading.first_rows_ms = ms_since(start);
  };
  read_history_source(printer, source);
}

// grep -cF over `files`, in ms; negative where there is no grep to run.
double grep_ms(const std::string& text, const std::vector<fs::path>& files) {
#if defined(_WIN32)
  (void)text;
  (void)files;
  return -1;
#else
  std::string command = "grep -cF '" + text + "'";
  for (const fs::path& file : files) command += " '" + file.string() + "'";
  // Into a file: GNU grep stops at the first match when its output goes to /dev/null.
  command += " > '" + (files.front().parent_path() / "grep.out").string() + "'";
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) == -1) return -1;
  return ms_since(start);
#endif
}

// The window's search of every session, over copies of the export made
// into sessions of their own until `megabytes` are there.
void search_every_session(const fs::path& export_file, const fs::path& folder, double megabytes) {
  const double size = static_cast<double>(fs::file_size(export_file));
  std::vector<fs::path> files;
  std::vector<HistorySource> sources;
  for (int i = 0; static_cast<double>(files.size()) * size < megabytes * 1e6; ++i) {
    const fs::path copy = folder / ("2026.12.0" + std::to_string(1 + i % 9) + ".2000_" + std::to_string(i) + ".log");
    fs::copy_file(export_file, copy, fs::copy_options::overwrite_existing);
    files.push_back(copy);
    sources.push_back(HistorySource{false, copy.u16string()});
  }
  const double total_mb = static_cast<double>(files.size()) * size / 1e6;
  std::printf("search of every session: %zu export files, %.0f MB, %u threads\n", files.size(), total_mb,
              std::max(1u, std::thread::hardware_concurrency()));
  for (const char* text : {"ありがとう", "Tonberry", "zzq"}) {
    // Read once before, so that both searches find the files in the cache.
    grep_ms(text, files);
    ViewFilter filter;
    filter.text = text;
    std::size_t hits = 0;
    const auto take = [&](std::size_t, HitBatch& batch, bool) { hits += batch.hits.count; };
    // As the window searches: a thread to a core.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const Clock::time_point start = Clock::now();
    search_sources(sources, filter, threads, take);
    const double ms = ms_since(start);
    const double grep = grep_ms(text, files);
    std::printf("  %-12s %8zu hits %7.0f ms (%5.0f MB/s)", text, hits, ms, total_mb / ms * 1e3);
    if (grep >= 0) std::printf("   grep -cF %7.0f ms (%5.0f MB/s)", grep, total_mb / grep * 1e3);
    std::printf("\n");
  }
  for (const fs::path& file : files) fs::remove(file);
}

double filter_ms(SessionView& view, const HistorySession& session, const ViewFilter& filter) {
  const Clock::time_point start = Clock::now();
  set_view_filter(view, session, filter);
  return ms_since(start);
}

int run(const fs::path& root) {
  const char* text = std::getenv("TELLWICK_BENCH_ENTRIES");
  chunkgen::SeriesOptions options;
  options.game_folder = root / "game";
  options.entries = text != nullptr ? std::strtoull(text, nullptr, 10) : 1150000;
  options.start_time = kPlayedStartTime;
  options.shape = chunkgen::EntryShape::kRealShaped;
  chunkgen::SeriesSummary summary;
  std::string error;
  if (!chunkgen::write_chunk_series(options, summary, error)) {
    std::fprintf(stderr, "chunk series not written: %s\n", error.c_str());
    return 1;
  }
  set_game_user_folder_override((root / "game").u16string());
  ExportOptions export_options;
  export_options.charset = kCharsetUtf8;
  const ReportSink quiet;
  fs::create_directories(root / "log");
  const std::u16string log_folder = (root / "log").u16string() + u"/";
  const std::u16string path =
      export_character(character_of(kCharacter), log_folder, kManualExport, export_options, quiet, u"").export_path;
  const double file_size = static_cast<double>(fs::file_size(fs::path(path)));

  for (const HistorySource& source :
       {HistorySource{false, path}, HistorySource{true, game_user_folder_path(kCharacter)}}) {
    Loading loading;
    const Clock::time_point start = Clock::now();
    load(source, loading);
    const double whole_ms = ms_since(start);
    SessionView view;
    set_view_filter(view, loading.session, ViewFilter{});
    const double memory = static_cast<double>(session_memory(loading.session) + view.shown.capacity() * 4);
    std::printf("%s: %zu entries, export file %.1f MB\n",
                source.current_log ? "current log (chunk series)" : "export file", loading.session.count,
                file_size / 1e6);
    std::printf("  first %zu rows after %.1f ms, whole session after %.0f ms\n", kFirstRows, loading.first_rows_ms,
                whole_ms);
    std::printf("  memory %.1f MB = %.2f x the export file (text %.1f MB)\n", memory / 1e6, memory / file_size,
                static_cast<double>(loading.session.text_bytes) / 1e6);

    ViewFilter party;
    party.all_channels = false;
    party.channels = channel_choices()[channel_choice_of_key("Party,CrossParty,Alliance")].channels;
    ViewFilter word;
    word.text = "r";
    ViewFilter longer;
    longer.text = "run";
    ViewFilter rare;
    rare.text = "zzq";
    ViewFilter japanese;
    japanese.text = "ありがとう";
    struct Step {
      const char* name;
      ViewFilter filter;
    } steps[] = {{"channel: party", party},       {"all again", ViewFilter{}},      {"text \"r\"", word},
                 {"typed on to \"run\"", longer}, {"text \"zzq\" (no hits)", rare}, {"text \"ありがとう\"", japanese}};
    for (const Step& step : steps) {
      const double ms = filter_ms(view, loading.session, step.filter);
      std::printf("  filter %-24s %7.1f ms, %zu rows\n", step.name, ms, view.shown.size());
    }
  }
  const char* search_mb = std::getenv("TELLWICK_BENCH_SEARCH_MB");
  fs::create_directories(root / "search");
  search_every_session(fs::path(path), root / "search", search_mb != nullptr ? std::strtod(search_mb, nullptr) : 1024);
  return 0;
}

}  // namespace
}  // namespace tellwick

int main() {
  namespace fs = std::filesystem;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path root = fs::temp_directory_path() / ("tellwick-window-bench-" + std::to_string(stamp));
  fs::create_directories(root);
  // The export keeps its bookkeeping in ./tellwick.ini: the bench's own.
  fs::current_path(root);
  const int result = tellwick::run(root);
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(root, ignored);
  return result;
}
