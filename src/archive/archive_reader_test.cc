/*
 * Checks ArchiveReader against a plain MemoryFile holding the same bytes. It counts how many reads
 * reach the underlying file to show that nearby reads are answered from the kept block.
 */
#include "archive/archive_reader.h"

#include <gtest/gtest.h>

#include "testing/memory_file.h"

namespace kobrix {
namespace {

// Counts the reads that reach the file.
class CountingFile : public MemoryFile {
 public:
  // `reads` is declared before the reader in each test, so the counter outlives the CountingFile
  // that refers to it.
  CountingFile(std::string bytes, int& reads) : MemoryFile(std::move(bytes)), reads_(reads) {}
  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    ++reads_;
    return MemoryFile::read_at(offset, buffer, n, got);
  }

 private:
  int& reads_;
};

std::string bytes_of(size_t n) {
  std::string bytes(n, '\0');
  // Gives varying bytes, so a slice taken from the wrong offset would not compare equal.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::string read(File& file, uint64_t offset, size_t n) {
  // The buffer is pre-filled and then cut to `got`, so a reader that reports more bytes than it
  // wrote shows up as '?'.
  std::string out(n, '?');
  size_t got = 0;
  EXPECT_EQ(file.read_at(offset, out.data(), n, &got), kOk);
  out.resize(got);
  return out;
}

TEST(ArchiveReaderTest, ReadsWhatTheFileHoldsInAnyOrder) {
  // 3 × 512 + 100 = 1636 bytes, so the sequence crosses block edges.
  const std::string bytes = bytes_of(3 * ArchiveReader::kBlock + 100);
  MemoryFile direct(bytes);
  int reads = 0;
  ArchiveReader reader(std::make_unique<CountingFile>(bytes, reads));
  struct Read {
    uint64_t offset;
    size_t n;
  };
  // The sequence includes reads that start inside the kept block but run past it, a zero-length
  // read, reads ending exactly at 1636, a read past the end at 5000, and a read longer than a
  // block.
  const Read sequence[] = {
      {0, 30},   {30, 11},  {41, 471}, {500, 40},  {1000, 600}, {1500, 50}, {0, 0},
      {1600, 1}, {1635, 5}, {1636, 1}, {5000, 10}, {2, 1000},   {10, 20},
  };
  for (const Read& r : sequence) {
    EXPECT_EQ(read(reader, r.offset, r.n), read(direct, r.offset, r.n)) << r.offset << "+" << r.n;
  }
  EXPECT_EQ(reader.size(), bytes.size());
}

TEST(ArchiveReaderTest, TheHeadIsReadOnce) {
  int reads = 0;
  ArchiveReader reader(std::make_unique<CountingFile>(bytes_of(2000), reads));
  // The first read fetches 512 bytes at 0. The reads at 30+11 and 41+200 end by byte 241, inside
  // that block, so only one read reaches the file. Offset 600 lies outside it.
  read(reader, 0, 30);
  read(reader, 30, 11);
  read(reader, 41, 200);
  EXPECT_EQ(reads, 1);
  read(reader, 600, 30);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace kobrix
