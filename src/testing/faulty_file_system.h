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
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kobrix {

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& target) : target_(target) {}

  // Fails the n-th mutating operation from now (1-based) with `code`; with
  // `persistent` every later one fails too. n <= 0 fails nothing.
  void fail_nth(int n, int code, bool persistent = false);
  // Mutating operations counted so far, failed or not.
  int operations() const { return operations_; }
  // Operations failed so far.
  int failures() const { return failures_; }
  // The first operation that failed, as "copy C:\A -> C:\B"; empty when none.
  const std::string& first_failure() const { return first_failure_; }

  // Counts one mutating operation described by `what`; returns the injected
  // code or 0.
  int count(const std::string& what);

  int find_first(std::string_view spec, uint8_t attr, Search& search) override;
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override;
  int copy_file(std::string_view source, std::string_view destination) override;
  int delete_file(std::string_view name) override;
  int rename_file(std::string_view from, std::string_view to) override;
  int lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) override;
  char current_drive() override { return target_.current_drive(); }
  std::string current_directory() override { return target_.current_directory(); }
  int make_scratch_directory(std::string& dos_path) override;
  void remove_scratch_directory(std::string_view dos_path) override;
  std::string host_path(std::string_view name) override { return target_.host_path(name); }

 private:
  FileSystem& target_;
  int fail_at_ = 0;
  int code_ = 0;
  bool persistent_ = false;
  int operations_ = 0;
  int failures_ = 0;
  std::string first_failure_;
};

}  // namespace kobrix
