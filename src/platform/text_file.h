// Sequential reading of text lines and fixed-length records, buffered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kobrix {

// Reads text lines: a line ends at CR LF, a lone CR or a lone LF; a byte 26
// (Ctrl-Z) ends the text. Lines are returned without their line end.
class LineReader {
 public:
  // Opens `name`; ok() tells whether that worked, result() gives the code.
  LineReader(FileSystem& fs, std::string_view name);
  // Reads the lines of `text`, which must outlive the reader, as those of a
  // file holding it.
  explicit LineReader(std::string_view text) : buffer_(text), eof_(true), in_memory_(true) {}
  bool ok() const { return file_ != nullptr || in_memory_; }
  // The open's result, or that of a read that failed: once a read has
  // failed it stays so, and next() returns false from then on. A caller
  // that reads to the end checks it: false from next() alone does not tell
  // the end of the text from a failed read.
  int result() const { return result_; }
  // Next line into `line`; false at the end of the text or when a read
  // failed (result() tells which).
  bool next(std::string& line);
  void close();

 private:
  bool fill();
  std::unique_ptr<File> file_;
  int result_ = 0;
  std::unique_ptr<char[]> block_;  // read buffer, allocated on the first read
  std::string_view buffer_;        // the bytes of the last read
  size_t pos_ = 0;
  uint64_t offset_ = 0;
  bool eof_ = false;
  bool in_memory_ = false;
};

// A file of fixed-length records numbered from 1: record n lies at byte
// (n - 1) * length. Writes go through a small write-back cache, so runs of
// records are written in large blocks; close() or flush() writes them out.
// Reads that continue where the last one ended read ahead a large block; a
// read elsewhere (a record found by a search) reads only a few records.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  int open(FileSystem& fs, std::string_view name, OpenMode mode, size_t record_length);
  bool is_open() const { return file_ != nullptr; }
  size_t record_length() const { return length_; }
  // Records in the file: its length divided by the record length, a
  // trailing partial record counting as one.
  uint32_t count();
  // Reads record n into `record` (a short last record is returned short);
  // false when n lies beyond the end, or when the read failed.
  bool read(uint32_t n, std::string& record);
  // The same without a copy: `record` points into the read buffer and stays
  // valid until the next call on this file.
  bool view(uint32_t n, std::string_view& record);
  // 0, or the result of the first read (or flush before a read) that failed
  // since the file was opened: it stays, also after close(), until the
  // file is opened again. Callers that read check it, since read() and view() return false
  // for a failed read as for a record beyond the end.
  int read_status() const { return read_status_; }
  // Writes `record` (exactly record_length bytes) as record n.
  int write(uint32_t n, std::string_view record);
  // Reads up to n bytes at byte `offset`, what was written through this
  // object included; *got receives the count (0 at the end).
  int read_bytes(uint64_t offset, char* buffer, size_t n, size_t* got);
  // The file's length in bytes, what was written through this object included.
  uint64_t byte_size() const;
  int flush();
  int close();

 private:
  std::unique_ptr<File> file_;
  size_t length_ = 0;
  uint64_t size_ = 0;
  // Write-back cache: a contiguous run of bytes starting at cache_offset_.
  std::string cache_;
  uint64_t cache_offset_ = 0;
  // Read cache: read_length_ bytes of the file from read_offset_.
  std::unique_ptr<char[]> read_cache_;
  size_t read_capacity_ = 0;
  size_t read_length_ = 0;
  uint64_t read_offset_ = 0;
  int read_status_ = 0;
};

// What to report for a record that lies within a file's length but could
// not be read: the read's result, or a general failure when the file has
// shrunk under the run.
inline int read_failure(const RecordFile& file) {
  return file.read_status() != kOk ? file.read_status() : kGeneralFailure;
}

}  // namespace kobrix
