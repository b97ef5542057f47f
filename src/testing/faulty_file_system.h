// A file system that forwards every call to another one and fails a chosen
// mutating operation, to test what a whole run leaves behind when the host
// fails under it.
//
// Mutating operations are counted in the order they are asked for: opening a
// file in a writing mode (create, update, append), each write to a file
// opened through the wrapper, closing such a file (a flush the host may
// refuse), copying, deleting, renaming, and making a scratch directory. The
// n-th one fails with the chosen code, once (transient) or together with
// every later one (persistent, a disk that stays full or turned read-only).
//
// A failed operation does what the host does when it fails half-way: a copy
// leaves its destination truncated with the first half of the source in it;
// every other failed operation changes nothing.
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
  explicit FaultyFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

  // Fails the n-th mutating operation from now (1-based) with `code`; with
  // `persistent` every later one fails too. n <= 0 fails nothing.
  void fail_nth(int n, int code, bool persistent = false);
  // Mutating operations counted so far, failed or not.
  int operations() const;
  // Operations failed so far.
  int failures() const;
  // The first operation that failed, as "copy C:\A -> C:\B"; empty when none.
  std::string first_failure() const;

  // Counts one mutating operation described by `what`; returns the injected
  // code or 0.
  int count(const std::string& what);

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
  int operations_ = 0;
  int failures_ = 0;
  std::string first_failure_;
};

}  // namespace kobrix
