#include "fms/description_reader.h"

#include <memory>
#include <utility>

#include "archive/archive_reader.h"
#include "fms/description_file.h"
#include "platform/dos_names.h"
#include "platform/text_file.h"

namespace kobrix {

namespace {

// Runs `command_line` in `options.current_directory` (which it names) to
// extract `member` there, and reads the file it leaves: its lines, or nothing
// when there is no such file or it is empty (which is then left there). A
// file left over from before is deleted first, one read is deleted after.
std::optional<std::vector<std::string>> extract_description(FileSystem& fs, CommandRunner& runner,
                                                            const CommandOptions& options,
                                                            const std::string& command_line,
                                                            const std::string& member) {
  std::string extracted = options.current_directory + member;
  if (fs.exists(extracted) == kOk) fs.delete_file(extracted);
  runner.run(command_line, options);
  if (fs.exists(extracted) != kOk) return std::nullopt;
  std::string text;
  if (read_whole_file(fs, extracted, text) != kOk) return std::nullopt;
  std::vector<std::string> lines = description_file_lines(text);
  if (lines.empty()) return std::nullopt;  // empty (or unreadable): left as it is
  fs.delete_file(extracted);
  return lines;
}

// Lists the open `listing` to the member named exactly `member`.
bool lists_member(ArchiveListing& listing, int status, const std::string& member,
                  const std::function<void()>& poll) {
  for (; status == kOk; status = listing.next()) {
    if (listing.member_name() == member) return true;
    if (poll) poll();
  }
  return false;
}

// A path the command takes as it stands, not from its current directory.
bool is_absolute_dos_path(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') ||
         (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

DescriptionReader::DescriptionReader(FileSystem& fs, CommandRunner& runner, CommandOptions options,
                                     std::string member)
    : fs_(fs),
      runner_(runner),
      options_(std::move(options)),
      member_(std::move(member)),
      // A member whose name is no plain DOS name is extracted to a file, so
      // that the file system decides what name it gets and how it is found.
      in_memory_name_(is_valid_dos_name(member_)) {}

DescriptionReader::~DescriptionReader() {
  if (scratch_tried_ && !options_.current_directory.empty()) {
    fs_.remove_scratch_directory(options_.current_directory);
  }
}

const std::string& DescriptionReader::scratch_directory() {
  if (!scratch_tried_) {
    scratch_tried_ = true;
    std::string directory;
    options_.current_directory.clear();
    if (fs_.make_scratch_directory(directory) == kOk) options_.current_directory = directory;
  }
  return options_.current_directory;
}

ArchiveProbe DescriptionReader::probe(const std::string& path, const std::string& command_line,
                                      const std::function<void()>& poll) {
  ArchiveProbe result;
  ArchiveListing listing(fs_);
  if (poll) poll();
  result.holds_member = lists_member(listing, listing.open(path, "*.*"), member_, poll);
  if (!result.holds_member || command_line.empty()) return result;

  // A built-in archiver given an absolute archive path reads it in memory.
  CommandLine command = parse_command_line(command_line);
  if (in_memory_name_ && runner_.runs_builtin(command.program)) {
    std::optional<BuiltinExtraction> extraction = builtin_extraction(command, "");
    if (extraction && is_absolute_dos_path(extraction->archive_path)) {
      result.description = extract_builtin(listing, path, *extraction);
      return result;
    }
  }
  listing.close();
  if (scratch_directory().empty()) {
    result.no_scratch_for = command.program;
    return result;
  }
  result.description = extract_description(fs_, runner_, options_, command_line, member_);
  return result;
}

std::optional<std::vector<std::string>> DescriptionReader::extract_builtin(
    ArchiveListing& listing, const std::string& path, const BuiltinExtraction& extraction) {
  // The archive the command names is the one listed, unless the command's
  // own rules make another path of it.
  File* archive = listing.archive();
  std::unique_ptr<File> other;
  if (archive == nullptr || extraction.archive_path != archive_listing_path(path)) {
    std::unique_ptr<File> file;
    if (fs_.open(extraction.archive_path, OpenMode::kRead, file) != kOk) return std::nullopt;
    other = std::make_unique<ArchiveReader>(std::move(file));
    archive = other.get();
  }
  ExtractedMember member;
  if (extraction.archiver->extract(*archive, extraction.member, member) !=
      ExtractStatus::kExtracted) {
    return std::nullopt;
  }
  // The command writes the member under its own name; the analysis reads
  // the file named by the member it looks for.
  std::string name = extracted_file_name(member.name);
  if (name.empty() || !equal_ignoring_case(name, member_)) return std::nullopt;
  std::vector<std::string> lines = description_file_lines(member.contents);
  if (lines.empty()) return std::nullopt;
  return lines;
}

}  // namespace kobrix
