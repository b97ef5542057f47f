#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

namespace kobrix {
namespace {
constexpr size_t kBlock = 65536;
constexpr size_t kRandomRead = 4096;  // bytes read for a record out of sequence
constexpr char kEndOfText = 26;

bool is_line_end(char c) {
  return c == '\r' || c == '\n' || c == kEndOfText;
}

// The first CR, LF or Ctrl-Z at or after `from`; npos when there is none.
// Eight bytes at a time are passed over while none of them is below 27.
size_t find_line_end(std::string_view text, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A high bit is set in (word - 27s) & ~word for each byte below 27 (and
    // maybe for a byte after one): only then are the eight looked at.
    if (((word - 27 * kOnes) & ~word & kHighs) == 0) continue;
    for (size_t k = i; k < i + 8; ++k) {
      if (is_line_end(text[k])) return k;
    }
  }
  for (; i < text.size(); ++i) {
    if (is_line_end(text[i])) return i;
  }
  return std::string_view::npos;
}
}  // namespace

LineReader::LineReader(FileSystem& fs, std::string_view name) {
  result_ = fs.open(name, OpenMode::kRead, file_);
  if (result_ != kOk) file_.reset();
}

bool LineReader::fill() {
  if (eof_ || file_ == nullptr) return false;
  if (block_ == nullptr) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
  size_t got = 0;
  int rc = file_->read_at(offset_, block_.get(), kBlock, &got);
  buffer_ = std::string_view(block_.get(), got);
  pos_ = 0;
  offset_ += got;
  if (rc != kOk) result_ = rc;
  if (rc != kOk || got == 0) {
    eof_ = true;
    return false;
  }
  return true;
}

bool LineReader::next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    // A line cut short by a failed read is not returned.
    if (pos_ >= buffer_.size() && !fill()) return any && result_ == kOk;
    size_t end = find_line_end(buffer_, pos_);
    if (end == std::string_view::npos) {
      line.append(buffer_.substr(pos_));
      pos_ = buffer_.size();
      any = true;
      continue;
    }
    line.append(buffer_.substr(pos_, end - pos_));
    char c = buffer_[end];
    pos_ = end + 1;
    if (c == kEndOfText) {
      eof_ = true;
      buffer_ = {};
      pos_ = 0;
      return any || !line.empty();
    }
    if (c == '\r' && (pos_ < buffer_.size() || fill()) && buffer_[pos_] == '\n') ++pos_;
    return true;
  }
}

void LineReader::close() {
  if (file_ != nullptr) file_->close();
  file_.reset();
  eof_ = true;
}

RecordFile::~RecordFile() {
  close();
}

int RecordFile::open(FileSystem& fs, std::string_view name, OpenMode mode, size_t record_length) {
  close();
  cache_.clear();
  cache_offset_ = 0;
  read_length_ = 0;
  read_offset_ = 0;
  length_ = record_length;
  read_status_ = kOk;
  int rc = fs.open(name, mode, file_);
  if (rc != kOk) {
    file_.reset();
    return rc;
  }
  size_ = file_->size();
  return kOk;
}

uint32_t RecordFile::count() {
  if (file_ == nullptr || length_ == 0) return 0;
  uint64_t size = std::max(size_, cache_offset_ + cache_.size());
  return static_cast<uint32_t>((size + length_ - 1) / length_);
}

bool RecordFile::read(uint32_t n, std::string& record) {
  std::string_view bytes;
  if (!view(n, bytes)) {
    record.clear();
    return false;
  }
  record.assign(bytes);
  return true;
}

bool RecordFile::view(uint32_t n, std::string_view& record) {
  record = {};
  if (file_ == nullptr || n == 0 || length_ == 0) return false;
  uint64_t offset = static_cast<uint64_t>(n - 1) * length_;
  uint64_t end = offset + length_;
  if (offset >= std::max(size_, cache_offset_ + cache_.size())) return false;
  bool cached = offset >= read_offset_ && end <= read_offset_ + read_length_;
  if (!cached) {
    // The disk must hold what was written before it is read ahead.
    if (int rc = flush(); rc != kOk) {
      if (read_status_ == kOk) read_status_ = rc;
      return false;
    }
    if (read_cache_ == nullptr) {
      read_capacity_ = std::max(kBlock, length_);
      read_cache_ = std::make_unique_for_overwrite<char[]>(read_capacity_);
    }
    // Reading on from the last block reads ahead; a jump reads a few records.
    bool in_sequence = offset >= read_offset_ && offset <= read_offset_ + read_length_;
    size_t want = in_sequence ? read_capacity_ : std::max(kRandomRead, length_);
    size_t got = 0;
    int rc = file_->read_at(offset, read_cache_.get(), want, &got);
    read_length_ = rc == kOk ? got : 0;
    read_offset_ = offset;
    if (rc != kOk) {
      if (read_status_ == kOk) read_status_ = rc;
      return false;
    }
    // A record the file's length says is there but that cannot be read
    // (the file shrank under the run) is a failed read too, not an end.
    if (got == 0) {
      if (read_status_ == kOk) read_status_ = kGeneralFailure;
      return false;
    }
  }
  size_t from = static_cast<size_t>(offset - read_offset_);
  if (from >= read_length_) return false;
  record = std::string_view(read_cache_.get() + from, std::min(length_, read_length_ - from));
  return true;
}

int RecordFile::write(uint32_t n, std::string_view record) {
  if (file_ == nullptr) return kAccessDenied;
  if (n == 0 || record.size() != length_) return kGeneralFailure;
  uint64_t offset = static_cast<uint64_t>(n - 1) * length_;
  uint64_t cache_end = cache_offset_ + cache_.size();
  if (!cache_.empty() && offset >= cache_offset_ && offset + length_ <= cache_end) {
    cache_.replace(static_cast<size_t>(offset - cache_offset_), length_, record);
  } else if (!cache_.empty() && offset == cache_end) {
    cache_.append(record);
  } else {
    int rc = flush();
    if (rc != kOk) return rc;
    cache_offset_ = offset;
    cache_.assign(record);
  }
  // Keep the read-ahead copy in step with what was written.
  uint64_t read_end = read_offset_ + read_length_;
  uint64_t lo = std::max(offset, read_offset_);
  uint64_t hi = std::min(offset + length_, read_end);
  if (lo < hi) {
    std::memcpy(read_cache_.get() + (lo - read_offset_), record.data() + (lo - offset),
                static_cast<size_t>(hi - lo));
  }
  if (cache_.size() >= kBlock) return flush();
  return kOk;
}

int RecordFile::read_bytes(uint64_t offset, char* buffer, size_t n, size_t* got) {
  *got = 0;
  if (file_ == nullptr) return kAccessDenied;
  int rc = flush();
  if (rc != kOk) return rc;
  return file_->read_at(offset, buffer, n, got);
}

uint64_t RecordFile::byte_size() const {
  return file_ == nullptr ? 0 : std::max(size_, cache_offset_ + cache_.size());
}

int RecordFile::flush() {
  if (file_ == nullptr || cache_.empty()) return kOk;
  int rc = file_->write_at(cache_offset_, cache_.data(), cache_.size());
  if (rc == kOk) size_ = std::max(size_, cache_offset_ + cache_.size());
  cache_.clear();
  if (rc != kOk) read_length_ = 0;
  return rc;
}

int RecordFile::close() {
  if (file_ == nullptr) return kOk;
  int rc = flush();
  int close_rc = file_->close();
  file_.reset();
  read_length_ = 0;
  return rc != kOk ? rc : close_rc;
}

}  // namespace kobrix
