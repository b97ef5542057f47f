// The "/S" expansion of a FILESPEC line: one entry per subdirectory, depth
// first, each with the offline path and days of the line.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ffs/ffs_phases.h"
#include "ffs/search_ahead.h"
#include "platform/text.h"

namespace kobrix {
namespace {

constexpr std::string_view kTooManyFileSpecs = "Too Many FileSpecs!";

using DirectoryId = std::pair<uint64_t, uint64_t>;

bool excluded(const Settings& settings, const std::string& spec) {
  const auto& list = settings.DIRECTORYEXCLUDE;
  return std::find(list.begin(), list.end(), spec) != list.end();
}

void blank_to_column_78(Console& console) {
  if (console.column() <= 78) console.write(std::string(79 - console.column(), ' '));
}

class Expansion {
 public:
  Expansion(Run& run, FileSpec line) : run_(run), line_(std::move(line)) {
    // The subdirectories found are listed ahead while the walk descends.
    if (run.fs.shared_between_threads()) {
      ahead_ = std::make_unique<SearchAhead>(run.fs, SearchAhead::Kind::kWalk, kAttrDirectory,
                                             kListedAhead);
    }
  }

  // `ahead` is the number of the search for `spec` queued ahead, if any.
  void expand(const std::string& spec, std::optional<size_t> ahead = std::nullopt);

 private:
  static constexpr size_t kListedAhead = 64;

  // The identity of the directory `spec` searches, when the host tells it.
  DirectoryId identity_of_directory(const std::string& spec);
  bool on_path(const DirEntry& entry) const;

  Run& run_;
  FileSpec line_;
  std::vector<DirectoryId> path_;  // directories of the current descent
  std::unique_ptr<SearchAhead> ahead_;
};

DirectoryId Expansion::identity_of_directory(const std::string& spec) {
  std::string directory = split_path_copy(spec, true).directory;
  while (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  Search search;
  if (directory.empty() || directory.back() == ':' || directory == "\\") return {0, 0};
  if (run_.fs.find_first(directory, kAttrDirectory, search) != kOk) return {0, 0};
  const DirEntry& entry = search.current();
  if (!(entry.attr & kAttrDirectory)) return {0, 0};
  return {entry.device, entry.inode};
}

bool Expansion::on_path(const DirEntry& entry) const {
  if (entry.device == 0 && entry.inode == 0) return false;
  return std::find(path_.begin(), path_.end(), DirectoryId(entry.device, entry.inode)) !=
         path_.end();
}

void Expansion::expand(const std::string& spec, std::optional<size_t> ahead) {
  Settings& settings = run_.configure();
  if (excluded(settings, spec)) return;
  run_.poll();
  Search search;
  int status = ahead ? ahead_->take(*ahead, search, [this] { run_.poll(); })
                     : run_.fs.find_first_for_walk(spec, search);
  if (status != kOk) {
    // A subdirectory that cannot be listed is not an empty one.
    if (!is_absent(status)) run_.fatal("Listing " + split_path_copy(spec, true).directory, status);
    return;
  }
  Console& console = run_.console;
  blank_to_column_78(console);
  console.set_column(10);
  console.progress_step();

  if (path_.empty()) path_.push_back(identity_of_directory(spec));
  PathParts parts = split_path_copy(spec, false);
  // The normalised directory part ends in "\" (or is a bare "C:" or empty),
  // so the subdirectory name follows it directly.
  std::string directory = split_path_copy(spec, true).directory;
  std::string mask = parts.base + "." + parts.extension;
  auto sub_spec_of = [&](const DirEntry& entry) { return directory + entry.name + "\\" + mask; };
  auto may_descend = [&](const DirEntry& entry) {
    return (entry.attr & kAttrDirectory) && !entry.name.starts_with(".") && !on_path(entry);
  };

  // The subdirectories this one leads to are queued for listing, in order.
  std::vector<std::optional<size_t>> queued(search.entries.size());
  if (ahead_) {
    for (size_t i = 0; i < search.entries.size(); ++i) {
      const DirEntry& entry = search.entries[i];
      if (!may_descend(entry)) continue;
      std::string sub_spec = sub_spec_of(entry);
      if (!excluded(settings, sub_spec)) queued[i] = ahead_->submit(std::move(sub_spec));
    }
  }

  do {
    console.progress_step();
    run_.poll();
    const DirEntry& entry = search.current();
    // Not a directory, or a link back up the tree.
    if (!may_descend(entry)) continue;
    if (settings.FILESPEC.size() >= kMaxFileSpecs) {
      run_.report_list_full(kTooManyFileSpecs);
      continue;
    }
    std::string sub_spec = sub_spec_of(entry);
    if (excluded(settings, sub_spec)) continue;
    settings.FILESPEC.push_back({sub_spec, line_.offline_path, line_.offline_days});
    console.progress_step();
    path_.emplace_back(entry.device, entry.inode);
    expand(sub_spec, queued[search.position]);
    path_.pop_back();
  } while (FileSystem::find_next(search) == kOk);
}

}  // namespace

void expand_subdirectories(Run& run, const FileSpec& entry) {
  // `entry` may live in the list that grows here: work from a copy.
  FileSpec line = entry;
  Expansion(run, line).expand(line.spec);
}

}  // namespace kobrix
