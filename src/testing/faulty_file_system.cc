/*
 * Forwards each call after asking count() whether this operation is the one to fail; a failure
 * returns before the target is touched, except in copy_file. Files opened through the wrapper come
 * back as FaultyFile, which counts reads, writes and the close of a written file against the same
 * FaultyFileSystem, so that system must outlive them.
 */
#include "testing/faulty_file_system.h"

#include <utility>

namespace kobrix {
namespace {

class FaultyFile : public File {
 public:
  FaultyFile(FaultyFileSystem& fs, std::unique_ptr<File> file, std::string name)
      : fs_(fs), file_(std::move(file)), name_(std::move(name)) {}

  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (int rc = fs_.count("read " + name_, FaultyFileSystem::Kind::kReads); rc != kOk) return rc;
    return file_->read_at(offset, buffer, n, got);
  }

  int write_at(uint64_t offset, const char* data, size_t n) override {
    if (int rc = fs_.count("write " + name_); rc != kOk) return rc;
    return file_->write_at(offset, data, n);
  }

  uint64_t size() override { return file_->size(); }

  int close() override {
    // A second close is a no-op and is not counted again.
    if (closed_) return kOk;
    closed_ = true;
    // The inner file closes even when a fault is injected; its own error takes precedence over the
    // injected one.
    int rc = file_->close();
    // Closing a file opened for reading flushes nothing.
    int injected = read_only_ ? kOk : fs_.count("close " + name_);
    return rc != kOk ? rc : injected;
  }

  void set_read_only() { read_only_ = true; }

 private:
  FaultyFileSystem& fs_;
  std::unique_ptr<File> file_;
  std::string name_;
  bool closed_ = false;
  bool read_only_ = false;
};

}  // namespace

// The target is relative to what is counted so far: with 5 writes counted, fail_nth(3, ...) sets
// fail_at_ to 8. Changing kind resynchronises operations_ from that kind's tally.
void FaultyFileSystem::fail_nth(int n, int code, bool persistent, Kind kind) {
  std::lock_guard guard(mutex_);
  kind_ = kind;
  operations_ = counted_[static_cast<int>(kind)];
  fail_at_ = n > 0 ? operations_ + n : 0;
  code_ = code;
  persistent_ = persistent;
}

int FaultyFileSystem::operations(Kind kind) const {
  std::lock_guard guard(mutex_);
  return counted_[static_cast<int>(kind)];
}

int FaultyFileSystem::failures() const {
  std::lock_guard guard(mutex_);
  return failures_;
}

std::string FaultyFileSystem::first_failure() const {
  std::lock_guard guard(mutex_);
  return first_failure_;
}

int FaultyFileSystem::count(const std::string& what, Kind kind) {
  std::lock_guard guard(mutex_);
  // counted_ tallies both kinds always; operations_ advances only for the chosen kind.
  ++counted_[static_cast<int>(kind)];
  if (kind != kind_) return kOk;
  ++operations_;
  // Transient failures hit only the exact operation; persistent ones hit every later one as well.
  bool fails = fail_at_ > 0 && (operations_ == fail_at_ || (persistent_ && operations_ > fail_at_));
  if (!fails) return kOk;
  if (failures_++ == 0) first_failure_ = what;
  return code_;
}

int FaultyFileSystem::find_first(std::string_view spec, uint8_t attr, Search& search) {
  // Cleared first so a failed search leaves no earlier results.
  search = Search{};
  if (int rc = count("search " + std::string(spec), Kind::kReads); rc != kOk) return rc;
  return base().find_first(spec, attr, search);
}

int FaultyFileSystem::find_first_for_walk(std::string_view spec, Search& search) {
  search = Search{};
  if (int rc = count("search " + std::string(spec), Kind::kReads); rc != kOk) return rc;
  return base().find_first_for_walk(spec, search);
}

int FaultyFileSystem::open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) {
  file.reset();
  // Only kRead counts as a read; every other mode counts as a write.
  const bool reading = mode == OpenMode::kRead;
  if (int rc = count("open " + std::string(name), reading ? Kind::kReads : Kind::kWrites);
      rc != kOk) {
    return rc;
  }
  std::unique_ptr<File> inner;
  int rc = base().open(name, mode, inner);
  if (rc == kOk) {
    auto wrapped = std::make_unique<FaultyFile>(*this, std::move(inner), std::string(name));
    // Marked so that closing it is not counted as a write.
    if (reading) wrapped->set_read_only();
    file = std::move(wrapped);
  }
  return rc;
}

int FaultyFileSystem::copy_file(std::string_view source, std::string_view destination) {
  // Empty names are rejected before counting, so they use up no operation.
  if (source.empty()) return kCopyNoSource;
  if (destination.empty()) return kCopyNoDestination;
  int rc = count("copy " + std::string(source) + " -> " + std::string(destination));
  if (rc == kOk) return base().copy_file(source, destination);
  // The host truncates the destination first and fails after part of the data.
  std::string contents;
  // Goes to base() directly, so these calls are not counted; "abcd" leaves "ab" at the
  // destination, and an unreadable source leaves it untouched.
  if (read_whole_file(base(), source, contents) == kOk) {
    write_whole_file(base(), destination,
                     std::string_view(contents).substr(0, contents.size() / 2));
  }
  // kDiskFull is reported as kCopyShortWrite; other codes pass through.
  return rc == kDiskFull ? kCopyShortWrite : rc;
}

int FaultyFileSystem::delete_file(std::string_view name) {
  if (int rc = count("delete " + std::string(name)); rc != kOk) return rc;
  return base().delete_file(name);
}

int FaultyFileSystem::rename_file(std::string_view from, std::string_view to) {
  if (int rc = count("rename " + std::string(from) + " -> " + std::string(to)); rc != kOk) {
    return rc;
  }
  return base().rename_file(from, to);
}

int FaultyFileSystem::make_scratch_directory(std::string& dos_path) {
  if (int rc = count("make scratch directory"); rc != kOk) return rc;
  return base().make_scratch_directory(dos_path);
}

}  // namespace kobrix
