// The configuration reference kobrix.cfg(5) has one entry for every keyword
// the reader knows, and none for a keyword it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_keywords.h"

namespace kobrix {
namespace {

// The tags of the ".TP" entries in the KEYWORDS section: the first word of
// the tag line, with its macro, font changes and quotes removed.
std::vector<std::string> documented_keywords(std::istream& page) {
  static const std::regex kFont(R"(\\f[BIRP])");
  std::vector<std::string> keywords;
  std::string line;
  bool in_section = false;
  bool tag_next = false;
  while (std::getline(page, line)) {
    if (line.rfind(".SH ", 0) == 0) {
      in_section = line == ".SH KEYWORDS";
      tag_next = false;
      continue;
    }
    if (!in_section) continue;
    if (line.rfind(".TP", 0) == 0) {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    std::string tag = std::regex_replace(line, kFont, "");
    if (tag.rfind(".B", 0) == 0) tag.erase(0, tag.find(' '));
    tag.erase(std::remove(tag.begin(), tag.end(), '"'), tag.end());
    std::istringstream words(tag);
    std::string word;
    words >> word;
    keywords.push_back(word);
  }
  return keywords;
}

TEST(ConfigDocs, ReadsTheTagsOfTheKeywordSection) {
  std::istringstream page(
      ".SH SYNTAX\n.TP\n.I text\n"
      ".SH KEYWORDS\n.SS Index\n.TP\n.BI NAMEFILE \" file\"\nText.\n"
      ".TP\n.B MAKERFM\nFlag.\n"
      ".TP\n\\fBFILESPEC\\fP \\fIspec\\fP [\\fB/S\\fP]\nSpecial.\n"
      ".SH FILESPEC VALUES\n.TP\n.B /S\n");
  EXPECT_EQ(documented_keywords(page),
            (std::vector<std::string>{"NAMEFILE", "MAKERFM", "FILESPEC"}));
}

TEST(ConfigDocs, ManualListsEveryKeywordOfTheReaderOnce) {
  std::ifstream page(KOBRIX_SOURCE_DIR "/docs/kobrix.cfg.5");
  ASSERT_TRUE(page) << "docs/kobrix.cfg.5 not found";
  std::vector<std::string> documented = documented_keywords(page);
  std::vector<std::string> known = configuration_keywords();
  ASSERT_FALSE(known.empty());

  std::multiset<std::string> documented_set(documented.begin(), documented.end());
  std::set<std::string> known_set(known.begin(), known.end());
  for (const std::string& keyword : known_set) {
    EXPECT_EQ(documented_set.count(keyword), 1u)
        << keyword << " should have exactly one entry in kobrix.cfg(5)";
  }
  for (const std::string& keyword : documented_set) {
    EXPECT_TRUE(known_set.count(keyword))
        << "kobrix.cfg(5) documents " << keyword << ", which the reader does not know";
  }
}

}  // namespace
}  // namespace kobrix
