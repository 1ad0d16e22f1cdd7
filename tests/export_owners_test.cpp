// The log folder's record of which character each export file holds: its
// text read back as written, whatever a cut or a hand edit left in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelog/export_owners.h"

namespace tellwick {
namespace {

const char16_t kFirst[] = u"FFXIV_CHR0040000001A2B3C4D";
const char16_t kSecond[] = u"FFXIV_CHR0040000001A2B3C4E";

TEST(ExportOwnersTest, TextReadsBackAsWritten) {
  const std::vector<ExportOwner> owners = {
      {u"2014.03.05.2107.log", kFirst, 0x01CF385F0F3B2400},
      {u"2014.03.05.2107_2.log", kSecond, 0xFFFFFFFFFFFFFFFF},
      {u"ログ.log", u"キャラ", 0},
  };
  const std::string text = format_export_owners(owners);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "2014.03.05.2107.log\tFFXIV_CHR0040000001A2B3C4D\t01CF385F0F3B2400\n");
  const std::vector<ExportOwner> back = parse_export_owners(text);
  ASSERT_EQ(back.size(), owners.size());
  for (std::size_t i = 0; i < owners.size(); ++i) {
    EXPECT_EQ(back[i].file_name, owners[i].file_name);
    EXPECT_EQ(back[i].character, owners[i].character);
    EXPECT_EQ(back[i].chunk0_time, owners[i].chunk0_time);
  }
}

TEST(ExportOwnersTest, WhatIsNotAWholeLineIsPassedOver) {
  const std::string good = "a.log\tFFXIV_CHR0040000001A2B3C4D\t0000000000000010\n";
  const struct {
    const char* what;
    std::string text;
    std::size_t owners;
  } cases[] = {
      {"empty", "", 0},
      {"cut before its line end", good.substr(0, good.size() - 1), 0},
      {"cut in its time", good.substr(0, good.size() - 5), 0},
      {"a whole line then a cut one", good + "b.log\tX\t00000000", 1},
      {"no tabs", "a.log FFXIV 0000000000000010\n" + good, 1},
      {"empty file name", "\tX\t0000000000000010\n", 0},
      {"empty character", "a.log\t\t0000000000000010\n", 0},
      {"time not hex", "a.log\tX\t000000000000001G\n", 0},
      {"time too short", "a.log\tX\t10\n", 0},
      {"time too long", "a.log\tX\t00000000000000010\n", 0},
      {"a carriage return before the line end", "a.log\tX\t0000000000000010\r\n", 0},
      {"a name too long", std::string(2000, 'a') + "\tX\t0000000000000010\n", 0},
      {"bytes that are no text", std::string("\xFF\x00\x01\n", 4) + good, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse_export_owners(c.text).size(), c.owners);
  }
}

TEST(ExportOwnersTest, ALaterLineForTheSameFileStandsForTheEarlierOne) {
  const std::vector<ExportOwner> owners = parse_export_owners(
      "a.log\tFIRST\t0000000000000001\n"
      "b.log\tSECOND\t0000000000000002\n"
      "A.LOG\tTHIRD\t0000000000000003\n");
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(owners[0].character, u"THIRD");
  EXPECT_EQ(owners[0].chunk0_time, 3u);
  EXPECT_EQ(owners[1].character, u"SECOND");
  ASSERT_NE(owner_of(owners, u"B.log"), nullptr);
  EXPECT_EQ(owner_of(owners, u"B.log")->character, u"SECOND");
  EXPECT_EQ(owner_of(owners, u"c.log"), nullptr);
}

}  // namespace
}  // namespace tellwick
