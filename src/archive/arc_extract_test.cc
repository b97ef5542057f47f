/*
 * Round-trip and failure tests for extract_arc_member, driven by the test encoders in
 * archive_encoders.h and an in-memory File. One parameterized suite packs sample text with each of
 * methods 1 to 9 at several sizes and expects it back exactly. Other tests check that oversized,
 * unknown, corrupted, truncated and non-ARC input gives the expected status, and that random
 * damage never yields wrong contents.
 */
#include "archive/arc_extract.h"

#include <gtest/gtest.h>

#include "archive/crc16.h"
#include "testing/archive_encoders.h"
#include "testing/memory_file.h"

namespace kobrix {
namespace {

ExtractStatus extract(const std::string& archive, std::string_view name, ExtractedMember& member) {
  MemoryFile file(archive);
  return extract_arc_member(file, name, member);
}

// Methods 1 and 2 store the text as is; so does any other method number, such as the 10 and 11
// used below.
std::string packed_by(int method, const std::string& text) {
  switch (method) {
    case 3:
      return test::arc_pack_runs(text);
    case 4:
      return test::arc_squeeze(text);
    case 5:
    case 6:
    case 7:
      return test::arc_crunch_old(text, method);
    case 8:
      return test::arc_crunch(text);
    case 9:
      return test::arc_squash(text);
    default:
      return text;
  }
}

TEST(ArcExtractTest, CrcIsTheArcCrc16) {
  // The standard check string for the CRC-16 used by ARC.
  EXPECT_EQ(crc16("123456789"), 0xBB3D);
}

using RoundTrip = std::tuple<int, size_t>;  // method, size

class ArcRoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(ArcRoundTripTest, ExtractsWhatWasPacked) {
  auto [method, size] = GetParam();
  // The seed depends on method and size, so each case gets different sample text.
  std::string text = test::sample_text(size, static_cast<unsigned>(method * 31 + size));
  // A stored member comes first so the walk must skip one header, and the lookup below uses lower
  // case to test the case-insensitive match.
  std::string archive = test::arc_member("README", 2, "first", "first") +
                        test::arc_member("FILE_ID.DIZ", method, packed_by(method, text), text) +
                        test::arc_end();
  ExtractedMember member;
  ASSERT_EQ(extract(archive, "file_id.diz", member), ExtractStatus::kExtracted);
  EXPECT_EQ(member.contents, text);
  EXPECT_EQ(member.name, "FILE_ID.DIZ");
}

// Sizes: nothing, one byte, a description file, and enough to fill the
// string tables (clear codes, full tables) of the LZW methods.
INSTANTIATE_TEST_SUITE_P(Methods, ArcRoundTripTest,
                         testing::Combine(testing::Range(1, 10),
                                          testing::Values<size_t>(0, 1, 900, 300000)),
                         [](const testing::TestParamInfo<RoundTrip>& trip) {
                           // Names each case after its method and size, for example
                           // method_8_size_900.
                           return "method_" + std::to_string(std::get<0>(trip.param)) + "_size_" +
                                  std::to_string(std::get<1>(trip.param));
                         });

TEST(ArcExtractTest, RefusesWhatItCannotExtractSafely) {
  std::string text = "Best BBS door of 1993\r\n";
  std::string big(kMaxMemberSize + 1, 'x');
  std::string bad_crc = test::arc_member("FILE_ID.DIZ", 2, text, text);
  // Flipping one bit in header byte 23 must change nothing but the CRC check's outcome.
  bad_crc[23] = static_cast<char>(bad_crc[23] ^ 1);
  std::string long_data = test::arc_member("FILE_ID.DIZ", 2, text + "!", text);
  // The stored data is then one byte longer than the recorded size, so the length check must
  // report kDamaged.
  long_data[25] = static_cast<char>(text.size());  // original size says one byte less
  struct Case {
    const char* label;
    std::string archive;
    ExtractStatus status;
  };
  const Case cases[] = {
      {"too large", test::arc_member("FILE_ID.DIZ", 8, test::arc_crunch(big), big),
       ExtractStatus::kTooLarge},
      {"crushed", test::arc_member("FILE_ID.DIZ", 10, text, text), ExtractStatus::kUnknownMethod},
      {"distilled", test::arc_member("FILE_ID.DIZ", 11, text, text), ExtractStatus::kUnknownMethod},
      {"bad crc", bad_crc, ExtractStatus::kBadCrc},
      {"more data than its size", long_data, ExtractStatus::kDamaged},
      {"cut data", test::arc_member("FILE_ID.DIZ", 4, test::arc_squeeze(text), text).substr(0, 40),
       ExtractStatus::kDamaged},
      {"behind the end marker",
       test::arc_member("A", 2, "a", "a") + test::arc_end() +
           test::arc_member("FILE_ID.DIZ", 2, text, text),
       ExtractStatus::kNotFound},
      {"not an archive", "PK\3\4 not an ARC archive at all", ExtractStatus::kNotFound},
  };
  for (const Case& c : cases) {
    ExtractedMember member;
    EXPECT_EQ(extract(c.archive, "FILE_ID.DIZ", member), c.status) << c.label;
    // Every refusal must also leave the contents empty.
    EXPECT_TRUE(member.contents.empty()) << c.label;
  }
}

TEST(ArcExtractTest, DamagedCopiesNeverPassAndNeverCrash) {
  std::string text = test::sample_text(3000, 5);
  std::string archive;
  for (int method = 1; method <= 9; ++method) {
    archive +=
        test::arc_member("M" + std::to_string(method), method, packed_by(method, text), text);
  }
  archive += test::arc_end();
  uint32_t state = 7;
  for (int round = 0; round < 100; ++round) {
    std::string damaged = archive;
    // A fixed-seed linear congruential generator makes the 100 damaged copies the same on every
    // run.
    state = state * 1103515245u + 12345u;
    size_t at = (state >> 8) % damaged.size();
    // The XOR value is between 1 and 255, so the chosen byte always changes.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 + (state >> 24) % 255));
    // Every fifth round also cuts the archive at the damaged byte.
    if (round % 5 == 0) damaged.resize(at);
    for (int method = 1; method <= 9; ++method) {
      ExtractedMember member;
      // Damage may still leave a member intact, but whatever extracts must match the original
      // exactly.
      if (extract(damaged, "M" + std::to_string(method), member) == ExtractStatus::kExtracted) {
        EXPECT_EQ(member.contents, text);
      } else {
        EXPECT_TRUE(member.contents.empty());
      }
    }
  }
}

}  // namespace
}  // namespace kobrix
