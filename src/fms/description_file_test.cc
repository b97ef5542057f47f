#include "fms/description_file.h"

#include <gtest/gtest.h>

#include "fms/fms_records.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

TEST(DescriptionFileTest, WrapWidth) {
  EXPECT_EQ(wrap_width(46), 74);
  EXPECT_EQ(wrap_width(44), 74);
  EXPECT_EQ(wrap_width(40), 70);
}

TEST(DescriptionFileTest, CleaningDropsControlAndHighBytesThenTrims) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  Great Game v1.0  ", "Great Game v1.0"},
      {"\tTab\x01 and\x1b[1m colour\x7f", "Tab and[1m colour"},
      {"\xb0\xb1\xb2 box \xdb", "box"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"\x0c\x1a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_description_line(c.in), c.out) << c.in;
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
    EXPECT_EQ(read(file).lines, c.lines);
  }
}

TEST(DescriptionFileTest, LongLinesAreRewrapped) {
  std::string word(100, 'w');
  Result r = read({"Desc", word});
  EXPECT_EQ(r.lines, (Lines{word.substr(0, 73) + "-", word.substr(73)}));
}

TEST(DescriptionFileTest, TheListHoldsAtMost199Lines) {
  Lines file = {"Desc"};
  for (int k = 0; k < 1000; ++k) file.push_back(std::string(70, 'a' + k % 26));
  Result r = read(file);
  ASSERT_EQ(r.lines.size(), kMaxEntryLines);
  EXPECT_EQ(r.lines.back(), std::string(70, 'a' + 198 % 26));
}

}  // namespace
}  // namespace kobrix
