/*
 * Checks the description-file functions against hand-built inputs: the wrap-width cap, byte
 * cleaning, ANSI removal, line splitting with and without a SAUCE record, and DescriptionFile's
 * choice of description, joining, rewrapping and line cap. Most tests are tables of cases, each
 * checked with its input streamed into the failure message. read() feeds a file's lines through
 * one DescriptionFile and returns both its description and finish().
 */
#include "fms/description_file.h"

#include <gtest/gtest.h>

#include "fms/fms_records.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

TEST(DescriptionFileTest, WrapWidth) {
  // 46 + 30 = 76 is capped to 74, 44 reaches 74 exactly, and 40 gives 70 uncapped.
  EXPECT_EQ(wrap_width(46), 74);
  EXPECT_EQ(wrap_width(44), 74);
  EXPECT_EQ(wrap_width(40), 70);
}

TEST(DescriptionFileTest, CleaningDropsControlAndHighBytesThenTrims) {
  // In the second case the whole "\x1b[1m" goes, and the tab, 0x01 and 0x7f are dropped as control
  // bytes before trimming.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  Great Game v1.0  ", "Great Game v1.0"},
      {"\tTab\x01 and\x1b[1m colour\x7f", "Tab and colour"},
      {"\xb0\xb1\xb2 box \xdb", "box"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"\x0c\x1a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_description_line(c.in), c.out) << c.in;
}

TEST(DescriptionFileTest, CleaningRemovesCompleteAnsiSequences) {
  // "=" and "?" fall in the parameter range ("0" to "?"), and the blank in "\x1b[1 q" is an
  // intermediate byte. "\x1b[\x01m" is no sequence, because 0x01 is neither a parameter byte nor a
  // final byte.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x1b[1;33mCOOL\x1b[0m GAME", "COOL GAME"},
      {"\x1b[2J\x1b[10;20HAt\x1b[s\x1b[u home\x1b[K", "At home"},
      {"\x1b[=7hmode \x1b[?25lhidden", "mode hidden"},
      {"\x1b[1 qshape", "shape"},
      // Not a complete sequence: only the ESC goes, as with any control byte.
      {"cut \x1b[1;33", "cut [1;33"},
      {"lone \x1b letter \x1bM", "lone  letter M"},
      {"\x1b[\x01m", "[m"},
      // Brackets and letters without ESC are text.
      {"[1;33mplain", "[1;33mplain"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_description_line(c.in), c.out) << c.in;
}

TEST(DescriptionFileTest, LinesOfTheFileWithoutSauceRecord) {
  // The record carries line breaks inside its title, so a record that is removed shows that its
  // bytes never become lines.
  auto sauce = [](int comments) {
    std::string record = "SAUCE00" + std::string("Title\r\nwith\nbreaks");
    record.resize(128, ' ');
    record[104] = static_cast<char>(comments);
    return record;
  };
  auto comment = [](int lines) {
    return "COMNT" + std::string(static_cast<size_t>(lines) * 64, 'c');
  };
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"One\r\nTwo\rThree\nFour", {"One", "Two", "Three", "Four"}},
      {"One\r\n\r\n", {"One", ""}},
      {"One\x1aTwo", {"One"}},
      {"", {}},
      {"Desc\r\n\x1a" + sauce(0), {"Desc"}},
      {"Desc\r\n" + sauce(0), {"Desc"}},
      {"Desc\r\nMore" + comment(2) + sauce(2), {"Desc", "More"}},
      // A comment block the record does not announce stays text.
      {"Desc\n" + comment(1) + sauce(0), {"Desc", comment(1)}},
      {sauce(0), {}},
      // Not at the very end: no record.
      {"Desc\n" + sauce(0) + "\n", {"Desc", sauce(0).substr(0, 12), "with", sauce(0).substr(19)}},
  };
  // In the last case a "\n" follows the record, so it is split as text: "SAUCE00Title" is 7 + 5 =
  // 12 bytes, and the rest starts after "\r\nwith\n", at byte 19.
  for (const Case& c : cases) EXPECT_EQ(description_file_lines(c.text), c.lines) << c.text;
}

struct Result {
  std::string description;
  Lines lines;
};

Result read(const Lines& file, int width = 74) {
  DescriptionFile d(width);
  for (const std::string& line : file) d.add_line(line);
  Result r{d.description(), d.finish()};
  return r;
}

TEST(DescriptionFileTest, DescriptionLine) {
  struct Case {
    Lines file;
    std::string description;
    Lines lines;
  } cases[] = {
      {{"First", "more"}, "First", {"more", ""}},
      {{"  \x01 ", " Second ", "third"}, "Second", {"third", ""}},
      {{"", "", "third"}, "", {"third", ""}},
      {{" "}, "", {}},
      {{}, "", {}},
  };
  // " \x01 " cleans to empty, so " Second " becomes the description. In {"", "", "third"} the
  // second line is empty too, so the description stays empty and "third" goes to the list.
  for (const Case& c : cases) {
    Result r = read(c.file);
    EXPECT_EQ(r.description, c.description);
    // The list always ends in the appended empty line, unless nothing followed.
    Lines expected = c.lines;
    if (expected.empty()) expected.push_back("");
    EXPECT_EQ(r.lines, expected);
  }
}

TEST(DescriptionFileTest, ShortLinesAreJoined) {
  const std::string long63(63, 'x');  // W - 11 for W = 74: still joined
  const std::string long64(64, 'y');  // W - 10: not joined
  // "a" joins "" giving "a ", and "b" then joins that, giving "a  b". The empty line after long64
  // is not joined, and "c" joins it, giving " c".
  struct Case {
    Lines rest;
    Lines lines;
  } cases[] = {
      {{"one", "two"}, {"one two", ""}},
      {{long63, "z"}, {long63 + " z", ""}},
      {{long64, "z"}, {long64, "z", ""}},
      // An empty line joins too, and a line joins to an empty one.
      {{"a", "", "b"}, {"a  b", ""}},
      {{long64, "", "c"}, {long64, " c", ""}},
  };
  for (const Case& c : cases) {
    Lines file = {"Description"};
    file.insert(file.end(), c.rest.begin(), c.rest.end());
    // The leading "Description" line is taken as the description, so each case's lines are what
    // the list sees.
    EXPECT_EQ(read(file).lines, c.lines);
  }
}

TEST(DescriptionFileTest, LongLinesAreRewrapped) {
  std::string word(100, 'w');
  Result r = read({"Desc", word});
  // A 100-byte word at W = 74 is split into 73 bytes plus "-", then the remaining 27 bytes.
  EXPECT_EQ(r.lines, (Lines{word.substr(0, 73) + "-", word.substr(73)}));
}

TEST(DescriptionFileTest, TheListHoldsAtMost199Lines) {
  Lines file = {"Desc"};
  // Lines of 70 bytes are at least W - 10 = 64, so none are joined. The 199th kept line (k = 198)
  // is the last, and no empty line is appended at the cap.
  for (int k = 0; k < 1000; ++k) file.push_back(std::string(70, 'a' + k % 26));
  Result r = read(file);
  ASSERT_EQ(r.lines.size(), kMaxEntryLines);
  EXPECT_EQ(r.lines.back(), std::string(70, 'a' + 198 % 26));
}

}  // namespace
}  // namespace kobrix
