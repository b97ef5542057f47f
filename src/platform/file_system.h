// File and directory services with DOS semantics. Every operation returns a
// DOS result code (0 for success); none shows a message or stops the run.
// Names are DOS paths ("C:\BBS\FIDX.DEF", "\BBS\X", "X.DEF", "C:X"), matched
// without regard to case; "/" is accepted as a separator too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kobrix {

// Result codes.
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteProtected = 19;  // read-only file system
inline constexpr int kGeneralFailure = 31;  // any other host error
inline constexpr int kLockViolation = 33;   // lock_file: another holder has the lock
inline constexpr int kDiskFull = 39;
inline constexpr int kFileExists = 80;      // a different file holds the name
inline constexpr int kCopyShortWrite = -1;  // copy: fewer bytes written than read
inline constexpr int kCopyNoSource = -2;    // copy: empty source name
inline constexpr int kCopyNoDestination = -3;

// A result code in words for a message: "access denied", "disk full";
// "error N" for a code without words.
std::string result_text(int code);

inline constexpr uint8_t kAttrNormal = 0;
inline constexpr uint8_t kAttrDirectory = 16;

struct DirEntry {
  std::string name;  // 8.3 name, upper case: "FIDX.DEF"
  uint8_t attr = 0;
  uint32_t size = 0;
  int year = 1980;  // last-write date, local time; before 1980 reads 1 Jan 1980
  int month = 1;
  int day = 1;
  // Identity of a directory on its device (0 when unknown), so that a
  // descent can tell a directory it is already inside.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The state of one find-first/find-next sequence. Copying it saves the state;
// assigning a copy back restores it. Entries come in byte order of their
// upper-cased names.
struct Search {
  std::vector<DirEntry> entries;
  size_t position = 0;
  const DirEntry& current() const { return entries[position]; }
};

// Whether a search or an open result says that the file (or its directory)
// is not there, as opposed to a failure of the host.
inline bool is_absent(int result) {
  return result == kFileNotFound || result == kPathNotFound || result == kNoMoreFiles;
}

// How a file is opened.
enum class OpenMode {
  kRead,       // existing file, read only
  kCreate,     // created, or truncated when it exists; read and write
  kReadWrite,  // existing file opened for update, created when absent
  kAppend,     // writes go to the end; created when absent
};

// An open file. Offsets are bytes from the start.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at `offset`; *got receives the count (0 at the end).
  virtual int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) = 0;
  // Writes all n bytes at `offset` (at the end in append mode).
  virtual int write_at(uint64_t offset, const char* data, size_t n) = 0;
  virtual uint64_t size() = 0;
  // Flushes and closes; a failed flush is reported here. Idempotent.
  virtual int close() = 0;
};

// An advisory lock taken by FileSystem::lock_file. It is released when the
// object is destroyed, and by the host when the process ends in any way.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Find first: lists the entries matching `spec` (DOS wildcards "*" and "?"
  // in the last component) into `search`. Attribute 0 finds normal files;
  // kAttrDirectory finds normal files and directories. Returns 0 with the
  // first entry current, 18 when the directory exists but nothing matches,
  // 3 when the directory does not exist or `spec` is empty, 2 for a
  // missing file named without wildcards in an existing directory.
  // An empty spec with kAttrDirectory searches "*.*".
  virtual int find_first(std::string_view spec, uint8_t attr, Search& search) = 0;

  // Find first for a walk of the directory tree: the same entries and result
  // as find_first with kAttrDirectory, but normal files may come without
  // size, date and identity (only their names and attribute are needed), so
  // that the host need not look each one up.
  virtual int find_first_for_walk(std::string_view spec, Search& search) {
    return find_first(spec, kAttrDirectory, search);
  }

  // Find next: 0 with the next entry current, 18 at the end.
  static int find_next(Search& search);

  // Existence test of a normal file: find first with attribute 0. Any
  // result but 0 and those of is_absent() is a search that failed, which
  // tells nothing about the file.
  int exists(std::string_view name);

  virtual int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) = 0;

  // Whether another thread may use the file system while this one does,
  // each on files of its own.
  virtual bool shared_between_threads() const { return false; }

  // Copies `source` over `destination` (replacing it) and gives the copy the
  // source's modification time. -2 / -3 for empty names, -1 on a short write.
  virtual int copy_file(std::string_view source, std::string_view destination) = 0;
  virtual int delete_file(std::string_view name) = 0;
  // Makes the entries of the directory that holds `name` durable: a delete
  // or a creation there is on the disk when it returns. Renames and
  // replacements are durable without it.
  virtual void sync_directory_of(std::string_view /*name*/) {}
  // Renames a file, replacing an existing destination.
  virtual int rename_file(std::string_view from, std::string_view to) = 0;

  // Takes an exclusive advisory lock on the existing file `name` without
  // waiting and without changing the file. 33 when another holder (another
  // process, or another lock of this one) has it; the file's own result
  // codes when it cannot be opened; 31 when the host cannot lock it. A name
  // ending in "\" locks that directory (3 when it does not exist): a lock
  // that holds while the files in it are replaced.
  virtual int lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) = 0;

  // The current drive letter ("A"-"Z") and the current directory of the
  // current drive without drive and leading "\" (empty at the root).
  virtual char current_drive() = 0;
  virtual std::string current_directory() = 0;

  // Creates a private, empty scratch directory and returns its DOS path
  // (ending in "\"); remove_scratch_directory deletes it with its contents.
  // The scratch notice, when set, is called with the DOS path before the
  // directory is made (a result other than 0 keeps it from being made and
  // is returned), and with `made` false when it could not be made after
  // all; it may be called from any thread.
  virtual int make_scratch_directory(std::string& dos_path) = 0;
  using ScratchNotice = std::function<int(const std::string& dos_path, bool made)>;
  virtual void set_scratch_notice(ScratchNotice notice) { (void)notice; }
  virtual void remove_scratch_directory(std::string_view dos_path) = 0;
  // Removes a scratch directory that an earlier process made and left (a
  // run that was killed), with the files in it. Only a directory that looks
  // like one is removed: its name "KB" and six upper-case letters or digits,
  // holding nothing but a few files; any other is left as it is. 0 also
  // when there is nothing to remove.
  virtual int remove_left_scratch_directory(std::string_view dos_path) = 0;

  // The host path that a DOS path names (existing components matched without
  // regard to case, the rest as given); empty when its drive is not mapped.
  virtual std::string host_path(std::string_view name) = 0;
};

// A file system that forwards every call to another one (`base`, which must
// outlive it). Test doubles that fail, count or hold some calls derive from it
// and override only those, so that whatever they leave alone, the sharing
// between threads included, stays as the base has it.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& base) : base_(base) {}
  FileSystem& base() const { return base_; }

  int find_first(std::string_view spec, uint8_t attr, Search& search) override {
    return base_.find_first(spec, attr, search);
  }
  int find_first_for_walk(std::string_view spec, Search& search) override {
    return base_.find_first_for_walk(spec, search);
  }
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override {
    return base_.open(name, mode, file);
  }
  bool shared_between_threads() const override { return base_.shared_between_threads(); }
  int copy_file(std::string_view source, std::string_view destination) override {
    return base_.copy_file(source, destination);
  }
  int delete_file(std::string_view name) override { return base_.delete_file(name); }
  void sync_directory_of(std::string_view name) override { base_.sync_directory_of(name); }
  int rename_file(std::string_view from, std::string_view to) override {
    return base_.rename_file(from, to);
  }
  int lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) override {
    return base_.lock_file(name, lock);
  }
  char current_drive() override { return base_.current_drive(); }
  std::string current_directory() override { return base_.current_directory(); }
  int make_scratch_directory(std::string& dos_path) override {
    return base_.make_scratch_directory(dos_path);
  }
  void remove_scratch_directory(std::string_view dos_path) override {
    base_.remove_scratch_directory(dos_path);
  }
  void set_scratch_notice(ScratchNotice notice) override {
    base_.set_scratch_notice(std::move(notice));
  }
  int remove_left_scratch_directory(std::string_view dos_path) override {
    return base_.remove_left_scratch_directory(dos_path);
  }
  std::string host_path(std::string_view name) override { return base_.host_path(name); }

 private:
  FileSystem& base_;
};

// Reads a whole file into `contents`.
int read_whole_file(FileSystem& fs, std::string_view name, std::string& contents);
// Creates or truncates `name` and writes `contents`.
int write_whole_file(FileSystem& fs, std::string_view name, std::string_view contents);

}  // namespace kobrix
