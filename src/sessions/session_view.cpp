#include "sessions/session_view.h"

namespace tellwick {
namespace {

// The slot glyphs as the history shows them: ⓪, ①..⑳ and Ⓐ..Ⓩ, and the
// game's own private-use code points of them (U+E071..U+E0A3) should a
// sender hold one raw.
bool is_slot_glyph(char32_t c) {
  return c == 0x24EA || (c >= 0x2460 && c <= 0x2473) || (c >= 0x24B6 && c <= 0x24CF) || (c >= 0xE071 && c <= 0xE0A3);
}

// The length of a leading three-byte UTF-8 slot glyph, else 0.
std::size_t slot_glyph_length(std::string_view text) {
  if (text.size() < 3) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  const auto b2 = static_cast<unsigned char>(text[2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  const char32_t c = (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (char32_t{b2} & 0x3F);
  return is_slot_glyph(c) ? 3 : 0;
}

bool narrows(const ViewFilter& before, const ViewFilter& after) {
  if (before.all_channels != after.all_channels || before.channels != after.channels ||
      before.one_sender != after.one_sender || before.sender != after.sender) {
    return false;
  }
  return after.text.find(before.text) != std::string::npos;
}

void prepare(SessionView& view, const ViewFilter& filter) {
  view.filter = filter;
  view.match = HistoryFilter{};
  view.match.all_channels = filter.all_channels;
  view.match.channels = filter.channels;
  set_text_filter(filter.text, view.match);
  prepare_text_search(part_without_spaces(view.match.text), view.search);
}

// Searches whole text blocks rather than one message at a time: entries lie
// in a block in their order, so the first match at or after a message's
// start either lies within it or rules it out, and serves the entries after.
struct BlockSearch {
  std::uint32_t block = 0xFFFFFFFFu;
  std::size_t hit = 0;
};

bool text_shown(const SessionView& view, const HistorySession& session, const SessionEntry& entry,
                BlockSearch& cursor) {
  if (view.match.text.empty()) return true;
  const std::size_t start = std::size_t{entry.offset} + entry.sender_length;
  const std::size_t end = start + entry.message_length;
  if (cursor.block != entry.block || cursor.hit < start) {
    const TextBlock& block = session.blocks[entry.block];
    cursor.block = entry.block;
    cursor.hit = find_text(view.search, std::string_view(block.bytes.get(), block.used), start);
  }
  if (cursor.hit == std::string_view::npos || cursor.hit + view.search.needle.size() > end) return false;
  // A search text with a space was looked for by a part of it: the message
  // as its row shows it decides.
  if (view.search.needle.size() == view.match.text.size()) return true;
  std::string scratch;
  return shown_text_contains(message_of(session, entry), view.match.text, scratch);
}

bool shown_with(const SessionView& view, const HistorySession& session, const SessionEntry& entry,
                BlockSearch& cursor) {
  if (!time_and_channel_pass(view.match, entry.time, channel_of_code(entry.code))) return false;
  if (view.filter.one_sender && !same_person(sender_of(session, entry), view.filter.sender)) return false;
  return text_shown(view, session, entry, cursor);
}

}  // namespace

Person person_of(std::string_view sender) {
  sender.remove_prefix(slot_glyph_length(sender));
  const std::size_t at = sender.find('@');
  if (at == std::string_view::npos) return Person{sender, {}};
  return Person{sender.substr(0, at), sender.substr(at + 1)};
}

bool same_person(std::string_view sender, std::string_view who) {
  const Person a = person_of(sender);
  const Person b = person_of(who);
  // Lines without a sender (the game's own) go together.
  if (a.name.empty() || b.name.empty()) return sender == who;
  if (a.name != b.name) return false;
  return a.world.empty() || b.world.empty() || a.world == b.world;
}

bool entry_shown(const SessionView& view, const HistorySession& session, const SessionEntry& entry) {
  BlockSearch cursor;
  return shown_with(view, session, entry, cursor);
}

void set_view_filter(SessionView& view, const HistorySession& session, const ViewFilter& filter) {
  const bool only_shown = narrows(view.filter, filter);
  prepare(view, filter);
  if (only_shown) {
    std::size_t kept = 0;
    BlockSearch cursor;
    for (const std::uint32_t index : view.shown) {
      if (shown_with(view, session, session_entry(session, index), cursor)) view.shown[kept++] = index;
    }
    view.shown.resize(kept);
    extend_view(view, session);
    return;
  }
  view.shown.clear();
  view.looked_at = 0;
  extend_view(view, session);
}

void extend_view(SessionView& view, const HistorySession& session) {
  BlockSearch cursor;
  for (std::size_t i = view.looked_at; i < session.count; ++i) {
    if (shown_with(view, session, session_entry(session, i), cursor)) {
      view.shown.push_back(static_cast<std::uint32_t>(i));
    }
  }
  view.looked_at = session.count;
}

void reset_view(SessionView& view) {
  view.shown.clear();
  view.looked_at = 0;
}

}  // namespace tellwick
