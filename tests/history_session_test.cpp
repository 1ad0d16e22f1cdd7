// The history window's model: sessions read from real chunk series and
// export files into memory, what its filters show, the rows' text as a
// reading prints it, the sources it offers, and what it keeps in the
// settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chunkgen/chunk_series.h"
#include "export/export_flags.h"
#include "export/exporter.h"
#include "gamelog/game_folders.h"
#include "reading/history_reader.h"
#include "reading/read_command.h"
#include "sessions/channel_choices.h"
#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_search.h"
#include "sessions/session_view.h"
#include "settings/history_window_settings.h"
#include "support/chunk_files.h"
#include "support/current_dir.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace tellwick {
namespace {

namespace fs = std::filesystem;
using test::Entry;

constexpr char16_t kCharacter[] = u"FFXIV_CHR0040000001A2B3C4D";
constexpr std::int64_t kChunk0Unix = 1394021260;
const FileTime kT0 = test::file_time_of_unix(kChunk0Unix);
constexpr std::uint32_t kTime = 0x5316F48C;

// A line break inside a message, as the game writes it.
const std::string kNewLine = "\x02\x10\x01\x03";

struct Loaded {
  HistorySession session;
  std::vector<std::string> messages;
};

void load(const HistorySource& source, Loaded& loaded) {
  HistoryPrinter printer;
  printer.sinks.message = [&](std::string_view m) { loaded.messages.emplace_back(m); };
  fill_session_through(printer, loaded.session);
  read_history_source(printer, source);
}

std::string printed(const HistorySource& source) {
  HistoryPrinter printer;
  std::string out;
  printer.sinks.history = [&](std::string_view s) { out += s; };
  read_history_source(printer, source);
  return out;
}

std::vector<std::uint32_t> all_rows(const HistorySession& session) {
  std::vector<std::uint32_t> rows(session.count);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint32_t>(i);
  return rows;
}

class HistorySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_.path() / "game";
    fs::create_directories(dir_.path() / "work" / "log");
    cwd_ = std::make_unique<test::CurrentDirScope>(dir_.path() / "work");
    set_game_user_folder_override(game_.u16string());
  }
  void TearDown() override {
    set_game_user_folder_override(u"");
    cwd_.reset();
  }
  std::u16string character_folder() { return game_user_folder_path(kCharacter); }
  fs::path character_path() { return game_ / fs::path(std::u16string(kCharacter)); }
  std::u16string log_folder() { return (dir_.path() / "work" / "log").u16string() + u"/"; }
  void write_log(const std::string& name, const std::string& bytes) {
    test::write_bytes(dir_.path() / "work" / "log" / name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }

  test::TempDir dir_;
  fs::path game_;
  std::unique_ptr<test::CurrentDirScope> cwd_;
};

TEST_F(HistorySessionTest, CurrentLogHoldsEachEntryWholeAndCopiesAsTheReadingPrints) {
  const std::vector<Entry> entries = {
      {kTime, 0x000A, ":Aaa Bbb:hello"},
      {kTime + 1, 0x000D, ":Ccc Ddd:こんにちは" + kNewLine + "二行目"},
      {kTime + 2, 0x0039, "::You sense something."},
      {kTime + 60, 0x0E, ":Eee Fff:PARTY time"},
  };
  test::write_chunk(character_path(), 0, test::chunk_bytes(0, entries), kT0);
  const HistorySource source{true, character_folder()};
  Loaded loaded;
  load(source, loaded);
  EXPECT_TRUE(loaded.messages.empty());
  ASSERT_EQ(loaded.session.count, 4u);

  const SessionEntry& second = session_entry(loaded.session, 1);
  EXPECT_EQ(second.time, kTime + 1);
  EXPECT_EQ(second.code, 0x000D);
  EXPECT_EQ(sender_of(loaded.session, second), "Ccc Ddd");
  // The message keeps its line break, for the detail pane.
  EXPECT_EQ(message_of(loaded.session, second), "こんにちは\n二行目");
  EXPECT_EQ(sender_of(loaded.session, session_entry(loaded.session, 2)), "");

  // Rows copied are the reading's own lines, line break shown as a space.
  const std::string expected = printed(source);
  EXPECT_EQ(session_text_lines(loaded.session, all_rows(loaded.session), "\n"), expected);
  std::string crlf = expected;
  for (std::size_t p = 0; (p = crlf.find('\n', p)) != std::string::npos; p += 2) crlf.replace(p, 1, "\r\n");
  EXPECT_EQ(session_text_lines(loaded.session, all_rows(loaded.session), "\r\n"), crlf);
  EXPECT_NE(expected.find("こんにちは 二行目"), std::string::npos);
  // Some rows, in the order given; an index past the end is skipped.
  const std::string one = session_text_lines(loaded.session, {3, 0, 99}, "\n");
  EXPECT_EQ(one, expected.substr(expected.rfind("\n", expected.size() - 2) + 1) +
                     expected.substr(0, expected.find('\n') + 1));
}

// An export line has room for about a thousand bytes of an entry; the
// chunk file holds the whole message, and the current log shows all of it.
TEST_F(HistorySessionTest, CurrentLogShowsAMessageLongerThanAnExportLineWhole) {
  std::string long_message;
  while (long_message.size() < 3000) long_message += "長いメッセージ" + std::to_string(long_message.size()) + " ";
  const std::vector<Entry> entries = {
      {kTime, 0x000A, ":Aaa Bbb:" + long_message},
      {kTime + 1, 0x000A, ":Aaa Bbb:after"},
  };
  test::write_chunk(character_path(), 0, test::chunk_bytes(0, entries), kT0);
  const HistorySource source{true, character_folder()};
  Loaded loaded;
  load(source, loaded);
  EXPECT_TRUE(loaded.messages.empty());
  ASSERT_EQ(loaded.session.count, 2u);
  EXPECT_EQ(sender_of(loaded.session, session_entry(loaded.session, 0)), "Aaa Bbb");
  EXPECT_EQ(message_of(loaded.session, session_entry(loaded.session, 0)), long_message);
  EXPECT_EQ(message_of(loaded.session, session_entry(loaded.session, 1)), "after");
  EXPECT_NE(printed(source).find("Aaa Bbb: " + long_message + "\n"), std::string::npos);
}

TEST_F(HistorySessionTest, ExportFilesAndGeneratedSeriesLoadAsTheyRead) {
  chunkgen::SeriesOptions options;
  options.game_folder = game_;
  options.character = fs::path(std::u16string(kCharacter)).string();
  options.entries = 5000;
  options.per_chunk = 900;
  options.shape = chunkgen::EntryShape::kRealShaped;
  chunkgen::SeriesSummary summary;
  std::string error;
  ASSERT_TRUE(chunkgen::write_chunk_series(options, summary, error)) << error;

  const HistorySource current{true, character_folder()};
  Loaded loaded;
  load(current, loaded);
  EXPECT_EQ(loaded.session.count, 5000u);
  EXPECT_EQ(session_text_lines(loaded.session, all_rows(loaded.session), "\n"), printed(current));
  EXPECT_EQ(summarize_source(current).entries, 5000u);

  // A damaged export file: what can be read is held, the fault is told.
  write_log("2014.03.05.2107.log", "stray line\r\n5316F48C000A:Aaa Bbb:one\r\n5316F48D000A:Aaa Bbb:\xFF two\r\n");
  const HistorySource file{false, log_folder() + u"2014.03.05.2107.log"};
  Loaded damaged;
  load(file, damaged);
  ASSERT_EQ(damaged.session.count, 2u);
  EXPECT_EQ(message_of(damaged.session, session_entry(damaged.session, 1)), "\xEF\xBF\xBD two");
  EXPECT_FALSE(damaged.messages.empty());
  EXPECT_EQ(session_text_lines(damaged.session, all_rows(damaged.session), "\n"), printed(file));

  // A file that cannot be read: told, nothing held.
  Loaded missing;
  load(HistorySource{false, log_folder() + u"2014.03.05.2108.log"}, missing);
  EXPECT_EQ(missing.session.count, 0u);
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_NE(missing.messages[0].find("2014.03.05.2108.log: cannot be read"), std::string::npos);
}

// The search of every session passes over what cannot match unread; what
// it finds is what the session, loaded whole, shows with the same filter,
// and each hit is found again in the loaded session, same entries included.
TEST_F(HistorySessionTest, TheSearchOfEverySessionFindsWhatTheSessionShowsAndOpensOnEachHit) {
  chunkgen::SeriesOptions options;
  options.game_folder = game_;
  options.character = fs::path(std::u16string(kCharacter)).string();
  options.entries = 20000;
  options.shape = chunkgen::EntryShape::kRealShaped;
  chunkgen::SeriesSummary summary;
  std::string error;
  ASSERT_TRUE(chunkgen::write_chunk_series(options, summary, error)) << error;
  std::vector<HistorySource> sources = {{true, character_folder()}};
  for (const OutputCharset charset : {kCharsetAnsi, kCharsetUtf8, kCharsetUtf16}) {
    ExportOptions export_options;
    export_options.charset = charset;
    const ExportResult result =
        export_character(character_of(kCharacter), log_folder(), kManualExport, export_options, ReportSink{}, u"");
    ASSERT_FALSE(result.export_path.empty());
    const fs::path copy = fs::path(result.export_path).parent_path() / ("charset" + std::to_string(static_cast<int>(charset)) + ".log");
    fs::rename(fs::path(result.export_path), copy);
    sources.push_back(HistorySource{false, copy.u16string()});
  }
  // Same entries, and a text across a line break, by hand.
  write_log("2014.03.05.2107.log",
            "5316F48C000A:Aaa Bbb:hello twice\r\n5316F48C000A:Aaa Bbb:other\r\n5316F48C000A:Aaa Bbb:hello twice\r\n"
            "5316F48C000E:\xE2\x91\xA2" "Aaa Bbb:hello twice\r\n5316F48D000A:Aaa Bbb:line one[02 10 01 03]continued\r\n");
  sources.push_back(HistorySource{false, log_folder() + u"2014.03.05.2107.log"});

  ViewFilter thanks;
  thanks.text = "ありがとう";
  ViewFilter party_e;
  party_e.text = "e";
  party_e.all_channels = false;
  party_e.channels = channel_choices()[channel_choice_of_key("Party,CrossParty,Alliance")].channels;
  ViewFilter twice;
  twice.text = "Hello Twice";
  ViewFilter one_person = twice;
  one_person.one_sender = true;
  one_person.sender = "Aaa Bbb";
  ViewFilter across;
  across.text = "one continued";
  ViewFilter nothing;
  nothing.text = "zzq";
  for (const HistorySource& source : sources) {
    Loaded loaded;
    load(source, loaded);
    ASSERT_GT(loaded.session.count, 0u);
    for (const ViewFilter& filter : {thanks, party_e, twice, one_person, across, nothing}) {
      SCOPED_TRACE(fs::path(source.path).filename().string() + " / " + filter.text);
      SessionView view;
      set_view_filter(view, loaded.session, filter);
      HistorySession hits;
      SearchSinks sinks;
      sinks.hit = [&](const SearchHit& hit) { add_session_entry(hits, hit.time, hit.code, hit.sender, hit.message); };
      sinks.message = [](std::string_view) {};
      search_source(source, filter, sinks);
      ASSERT_EQ(hits.count, view.shown.size());
      EXPECT_EQ(session_text_lines(hits, all_rows(hits), "\n"),
                session_text_lines(loaded.session, view.shown, "\n"));
      for (std::size_t i = 0; i < hits.count; ++i) {
        PendingHit pending = pending_hit(hits, std::vector<std::uint32_t>(hits.count, 7), i);
        ASSERT_EQ(find_pending_hit(pending, loaded.session), view.shown[i]) << "hit " << i;
        EXPECT_FALSE(pending.active);
      }
    }
  }

  // The hand-made file's hits, counted.
  const auto hits_in = [&](const HistorySource& source, const ViewFilter& filter) {
    std::size_t found = 0;
    SearchSinks counting;
    counting.hit = [&](const SearchHit&) { ++found; };
    search_source(source, filter, counting);
    return found;
  };
  EXPECT_EQ(hits_in(sources.back(), twice), 3u);
  EXPECT_EQ(hits_in(sources.back(), one_person), 3u);
  EXPECT_EQ(hits_in(sources.back(), across), 1u);
  EXPECT_GT(hits_in(sources[2], thanks), 0u);

  // Searched all at once on several threads, the sources hand over the same
  // hits in the sources' order; an unclaimed source is never searched. The
  // hand-made session twice: each hit opens in its own session, on its own
  // entry, same entries in the other session notwithstanding.
  std::vector<HistorySource> several = sources;
  several.push_back(sources.back());
  const std::size_t searched = several.size();
  several.push_back(HistorySource{false, sources[2].path, true});
  std::vector<Loaded> loaded(searched);
  for (std::size_t s = 0; s < searched; ++s) load(several[s], loaded[s]);
  for (const ViewFilter& filter : {thanks, twice}) {
    std::string one_by_one;
    for (std::size_t s = 0; s < searched; ++s) {
      SearchSinks sinks;
      sinks.hit = [&](const SearchHit& hit) {
        one_by_one += std::to_string(s) + " " + std::string(hit.sender) + ":" + std::string(hit.message) + "\n";
      };
      search_source(several[s], filter, sinks);
    }
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads / " + filter.text);
      std::string together;
      std::vector<std::size_t> done;
      HistorySession all_hits;
      std::vector<std::uint32_t> hit_sources;
      search_sources(several, filter, threads, [&](std::size_t s, HitBatch& batch, bool source_done) {
        append_session(all_hits, batch.hits);
        hit_sources.insert(hit_sources.end(), batch.hits.count, static_cast<std::uint32_t>(s));
        for (std::size_t i = 0; i < batch.hits.count; ++i) {
          const SessionEntry& e = session_entry(batch.hits, i);
          together += std::to_string(s) + " " + std::string(sender_of(batch.hits, e)) + ":" +
                      std::string(message_of(batch.hits, e)) + "\n";
        }
        if (source_done) done.push_back(s);
      });
      EXPECT_EQ(together, one_by_one);
      EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
      std::vector<SessionView> views(searched);
      for (std::size_t s = 0; s < searched; ++s) set_view_filter(views[s], loaded[s].session, filter);
      std::vector<std::size_t> rank(searched);
      for (std::size_t i = 0; i < all_hits.count; ++i) {
        const std::uint32_t s = hit_sources[i];
        PendingHit pending = pending_hit(all_hits, hit_sources, i);
        ASSERT_EQ(find_pending_hit(pending, loaded[s].session), views[s].shown[rank[s]++]) << "hit " << i;
      }
    }
  }
  std::atomic<bool> stopped{true};
  std::size_t taken = 0;
  search_sources(sources, thanks, 3, [&](std::size_t, HitBatch& batch, bool) { taken += batch.hits.count; }, &stopped);
  EXPECT_EQ(taken, 0u);

  // A hit looked for while its session is still being read is found once it arrives.
  HistorySession hits;
  add_session_entry(hits, 0x5316F48C, 0x0A, "Aaa Bbb", "hello twice");
  add_session_entry(hits, 0x5316F48C, 0x0A, "Aaa Bbb", "hello twice");
  PendingHit pending = pending_hit(hits, {0, 0}, 1);
  HistorySession session;
  add_session_entry(session, 0x5316F48C, 0x0A, "Aaa Bbb", "hello twice");
  EXPECT_EQ(find_pending_hit(pending, session), session.count);
  add_session_entry(session, 0x5316F48C, 0x0A, "Aaa Bbb", "other");
  add_session_entry(session, 0x5316F48C, 0x0A, "Aaa Bbb", "hello twice");
  EXPECT_EQ(find_pending_hit(pending, session), 2u);

  // Asked to stop before it starts, a search finds nothing.
  std::atomic<bool> stop{true};
  std::size_t found = 0;
  SearchSinks counting;
  counting.hit = [&](const SearchHit&) { ++found; };
  search_source(sources[2], party_e, counting, &stop);
  EXPECT_EQ(found, 0u);
  EXPECT_GT(hits_in(sources[2], party_e), 0u);
}

TEST_F(HistorySessionTest, BatchesJoinInOrderAndLongTextsStayWhole) {
  HistorySession whole;
  HistorySession batch;
  const std::string huge(kSessionTextBlock + 10, 'x');
  const std::string long_sender(kMaxSenderLength + 5, 's');
  add_session_entry(batch, 1, 0x0A, "a", "first");
  add_session_entry(batch, 2, 0x0B, "", huge);
  add_session_entry(batch, 3, 0x10C, long_sender, "after");
  for (int i = 0; i < 3; ++i) append_session(whole, batch);
  ASSERT_EQ(whole.count, 9u);
  for (std::size_t i = 0; i < 9; i += 3) {
    EXPECT_EQ(message_of(whole, session_entry(whole, i)), "first");
    EXPECT_EQ(message_of(whole, session_entry(whole, i + 1)), huge);
    EXPECT_EQ(sender_of(whole, session_entry(whole, i + 2)), long_sender.substr(0, kMaxSenderLength));
    EXPECT_EQ(message_of(whole, session_entry(whole, i + 2)), "after");
    EXPECT_EQ(session_entry(whole, i + 2).code, 0x10C);
  }
  // More entries than one page holds.
  HistorySession many;
  for (std::size_t i = 0; i < kSessionPageEntries + 3; ++i)
    add_session_entry(many, static_cast<std::uint32_t>(i), 0x0A, "", std::to_string(i));
  EXPECT_EQ(message_of(many, session_entry(many, kSessionPageEntries + 2)), std::to_string(kSessionPageEntries + 2));
  EXPECT_EQ(many.pages.size(), 2u);
  // Emptied, a batch keeps one page and one block and fills again as new.
  empty_session(many);
  EXPECT_EQ(many.count, 0u);
  EXPECT_EQ(many.pages.size(), 1u);
  EXPECT_EQ(many.blocks.size(), 1u);
  for (std::size_t i = 0; i < kSessionPageEntries + 1; ++i)
    add_session_entry(many, static_cast<std::uint32_t>(i), 0x0B, "b", "again " + std::to_string(i));
  EXPECT_EQ(many.count, kSessionPageEntries + 1);
  EXPECT_EQ(sender_of(many, session_entry(many, 0)), "b");
  EXPECT_EQ(message_of(many, session_entry(many, kSessionPageEntries)), "again " + std::to_string(kSessionPageEntries));
  EXPECT_EQ(many.text_bytes, (kSessionPageEntries + 1) * 7 + 10 * 1 + 90 * 2 + 900 * 3 + 9000 * 4 + 55536 * 5 + 1 * 5);
  clear_session(many);
  EXPECT_EQ(many.count, 0u);
  EXPECT_EQ(session_memory(many), 0u);
}

// The entries a filter shows, decided one by one with the reading's own
// matching: the view must agree however it got there.
std::vector<std::uint32_t> expected_rows(const HistorySession& s, const ViewFilter& f) {
  HistoryFilter match;
  match.all_channels = f.all_channels;
  match.channels = f.channels;
  set_text_filter(f.text, match);
  std::vector<std::uint32_t> rows;
  for (std::size_t i = 0; i < s.count; ++i) {
    const SessionEntry& e = session_entry(s, i);
    if (!time_and_channel_pass(match, e.time, channel_of_code(e.code))) continue;
    if (f.one_sender && !same_person(sender_of(s, e), f.sender)) continue;
    std::string scratch;
    if (!shown_text_contains(message_of(s, e), match.text, scratch)) continue;
    rows.push_back(static_cast<std::uint32_t>(i));
  }
  return rows;
}

// この発言者だけ: one person in Say, Tell and any party slot, with or
// without the world the cross-world glyph shows.
TEST_F(HistorySessionTest, OneSenderIsOnePersonInEverySlotAndWorld) {
  const struct {
    const char* sender;
    const char* who;
    bool same;
  } cases[] = {
      {"Shaleem Seghir", "Shaleem Seghir", true},
      {"③Shaleem Seghir", "Shaleem Seghir", true},
      {"⑥Shaleem Seghir", "③Shaleem Seghir", true},
      {"Shaleem Seghir@Tonberry", "Shaleem Seghir", true},
      {"⑥Shaleem Seghir@Tonberry", "Shaleem Seghir@Tonberry", true},
      {"Ⓑ Shaleem Seghir", "Shaleem Seghir", false},  // a space makes another name
      {"ⒷShaleem Seghir", "Shaleem Seghir", true},   // an alliance slot
      {"\xEE\x82\x92Shaleem Seghir", "Shaleem Seghir", true},  // the game's own glyph, raw
      {"Shaleem Seghir@Ramuh", "Shaleem Seghir@Tonberry", false},
      {"Shaleem Seghi", "Shaleem Seghir", false},
      {"③", "Shaleem Seghir", false},
      {"", "Shaleem Seghir", false},
      {"", "", true},  // the game's own lines go together
      {"★Shaleem Seghir", "Shaleem Seghir", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + " / " + c.who);
    EXPECT_EQ(same_person(c.sender, c.who), c.same);
    EXPECT_EQ(same_person(c.who, c.sender), c.same);
  }
  EXPECT_EQ(person_of("③Shaleem Seghir@Tonberry").name, "Shaleem Seghir");
  EXPECT_EQ(person_of("③Shaleem Seghir@Tonberry").world, "Tonberry");

  HistorySession s;
  add_session_entry(s, 1, 0x0A, "Shaleem Seghir", "say");
  add_session_entry(s, 2, 0x0E, "③Shaleem Seghir", "party 3");
  add_session_entry(s, 3, 0x0E, "⑥Shaleem Seghir", "party 6");
  add_session_entry(s, 4, 0x0D, "Shaleem Seghir@Tonberry", "tell");
  add_session_entry(s, 5, 0x0E, "③Uo Uide", "someone else");
  ViewFilter one;
  one.one_sender = true;
  one.sender = "Shaleem Seghir";
  SessionView view;
  set_view_filter(view, s, one);
  EXPECT_EQ(view.shown, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST_F(HistorySessionTest, FiltersShowWhatTheReadingsMatchingShows) {
  HistorySession s;
  add_session_entry(s, 1, 0x0A, "Aaa Bbb", "Hello there");
  add_session_entry(s, 2, 0x0D, "Ccc Ddd", "HELLO again");
  add_session_entry(s, 3, 0x0E, "Aaa Bbb", "ＨＥＬＬＯ in full width");
  add_session_entry(s, 4, 0x18, "Aaa Bb", "hello FC");
  add_session_entry(s, 5, 0x2B, "", "Aaa Bbb uses hello");
  add_session_entry(s, 6, 0x10, "Eee", "こんにちは");
  add_session_entry(s, 7, 0x65, "Eee", "cross hello");
  add_session_entry(s, 8, 0x0A, "Hhh", "Help wanted");
  // Line breaks inside a message show as spaces in its row.
  add_session_entry(s, 9, 0x0A, "Iii", "line one\r\ncontinued two");
  add_session_entry(s, 10, 0x0A, "Iii", "new\nline");

  const auto choice = [](const std::string& key) { return channel_choices()[channel_choice_of_key(key)]; };
  struct Case {
    const char* name;
    std::vector<ViewFilter> steps;  // applied in turn; the last one is checked
    std::vector<std::uint32_t> rows;
  };
  ViewFilter all;
  ViewFilter hel = all;
  hel.text = "HeL";
  ViewFilter hello = all;
  hello.text = "hello";
  ViewFilter japanese = all;
  japanese.text = "にち";
  ViewFilter chat = all;
  chat.all_channels = false;
  chat.channels = choice("chat").channels;
  ViewFilter chat_hello = chat;
  chat_hello.text = "hello";
  ViewFilter linkshells = all;
  linkshells.all_channels = false;
  linkshells.channels = channel_choices()[4].channels;  // リンクシェル
  ViewFilter one_continued = all;
  one_continued.text = "One Continued";
  ViewFilter new_line = all;
  new_line.text = "new line";
  ViewFilter aaa = all;
  aaa.one_sender = true;
  aaa.sender = "Aaa Bbb";
  ViewFilter aaa_hello = aaa;
  aaa_hello.text = "hello";
  const Case cases[] = {
      {"all", {all}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"across a line break", {one_continued}, {8}},
      {"across a line break of the game's", {new_line}, {9}},
      {"ASCII without case", {hello}, {0, 1, 3, 4, 6}},
      {"typed on", {hel, hello}, {0, 1, 3, 4, 6}},
      {"typed on, then back", {hel, hello, hel}, {0, 1, 3, 4, 6, 7}},
      {"Japanese exactly", {japanese}, {5}},
      {"talk channels", {chat}, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
      {"talk channels and a text", {hello, chat_hello}, {0, 1, 3, 6}},
      {"linkshells, cross-world too", {linkshells}, {5, 6}},
      {"one sender, exactly", {aaa}, {0, 2}},
      {"one sender and a text", {aaa, aaa_hello}, {0}},
      {"one sender dropped", {aaa_hello, hello}, {0, 1, 3, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionView view;
    for (const ViewFilter& f : c.steps) set_view_filter(view, s, f);
    EXPECT_EQ(view.shown, c.rows);
    EXPECT_EQ(view.shown, expected_rows(s, c.steps.back()));
  }

  // Entries that arrive later are decided on with the filter in force.
  SessionView view;
  set_view_filter(view, s, hello);
  add_session_entry(s, 9, 0x0A, "Ggg", "late hello");
  add_session_entry(s, 10, 0x0A, "Ggg", "late bye");
  extend_view(view, s);
  EXPECT_EQ(view.shown, expected_rows(s, hello));
  EXPECT_EQ(view.shown.back(), 10u);
  reset_view(view);
  EXPECT_TRUE(view.shown.empty());
}

// Channels taken together as the game's log tabs take them: kept as one
// key a reading takes too, and named by the groups it holds whole.
TEST(ChannelChoicesTest, CombinationsKeepTheirChannelsUnderOneKey) {
  const std::vector<ChannelChoice>& choices = channel_choices();
  const auto index = [&](const std::u16string& label) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (choices[i].label == label) return i;
    }
    ADD_FAILURE() << "no choice";
    return std::size_t{0};
  };
  const std::string key = combined_key({index(u"パーティ"), index(u"フリーカンパニー"), index(u"Tell")});
  EXPECT_EQ(key, "Party,CrossParty,Alliance,FreeCompany,TellOutgoing,TellIncoming");
  ChannelChoice combined;
  ASSERT_TRUE(combined_choice(key, combined));
  EXPECT_EQ(combined.label, u"パーティ + フリーカンパニー + Tell");
  EXPECT_EQ(combined.channels.count(), 6u);
  EXPECT_FALSE(combined.all);
  HistoryFilter filter;
  std::string unknown;
  ASSERT_TRUE(add_channel_filter(key, filter, unknown));
  EXPECT_EQ(filter.channels, combined.channels);

  // A group's part and a channel of no group are named one by one.
  ASSERT_TRUE(combined_choice("Party,0x3F,Say", combined));
  EXPECT_EQ(combined.label, u"Say + パーティのみ + その他 (0x3F)");
  // A choice's own key names itself.
  ASSERT_TRUE(combined_choice("TellOutgoing,TellIncoming", combined));
  EXPECT_EQ(combined.label, u"Tell");

  for (const char* bad : {"", "Party,nonsense", ",", "0x80"}) {
    EXPECT_FALSE(combined_choice(bad, combined)) << bad;
  }
  EXPECT_EQ(combined_key({}), "");
  EXPECT_EQ(combined_key({0, choices.size()}), "");  // "すべて" and what is no choice add nothing
}

TEST(ChannelChoicesTest, GroupsNameTheReadingsChannelsAndEveryChannelHasAColour) {
  const std::vector<ChannelChoice>& choices = channel_choices();
  ASSERT_GT(choices.size(), 8u);
  EXPECT_TRUE(choices[0].all);
  EXPECT_EQ(choices[0].label, u"すべて");
  for (std::size_t i = 1; i < choices.size(); ++i) {
    SCOPED_TRACE(choices[i].key);
    EXPECT_FALSE(choices[i].all);
    EXPECT_TRUE(choices[i].channels.any());
    // The key kept for a choice means the same channels to a reading.
    HistoryFilter filter;
    std::string unknown;
    ASSERT_TRUE(add_channel_filter(choices[i].key, filter, unknown)) << unknown;
    EXPECT_EQ(filter.channels, choices[i].channels);
    // フリーカンパニー and FreeCompany are one channel under one key.
    EXPECT_EQ(choices[channel_choice_of_key(choices[i].key)].channels, choices[i].channels);
  }
  EXPECT_EQ(channel_choice_of_key("nonsense"), 0u);
  EXPECT_EQ(channel_choice_of_key(""), 0u);
  ASSERT_EQ(choices[5].label, u"Tell");
  EXPECT_TRUE(choices[5].channels.test(0x0C) && choices[5].channels.test(0x0D));
  EXPECT_EQ(choices[5].channels.count(), 2u);

  // Every channel a player meets has a Japanese label, in the column and
  // among the choices: the codes a real client writes included.
  for (const int channel : {0x0A, 0x0C, 0x0D, 0x0E, 0x18, 0x1D, 0x29, 0x2B, 0x2E, 0x39, 0x3A, 0x3D, 0x3E, 0x40, 0x41,
                            0x42, 0x44, 0x45, 0x46, 0x48}) {
    SCOPED_TRACE(channel);
    EXPECT_FALSE(channel_label(channel).starts_with(u"その他"));
    const auto single = std::find_if(choices.begin(), choices.end(), [&](const ChannelChoice& c) {
      return c.channels.count() == 1 && c.channels.test(static_cast<std::size_t>(channel));
    });
    ASSERT_NE(single, choices.end());
    EXPECT_TRUE(single->label.starts_with(channel_label(channel))) << fs::path(single->label).string();
  }
  EXPECT_EQ(channel_label(0x0D), u"Tell（受信）");
  EXPECT_EQ(channel_label(0x8E), u"パーティ");
  EXPECT_EQ(channel_label(0x3F), u"その他 (0x3F)");
  // No two choices go by one name.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    for (std::size_t j = i + 1; j < choices.size(); ++j) EXPECT_NE(choices[i].label, choices[j].label);
  }

  EXPECT_EQ(default_channel_colour(0x0D), 0xFFB8DEu);                     // tells pink
  EXPECT_EQ(default_channel_colour(0x0E), 0x66E5FFu);                     // party light blue
  EXPECT_EQ(default_channel_colour(0x1E), 0xFFFF00u);                     // yell yellow
  EXPECT_EQ(default_channel_colour(0x13), default_channel_colour(0x68));  // linkshells alike
  EXPECT_EQ(default_channel_colour(0x8A), default_channel_colour(0x0A));  // only bits 0-6 name the channel
}

TEST_F(HistorySessionTest, SourcesAreTheCurrentLogThenTheCharactersOwnExportsThenUnclaimedOnes) {
  test::write_chunk(character_path(), 0, test::chunk_bytes(0, {{kTime, 0x000A, ":Aaa:now"}}), kT0);
  for (const char* name : {"2014.03.05.2107.log", "2015.01.02.0304.log", "2014.03.05.2107_2.log", "2016.07.08.0910.log",
                           "2013.01.01.0000.log", "2012.01.01.0000.log", "2014.03.05.2107.recipe.txt", "notes.log"}) {
    write_log(name, "5316F48C000A:Aaa:one\r\n5316F48C000A:Aaa:two\r\n");
  }
  const std::u16string other = u"FFXIV_CHR0040000009F8E7D6C";
  const std::vector<ExportOwner> owners = {
      {u"2015.01.02.0304.log", kCharacter, kT0 - 1},
      // The export of the series the game holds now: the current log shows it all.
      {u"2014.03.05.2107.log", kCharacter, kT0},
      // Named by hand in another case, still the same file and character.
      {u"2014.03.05.2107_2.LOG", u"ffxiv_chr0040000001a2b3c4d", kT0 - 2},
      {u"2016.07.08.0910.log", other, kT0 - 3},
      // A record of a file that is gone lists nothing.
      {u"2011.01.01.0000.log", kCharacter, kT0 - 4},
  };
  bool listed = false;
  const std::vector<HistorySource> sources = history_sources(kCharacter, character_folder(), log_folder(), owners, listed);
  EXPECT_TRUE(listed);
  ASSERT_EQ(sources.size(), 5u);
  EXPECT_TRUE(sources[0].current_log);
  EXPECT_EQ(sources[0].path, character_folder());
  std::vector<std::u16string> labels;
  for (std::size_t i = 1; i < sources.size(); ++i) labels.push_back(source_file_label(sources[i]));
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"2015/01/02 03:04", u"2014/03/05 21:07 (2)",
                                                 u"その他の記録 2013/01/01 00:00", u"その他の記録 2012/01/01 00:00"}));
  EXPECT_FALSE(sources[2].unclaimed);
  EXPECT_TRUE(sources[3].unclaimed && sources[4].unclaimed);

  // The other character sees its own export and never this one's.
  const std::vector<HistorySource> others = history_sources(other, character_folder(), log_folder(), owners, listed);
  ASSERT_EQ(others.size(), 4u);
  EXPECT_EQ(source_file_label(others[1]), u"2016/07/08 09:10");

  // Without a chunk 0 there is no current series to stand for an export.
  ASSERT_TRUE(fs::remove(character_path() / "log" / "00000000.log"));
  EXPECT_EQ(history_sources(kCharacter, character_folder(), log_folder(), owners, listed).size(), 6u);

  bool none = true;
  EXPECT_EQ(history_sources(kCharacter, character_folder(), log_folder() + u"missing/", owners, none).size(), 1u);
  EXPECT_FALSE(none);
}

TEST_F(HistorySessionTest, ASessionIsLabelledByItsFirstAndLastEntriesAndItsCount) {
  write_log("2014.03.05.2107.log", "5316F48C000A:Aaa:one\r\n5316F48C000A:Aaa:two\r\n5317D000000A:Aaa:three\r\n");
  write_log("2014.03.05.2108.log", "");
  const HistorySource file{false, log_folder() + u"2014.03.05.2107.log"};
  const SourceSummary summary = summarize_source(file);
  EXPECT_EQ(summary.entries, 3u);
  EXPECT_EQ(summary.first_time, 0x5316F48C);
  EXPECT_EQ(summary.last_time, 0x5317D000);
  EXPECT_EQ(summarized_label(file, summary), u"2014/03/05 18:55–03/06 10:31  3件");
  const HistorySource unclaimed{false, file.path, true};
  EXPECT_EQ(summarized_label(unclaimed, summary), u"その他の記録 2014/03/05 18:55–03/06 10:31  3件");
  // An empty export keeps the time of its name.
  const HistorySource empty{false, log_folder() + u"2014.03.05.2108.log"};
  EXPECT_EQ(summarized_label(empty, summarize_source(empty)), u"2014/03/05 21:08  0件");

  const std::int64_t t = 0x5316F48C;
  const struct {
    std::int64_t first, last;
    std::u16string label;
  } cases[] = {
      {t, t, u"2014/03/05 18:55–18:55"},
      {t, t + 3600 + 600, u"2014/03/05 18:55–20:05"},
      {t, t + 366 * 86400, u"2014/03/05 18:55–2015/03/06 18:55"},
  };
  for (const auto& c : cases) EXPECT_EQ(session_time_label(c.first, c.last), c.label);

  EXPECT_EQ(counted_label(u"x", 1234567), u"x  1,234,567件");
  EXPECT_EQ(counted_label(u"x", 0), u"x  0件");
  EXPECT_EQ(counted_label(u"x", 999), u"x  999件");
}

TEST_F(HistorySessionTest, WindowSettingsKeepTheirSectionAndFallBackWhenDamaged) {
  const HistoryWindowSettings defaults;
  HistoryWindowSettings record = load_history_window_settings();
  EXPECT_FALSE(record.has_place);
  EXPECT_EQ(record.width, defaults.width);

  // Another program's keys are kept.
  write_log("../tellwick.ini", "[GENERIC]\r\nCHARSET=1\r\n");
  HistoryWindowSettings changed = record;
  changed.has_place = true;
  changed.left = -20;
  changed.top = 30;
  changed.width = 900;
  changed.columns[3] = 555;
  changed.channel = "Party,CrossParty,Alliance";
  changed.search = u"こんにちは";
  save_history_window_settings(record, changed);
  const HistoryWindowSettings back = load_history_window_settings();
  EXPECT_TRUE(back.has_place);
  EXPECT_EQ(back.left, -20);
  EXPECT_EQ(back.top, 30);
  EXPECT_EQ(back.width, 900);
  EXPECT_EQ(back.height, defaults.height);
  EXPECT_EQ(back.columns[3], 555);
  EXPECT_EQ(back.columns[0], defaults.columns[0]);
  EXPECT_EQ(back.channel, changed.channel);
  EXPECT_EQ(back.search, u"こんにちは");
  const std::string file = test::file_bytes(dir_.path() / "work" / "tellwick.ini");
  EXPECT_NE(file.find("[GENERIC]\r\nCHARSET=1\r\n"), std::string::npos);
  EXPECT_NE(file.find("[History]\r\n"), std::string::npos);
  // Unchanged values are not written: the height was never kept.
  EXPECT_EQ(file.find("HEIGHT="), std::string::npos);

  struct Damage {
    const char* line;
  } damages[] = {{"WIDTH=wide"}, {"WIDTH=12"}, {"WIDTH=99999999"}, {"WIDTH=-900"}, {"WIDTH="}, {"WIDTH=9 00"}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.line);
    write_log("../tellwick.ini",
              std::string("[History]\r\nLEFT=5\r\nTOP=x\r\nTIMECOLUMN=0\r\nCHANNEL=\x82\xA0\r\n") + d.line + "\r\n");
    const HistoryWindowSettings damaged = load_history_window_settings();
    EXPECT_EQ(damaged.width, defaults.width);
    EXPECT_FALSE(damaged.has_place);  // half a place is none
    EXPECT_EQ(damaged.columns[0], defaults.columns[0]);
    EXPECT_EQ(damaged.channel, "");
  }
}

}  // namespace
}  // namespace tellwick
