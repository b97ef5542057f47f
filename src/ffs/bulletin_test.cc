/*
 * Checks each bulletin kind byte for byte against texts assembled here from literal escapes and
 * code page 437 bytes, for 1, 4 and 60 entries. A second test pins one row, the box line widths
 * and the cutting of long fields with plain literals. A third checks the four file names derived
 * from five bulletin names.
 */
#include "ffs/bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kobrix {
namespace {

// The expected files are put together here from the layout's own pieces,
// written out as literal code page 437 bytes.
const std::string E = "\x1b[";
// These match the colour escapes of the bulletin code, spelled out independently so a changed
// escape there fails the comparison.
const std::string kBlue = E + "1;34;40m", kReset = E + "0;37;40m", kGreen = E + "1;32;40m",
                  kCyanOnBlue = E + "1;36;44m", kYellow = E + "1;33;40m", kMagenta = E + "1;35;40m";

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// resize() both pads short text with spaces and cuts long text, so it mirrors the fixed-width
// cells for either length.
std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
std::string lines(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& line : list) out += line + "\r\n";
  return out;
}

const std::string kTitle =
    "The following files will be moved OFFLINE in the number of days specified!";
// The top line has no joints, so its 77 heavy bytes are three 25-byte columns plus the two joint
// positions; with its corners that makes 79.
const std::string kTop = "\xC9" + rep("\xCD", 77) + "\xBB";
const std::string kDivider =
    "\xC7" + rep("\xC4", 25) + "\xC2" + rep("\xC4", 25) + "\xC2" + rep("\xC4", 25) + "\xB6";
const std::string kBottom =
    "\xC8" + rep("\xCD", 25) + "\xCF" + rep("\xCD", 25) + "\xCF" + rep("\xCD", 25) + "\xBC";

struct Expected {
  std::string plain, box, ansi, rip;
};

Expected expected_files(const std::vector<BulletinEntry>& entries) {
  std::vector<std::string> plain_rows, box_rows, ansi_rows;
  // Rows of three as in the bulletin code; an index past the end gives an empty name and days,
  // padded to a blank 23-byte cell.
  for (size_t r = 0; r < entries.size(); r += 3) {
    std::string plain, box = "\xBA", ansi = kBlue + "\xBA";
    for (size_t k = r; k < r + 3; ++k) {
      std::string name = k < entries.size() ? entries[k].name : "";
      std::string days = k < entries.size() ? entries[k].days_left : "";
      plain += "   " + pad(name, 17) + pad(days, 6);
      box += std::string(k == r ? "" : "\xB3") + "  " + pad(name, 17) + pad(days, 6);
      ansi +=
          (k == r ? "" : kBlue + "\xB3") + "  " + kYellow + pad(name, 17) + kMagenta + pad(days, 6);
    }
    plain_rows.push_back(plain);
    box_rows.push_back(box + "\xBA");
    ansi_rows.push_back(ansi + kBlue + "\xBA");
  }
  const std::string dashes(78, '-');
  Expected e;
  e.plain = lines({"", dashes, "  " + kTitle, dashes});
  e.plain += lines(plain_rows) + lines({dashes, "{PB", ""});
  e.box = lines({"", kTop, "\xBA " + kTitle + "  \xBA", kDivider});
  e.box += lines(box_rows) + lines({kBottom, "{PB", ""});
  // The ANSI block is shared: the ANSI file puts a CR LF before it, and the RIP file puts its
  // graphics header before it.
  std::string block = lines({kBlue + kTop + kReset,
                             kBlue + "\xBA " + kGreen + "The following files will be moved " +
                                 kCyanOnBlue + "OFFLINE" + kGreen +
                                 " in the number of days specified!  " + kBlue + "\xBA" + kReset,
                             kBlue + kDivider + kReset});
  block += lines(ansi_rows) + lines({kBlue + kBottom + kReset, "{PB", ""});
  e.ansi = "\r\n" + block;
  e.rip = lines({
              "{SO{NS",
              "\x0C",
              "!|1K|*|w0010271610|W00|=00000001|S0107|B0000HR19|c00|L0000001A|L0000HP00|c0F",
              "!|L0019HP19|LHQ00HQ19|R0705HI14|c08|LHG040504|L05050513|L0813HH13|LHG06HG12",
              "!|Y01000200|@0C0A{BN|c0B|@0B09{BN|w0007270V10|1C0000HR1B0|w0007271010|B008FHR9P",
              "!|c0F|R008FHR9P|c00|L008F009P|L008FHP8F|c0F|R078LHK9J|c08|L058K059H|L058KHI8K",
              "!|L089IHI9I|LHI8MHI9H|1I0G8S00110IC1.ICN|1I508S00110BLANKBUT.ICN|1P788S000",
              "!|1P9G8S000|1PBO8S000|1PDW8S000|c0B|Y00000100|@188WENTER|@568YY|@7E8YN|@9M8YA",
              "!|@BU8YC|@E28YJ|1M000G8S3A961000000^M|1M01508S5K981000000Y^M",
              "!|1M02788S7S981000000N^M|1M039G8SA0981000000A^M|1M04BO8SC8981000000C^M",
              "!|1M05DW8SEG981000000J^M|#|#|#",
              "{SN{CS",
              "",
          }) +
          block;
  return e;
}

std::vector<BulletinEntry> make_entries(int n) {
  std::vector<BulletinEntry> entries;
  for (int i = 1; i <= n; ++i) {
    // Names are padded to the 12-character name field. Days alternate " 5" for odd i and "-12" for
    // even i, so both widths of days text appear.
    entries.push_back({pad("FILE" + std::to_string(i) + ".ZIP", 12), i % 2 ? " 5" : "-12"});
  }
  return entries;
}

class BulletinTextTest : public testing::TestWithParam<int> {};

TEST_P(BulletinTextTest, AllFourKindsByteForByte) {
  const auto entries = make_entries(GetParam());
  const Expected e = expected_files(entries);
  EXPECT_EQ(bulletin_text(kBulletinPlain, entries), e.plain);
  EXPECT_EQ(bulletin_text(kBulletinBox, entries), e.box);
  EXPECT_EQ(bulletin_text(kBulletinAnsi, entries), e.ansi);
  EXPECT_EQ(bulletin_text(kBulletinRip, entries), e.rip);
}

// One entry fills a row with blanks, 4 leaves a second row with a single entry, and 60 is
// kMaxBulletinEntries, exactly 20 full rows.
INSTANTIATE_TEST_SUITE_P(Entries, BulletinTextTest, testing::Values(1, 4, 60));

// The cells and frame pinned down as literal bytes, independent of the
// builder above: one entry, then two blank cells.
TEST(BulletinTextTest, OneEntryRowLiterally) {
  const std::vector<BulletinEntry> one = {{"FOO.ZIP     ", " 5"}};
  // A blank cell is 17 name bytes plus 6 days bytes.
  const std::string blank_cell = "                       ";  // 23
  const std::string plain = bulletin_text(kBulletinPlain, one);
  EXPECT_NE(
      plain.find("\r\n   FOO.ZIP           5       " + blank_cell + "   " + blank_cell + "\r\n"),
      std::string::npos);
  const std::string box = bulletin_text(kBulletinBox, one);
  EXPECT_NE(box.find("\r\n\xBA  FOO.ZIP           5    \xB3  " + blank_cell + "\xB3  " +
                     blank_cell + "\xBA\r\n"),
            std::string::npos);
  // Four lines above the row; every box line is 79 bytes.
  size_t start = 0;
  int count = 0;
  // Counts the CR LF-ended lines. For one entry the box has eight: empty, top, title, divider, the
  // row, bottom, the page-break line and a final empty line.
  for (size_t end; (end = box.find("\r\n", start)) != std::string::npos; start = end + 2, ++count) {
    const size_t length = end - start;
    if (count >= 1 && count <= 5) {
      EXPECT_EQ(length, 79u) << "line " << count + 1;
    }
  }
  EXPECT_EQ(count, 8);
  // A long name and days text are cut to their columns.
  const std::string cut = bulletin_text(kBulletinPlain, {{"ABCDEFGHIJKLMNOPQRS", "1234567"}});
  // The 19-byte name keeps its first 17 bytes and the 7-byte days keeps 6, so the two run together
  // with no space.
  EXPECT_NE(cut.find("   ABCDEFGHIJKLMNOPQ123456   "), std::string::npos);
}

// The cases cover an extension, no extension, a base longer than 7 cut to OFFLINE, a name without
// a directory, and a drive with no backslash.
TEST(BulletinFileNamesTest, FourNamesFromTheBulletinName) {
  struct Case {
    const char* bulletin;
    std::array<std::string, 4> names;
  } cases[] = {
      {"C:\\BBS\\BULLET5.TXT",
       {"C:\\BBS\\BULLET5.TXT", "C:\\BBS\\BULLET5G.TXT", "C:\\BBS\\BULLET5C.TXT",
        "C:\\BBS\\BULLET5R.TXT"}},
      {"C:\\BBS\\OFFLINE",
       {"C:\\BBS\\OFFLINE", "C:\\BBS\\OFFLINEG", "C:\\BBS\\OFFLINEC", "C:\\BBS\\OFFLINER"}},
      {"C:\\BBS\\OFFLINEB.BUL",
       {"C:\\BBS\\OFFLINE.BUL", "C:\\BBS\\OFFLINEG.BUL", "C:\\BBS\\OFFLINEC.BUL",
        "C:\\BBS\\OFFLINER.BUL"}},
      {"offline.txt", {"OFFLINE.TXT", "OFFLINEG.TXT", "OFFLINEC.TXT", "OFFLINER.TXT"}},
      {"D:OFF", {"D:OFF", "D:OFFG", "D:OFFC", "D:OFFR"}},
  };
  for (const Case& c : cases) EXPECT_EQ(bulletin_file_names(c.bulletin), c.names) << c.bulletin;
}

}  // namespace
}  // namespace kobrix
