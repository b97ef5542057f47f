/*
 * An in-memory DOS-style file system for tests. Each drive letter roots a tree of Nodes, and a
 * path goes through three steps: locate parses it into drive, directory parts and final name; walk
 * follows the parts to a directory; child looks up the name, ignoring case but preferring an exact
 * stored match. Files keep their bytes in a shared Data, so open handles follow later writes,
 * truncation and copies to the same node. Faults are looked up by key_of's uppercase name and
 * cover opens, reads from an offset, per-file writes and a counted nth write. File locks live in a
 * separately shared Locks record.
 */
#include "testing/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "platform/dos_names.h"

namespace kobrix {

// Held through shared_ptr by the node and by every open handle, so a handle keeps working on these
// bytes after its file is deleted or renamed.
struct FakeFileSystem::Data {
  std::string bytes;
  DateTime mtime;
};

// id comes from next_id_ and is reported as the inode by find_first. Children are keyed by the
// name as stored, so two names that differ only in case can both exist.
struct FakeFileSystem::Node {
  bool directory = false;
  uint64_t id = 0;
  std::shared_ptr<Data> data;                             // files
  std::map<std::string, std::unique_ptr<Node>> children;  // directories, names as stored
};

// Reads and writes take the file system's lock: the bytes may be shared with
// a copy or a search on another thread.
class FakeFileSystem::OpenFile : public File {
 public:
  // key_ is the canonical name, and faults are looked up on each call, so a read fault set after
  // opening still applies.
  OpenFile(FakeFileSystem& fs, std::shared_ptr<Data> data, std::string key, OpenMode mode)
      : fs_(fs), data_(std::move(data)), key_(std::move(key)), mode_(mode) {}

  // A read fault fires when the request reaches past byte `from`. With from 100, reading 10 bytes
  // at 90 ends at 100 and succeeds, while 10 bytes at 95 fails. It also fires beyond the end of
  // the file.
  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    std::lock_guard guard(fs_.mutex_);
    *got = 0;
    if (closed_) return kAccessDenied;
    if (mode_ == OpenMode::kAppend) return kAccessDenied;
    if (auto it = fs_.read_faults_.find(key_);
        it != fs_.read_faults_.end() && offset + n > it->second.second) {
      return it->second.first;
    }
    // Reading at or past the end gives kOk with *got 0, which is how callers see end of file.
    if (offset >= data_->bytes.size()) return kOk;
    *got = std::min(n, data_->bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, data_->bytes.data() + offset, *got);
    return kOk;
  }

  // Writes are counted through write_fault only after the closed and mode checks pass. Append mode
  // ignores the offset and writes at the current end.
  int write_at(uint64_t offset, const char* data, size_t n) override {
    std::lock_guard guard(fs_.mutex_);
    if (closed_ || mode_ == OpenMode::kRead) return kAccessDenied;
    if (int rc = fs_.write_fault(key_); rc != kOk) return rc;
    std::string& bytes = data_->bytes;
    if (mode_ == OpenMode::kAppend) offset = bytes.size();
    // A gap is filled with zero bytes: a 4-byte file written with 2 bytes at offset 10 grows to 12
    // bytes, and bytes 4 to 9 are zero.
    if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
    std::memcpy(bytes.data() + offset, data, n);
    data_->mtime = fs_.now_;
    return kOk;
  }

  uint64_t size() override {
    std::lock_guard guard(fs_.mutex_);
    return data_->bytes.size();
  }

  // Only marks the handle closed, so later reads and writes return kAccessDenied. The bytes stay
  // in the shared Data.
  int close() override {
    std::lock_guard guard(fs_.mutex_);
    closed_ = true;
    return kOk;
  }

 private:
  FakeFileSystem& fs_;
  std::shared_ptr<Data> data_;
  std::string key_;
  OpenMode mode_;
  bool closed_ = false;
};

// The files locked, by canonical name.
struct FakeFileSystem::Locks {
  // This has its own mutex, apart from mutex_, and is shared with every HeldLock so that a lock
  // can be released after the file system is gone.
  std::mutex mutex;
  std::set<std::string> held;
};

namespace {

void collect_files(const FakeFileSystem::Node& dir, const std::string& prefix,
                   std::vector<std::string>& out);

}  // namespace

// Drive C exists from the start, and other drives appear through add_drive or through paths that
// name them.
FakeFileSystem::FakeFileSystem() : locks_(std::make_shared<Locks>()) {
  add_drive('C');
}
FakeFileSystem::~FakeFileSystem() = default;

// The letter is uppercased, and adding an existing drive keeps its tree.
void FakeFileSystem::add_drive(char drive) {
  std::lock_guard guard(mutex_);
  drive = dos_upper(drive);
  if (drives_.count(drive) != 0) return;
  auto root = std::make_unique<Node>();
  root->directory = true;
  root->id = next_id_++;
  drives_[drive] = std::move(root);
}

// An exact name is looked up first, then the first case-insensitive match in map order. `stored`
// gets the key as stored, which callers need in order to erase or replace the entry.
FakeFileSystem::Node* FakeFileSystem::child(Node* dir, const std::string& name,
                                            std::string* stored) {
  if (dir == nullptr || !dir->directory) return nullptr;
  auto it = dir->children.find(name);
  if (it == dir->children.end()) {
    it = std::find_if(dir->children.begin(), dir->children.end(),
                      [&](const auto& entry) { return equal_ignoring_case(entry.first, name); });
  }
  if (it == dir->children.end()) return nullptr;
  if (stored != nullptr) *stored = it->first;
  return it->second.get();
}

// This only parses the path, apart from checking that the drive exists. A relative path starts
// from the current directory only on the current drive; on another drive it starts from the root.
// The last component becomes the name unless there is a trailing separator or it is "." or "..".
// "A\B" gives dirs {A} and name B, while "A\B\" gives dirs {A, B} and an empty name.
int FakeFileSystem::locate(std::string_view name, Location& location) const {
  DosPath path = parse_dos_path(name);
  if (path.drive == 0 && !path.rooted && path.components.empty()) return kPathNotFound;
  location.drive = path.drive != 0 ? path.drive : current_drive_;
  if (drives_.count(location.drive) == 0) return kPathNotFound;
  location.dirs.clear();
  if (!path.rooted && location.drive == current_drive_) {
    auto it = current_dirs_.find(location.drive);
    if (it != current_dirs_.end()) location.dirs = it->second;
  }
  std::vector<std::string> rest = path.components;
  location.name.clear();
  if (!path.trailing_separator && !rest.empty() && rest.back() != "." && rest.back() != "..") {
    location.name = rest.back();
    rest.pop_back();
  }
  append_components(location.dirs, rest);
  return kOk;
}

// Fails with kPathNotFound at the first part that is missing or is a file. The drive is looked up
// with at(), which relies on locate having checked it.
int FakeFileSystem::walk(const Location& location, Node*& dir) {
  dir = drives_.at(location.drive).get();
  for (const std::string& part : location.dirs) {
    dir = child(dir, part);
    if (dir == nullptr || !dir->directory) return kPathNotFound;
  }
  return kOk;
}

// Missing directories are created under the names as given. The result is null when a part already
// exists as a file.
FakeFileSystem::Node* FakeFileSystem::make_dirs(const Location& location) {
  add_drive(location.drive);
  Node* dir = drives_.at(location.drive).get();
  for (const std::string& part : location.dirs) {
    Node* next = child(dir, part);
    if (next == nullptr) {
      auto node = std::make_unique<Node>();
      node->directory = true;
      node->id = next_id_++;
      next = node.get();
      dir->children[part] = std::move(node);
    }
    if (!next->directory) return nullptr;
    dir = next;
  }
  return dir;
}

// Drive C, dirs {"src"} and name "a.txt" give "C:\SRC\A.TXT". An empty name leaves a trailing
// backslash, as with "C:\SRC\", which lock_file uses as a directory key.
std::string FakeFileSystem::key_of(const Location& location) {
  std::string key = std::string(1, location.drive) + ":";
  for (const std::string& part : location.dirs) key += "\\" + dos_upper(part);
  return key + "\\" + dos_upper(location.name);
}

// Every call is counted, even one that fails. The counted fault wins over a per-file fault: with
// fail_at_ 7, the 7th write fails and so does every later one if persistent.
int FakeFileSystem::write_fault(const std::string& key) {
  std::lock_guard guard(mutex_);
  ++write_count_;
  if (fail_at_ > 0 && (write_count_ == fail_at_ || (fail_persistent_ && write_count_ > fail_at_))) {
    return fail_code_;
  }
  auto it = write_faults_.find(key);
  return it == write_faults_.end() ? kOk : it->second;
}

int FakeFileSystem::write_count() const {
  std::lock_guard guard(mutex_);
  return write_count_;
}

void FakeFileSystem::set_time(const DateTime& now) {
  std::lock_guard guard(mutex_);
  now_ = now;
}

char FakeFileSystem::current_drive() {
  std::lock_guard guard(mutex_);
  return current_drive_;
}

// A path with no final name, or one that runs through a file, is ignored without an error. An
// existing node keeps its id but gets a new Data, so handles opened earlier keep the old bytes. A
// directory under the exact same stored name becomes a file and loses its children.
void FakeFileSystem::add_file(std::string_view dos_path, std::string contents, DateTime mtime) {
  std::lock_guard guard(mutex_);
  DosPath path = parse_dos_path(dos_path);
  if (path.drive != 0) add_drive(path.drive);
  Location location;
  if (locate(dos_path, location) != kOk || location.name.empty()) return;
  Node* dir = make_dirs(location);
  if (dir == nullptr) return;
  // The name is stored exactly as given, next to names in another case.
  std::unique_ptr<Node>& slot = dir->children[location.name];
  if (slot == nullptr) {
    slot = std::make_unique<Node>();
    slot->id = next_id_++;
  }
  Node* node = slot.get();
  node->directory = false;
  node->children.clear();
  node->data = std::make_shared<Data>(Data{std::move(contents), mtime});
}

// The final name is taken as one more directory, so "A\B" and "A\B\" both create B.
void FakeFileSystem::add_directory(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  DosPath path = parse_dos_path(dos_path);
  if (path.drive != 0) add_drive(path.drive);
  Location location;
  if (locate(dos_path, location) != kOk) return;
  if (!location.name.empty()) location.dirs.push_back(location.name);
  make_dirs(location);
}

bool FakeFileSystem::has_file(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  if (locate(dos_path, location) != kOk || walk(location, dir) != kOk) return false;
  Node* node = child(dir, location.name);
  return node != nullptr && !node->directory;
}

bool FakeFileSystem::has_directory(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  if (locate(dos_path, location) != kOk || walk(location, dir) != kOk) return false;
  // A path naming only directories, such as the root or one with a trailing separator, is true
  // once walk succeeds.
  if (location.name.empty()) return true;
  Node* node = child(dir, location.name);
  return node != nullptr && node->directory;
}

// An empty result stands for a missing file, a directory, or an empty file alike.
std::string FakeFileSystem::contents(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  if (locate(dos_path, location) != kOk || walk(location, dir) != kOk) return {};
  Node* node = child(dir, location.name);
  return node != nullptr && !node->directory ? node->data->bytes : std::string();
}

DateTime FakeFileSystem::mtime(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  if (locate(dos_path, location) != kOk || walk(location, dir) != kOk) return {};
  Node* node = child(dir, location.name);
  return node != nullptr && !node->directory ? node->data->mtime : DateTime{};
}

namespace {
// Files are listed depth first in map order under their stored names. Empty directories produce
// nothing.
void collect_files(const FakeFileSystem::Node& dir, const std::string& prefix,
                   std::vector<std::string>& out) {
  for (const auto& [name, node] : dir.children) {
    if (node->directory) {
      collect_files(*node, prefix + name + "\\", out);
    } else {
      out.push_back(prefix + name);
    }
  }
}
}  // namespace

std::vector<std::string> FakeFileSystem::files() {
  std::lock_guard guard(mutex_);
  std::vector<std::string> out;
  for (const auto& [drive, root] : drives_) {
    collect_files(*root, std::string(1, drive) + ":\\", out);
  }
  return out;
}

// Only the parts of `dir` are kept, and they need not exist. Each drive keeps its own current
// directory.
void FakeFileSystem::set_current(char drive, std::string dir) {
  std::lock_guard guard(mutex_);
  current_drive_ = dos_upper(drive);
  add_drive(current_drive_);
  DosPath path = parse_dos_path(dir);
  std::vector<std::string> dirs;
  append_components(dirs, path.components);
  current_dirs_[current_drive_] = dirs;
}

// The result has no drive and no leading separator: {"src","lib"} gives "SRC\LIB", and the root
// gives an empty string.
std::string FakeFileSystem::current_directory() {
  std::lock_guard guard(mutex_);
  std::string out;
  for (const std::string& part : current_dirs_[current_drive_]) {
    if (!out.empty()) out += '\\';
    out += dos_upper(part);
  }
  return out;
}

// The fault is keyed on the canonical name, so any spelling of the path matches, and the file need
// not exist yet.
void FakeFileSystem::fail_writes_to(std::string_view dos_path, int code) {
  std::lock_guard guard(mutex_);
  Location location;
  if (locate(dos_path, location) == kOk) write_faults_[key_of(location)] = code;
}

void FakeFileSystem::fail_opens_of(std::string_view dos_path, int code) {
  std::lock_guard guard(mutex_);
  Location location;
  if (locate(dos_path, location) == kOk) open_faults_[key_of(location)] = code;
}

void FakeFileSystem::fail_reads_of(std::string_view dos_path, int code, uint64_t from) {
  std::lock_guard guard(mutex_);
  Location location;
  if (locate(dos_path, location) == kOk) read_faults_[key_of(location)] = {code, from};
}

// n counts from the writes made so far: with 5 writes done, n = 2 fails the 7th. An n of zero or
// less turns the counted fault off.
void FakeFileSystem::fail_nth_write(int n, int code, bool persistent) {
  std::lock_guard guard(mutex_);
  fail_at_ = n > 0 ? write_count_ + n : 0;
  fail_code_ = code;
  fail_persistent_ = persistent;
}

int FakeFileSystem::find_first(std::string_view spec, uint8_t attr, Search& search) {
  std::lock_guard guard(mutex_);
  search = Search{};
  Location location;
  // An empty spec means the current directory and is allowed only when searching for directories.
  int rc = locate(spec.empty() ? std::string_view(".\\") : spec, location);
  if (spec.empty() && (attr & kAttrDirectory) == 0) return kPathNotFound;
  if (rc != kOk) return rc;
  std::string pattern = location.name;
  // A path ending in a directory lists that directory with "*.*", but only when directories are
  // asked for.
  if (pattern.empty()) {
    if ((attr & kAttrDirectory) == 0) return kPathNotFound;
    pattern = "*.*";
  }
  Node* dir = nullptr;
  rc = walk(location, dir);
  if (rc != kOk) return rc;
  bool wild = has_wildcards(pattern);
  std::vector<std::pair<DirEntry, std::string>> found;
  for (const auto& [name, node] : dir->children) {
    // Stored names that are not valid DOS names are skipped. Directories appear only with
    // kAttrDirectory.
    if (!is_valid_dos_name(name) || !matches_wildcard(pattern, name)) continue;
    if (node->directory && (attr & kAttrDirectory) == 0) continue;
    DirEntry entry;
    entry.name = dos_upper(name);
    entry.attr = node->directory ? kAttrDirectory : kAttrNormal;
    if (!node->directory) {
      const DateTime& t = node->data->mtime;
      // The size is capped at UINT32_MAX, and dates before 1980 are reported as 1 January 1980.
      entry.size = static_cast<uint32_t>(std::min<size_t>(node->data->bytes.size(), UINT32_MAX));
      bool early = t.year < 1980;
      entry.year = early ? 1980 : t.year;
      entry.month = early ? 1 : t.month;
      entry.day = early ? 1 : t.day;
    }
    entry.device = 1;
    entry.inode = node->id;
    found.emplace_back(entry, name);
  }
  // Entries are sorted by uppercase name, and only the first of each case variant is kept. Without
  // wildcards the name equal to the pattern comes first, and after that an already uppercase name.
  // For "Readme" and "README" searched as "readme", neither equals the pattern, so README wins.
  auto rank = [&](const std::pair<DirEntry, std::string>& a) {
    // Without wildcards the name a lookup picks comes first: the exact one.
    return std::make_tuple(std::cref(a.first.name),
                           !(wild ? a.second == a.first.name : a.second == pattern),
                           a.second != a.first.name, std::cref(a.second));
  };
  std::sort(found.begin(), found.end(),
            [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  for (auto& [entry, stored] : found) {
    if (search.entries.empty() || search.entries.back().name != entry.name) {
      search.entries.push_back(std::move(entry));
    }
  }
  if (!search.entries.empty()) return kOk;
  // An empty result is kNoMoreFiles for a wildcard search and kFileNotFound for a plain name.
  return wild ? kNoMoreFiles : kFileNotFound;
}

// Requires a final name: "C:\A\" gives kPathNotFound even when A exists.
int FakeFileSystem::locate_entry(std::string_view name, Location& location, Node*& dir) {
  int rc = locate(name, location);
  if (rc == kOk && location.name.empty()) rc = kPathNotFound;
  if (rc == kOk) rc = walk(location, dir);
  return rc;
}

int FakeFileSystem::open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) {
  std::lock_guard guard(mutex_);
  file.reset();
  Location location;
  Node* dir = nullptr;
  int rc = locate_entry(name, location, dir);
  if (rc != kOk) return rc;
  std::string key = key_of(location);
  // Open faults are checked before existence, so they fire for missing files too.
  if (auto it = open_faults_.find(key); it != open_faults_.end()) return it->second;
  Node* node = child(dir, location.name);
  if (node != nullptr && node->directory) return kAccessDenied;
  if (node == nullptr && mode == OpenMode::kRead) return kFileNotFound;
  // Creating a file or truncating one counts as a write and can fail with a write fault. Opening
  // an existing file in other modes is not counted.
  if (node == nullptr || mode == OpenMode::kCreate) {
    rc = write_fault(key);
    if (rc != kOk) return rc;
  }
  if (node == nullptr) {
    auto fresh = std::make_unique<Node>();
    fresh->id = next_id_++;
    fresh->data = std::make_shared<Data>(Data{{}, now_});
    node = fresh.get();
    dir->children[location.name] = std::move(fresh);
  } else if (mode == OpenMode::kCreate) {
    // Truncation happens in place on the shared Data, so other open handles see the file empty.
    node->data->bytes.clear();
    node->data->mtime = now_;
  }
  file = std::make_unique<OpenFile>(*this, node->data, key, mode);
  return kOk;
}

// The source's open fault is checked, and then the destination counts one write before anything
// changes, so a failed copy creates no file.
int FakeFileSystem::copy_file(std::string_view source, std::string_view destination) {
  std::lock_guard guard(mutex_);
  if (source.empty()) return kCopyNoSource;
  if (destination.empty()) return kCopyNoDestination;
  Location from;
  Location to;
  Node* from_dir = nullptr;
  Node* to_dir = nullptr;
  int rc = locate_entry(source, from, from_dir);
  if (rc != kOk) return rc;
  Node* src = child(from_dir, from.name);
  if (src == nullptr) return kFileNotFound;
  if (src->directory) return kAccessDenied;
  if (auto it = open_faults_.find(key_of(from)); it != open_faults_.end()) return it->second;
  rc = locate_entry(destination, to, to_dir);
  if (rc != kOk) return rc;
  Node* dst = child(to_dir, to.name);
  // The same node reached under another spelling is refused.
  if (dst == src || (dst != nullptr && dst->directory)) return kAccessDenied;
  rc = write_fault(key_of(to));
  // kDiskFull is reported as kCopyShortWrite.
  if (rc != kOk) return rc == kDiskFull ? kCopyShortWrite : rc;
  if (dst == nullptr) {
    auto fresh = std::make_unique<Node>();
    fresh->id = next_id_++;
    fresh->data = std::make_shared<Data>();
    dst = fresh.get();
    to_dir->children[to.name] = std::move(fresh);
  }
  // An existing destination is overwritten in its own Data, so its open handles see the new bytes.
  // The modification time comes from the source.
  dst->data->bytes = src->data->bytes;
  dst->data->mtime = src->data->mtime;
  return kOk;
}

// The stored name is needed for the erase, because the given name may differ in case. Open handles
// keep the bytes.
int FakeFileSystem::delete_file(std::string_view name) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  int rc = locate_entry(name, location, dir);
  if (rc != kOk) return rc;
  std::string stored;
  Node* node = child(dir, location.name, &stored);
  if (node == nullptr) return kFileNotFound;
  if (node->directory) return kAccessDenied;
  rc = write_fault(key_of(location));
  if (rc != kOk) return rc;
  dir->children.erase(stored);
  return kOk;
}

// The source's write fault is returned without counting a write, and then the destination counts
// one. An existing file target is replaced but keeps its stored spelling. Renaming "a" to "A"
// finds the same node, so the new spelling is stored.
int FakeFileSystem::rename_file(std::string_view from, std::string_view to) {
  std::lock_guard guard(mutex_);
  Location a;
  Location b;
  Node* a_dir = nullptr;
  Node* b_dir = nullptr;
  int rc = locate_entry(from, a, a_dir);
  if (rc != kOk) return rc;
  std::string a_stored;
  Node* node = child(a_dir, a.name, &a_stored);
  if (node == nullptr) return kFileNotFound;
  rc = locate_entry(to, b, b_dir);
  if (rc != kOk) return rc;
  std::string b_stored;
  Node* target = child(b_dir, b.name, &b_stored);
  if (target != nullptr && target != node && (target->directory || node->directory)) {
    return kAccessDenied;
  }
  if (auto it = write_faults_.find(key_of(a)); it != write_faults_.end()) return it->second;
  rc = write_fault(key_of(b));
  if (rc != kOk) return rc;
  std::unique_ptr<Node> moved = std::move(a_dir->children[a_stored]);
  a_dir->children.erase(a_stored);
  if (target != nullptr && target != node) b_dir->children.erase(b_stored);
  b_dir->children[target == nullptr || target == node ? b.name : b_stored] = std::move(moved);
  return kOk;
}

// Releases its key when destroyed, and takes only the Locks mutex for that.
class FakeFileSystem::HeldLock : public FileLock {
 public:
  HeldLock(std::shared_ptr<Locks> locks, std::string key)
      : locks_(std::move(locks)), key_(std::move(key)) {}
  ~HeldLock() override {
    std::lock_guard guard(locks_->mutex);
    locks_->held.erase(key_);
  }

 private:
  std::shared_ptr<Locks> locks_;
  std::string key_;
};

// A name ending in a separator locks a directory under a key ending in "\". Any other name must be
// an existing file. Open faults apply to locking too.
int FakeFileSystem::lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) {
  std::lock_guard guard(mutex_);
  lock.reset();
  Location location;
  Node* dir = nullptr;
  std::string key;
  if (name.ends_with('\\') || name.ends_with('/')) {
    // A directory: its key ends in "\".
    int rc = locate(name, location);
    if (rc == kOk) rc = walk(location, dir);
    if (rc != kOk) return rc;
    key = key_of(location);
  } else {
    int rc = locate_entry(name, location, dir);
    if (rc != kOk) return rc;
    Node* node = child(dir, location.name);
    if (node == nullptr) return kFileNotFound;
    if (node->directory) return kAccessDenied;
    key = key_of(location);
  }
  if (auto it = open_faults_.find(key); it != open_faults_.end()) return it->second;
  {
    std::lock_guard held(locks_->mutex);
    // A key that is already held fails with kLockViolation, even for the same caller, until that
    // HeldLock is destroyed.
    if (!locks_->held.insert(key).second) return kLockViolation;
  }
  lock = std::make_unique<HeldLock>(locks_, key);
  return kOk;
}

// Names are KBSCR plus the last three digits of 1000 + count, so count 1 gives KBSCR001 and count
// 1000 gives KBSCR000. Names already in the root of the current drive are skipped. The notice gets
// the path and true, and a nonzero result stops the call before the directory is made.
int FakeFileSystem::make_scratch_directory(std::string& dos_path) {
  std::string path;
  ScratchNotice notice;
  {
    std::lock_guard guard(mutex_);
    if (refuse_scratch_) return kAccessDenied;
    Node* root = drives_.at(current_drive_).get();
    for (;;) {
      std::string name = "KBSCR" + std::to_string(1000 + ++scratch_count_).substr(1);
      if (child(root, name) != nullptr) continue;
      path = std::string(1, current_drive_) + ":\\" + name + "\\";
      break;
    }
    notice = scratch_notice_;
  }
  // Called without the lock: the notice may write files of its own.
  if (notice) {
    if (int rc = notice(path, true); rc != kOk) return rc;
  }
  add_directory(path);
  dos_path = path;
  return kOk;
}

void FakeFileSystem::set_scratch_notice(ScratchNotice notice) {
  std::lock_guard guard(mutex_);
  scratch_notice_ = std::move(notice);
}

// Only a top-level directory named with a trailing separator and starting with KBSCR is removed,
// along with everything in it. The erase uses the name exactly as given, so another case spelling
// removes nothing.
void FakeFileSystem::remove_scratch_directory(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  if (locate(dos_path, location) != kOk || location.dirs.size() != 1 || !location.name.empty()) {
    return;
  }
  const std::string& name = location.dirs[0];
  if (name.rfind("KBSCR", 0) != 0) return;
  drives_.at(location.drive)->children.erase(name);
}

// Always returns kOk. A directory at any depth whose 8-character name starts with KB is removed
// only when it holds no subdirectories, and its files go with it.
int FakeFileSystem::remove_left_scratch_directory(std::string_view dos_path) {
  std::lock_guard guard(mutex_);
  Location location;
  Node* dir = nullptr;
  if (!dos_path.ends_with('\\') || locate(dos_path, location) != kOk || location.dirs.empty() ||
      !location.name.empty()) {
    return kOk;
  }
  std::string name = location.dirs.back();
  location.dirs.pop_back();
  if (name.size() != 8 || !name.starts_with("KB") || walk(location, dir) != kOk) return kOk;
  Node* node = child(dir, name, &name);
  if (node == nullptr || !node->directory) return kOk;
  for (const auto& [entry, inside] : node->children) {
    if (inside->directory) return kOk;
  }
  dir->children.erase(name);
  return kOk;
}

// Existing parts take their stored spelling and the rest keep the spelling given. With C:\Docs
// stored as DOCS, the result is "/fake/C/DOCS".
std::string FakeFileSystem::host_path(std::string_view name) {
  std::lock_guard guard(mutex_);
  Location location;
  if (locate(name, location) != kOk) return {};
  std::string host = "/fake/" + std::string(1, location.drive);
  Node* dir = drives_.at(location.drive).get();
  std::vector<std::string> parts = location.dirs;
  if (!location.name.empty()) parts.push_back(location.name);
  for (const std::string& part : parts) {
    std::string stored = part;
    dir = child(dir, part, &stored);
    host += "/" + (dir != nullptr ? stored : part);
  }
  return host;
}

}  // namespace kobrix
