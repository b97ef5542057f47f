#include "fms/fms_backup.h"

#include <memory>
#include <string>

#include "core/screens.h"
#include "fms/fms_format.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace kobrix {

namespace {

constexpr std::string_view kBackingUp = "Backing Up ";

// The size of `name`; -1 when it is not there. One that cannot be opened
// stops the run: taken for absent, a backup would read as a new file.
int64_t file_size(Run& run, const std::string& name) {
  std::unique_ptr<File> f;
  int rc = run.fs.open(name, OpenMode::kRead, f);
  if (is_absent(rc)) return -1;
  run.check(rc, "Reading ", name);
  auto size = static_cast<int64_t>(f->size());
  f->close();
  return size;
}

void show_backing_up(Run& run, const std::string& name) {
  run.log_detail("+", std::string(kBackingUp) + name);
  run.console.blank_lines(1);
  show_heading(run.console, kBackingUp, name);
  run.console.write_line();
}

// Copies `name` to `backup`. The file itself stays until the run writes its
// replacement over it, so that the replacement keeps what the board knows of
// the file: its host name, owner, group and mode, and a symlink to it. A file
// that does not exist leaves an existing backup as it is; the run creates it
// (a stop deletes it again).
// Returns the size of the backup made, -1 when there was no file.
int64_t back_up_listing(Run& run, const std::string& name, const std::string& backup) {
  if (!run.file_exists(name)) {
    run.note_created(name);
    return -1;
  }
  run.note_backing_up(name);
  int rc = kOk;
  // The board may append a line (an upload) while the copy is made: the
  // copy is made again until it holds the whole file.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    rc = run.fs.copy_file(name, backup);
    if (rc != kOk) break;
    int64_t copied = file_size(run, backup), now = file_size(run, name);
    if (copied == now) break;
    rc = kCopyShortWrite;
    if (copied > now) break;
  }
  run.check(rc, std::string(kBackingUp) + name);
  run.note_backed_up(name, backup);
  return file_size(run, backup);
}

}  // namespace

void back_up_fms_file(Run& run, size_t number, FmsFile& file) {
  const Settings& s = run.settings;
  file = FmsFile{};
  file.number = number;
  file.name = s.FMSFILE[number - 1];

  FmsNames names = fms_names(run, file.name);
  run.current_fms = file.name;
  run.fms = FmsNames{};
  run.fms.srt = names.srt;
  run.fms.ext = names.ext;
  run.fms.wrk = names.wrk;

  show_backing_up(run, file.name);
  file.backup_size = back_up_listing(run, file.name, names.backup);
  file.backed_up = true;
  run.fms.backup = names.backup;

  if (!s.FMSALPHA.empty()) {
    show_backing_up(run, s.FMSALPHA);
    // A listing whose backup name is the FMS file's (FILES.DIR and FILES.ALP
    // in one directory) is not backed up: its copy would replace the backup
    // that the FMS file is rebuilt from. The listing is written anew anyway.
    if (!same_file(run.fs, names.alpha_backup, names.backup)) {
      back_up_listing(run, s.FMSALPHA, names.alpha_backup);
      run.fms.alpha_backup = names.alpha_backup;
    }
  }

  file.line_length = new_line_length(s);
  if (file_size(run, names.backup) > 2) {
    LineReader reader(run.fs, names.backup);
    std::string first;
    bool read = reader.next(first);
    // A backup that cannot be read is no new file: its entries would be lost.
    run.check(reader.result(), "Reading " + names.backup);
    if (read) {
      file.has_old = true;
      file.line_length = static_cast<int>(first.size());
      apply_header_check(first, run.fms_format);
      // Carried over also with " TOP " or " NOSORT": without it the next run
      // would read the new file in the other layout.
      if (is_header_line(first)) file.header = first;
    }
    reader.close();
  }
  if (!file.has_old) run.fms.srt.clear();
  file.description_width = file.line_length - 33 - s.FMSEXTRA - s.FMSCATLEN;
  file.width_difference = file.description_width - s.FMSDESCLEN;
}

}  // namespace kobrix
