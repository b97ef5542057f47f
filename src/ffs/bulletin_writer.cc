#include "core/run.h"
#include "ffs/bulletin.h"
#include "platform/text.h"

namespace kobrix {
namespace {

// A temporary name beside `name` for writing it whole before it replaces `name`.
std::string temporary_name(const std::string& name) {
  PathParts parts = split_path_copy(name, true);
  std::string extension = parts.extension == ".$$$" ? ".$$#" : ".$$$";
  return parts.directory + parts.base + extension;
}

// Writes `contents` under a temporary name and renames it to `name`; on a
// failure the temporary file is removed and `name` is left as it was.
int write_file_whole(FileSystem& fs, const std::string& name, std::string_view contents) {
  std::string temporary = temporary_name(name);
  int rc = write_whole_file(fs, temporary, contents);
  if (rc == kOk) rc = fs.rename_file(temporary, name);
  if (rc != kOk) fs.delete_file(temporary);
  return rc;
}

}  // namespace

void write_bulletin(Run& run, const std::vector<BulletinEntry>& entries) {
  const auto names = bulletin_file_names(run.settings.bulletin_name);
  struct Failure {
    std::string name;
    int rc;
  };
  std::vector<Failure> failures;
  const int column = run.console.column();
  for (size_t kind = 0; kind < kBulletinKinds; ++kind) {
    run.console.set_column(column);
    if (kind == kBulletinRip) {
      run.console.write_line(names[kind]);
    } else {
      run.console.write(names[kind]);
    }
    int rc = write_file_whole(run.fs, names[kind],
                              bulletin_text(static_cast<BulletinKind>(kind), entries));
    if (rc != kOk) failures.push_back({names[kind], rc});
  }
  for (const Failure& failure : failures) {
    std::string message = "Unable to Write Bulletin " + failure.name + " (Error" +
                          number_to_text(failure.rc) + ", " + result_text(failure.rc) + ")";
    run.console.set_colour(kWhite);
    run.console.write_line(message);
    run.console.set_colour(kLightCyan);
    run.log_always("!", message);
  }
}

}  // namespace kobrix
