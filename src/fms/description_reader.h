// Where the analysis takes the description file (FILEID) of an archive
// from: the listing that tells whether the archive holds it, and its lines
// as the archiver extracts it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_listing.h"
#include "commands/archive_commands.h"
#include "platform/command_runner.h"
#include "platform/file_system.h"

namespace kobrix {

// What the analysis learns of one archive.
struct ArchiveProbe {
  bool holds_member = false;
  // The description file's lines, when it was extracted and not empty.
  std::optional<std::vector<std::string>> description;
  // The program of an archiver that needed a scratch directory when none
  // could be made (the description was not extracted); empty otherwise.
  std::string no_scratch_for;
};

// Looks into archives for the description file `member` (named exactly,
// byte for byte) and extracts it, one archive at a time, on the thread that
// calls it. Each archive is opened once: the listing and the extraction read
// the same open file.
// * When the extraction command runs one of the built-in archivers
//   (commands/archive_commands.h), the member's bytes are taken from the
//   archiver's extractor: no file is written, renamed, looked for or deleted,
//   and the lines are those of the file the command would have written.
// * Any other command is run in a scratch directory of the reader's own, made
//   when first needed and removed with the reader, and the file it leaves
//   is read (extract_description).
class DescriptionReader {
 public:
  // Runs commands with `runner` and `options` (whose current directory
  // becomes the scratch directory).
  DescriptionReader(FileSystem& fs, CommandRunner& runner, CommandOptions options,
                    std::string member);
  ~DescriptionReader();
  DescriptionReader(const DescriptionReader&) = delete;
  DescriptionReader& operator=(const DescriptionReader&) = delete;

  // Lists the archive at `path` (the path the analysis lists) and, when it
  // holds the member and `command_line` is not empty, extracts the member
  // as `command_line` would. The member is named exactly, byte for byte; an
  // archive that cannot be listed holds none. `poll` (when given) is called
  // before the listing and after every member that is not the one looked for.
  ArchiveProbe probe(const std::string& path, const std::string& command_line,
                     const std::function<void()>& poll = {});

 private:
  std::optional<std::vector<std::string>> extract_builtin(ArchiveListing& listing,
                                                          const std::string& path,
                                                          const BuiltinExtraction& extraction);
  // The scratch directory's DOS path, made on the first call; empty when it
  // cannot be made.
  const std::string& scratch_directory();

  FileSystem& fs_;
  CommandRunner& runner_;
  CommandOptions options_;
  const std::string member_;
  bool in_memory_name_ = false;  // the member's file name is a plain DOS name
  bool scratch_tried_ = false;
};

}  // namespace kobrix
