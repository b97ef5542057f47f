// An in-memory file system with the same DOS semantics as the host one:
// drive letters, names matched without regard to case (exact match first,
// then the first in byte order), 8.3 names only visible to searches, DOS
// wildcards and result codes. Tests fill it, run the logic, and read it back;
// faults can be injected per file or by counting writes.
//
// Like the host's, it may be used from several threads at once: one lock
// guards the whole tree, the files opened through it included, so that
// reading an open file on one thread while another writes, copies or
// deletes elsewhere sees each operation whole. A file opened through it must
// be closed and destroyed before the file system goes.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace kobrix {

class FakeFileSystem : public FileSystem {
 public:
  // Drive C exists, empty, and is current with its root as the current directory.
  FakeFileSystem();
  ~FakeFileSystem() override;

  // Test helpers. Paths are DOS paths; missing directories on the way and
  // missing drives are created. add_file stores the name exactly as given
  // (beside a name that differs only in case) and replaces a file of that
  // exact name.
  void add_drive(char drive);
  void add_file(std::string_view dos_path, std::string contents, DateTime mtime = {});
  void add_directory(std::string_view dos_path);
  bool has_file(std::string_view dos_path);
  bool has_directory(std::string_view dos_path);
  // The contents of a file; empty when there is none.
  std::string contents(std::string_view dos_path);
  DateTime mtime(std::string_view dos_path);
  // Every file, as "C:\DIR\NAME" with the names as stored, in byte order.
  std::vector<std::string> files();
  // `dir` without drive and leading "\" ("BBS\SUB"; "" for the root).
  void set_current(char drive, std::string dir);
  // The modification time given to files written from now on.
  void set_time(const DateTime& now);

  // Fault injection. Every write to the file (write_at, creating or
  // truncating it, copying onto it, deleting or renaming it) fails with `code`.
  void fail_writes_to(std::string_view dos_path, int code);
  // Opening the file in any mode fails with `code`.
  void fail_opens_of(std::string_view dos_path, int code);
  // Reads of the file at or after byte `from` fail with `code` (a bad
  // sector).
  void fail_reads_of(std::string_view dos_path, int code, uint64_t from = 0);
  // The n-th write operation from now (1-based) fails with `code`; with
  // `persistent` every later one fails too. n <= 0 switches it off.
  void fail_nth_write(int n, int code, bool persistent = false);
  // make_scratch_directory fails (kAccessDenied), as on a board where no
  // directory may be written.
  void refuse_scratch_directories() { refuse_scratch_ = true; }
  // Write operations counted so far.
  int write_count() const;

  int find_first(std::string_view spec, uint8_t attr, Search& search) override;
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override;
  bool shared_between_threads() const override { return true; }
  int copy_file(std::string_view source, std::string_view destination) override;
  int delete_file(std::string_view name) override;
  int rename_file(std::string_view from, std::string_view to) override;
  // A lock per file (by its canonical name), held until the lock object goes.
  int lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) override;
  char current_drive() override;
  std::string current_directory() override;
  int make_scratch_directory(std::string& dos_path) override;
  void remove_scratch_directory(std::string_view dos_path) override;
  int remove_left_scratch_directory(std::string_view dos_path) override;
  void set_scratch_notice(ScratchNotice notice) override;
  // "/fake/C/DIR/NAME" (stored names where they exist, the rest as given).
  std::string host_path(std::string_view name) override;

  struct Data;
  struct Node;

  // Counts a write to the file with canonical name `key` and returns the
  // injected failure, or 0.
  int write_fault(const std::string& key);

 private:
  class OpenFile;
  class HeldLock;
  struct Locks;
  struct Location {
    char drive = 0;
    std::vector<std::string> dirs;
    std::string name;
  };
  int locate(std::string_view name, Location& location) const;
  int walk(const Location& location, Node*& dir);
  // locate() and walk() for a name that must end in a file name: 3 when it
  // ends in a separator.
  int locate_entry(std::string_view name, Location& location, Node*& dir);
  Node* make_dirs(const Location& location);
  static std::string key_of(const Location& location);
  // The stored file or directory `name` stands for, or nullptr.
  static Node* child(Node* dir, const std::string& name, std::string* stored = nullptr);

  // Guards everything below, and the contents of every file. Recursive: the
  // helpers build on one another.
  mutable std::recursive_mutex mutex_;
  std::map<char, std::unique_ptr<Node>> drives_;
  char current_drive_ = 'C';
  std::map<char, std::vector<std::string>> current_dirs_;
  DateTime now_;
  std::map<std::string, int> write_faults_;
  std::map<std::string, int> open_faults_;
  std::map<std::string, std::pair<int, uint64_t>> read_faults_;  // code, from byte
  // Held by the locks taken, which may outlive the file system.
  std::shared_ptr<Locks> locks_;
  int fail_at_ = 0;
  int fail_code_ = 0;
  bool fail_persistent_ = false;
  int write_count_ = 0;
  int scratch_count_ = 0;
  ScratchNotice scratch_notice_;  // guarded by mutex_
  bool refuse_scratch_ = false;
  uint64_t next_id_ = 1;
};

}  // namespace kobrix
