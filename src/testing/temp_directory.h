// A private host directory for a test, removed with its contents afterwards.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

namespace kobrix {

// Creates a unique directory under /tmp with mkdtemp and, on destruction, walks it with nftw in
// depth-first order, so each file is removed before the directory holding it; FTW_PHYS keeps
// symbolic links from being followed. Its helpers join a relative name to the directory with a
// slash. ScopedChdir saves the current working directory, switches to another, and switches back
// when it goes out of scope.
class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/kobrix-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDirectory() {
    ::nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a host file (parent directories must exist).
  void write(const std::string& relative, const std::string& contents) const {
    std::ofstream(path_ + "/" + relative, std::ios::binary) << contents;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(path_ + "/" + relative, std::ios::binary);
    // A missing file leaves the stream failed, so this returns an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& relative) const {
    struct stat st;
    // lstat counts a symbolic link as existing even when its target is missing.
    return ::lstat((path_ + "/" + relative).c_str(), &st) == 0;
  }
  void mkdir(const std::string& relative) const { ::mkdir((path_ + "/" + relative).c_str(), 0755); }

 private:
  std::string path_;
};

// Changes the working directory for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir) {
    char buffer[PATH_MAX];
    // If getcwd fails, old_ stays empty and the destructor leaves the directory unchanged.
    if (::getcwd(buffer, sizeof buffer) != nullptr) old_ = buffer;
    ok_ = ::chdir(dir.c_str()) == 0;
  }
  ~ScopedChdir() {
    if (!old_.empty() && ::chdir(old_.c_str()) != 0) {
    }
  }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

}  // namespace kobrix
