/*
 * Checks name_search and NameTable against reference_search, a plain restatement of the search
 * that reads one name for each probe and for each scanned record. Tab records come from make_tab,
 * which rebuilds a tab from sorted names, or are written by hand to put bounds past the file or
 * below 1. Fixed cases pin the outcomes for small listings. Randomized rounds compare every
 * variant with the reference over duplicate names, re-sorted files, missing tabs and tabs that fit
 * another file. A further randomized test compares first_from with a direct scan at a width of 4.
 */
#include "fms/name_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace kobrix {
namespace {

// Slot k of a tab belongs to the character at index k - 1: '0' is slot 1, 'A' is slot 11 and 'Z'
// is slot 36.
constexpr std::string_view kSlotCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The tab record the tab file step makes from a name file's names.
std::string make_tab(const std::vector<std::string>& names) {
  // Index 0 stays unused, so slots[k] is tab slot k.
  int slots[37] = {};
  for (size_t i = 0; i < names.size(); ++i) {
    // Each slot gets the record number (from 1) of the first name that begins with its character;
    // names that begin with any other byte set no slot.
    size_t p = kSlotCharacters.find(names[i][0]);
    if (p != std::string_view::npos && slots[p + 1] == 0)
      slots[p + 1] = static_cast<int16_t>(i + 1);
  }
  // Slots before the first set slot read 1; with no names at all, every slot reads 1.
  for (int k = 1; k <= 36 && slots[k] == 0; ++k) slots[k] = 1;
  int carry = 0;
  // Going down from the top, an unset slot takes the value of the next set slot above it, or 1
  // when none above is set. In the tab example, with A at 1, C at 6 and X at 10, B reads 6, D to W
  // read 10, and Y and Z read 1.
  for (int k = 36; k >= 1; --k) {
    if (slots[k] == 0) slots[k] = carry == 0 ? 1 : carry;
    carry = slots[k];
  }
  std::string tab;
  // Each slot is stored as two bytes, low byte first, so the tab is 72 bytes long.
  for (int k = 1; k <= 36; ++k) {
    tab += static_cast<char>(slots[k] & 0xFF);
    tab += static_cast<char>((slots[k] >> 8) & 0xFF);
  }
  return tab;
}

NameTable table_of(const std::vector<std::string>& names) {
  NameTable::Builder t;
  for (const auto& n : names) t.add(n);
  return std::move(t).build();
}

// The search as records are read one by one: probes, then a scan.
uint32_t reference_search(const std::vector<std::string>& names, const std::string& line,
                          NameSearch variant, const std::string& tab) {
  // The key is the line's first 12 bytes padded with blanks. A record number outside 1..size reads
  // as the empty string, which sorts below any non-empty comparand.
  std::string key = fit(line.substr(0, 12), 12);
  auto rec = [&](int64_t n) {
    return n >= 1 && n <= int64_t(names.size()) ? fit(names[n - 1], 12) : std::string();
  };
  // A probe is tested for equality with the key but ordered against cmp: the trimmed key for
  // reindexing, the whole line otherwise.
  std::string cmp = variant == NameSearch::kReindexing ? trim(key) : line;
  double lo = 0, hi = double(names.size());
  size_t p = kSlotCharacters.find(key[0]);
  bool have_tab = tab.size() >= 72;
  // Slot k gives lo = slot - 1 and slot k + 1 gives hi. A slot below 1 leaves its bound at 0 or at
  // the file size, and 'Z' has no upper slot.
  if (have_tab && p != std::string::npos) {
    int k = int(p) + 1;
    if (tab_slot(tab, k) >= 1) lo = tab_slot(tab, k) - 1;
    if (k < 36 && tab_slot(tab, k + 1) >= 1) hi = tab_slot(tab, k + 1);
  }
  double mid = 1;
  // The binary phase needs hi >= 1, and the analysis also needs a tab of 72 bytes or more. When
  // the phase is skipped, mid keeps 1.
  if (hi >= 1 && (variant != NameSearch::kAnalysis || have_tab)) {
    for (;;) {
      // mid rounds the midpoint half up: lo 0 and hi 5 probe record 3. The bounds may cross (X in
      // the tab example gives lo 9, hi 1); then only mid 5 is probed before the break.
      mid = std::floor(hi / 2 + lo / 2 + 0.5);
      if (rec(int64_t(mid)) == key) return uint32_t(mid);
      if (hi - lo < 2) break;
      if (rec(int64_t(mid)) < cmp)
        lo = mid;
      else
        hi = mid;
    }
  }
  // Only the verification scans on from its last probe; the other variants scan from record 1.
  int64_t from = variant == NameSearch::kVerification ? int64_t(mid) : 1;
  for (int64_t r = std::max<int64_t>(from, 1); r <= int64_t(names.size()); ++r)
    if (rec(r) == key) return uint32_t(r);
  return 0;
}

// An FMS main line: the name padded to 13 columns and then the other fields, so the key is the
// name padded to 12.
std::string line_for(const std::string& name) {
  return fit(name, 13) + "     1234  01-02-95  A file";
}

TEST(NameSearchTest, FindsNamesOfTheTabExample) {
  // Names beginning with A (1-5), C (6-9) and X (10-12): the slots after X
  // read 1, so X names are found by the linear phase.
  std::vector<std::string> names = {"A1.ZIP", "A2.ZIP", "A3.ZIP", "A4.ZIP", "A5.ZIP", "C1.ZIP",
                                    "C2.ZIP", "C3.ZIP", "C4.ZIP", "X1.ZIP", "X2.ZIP", "X3.ZIP"};
  std::string tab = make_tab(names);
  NameTable t = table_of(names);
  // B1 and Z1 have no records, and x1 differs from X1 in case, so each variant returns 0 for them.
  struct Case {
    std::string name;
    uint32_t expected;
  } cases[] = {{"A1.ZIP", 1},  {"A5.ZIP", 5}, {"C3.ZIP", 8}, {"X1.ZIP", 10},
               {"X3.ZIP", 12}, {"B1.ZIP", 0}, {"Z1.ZIP", 0}, {"x1.ZIP", 0}};
  for (const auto& c : cases) {
    for (auto v : {NameSearch::kVerification, NameSearch::kReindexing, NameSearch::kAnalysis}) {
      EXPECT_EQ(name_search(t, line_for(c.name), v, tab), c.expected) << c.name;
    }
  }
}

TEST(NameSearchTest, LowerCaseAndOtherFirstCharactersSearchTheWholeFile) {
  std::vector<std::string> names = {"$DATA.ZIP", "ABC.ZIP", "_X.ARC", "abc.zip", "zeta.gif"};
  NameTable t = table_of(names);
  std::string tab = make_tab(names);
  // '$', '_' and lower-case first bytes have no slot, so the search runs with lo 0 and hi 5:
  // abc.zip probes record 3 (_X.ARC sorts below the line), then finds itself at record 4.
  EXPECT_EQ(name_search(t, line_for("abc.zip"), NameSearch::kVerification, tab), 4u);
  EXPECT_EQ(name_search(t, line_for("zeta.gif"), NameSearch::kReindexing, tab), 5u);
  EXPECT_EQ(name_search(t, line_for("$DATA.ZIP"), NameSearch::kAnalysis, tab), 1u);
  // Without a tab, the analysis skips the binary phase and scans from record 1.
  EXPECT_EQ(name_search(t, line_for("_X.ARC"), NameSearch::kAnalysis, ""), 3u);
}

TEST(NameSearchTest, PlaceholdersAddedAfterTheTabAreFound) {
  // The tab is made from the name file; the work file then gains
  // placeholders and is re-sorted, so its record numbers move.
  std::vector<std::string> name_file = {"B.ZIP", "D.ZIP", "F.ZIP", "H.ZIP"};
  std::string tab = make_tab(name_file);
  std::vector<std::string> work = {"A.ZIP", "A.ZIP", "B.ZIP", "C.ZIP",
                                   "D.ZIP", "D.ZIP", "F.ZIP", "H.ZIP"};
  // C.ZIP gets lo 1 (C takes D's slot, 2) and hi 2, probes record 2 (A.ZIP) and is found by the
  // reindexing scan at 4. H.ZIP gets lo 3 and hi 1, so only the analysis scan finds record 8.
  NameTable t = table_of(work);
  EXPECT_EQ(name_search(t, line_for("A.ZIP"), NameSearch::kReindexing, tab), 1u);
  EXPECT_EQ(name_search(t, line_for("C.ZIP"), NameSearch::kReindexing, tab), 4u);
  EXPECT_EQ(name_search(t, line_for("H.ZIP"), NameSearch::kAnalysis, tab), 8u);
}

TEST(NameSearchTest, NegativeSlotsGiveNoBound) {
  std::vector<std::string> names = {"A.ZIP", "B.ZIP", "C.ZIP"};
  NameTable t = table_of(names);
  std::string tab(72, '\xFF');  // every slot reads -1
  // With no bounds, lo is 0 and hi is 3: the verification probes record 2 (B.ZIP, below the line),
  // then record 3.
  for (auto v : {NameSearch::kVerification, NameSearch::kReindexing, NameSearch::kAnalysis}) {
    EXPECT_EQ(name_search(t, line_for("C.ZIP"), v, tab), 3u);
  }
}

TEST(NameSearchTest, BoundsBeyondTheFileAsRecordByRecord) {
  // The verification reads on from its last probe, which lies past the file.
  std::vector<std::string> names = {"A1.ZIP", "A2.ZIP", "A3.ZIP", "A4.ZIP", "A5.ZIP"};
  NameTable t = table_of(names);
  std::string tab(72, '\0');
  // Slots 1 to 11 (up to 'A') read 1 and the rest read 20, so A names get lo 0 and hi 20 in a file
  // of only 5 records.
  for (int k = 1; k <= 36; ++k) tab[2 * k - 2] = k <= 11 ? 1 : 20;
  for (auto v : {NameSearch::kVerification, NameSearch::kReindexing, NameSearch::kAnalysis}) {
    for (const auto& name : names) {
      EXPECT_EQ(name_search(t, line_for(name), v, tab),
                reference_search(names, line_for(name), v, tab))
          << name << " variant " << int(v);
    }
  }
  // Every probe lies past the file and reads empty, so lo climbs through probes 10, 15, 18 and 19
  // to 20, where hi - lo is 1. The verification then scans on from 20 and finds nothing.
  EXPECT_EQ(name_search(t, line_for("A5.ZIP"), NameSearch::kVerification, tab), 0u);
}

TEST(NameSearchTest, GivesTheSameRecordAsReadingRecordByRecord) {
  // The seed is fixed, so a failing round repeats on every run.
  std::mt19937 rng(7);
  // Blanks and bytes below and above them, so that a trimmed key compares
  // otherwise than the name; some keys have no line after them.
  const std::string alphabet = std::string("0AB9Zab_$ \x01\xFF\0", 13);
  for (int round = 0; round < 600; ++round) {
    std::vector<std::string> names;
    int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) {
      std::string name(1 + rng() % 3, ' ');
      for (char& c : name) c = alphabet[rng() % alphabet.size()];
      names.push_back(rng() % 2 ? name + ".ZIP" : name);
    }
    // Names are sorted as the search sees them, by their 12-byte padded form, before the tab is
    // made.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return fit(a, 12) < fit(b, 12); });
    std::string tab = make_tab(names);
    // Sometimes the file gains records after the tab was made.
    if (rng() % 3 == 0) {
      // Five copies of existing names are added after the tab is made; half the time the list is
      // then re-sorted by raw bytes, so the bounds may no longer fit the records.
      for (int i = 0; i < 5; ++i)
        names.push_back(names.empty() ? "A.ZIP" : names[rng() % names.size()]);
      if (rng() % 2) std::sort(names.begin(), names.end());
    }
    if (rng() % 5 == 0) tab.clear();
    if (rng() % 7 == 0) {  // a tab that fits another file
      tab.assign(72, '\0');
      for (int k = 1; k <= 36; ++k) {
        // Slots range from -1 to size + 2: no bound, bounds inside the file and bounds past it.
        int slot = int(rng() % (names.size() + 4)) - 1;
        tab[2 * k - 2] = char(slot & 0xFF);
        tab[2 * k - 1] = char((slot >> 8) & 0xFF);
      }
    }
    NameTable t = table_of(names);
    for (int q = 0; q < 20; ++q) {
      std::string name = names.empty() || rng() % 3 == 0
                             ? std::string(1, alphabet[rng() % alphabet.size()]) + ".ZIP"
                             : names[rng() % names.size()];
      // A quarter of the lines are the bare name, shorter than 12 bytes, so the whole-line
      // comparand is the unpadded name.
      std::string line = rng() % 4 == 0 ? name : line_for(name);
      for (auto v : {NameSearch::kVerification, NameSearch::kReindexing, NameSearch::kAnalysis}) {
        ASSERT_EQ(name_search(t, line, v, tab), reference_search(names, line, v, tab))
            << "round " << round << " name " << name << " variant " << int(v);
      }
    }
  }
}

// The first record from a number on with a name, against reading the names
// one by one: keys shorter than the width, longer, or with blanks at the end.
TEST(NameTableTest, FirstFromAsRecordByRecord) {
  std::mt19937 rng(11);
  const std::string alphabet = "AB ";
  for (int round = 0; round < 300; ++round) {
    // Names of up to 4 bytes and keys of up to 6 bytes, drawn from 'A', 'B' and blank: keys are
    // cut or padded to 4, so "A" and "A " match the same names.
    NameTable::Builder builder(4);
    std::vector<std::string> names;
    for (int i = int(rng() % 12); i > 0; --i) {
      std::string name(rng() % 5, 'A');
      for (char& c : name) c = alphabet[rng() % alphabet.size()];
      names.push_back(name);
      builder.add(name);
    }
    NameTable t = std::move(builder).build();
    for (int q = 0; q < 30; ++q) {
      std::string key(rng() % 7, 'A');
      for (char& c : key) c = alphabet[rng() % alphabet.size()];
      // from runs from -1 to size + 1; below 1 the scan starts at record 1, and past the end the
      // result is 0.
      int64_t from = int64_t(rng() % (names.size() + 3)) - 1;
      uint32_t want = 0;
      for (int64_t n = std::max<int64_t>(from, 1); n <= int64_t(names.size()) && want == 0; ++n) {
        if (fit(names[n - 1], 4) == fit(key, 4)) want = uint32_t(n);
      }
      ASSERT_EQ(t.first_from(key, from), want) << "round " << round << " key '" << key << "'";
    }
  }
}

}  // namespace
}  // namespace kobrix
