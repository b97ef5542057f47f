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

// Runs `command_line` in `options.current_directory` (which it names) to
// extract `member` there, and reads the file it leaves: its lines, or nothing
// when there is no such file or it is empty (which is then left there). A
// file left over from before is deleted first, one read is deleted after.
std::optional<std::vector<std::string>> extract_description(FileSystem& fs, CommandRunner& runner,
                                                            const CommandOptions& options,
                                                            const std::string& command_line,
                                                            const std::string& member);

// Whether the archive at `path` lists a member named exactly `member` (byte
// for byte); one that cannot be listed holds none. `poll` (when given) is
// called before the listing and after every member that is not it.
bool archive_holds_member(FileSystem& fs, const std::string& path, const std::string& member,
                          const std::function<void()>& poll = {});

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
  // as `command_line` would. `poll` as for archive_holds_member.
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
