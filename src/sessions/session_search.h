// The history window's search of every session: each source read with the
// filters shown, so that the reading passes over entries whose bytes cannot
// hold the text at the speed of a byte search, and never decodes them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_view.h"

namespace tellwick {

struct SearchHit {
  std::uint32_t time = 0;
  std::uint32_t code = 0;
  std::string_view sender;
  std::string_view message;
};

struct SearchSinks {
  std::function<void(const SearchHit&)> hit;
  std::function<void(std::string_view)> message;  // bad input, UTF-8
};

// Reads `source` for the entries `filter` shows (its channels, its text as a
// row shows it, its person). `stop` is looked at between entries and
// between the pieces of a file.
void search_source(const HistorySource& source, const ViewFilter& filter, const SearchSinks& sinks,
                   const std::atomic<bool>* stop = nullptr);

// What a search has found in one source since it was last handed over.
struct HitBatch {
  HistorySession hits;
  std::vector<std::string> messages;  // bad input, UTF-8
};

// Searches every source but the unclaimed ones (never searched) on up to
// `threads` threads at once, one source to a thread, as sessions are many
// files. `take` runs on the calling thread and gets the hits in the order of
// `sources`, those of a source as they are found: (source, what was found
// since, whether the source is done). Ends early, without waiting for the
// sources not yet searched, once `stop` is set.
void search_sources(const std::vector<HistorySource>& sources, const ViewFilter& filter, int threads,
                    const std::function<void(std::size_t, HitBatch&, bool)>& take,
                    const std::atomic<bool>* stop = nullptr);

// A hit to be found again in its session as the session is read in.
// Entries a search passes over are not counted, so a hit is known by the
// entry itself and by how many same entries (time, code, sender and
// message) came before it in its source: all of them hits too.
struct PendingHit {
  bool active = false;
  std::uint32_t time = 0;
  std::uint16_t code = 0;
  std::string sender;
  std::string message;
  std::uint32_t same_before = 0;
  std::size_t looked_at = 0;  // entries of the session already looked through
};

// The hit `index` of `hits`, the session the hits were added to in the order
// they were found, each from the source `hit_sources` gives.
PendingHit pending_hit(const HistorySession& hits, const std::vector<std::uint32_t>& hit_sources, std::size_t index);

// Looks through the entries added to `session` since the last call: the
// index of the hit's entry once it is there (the pending hit then ends), or
// `session.count` while it is not yet read.
std::size_t find_pending_hit(PendingHit& pending, const HistorySession& session);

}  // namespace tellwick
