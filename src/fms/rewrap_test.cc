/*
 * Checks the re-wrap four ways: fixed cases with their exact expected lists, the list cap, a plain
 * reference re-wrap compared on seeded random lists, and hostile lists under a time limit. The
 * reference calls nothing of the tested code but quote_end.
 */
#include "fms/rewrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <random>

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

std::string repeat(const std::string& s, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += s;
  return out;
}

// In "AB>> x" the third character is ">", so the scan starts at index 2 and stops at the blank at
// index 4, giving 5; ">>>" and "ab>" are ">" to their end and give 0.
TEST(RewrapTest, QuoteEnd) {
  struct Case {
    std::string line;
    size_t expected;
  } cases[] = {
      {"", 0},      {">>>", 0}, {"abc", 1},    {"> text", 2}, {">>x", 3}, {"AB>> x", 5},
      {"AB>>>", 0}, {" >", 1},  {"  >> x", 5}, {">a>", 0},    {"a>>", 0}, {"ab>", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_end(c.line), c.expected) << '"' << c.line << '"';
}

// For W = 20 the threshold is lround(0.4 * 20 + 1) = 9: after "abcdefgh " the cut position b is 9,
// not below 9, so the line wraps there; after "abc " it is 4, so the line is hyphenated at 19
// characters and 15 x move on.
TEST(RewrapTest, Cases) {
  const std::string a100(100, 'a');
  const std::string words = repeat("word ", 20);  // 100 characters, blanks every 5
  struct Case {
    const char* what;
    int width;
    Lines in;
    Lines out;
  } cases[] = {
      {"short lines stay, trailing blanks go", 74, {"short  ", "also", ""}, {"short", "also", ""}},
      {"a long word is hyphenated at W - 1",
       74,
       {a100, ""},
       {a100.substr(0, 73) + "-", a100.substr(73)}},
      {"words wrap at the last blank that fits; the next line follows after a blank",
       74,
       {words, "next", ""},
       {repeat("word ", 14) + "word", "word word word word word next", ""}},
      {"a last blank at the threshold (T = 9 for W = 20) wraps",
       20,
       {"abcdefgh " + std::string(20, 'x'), ""},
       {"abcdefgh", std::string(20, 'x')}},
      {"a last blank below the threshold hyphenates",
       20,
       {"abc " + std::string(30, 'x'), ""},
       {"abc " + std::string(15, 'x') + "-", std::string(15, 'x')}},
      {"the quote prefix goes with the carried text",
       20,
       {"> one two three four five", "> six", ""},
       {"> one two three four", "> five six", ""}},
      {"two quote characters after two others",
       20,
       {"AB>> one two three four", "AB>> six", ""},
       {"AB>> one two three", "AB>> four six", ""}},
      {"another quote end: an empty line is inserted for the carry",
       20,
       {"> one two three four five", "six", ""},
       {"> one two three four", "> five", "six", ""}},
      {"an indented next line is never merged",
       20,
       {"one two three four five six", "  indented", ""},
       {"one two three four", "five six", "  indented", ""}},
      {"only quote characters: empty prefix, hyphenated",
       10,
       {std::string(15, '>'), ""},
       {std::string(9, '>') + "-", std::string(6, '>')}},
      {"a quote prefix longer than the line is not carried: the text lands, nothing repeats",
       74,
       {std::string(75, '>') + " carried words here", ""},
       {std::string(73, '>') + "-", ">>", "carried words here"}},
      {"a prefix of W - 1 with a longer word behind it is not carried either",
       20,
       {std::string(18, '>') + " ab cd", ""},
       {std::string(18, '>'), "ab cd"}},
      {"a prefix of W - 1 with one-letter words is carried",
       20,
       {std::string(18, '>') + " a b", ""},
       {std::string(18, '>') + " a", std::string(18, '>') + " b"}},
      {"a word too long behind its prefix is hyphenated, the prefix carried",
       20,
       {">>>>>>>>> " + std::string(15, 'x'), ""},
       {">>>>>>>>> " + std::string(9, 'x') + "-", ">>>>>>>>> " + std::string(6, 'x')}},
      {"carried text beyond the last line forms a new last line",
       10,
       {"aaaa bbbb cccc dddd"},
       {"aaaa bbbb", "cccc dddd"}},
      {"text carried onto a new last line is kept when an empty line is inserted before it",
       10,
       {"aaaa bbbb >c >d"},
       {"aaaa bbbb", ">c", ">d"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.in;
    rewrap(lines, c.width);
    EXPECT_EQ(lines, c.out) << c.what;
  }
}

// At kMaxEntryLines lines the outer loop never starts, so lines longer than the width stay as they
// are.
TEST(RewrapTest, AFullListIsLeftAsItIs) {
  Lines lines(kMaxEntryLines, std::string(100, 'a'));
  Lines before = lines;
  rewrap(lines, 74);
  EXPECT_EQ(lines, before);
}

TEST(RewrapTest, InsertedLinesNeverGrowTheListBeyondItsCapacity) {
  // Every carry meets an indented next line, so every cut inserts a line.
  Lines lines;
  // Even lines hold 120 characters of "w "; odd lines begin with two blanks, so each cut first
  // inserts an empty line.
  for (int k = 0; k < 198; ++k) lines.push_back(k % 2 ? "  indented" : repeat("w ", 60));
  rewrap(lines, 20);
  // Each insert past the cap drops the last line, so the size ends exactly at it.
  EXPECT_EQ(lines.size(), kMaxEntryLines);
}

// The re-wrap written the plain way (whole strings rebuilt on every cut), to
// check the faster one against. Gives up (nullopt) when the text grows past
// what a small list can hold.
std::optional<Lines> reference_rewrap(Lines list, int width) {
  const size_t w = static_cast<size_t>(width);
  const size_t t = static_cast<size_t>(std::lround(0.4 * width + 1));
  // n is the list length the re-wrap sees; list may hold more, since line(k) appends empty lines
  // for any k beyond it.
  size_t n = list.size();
  auto line = [&](size_t k) -> std::string& {  // 1-based; beyond n: empty
    while (list.size() < k) list.emplace_back();
    return list[k - 1];
  };
  for (size_t i = 1; i <= n && n < kMaxEntryLines; ++i) {
    bool changed = false;
    std::optional<bool> keeps;  // line i passes its prefix on
    for (;;) {
      std::string& li = line(i);
      if (li.size() > 1000) return std::nullopt;
      while (!li.empty() && li.back() == ' ') li.pop_back();
      if (li.size() <= w) break;
      size_t b = li.rfind(' ') == std::string::npos ? 0 : li.rfind(' ') + 1;
      size_t p = quote_end(li);
      size_t length = p > 1 && li[p - 1] == ' ' ? p : (p > 0 ? p - 1 : 0);
      if (!keeps) {
        // Every word behind the prefix must fit behind it.
        size_t longest = 0;
        for (size_t k = length, run = 0; k < li.size(); ++k) {
          run = li[k] == ' ' ? 0 : run + 1;
          longest = std::max(longest, run);
        }
        // The rule of prefix_leaves_room: a prefix shorter than w - 1 always passes on, a longer
        // one only when its longest following word still fits in w.
        keeps = length + longest <= w || length + 1 < w;
      }
      std::string next = line(i + 1);  // may move the lines: `li` is not used after it
      size_t p2 = quote_end(next);
      size_t p_next = *keeps || p == 0 ? p : 1;
      if ((next.size() >= 2 && next[0] == ' ' && next[1] == ' ') || (p2 > 0 && p2 != p_next)) {
        // Text already carried past the last line sits in line n + 1; counting it before the
        // insert keeps it in the list.
        if (i == n) ++n;  // keep the text already carried beyond the last line
        list.insert(list.begin() + static_cast<long>(i), std::string());
        ++n;
        if (n > kMaxEntryLines) {
          list.erase(list.begin() + kMaxEntryLines, list.end());
          n = kMaxEntryLines;
        }
        next.clear();
      }
      std::string& cut = line(i);
      if (p > 1 && cut[p - 1] == ' ') ++p;
      if (!*keeps) p = 0;
      std::string prefix = cut.substr(0, p > 0 ? p - 1 : 0);
      std::string separator = next.empty() ? "" : " ";
      std::string carry;
      // prefix.size() is 0 when the prefix is not passed on, matching the prefix_length > 0 test
      // of the faster version.
      if (b < t || b <= prefix.size()) {
        carry = cut.substr(w - 1);
        cut = cut.substr(0, w - 1) + "-";
      } else {
        carry = cut.substr(b);
        cut = cut.substr(0, b - 1);
      }
      size_t from = p > 0 ? p - 1 : 0;
      // from equals prefix.size(), so the next line's own prefix of that length gives way to the
      // cut line's prefix and the carry.
      line(i + 1) = prefix + carry + separator + (from < next.size() ? next.substr(from) : "");
      changed = true;
    }
    // A cut of the last line left its carry in line n + 1, which now joins the list.
    if (changed && i == n) ++n;
  }
  list.resize(n);
  return list;
}

TEST(RewrapTest, AgreesWithThePlainWayOnRandomLists) {
  std::mt19937 random(4711);
  const char alphabet[] = {' ', ' ', '>', '>', 'a', 'b'};
  for (int round = 0; round < 2000; ++round) {
    // Widths 3 to 20; blanks and ">" each make a third of the characters, so quote prefixes,
    // indents and blank cuts are common.
    int width = 3 + static_cast<int>(random() % 18);
    Lines lines(1 + random() % 6);
    for (std::string& l : lines) {
      size_t length = random() % 45;
      for (size_t k = 0; k < length; ++k) l += alphabet[random() % sizeof alphabet];
    }
    std::optional<Lines> expected = reference_rewrap(lines, width);
    if (!expected) continue;  // text that grows past what a small list holds
    Lines got = lines;
    rewrap(got, width);
    ASSERT_EQ(got, *expected) << "round " << round << " width " << width;
  }
}

TEST(RewrapTest, HostileListsFinishQuickly) {
  // A long quote prefix over thousands of one-letter words in every line,
  // and one line of a million bytes.
  std::string hostile = std::string(3000, '>') + repeat(" x", 5000);
  // A 3000-character run of ">" makes a quote prefix far past width 74, so it is not passed on,
  // and every line carries 5000 one-letter words.
  Lines many(150, hostile);
  // Once the one-letter words are carried off, each hyphenation of the million-character word
  // moves nearly all of it to the next line, which the work budget cuts short.
  Lines one = {std::string(1 << 20, 'a') + repeat(" b", 1000), ""};
  for (Lines* lines : {&many, &one}) {
    auto start = std::chrono::steady_clock::now();
    rewrap(*lines, 74);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_LE(lines->size(), kMaxEntryLines);
  }
}

}  // namespace
}  // namespace kobrix
