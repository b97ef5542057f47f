#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>

#include "platform/dos_names.h"
#include "platform/work_sharer.h"

namespace kobrix {
namespace {

void append_component(std::string& path, std::string_view name) {
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

std::string join(const std::string& dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out += dir;
  append_component(out, name);
  return out;
}

// `root` with `parts` below it.
std::string join_all(const std::string& root, const std::vector<std::string>& parts,
                     std::string_view last = {}) {
  size_t size = root.size() + last.size() + 1;
  for (const std::string& part : parts) size += part.size() + 1;
  std::string out;
  out.reserve(size);
  out += root;
  for (const std::string& part : parts) append_component(out, part);
  if (!last.empty()) append_component(out, last);
  return out;
}

std::vector<std::string> split_host(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The drive directories held open, with their host paths.
using Roots = std::vector<std::pair<std::string, int>>;

// A host path as a directory descriptor and a path from there.
struct HostAt {
  int fd;
  const char* path;
};

// A path below a drive's directory is walked from that directory's
// descriptor: the host looks up only the components below it. `host` must
// outlive the result.
HostAt host_at(const Roots& roots, const std::string& host) {
  for (const auto& [root, fd] : roots) {
    if (host.size() > root.size() + 1 && host[root.size()] == '/' &&
        host.compare(0, root.size(), root) == 0) {
      return {fd, host.c_str() + root.size() + 1};
    }
  }
  return {AT_FDCWD, host.c_str()};
}

int stat_at(const Roots& roots, const std::string& host, struct stat& st, bool follow) {
  HostAt at = host_at(roots, host);
  return ::fstatat(at.fd, at.path, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

int open_at(const Roots& roots, const std::string& host, int flags, mode_t mode = 0) {
  HostAt at = host_at(roots, host);
  return ::openat(at.fd, at.path, flags, mode);
}

// The entries of a directory, read straight into a buffer of its own.
class DirectoryReader {
 public:
  DirectoryReader() = default;
  DirectoryReader(const Roots& roots, const std::string& dir) { open(roots, dir); }
  ~DirectoryReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // False with errno set when the directory cannot be opened.
  bool open(const Roots& roots, const std::string& dir) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = open_at(roots, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error_ = 0;
    position_ = length_ = 0;
    return fd_ >= 0;
  }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The errno of a listing that failed part-way; 0 when none did.
  int error() const { return error_; }
  // The next entry; nullptr at the end or when reading fails (error()
  // tells which).
  const dirent64* next() {
    if (position_ >= length_) {
      ssize_t n = ::getdents64(fd_, buffer_, sizeof buffer_);
      if (n < 0) error_ = errno;
      if (n <= 0) return nullptr;
      length_ = static_cast<size_t>(n);
      position_ = 0;
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + position_);
    position_ += entry->d_reclen;
    return entry;
  }

 private:
  int fd_ = -1;
  int error_ = 0;
  size_t position_ = 0;
  size_t length_ = 0;
  alignas(dirent64) char buffer_[32768];
};

// The first entry in byte order of an open directory that equals `name`
// without regard to case: 0, or 2 when there is none.
int find_in_listing(DirectoryReader& d, std::string_view name, std::string& found) {
  bool any = false;
  while (const dirent64* e = d.next()) {
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || !equal_ignoring_case(n, name)) continue;
    if (!any || n < found) found = n;
    any = true;
  }
  return any ? kOk : kFileNotFound;
}

// The entry of `dir` that `name` stands for: the exact name when it exists,
// else the first entry in byte order that differs only in case. Returns 0, 2
// when there is none, or the code of a directory that cannot be read.
// `exact_missing` tells that the exact name is known not to be there.
int match_component(const Roots& roots, const std::string& dir, const std::string& name,
                    std::string& found, bool exact_missing = false) {
  struct stat st;
  if (!exact_missing && stat_at(roots, join(dir, name), st, false) == 0) {
    found = name;
    return kOk;
  }
  DirectoryReader d(roots, dir);
  if (!d.is_open()) return HostFileSystem::dos_code(errno, false);
  return find_in_listing(d, name, found);
}

bool is_directory(const Roots& roots, const std::string& host) {
  struct stat st;
  return stat_at(roots, host, st, true) == 0 && S_ISDIR(st.st_mode);
}

void fill_date(time_t mtime, DirEntry& entry) {
  struct tm tm {};
  if (::localtime_r(&mtime, &tm) == nullptr || tm.tm_year + 1900 < 1980) {
    entry.year = 1980;
    entry.month = 1;
    entry.day = 1;
    return;
  }
  entry.year = tm.tm_year + 1900;
  entry.month = tm.tm_mon + 1;
  entry.day = tm.tm_mday;
}

// An entry of a search, or nothing when the entry is not visible to a search
// with `attr`. `path` is looked up from the directory open as `dir_fd`.
bool entry_from_stat(const struct stat& st, std::string_view name, uint8_t attr, DirEntry& entry) {
  if (S_ISDIR(st.st_mode)) {
    if ((attr & kAttrDirectory) == 0) return false;
    entry.attr = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    entry.attr = kAttrNormal;
  } else {
    return false;
  }
  entry.name = dos_upper(name);
  entry.size =
      st.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
  fill_date(st.st_mtime, entry);
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  return true;
}

bool make_entry(int dir_fd, const char* path, std::string_view name, uint8_t attr,
                DirEntry& entry) {
  struct stat st;
  return ::fstatat(dir_fd, path, &st, 0) == 0 && entry_from_stat(st, name, attr, entry);
}

// Adds the entry `name` of the host directory `dir` to `search` when a
// search with `attr` sees it: kOk, else kFileNotFound.
int take_entry(const Roots& roots, const std::string& dir, const std::string& name, uint8_t attr,
               Search& search) {
  DirEntry found;
  std::string host = join(dir, name);
  HostAt at = host_at(roots, host);
  if (!make_entry(at.fd, at.path, name, attr, found)) return kFileNotFound;
  search.entries.push_back(std::move(found));
  return kOk;
}

// A search for the valid name `name` in the host directory `dir` as written:
// a name that stands on disk as written is found with one lookup, else the
// first entry of the directory that differs from it only in case. Returns
// the search's result, or nothing when the directory cannot be read as
// written (the search goes the long way); `exact_missing` tells that the
// name as written is known not to be there.
std::optional<int> find_name_as_written(const Roots& roots, const std::string& dir,
                                        const std::string& name, uint8_t attr, bool& exact_missing,
                                        Search& search) {
  std::string host = join(dir, name);
  struct stat st;
  if (stat_at(roots, host, st, false) == 0) {
    DirEntry found;
    if (S_ISLNK(st.st_mode) && stat_at(roots, host, st, true) != 0) return kFileNotFound;
    if (!entry_from_stat(st, name, attr, found)) return kFileNotFound;
    search.entries.push_back(std::move(found));
    return kOk;
  }
  exact_missing = errno == ENOENT;
  if (!exact_missing) return std::nullopt;
  DirectoryReader d(roots, dir);
  if (!d.is_open()) return std::nullopt;
  std::string entry;
  if (find_in_listing(d, name, entry) != kOk) return kFileNotFound;
  return take_entry(roots, dir, entry, attr, search);
}

// A search for the name `name` in the resolved host directory `dir`: the
// entry it stands for (match_component()).
int find_name(const Roots& roots, const std::string& dir, const std::string& name, uint8_t attr,
              bool exact_missing, Search& search) {
  std::string entry;
  int rc = match_component(roots, dir, name, entry, exact_missing);
  if (rc != kOk) return rc;
  return take_entry(roots, dir, entry, attr, search);
}

// The names of the open directory `d` that are valid DOS names and match
// `pattern`, and for each whether it must be looked up: always with
// `file_details`, else only what the listing does not show as a normal file.
void read_matching_names(DirectoryReader& d, const std::string& pattern, bool file_details,
                         std::vector<std::string>& names, std::vector<uint8_t>& look_up) {
  // "*.*" matches every valid name.
  const bool every_name = pattern == "*.*";
  while (const dirent64* e = d.next()) {
    std::string_view name = e->d_name;
    if (!is_valid_dos_name(name) || (!every_name && !matches_wildcard(pattern, name))) continue;
    names.emplace_back(name);
    look_up.push_back(file_details || e->d_type != DT_REG);
  }
}

// The entries of `names` (in the directory open as `dir_fd`), looked up on
// two threads in a large directory; `visible` tells which a search with
// `attr` sees.
void make_entries(int dir_fd, const std::vector<std::string>& names,
                  const std::vector<uint8_t>& look_up, uint8_t attr, WorkSharer& sharer,
                  std::vector<DirEntry>& made, std::vector<uint8_t>& visible) {
  made.assign(names.size(), DirEntry{});
  visible.assign(names.size(), 1);
  auto make_range = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      if (look_up[i]) {
        visible[i] = make_entry(dir_fd, names[i].c_str(), names[i], attr, made[i]);
      } else {
        made[i].name = dos_upper(names[i]);
      }
    }
  };
  sharer.for_each(names.size(), make_range);
}

// The visible entries in byte order of their upper-case names, one for each
// name. Each entry is ranked by its upper-case name (an 8.3 name fits in 16
// bytes, compared as two numbers), then by the host name it came from, so
// that of two names that differ only in case the one a lookup would pick is
// kept: the upper-case one, else the first in byte order.
std::vector<DirEntry> in_dos_name_order(const std::vector<std::string>& names,
                                        std::vector<DirEntry>& made,
                                        const std::vector<uint8_t>& visible) {
  struct Rank {
    uint64_t high;
    uint64_t low;
    uint32_t entry;
    uint32_t host;  // index of the host name when it is not upper case
  };
  constexpr uint32_t kUpperCase = UINT32_MAX;
  std::vector<DirEntry> entries;
  std::vector<std::string> hosts;
  std::vector<Rank> ranks;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!visible[i]) continue;
    const std::string& name = names[i];
    DirEntry& entry = made[i];
    Rank rank{0, 0, static_cast<uint32_t>(entries.size()), kUpperCase};
    for (size_t k = 0; k < 16; ++k) {
      uint64_t byte = k < entry.name.size() ? static_cast<unsigned char>(entry.name[k]) : 0;
      (k < 8 ? rank.high : rank.low) |= byte << (8 * (7 - k % 8));
    }
    if (entry.name != name) {
      rank.host = static_cast<uint32_t>(hosts.size());
      hosts.emplace_back(name);
    }
    entries.push_back(std::move(entry));
    ranks.push_back(rank);
  }
  // No two entries rank equal: the host names differ.
  std::sort(ranks.begin(), ranks.end(), [&](const Rank& a, const Rank& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.host == kUpperCase || b.host == kUpperCase) {
      return a.host == kUpperCase && b.host != kUpperCase;
    }
    return hosts[a.host] < hosts[b.host];
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(ranks.size());
  for (size_t i = 0; i < ranks.size(); ++i) {
    if (i == 0 || ranks[i].high != ranks[i - 1].high || ranks[i].low != ranks[i - 1].low) {
      sorted.push_back(std::move(entries[ranks[i].entry]));
    }
  }
  return sorted;
}

// The entries of the open directory `d` that `pattern` matches and a search
// with `attr` sees, in byte order of their upper-case names. The names are
// read first (the reader's buffer is reused), then their entries made.
std::vector<DirEntry> list_matching(DirectoryReader& d, const std::string& pattern, uint8_t attr,
                                    bool file_details, WorkSharer& sharer) {
  std::vector<std::string> names;
  std::vector<uint8_t> look_up;
  read_matching_names(d, pattern, file_details, names, look_up);
  std::vector<DirEntry> made;
  std::vector<uint8_t> visible;
  make_entries(d.fd(), names, look_up, attr, sharer, made, visible);
  return in_dos_name_order(names, made, visible);
}

// Flushes a host directory's entries to the disk; errors are ignored (a
// host that cannot sync a directory syncs it with its files).
void sync_directory(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string parent_of(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

}  // namespace

// What happens to a file written for the run when it is closed.
struct Commit {
  bool durable = false;    // its data is flushed to the disk
  bool new_entry = false;  // it was created: flushed even when left empty
  // A file replaced is written under `temporary` and renamed over `target`
  // (both host paths) once complete.
  std::string temporary;
  std::string target;
};

namespace {

// The DOS code for a failed write, flush or close: a full disk is one.
int write_error(int error) {
  return HostFileSystem::dos_code(error, true);
}

class HostFile : public File {
 public:
  // `end` is the size of a regular file opened for reading, as it was at the
  // open; kUnknownEnd for any other.
  static constexpr uint64_t kUnknownEnd = UINT64_MAX;
  HostFile(int fd, bool append, uint64_t end, Commit commit = {})
      : fd_(fd), append_(append), end_(end), commit_(std::move(commit)) {}
  ~HostFile() override { close(); }

  int read_at(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    *got = 0;
    while (*got < n) {
      ssize_t r = ::pread(fd_, buffer + *got, n - *got, static_cast<off_t>(offset + *got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return HostFileSystem::dos_code(errno, true);
      if (r == 0) break;
      *got += static_cast<size_t>(r);
      // A read that stops where the file ended at the open has met the end;
      // one that stops anywhere else reads on (to the end or an error).
      if (*got < n && offset + *got == end_) break;
    }
    return kOk;
  }

  int write_at(uint64_t offset, const char* data, size_t n) override {
    written_ = true;
    size_t done = 0;
    while (done < n) {
      ssize_t r = append_ ? ::write(fd_, data + done, n - done)
                          : ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return HostFileSystem::dos_code(errno, true);
      if (r == 0) return kDiskFull;
      done += static_cast<size_t>(r);
    }
    return kOk;
  }

  uint64_t size() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  int fd() const { return fd_; }

  // Closes without completing: a replacement is removed, the file it was to
  // replace stays as it was.
  void abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    if (!commit_.temporary.empty()) ::unlink(commit_.temporary.c_str());
  }

  // A durable file is on the disk when close() returns: its data flushed,
  // a replacement renamed over the file it replaces and that directory
  // flushed. A replacement that cannot be completed is removed and
  // leaves the file it was to replace as it was.
  int close() override {
    if (fd_ < 0) return kOk;
    int rc = kOk;
    const bool replacing = !commit_.temporary.empty();
    if (commit_.durable && (written_ || replacing || commit_.new_entry) && ::fsync(fd_) != 0 &&
        errno != EINTR) {
      rc = write_error(errno);
    }
    if (::close(fd_) != 0 && errno != EINTR && rc == kOk) rc = write_error(errno);
    fd_ = -1;
    if (replacing) {
      if (rc == kOk && ::rename(commit_.temporary.c_str(), commit_.target.c_str()) != 0) {
        rc = HostFileSystem::dos_code(errno, true);
      }
      if (rc != kOk) ::unlink(commit_.temporary.c_str());
    }
    // A new file's entry reaches the disk with the next rename in its
    // directory, or with sync_directory_of().
    if (rc == kOk && commit_.durable && replacing) sync_directory(parent_of(commit_.target));
    return rc;
  }

 private:
  int fd_;
  bool append_;
  uint64_t end_;
  Commit commit_;
  bool written_ = false;
};

}  // namespace

int HostFileSystem::dos_code(int error, bool final_component) {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
      return final_component ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
      return kAccessDenied;
    case EXDEV:
      return 17;  // not the same device
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return kGeneralFailure;
  }
}

HostFileSystem::HostFileSystem(std::map<char, std::string> drives) {
  if (drives.empty()) drives[('C')] = "/";
  for (auto& [letter, dir] : drives) {
    std::string host = dir.empty() ? std::string("/") : dir;
    if (char* real = ::realpath(host.c_str(), nullptr)) {
      host = real;
      std::free(real);
    }
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    drives_[dos_upper(letter)] = host;
  }
  for (const auto& [letter, host] : drives_) {
    if (host == "/") continue;
    int fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) root_fds_.emplace_back(host, fd);
  }
}

HostFileSystem::~HostFileSystem() {
  for (const auto& root : root_fds_) ::close(root.second);
  while (!scratch_.empty()) {
    std::string dir = *scratch_.begin();
    scratch_.erase(scratch_.begin());
    ::nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
}

HostFileSystem::WorkingDirectory HostFileSystem::working_directory() const {
  WorkingDirectory wd;
  char buffer[PATH_MAX];
  wd.host = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
  size_t best = 0;
  for (const auto& [letter, root] : drives_) {
    bool contains = root == "/" || wd.host == root ||
                    (wd.host.size() > root.size() && wd.host.compare(0, root.size(), root) == 0 &&
                     wd.host[root.size()] == '/');
    if (contains && (!wd.inside || root.size() > best)) {
      wd.inside = true;
      wd.drive = letter;
      best = root.size();
    }
  }
  if (wd.inside) wd.below = split_host(std::string_view(wd.host).substr(best));
  return wd;
}

int HostFileSystem::locate(std::string_view name, Location& location) const {
  DosPath path = parse_dos_path(name);
  if (path.drive == 0 && !path.rooted && path.components.empty()) return kPathNotFound;
  // Only a name without a drive or without a root depends on the working
  // directory.
  WorkingDirectory wd;
  if (path.drive == 0 || !path.rooted) wd = working_directory();
  std::vector<std::string> dirs;
  if (path.drive == 0 && !path.rooted && !wd.inside) {
    location.root = wd.host;
  } else {
    char drive = path.drive != 0 ? path.drive : wd.drive;
    auto it = drives_.find(drive);
    if (it == drives_.end()) return kPathNotFound;
    location.root = it->second;
    if (!path.rooted && drive == wd.drive && wd.inside) dirs = std::move(wd.below);
  }
  std::vector<std::string>& rest = path.components;
  location.name.clear();
  if (!path.trailing_separator && !rest.empty() && rest.back() != "." && rest.back() != "..") {
    location.name = std::move(rest.back());
    rest.pop_back();
  }
  bool plain = std::none_of(rest.begin(), rest.end(),
                            [](const std::string& part) { return part == "." || part == ".."; });
  if (dirs.empty() && plain) {
    location.dirs = std::move(rest);
  } else {
    append_components(dirs, rest);
    location.dirs = std::move(dirs);
  }
  return kOk;
}

int HostFileSystem::resolve_directory(const Location& location, std::string& host_dir) const {
  // Names mostly stand on disk as written: when the path as given is a
  // directory, every component matched itself exactly.
  host_dir = join_all(location.root, location.dirs);
  if (location.dirs.empty() || is_directory(root_fds_, host_dir)) return kOk;

  host_dir = location.root;
  for (const std::string& dir : location.dirs) {
    std::string found;
    int rc = match_component(root_fds_, host_dir, dir, found);
    if (rc == kFileNotFound) return kPathNotFound;
    if (rc != kOk) return rc;
    append_component(host_dir, found);
    if (!is_directory(root_fds_, host_dir)) return kPathNotFound;
  }
  return kOk;
}

int HostFileSystem::resolve(std::string_view name, std::string& host, bool& found) const {
  Location location;
  int rc = locate(name, location);
  if (rc != kOk) return rc;
  if (location.name.empty()) return kPathNotFound;
  // The whole path as given: an exact match of every component.
  host = join_all(location.root, location.dirs);
  size_t dir_length = host.size();
  append_component(host, location.name);
  struct stat st;
  if (stat_at(root_fds_, host, st, false) == 0) {
    found = true;
    return kOk;
  }
  bool exact_missing = errno == ENOENT;
  std::string entry;
  if (exact_missing) {
    // Not there as written: the directory as written, when it is one, is
    // listed for the name in another case.
    std::string dir = host.substr(0, dir_length);
    DirectoryReader d(root_fds_, dir);
    if (d.is_open()) {
      found = find_in_listing(d, location.name, entry) == kOk;
      host = join(dir, found ? entry : location.name);
      return kOk;
    }
  }
  std::string dir;
  rc = resolve_directory(location, dir);
  if (rc != kOk) return rc;
  // The directory as written was looked in already.
  exact_missing =
      exact_missing && dir.size() == dir_length && host.compare(0, dir_length, dir) == 0;
  rc = match_component(root_fds_, dir, location.name, entry, exact_missing);
  if (rc != kOk && rc != kFileNotFound) return rc;
  found = rc == kOk;
  host = join(dir, found ? entry : location.name);
  return kOk;
}

int HostFileSystem::find_first(std::string_view spec, uint8_t attr, Search& search) {
  return this->search(spec, attr, true, search);
}

int HostFileSystem::find_first_for_walk(std::string_view spec, Search& search) {
  return this->search(spec, kAttrDirectory, false, search);
}

int HostFileSystem::locate_search(std::string_view spec, uint8_t attr, Location& location,
                                  std::string& pattern) const {
  int rc = kOk;
  if (spec.empty()) {
    if ((attr & kAttrDirectory) == 0) return kPathNotFound;
    rc = locate(".\\", location);
  } else {
    rc = locate(spec, location);
  }
  if (rc != kOk) return rc;
  pattern = location.name;
  if (pattern.empty()) {
    if ((attr & kAttrDirectory) == 0) return kPathNotFound;
    pattern = "*.*";
  }
  return kOk;
}

int HostFileSystem::search(std::string_view spec, uint8_t attr, bool file_details, Search& search) {
  search = Search{};
  Location location;
  std::string pattern;
  if (int rc = locate_search(spec, attr, location, pattern); rc != kOk) return rc;
  const bool single = !has_wildcards(pattern);
  bool exact_missing = false;
  std::string as_written;
  if (single && is_valid_dos_name(pattern)) {
    as_written = join_all(location.root, location.dirs);
    if (std::optional<int> rc =
            find_name_as_written(root_fds_, as_written, pattern, attr, exact_missing, search)) {
      return *rc;
    }
  }
  // A directory that stands on disk as written opens without a lookup of
  // its components; any other goes the long way.
  DirectoryReader d;
  std::string dir;
  if (!single && !location.dirs.empty())
    d.open(root_fds_, dir = join_all(location.root, location.dirs));
  if (!d.is_open()) {
    if (int rc = resolve_directory(location, dir); rc != kOk) return rc;
  }

  if (single) {
    if (!is_valid_dos_name(pattern)) return kFileNotFound;
    return find_name(root_fds_, dir, pattern, attr, exact_missing && dir == as_written, search);
  }
  if (!d.is_open() && !d.open(root_fds_, dir)) return dos_code(errno, false);
  search.entries = list_matching(d, pattern, attr, file_details, *sharer_);
  // A listing cut short by an I/O error is no complete one.
  if (d.error() != 0) {
    search = Search{};
    return dos_code(d.error(), false);
  }
  return search.entries.empty() ? kNoMoreFiles : kOk;
}

int HostFileSystem::open_for_reading(const std::string& host) {
  // Reading a board's files leaves their access times alone where the host
  // allows it (the owner's files): the nightly run is not a download.
  if (no_access_time_) {
    int fd = open_at(root_fds_, host, O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
    no_access_time_ = false;
  }
  return open_at(root_fds_, host, O_RDONLY | O_CLOEXEC);
}

bool HostFileSystem::in_scratch(const std::string& host) {
  std::lock_guard lock(scratch_mutex_);
  for (const std::string& dir : scratch_) {
    if (host.size() > dir.size() && host[dir.size()] == '/' &&
        host.compare(0, dir.size(), dir) == 0)
      return true;
  }
  return false;
}

std::string HostFileSystem::temporary_name(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // Never a valid 8.3 name, so that no search sees it; always the same for
  // one file, so that one a killed run left is replaced by the next.
  return join(parent_of(target), "." + base.substr(0, 200) + std::string(kTemporarySuffix));
}

int HostFileSystem::open_output(const std::string& host, bool found, int access, mode_t new_mode,
                                bool new_beside, int& fd, Commit& commit) {
  commit = Commit{};
  commit.target = host;
  fd = -1;
  if (in_scratch(host)) {
    fd = open_at(root_fds_, host, access | O_CREAT | O_TRUNC | O_CLOEXEC, new_mode);
    return fd >= 0 ? kOk : dos_code(errno, true);
  }
  // An existing file written over where it is, flushed when closed.
  auto write_in_place = [&] {
    fd = open_at(root_fds_, host, access | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return dos_code(errno, true);
    commit.durable = true;
    return kOk;
  };
  struct stat st;
  const bool existing = found && stat_at(root_fds_, host, st, true) == 0 && S_ISREG(st.st_mode);
  // A file with other hard links is rewritten in place, so that each of its
  // names reads the new contents.
  const bool in_place = existing && st.st_nlink > 1;
  if ((existing && !in_place) || (!found && new_beside)) {
    // A symlinked file is replaced where it really lies: the link stays.
    std::string target = host;
    struct stat link;
    if (existing && stat_at(root_fds_, host, link, false) == 0 && S_ISLNK(link.st_mode)) {
      if (char* real = ::realpath(host.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    std::string temporary = temporary_name(target);
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                existing ? 0600 : new_mode);
    if (fd >= 0) {
      // The replacement keeps the file's owner (where the run may give it),
      // group and mode; the board may rely on any of them.
      if (existing) {
        if (::fchown(fd, ::geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1), st.st_gid) != 0) {
        }
        ::fchmod(fd, st.st_mode & 07777);
      }
      commit.durable = true;
      commit.temporary = std::move(temporary);
      commit.target = std::move(target);
      return kOk;
    }
    // A directory that the run may not add to, with a file that it may
    // write: the file is rewritten in place.
    if (!existing || (errno != EACCES && errno != EPERM && errno != EROFS)) {
      return dos_code(errno, true);
    }
    return write_in_place();
  }
  if (in_place) return write_in_place();
  fd = open_at(root_fds_, host, access | O_CREAT | O_TRUNC | O_CLOEXEC, new_mode);
  if (fd < 0) return dos_code(errno, true);
  // Devices and the like are written as they are.
  commit.durable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  commit.new_entry = !found;
  return kOk;
}

int HostFileSystem::open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) {
  file.reset();
  std::string host;
  bool found = false;
  int rc = kOk;
  int fd = -1;
  if (mode == OpenMode::kRead) {
    // A name that stands on disk as written opens without a lookup of its
    // components; any other goes the long way.
    Location location;
    if (locate(name, location) == kOk && !location.name.empty()) {
      host = join_all(location.root, location.dirs, location.name);
      fd = open_for_reading(host);
    }
  }
  if (fd < 0) {
    rc = resolve(name, host, found);
    if (rc != kOk) return rc;
    if (!found && mode == OpenMode::kRead) return kFileNotFound;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
  }
  Commit commit;
  if (fd < 0 && mode == OpenMode::kCreate) {
    rc = open_output(host, found, O_RDWR, 0666, false, fd, commit);
    if (rc != kOk) return rc;
  } else if (fd < 0) {
    fd = mode == OpenMode::kRead ? open_for_reading(host) : open_at(root_fds_, host, flags, 0666);
    if (fd < 0) return dos_code(errno, true);
    // A file updated in place is flushed when closed; the log, appended to
    // line by line, is left to the host.
    if (mode == OpenMode::kReadWrite && !in_scratch(host)) {
      commit.durable = true;
      commit.new_entry = !found;
      commit.target = host;
    }
  }
  // A directory opens for reading but is no file; opened for writing it
  // fails above (EISDIR).
  struct stat st;
  if (mode == OpenMode::kRead && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd);
    return kAccessDenied;
  }
  uint64_t end = mode == OpenMode::kRead && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size)
                                                                : HostFile::kUnknownEnd;
  file = std::make_unique<HostFile>(fd, mode == OpenMode::kAppend, end, std::move(commit));
  return kOk;
}

int HostFileSystem::copy_file(std::string_view source, std::string_view destination) {
  if (source.empty()) return kCopyNoSource;
  if (destination.empty()) return kCopyNoDestination;
  std::string from, to;
  bool found = false;
  int rc = resolve(source, from, found);
  if (rc != kOk) return rc;
  if (!found) return kFileNotFound;
  rc = resolve(destination, to, found);
  if (rc != kOk) return rc;

  int in = open_for_reading(from);
  if (in < 0) return dos_code(errno, true);
  struct stat src;
  struct stat dst;
  if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    ::close(in);
    return kAccessDenied;
  }
  // Copying a file onto itself would truncate it before it is read.
  if (found && stat_at(root_fds_, to, dst, true) == 0 && dst.st_dev == src.st_dev &&
      dst.st_ino == src.st_ino) {
    ::close(in);
    return kAccessDenied;
  }
  // A new copy gets the source's permissions (as the host's umask allows);
  // a file replaced keeps its own.
  rc = copy_into(in, src, to, found, true);
  // A disk without room for the copy beside the file it replaces still
  // takes it in the file's place: the one file a copy may replace is a
  // backup or a file that a backup is being restored over.
  if (rc == kDiskFull && found) rc = copy_into(in, src, to, found, false);
  ::close(in);
  return rc == kDiskFull ? kCopyShortWrite : rc;
}

int HostFileSystem::copy_into(int in, const struct stat& src, const std::string& to, bool found,
                              bool beside) {
  int out = -1;
  Commit commit;
  int rc = kOk;
  if (beside) {
    rc = open_output(to, found, O_WRONLY, src.st_mode & 0777, true, out, commit);
  } else {
    out = open_at(root_fds_, to, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) rc = dos_code(errno, true);
    commit.durable = !in_scratch(to);
    commit.target = to;
  }
  if (rc != kOk) return rc;
  HostFile copy(out, false, HostFile::kUnknownEnd, std::move(commit));
  char block[65536];
  uint64_t offset = 0;
  for (;;) {
    ssize_t got = ::pread(in, block, sizeof block, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      rc = dos_code(errno, true);
      break;
    }
    if (got == 0) break;
    rc = copy.write_at(offset, block, static_cast<size_t>(got));
    if (rc != kOk) break;
    offset += static_cast<uint64_t>(got);
  }
  if (rc == kOk) {
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    if (::futimens(copy.fd(), times) != 0) rc = dos_code(errno, true);
  }
  if (rc == kOk) {
    rc = copy.close();
  } else {
    copy.abandon();
  }
  return rc;
}

int HostFileSystem::delete_file(std::string_view name) {
  std::string host;
  bool found = false;
  int rc = resolve(name, host, found);
  if (rc != kOk) return rc;
  if (!found) return kFileNotFound;
  // A directory is refused by the host (EISDIR, or EPERM elsewhere).
  HostAt at = host_at(root_fds_, host);
  return ::unlinkat(at.fd, at.path, 0) == 0 ? kOk : dos_code(errno, true);
}

void HostFileSystem::sync_directory_of(std::string_view name) {
  std::string host;
  bool found = false;
  if (resolve(name, host, found) == kOk) sync_directory(parent_of(host));
}

namespace {

// flock() on a descriptor of the file: the kernel drops the lock when the
// descriptor is closed, which also happens when the process dies. The
// descriptor is not inherited by the commands the run starts, so a command
// that outlives a killed run cannot keep the lock.
class HostFileLock : public FileLock {
 public:
  explicit HostFileLock(int fd) : fd_(fd) {}
  ~HostFileLock() override { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace

int HostFileSystem::lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) {
  lock.reset();
  std::string host;
  if (name.ends_with('\\') || name.ends_with('/')) {
    // A directory: the same inode as long as it exists, whatever is
    // replaced inside it.
    Location location;
    int rc = locate(name, location);
    if (rc == kOk) rc = resolve_directory(location, host);
    if (rc != kOk) return rc;
  } else {
    bool found = false;
    int rc = resolve(name, host, found);
    if (rc != kOk) return rc;
    if (!found) return kFileNotFound;
  }
  int fd = open_at(root_fds_, host, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return dos_code(errno, true);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? kLockViolation : kGeneralFailure;
  }
  lock = std::make_unique<HostFileLock>(fd);
  return kOk;
}

int HostFileSystem::rename_file(std::string_view from, std::string_view to) {
  std::string source, target;
  bool found = false;
  int rc = resolve(from, source, found);
  if (rc != kOk) return rc;
  if (!found) return kFileNotFound;
  rc = resolve(to, target, found);
  if (rc != kOk) return rc;
  if (found) {
    // A new spelling of the same file: take the name as given.
    struct stat a;
    struct stat b;
    if (stat_at(root_fds_, source, a, true) == 0 && stat_at(root_fds_, target, b, true) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
      Location location;
      locate(to, location);
      target = join(target.substr(0, target.rfind('/')), location.name);
    }
  }
  struct stat replaced;
  bool replacing =
      found && stat_at(root_fds_, target, replaced, true) == 0 && S_ISREG(replaced.st_mode);
  if (replacing) {
    // The file renamed over another takes its place as the board knows it:
    // through a symlink to where it really lies, with its owner, group and
    // mode.
    struct stat link;
    if (stat_at(root_fds_, target, link, false) == 0 && S_ISLNK(link.st_mode)) {
      if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    struct stat moved;
    if (stat_at(root_fds_, source, moved, false) == 0 && S_ISREG(moved.st_mode) &&
        (moved.st_dev != replaced.st_dev || moved.st_ino != replaced.st_ino)) {
      HostAt at = host_at(root_fds_, source);
      if (::fchownat(at.fd, at.path, ::geteuid() == 0 ? replaced.st_uid : static_cast<uid_t>(-1),
                     replaced.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
      }
      ::fchmodat(at.fd, at.path, replaced.st_mode & 07777, 0);
    }
  }
  HostAt from_at = host_at(root_fds_, source);
  HostAt to_at = host_at(root_fds_, target);
  if (::renameat(from_at.fd, from_at.path, to_at.fd, to_at.path) != 0) {
    return dos_code(errno, true);
  }
  if (!in_scratch(target)) {
    std::string from_dir = parent_of(source);
    std::string to_dir = parent_of(target);
    sync_directory(to_dir);
    if (from_dir != to_dir) sync_directory(from_dir);
  }
  return kOk;
}

char HostFileSystem::current_drive() {
  return working_directory().drive;
}

std::string HostFileSystem::current_directory() {
  WorkingDirectory wd = working_directory();
  std::string out;
  for (const std::string& part : wd.below) {
    if (!out.empty()) out += '\\';
    out += dos_upper(part);
  }
  return out;
}

bool HostFileSystem::dos_path_for(const std::string& host, std::string& dos) {
  size_t best = 0;
  char drive = 0;
  for (const auto& [letter, root] : drives_) {
    bool contains = root == "/" || host == root ||
                    (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                     host[root.size()] == '/');
    if (contains && (drive == 0 || root.size() > best)) {
      drive = letter;
      best = root.size();
    }
  }
  if (drive == 0) return false;
  dos = std::string(1, drive) + ":\\";
  for (const std::string& part : split_host(std::string_view(host).substr(best))) {
    dos += dos_upper(part) + "\\";
  }
  // The DOS path must lead back to this very directory.
  std::string back = host_path(dos);
  while (back.size() > 1 && back.back() == '/') back.pop_back();
  return back == host;
}

int HostFileSystem::make_scratch_directory(std::string& dos_path) {
  dos_path.clear();
  WorkingDirectory wd = working_directory();
  std::vector<std::string> places = {"/tmp", wd.host};
  if (auto it = drives_.find(wd.drive); it != drives_.end()) places.push_back(it->second);
  for (const auto& [letter, root] : drives_) places.push_back(root);
  std::random_device seed;
  std::mt19937 random(seed());
  // Upper case, as its DOS path spells it, so that every lookup inside it
  // finds its components as written.
  const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  int rc = kPathNotFound;
  for (std::string place : places) {
    if (char* real = ::realpath(place.c_str(), nullptr)) {
      place = real;
      std::free(real);
    } else {
      continue;
    }
    std::string probe;
    if (!dos_path_for(place, probe)) continue;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "KB";
      for (int i = 0; i < 6; ++i) name += digits[random() % (sizeof digits - 1)];
      std::string existing;
      if (match_component(root_fds_, place, name, existing) == kOk) continue;
      std::string host = join(place, name);
      std::string dos = probe + name + "\\";
      ScratchNotice notice;
      {
        std::lock_guard lock(scratch_mutex_);
        notice = scratch_notice_;
      }
      if (notice) {
        if (int noted = notice(dos, true); noted != kOk) return noted;
      }
      if (::mkdir(host.c_str(), 0700) != 0) {
        int error = errno;
        if (notice) notice(dos, false);
        if (error == EEXIST) continue;
        rc = dos_code(error, true);
        break;
      }
      if (!dos_path_for(host, dos_path)) {
        ::rmdir(host.c_str());
        if (notice) notice(dos, false);
        dos_path.clear();
        break;
      }
      std::lock_guard lock(scratch_mutex_);
      scratch_.insert(host);
      return kOk;
    }
  }
  return rc;
}

void HostFileSystem::set_scratch_notice(ScratchNotice notice) {
  std::lock_guard lock(scratch_mutex_);
  scratch_notice_ = std::move(notice);
}

void HostFileSystem::remove_scratch_directory(std::string_view dos_path) {
  std::string host = host_path(dos_path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  {
    std::lock_guard lock(scratch_mutex_);
    if (scratch_.erase(host) == 0) return;
  }
  ::nftw(
      host.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

int HostFileSystem::remove_left_scratch_directory(std::string_view dos_path) {
  if (!dos_path.ends_with('\\')) return kOk;
  std::string host = host_path(dos_path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  std::string name = host.substr(host.rfind('/') + 1);
  bool named = name.size() == 8 && name.starts_with("KB") &&
               std::all_of(name.begin() + 2, name.end(),
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
  struct stat st;
  if (!named || ::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kOk;
  // What an extraction leaves: a few files, no directory.
  std::vector<std::string> files;
  if (DIR* dir = ::opendir(host.c_str())) {
    bool plain = true;
    while (struct dirent* entry = ::readdir(dir)) {
      std::string file = entry->d_name;
      if (file == "." || file == "..") continue;
      std::string path = host + "/" + file;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || files.size() >= 16) {
        plain = false;
        break;
      }
      files.push_back(path);
    }
    ::closedir(dir);
    if (!plain) return kOk;
  } else {
    return dos_code(errno, true);
  }
  for (const std::string& file : files) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return dos_code(errno, true);
  }
  if (::rmdir(host.c_str()) != 0 && errno != ENOENT) return dos_code(errno, true);
  return kOk;
}

std::string HostFileSystem::host_path(std::string_view name) {
  Location location;
  if (locate(name, location) != kOk) return {};
  std::string host = location.root;
  bool resolving = true;
  std::vector<std::string> parts = location.dirs;
  if (!location.name.empty()) parts.push_back(location.name);
  for (const std::string& part : parts) {
    std::string found;
    if (resolving && match_component(root_fds_, host, part, found) == kOk) {
      host = join(host, found);
    } else {
      resolving = false;
      host = join(host, part);
    }
  }
  return host;
}

}  // namespace kobrix
