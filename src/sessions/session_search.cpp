#include "sessions/session_search.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "lines/channels.h"

namespace tellwick {

void search_source(const HistorySource& source, const ViewFilter& filter, const SearchSinks& sinks,
                   const std::atomic<bool>* stop) {
  HistoryPrinter printer;
  printer.filter.all_channels = filter.all_channels;
  printer.filter.channels = filter.channels;
  set_text_filter(filter.text, printer.filter);
  // Same entries are counted by a hash of what a session holds of them (a
  // four-digit code, a sender cut to what a record says): a search may
  // find a million hits, and their texts are not kept twice for this. Two
  // entries sharing a hash (one chance in 2^64) would only leave a hit
  // unselected when it is opened.
  std::unordered_map<std::uint64_t, std::uint32_t> seen;
  printer.sinks.entry = [&](std::uint32_t time, std::uint32_t code, std::string_view sender,
                            std::string_view message) {
    if (filter.one_sender && !same_person(sender, filter.sender)) return;
    const std::hash<std::string_view> hash;
    std::uint64_t key = hash(message);
    key = key * 0x9E3779B97F4A7C15u ^ hash(sender.substr(0, kMaxSenderLength));
    key = key * 0x9E3779B97F4A7C15u ^ (std::uint64_t{time} << 16 | static_cast<std::uint16_t>(code));
    const std::uint32_t same_before = seen[key]++;
    sinks.hit(SearchHit{time, code, sender, message, same_before});
  };
  printer.sinks.message = sinks.message;
  printer.stop_request = stop;
  read_history_source(printer, source);
}

PendingHit pending_hit(const HistorySession& hits, std::size_t index, std::uint32_t same_before) {
  PendingHit pending;
  if (index >= hits.count) return pending;
  const SessionEntry& entry = session_entry(hits, index);
  pending.active = true;
  pending.time = entry.time;
  pending.code = entry.code;
  pending.sender = sender_of(hits, entry);
  pending.message = message_of(hits, entry);
  pending.same_before = same_before;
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
