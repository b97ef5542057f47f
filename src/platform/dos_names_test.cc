/*
 * Tests wildcard matching over a table of pattern and name pairs, the 8.3 validity rules with
 * valid and invalid names, path parsing of drives, mixed separators, trailing separators and
 * truncation, and the way ".." stops at the root.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

TEST(DosNamesTest, WildcardsMatchBaseAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "FIDX.DEF", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "FIDX.DEF", false},  // no "." in the pattern: extension ""
      {"*.", "README", true},
      {"*.", "FIDX.DEF", false},
      {"*.DEF", "fidx.def", true},
      {"FIDX.*", "FIDX", true},
      {"F*.DEF", "FIDXT.DEF", true},
      {"F*X.DEF", "FOO.DEF", true},  // "*" takes the rest of its part
      {"*X.DEF", "FOO.DEF", true},
      {"FIDX.DEF", "FIDX.DEF", true},
      {"FIDX.DEF", "FIDX.DEFX", false},
      {"FIDX", "FIDX.DEF", false},
      {"FID?.DEF", "FIDX.DEF", true},
      {"FIDX?.DEF", "FIDX.DEF", true},  // "?" matches nothing at the end of a part
      {"FI?X.DEF", "FIX.DEF", false},   // but not in the middle
      {"????????.???", "A.B", true},
      {"?.?", "AB.C", false},
      {"*.D?F", "X.DEF", true},
      {"*.D?", "X.D", true},
      {"*.??", "X.DEF", false},
      {"*.*", ".", false},
      {"*.*", "..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(DosNamesTest, OnlyEightDotThreeNamesAreValid) {
  for (const char* name : {"A", "FIDX.DEF", "12345678.123", "a~b.zip", "!#$%&'(.)-@", "^_`{}~"}) {
    EXPECT_TRUE(is_valid_dos_name(name)) << name;
  }
  for (const char* name : {"", ".", "..", "123456789", "A.1234", "A.B.C", "A B", "A.", ".ZIP",
                           "A+B", "A,B", "A[1]", "\xe9T\xe9", "A=B"}) {
    EXPECT_FALSE(is_valid_dos_name(name)) << name;
  }
}

TEST(DosNamesTest, ParsesDrivesSeparatorsAndLength) {
  // A lower-case drive becomes 'C', and the doubled "\\" leaves no empty component.
  DosPath p = parse_dos_path("c:\\BBS/sub\\\\X.DEF");
  EXPECT_EQ(p.drive, 'C');
  EXPECT_TRUE(p.rooted);
  EXPECT_EQ(p.components, (std::vector<std::string>{"BBS", "sub", "X.DEF"}));
  EXPECT_FALSE(p.trailing_separator);

  // A drive followed by a name without a separator is not rooted.
  p = parse_dos_path("D:X");
  EXPECT_EQ(p.drive, 'D');
  EXPECT_FALSE(p.rooted);

  p = parse_dos_path("\\BBS\\");
  EXPECT_EQ(p.drive, 0);
  EXPECT_TRUE(p.trailing_separator);

  // At 82 characters the name is cut to 79, the "\" and the 78 A's, so "BCD" is lost.
  std::string long_name = "\\" + std::string(78, 'A') + "BCD";
  p = parse_dos_path(long_name);
  EXPECT_EQ(p.components.back(), std::string(78, 'A'));
}

TEST(DosNamesTest, DotDotStaysInsideTheRoot) {
  std::vector<std::string> dirs = {"BBS"};
  // The first ".." removes "BBS", the next two find nothing to remove, "." is skipped, and "ETC"
  // and "X" are appended.
  append_components(dirs, {"..", "..", "..", "ETC", ".", "X"});
  EXPECT_EQ(dirs, (std::vector<std::string>{"ETC", "X"}));
}

}  // namespace
}  // namespace kobrix
