// Which entries of a session the history window shows: a channel choice, a
// search text (matched as a reading's text filter matches it, in the
// message as its row shows it) and one sender, kept as the list of the
// shown entries' indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lines/history_filter.h"
#include "reading/text_search.h"
#include "sessions/history_session.h"

namespace tellwick {

struct ViewFilter {
  bool all_channels = true;
  ChannelSet channels;
  std::string text;  // as typed, UTF-8; empty: any
  bool one_sender = false;
  std::string sender;  // a person (see same_person), taken from a row
};

// The person a sender names, as party and cross-world lines show one name
// in several forms ("③Shaleem Seghir@Tonberry", "Shaleem Seghir"): the
// name without the slot glyph the game puts before party and alliance
// members, and the world after "@", empty when not shown.
struct Person {
  std::string_view name;
  std::string_view world;
};
Person person_of(std::string_view sender);

// Whether `sender` names the person `who` does: the same name, and the same
// world where both show one. An empty sender is only itself.
bool same_person(std::string_view sender, std::string_view who);

struct SessionView {
  ViewFilter filter;
  HistoryFilter match;  // the channels and the text as a reading's filter holds them
  TextSearch search;
  std::vector<std::uint32_t> shown;  // indices of the shown entries, in session order
  std::size_t looked_at = 0;         // entries of the session already decided on
};

bool entry_shown(const SessionView& view, const HistorySession& session, const SessionEntry& entry);

// Sets the filter and rebuilds the shown list over the whole session. A text
// that only grows the one before, with the same channels and sender, looks
// again only at the entries shown already.
void set_view_filter(SessionView& view, const HistorySession& session, const ViewFilter& filter);

// Decides on the entries added to the session since the last call.
void extend_view(SessionView& view, const HistorySession& session);

// Forgets every entry: for a session that starts again empty.
void reset_view(SessionView& view);

}  // namespace tellwick
