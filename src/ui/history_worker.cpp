#include "ui/history_worker.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "gamelog/game_folders.h"
#include "sessions/session_search.h"
#include "ui/wide_text.h"

namespace tellwick {
namespace {

// The first rows show as soon as a screenful is read; later ones go in
// larger batches, so that the window is not kept busy taking them.
constexpr std::size_t kFirstBatch = 64;
constexpr std::size_t kBatch = 8192;
// Bytes a source spends on an entry besides its sender and message (entry
// line prefix, separators, line end or chunk offsets), for the progress bar.
constexpr std::uint64_t kEntryOverhead = 18;
constexpr std::uint64_t kProgressScale = 1000;

void post_mail(WorkerLink& link, const std::function<void(WorkerMail&)>& fill) {
  bool notify = false;
  {
    std::lock_guard<std::mutex> lock(link.mutex);
    fill(link.mail);
    notify = !link.notice_queued;
    link.notice_queued = true;
  }
  // A window that is gone takes no notice; the mail then dies with the link.
  if (notify) PostMessageW(link.window, link.message, 0, 0);
}

std::uint64_t file_size(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// What the source's files hold, for the progress bar: a series' chunk files
// as far as they are numbered on.
std::uint64_t source_size(const HistorySource& source) {
  if (!source.current_log) return file_size(source.path);
  std::uint64_t total = 0;
  for (std::uint32_t i = 0;; ++i) {
    const std::u16string path = chunk_file_path(source.path, i);
    if (GetFileAttributesW(wide(path)) == INVALID_FILE_ATTRIBUTES) break;
    total += file_size(path);
  }
  return total;
}

void add_file_stamp(const std::u16string& path, std::vector<std::uint64_t>& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) {
    stamp.push_back(0);
    return;
  }
  stamp.push_back((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
  stamp.push_back((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime);
}

void watch_stop(WorkerLink& link, HistoryPrinter& printer) {
  if (link.stop.load(std::memory_order_relaxed)) printer.stopped = true;
}

}  // namespace

void start_worker(HistoryWorker& worker, HWND window, UINT message, WorkerJob job) {
  stop_worker(worker);
  worker.link = std::make_shared<WorkerLink>();
  worker.link->window = window;
  worker.link->message = message;
  std::shared_ptr<WorkerLink> link = worker.link;
  worker.thread = std::thread([link, job = std::move(job)] {
    job(*link);
    post_mail(*link, [](WorkerMail& mail) { mail.finished = true; });
  });
}

void stop_worker(HistoryWorker& worker) {
  if (worker.link) worker.link->stop = true;
  if (worker.thread.joinable()) worker.thread.join();
  worker.link.reset();
}

bool take_mail(HistoryWorker& worker, WorkerMail& into) {
  into = WorkerMail{};
  if (!worker.link) return false;
  std::lock_guard<std::mutex> lock(worker.link->mutex);
  std::swap(into, worker.link->mail);
  // Progress is a state, not news: it stays for the next take.
  worker.link->mail.done = into.done;
  worker.link->mail.total = into.total;
  worker.link->notice_queued = false;
  return true;
}

std::vector<std::uint64_t> source_stamp(const HistorySource& source) {
  std::vector<std::uint64_t> stamp;
  if (!source.current_log) {
    add_file_stamp(source.path, stamp);
    return stamp;
  }
  for (std::uint32_t i = 0;; ++i) {
    const std::u16string path = chunk_file_path(source.path, i);
    if (GetFileAttributesW(wide(path)) == INVALID_FILE_ATTRIBUTES) break;
    add_file_stamp(path, stamp);
  }
  return stamp;
}

WorkerJob load_job(const HistorySource& source, const HeldEntries& held) {
  return [source, held](WorkerLink& link) {
    const std::uint64_t total = source_size(source);
    HistorySession batch;
    std::uint64_t read = 0;
    const auto hand_over = [&] {
      post_mail(link, [&](WorkerMail& mail) {
        append_session(mail.entries, batch);
        mail.total = total;
        mail.done = read;
      });
      empty_session(batch);
    };
    std::size_t sent = 0;
    std::size_t index = 0;
    bool replaced = false;
    HistoryPrinter printer;
    printer.sinks.entry = [&](std::uint32_t time, std::uint32_t code, std::string_view sender,
                              std::string_view message) {
      const std::size_t at = index++;
      if (at < held.count) {
        // The last entry held tells whether the source still begins with them.
        if (at + 1 == held.count && (time != held.last_time || code != held.last_code)) replaced = true;
        if (replaced) printer.stopped = true;
        watch_stop(link, printer);
        return;
      }
      add_session_entry(batch, time, code, sender, message);
      read += sender.size() + message.size() + kEntryOverhead;
      if (batch.count >= (sent == 0 ? kFirstBatch : kBatch)) {
        sent += batch.count;
        hand_over();
      }
      watch_stop(link, printer);
    };
    printer.sinks.message = [&](std::string_view text) {
      post_mail(link, [&](WorkerMail& mail) { mail.messages.emplace_back(text); });
    };
    read_history_source(printer, source);
    if (link.stop) return;
    if (index < held.count) replaced = true;
    if (replaced) {
      post_mail(link, [](WorkerMail& mail) { mail.replaced = true; });
      return;
    }
    if (!link.stop) hand_over();
  };
}

WorkerJob count_job(const std::vector<HistorySource>& sources) {
  return [sources](WorkerLink& link) {
    for (std::size_t i = 1; i < sources.size() && !link.stop; ++i) {
      const SourceSummary summary = summarize_source(sources[i], &link.stop);
      if (link.stop) break;
      post_mail(link, [&](WorkerMail& mail) { mail.counts.push_back(SourceCount{i, summary}); });
    }
  };
}

WorkerJob search_job(const std::vector<HistorySource>& sources, const ViewFilter& filter) {
  return [sources, filter](WorkerLink& link) {
    HistorySession hits;
    std::vector<std::uint32_t> hit_sources;
    std::vector<std::string> messages;
    const auto hand_over = [&](std::uint64_t done) {
      post_mail(link, [&](WorkerMail& mail) {
        append_session(mail.entries, hits);
        mail.hit_sources.insert(mail.hit_sources.end(), hit_sources.begin(), hit_sources.end());
        for (std::string& message : messages) mail.messages.push_back(std::move(message));
        mail.total = sources.size() * kProgressScale;
        mail.done = done * kProgressScale;
      });
      empty_session(hits);
      hit_sources.clear();
      messages.clear();
    };
    const auto take = [&](std::size_t source, HitBatch& batch, bool source_done) {
      append_session(hits, batch.hits);
      hit_sources.insert(hit_sources.end(), batch.hits.count, static_cast<std::uint32_t>(source));
      for (std::string& message : batch.messages) messages.push_back(std::move(message));
      if (hits.count >= kBatch || source_done) hand_over(source_done ? source + 1 : source);
    };
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    search_sources(sources, filter, threads, take, &link.stop);
  };
}

}  // namespace tellwick
