/*
 * Tests extraction of ZIP members. Old DOS archives kept outside the repository are decoded and
 * checked for their lengths, for discovery without a central directory, and for randomly damaged
 * copies that fail without leaving contents. Generated text packed by the test encoders into small
 * archives must come back byte for byte. The remaining tests check each refusal status and
 * hand-built headers that must never extract.
 */
#include "archive/zip_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/archive_encoders.h"
#include "testing/memory_file.h"

namespace kobrix {
namespace {

using test::ZipTestMember;

// Archives written by the early DOS zip programs (shrunk, reduced, imploded)
// are not part of the repository; they sit in a fixtures/zip-legacy folder of
// a directory beside the checkout (or beside its parent, for a worktree).
std::string legacy_fixture(const std::string& file) {
  namespace fs = std::filesystem;
  // KOBRIX_SOURCE_DIR is the checkout; every directory beside it, or beside its parent, is tried
  // in turn.
  fs::path source(KOBRIX_SOURCE_DIR);
  for (const fs::path& base : {source.parent_path(), source.parent_path().parent_path()}) {
    // The error code keeps directory_iterator from throwing when a base cannot be listed; the loop
    // then simply sees no entries.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
      std::ifstream in(entry.path() / "fixtures" / "zip-legacy" / file, std::ios::binary);
      if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
      }
    }
  }
  // An empty result is how callers learn that the fixtures are missing, so they skip.
  return "";
}

ExtractStatus extract(const std::string& archive, std::string_view name, ExtractedMember& member) {
  // Wrapping the bytes in a MemoryFile lets each test run extract_zip_member on an archive held in
  // a string.
  MemoryFile file(archive);
  return extract_zip_member(file, name, member);
}

// One legacy member: the fixture file, the member name to look up, and its decoded length.
struct LegacyCase {
  const char* file;
  const char* member;
  uint32_t size;
};

const LegacyCase kLegacyCases[] = {
    {"shrink.zip", "FIRST.TXT", 1092},
    {"reduce.zip", "first.txt", 1092},                    // factor 4
    {"implode.zip", "first.txt", 1092},                   // 8 KiB window, literal tree
    {"test_read_format_zip_implode.zip", "I.BIN", 2048},  // 4 KiB window, no literal tree
    {"test_compat_zip_implode_realloc.zip", "VALIDATE.TXT", 2904},
    {"test_compat_zip_implode_realloc.zip", "VALIDATE.C", 7513},
    {"test_compat_zip_implode_realloc.zip", "MAKEFILE", 603},
    {"test_compat_zip_implode.zip", "EDIT.ZIP", 23303},
    {"test_compat_zip_implode.zip", "4MAP.DOC", 16100},
    {"test_compat_zip_implode.zip", "4MAP.EXE", 2752},
    {"test_compat_zip_implode.zip", "PUTMAP.EXE", 18551},
    {"test_compat_zip_implode.zip", "MAPDEF", 2028},
};

class LegacyZipTest : public testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyZipTest, DecodesToTheStoredCrc) {
  std::string archive = legacy_fixture(GetParam().file);
  if (archive.empty()) GTEST_SKIP() << "legacy zip fixtures not found";
  ExtractedMember member;
  ASSERT_EQ(extract(archive, GetParam().member, member), ExtractStatus::kExtracted);
  EXPECT_EQ(member.contents.size(), GetParam().size);
}

TEST_P(LegacyZipTest, IsFoundByItsLocalHeadersWithoutTheCentralDirectory) {
  std::string archive = legacy_fixture(GetParam().file);
  if (archive.empty()) GTEST_SKIP() << "legacy zip fixtures not found";
  // rfind finds the last central directory header; cutting there drops that entry and everything
  // after it, and the member must still be found by the local-header walk.
  archive.resize(archive.rfind(std::string("PK\1\2", 4)));  // cut inside the directory
  ExtractedMember member;
  EXPECT_EQ(extract(archive, GetParam().member, member), ExtractStatus::kExtracted);
}

TEST_P(LegacyZipTest, DamagedCopiesNeverPassAndNeverCrash) {
  std::string archive = legacy_fixture(GetParam().file);
  if (archive.empty()) GTEST_SKIP() << "legacy zip fixtures not found";
  // A fixed seed makes the 60 damaged copies the same on every run.
  uint32_t state = 1;
  for (int round = 0; round < 60; ++round) {
    std::string damaged = archive;
    // A linear congruential step; the higher bits of state choose the byte to change and the value
    // it is XORed with.
    state = state * 1103515245u + 12345u;
    size_t at = (state >> 8) % damaged.size();
    // The XOR value lies between 1 and 255, so the chosen byte always changes.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 + (state >> 24) % 255));
    // Rounds 0, 4, 8 and so on up to 56 also cut the copy at the changed byte, giving 15 truncated
    // copies in all.
    if (round % 4 == 0) damaged.resize(at);
    ExtractedMember member;
    ExtractStatus status = extract(damaged, GetParam().member, member);
    // A flipped byte in a name, date or unused field may leave the member intact.
    if (status == ExtractStatus::kExtracted) {
      EXPECT_EQ(member.contents.size(), GetParam().size);
    } else {
      // Whatever the failure status, no partial contents may be returned.
      EXPECT_TRUE(member.contents.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LegacyZipTest, testing::ValuesIn(kLegacyCases));

TEST(ZipExtractTest, TheThreeOldMethodsAgreeOnTheSameText) {
  // The three fixtures hold the same text under one name.
  std::string shrunk = legacy_fixture("shrink.zip"), reduced = legacy_fixture("reduce.zip"),
              imploded = legacy_fixture("implode.zip");
  // Only the shrink fixture is checked for presence before all three are used.
  if (shrunk.empty()) GTEST_SKIP() << "legacy zip fixtures not found";
  ExtractedMember a, b, c;
  // The names asked for differ in case from one another, yet each member must be found.
  ASSERT_EQ(extract(shrunk, "first.txt", a), ExtractStatus::kExtracted);
  ASSERT_EQ(extract(reduced, "FIRST.TXT", b), ExtractStatus::kExtracted);
  ASSERT_EQ(extract(imploded, "first.txt", c), ExtractStatus::kExtracted);
  EXPECT_EQ(a.contents, b.contents);
  EXPECT_EQ(a.contents, c.contents);
  // The returned name is the stored one, not the spelling the caller asked for.
  EXPECT_EQ(a.name, "FIRST.TXT");
}

// One round trip: the test name, the ZIP method number and the length of the sample text.
struct RoundTrip {
  const char* label;
  int method;
  size_t size;
};

const RoundTrip kRoundTrips[] = {
    {"stored_empty", 0, 0},
    {"stored", 0, 3000},
    {"deflated_empty", 8, 0},
    {"deflated", 8, 100000},
    {"shrunk_one_byte", 1, 1},
    {"shrunk", 1, 3000},
    {"shrunk_with_partial_clears", 1, 150000},
    {"reduced_1", 2, 3000},
    {"reduced_2", 3, 3000},
    {"reduced_3", 4, 3000},
    {"reduced_4", 5, 3000},
    {"reduced_empty", 5, 0},
};

class ZipRoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(ZipRoundTripTest, ExtractsWhatWasPacked) {
  const RoundTrip& c = GetParam();
  // The method number also seeds the sample text, so each method packs different text.
  std::string text = test::sample_text(c.size, static_cast<unsigned>(c.method));
  // Methods 2 to 5 are reduced with factor method - 1, the same mapping the extractor uses.
  std::string packed = c.method == 0   ? text
                       : c.method == 8 ? test::zip_deflate(text)
                       : c.method == 1 ? test::zip_shrink(text)
                                       : test::zip_reduce(text, c.method - 1);
  // Placing OTHER.TXT first means the wanted member is not the first one in the archive.
  std::string archive =
      test::zip_archive({{"OTHER.TXT", 0, "x", "x"}, {"FILE_ID.DIZ", c.method, packed, text}});
  ExtractedMember member;
  // The lowercase lookup checks that names match regardless of case.
  ASSERT_EQ(extract(archive, "file_id.diz", member), ExtractStatus::kExtracted);
  EXPECT_EQ(member.contents, text);
  EXPECT_EQ(member.name, "FILE_ID.DIZ");
}

std::string round_trip_name(const testing::TestParamInfo<RoundTrip>& trip) {
  return trip.param.label;
}

INSTANTIATE_TEST_SUITE_P(Methods, ZipRoundTripTest, testing::ValuesIn(kRoundTrips),
                         round_trip_name);

// One refusal case: a label for failure messages, the single member to pack, whether the archive
// gets a central directory, and the expected status.
struct Refusal {
  const char* label;
  ZipTestMember member;
  bool with_directory;
  ExtractStatus status;
};

TEST(ZipExtractTest, RefusesWhatItCannotExtractSafely) {
  std::string text = "Best BBS door of 1993\r\n";
  // One byte over kMaxMemberSize, so the member is refused as too large before any decoding.
  std::string big(kMaxMemberSize + 1, 'x');
  ZipTestMember bad_crc{"FILE_ID.DIZ", 0, text, text};
  // Changing the first packed byte of a stored member keeps its length right but makes its CRC
  // wrong.
  bad_crc.packed[0] = 'b';
  ZipTestMember short_data{"FILE_ID.DIZ", 8, test::zip_deflate(text), text};
  // Dropping the last byte of the deflate stream leaves it unfinished, which must be reported as
  // damage.
  short_data.packed.pop_back();
  // The stored data is one byte longer than the text the member is declared to hold.
  ZipTestMember wrong_size{"FILE_ID.DIZ", 0, text + "!", text};
  ZipTestMember descriptor{"FILE_ID.DIZ", 0, text, text, 8};
  // Methods 7, 9 and 12 lie outside those the extractor knows, and a fifth member field of 1 sets
  // the encrypted flag.
  const Refusal cases[] = {
      {"too large",
       {"FILE_ID.DIZ", 8, test::zip_deflate(big), big},
       true,
       ExtractStatus::kTooLarge},
      {"encrypted", {"FILE_ID.DIZ", 0, text, text, 1}, true, ExtractStatus::kEncrypted},
      {"tokenized", {"FILE_ID.DIZ", 7, text, text}, true, ExtractStatus::kUnknownMethod},
      {"deflate64", {"FILE_ID.DIZ", 9, text, text}, true, ExtractStatus::kUnknownMethod},
      {"bzip2", {"FILE_ID.DIZ", 12, text, text}, true, ExtractStatus::kUnknownMethod},
      {"bad crc", bad_crc, true, ExtractStatus::kBadCrc},
      {"cut deflate data", short_data, true, ExtractStatus::kDamaged},
      {"stored size mismatch", wrong_size, true, ExtractStatus::kDamaged},
      {"other name", {"FILE_ID.TXT", 0, text, text}, true, ExtractStatus::kNotFound},
      {"directory part", {"DOCS/FILE_ID.DIZ", 0, text, text}, true, ExtractStatus::kNotFound},
      {"other name, no directory", {"FILE_ID.TXT", 0, text, text}, false, ExtractStatus::kNotFound},
  };
  for (const Refusal& c : cases) {
    ExtractedMember member;
    // Every case looks up the same name, so "other name" and "directory part" show that neither a
    // different name nor the same name under a directory path matches.
    EXPECT_EQ(extract(test::zip_archive({c.member}, c.with_directory), "FILE_ID.DIZ", member),
              c.status)
        << c.label;
    // Even a refused member must leave the contents empty.
    EXPECT_TRUE(member.contents.empty()) << c.label;
  }
}

TEST(ZipExtractTest, SizesAfterTheDataNeedTheCentralDirectory) {
  std::string text = "Sizes follow the data\r\n";
  // The last field, 8, sets the data-descriptor flag on the member.
  std::string archive = test::zip_archive({{"FILE_ID.DIZ", 8, test::zip_deflate(text), text, 8}});
  // Zero the CRC and sizes of the local header, as a streaming writer leaves them.
  archive.replace(14, 12, std::string(12, '\0'));
  ExtractedMember member;
  // The central directory still holds the real sizes and CRC, so extraction succeeds.
  ASSERT_EQ(extract(archive, "FILE_ID.DIZ", member), ExtractStatus::kExtracted);
  EXPECT_EQ(member.contents, text);
  // Cutting at the first central directory header forces the local-header walk, which cannot size
  // a member whose local header holds only zeros.
  archive.resize(archive.find(std::string("PK\1\2", 4)));
  EXPECT_EQ(extract(archive, "FILE_ID.DIZ", member), ExtractStatus::kDamaged);
}

TEST(ZipExtractTest, CraftedHeadersEndInFailure) {
  // Inputs that are too short, header fields made of 0xFF bytes, or an end record after 30 zero
  // bytes; none may extract, whatever status it returns.
  const std::string cases[] = {
      "",
      "PK",
      std::string("PK\3\4", 4) + std::string(26, '\xFF'),
      std::string("PK\5\6", 4) + std::string(18, '\xFF'),
      std::string(30, '\0') + std::string("PK\5\6", 4) + std::string(8, '\0') +
          std::string("\x10\0\0\0\x02\0\0\0", 8) + std::string(2, '\0'),
  };
  for (const std::string& archive : cases) {
    ExtractedMember member;
    EXPECT_NE(extract(archive, "FILE_ID.DIZ", member), ExtractStatus::kExtracted);
  }
}

}  // namespace
}  // namespace kobrix
