/*
 * Checks archive_listing_path, archive_format_of and member_matches_pattern on fixed cases. It
 * checks the header walk through list_archive_members over built, damaged, random and fixture
 * archives. Through a host file system, it checks opening by path and the one-listing rule.
 */
#include "archive/archive_listing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host_file_system.h"
#include "testing/archive_encoders.h"
#include "testing/archive_member_names.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

using Names = std::vector<std::string>;

TEST(ArchiveListingTest, FormatAndNameFollowTheArchiveName) {
  struct Case {
    const char* path;
    const char* opened;
    ArchiveFormat format;
  };
  // ZI has no dot, so it becomes ZI.ARC, which ends in ARC, not ZI; OLD.ZOO stays ARC-style
  // because archive_format_of alone never picks a further format.
  const Case cases[] = {
      {"C:\\FILES\\OLD", "C:\\FILES\\OLD.ARC", ArchiveFormat::kArcStyle},
      {"C:\\FILES\\NEW.ZIP", "C:\\FILES\\NEW.ZIP", ArchiveFormat::kZip},
      {"new.zip", "new.zip", ArchiveFormat::kZip},
      {"OLD.PAK", "OLD.PAK", ArchiveFormat::kArcStyle},
      {"OLD.ZOO", "OLD.ZOO", ArchiveFormat::kArcStyle},
      {"ODD.ZIX", "ODD.ZIX", ArchiveFormat::kZip},
      {"ZI", "ZI.ARC", ArchiveFormat::kArcStyle},
  };
  for (const Case& c : cases) {
    std::string opened = archive_listing_path(c.path);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(archive_format_of(opened), c.format) << c.path;
  }
}

TEST(ArchiveListingTest, PatternsMatchByNameAndExtensionPositions) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // Worked cases: ?BC fails on ABC.TXT because the pattern's empty extension must meet an empty
  // one, and *. matches only a name without extension.
  const Case cases[] = {
      {"FILE_ID.DIZ", "*.*", true},
      {"DOCS/FILE_ID.DIZ", "*.*", true},
      {"README", "*.*", true},
      {"file_id.diz", "FILE_ID.DIZ", true},
      {"FILE_ID.DIZ", "FILE_ID.DI?", true},
      {"FILE_ID.DI", "FILE_ID.DI?", false},
      {"README", "*.", true},
      {"README.TXT", "*.", false},
      {"ABC.TXT", "A*.T*", true},
      {"XBC.TXT", "A*.T*", false},
      {"ABC.TXT", "?BC", false},
      {"LONGNAME1.TXT", "LONGNAME.TXT", true},  // only 8 name positions count
      {"AB.TXT", "ABC.TXT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(member_matches_pattern(c.name, c.pattern), c.matches)
        << c.name << " against " << c.pattern;
  }
}

TEST(ArchiveListingTest, ZipMembersAreListedByTheirStoredNames) {
  std::string zip = test::zip_archive({{"FILE_ID.DIZ", 0, "a", "a"},
                                       {"DOCS/FILE_ID.DIZ", 0, "bb", "bb"},
                                       {"readme.txt", 8, test::zip_deflate("ccc"), "ccc"}});
  // The same bytes walked as ARC-style give nothing, as the first header fails the ARC checks.
  EXPECT_EQ(list_archive_members(zip, ArchiveFormat::kZip, "*.*"),
            (Names{"FILE_ID.DIZ", "DOCS/FILE_ID.DIZ", "readme.txt"}));
  EXPECT_EQ(list_archive_members(zip, ArchiveFormat::kArcStyle, "*.*"), Names{});
}

TEST(ArchiveListingTest, ArcMembersAreListedUpToTheEndMarker) {
  // OLD.TXT uses method 1 and so the 25-byte header, which the walk must step past to reach
  // FILE_ID.DIZ; AFTER.END behind the end marker is not listed.
  std::string arc = test::arc_member("OLD.TXT", 1, "short header", "short header") +
                    test::arc_member("FILE_ID.DIZ", 2, "desc", "desc") + test::arc_end() +
                    test::arc_member("AFTER.END", 2, "x", "x");
  EXPECT_EQ(list_archive_members(arc, ArchiveFormat::kArcStyle, "*.*"),
            (Names{"OLD.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(list_archive_members(arc, ArchiveFormat::kZip, "*.*"), Names{});
}

TEST(ArchiveListingTest, TheWalkEndsAtTheFirstBadOrUnmatchedHeader) {
  // Without a central directory a ZIP is walked by its local headers.
  std::string text = "Sizes follow the data";
  std::string streamed =
      test::zip_archive({{"FIRST.TXT", 0, text, text, 8}, {"SECOND.TXT", 0, text, text, 8}}, false);
  // Offset 18 is the local header's compressed-size field; with zero there, the next header is
  // sought inside FIRST.TXT's data.
  streamed.replace(18, 4, std::string(4, '\0'));  // compressed size kept after the data
  std::string huge =
      test::zip_archive({{"FIRST.TXT", 0, "a", "a"}, {"SECOND.TXT", 0, "b", "b"}}, false);
  // All ones in the size put the second header past the file's end, so its read fails.
  huge.replace(18, 4, "\xFF\xFF\xFF\xFF");
  std::string arc_huge = test::arc_member("FIRST.TXT", 2, "a", "a") + test::arc_end();
  // Offset 15 is the ARC packed size; 0x7FFFFFFF sends the next header read beyond the file.
  arc_huge.replace(15, 4, "\xFF\xFF\xFF\x7F");
  std::string method_26 =
      test::arc_member("FIRST.TXT", 2, "a", "a") + test::arc_member("SECOND.TXT", 26, "b", "b");
  std::string bad_first_byte =
      test::arc_member("FIRST.TXT", 2, "a", "a") + test::arc_member(" SECOND", 2, "b", "b");
  std::string cut = test::arc_member("FIRST.TXT", 2, "a", "a") +
                    test::arc_member("SECOND.TXT", 2, "b", "b").substr(0, 27);
  struct Case {
    const char* label;
    std::string bytes;
    ArchiveFormat format;
    const char* pattern;
    Names names;
  };
  // In the pattern cases, B.DOC ends the walk, so C.TXT is never listed, from the central
  // directory or from local headers alike.
  const Case cases[] = {
      {"zero sizes in the local header", streamed, ArchiveFormat::kZip, "*.*", {"FIRST.TXT"}},
      {"size beyond the end", huge, ArchiveFormat::kZip, "*.*", {"FIRST.TXT"}},
      {"arc size beyond the end", arc_huge, ArchiveFormat::kArcStyle, "*.*", {"FIRST.TXT"}},
      {"method 26", method_26, ArchiveFormat::kArcStyle, "*.*", {"FIRST.TXT"}},
      {"name begins with a blank", bad_first_byte, ArchiveFormat::kArcStyle, "*.*", {"FIRST.TXT"}},
      {"header cut short", cut, ArchiveFormat::kArcStyle, "*.*", {"FIRST.TXT"}},
      {"pattern",
       test::zip_archive({{"A.TXT", 0, "", ""}, {"B.DOC", 0, "", ""}, {"C.TXT", 0, "", ""}}),
       ArchiveFormat::kZip,
       "*.TXT",
       {"A.TXT"}},
      {"pattern, local headers",
       test::zip_archive({{"A.TXT", 0, "", ""}, {"B.DOC", 0, "", ""}, {"C.TXT", 0, "", ""}}, false),
       ArchiveFormat::kZip,
       "*.TXT",
       {"A.TXT"}},
      {"empty file", "", ArchiveFormat::kZip, "*.*", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_archive_members(c.bytes, c.format, c.pattern), c.names) << c.label;
  }
}

TEST(ArchiveListingTest, AnyBytesEndTheWalkWithoutOverreading) {
  // A fixed-seed linear congruential generator makes the runs repeatable.
  uint32_t state = 3;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(1 + round % 97, '\0');
    for (char& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = static_cast<char>(state >> 24);
    }
    // Odd rounds start with the ARC marker 0x1A, even ones with a ZIP local header signature when
    // there is room.
    bytes[0] = round % 2 ? '\x1A' : 'P';
    if (bytes.size() > 4 && round % 2 == 0) bytes.replace(1, 3, "K\3\4");
    for (ArchiveFormat format : {ArchiveFormat::kZip, ArchiveFormat::kArcStyle}) {
      // The bound allows one name per 25 bytes, the shortest ARC header, plus one.
      EXPECT_LE(list_archive_members(bytes, format, "*.*").size(), bytes.size() / 25 + 1);
    }
  }
}

// Archives made by arc and Info-ZIP zip (tests/fixtures/archives), members of
// every method they write, walked header by header (ZIP: by the central
// directory).
TEST(ArchiveListingTest, ListsArchivesMadeByArcAndZip) {
  struct Case {
    const char* file;
    ArchiveFormat format;
    Names names;
  };
  const Case cases[] = {
      {"METHODS.ARC",
       ArchiveFormat::kArcStyle,
       {"MIXED.DAT", "RANDOM.BIN", "RUNS.DAT", "SKEW.TXT", "TEXT.TXT"}},
      {"SQUASHED.ARC", ArchiveFormat::kArcStyle, {"MIXED.DAT", "TEXT.TXT"}},
      {"METHODS.ZIP",
       ArchiveFormat::kZip,
       {"RANDOM.BIN", "RUNS.DAT", "SKEW.TXT", "TEXT.TXT", "MIXED.DAT"}},
      // ZIP64 sizes, and sizes that only the central directory holds.
      {"ZIP64.ZIP", ArchiveFormat::kZip, {"TEXT.TXT", "RANDOM.BIN"}},
      {"STREAMED.ZIP", ArchiveFormat::kZip, {"TEXT.TXT", "RANDOM.BIN"}},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::string(KOBRIX_SOURCE_DIR "/tests/fixtures/archives/") + c.file,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(list_archive_members(bytes.str(), c.format, "*.*"), c.names) << c.file;
  }
}

class ArchiveListingFileTest : public testing::Test {
 protected:
  // Drive C maps to the temporary directory, so C:\FILES paths reach files written under FILES.
  ArchiveListingFileTest() : fs_({{'C', dir_.path()}}) { dir_.mkdir("FILES"); }
  TempDirectory dir_;
  HostFileSystem fs_;
};

TEST_F(ArchiveListingFileTest, OpensThroughTheFileSystem) {
  dir_.write("FILES/OLD.ARC", test::arc_member("FILE_ID.DIZ", 2, "d", "d") +
                                  test::arc_member("PROG.EXE", 2, "p", "p") + test::arc_end());
  // ARC bytes under a ZIP name are walked as ZIP and fail at once.
  dir_.write("FILES/FAKE.ZIP", test::arc_member("FILE_ID.DIZ", 2, "d", "d"));
  ArchiveListing listing(fs_);
  // OLD has no dot, so it is opened as OLD.ARC.
  ASSERT_EQ(listing.open("C:\\FILES\\OLD", "*.*"), kOk);
  EXPECT_EQ(listing.member_name(), "FILE_ID.DIZ");
  // The refused second open leaves the first walk untouched, as next still gives PROG.EXE.
  EXPECT_NE(listing.open("C:\\FILES\\OLD.ARC", "*.*"), kOk);  // one listing at a time
  ASSERT_EQ(listing.next(), kOk);
  EXPECT_EQ(listing.member_name(), "PROG.EXE");
  EXPECT_NE(listing.next(), kOk);
  EXPECT_NE(listing.next(), kOk);
  listing.close();
  listing.close();

  EXPECT_NE(listing.open("C:\\FILES\\FAKE.ZIP", "*.*"), kOk);  // an ARC archive named .ZIP
  // A failed first read still leaves the listing open, so it must be closed before the next open.
  EXPECT_TRUE(listing.is_open());
  listing.close();
  EXPECT_NE(listing.open("C:\\FILES\\MISSING.ZIP", "*.*"), kOk);
  listing.close();
  EXPECT_NE(listing.open("C:\\FILES\\*.ARC", "*.*"), kOk);
  listing.close();
}

TEST_F(ArchiveListingFileTest, FurtherFormatsAreListedByTheirExtension) {
  auto fixture = [](const std::string& file) {
    std::ifstream in(std::string(KOBRIX_SOURCE_DIR "/tests/fixtures/formats/") + file,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  struct Case {
    const char* fixture;
    const char* name;
    const char* second;
  } cases[] = {
      {"LH5L1.LZH", "A.LZH", "TEXT.TXT"}, {"LH6L2.LZH", "B.lha", "TEXT.TXT"},
      {"M3.ARJ", "C.ARJ", "MIXED.DAT"},   {"STORED5.RAR", "D.RAR", "TEXT.TXT"},
      {"LZW.ZOO", "E.ZOO", "MIXED.DAT"},  {"LZMA2.7Z", "F.7Z", "TEXT.TXT"},
  };
  // Each fixture is written under a name whose extension picks its format, including lower-case
  // lha, and is listed through the file system.
  for (const Case& c : cases) {
    dir_.write(std::string("FILES/") + c.name, fixture(c.fixture));
    ArchiveListing listing(fs_);
    ASSERT_EQ(listing.open(std::string("C:\\FILES\\") + c.name, "*.*"), kOk) << c.name;
    EXPECT_EQ(listing.member_name(), "FILE_ID.DIZ");
    ASSERT_EQ(listing.next(), kOk);
    EXPECT_EQ(listing.member_name(), c.second);
    EXPECT_NE(listing.next(), kOk);
    listing.close();
    // The pattern ends the walk as for the other formats.
    ASSERT_EQ(listing.open(std::string("C:\\FILES\\") + c.name, "*.DIZ"), kOk);
    EXPECT_NE(listing.next(), kOk);
    listing.close();
  }
  // A ZIP under another format's name is no such archive.
  dir_.write("FILES/ZIP.ARJ", fixture("DIZ.ZIP"));
  ArchiveListing listing(fs_);
  // ZIP bytes named .ARJ are handed to the ARJ reader, which finds no member, so open fails.
  EXPECT_NE(listing.open("C:\\FILES\\ZIP.ARJ", "*.*"), kOk);
}

}  // namespace
}  // namespace kobrix
