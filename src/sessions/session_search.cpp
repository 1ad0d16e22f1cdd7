#include "sessions/session_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tellwick {

void search_source(const HistorySource& source, const ViewFilter& filter, const SearchSinks& sinks,
                   const std::atomic<bool>* stop) {
  HistoryPrinter printer;
  printer.filter.all_channels = filter.all_channels;
  printer.filter.channels = filter.channels;
  set_text_filter(filter.text, printer.filter);
  printer.sinks.entry = [&](std::uint32_t time, std::uint32_t code, std::string_view sender,
                            std::string_view message) {
    if (filter.one_sender && !same_person(sender, filter.sender)) return;
    sinks.hit(SearchHit{time, code, sender, message});
  };
  printer.sinks.message = sinks.message;
  printer.stop_request = stop;
  read_history_source(printer, source);
}

namespace {

// Hits a searching thread gathers before it hands them to the slot of their
// source, so that the lock is taken once for many.
constexpr std::size_t kHitsPerHandOver = 8192;

struct SourceSlot {
  HitBatch batch;
  bool fresh = false;  // the batch holds something not yet taken
  bool done = false;
};

struct SharedSearch {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<SourceSlot> slots;
  std::atomic<std::size_t> next_source{0};
};

void move_into(HitBatch& from, SourceSlot& slot) {
  if (slot.batch.hits.count == 0 && slot.batch.messages.empty()) {
    // Taken already: the batch changes hands without a copy.
    std::swap(slot.batch, from);
  } else {
    append_session(slot.batch.hits, from.hits);
    for (std::string& message : from.messages) slot.batch.messages.push_back(std::move(message));
  }
  empty_session(from.hits);
  from.messages.clear();
  slot.fresh = true;
}

void search_on_thread(SharedSearch& shared, const std::vector<HistorySource>& sources, const ViewFilter& filter,
                      const std::atomic<bool>* stop) {
  for (;;) {
    const std::size_t s = shared.next_source.fetch_add(1);
    if (s >= sources.size()) return;
    HitBatch found;
    const auto hand_over = [&](bool done) {
      std::lock_guard<std::mutex> lock(shared.mutex);
      move_into(found, shared.slots[s]);
      shared.slots[s].done = done;
      shared.changed.notify_all();
    };
    if (!sources[s].unclaimed) {
      SearchSinks sinks;
      sinks.hit = [&](const SearchHit& hit) {
        add_session_entry(found.hits, hit.time, hit.code, hit.sender, hit.message);
        if (found.hits.count >= kHitsPerHandOver) hand_over(false);
      };
      sinks.message = [&](std::string_view text) { found.messages.emplace_back(text); };
      search_source(sources[s], filter, sinks, stop);
    }
    hand_over(true);
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
  }
}

}  // namespace

void search_sources(const std::vector<HistorySource>& sources, const ViewFilter& filter, int threads,
                    const std::function<void(std::size_t, HitBatch&, bool)>& take, const std::atomic<bool>* stop) {
  SharedSearch shared;
  shared.slots.resize(sources.size());
  const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(threads, sources.size()));
  std::vector<std::thread> searching;
  for (std::size_t i = 0; i < count; ++i) {
    searching.emplace_back([&] { search_on_thread(shared, sources, filter, stop); });
  }
  const auto stopped = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  HitBatch batch;
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (std::size_t next = 0; next < sources.size() && !stopped();) {
    SourceSlot& slot = shared.slots[next];
    // A stop is asked for without a word to this thread: it looks now and then.
    if (!shared.changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return slot.fresh || slot.done; })) {
      continue;
    }
    std::swap(batch, slot.batch);
    slot.fresh = false;
    const bool done = slot.done;
    lock.unlock();
    take(next, batch, done);
    empty_session(batch.hits);
    batch.messages.clear();
    lock.lock();
    if (done) ++next;
  }
  lock.unlock();
  for (std::thread& thread : searching) thread.join();
}

PendingHit pending_hit(const HistorySession& hits, const std::vector<std::uint32_t>& hit_sources, std::size_t index) {
  PendingHit pending;
  if (index >= hits.count || index >= hit_sources.size()) return pending;
  // A source's hits follow each other.
  std::size_t source_start = index;
  while (source_start > 0 && hit_sources[source_start - 1] == hit_sources[index]) --source_start;
  const SessionEntry& entry = session_entry(hits, index);
  pending.active = true;
  pending.time = entry.time;
  pending.code = entry.code;
  pending.sender = sender_of(hits, entry);
  pending.message = message_of(hits, entry);
  for (std::size_t i = source_start; i < index; ++i) {
    const SessionEntry& before = session_entry(hits, i);
    pending.same_before += before.time == pending.time && before.code == pending.code &&
                           sender_of(hits, before) == pending.sender && message_of(hits, before) == pending.message;
  }
  return pending;
}

std::size_t find_pending_hit(PendingHit& pending, const HistorySession& session) {
  if (!pending.active) return session.count;
  for (; pending.looked_at < session.count; ++pending.looked_at) {
    const SessionEntry& entry = session_entry(session, pending.looked_at);
    if (entry.time != pending.time || entry.code != pending.code) continue;
    if (sender_of(session, entry) != pending.sender || message_of(session, entry) != pending.message) continue;
    if (pending.same_before > 0) {
      --pending.same_before;
      continue;
    }
    pending.active = false;
    return pending.looked_at;
  }
  return session.count;
}

}  // namespace tellwick
