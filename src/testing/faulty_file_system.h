// A file system that forwards every call to another one and fails a chosen
// operation, to test what a whole run leaves behind when the host fails
// under it.
//
// Two kinds of operations are counted, each in the order they are asked for:
// * writes: opening a file in a writing mode (create, update, append), each
//   write to a file opened through the wrapper, closing such a file (a flush
//   the host may refuse), copying, deleting, renaming, and making a scratch
//   directory;
// * reads: opening a file for reading, each read from a file opened through
//   the wrapper, and each search (find first, existence tests included).
// The n-th operation of the chosen kind fails with the chosen code, once
// (transient) or together with every later one of that kind (persistent, a
// disk that stays full or turned read-only, a disk that went bad).
//
// A failed operation does what the host does when it fails half-way: a copy
// leaves its destination truncated with the first half of the source in it;
// a failed read reads nothing; every other failed operation changes nothing.
//
// Every other call, the sharing between threads included, is the target's.
// Operations may come from several threads at once; each is counted whole,
// in the order they reach the counter.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/file_system.h"

namespace kobrix {

class FaultyFileSystem : public FileSystemWrapper {
 public:
  enum class Kind { kWrites, kReads };

  explicit FaultyFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

  // Fails the n-th operation of `kind` from now (1-based) with `code`; with
  // `persistent` every later one of that kind fails too. n <= 0 fails
  // nothing.
  void fail_nth(int n, int code, bool persistent = false, Kind kind = Kind::kWrites);
  // Operations of `kind` counted so far, failed or not.
  int operations(Kind kind = Kind::kWrites) const;
  // Operations failed so far.
  int failures() const;
  // The first operation that failed, as "copy C:\A -> C:\B"; empty when none.
  std::string first_failure() const;

  // Counts one operation of `kind` described by `what`; returns the injected
  // code or 0.
  int count(const std::string& what, Kind kind = Kind::kWrites);

  int find_first(std::string_view spec, uint8_t attr, Search& search) override;
  int find_first_for_walk(std::string_view spec, Search& search) override;
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override;
  int copy_file(std::string_view source, std::string_view destination) override;
  int delete_file(std::string_view name) override;
  int rename_file(std::string_view from, std::string_view to) override;
  int make_scratch_directory(std::string& dos_path) override;

 private:
  mutable std::mutex mutex_;  // guards the counts below
  int fail_at_ = 0;
  int code_ = 0;
  bool persistent_ = false;
  Kind kind_ = Kind::kWrites;
  int operations_ = 0;  // of kind_
  int counted_[2] = {0, 0};
  int failures_ = 0;
  std::string first_failure_;
};

}  // namespace kobrix
