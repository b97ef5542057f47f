// The file system of the host, seen through DOS drive letters: each mapped
// drive letter stands for a host directory. Names are resolved without
// regard to case (an exact match wins, then the first match in byte order);
// searches see only valid 8.3 names, in byte order of their upper-cased names.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/work_sharer.h"

namespace kobrix {

struct Commit;

class HostFileSystem : public FileSystem {
 public:
  // Ends the name a replacement is written under before it is renamed over
  // the file it replaces (".FILES.DIR.kobrix-new" for FILES.DIR): never a
  // valid 8.3 name, so no search sees it.
  static constexpr std::string_view kTemporarySuffix = ".kobrix-new";

  // `drives` maps upper-case drive letters to host directories; an empty map
  // means drive C is the host root "/".
  explicit HostFileSystem(std::map<char, std::string> drives = {});
  // Removes the scratch directories that are still there.
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  int find_first(std::string_view spec, uint8_t attr, Search& search) override;
  int find_first_for_walk(std::string_view spec, Search& search) override;
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override;
  bool shared_between_threads() const override { return true; }
  int copy_file(std::string_view source, std::string_view destination) override;
  int delete_file(std::string_view name) override;
  void sync_directory_of(std::string_view name) override;
  int rename_file(std::string_view from, std::string_view to) override;
  // flock() on the file, held through a descriptor of its own.
  int lock_file(std::string_view name, std::unique_ptr<FileLock>& lock) override;
  char current_drive() override;
  std::string current_directory() override;
  // The scratch directory is made under /tmp when a drive reaches it, else in
  // the working directory, else at the root of the current drive or of
  // another mapped drive.
  int make_scratch_directory(std::string& dos_path) override;
  void set_scratch_notice(ScratchNotice notice) override;
  void remove_scratch_directory(std::string_view dos_path) override;
  int remove_left_scratch_directory(std::string_view dos_path) override;
  std::string host_path(std::string_view name) override;

  // The DOS result code for a host errno. `final_component` tells whether a
  // missing entry was the last part of the name (2) or a directory on the
  // way (3).
  static int dos_code(int error, bool final_component);

 private:
  // A name resolved up to the host directory it starts from.
  struct Location {
    std::string root;               // host directory (a drive's, or the working directory)
    std::vector<std::string> dirs;  // DOS directory components below root
    std::string name;               // last component; empty for "C:\BBS\"
  };
  struct WorkingDirectory {
    std::string host;  // getcwd()
    char drive = 'C';
    bool inside = false;             // inside a mapped drive
    std::vector<std::string> below;  // host components below the drive's directory
  };

  WorkingDirectory working_directory() const;
  // Whether a host path lies in one of the scratch directories: their files
  // are the run's own and need not reach the disk.
  bool in_scratch(const std::string& host);
  // The name a replacement of the host file `target` is written under.
  static std::string temporary_name(const std::string& target);
  // Opens the host file `host` for writing from its start (`access` is
  // O_WRONLY or O_RDWR); `found` tells that it exists. An existing regular
  // file outside the scratch directories is replaced: the new contents go
  // to a temporary file beside it (beside its target for a symlink), which
  // close() flushes and renames over it; so is a new file with `new_beside`
  // (it appears whole or not at all). A new file gets `new_mode`.
  int open_output(const std::string& host, bool found, int access, mode_t new_mode, bool new_beside,
                  int& fd, Commit& commit);
  // Copies the open regular file `in` (`src` its status) to the host file
  // `to`: as a replacement (`beside`), else written over in place.
  int copy_into(int in, const struct stat& src, const std::string& to, bool found, bool beside);
  // find_first; without `file_details` normal files that the directory
  // listing shows as such are not looked up.
  int search(std::string_view spec, uint8_t attr, bool file_details, Search& search);
  // The location a search names and the pattern of its last component;
  // "*.*" for a directory's entries (an empty spec or one ending in "\"),
  // which only a search for directories may ask for.
  int locate_search(std::string_view spec, uint8_t attr, Location& location,
                    std::string& pattern) const;
  int locate(std::string_view name, Location& location) const;
  int resolve_directory(const Location& location, std::string& host_dir) const;
  // Resolves the final component: `host` names the existing entry or, when
  // there is none, the name as given; `found` tells which.
  int resolve(std::string_view name, std::string& host, bool& found) const;
  bool dos_path_for(const std::string& host, std::string& dos);
  // open(2) for reading, without updating the access time while the host
  // permits that; -1 with errno on failure.
  int open_for_reading(const std::string& host);

  std::map<char, std::string> drives_;
  // The drives' directories held open (O_PATH), so that the host walks a
  // path from its drive's directory rather than from "/".
  std::vector<std::pair<std::string, int>> root_fds_;
  // Looks up the entries of a large directory on two threads.
  const std::unique_ptr<WorkSharer> sharer_ = std::make_unique<WorkSharer>();
  std::mutex scratch_mutex_;  // guards scratch_
  std::set<std::string> scratch_;
  ScratchNotice scratch_notice_;  // guarded by scratch_mutex_
  // Cleared, once for the run, by the first read the host refuses it for.
  std::atomic<bool> no_access_time_{true};
};

}  // namespace kobrix
