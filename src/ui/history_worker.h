// The history window's reading and searching, each on a thread of its own so
// that the window answers while a year of history loads. The thread hands
// what it found to the window through a mailbox and one posted notice; the
// window takes the mail on its own thread, which alone touches its session.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_view.h"

namespace tellwick {

struct SourceCount {
  std::size_t source = 0;
  SourceSummary summary;
};

// What a thread has found since the window last took its mail.
struct WorkerMail {
  HistorySession entries;  // entries read, or hits found
  // For hits: the source each came from.
  std::vector<std::uint32_t> hit_sources;
  std::vector<SourceCount> counts;
  std::vector<std::string> messages;  // bad input, UTF-8
  std::uint64_t done = 0;             // progress, out of `total`
  std::uint64_t total = 0;
  bool finished = false;
  // A reading after held entries found the source no longer starting with
  // them (the game began another series): it must be read again whole.
  bool replaced = false;
};

struct WorkerLink {
  std::mutex mutex;
  WorkerMail mail;
  bool notice_queued = false;
  std::atomic<bool> stop{false};
  HWND window = nullptr;
  UINT message = 0;
};

struct HistoryWorker {
  std::thread thread;
  std::shared_ptr<WorkerLink> link;
};

using WorkerJob = std::function<void(WorkerLink&)>;

// Stops any work `worker` had, then runs `job` on a new thread; its mail is
// announced to `window` with `message`.
void start_worker(HistoryWorker& worker, HWND window, UINT message, WorkerJob job);

// Asks the thread to stop and waits until it has: the readings look at the
// request between entries, so this returns at once.
void stop_worker(HistoryWorker& worker);

// Moves the mail into `into` (emptied first). False when no work is linked.
bool take_mail(HistoryWorker& worker, WorkerMail& into);

// The entries a window holds of a source already, for a reading that takes
// only what follows them.
struct HeldEntries {
  std::size_t count = 0;
  std::uint32_t last_time = 0;
  std::uint16_t last_code = 0;
};

// What the source's files are now, to be told whether they changed since:
// each file's size and write time, a series' chunk files as far as they are numbered on.
std::vector<std::uint64_t> source_stamp(const HistorySource& source);

// The jobs. A load reads one source, handing over the entries after `held`; a count sums up each export source
// after the first; a search looks in every source but the unclaimed ones
// for the entries the filter shows (its channels, its sender and its text,
// as a session view shows them).
WorkerJob load_job(const HistorySource& source, const HeldEntries& held = HeldEntries{});
WorkerJob count_job(const std::vector<HistorySource>& sources);
WorkerJob search_job(const std::vector<HistorySource>& sources, const ViewFilter& filter);

}  // namespace tellwick
