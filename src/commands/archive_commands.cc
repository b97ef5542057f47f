#include "commands/archive_commands.h"

#include <memory>
#include <string>

#include "archive/arc_extract.h"
#include "archive/archive_reader.h"
#include "archive/arj_extract.h"
#include "archive/library_formats.h"
#include "archive/zip_extract.h"
#include "archive/zoo_extract.h"

namespace kobrix {
namespace {

constexpr int kUsageError = 1;
// Extraction failures return this plus the ExtractStatus value.
constexpr int kExtractFailure = 10;

using Extractor = ExtractStatus (*)(File&, std::string_view, ExtractedMember&);

bool is_option(const std::string& word) {
  return !word.empty() && (word[0] == '-' || word[0] == '/');
}

bool is_absolute(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') ||
         (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The file name a member is written under: its name without any directory
// part, upper-cased as DOS would store it; empty when that is no usable
// name (nothing left, "." or "..", a drive, wildcards, control characters).
std::string target_name(std::string_view stored) {
  size_t slash = stored.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? stored : stored.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") return "";
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == ':' || c == '*' || c == '?') return "";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

// A name in `directory` that no file has yet.
bool temporary_name(FileSystem& fs, const std::string& directory, std::string& name) {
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
  int closed = file->close();
  if (result == kOk) result = closed;
  if (result == kOk) result = fs.rename_file(temporary, directory + target);
  if (result != kOk) fs.delete_file(temporary);
  return result;
}

// The archivers of the further formats take a command letter first, as in
// "ARJ e ARCHIVE MEMBER": an "e" or "x" before two more words is passed over.
bool is_command_letter(const std::string& word) {
  return word == "e" || word == "E" || word == "x" || word == "X";
}

int extract(FileSystem& fs, const std::vector<std::string>& args,
            const std::string& current_directory, Extractor extractor,
            const char* default_extension, bool command_letter = false) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (!is_option(arg)) words.push_back(arg);
  }
  if (command_letter && words.size() >= 3 && is_command_letter(words[0])) {
    words.erase(words.begin());
  }
  if (words.size() < 2) return kUsageError;
  std::string archive_path = words[0];
  size_t last_separator = archive_path.find_last_of("\\/:");
  size_t name_start = last_separator == std::string::npos ? 0 : last_separator + 1;
  if (archive_path.find('.', name_start) == std::string::npos) archive_path += default_extension;
  if (!is_absolute(archive_path)) archive_path = current_directory + archive_path;

  std::unique_ptr<File> archive;
  int result = fs.open(archive_path, OpenMode::kRead, archive);
  if (result != kOk) return result;
  ArchiveReader reader(std::move(archive));
  ExtractedMember member;
  ExtractStatus status = extractor(reader, words[1], member);
  reader.close();
  if (status != ExtractStatus::kExtracted) return kExtractFailure + static_cast<int>(status);
  std::string target = target_name(member.name);
  if (target.empty()) return kUsageError;
  return write_member(fs, current_directory, target, member.contents);
}

BuiltinCommand command(Extractor extractor, const char* default_extension,
                       bool command_letter = false) {
  return [extractor, default_extension, command_letter](FileSystem& fs,
                                                        const std::vector<std::string>& args,
                                                        const std::string& current_directory) {
    return extract(fs, args, current_directory, extractor, default_extension, command_letter);
  };
}

}  // namespace

void register_archive_commands(BuiltinRegistry& registry) {
  registry.add("PKUNZIP", command(extract_zip_member, ".ZIP"));
  registry.add("PKXARC", command(extract_arc_member, ".ARC"));
  registry.add("PKUNPAK", command(extract_arc_member, ".PAK"));
  // The further formats.
  registry.add("LHA", command(extract_lzh_member, ".LZH", true));
  registry.add("ARJ", command(extract_arj_member, ".ARJ", true));
  registry.add("UNRAR", command(extract_rar_member, ".RAR", true));
  registry.add("ZOO", command(extract_zoo_member, ".ZOO", true));
  registry.add("7Z", command(extract_7z_member, ".7Z", true));
}

}  // namespace kobrix
