/*
 * Runs the built-in archive extractors as commands, and tells the analysis what such a command
 * line would extract without running it. A command's words go through plain_words, which drops
 * options and an optional command letter. archive_path_of then resolves the archive against the
 * current directory. extract opens that archive and passes an ArchiveReader over it to the
 * archiver's extractor. write_member writes the decoded bytes under a free KXTMPn.$$$ name and
 * renames that over the member's DOS name. builtin_extraction uses the same word parsing and path
 * resolution without touching any file, so both paths agree on the archive and the member.
 */
#include "commands/archive_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "archive/arc_extract.h"
#include "archive/archive_reader.h"
#include "archive/arj_extract.h"
#include "archive/library_formats.h"
#include "archive/zip_extract.h"
#include "archive/zoo_extract.h"

namespace kobrix {
namespace {

// Returned when fewer than two plain words remain, or when the stored member name gives no usable
// file name.
constexpr int kUsageError = 1;
// Extraction failures return this plus the ExtractStatus value.
constexpr int kExtractFailure = 10;

// Each entry's command is both its registry key and the name builtin_extraction matches. PKXARC
// and PKUNPAK share one extractor and differ only in their default extension. Entries with
// command_letter set accept an "e" or "x" first.
constexpr BuiltinArchiver kArchivers[] = {
    {"PKUNZIP", ".ZIP", extract_zip_member},
    {"PKXARC", ".ARC", extract_arc_member},
    {"PKUNPAK", ".PAK", extract_arc_member},
    // The further formats.
    {"LHA", ".LZH", extract_lzh_member, true},
    {"ARJ", ".ARJ", extract_arj_member, true},
    {"UNRAR", ".RAR", extract_rar_member, true},
    {"ZOO", ".ZOO", extract_zoo_member, true},
    {"7Z", ".7Z", extract_7z_member, true},
};

bool is_option(const std::string& word) {
  // An empty word is not an option, so it stays among the plain words.
  return !word.empty() && (word[0] == '-' || word[0] == '/');
}

bool is_absolute(std::string_view path) {
  // A colon as second character (a drive, as in "C:...") or a leading slash or backslash counts as
  // absolute, so "\FILES\DOOR" is not joined to the current directory.
  return (path.size() >= 2 && path[1] == ':') ||
         (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The words that are not options: the archive and the member.
// The archivers of the further formats take a command letter first, as in
// "ARJ e ARCHIVE MEMBER": an "e" or "x" before two more words is passed over.
bool is_command_letter(const std::string& word) {
  return word == "e" || word == "E" || word == "x" || word == "X";
}

std::vector<std::string> plain_words(const std::vector<std::string>& args,
                                     const BuiltinArchiver& archiver) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!is_option(arg)) words.push_back(arg);
  }
  // The three-word minimum lets an archive actually named E or X be given without a command
  // letter, as in "ARJ X MEMBER". For "ARJ e C:\M4.ARJ -y FILE_ID.DIZ" the words are e, C:\M4.ARJ
  // and FILE_ID.DIZ, and the "e" is dropped.
  if (archiver.command_letter && words.size() >= 3 && is_command_letter(words[0])) {
    words.erase(words.begin());
  }
  return words;
}

// The archive a command names: `word` with the archiver's extension when its
// name has none, taken from `current_directory` when it is relative.
std::string archive_path_of(std::string word, const BuiltinArchiver& archiver,
                            const std::string& current_directory) {
  // The name part starts after the last backslash, slash or colon, so a dot in a directory is not
  // an extension: "C:\A.B\DOOR" becomes "C:\A.B\DOOR.ZIP".
  size_t last_separator = word.find_last_of("\\/:");
  size_t name_start = last_separator == std::string::npos ? 0 : last_separator + 1;
  if (word.find('.', name_start) == std::string::npos) word += archiver.default_extension;
  // Plain concatenation, so current_directory is expected to end in a separator: "DOOR.ZIP" with
  // "C:\FILES\" gives "C:\FILES\DOOR.ZIP". With an empty current_directory the word is left as it
  // is.
  if (!is_absolute(word)) word = current_directory + word;
  return word;
}

// A name in `directory` that no file has yet.
bool temporary_name(FileSystem& fs, const std::string& directory, std::string& name) {
  // Tries KXTMP0.$$$ through KXTMP9.$$$ and takes the first one find_first does not report. When
  // all ten exist it returns false, and write_member gives kAccessDenied.
  for (char digit = '0'; digit <= '9'; ++digit) {
    name = directory + "KXTMP" + digit + ".$$$";
    Search search;
    if (fs.find_first(name, kAttrNormal, search) != kOk) return true;
  }
  return false;
}

int write_member(FileSystem& fs, const std::string& directory, const std::string& target,
                 const std::string& contents) {
  std::string temporary;
  if (!temporary_name(fs, directory, temporary)) return kAccessDenied;
  std::unique_ptr<File> file;
  int result = fs.open(temporary, OpenMode::kCreate, file);
  if (result != kOk) return result;
  result = file->write_at(0, contents.data(), contents.size());
  // The file is closed even after a failed write. A close error is reported only when the write
  // succeeded, so the first failure is the one returned.
  int closed = file->close();
  if (result == kOk) result = closed;
  // The target is replaced only once the full contents sit under the temporary name.
  if (result == kOk) result = fs.rename_file(temporary, directory + target);
  // Any failure after the temporary file was created (its write, close or rename) deletes it, so
  // no partial file remains.
  if (result != kOk) fs.delete_file(temporary);
  return result;
}

int extract(FileSystem& fs, const std::vector<std::string>& args,
            const std::string& current_directory, const BuiltinArchiver& archiver) {
  std::vector<std::string> words = plain_words(args, archiver);
  if (words.size() < 2) return kUsageError;
  std::string archive_path = archive_path_of(words[0], archiver, current_directory);

  std::unique_ptr<File> archive;
  int result = fs.open(archive_path, OpenMode::kRead, archive);
  // A missing or unopenable archive returns the open's own result code.
  if (result != kOk) return result;
  ArchiveReader reader(std::move(archive));
  ExtractedMember member;
  ExtractStatus status = archiver.extract(reader, words[1], member);
  // The archive is closed before anything is written, whether extraction succeeded or not.
  reader.close();
  // Each status other than kExtracted gives its own code: kExtractFailure plus the status value.
  if (status != ExtractStatus::kExtracted) return kExtractFailure + static_cast<int>(status);
  // The stored name, not the word typed, decides the file written. A stored "DOCS/INFO.TXT"
  // becomes INFO.TXT in the current directory.
  std::string target = extracted_file_name(member.name);
  if (target.empty()) return kUsageError;
  return write_member(fs, current_directory, target, member.contents);
}

}  // namespace

std::span<const BuiltinArchiver> builtin_archivers() {
  return kArchivers;
}

void register_archive_commands(BuiltinRegistry& registry) {
  for (const BuiltinArchiver& archiver : kArchivers) {
    // The lambda holds a reference to the array entry; kArchivers has static storage, so that
    // reference stays valid for as long as the registry keeps the command.
    registry.add(std::string(archiver.command),
                 [&archiver](FileSystem& fs, const std::vector<std::string>& args,
                             const std::string& current_directory) {
                   return extract(fs, args, current_directory, archiver);
                 });
  }
}

std::optional<BuiltinExtraction> builtin_extraction(const CommandLine& command,
                                                    const std::string& current_directory) {
  // Only a command with no input redirection, and with output either unredirected or sent to the
  // null device, stands for a plain extraction.
  if (!command.input.empty() || (!command.output.empty() && !is_null_device(command.output))) {
    return std::nullopt;
  }
  std::string key = builtin_key(command.program);
  for (const BuiltinArchiver& archiver : kArchivers) {
    if (archiver.command != key) continue;
    std::vector<std::string> words = plain_words(command.arguments, archiver);
    // With fewer than two plain words, extract would fail with kUsageError, so no extraction is
    // reported.
    if (words.size() < 2) return std::nullopt;
    return BuiltinExtraction{&archiver, archive_path_of(words[0], archiver, current_directory),
                             words[1]};
  }
  return std::nullopt;
}

std::string extracted_file_name(std::string_view stored) {
  size_t slash = stored.find_last_of("/\\");
  // Only the part after the last slash or backslash is kept: "..\..\EVIL.TXT" becomes "EVIL.TXT".
  std::string name(slash == std::string_view::npos ? stored : stored.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") return "";
  for (char& c : name) {
    // A colon, a wildcard or a byte below 32 rejects the whole name. Bytes 128 and above pass
    // through unchanged.
    if (static_cast<unsigned char>(c) < 32 || c == ':' || c == '*' || c == '?') return "";
    // Only ASCII lower case is raised: "file_id.diz" becomes "FILE_ID.DIZ".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

}  // namespace kobrix
