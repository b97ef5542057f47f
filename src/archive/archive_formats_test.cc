// The archives of tests/fixtures/formats (made by its make_fixtures.sh with
// the archivers of each format, in every method they offer), listed and
// extracted, whole and damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/arj_extract.h"
#include "archive/library_formats.h"
#include "archive/zip_extract.h"
#include "archive/zoo_extract.h"
#include "testing/memory_file.h"

namespace kobrix {
namespace {

// Reads a fixture whole; a file that cannot be opened yields an empty string, which is why the
// cases assert that their bytes are not empty.
std::string fixture(const std::string& path) {
  std::ifstream in(std::string(KOBRIX_SOURCE_DIR "/tests/fixtures/") + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using Extractor = ExtractStatus (*)(File&, std::string_view, ExtractedMember&);
using Lister = std::vector<std::string> (*)(File&);

// Each case pairs an archive file with the extractor and lister of its format, so the loops below
// can treat all formats alike.
struct FormatCase {
  const char* file;
  Extractor extract;
  Lister list;
  const char* other;  // the second member, a file of tests/fixtures/archives
};

// Every archive holds FILE_ID.DIZ first and `other` second, which the listing check expects in
// that order.
const FormatCase kCases[] = {
    {"LH0L0.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH0L1.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH0L2.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH5L0.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH5L1.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH5L2.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH6L0.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH6L1.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH6L2.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH7L0.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH7L1.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"LH7L2.LZH", extract_lzh_member, list_lzh_members, "TEXT.TXT"},
    {"M0.ARJ", extract_arj_member, list_arj_members, "MIXED.DAT"},
    {"M1.ARJ", extract_arj_member, list_arj_members, "MIXED.DAT"},
    {"M2.ARJ", extract_arj_member, list_arj_members, "MIXED.DAT"},
    {"M3.ARJ", extract_arj_member, list_arj_members, "MIXED.DAT"},
    {"M4.ARJ", extract_arj_member, list_arj_members, "MIXED.DAT"},
    {"COPY.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"LZMA.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"LZMA2.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"PPMD.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"BZIP2.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"DEFLATE.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"SOLID.7Z", extract_7z_member, list_7z_members, "TEXT.TXT"},
    {"STORED.RAR", extract_rar_member, list_rar_members, "TEXT.TXT"},
    {"STORED5.RAR", extract_rar_member, list_rar_members, "TEXT.TXT"},
    {"STORED.ZOO", extract_zoo_member, list_zoo_members, "TEXT.TXT"},
    {"LZW.ZOO", extract_zoo_member, list_zoo_members, "MIXED.DAT"},
    {"LH5.ZOO", extract_zoo_member, list_zoo_members, "TEXT.TXT"},
};

// Lists and extracts both members of every archive, comparing FILE_ID.DIZ against the stored ZIP's
// copy and the second member against its plain file.
TEST(ArchiveFormatsTest, EveryMethodGivesTheMembersOfTheStoredZip) {
  MemoryFile zip(fixture("formats/DIZ.ZIP"));
  ExtractedMember from_zip;
  ASSERT_EQ(extract_zip_member(zip, "FILE_ID.DIZ", from_zip), ExtractStatus::kExtracted);
  // The stored ZIP's FILE_ID.DIZ must equal the fixture file, so it can serve as the reference for
  // every other format.
  ASSERT_EQ(from_zip.contents, fixture("formats/FILE_ID.DIZ"));
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string bytes = fixture(std::string("formats/") + c.file);
    ASSERT_FALSE(bytes.empty());
    MemoryFile file(bytes);
    std::vector<std::string> names = c.list(file);
    EXPECT_EQ(names, (std::vector<std::string>{"FILE_ID.DIZ", c.other}));
    ExtractedMember member;
    // The lower-case request still finds the member, while member.name keeps the stored upper-case
    // name.
    ASSERT_EQ(c.extract(file, "file_id.diz", member), ExtractStatus::kExtracted);
    EXPECT_EQ(member.name, "FILE_ID.DIZ");
    EXPECT_EQ(member.contents, from_zip.contents);
    ASSERT_EQ(c.extract(file, c.other, member), ExtractStatus::kExtracted);
    EXPECT_EQ(member.contents, fixture(std::string("archives/") + c.other));
    EXPECT_EQ(c.extract(file, "README", member), ExtractStatus::kNotFound);
    // member still held the second member's bytes here, so an empty result shows that a failed
    // lookup clears the output.
    EXPECT_TRUE(member.contents.empty());
  }
}

// The encrypted fixtures must be reported as kEncrypted with no bytes, neither extracted nor
// reported as missing.
TEST(ArchiveFormatsTest, EncryptedMembersAreNotExtracted) {
  struct Case {
    const char* file;
    Extractor extract;
  } cases[] = {{"GARBLED.ARJ", extract_arj_member}, {"SECRET.7Z", extract_7z_member}};
  for (const Case& c : cases) {
    MemoryFile file(fixture(std::string("formats/") + c.file));
    ExtractedMember member;
    EXPECT_EQ(c.extract(file, "FILE_ID.DIZ", member), ExtractStatus::kEncrypted) << c.file;
    EXPECT_TRUE(member.contents.empty());
  }
}

TEST(ArchiveFormatsTest, OtherFormatsAndNoArchiveAreRefused) {
  std::string zip = fixture("formats/DIZ.ZIP");
  std::string arj = fixture("formats/M1.ARJ");
  for (const FormatCase& c : kCases) {
    // Each lister and extractor must reject a ZIP, an empty file and 3000 zero bytes alike, by an
    // empty list and kNotFound.
    for (const std::string& bytes : {zip, std::string(), std::string(3000, '\0')}) {
      MemoryFile file(bytes);
      ExtractedMember member;
      EXPECT_TRUE(c.list(file).empty()) << c.file;
      EXPECT_EQ(c.extract(file, "FILE_ID.DIZ", member), ExtractStatus::kNotFound) << c.file;
    }
  }
  // A 7-Zip header said to lie beyond the file's end is not read at all.
  std::string beyond = fixture("formats/LZMA.7Z");
  beyond[26] = '\x10';
  MemoryFile seven(beyond);
  ExtractedMember member;
  EXPECT_TRUE(list_7z_members(seven).empty());
  EXPECT_EQ(extract_7z_member(seven, "FILE_ID.DIZ", member), ExtractStatus::kNotFound);
  // An ARJ archive must not pass for a ZOO or LZH one.
  MemoryFile file(arj);
  EXPECT_TRUE(list_zoo_members(file).empty());
  EXPECT_TRUE(list_lzh_members(file).empty());
}

TEST(ArchiveFormatsTest, MembersOverOneMebibyteAreNotExtracted) {
  struct Case {
    const char* file;
    Extractor extract;
  } cases[] = {{"BIG.LZH", extract_lzh_member},
               {"BIG.ARJ", extract_arj_member},
               {"BIG.7Z", extract_7z_member}};
  for (const Case& c : cases) {
    MemoryFile file(fixture(std::string("formats/") + c.file));
    ExtractedMember member;
    // kTooLarge, not a truncated member, and no bytes left in member.
    EXPECT_EQ(c.extract(file, "FILE_ID.DIZ", member), ExtractStatus::kTooLarge) << c.file;
    EXPECT_TRUE(member.contents.empty());
  }
}

// libarchive lists but does not decode 7-Zip's Deflate64.
TEST(ArchiveFormatsTest, UndecodedMethodsGiveNothing) {
  MemoryFile file(fixture("formats/DEFLATE64.7Z"));
  EXPECT_EQ(list_7z_members(file), (std::vector<std::string>{"FILE_ID.DIZ", "TEXT.TXT"}));
  ExtractedMember member;
  // Any status but kExtracted passes, since only the absence of output is required, though the
  // members are still listed.
  EXPECT_NE(extract_7z_member(file, "FILE_ID.DIZ", member), ExtractStatus::kExtracted);
  EXPECT_TRUE(member.contents.empty());
}

// A damaged archive gives either the member's true bytes (the damage missed
// it) or nothing at all; never other bytes, never a crash.
TEST(ArchiveFormatsTest, DamagedArchivesGiveTheTrueBytesOrNothing) {
  std::string diz = fixture("formats/FILE_ID.DIZ");
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string bytes = fixture(std::string("formats/") + c.file);
    std::string other = fixture(std::string("archives/") + c.other);
    // 48 damage points spread evenly through the file, each shifted by k % 7 bytes so they do not
    // all fall on the same alignment.
    const size_t steps = 48;
    for (size_t k = 0; k < steps; ++k) {
      // Example: for a 960-byte file and k = 5, at = 960 * 5 / 48 + 5 = 105. For short files, at
      // can pass the end, so the XOR wraps with % and substr keeps the whole file.
      size_t at = bytes.size() * k / steps + k % 7;
      std::string damaged = bytes;
      damaged[at % damaged.size()] ^= static_cast<char>(0x5A);
      // Each damage point is tried twice: once with one byte flipped by XOR 0x5A, and once with
      // the file cut short at that point.
      for (const std::string& variant : {damaged, bytes.substr(0, at)}) {
        MemoryFile file(variant);
        // The listing's result is not checked; the call only has to return.
        c.list(file);
        ExtractedMember member;
        if (c.extract(file, "FILE_ID.DIZ", member) == ExtractStatus::kExtracted) {
          EXPECT_TRUE(member.contents == diz) << at;
        } else {
          // On any failure status, the member must hold no bytes, never a partial decode.
          EXPECT_TRUE(member.contents.empty());
        }
        // The second member is checked only when extraction succeeds; a failure here is not
        // checked for empty contents.
        if (c.extract(file, c.other, member) == ExtractStatus::kExtracted) {
          EXPECT_TRUE(member.contents == other) << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kobrix
